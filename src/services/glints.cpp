/*
 * Flashes short sparkles over things on the screen, one group of glints at a time. Update waits
 * for the period timer, then SelectGlintGroup picks a group that has a glint able to sparkle, and
 * GenerateGlints positions and starts each such glint in it. The glint kinds differ in how they
 * decide that they can sparkle and where their position comes from. Groups own their glints, while
 * the manager owns the root node the glints hang from, so groups have to be freed before the root.
 */
#include "services/glints.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/random.h"
#include "platform/utilities.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"

TGlintHooks GlintHooks;

namespace {

const char* const kSparkleImage = "data\\Art\\UI\\General\\sparkle.png";

// Takes the glint out of the manager's root (where its sparkles hang) and frees it.
void FreeGlint(TGlintNode* glint) {
  // A glint that has not sparkled yet was never hung under the root, so it may have no parent.
  if (TBaseSceneNode* parent = glint->GetParent()) parent->RemoveChild(glint, true);
  delete glint;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Glint nodes

TGlintNode::TGlintNode(const std::string& itemID, const std::string& groupID)
    : TSceneNode("GLINT", kSparkleImage, true, true), m_itemID(itemID), m_groupID(groupID) {
  SetName("Glint");
  SetAnchorToImageCenter();
  Transform()->m_Alpha = 0;
  // Alpha goes 0 to 1 and back to 0 in three steps of 500 / 3 ms, about 167 ms each. The listener
  // captures this node, which is why the destructor clears the listeners before the animation is
  // freed.
  m_fade = std::make_unique<TFadeHoldFadeAnim>(this, 0.0f, 1.0f, 0.0f, kThirdMs, kThirdMs, kThirdMs, false, false);
  m_fade->AddOnStopAnimationListener([this] { OnFadeStop(); });
}

TGlintNode::~TGlintNode() {
  // The sparkle's end would touch this node while it is being freed.
  m_fade->ClearOnStopAnimationListeners(true);
  m_fade.reset();
}

void TGlintNode::Sparkle() {
  Transform()->SetVisible(true);
  m_fade->StopAnimation();
  m_fade->StartAnimation();
}

void TGlintNode::OnFadeStop() {
  Transform()->m_Alpha = 0;
  Transform()->SetVisible(false);
}

TLevelGlintNode::TLevelGlintNode(const std::string& itemID, const std::string& groupID)
    : TGlintNode(itemID, groupID) {
  // A level glint loads its image at once; the other kinds leave that to the loadNow argument of
  // the manager's add methods.
  LoadImageIntoVRAM();
}

bool TLevelGlintNode::IsActiveEx() {
  TGlintItemState state;
  // With no hook set, or no item of that id, the glint simply counts as inactive.
  if (!GlintHooks.LevelItem || !GlintHooks.LevelItem(m_itemID, state)) return false;
  return state.active && m_active && state.inCurrentLocation;
}

void TLevelGlintNode::UpdatePosition() {
  TGlintItemState state;
  if (!GlintHooks.LevelItem || !GlintHooks.LevelItem(m_itemID, state)) return;
  // The item's place is read afresh before each sparkle, so a moved item is followed. The glint's
  // own depth is kept.
  Transform()->m_Position.SetVec(state.x, state.y, Transform()->m_Position.m_Z);
}

TPositionGlintNode::TPositionGlintNode(const std::string& itemID, const std::string& groupID, float x, float y)
    : TGlintNode(itemID, groupID), m_x(x), m_y(y) {}

void TPositionGlintNode::UpdatePosition() {
  Transform()->m_Position.SetVec(m_x, m_y, Transform()->m_Position.m_Z);
}

TVignetteGlintNode::TVignetteGlintNode(const std::string& itemID, const std::string& groupID,
                                       TBaseSceneNode* sceneNode, std::unique_ptr<TVec3> offset, TCamera* camera)
    : TGlintNode(itemID, groupID), m_sceneNode(sceneNode), m_offset(std::move(offset)), m_Camera(camera) {}

bool TVignetteGlintNode::IsActiveEx() {
  // The followed node is read through a plain pointer, so it must outlive the glint, or the glint
  // must be removed first. A null node makes the glint permanently inactive.
  return m_sceneNode != nullptr && m_sceneNode->Transform()->m_Active && m_active;
}

void TVignetteGlintNode::UpdatePosition() {
  if (m_sceneNode == nullptr) return;
  TVec3 p = m_sceneNode->Transform()->m_Anchor;
  // The offset is added to a copy of the anchor before the world matrix is applied, so it is in
  // the node's local space and turns and scales with the node.
  if (m_offset) p.Add(*m_offset);
  p = m_sceneNode->WorldMatrix().GetTransform(p);
  if (m_Camera == nullptr) {
    // Without a camera the depth is fixed at 1; with one, the depth left by the projection is
    // used.
    Transform()->m_Position.SetVec(p.m_X, p.m_Y, 1);
  } else {
    m_Camera->ProjectPoint(p);
    Transform()->m_Position.SetVec(p);
  }
}

// ---------------------------------------------------------------------------------------
// TGlintGroup

TGlintGroup::~TGlintGroup() {
  for (TGlintNode* glint : m_glintNodes) FreeGlint(glint);
}

bool TGlintGroup::IsEligible() const {
  // An empty group is never eligible, as any_of finds nothing in it.
  return m_active && std::any_of(m_glintNodes.begin(), m_glintNodes.end(),
                                 [](TGlintNode* glint) { return glint->IsActiveEx(); });
}

// ---------------------------------------------------------------------------------------
// TGlintManager

TGlintManager::TGlintManager(TBaseSceneNode* parent) : m_root(new TBaseSceneNode()) {
  if (ActiveTimerManager != nullptr) {
    m_timer = ActiveTimerManager->AddTimer(GetGlintTimeMS());
  } else {
    m_ownTimer = std::make_unique<TTimer>(GetGlintTimeMS());
    m_timer = m_ownTimer.get();
  }
  if (parent != nullptr) parent->AddChild(m_root, true);
}

TGlintManager::~TGlintManager() {
  // Freeing a glint takes it out of its parent, so this has to come before the root is deleted.
  m_glintGroups.clear();
  // The engine frees its timer manager, with the period timer, before this manager: the
  // timer is handed back only while that manager still holds it.
  if (!m_ownTimer && ActiveTimerManager != nullptr) {
    const auto& timers = ActiveTimerManager->Timers();
    if (std::find(timers.begin(), timers.end(), m_timer) != timers.end()) delete m_timer;
  }
  if (TBaseSceneNode* parent = m_root->GetParent()) parent->RemoveChild(m_root, true);
  delete m_root;
}

void TGlintManager::Reset() {
  m_glintGroups.clear();
  m_timer->Reset();
  // Both values are indices into the list just emptied, so they cannot outlive it.
  m_currGlintGroup = m_lastGlintGroup = -1;
}

int32_t TGlintManager::FindGlintGroup(const std::string& groupID) const {
  for (size_t i = 0; i < m_glintGroups.size(); ++i) {
    if (m_glintGroups[i]->m_groupID == groupID) return static_cast<int32_t>(i);
  }
  return -1;
}

TGlintNode* TGlintManager::FindGlint(const std::string& itemID, const std::string& groupID) const {
  // The same rule as GroupKey: for item "key" with an empty group id, group "key" is searched.
  const int32_t index = FindGlintGroup(groupID.empty() ? itemID : groupID);
  if (index < 0) return nullptr;
  for (TGlintNode* glint : m_glintGroups[static_cast<size_t>(index)]->m_glintNodes) {
    if (glint->m_itemID == itemID) return glint;
  }
  return nullptr;
}

int32_t TGlintManager::AddGlintGroup(const std::string& groupID) {
  // A duplicate gives -1 and not the existing index, so callers wanting that index must look it up
  // first, as AddGlintNode does.
  if (FindGlintGroup(groupID) >= 0) return -1;
  m_glintGroups.push_back(std::make_unique<TGlintGroup>(groupID));
  return static_cast<int32_t>(m_glintGroups.size()) - 1;
}

void TGlintManager::RemoveGlintGroup(const std::string& groupID) {
  const int32_t index = FindGlintGroup(groupID);
  if (index >= 0) m_glintGroups.erase(m_glintGroups.begin() + index);
}

bool TGlintManager::IsGlintGroupActive(const std::string& groupID) const {
  const int32_t index = FindGlintGroup(groupID);
  return index >= 0 && m_glintGroups[static_cast<size_t>(index)]->m_active;
}

void TGlintManager::SetGlintGroupActive(const std::string& groupID, bool active) {
  const int32_t index = FindGlintGroup(groupID);
  if (index >= 0) m_glintGroups[static_cast<size_t>(index)]->m_active = active;
}

void TGlintManager::AddGlintNode(TGlintNode* glint) {
  const std::string key = glint->GroupKey();
  int32_t index = FindGlintGroup(key);
  if (index < 0) index = AddGlintGroup(key);
  // The group owns the glint from here on. Duplicate item ids are not checked here but in the add
  // methods that create the glints.
  m_glintGroups[static_cast<size_t>(index)]->m_glintNodes.push_back(glint);
}

void TGlintManager::AddLevelGlint(const std::string& itemID, const std::string& groupID) {
  if (FindGlint(itemID, groupID) != nullptr) return;
  AddGlintNode(new TLevelGlintNode(itemID, groupID));
}

void TGlintManager::AddPositionGlint(const std::string& itemID, const std::string& groupID, float x, float y,
                                     bool loadNow) {
  // The first glint of an id wins: a second call with another x and y changes nothing. To move a
  // glint, remove it first.
  if (FindGlint(itemID, groupID) != nullptr) return;
  auto* glint = new TPositionGlintNode(itemID, groupID, x, y);
  AddGlintNode(glint);
  if (loadNow) glint->LoadImageIntoVRAM();
}

void TGlintManager::AddVignetteGlint(const std::string& itemID, const std::string& groupID,
                                     TBaseSceneNode* sceneNode, std::unique_ptr<TVec3> offset, bool loadNow,
                                     TCamera* camera) {
  // On this early return the offset is freed with the parameter that holds it.
  if (FindGlint(itemID, groupID) != nullptr) return;
  auto* glint = new TVignetteGlintNode(itemID, groupID, sceneNode, std::move(offset), camera);
  AddGlintNode(glint);
  if (loadNow) glint->LoadImageIntoVRAM();
}

void TGlintManager::AddVignetteGlint(const std::string& itemID, TBaseSceneNode* sceneNode,
                                     std::unique_ptr<TVec3> offset, bool loadNow, TCamera* camera) {
  AddVignetteGlint(itemID, itemID, sceneNode, std::move(offset), loadNow, camera);
}

void TGlintManager::RemoveGlint(const std::string& itemID, const std::string& groupID) {
  const int32_t index = FindGlintGroup(groupID.empty() ? itemID : groupID);
  if (index < 0) return;
  std::vector<TGlintNode*>& glints = m_glintGroups[static_cast<size_t>(index)]->m_glintNodes;
  const auto it = std::find_if(glints.begin(), glints.end(), [&](TGlintNode* g) { return g->m_itemID == itemID; });
  if (it == glints.end()) return;
  TGlintNode* glint = *it;
  // The glint leaves the list before it is freed, so the group never holds a dangling pointer. The
  // group itself stays, even when empty, and keeps its active flag.
  glints.erase(it);
  FreeGlint(glint);
}

bool TGlintManager::IsGlintActive(const std::string& itemID, const std::string& groupID) const {
  const TGlintNode* glint = FindGlint(itemID, groupID);
  // Only the glint's own flag is reported, not its group's flag or whether it could sparkle now.
  return glint != nullptr && glint->m_active;
}

void TGlintManager::SetGlintActive(const std::string& itemID, const std::string& groupID, bool active) {
  if (TGlintNode* glint = FindGlint(itemID, groupID)) glint->m_active = active;
}

bool TGlintManager::HasActiveGlintGroup() const {
  return std::any_of(m_glintGroups.begin(), m_glintGroups.end(),
                     [](const std::unique_ptr<TGlintGroup>& g) { return g->IsEligible(); });
}

void TGlintManager::Update(bool enabled) {
  if (!enabled) {
    // Resetting on every disabled call means a full period must pass after glints are enabled
    // again.
    m_timer->Reset();
    return;
  }
  if (!m_timer->IsFinished()) return;
  SelectGlintGroup();
  GenerateGlints();
  // A new length is drawn for each period, also when no group could be picked.
  m_timer->SetDuration(GetGlintTimeMS());
  m_timer->Reset();
}

void TGlintManager::SelectGlintGroup() {
  m_lastGlintGroup = m_currGlintGroup;
  const int32_t count = static_cast<int32_t>(m_glintGroups.size());
  if (count == 0 || !HasActiveGlintGroup()) {
    // With -1, GenerateGlints does nothing and the next draw has no earlier group to differ from.
    m_currGlintGroup = m_lastGlintGroup = -1;
    return;
  }
  m_currGlintGroup = Random(count);
  // With 4 groups and 2 picked last, a draw of 2 becomes 3; if group 3 is not eligible, the loop
  // below wraps to 0. A single group gives (0 + 1) % 1 = 0 and is picked again.
  if (m_currGlintGroup == m_lastGlintGroup) m_currGlintGroup = (m_currGlintGroup + 1) % count;
  // This ends only because HasActiveGlintGroup has just found at least one eligible group.
  while (!m_glintGroups[static_cast<size_t>(m_currGlintGroup)]->IsEligible())
    m_currGlintGroup = (m_currGlintGroup + 1) % count;
}

void TGlintManager::GenerateGlints() {
  if (m_currGlintGroup < 0) return;
  // The group's glints, as the pick left them; a sparkle does not change the list.
  for (TGlintNode* glint : m_glintGroups[static_cast<size_t>(m_currGlintGroup)]->m_glintNodes) {
    // One active glint is enough to make the group eligible, so the others still have to be
    // checked one by one.
    if (!glint->IsActiveEx()) continue;
    glint->UpdatePosition();
    if (glint->GetParent() != m_root) glint->ChangeParent(m_root);
    glint->Sparkle();
  }
}

void TGlintManager::LoadImageIntoVRAM() {
  // Covers inactive groups and glints too, so one that is switched on later has its image loaded.
  for (const auto& group : m_glintGroups)
    for (TGlintNode* glint : group->m_glintNodes) glint->LoadImageIntoVRAM();
}

void TGlintManager::UnloadImageFromVRAM() {
  for (const auto& group : m_glintGroups)
    for (TGlintNode* glint : group->m_glintNodes) glint->UnloadImageFromVRAM();
}

// The result is in seconds despite the name: a draw of 250 gives 4250 / 1000 = 4.25.
float TGlintManager::GetGlintTimeMS() { return static_cast<float>(4000 + Random(1001)) / 1000.0f; }
