#pragma once
// Curve functions: a point on a curve for a parameter t. Bezier curves (also the shape
// of the ease curves), chains of Bezier pieces (splines) and polylines serve path
// animations and particle emitter shapes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vectors.h"

class TMatrix;

class TIniFile;

using TVec3List = std::vector<std::unique_ptr<TVec3>>;

// n! / (k! (n - k)!) from the shared factorial table; 0 outside 0 <= k <= n <= 69.
double GetBinomialCoefficient(int32_t n, int32_t k);
// result := sum over k = 0..n of C(n, k) (1 - t)^(n - k) t^k node[first + k], with
// 0^0 = 1, accumulated in order from k = 0. Nodes outside the list give the zero vector.
void EvaluateBezier(const TVec3List& nodes, int32_t first, int32_t n, TVec3& result, float t);

class TBaseFunction {
 public:
  virtual ~TBaseFunction() = default;
  // Overwrites result with the curve's point at t.
  virtual void Run(TVec3& result, float t) = 0;
};

class TBezierFunction : public TBaseFunction {
 public:
  // The most nodes a curve can be evaluated with (degree 69, the factorial table's end);
  // a longer curve could never be used, only take long to read.
  static constexpr int32_t MaxIniNodes = 70;

  TBezierFunction() = default;
  // Takes the three nodes over.
  TBezierFunction(TVec3* p0, TVec3* p1, TVec3* p2);
  TBezierFunction(const TBezierFunction& source);
  TBezierFunction& operator=(const TBezierFunction&) = delete;
  static std::unique_ptr<TBezierFunction> CreateDecode(int32_t handle, int32_t& position);
  static std::unique_ptr<TBezierFunction> CreateDecode(const TIniFile& ini, const std::string& section,
                                                       const std::string& prefix);

  // Appends the node and takes it over; returns it.
  TVec3* AddNode(TVec3* node);
  TVec3* AddNode(float x, float y, float z);
  // Degree = node count - 1.
  void Run(TVec3& result, float t) override;
  // Appends the four nodes of one C1 spline piece from B to C (A before B, D after C).
  void GenerateSplineSegment(const TVec3& a, const TVec3& b, const TVec3& c, const TVec3& d, float kB, float kC);
  // A deep copy; null (with a logged error) for fewer than three nodes.
  std::unique_ptr<TBezierFunction> Clone() const;
  // Node count (signed 32-bit), then x, y, z of each node. Decode appends.
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);
  // Key prefix + "NodeCount" (default 3), node i under prefix + "Point" + i. Decode appends;
  // a count above MaxIniNodes is refused with a logged error and reads no node.
  void Encode(TIniFile& ini, const std::string& section, const std::string& prefix) const;
  void Decode(const TIniFile& ini, const std::string& section, const std::string& prefix);

  TVec3List m_Nodes;
};

// A chain of Bezier pieces of degree m_order that share their end points.
class TSplineFunction : public TBaseFunction {
 public:
  explicit TSplineFunction(int32_t order) : m_order(order) {}
  TSplineFunction(TVec3* p0, TVec3* p1, TVec3* p2, int32_t order);
  TSplineFunction& operator=(const TSplineFunction&) = delete;

  TVec3* AddNode(TVec3* node);
  // t runs uniformly over the pieces; a short last piece uses its own lower degree.
  void Run(TVec3& result, float t) override;
  void Reset() { m_Nodes.clear(); }
  // A deep copy of the nodes with order 3; null (with a logged error) for fewer than
  // three nodes.
  std::unique_ptr<TSplineFunction> Clone() const;
  // Debug drawing: the curve in white, the control polygon in blue, the nodes as green
  // markers; points through the matrix when given, divided by width and height.
  void Render(int32_t width, int32_t height, const TMatrix* matrix);

  TVec3List m_Nodes;
  int32_t m_order;
};

// A polyline whose segment lengths and total length are stored data (read or copied,
// never computed by the function itself); at most 256 points.
class TLineSegmentFunction : public TBaseFunction {
 public:
  static constexpr int32_t MaxSegments = 255;

  TLineSegmentFunction() { m_NodeLength.fill(0.0f); }
  TLineSegmentFunction(const TLineSegmentFunction& source);
  TLineSegmentFunction& operator=(const TLineSegmentFunction&) = delete;
  static std::unique_ptr<TLineSegmentFunction> CreateDecode(int32_t handle, int32_t& position);
  std::unique_ptr<TLineSegmentFunction> Clone() const { return std::make_unique<TLineSegmentFunction>(*this); }

  // The point at t of the stored length; the zero vector beyond it.
  void Run(TVec3& result, float t) override;
  // Point i, or null outside the list.
  TVec3* GetPoint(int32_t i) const;
  int32_t GetNodeCount() const { return static_cast<int32_t>(m_Nodes.size()); }
  // The distance between points i and i + 1 (0 outside the list).
  float GetSegmentLength(int32_t i) const;
  float GetCumulativeSegmentLength(int32_t i) const;
  // Point count, the points, the total length, then all 255 segment lengths. Decode
  // appends; a stored count above 256 points is refused with a logged error (its
  // bytes are passed over and nothing is kept).
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  TVec3List m_Nodes;
  float m_TotalLength = 0.0f;
  std::array<float, MaxSegments> m_NodeLength;
};
