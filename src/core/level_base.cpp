/*
 * Keeps a level's root nodes in three layers and gives access to them and to its animations by
 * name. Each layer owns its nodes and holds them in ascending m_LevelZOrder; adding keeps that
 * order, and the mouse pass relies on it to stop early. The level graph picks a layer by number or
 * passes a call to all three, mostly from the foreground back. The calls by name look the node or
 * animation up each time and do nothing, or return a neutral value, when it is not found.
 */
#include "core/level_base.h"

#include <algorithm>

#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "platform/utilities.h"
#include "scene/animation/base_animation.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

// ---------------------------------------------------------------------------------------
// TLevelSceneGraphLayer

TLevelSceneGraphLayer::~TLevelSceneGraphLayer() {
  // The layer owns its nodes, so a node added here must not be freed elsewhere or put in a second
  // layer.
  for (TBaseSceneNode* node : m_Nodes) delete node;
}

// Inserts in ascending z order; nodes of equal z keep the order in which they were added.
void TLevelSceneGraphLayer::AddNode(TBaseSceneNode* node) {
  if (node == nullptr) return;
  const int32_t z = node->m_LevelZOrder;
  // Appending is enough when nothing in the list has a higher z, which spares the search when
  // nodes arrive in order.
  if (m_Nodes.empty() || m_Nodes.back()->m_LevelZOrder <= z) {
    m_Nodes.push_back(node);
    return;
  }
  // The first node with a strictly greater z marks the place: z 3 added to 1, 3, 5 goes between 3
  // and 5. The iterator index is not adjusted, so an insertion during a walk can change which node
  // is current.
  const auto place = std::find_if(m_Nodes.begin(), m_Nodes.end(),
                                  [z](const TBaseSceneNode* other) { return other->m_LevelZOrder > z; });
  m_Nodes.insert(place, node);
}

bool TLevelSceneGraphLayer::IncrementIterator() {
  // Size is made signed before the subtraction, so an empty layer gives -1 rather than a huge
  // number. The index stops on the last node: with three nodes it can reach 2, then the call
  // returns false.
  if (m_IndexIterator < static_cast<int32_t>(m_Nodes.size()) - 1) {
    ++m_IndexIterator;
    return true;
  }
  return false;
}

TBaseSceneNode* TLevelSceneGraphLayer::GetCurrentNode() const {
  if (m_IndexIterator < 0 || m_IndexIterator >= static_cast<int32_t>(m_Nodes.size())) return nullptr;
  return m_Nodes[static_cast<size_t>(m_IndexIterator)];
}

void TLevelSceneGraphLayer::SetRenderBoundingVolumes(bool value) {
  for (TBaseSceneNode* node : m_Nodes) node->m_IsRenderingBoundingVolumes = value;
}

void TLevelSceneGraphLayer::LoadLevelIntoVRAM() {
  for (TBaseSceneNode* node : m_Nodes) node->LoadImageIntoVRAM();
}

void TLevelSceneGraphLayer::UnloadLevelFromVRAM() {
  for (TBaseSceneNode* node : m_Nodes) node->UnloadImageFromVRAM();
}

void TLevelSceneGraphLayer::Update(TMatrixStack& matrixStack, float dt) {
  for (TBaseSceneNode* node : m_Nodes) node->Update(matrixStack, nullptr, dt);
}

// Goes from the highest z down and offers the handler to nodes strictly above zOrder. True means
// that at least one such node exists, not that it reacted to the mouse.
bool TLevelSceneGraphLayer::UpdateMouseEvents(TMouseHandler* handler, int32_t zOrder) {
  bool result = false;
  for (auto it = m_Nodes.rbegin(); it != m_Nodes.rend(); ++it) {
    // The list is sorted, so every node still to come is also at or below zOrder. With z values 1,
    // 3, 5 and zOrder 3, only the last node is offered the handler.
    if ((*it)->m_LevelZOrder <= zOrder) break;
    result = true;
    (*it)->UpdateMouseEvents(handler);
  }
  return result;
}

TBaseSceneNode* TLevelSceneGraphLayer::GetNode(const std::string& name) const {
  // On duplicate names the node with the lowest z in this layer is found.
  for (TBaseSceneNode* node : m_Nodes)
    if (node->m_name == name) return node;
  return nullptr;
}

bool TLevelSceneGraphLayer::IsBaseSceneNodeARoot(const TBaseSceneNode* node) const {
  // Compares addresses only and does not look into the nodes, so a child of a listed node does not
  // count.
  return std::find(m_Nodes.begin(), m_Nodes.end(), node) != m_Nodes.end();
}

// ---------------------------------------------------------------------------------------
// TBaseLevelSceneGraph

TBaseLevelSceneGraph::TBaseLevelSceneGraph(const std::string& locationName, EBaseLevelEnum levelKind)
    : m_LocationName(locationName), m_BaseLevelEnum(levelKind) {}

// The layers free their nodes; the animation list only forgets its entries.
TBaseLevelSceneGraph::~TBaseLevelSceneGraph() = default;

// An unknown number gives null, which each caller must test.
TLevelSceneGraphLayer* TBaseLevelSceneGraph::Layer(int32_t layer) {
  switch (layer) {
    case 0: return &m_BackgroundLayer;
    case 1: return &m_MaingroundLayer;
    case 2: return &m_ForegroundLayer;
    default: return nullptr;
  }
}

// Takes ownership whatever the layer number: a node for an unknown layer is deleted, so the caller
// must not use it afterwards.
void TBaseLevelSceneGraph::AddNode(TBaseSceneNode* node, int32_t layer) {
  if (TLevelSceneGraphLayer* target = Layer(layer)) {
    target->AddNode(node);
    return;
  }
  // Tested before the warning, which reads the node's name.
  if (node == nullptr) return;
  LogWarning("Level " + m_LocationName + ": node " + node->m_name + " given layer " + std::to_string(layer) +
                 ", which does not exist; the node is freed",
             "TBaseLevelSceneGraph");
  delete node;
}

void TBaseLevelSceneGraph::AddNode(int32_t zOrder, TBaseSceneNode* node, int32_t layer) {
  // Set before the node is added, because the layer reads the z only at insertion; changing it
  // later does not move the node in the list.
  if (node != nullptr) node->m_LevelZOrder = zOrder;
  AddNode(node, layer);
}

void TBaseLevelSceneGraph::ResetIndexIterator(int32_t layer) {
  if (TLevelSceneGraphLayer* target = Layer(layer)) target->ResetIndexIterator();
}

bool TBaseLevelSceneGraph::IncrementIterator(int32_t layer) {
  TLevelSceneGraphLayer* target = Layer(layer);
  return target != nullptr && target->IncrementIterator();
}

TBaseSceneNode* TBaseLevelSceneGraph::GetCurrentNode(int32_t layer) {
  TLevelSceneGraphLayer* target = Layer(layer);
  return target != nullptr ? target->GetCurrentNode() : nullptr;
}

TBaseSceneNode* TBaseLevelSceneGraph::GetNode(const std::string& name) const {
  // Searched from the front layer back, so a foreground node hides one of the same name further
  // behind.
  if (TBaseSceneNode* node = m_ForegroundLayer.GetNode(name)) return node;
  if (TBaseSceneNode* node = m_MaingroundLayer.GetNode(name)) return node;
  return m_BackgroundLayer.GetNode(name);
}

void TBaseLevelSceneGraph::SetRenderBoundingVolumes(bool value) {
  m_BackgroundLayer.SetRenderBoundingVolumes(value);
  m_MaingroundLayer.SetRenderBoundingVolumes(value);
  m_ForegroundLayer.SetRenderBoundingVolumes(value);
}

TBaseAnimation* TBaseLevelSceneGraph::GetAnimation(const std::string& name) const {
  // An entry that is not a TBaseAnimation becomes null, as a null entry does, so callers have a
  // single case to test.
  return dynamic_cast<TBaseAnimation*>(m_AnimationList.getValue(name));
}

void TBaseLevelSceneGraph::LoadLevelIntoVRAM() {
  m_BackgroundLayer.LoadLevelIntoVRAM();
  m_MaingroundLayer.LoadLevelIntoVRAM();
  m_ForegroundLayer.LoadLevelIntoVRAM();
}

void TBaseLevelSceneGraph::UnloadLevelFromVRAM() {
  m_BackgroundLayer.UnloadLevelFromVRAM();
  m_MaingroundLayer.UnloadLevelFromVRAM();
  m_ForegroundLayer.UnloadLevelFromVRAM();
}

void TBaseLevelSceneGraph::Update(TMatrixStack& matrixStack, float dt) {
  m_ForegroundLayer.Update(matrixStack, dt);
  m_MaingroundLayer.Update(matrixStack, dt);
  m_BackgroundLayer.Update(matrixStack, dt);
  // Runs after all three layers, so it works on nodes already updated for this frame.
  OnUpdate(dt);
}

// Offers the mouse to what lies above an item at the given layer and z. Layers behind the item's
// own are skipped, and the same z limit applies in each layer visited: for layer 1 and z 10,
// foreground and main nodes above 10 are offered the handler and the background is left out.
bool TBaseLevelSceneGraph::UpdateMouseEvents(TMouseHandler* handler, int32_t itemZOrder, int32_t itemLayer) {
  bool result = false;
  if (itemLayer <= 2) result = m_ForegroundLayer.UpdateMouseEvents(handler, itemZOrder);
  // A hit in front does not end the pass: the layers behind are still called, and the result can
  // only change to true.
  if (itemLayer <= 1 && m_MaingroundLayer.UpdateMouseEvents(handler, itemZOrder)) result = true;
  if (itemLayer <= 0 && m_BackgroundLayer.UpdateMouseEvents(handler, itemZOrder)) result = true;
  return result;
}

void TBaseLevelSceneGraph::CallFunction(const std::string& functionName, const std::string& params,
                                        std::string& result) {
  // The list is a member and outlives the call, so it is emptied before the new parameters go in.
  // ExecuteFunction reads it by reference, so a nested CallFunction on the same graph would change
  // the parameters being read.
  m_ParamList.clear();
  SplitString(',', params, m_ParamList);
  ExecuteFunction(functionName, m_ParamList, result);
}

void TBaseLevelSceneGraph::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                           std::string& result) {
  // Cleared first, so an unknown function returns an empty result instead of the caller's old
  // text.
  result.clear();
  const std::string name = UpperCaseAscii(functionName);
  // A test hook with nothing to do but find the node it names.
  if (name == "TESTFUNCTION" && !params.empty()) (void)GetNode(params[0]);
}

bool TBaseLevelSceneGraph::IsBaseSceneNodeARoot(const TBaseSceneNode* node) const {
  return m_MaingroundLayer.IsBaseSceneNodeARoot(node) || m_BackgroundLayer.IsBaseSceneNodeARoot(node) ||
         m_ForegroundLayer.IsBaseSceneNodeARoot(node);
}

void TBaseLevelSceneGraph::SetNodeVisible(const std::string& name, bool visible) {
  if (TBaseSceneNode* node = GetNode(name)) node->Transform()->SetVisible(visible);
}

bool TBaseLevelSceneGraph::GetNodeVisible(const std::string& name) const {
  const TBaseSceneNode* node = GetNode(name);
  // False means either hidden or not found.
  return node != nullptr && node->Transform()->Visible();
}

void TBaseLevelSceneGraph::SetNodePosition(const std::string& name, float x, float y) {
  // Also sets the third coordinate to 0; depth among the roots comes from m_LevelZOrder, not from
  // the position.
  if (TBaseSceneNode* node = GetNode(name)) node->Transform()->Position().SetVec(x, y, 0.0f);
}

float TBaseLevelSceneGraph::GetNodeXPosition(const std::string& name) const {
  const TBaseSceneNode* node = GetNode(name);
  // A missing node reads as 0, the same as a node placed at 0.
  return node != nullptr ? node->Transform()->Position().X() : 0.0f;
}

float TBaseLevelSceneGraph::GetNodeYPosition(const std::string& name) const {
  const TBaseSceneNode* node = GetNode(name);
  return node != nullptr ? node->Transform()->Position().Y() : 0.0f;
}

void TBaseLevelSceneGraph::SetNodeRotation(const std::string& name, float angle) {
  if (TBaseSceneNode* node = GetNode(name)) node->Transform()->SetRotation(angle);
}

float TBaseLevelSceneGraph::GetNodeRotation(const std::string& name) const {
  const TBaseSceneNode* node = GetNode(name);
  return node != nullptr ? node->Transform()->Rotation() : 0.0f;
}

void TBaseLevelSceneGraph::SetNodeScale(const std::string& name, float sx, float sy) {
  // The third factor is fixed at 1, so only the plane is scaled.
  if (TBaseSceneNode* node = GetNode(name)) node->Transform()->Scale().SetVec(sx, sy, 1.0f);
}

float TBaseLevelSceneGraph::GetNodeXScale(const std::string& name) const {
  const TBaseSceneNode* node = GetNode(name);
  // A missing node gives 0 here, not the neutral scale of 1.
  return node != nullptr ? node->Transform()->Scale().X() : 0.0f;
}

float TBaseLevelSceneGraph::GetNodeYScale(const std::string& name) const {
  const TBaseSceneNode* node = GetNode(name);
  return node != nullptr ? node->Transform()->Scale().Y() : 0.0f;
}

void TBaseLevelSceneGraph::SetNodeCurrentVisual(const std::string& name, const std::string& visualName) {
  // Only a TSceneNode has a current visual; the cast makes other node types behave like a missing
  // node.
  if (auto* node = dynamic_cast<TSceneNode*>(GetNode(name))) node->SetCurrentVisualName(visualName);
}

std::string TBaseLevelSceneGraph::GetNodeCurrentVisual(const std::string& name) const {
  const auto* node = dynamic_cast<const TSceneNode*>(GetNode(name));
  return node != nullptr ? node->CurrentVisualName() : std::string();
}

void TBaseLevelSceneGraph::StartAnimation(const std::string& name) {
  if (TBaseAnimation* animation = GetAnimation(name)) animation->StartAnimation();
}

void TBaseLevelSceneGraph::StopAnimation(const std::string& name) {
  if (TBaseAnimation* animation = GetAnimation(name)) animation->StopAnimation();
}

bool TBaseLevelSceneGraph::IsAnimationRunning(const std::string& name) const {
  const TBaseAnimation* animation = GetAnimation(name);
  // An unknown name and a stopped animation both give false.
  return animation != nullptr && animation->IsRunning();
}
