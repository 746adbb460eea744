/*
 * Computes points on Bezier curves, chains of Bezier pieces and polylines, and copies, reads and
 * writes their nodes. Bezier and spline evaluation both end in EvaluateBezier, which sums over a
 * window of the node list; the spline first works out which window and which local parameter t
 * falls in. The polyline walks its stored segment lengths instead. Node lists own their points, so
 * copies are made point by point, and decoding appends to the nodes already present.
 */
#include "scene/animation/curve_functions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/factorials.h"
#include "platform/file_io.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/os/ini_file.h"
#include "platform/render/frame_draw.h"

double GetBinomialCoefficient(int32_t n, int32_t k) {
  // Keeping n below FactorialCount and k within 0..n keeps all three table indices in range. For
  // example, C(4, 2) = 24 / (2 * 2) = 6.
  if (n < 0 || k < 0 || k > n || n >= FactorialCount) return 0.0;
  return FactorialArray[n] / (FactorialArray[k] * FactorialArray[n - k]);
}

void EvaluateBezier(const TVec3List& nodes, int32_t first, int32_t n, TVec3& result, float t) {
  result.SetVec(0, 0, 0);
  // first + n is the last index needed, and adding in size_t keeps the sum from overflowing
  // int32_t. With four nodes and first 0, n = 3 passes and n = 4 leaves the zero vector. An empty
  // curve arrives here with n = -1.
  if (n < 0 || first < 0 || static_cast<size_t>(first) + static_cast<size_t>(n) >= nodes.size()) return;
  // Past the table the coefficients would all come back as 0 and the curve would silently collapse
  // to the origin, so this case is logged.
  if (n >= FactorialCount) {
    LogError("EvaluateBezier: degree " + std::to_string(n) + " is above 69", "EvaluateBezier");
    return;
  }
  const double u = 1.0 - static_cast<double>(t);
  // With x values 0, 10 and 20 and t = 0.5 the weights are 0.25, 0.5 and 0.25, which gives 10. At
  // t = 0 only the first node has a nonzero weight, at t = 1 only the last, so the curve meets
  // both end nodes.
  for (int32_t k = 0; k <= n; ++k) {
    // std::pow gives 1 for a zero base with exponent 0.
    const double coefficient = GetBinomialCoefficient(n, k) * std::pow(u, n - k) * std::pow(static_cast<double>(t), k);
    const TVec3& node = *nodes[first + k];
    result.m_X = static_cast<float>(result.m_X + coefficient * node.m_X);
    result.m_Y = static_cast<float>(result.m_Y + coefficient * node.m_Y);
    result.m_Z = static_cast<float>(result.m_Z + coefficient * node.m_Z);
  }
}

namespace {

// Appends new points rather than sharing them, since each list deletes its own. The callers here
// pass a list that is still empty; the source must hold no null entry.
void CopyNodes(const TVec3List& from, TVec3List& to) {
  for (const auto& node : from) to.push_back(std::make_unique<TVec3>(*node));
}

}  // namespace

// --- Bezier ------------------------------------------------------------------------------

TBezierFunction::TBezierFunction(TVec3* p0, TVec3* p1, TVec3* p2) {
  AddNode(p0);
  AddNode(p1);
  AddNode(p2);
}

TBezierFunction::TBezierFunction(const TBezierFunction& source) : TBaseFunction(source) {
  CopyNodes(source.m_Nodes, m_Nodes);
}

std::unique_ptr<TBezierFunction> TBezierFunction::CreateDecode(int32_t handle, int32_t& position) {
  auto function = std::make_unique<TBezierFunction>();
  function->Decode(handle, position);
  return function;
}

std::unique_ptr<TBezierFunction> TBezierFunction::CreateDecode(const TIniFile& ini, const std::string& section,
                                                               const std::string& prefix) {
  auto function = std::make_unique<TBezierFunction>();
  function->Decode(ini, section, prefix);
  return function;
}

TVec3* TBezierFunction::AddNode(TVec3* node) {
  // The list now deletes the node, so it must come from new and must not be added twice. The
  // returned pointer survives growth of the list, because only the owning pointers move.
  m_Nodes.emplace_back(node);
  return node;
}

TVec3* TBezierFunction::AddNode(float x, float y, float z) { return AddNode(new TVec3(x, y, z)); }

void TBezierFunction::Run(TVec3& result, float t) {
  // No nodes gives degree -1 and so the zero vector; a single node gives that point for every t.
  EvaluateBezier(m_Nodes, 0, static_cast<int32_t>(m_Nodes.size()) - 1, result, t);
}

// The inner nodes lie kB from B along A to C, and kC from C along D to B. The next piece, called
// with B, C, D and the point after, leaves C along B to D, so both share a tangent direction at C.
// With x = 0, 1, 2, 3 and both factors 0.5, the nodes are 1, 1.5, 1.5, 2.
void TBezierFunction::GenerateSplineSegment(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, float kB,
                                            float kC) {
  AddNode(new TVec3(b));
  // When A coincides with B, as at the start of an open path, B is repeated as its own handle. The
  // piece still gets four nodes and stays cubic.
  if (std::fabs(a.GetDistance(b)) <= 0.0001f) {
    AddNode(new TVec3(b));
  } else {
    TVec3 direction = c.GetSub(a);
    direction.Normalize().Scale(kB);
    AddNode(new TVec3(b.GetAdd(direction)));
  }
  if (std::fabs(c.GetDistance(d)) <= 0.0001f) {
    AddNode(new TVec3(c));
  } else {
    TVec3 direction = b.GetSub(d);
    direction.Normalize().Scale(kC);
    AddNode(new TVec3(c.GetAdd(direction)));
  }
  AddNode(new TVec3(c));
}

std::unique_ptr<TBezierFunction> TBezierFunction::Clone() const {
  if (m_Nodes.size() < 3) {
    LogError("TBezierFunction.Clone: fewer than three nodes", "TBezierFunction");
    return nullptr;
  }
  return std::make_unique<TBezierFunction>(*this);
}

void TBezierFunction::Encode(int32_t handle, int32_t& position) const {
  const int32_t count = static_cast<int32_t>(m_Nodes.size());
  WriteVariable(count, handle, position);
  for (const auto& node : m_Nodes) node->Encode(handle, position);
}

void TBezierFunction::Decode(int32_t handle, int32_t& position) {
  int32_t count = 0;
  ReadVariable(count, handle, position, DInteger);
  // A count of zero or less adds nothing.
  for (int32_t i = 0; i < count; ++i) AddNode(new TVec3(TVec3::CreateDecode(handle, position)));
}

void TBezierFunction::Encode(TIniFile& ini, const std::string& section, const std::string& prefix) const {
  ini.WriteInteger(section, prefix + "NodeCount", static_cast<int32_t>(m_Nodes.size()));
  for (size_t i = 0; i < m_Nodes.size(); ++i) m_Nodes[i]->Encode(ini, section, prefix + "Point" + std::to_string(i));
}

void TBezierFunction::Decode(const TIniFile& ini, const std::string& section, const std::string& prefix) {
  const int32_t count = ini.ReadInteger(section, prefix + "NodeCount", 3);
  // Tested before any node is added, so a refused curve keeps exactly the nodes it had. A negative
  // count passes and adds nothing.
  if (count > TBezierFunction::MaxIniNodes) {
    LogError("TBezierFunction: " + std::to_string(count) + " nodes in [" + section + "] " + prefix +
                 "NodeCount are more than " + std::to_string(TBezierFunction::MaxIniNodes) + "; no node is read",
             "TBezierFunction.Decode");
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    AddNode(new TVec3(TVec3::CreateDecode(ini, section, prefix + "Point" + std::to_string(i), 0, 0, 0)));
  }
}

// --- spline ------------------------------------------------------------------------------

TSplineFunction::TSplineFunction(TVec3* p0, TVec3* p1, TVec3* p2, int32_t order) : m_order(order) {
  AddNode(p0);
  AddNode(p1);
  AddNode(p2);
}

TVec3* TSplineFunction::AddNode(TVec3* node) {
  m_Nodes.emplace_back(node);
  return node;
}

void TSplineFunction::Run(TVec3& result, float t) {
  const int32_t m = m_order;
  const int32_t c = static_cast<int32_t>(m_Nodes.size());
  // The order is a divisor below, so zero has to leave here.
  if (m <= 0) {
    result.SetVec(0, 0, 0);
    return;
  }
  // Rounds (c - 1) / m up, since neighbouring pieces share a node. Order 3 with 7 nodes gives 8 /
  // 3 = 2 pieces, over nodes 0..3 and 3..6; 6 nodes also give 2, the last with degree 5 % 3 = 2.
  const int32_t pieces = (m + 1 < c) ? (c - 1 + m - 1) / m : 1;
  const int32_t s = static_cast<int32_t>(static_cast<double>(pieces) * t);
  const double w = 1.0 / pieces;
  double localT;
  int32_t first;
  // At t = 1 the index s equals the piece count, one past the last piece, so the end is pinned to
  // the last piece at local parameter 1.
  if (t >= 1.0f) {
    localT = 1.0;
    first = (pieces - 1) * m;
  } else {
    // With two pieces of order 3, t = 0.75 gives s = 1, a local parameter of (0.75 - 0.5) / 0.5 =
    // 0.5 and first node 3.
    localT = (t - w * s) / (w * (s + 1) - w * s);
    first = m * s;
  }
  int32_t degree = m;
  if (s >= pieces - 1) {
    degree = (c - 1) % m;
    if (degree == 0) degree = 3;
  }
  EvaluateBezier(m_Nodes, first, degree, result, static_cast<float>(localT));
}

std::unique_ptr<TSplineFunction> TSplineFunction::Clone() const {
  if (m_Nodes.size() < 3) {
    LogError("TSplineFunction.Clone: fewer than three nodes", "TSplineFunction");
    return nullptr;
  }
  auto copy = std::make_unique<TSplineFunction>(3);
  CopyNodes(m_Nodes, copy->m_Nodes);
  return copy;
}

// --- polyline ----------------------------------------------------------------------------

TLineSegmentFunction::TLineSegmentFunction(const TLineSegmentFunction& source)
    : TBaseFunction(source), m_TotalLength(source.m_TotalLength), m_NodeLength(source.m_NodeLength) {
  CopyNodes(source.m_Nodes, m_Nodes);
}

std::unique_ptr<TLineSegmentFunction> TLineSegmentFunction::CreateDecode(int32_t handle, int32_t& position) {
  auto function = std::make_unique<TLineSegmentFunction>();
  function->Decode(handle, position);
  return function;
}

void TLineSegmentFunction::Run(TVec3& result, float t) {
  // This zero vector remains when there are fewer than two points or the target lies past the sum
  // of the stored lengths.
  result.SetVec(0, 0, 0);
  const double target = static_cast<double>(t) * m_TotalLength;
  double sum = 0.0;
  const int32_t count = GetNodeCount();
  for (int32_t i = 0; i + 1 < count; ++i) {
    sum += m_NodeLength[i];
    // Picks the first segment whose end reaches the target. With lengths 2 and 4, total 6 and t =
    // 0.5, the target 3 falls in the second segment, where f = (3 - 2) / 4 = 0.25.
    if (sum >= target) {
      const double start = sum - m_NodeLength[i];
      // A stored segment length of 0 gives the segment's first point.
      const double f = (sum - start) > 0.0 ? (target - start) / (sum - start) : 0.0;
      const TVec3& a = *m_Nodes[i];
      const TVec3& b = *m_Nodes[i + 1];
      result.m_X = static_cast<float>(a.m_X + f * (static_cast<double>(b.m_X) - a.m_X));
      result.m_Y = static_cast<float>(a.m_Y + f * (static_cast<double>(b.m_Y) - a.m_Y));
      result.m_Z = static_cast<float>(a.m_Z + f * (static_cast<double>(b.m_Z) - a.m_Z));
      return;
    }
  }
}

TVec3* TLineSegmentFunction::GetPoint(int32_t i) const {
  if (i < 0 || i >= GetNodeCount()) return nullptr;
  // The list keeps ownership; the pointer is good only while the point stays in it.
  return m_Nodes[i].get();
}

// Measured from the points, whereas Run uses the stored lengths, so the two can differ if the
// points are moved.
float TLineSegmentFunction::GetSegmentLength(int32_t i) const {
  if (i < 0 || i + 1 >= GetNodeCount()) return 0.0f;
  return m_Nodes[i]->GetDistance(*m_Nodes[i + 1]);
}

float TLineSegmentFunction::GetCumulativeSegmentLength(int32_t i) const {
  float sum = 0.0f;
  // Indices past the last segment add 0, so a large i gives the whole measured length. Points at x
  // = 0, 3 and 7 give 7 for i = 2.
  for (int32_t k = 0; k < i; ++k) sum += GetSegmentLength(k);
  return sum;
}

void TLineSegmentFunction::Encode(int32_t handle, int32_t& position) const {
  const int32_t count = GetNodeCount();
  WriteVariable(count, handle, position);
  for (const auto& node : m_Nodes) node->Encode(handle, position);
  WriteVariable(m_TotalLength, handle, position);
  // All 255 entries are written whatever the point count, so the record's size follows from its
  // count alone; Decode relies on that to step over a refused record.
  for (float length : m_NodeLength) WriteVariable(length, handle, position);
}

void TLineSegmentFunction::Decode(int32_t handle, int32_t& position) {
  int32_t count = 0;
  ReadVariable(count, handle, position, DInteger);
  // Points already present use up room, because decoding appends: with 10 in the list, 246 more
  // fit.
  const int32_t room = MaxSegments + 1 - GetNodeCount();
  if (count > room) {
    // Only 255 segment lengths exist: the points past them could never be reached.
    LogError("TLineSegmentFunction: " + std::to_string(count) + " points do not fit in a polyline of 256",
             "TLineSegmentFunction.Decode");
    // The bytes after the count are 12 per point, 4 for the total and 1020 for the lengths, so 300
    // points skip 4624 bytes. The sum is 64-bit because a damaged count times 12 can exceed
    // int32_t, and the result is then capped.
    const int64_t end = static_cast<int64_t>(position) + static_cast<int64_t>(count) * 12 + 4 + MaxSegments * 4;
    position = static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
    return;
  }
  for (int32_t i = 0; i < count; ++i) m_Nodes.push_back(std::make_unique<TVec3>(TVec3::CreateDecode(handle, position)));
  ReadVariable(m_TotalLength, handle, position, DFloat);
  for (float& length : m_NodeLength) ReadVariable(length, handle, position, DFloat);
}

void TSplineFunction::Render(int32_t width, int32_t height, const TMatrix* matrix) {
  auto place = [matrix](const TVec3& point) {
    TVec3 p = matrix != nullptr ? matrix->GetTransform(point) : point;
    p.m_Z = 1.0f;
    return p;
  };
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // t advances in single precision, as the curve's users step it.
  for (float t = 0.0f; t <= 1.0f; t += 0.001f) {
    // Skips a step whose end would pass 1, so Run is asked only for points within the curve.
    if (t + 0.001f > 1.0f) continue;
    TVec3 a, b;
    Run(a, t);
    Run(b, t + 0.001f);
    RenderLine(place(a), place(b), w, h, 255, 255, 255, 1.0f);
  }
  // Written as i + 1 < size because size - 1 would wrap around for an empty list.
  for (size_t i = 0; i + 1 < m_Nodes.size(); ++i) {
    RenderLine(place(*m_Nodes[i]), place(*m_Nodes[i + 1]), w, h, 0, 0, 255, 1.0f);
  }
  for (const auto& node : m_Nodes) place(*node).Render(5, 0, 255, 0, 1.0f);
}
