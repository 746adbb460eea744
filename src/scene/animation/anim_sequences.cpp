/*
 * Chains animations in two ways. In TAnimationPath, StartPath starts a node and then the path
 * itself; from then on Run polls m_CurrentRunningAnimation and, once that has stopped, moves
 * m_CurrentNodeIndex on through NextPlayableNode and StartNode. In TTimeAnimationPath no part is
 * started: EvalT turns the path's t into a part and a local time, and DrivePart applies such
 * values to the parts. Path nodes hold raw pointers, so what a node frees depends on its dispose
 * flag and on m_Made.
 */
#include "scene/animation/anim_sequences.h"

#include <algorithm>

#include "platform/binary_codec.h"
#include "platform/logger.h"
#include "platform/random.h"

void RegisterAnimSequenceDecoders() { RegisterAnimDecoder(EAnimationPath, &TAnimationPath::CreateDecode); }

// ---------------------------------------------------------------------------------------
// TAnimationPathNode

TAnimationPathNode::TAnimationPathNode(TBaseAnimation* animation, bool disposeAnimationsOnDestroy)
    : m_DisposeAnimationsOnDestroy(disposeAnimationsOnDestroy) {
  m_Animations.push_back(animation);
}

TAnimationPathNode::TAnimationPathNode(bool disposeAnimationsOnDestroy)
    : m_DisposeAnimationsOnDestroy(disposeAnimationsOnDestroy) {}

TAnimationPathNode::TAnimationPathNode(const TAnimationPathNode& source)
    : m_DisposeAnimationsOnDestroy(source.m_DisposeAnimationsOnDestroy),
      m_RandomlySelectAnimation(source.m_RandomlySelectAnimation) {
  for (TBaseAnimation* animation : source.m_Animations) {
    TBaseAnimation* copy = animation->Clone().release();
    m_Animations.push_back(copy);
    // The copied flag may be false, and then the destructor frees only m_Made; without this entry
    // the clones would leak.
    m_Made.push_back(copy);
  }
}

TAnimationPathNode::~TAnimationPathNode() {
  // Whatever goes into m_Made also goes into m_Animations, so just one of the lists may be freed.
  // With the flag false, a node that was given A and decoded B frees B and leaves A to its owner.
  const std::vector<TBaseAnimation*>& owned = m_DisposeAnimationsOnDestroy ? m_Animations : m_Made;
  for (TBaseAnimation* animation : owned) delete animation;
}

TBaseAnimation* TAnimationPathNode::GetRandomAnimation() const {
  if (m_Animations.empty()) return nullptr;
  return m_Animations[Random(static_cast<int32_t>(m_Animations.size()))];
}

void TAnimationPathNode::SetIsPaused(bool paused) {
  for (TBaseAnimation* animation : m_Animations) animation->SetIsPaused(paused);
}

void TAnimationPathNode::SetSceneNode(TBaseSceneNode* node) {
  for (TBaseAnimation* animation : m_Animations) animation->SetSceneNode(node);
}

void TAnimationPathNode::StopAnimations() {
  for (TBaseAnimation* animation : m_Animations) animation->StopAnimation();
}

void TAnimationPathNode::Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix) {
  for (TBaseAnimation* animation : m_Animations) animation->Render(screenWidth, screenHeight, matrix);
}

void TAnimationPathNode::DisposeAnimations() {
  for (TBaseAnimation* animation : m_Animations) delete animation;
  m_Animations.clear();
  // These pointers were just freed through m_Animations; if they stayed here, the destructor would
  // free them again when the flag is false.
  m_Made.clear();
}

void TAnimationPathNode::Encode(TBinaryWriter& out) const {
  out.I32(static_cast<int32_t>(m_Animations.size()));
  for (const TBaseAnimation* animation : m_Animations) EncodeAnim(*animation, out);
  out.Bool(m_RandomlySelectAnimation);
  out.Bool(m_DisposeAnimationsOnDestroy);
}

void TAnimationPathNode::Decode(TBinaryReader& in) {
  int32_t count = 0;
  in.I32(count);
  // The count comes from the stream, so it is checked before it drives the loop.
  in.CheckUnbounded(count, 2, "path node animation");
  for (int32_t i = 0; i < count; ++i) {
    TBaseAnimation* animation = DecodeAnim(in).release();
    m_Animations.push_back(animation);
    m_Made.push_back(animation);
  }
  in.Bool(m_RandomlySelectAnimation);
  in.Bool(m_DisposeAnimationsOnDestroy);
}

// ---------------------------------------------------------------------------------------
// TAnimationPath

TAnimationPath::TAnimationPath(TBaseAnimation* animation, bool looping)
    : TBaseAnimation(EAnimationPath), m_IsLooping(looping) {
  AddPathNode(animation);
}

TAnimationPath::TAnimationPath(bool looping) : TBaseAnimation(EAnimationPath), m_IsLooping(looping) {}

TAnimationPath::TAnimationPath(const TAnimationPath& source)
    : TBaseAnimation(source), m_CurrentNodeIndex(source.m_CurrentNodeIndex), m_IsLooping(source.m_IsLooping) {
  for (const auto& node : source.m_PathNodes) m_PathNodes.push_back(node->Clone());
}

// The body runs before the members are destroyed, so the nodes still exist when StopPath stops
// m_CurrentRunningAnimation.
TAnimationPath::~TAnimationPath() { StopPath(); }

std::unique_ptr<TBaseAnimation> TAnimationPath::CreateDecode(TBinaryReader& in) {
  // Encode does not write the looping flag, so a path rebuilt here plays once unless SetIsLooping
  // is called afterwards.
  auto path = std::make_unique<TAnimationPath>(false);
  path->Decode(in);
  return path;
}

std::unique_ptr<TBaseAnimation> TAnimationPath::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TAnimationPath(*this));
}

TAnimationPathNode* TAnimationPath::AddPathNode(std::unique_ptr<TAnimationPathNode> node) {
  m_PathNodes.push_back(std::move(node));
  return m_PathNodes.back().get();
}

TAnimationPathNode* TAnimationPath::AddPathNode(TBaseAnimation* animation) {
  return AddPathNode(std::make_unique<TAnimationPathNode>(animation, true));
}

void TAnimationPath::AddAnimationToLastNode(TBaseAnimation* animation) {
  if (m_PathNodes.empty()) {
    LogError("TAnimationPath.AddAnimationToLastNode: the path has no node", "TAnimationPath");
    return;
  }
  m_PathNodes.back()->AddAnimation(animation);
}

void TAnimationPath::AddOnStopListenerToLastAnimationAdded(TBaseAnimationListener* listener) {
  if (m_PathNodes.empty() || m_PathNodes.back()->m_Animations.empty()) {
    LogError("TAnimationPath.AddOnStopListenerToLastAnimationAdded: no animation", "TAnimationPath");
    // The listener is handed over by the call even when it fails, so the caller must not use it
    // afterwards. The callback overload relies on this, as it keeps no pointer to the listener it
    // creates.
    delete listener;
    return;
  }
  m_PathNodes.back()->m_Animations.back()->AddOnStopAnimationListener(listener);
}

void TAnimationPath::AddOnStopListenerToLastAnimationAdded(TBaseAnimationCallBack callBack) {
  AddOnStopListenerToLastAnimationAdded(new TBaseAnimationListener(std::move(callBack)));
}

void TAnimationPath::SetIsPaused(bool paused) {
  TBaseAnimation::SetIsPaused(paused);
  for (const auto& node : m_PathNodes) node->SetIsPaused(paused);
}

void TAnimationPath::SetSceneNode(TBaseSceneNode* node) {
  TBaseAnimation::SetSceneNode(node);
  // Reaches only the nodes present now; animations added later keep the target they came with. The
  // same holds for SetIsPaused.
  for (const auto& pathNode : m_PathNodes) pathNode->SetSceneNode(node);
}

void TAnimationPath::Render(int32_t screenWidth, int32_t screenHeight, TMatrix* matrix) {
  for (const auto& node : m_PathNodes) node->Render(screenWidth, screenHeight, matrix);
}

int32_t TAnimationPath::NextPlayableNode(int32_t index) const {
  const auto count = static_cast<int32_t>(m_PathNodes.size());
  while (index < count && m_PathNodes[index]->m_Animations.empty()) ++index;
  // Run asks for the index after the current one, which can lie beyond the end: with 3 nodes and
  // m_CurrentNodeIndex at 3 it asks for 4 and gets 3.
  return std::min(index, count);
}

// The node must hold animations, since front() on an empty list is undefined and the random pick
// would be null. Both callers pass an index from NextPlayableNode that they have compared with the
// node count.
void TAnimationPath::StartNode(int32_t index, bool pickRandomly) {
  TAnimationPathNode& node = *m_PathNodes[index];
  if (pickRandomly) {
    m_CurrentRunningAnimation = node.GetRandomAnimation();
    m_CurrentRunningAnimation->StartAnimation();
    return;
  }
  // The order of adding matters: if a 100 ms animation was added before a 500 ms one, the path
  // moves on after 100 ms while the other still runs.
  m_CurrentRunningAnimation = node.m_Animations.front();
  for (TBaseAnimation* animation : node.m_Animations) animation->StartAnimation();
}

void TAnimationPath::StartPath(int32_t index) {
  if (m_IsRunning) return;
  const auto count = static_cast<int32_t>(m_PathNodes.size());
  m_CurrentNodeIndex = index;
  if (index < 0 || index >= count) return;
  const int32_t playable = NextPlayableNode(index);
  if (playable >= count) return;
  m_CurrentNodeIndex = playable;
  // Random selection is for nodes the path reaches by itself.
  StartNode(playable, false);
  TBaseAnimation::StartAnimation();
}

void TAnimationPath::StopPath() {
  if (!m_IsRunning) return;
  if (m_CurrentRunningAnimation != nullptr) m_CurrentRunningAnimation->StopAnimation();
  TBaseAnimation::StopAnimation();
}

void TAnimationPath::StopAllAnimation() {
  // Unlike StopPath this does not test m_IsRunning and visits every node, because animations that
  // were not leading may still run in nodes the path has left.
  for (const auto& node : m_PathNodes) node->StopAnimations();
  TBaseAnimation::StopAnimation();
}

bool TAnimationPath::Run(float) {
  if (m_CurrentRunningAnimation != nullptr && m_CurrentRunningAnimation->IsRunning()) return false;
  const auto count = static_cast<int32_t>(m_PathNodes.size());
  // With node 1 of three empty, index 0 leads to 2. From 2 the answer is 3, the node count, and a
  // looping path searches again from 0. If no node holds animations that search also gives the
  // count, so even a looping path ends.
  int32_t next = NextPlayableNode(m_CurrentNodeIndex + 1);
  if (next >= count && m_IsLooping) next = NextPlayableNode(0);
  m_CurrentNodeIndex = next;
  // True makes the engine's Step call StopAnimation, which ends the path through StopPath.
  if (next >= count) return true;
  StartNode(next, m_PathNodes[next]->m_RandomlySelectAnimation);
  return false;
}

void TAnimationPath::Encode(TBinaryWriter& out) const {
  TBaseAnimation::Encode(out);
  out.I32(static_cast<int32_t>(m_PathNodes.size()));
  for (const auto& node : m_PathNodes) node->Encode(out);
}

void TAnimationPath::Decode(TBinaryReader& in) {
  TBaseAnimation::Decode(in);
  int32_t count = 0;
  in.I32(count);
  in.CheckUnbounded(count, 6, "path node");
  for (int32_t i = 0; i < count; ++i) {
    // The flag given here holds only until Decode reads the stored one.
    auto node = std::make_unique<TAnimationPathNode>(true);
    node->Decode(in);
    m_PathNodes.push_back(std::move(node));
  }
}

// ---------------------------------------------------------------------------------------
// TTimeAnimationPath

TTimeAnimationPath::TTimeAnimationPath(bool loop, bool bounce)
    : TBaseTimeAnimation(ETimeAnimationPath, 0.0f, loop, bounce, 1.0f, ELinear) {}

TTimeAnimationPath::TTimeAnimationPath(const TTimeAnimationPath& source)
    : TBaseTimeAnimation(source),
      m_currentNodeIndex(source.m_currentNodeIndex),
      m_disposeNodesOnDestroy(source.m_disposeNodesOnDestroy) {
  for (const auto& part : source.m_pathNodes) {
    // The cast relies on Clone of a time animation returning a time animation again.
    m_pathNodes.emplace_back(static_cast<TBaseTimeAnimation*>(part->Clone().release()));
  }
}

std::unique_ptr<TBaseAnimation> TTimeAnimationPath::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TTimeAnimationPath(*this));
}

void TTimeAnimationPath::AddPathNode(std::unique_ptr<TBaseTimeAnimation> part) {
  m_pathNodes.push_back(std::move(part));
  m_Duration = CalculatePathTime();
}

float TTimeAnimationPath::CalculatePathTime() const {
  return GetCumulativeDuration(static_cast<int32_t>(m_pathNodes.size()));
}

float TTimeAnimationPath::GetCumulativeDuration(int32_t index) const {
  const int32_t end = std::min(index, static_cast<int32_t>(m_pathNodes.size()));
  float sum = 0;
  for (int32_t i = 0; i < end; ++i) sum += m_pathNodes[i]->m_Duration;
  return sum;
}

float TTimeAnimationPath::CalculateTFromNode(int32_t index) const {
  const float total = CalculatePathTime();
  // Parts of 100 and 300 give 0.25 for index 1 and 1 for index 2. The test avoids dividing by zero
  // when there are no parts or none has a length.
  return total > 0 ? GetCumulativeDuration(index) / total : 0.0f;
}

int32_t TTimeAnimationPath::CalculateNodeFromT(float t) const {
  const float at = t * CalculatePathTime();
  float start = 0;
  for (size_t i = 0; i < m_pathNodes.size(); ++i) {
    const float end = start + m_pathNodes[i]->m_Duration;
    // Both ends count, so a shared boundary belongs to the earlier part: with parts of 100 and
    // 300, t = 0.25 gives 100 and picks part 0, at its end.
    if (start <= at && at <= end) return static_cast<int32_t>(i);
    start = end;
  }
  return -1;
}

void TTimeAnimationPath::StartPath(int32_t index) {
  if (m_IsRunning || m_currentNodeIndex >= static_cast<int32_t>(m_pathNodes.size())) return;
  // A part's duration may have been changed since AddPathNode summed them, so the total is taken
  // afresh.
  m_Duration = CalculatePathTime();
  TBaseTimeAnimation::StartAnimation();
  m_currentNodeIndex = index;
  SetT(CalculateTFromNode(index));
}

void TTimeAnimationPath::StopPath() {
  if (m_IsRunning) TBaseTimeAnimation::StopAnimation();
}

void TTimeAnimationPath::DrivePart(TBaseTimeAnimation& part, float t) {
  const float previous = part.GetT();
  // The previous value must be read before SetT overwrites it. Going from 0.25 to 0.5 in a 200 ms
  // part passes a delta of 50; going back passes -50.
  part.EvalT(t, previous, (t - previous) * part.m_Duration);
  part.SetT(t);
}

bool TTimeAnimationPath::EvalT(float t, float, float) {
  if (m_pathNodes.empty()) return false;
  const auto count = static_cast<int32_t>(m_pathNodes.size());
  int32_t k = CalculateNodeFromT(t);
  // Past the end (a maximum T above 1, say) the last part plays; before the start the
  // first.
  if (k < 0) k = t <= 0 ? 0 : count - 1;
  m_currentNodeIndex = k;
  // Parts that were jumped over still reach their end or return to their start. The current part
  // is driven last, so its value stands when several parts set the same property.
  for (int32_t i = 0; i < k; ++i) DrivePart(*m_pathNodes[i], 1);
  for (int32_t i = k + 1; i < count; ++i) DrivePart(*m_pathNodes[i], 0);
  TBaseTimeAnimation& part = *m_pathNodes[k];
  // A part of no length is complete as soon as the path has reached it.
  const float local = part.m_Duration > 0 ? (t * m_Duration - GetCumulativeDuration(k)) / part.m_Duration : 1.0f;
  DrivePart(part, local);
  return false;
}
