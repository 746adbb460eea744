#include "vignettes/vignette_frames.h"

#include <functional>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "platform/vectors.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "vignettes/vignette_manager.h"
#include "core/world_inventory.h"

namespace {

// Fast enough that a fade ends on the next animation step.
constexpr float kInstantFadeRatePerSec = 100000.0f;
constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
constexpr float kToolbarStripTop = 631.0f;

bool IsDialogUp() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr && engine->DialogManager() != nullptr && engine->DialogManager()->IsDialogUp();
}

// Sends the held item back to the toolbar; false when nothing is held. sendFirst: the
// frame asks for the flight itself before the cursor lets go (one flight all the same).
bool ReturnHeldItem(bool sendFirst) {
  TInventoryManager* inventory = CurrentPlayerInventory();
  TInventoryItem* held = inventory != nullptr ? inventory->GetItemOnCursor() : nullptr;
  if (held == nullptr) return false;
  if (sendFirst) SendToolToBar(held, false);
  inventory->SetItemOnCursor(nullptr, true);
  return true;
}

// A release on the catcher: a held item goes home; otherwise, with no dialog up, the
// close-up asks the manager to close it (not forced, so a blocked close stays open).
void DropOutsideOf(int32_t kind, bool sendFirst) {
  if (ReturnHeldItem(sendFirst)) return;
  if (IsDialogUp()) return;
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(kind, false);
}

// A full-screen catcher (or one that stops above the toolbar strip) under the root.
TBaseSceneNode* AddCatcher(TBaseSceneNode* root, float bottom, std::function<void()> onRelease) {
  auto* node = new TBaseSceneNode();
  node->SetName("screenBox");
  node->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(kScreenWidth, bottom, 0), ""), 0);
  node->m_IsExecutingMouseEvents = true;
  node->SetOnMouseLeftButtonReleaseCallBackFunction(std::move(onRelease));
  root->AddChild(node, true);
  return node;
}

void WireInside(TBaseSceneNode* node, std::function<void()> onRelease) {
  node->m_IsExecutingMouseEvents = true;
  node->SetOnMouseLeftButtonReleaseCallBackFunction(std::move(onRelease));
}

// Frees a node of the tree that the base would otherwise free with the root.
void FreeTreeNode(TBaseSceneNode*& node) {
  if (node == nullptr) return;
  if (TBaseSceneNode* parent = node->GetParent()) parent->RemoveChild(node, true);
  delete node;
  node = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------

TPersistentVignette::TPersistentVignette(int32_t vignetteType) : TVignette(vignetteType) {
  m_FadeInAnim->m_AlphaDeltaPerSec = kInstantFadeRatePerSec;
  m_FadeOutAnim->m_AlphaDeltaPerSec = kInstantFadeRatePerSec;
  // No veil, no strip catcher, no click guard: only the content takes clicks.
  FreeTreeNode(m_UIColl);
  FreeTreeNode(m_ClickDrown);
  TBaseSceneNode* veil = m_DarkLayer;
  m_DarkLayer = nullptr;
  FreeTreeNode(veil);
}

// ---------------------------------------------------------------------------------------

TCircleVignette::TCircleVignette(int32_t vignetteType, float centerX, float centerY, float radius_)
    : TVignette(vignetteType), radius(radius_), center(std::make_unique<TVec3>(centerX, centerY, 0.0f)) {
  screenBox = AddCatcher(m_VignetteRoot, kScreenHeight, [this] { DropOutside(); });
  collCircle = new TBaseSceneNode();
  collCircle->SetName("collCircle");
  collCircle->Transform()->m_Position.SetVec(centerX, centerY, 0.0f);
  // No size (a close-up without its picture): an inside that nothing hits.
  if (radius > 0.0f) collCircle->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), radius, ""), 0);
  WireInside(collCircle, [this] { DropInside(); });
  m_VignetteRoot->AddChild(collCircle, true);
}

TCircleVignette::~TCircleVignette() = default;

bool TCircleVignette::Update(float frameTime) { return TVignette::Update(frameTime); }

bool TCircleVignette::GetIsMousedOver() const { return collCircle->CheckCollisionWithMouse(); }

void TCircleVignette::DropOutside() { DropOutsideOf(m_VignetteType, true); }

void TCircleVignette::DropInside() { ReturnHeldItem(true); }

// ---------------------------------------------------------------------------------------

TRectangleVignette::TRectangleVignette(int32_t vignetteType, float left, float top, float right, float bottom)
    : TVignette(vignetteType) {
  screenBox = AddCatcher(m_VignetteRoot, kScreenHeight, [this] { DropOutside(); });
  innerBox = new TBaseSceneNode();
  innerBox->SetName("innerBox");
  if (right > left && bottom > top)
    innerBox->AddBoundingVolume(new TBoundingBox(TVec3(left, top, 0), TVec3(right, bottom, 0), ""), 0);
  WireInside(innerBox, [this] { DropInside(); });
  m_VignetteRoot->AddChild(innerBox, true);
}

bool TRectangleVignette::Update(float frameTime) { return TVignette::Update(frameTime); }

void TRectangleVignette::OpenVig() { TVignette::OpenVig(); }

bool TRectangleVignette::GetIsMousedOver() const { return innerBox->CheckCollisionWithMouse(); }

void TRectangleVignette::DropOutside() { DropOutsideOf(m_VignetteType, false); }

void TRectangleVignette::DropInside() { ReturnHeldItem(false); }

// ---------------------------------------------------------------------------------------

TEllipseVignette::TEllipseVignette(int32_t vignetteType, float centerX, float centerY, float radiusX, float radiusY)
    : TVignette(vignetteType), radius(radiusY), center(std::make_unique<TVec3>(centerX, centerY, 0.0f)) {
  screenBox = AddCatcher(m_VignetteRoot, kToolbarStripTop, [this] { DropOutside(); });
  collCircle = new TBaseSceneNode();
  collCircle->SetName("collCircle");
  collCircle->Transform()->m_Position.SetVec(centerX, centerY, 0.0f);
  // A half-axis of zero (no picture) leaves a node that nothing hits, not a division by zero.
  const float across = radiusY != 0.0f ? radiusX / radiusY : 0.0f;
  collCircle->Transform()->m_Scale.SetVec(across, 1.0f, 1.0f);
  if (radiusX > 0.0f && radiusY > 0.0f)
    collCircle->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), radiusY, ""), 0);
  WireInside(collCircle, [this] { DropInside(); });
  m_VignetteRoot->AddChild(collCircle, true);
}

// The catcher and the inside stay in the tree, which frees them once with the root.
TEllipseVignette::~TEllipseVignette() = default;

bool TEllipseVignette::Update(float frameTime) { return TVignette::Update(frameTime); }

void TEllipseVignette::OpenVig() { TVignette::OpenVig(); }

void TEllipseVignette::DropOutside() { DropOutsideOf(m_VignetteType, false); }

void TEllipseVignette::DropInside() { ReturnHeldItem(false); }

// ---------------------------------------------------------------------------------------

TCustomCollisionVignette::TCustomCollisionVignette(TBaseSceneNode* collisionArea, int32_t vignetteType)
    : TVignette(vignetteType), m_VignetteCollisionArea(collisionArea) {
  // The inside is wired before the catcher exists; the subclass places it in the tree.
  if (m_VignetteCollisionArea != nullptr) WireInside(m_VignetteCollisionArea, [this] { DropInside(); });
  m_ScreenBox = AddCatcher(m_VignetteRoot, kScreenHeight, [this] { DropOutside(); });
}

TCustomCollisionVignette::~TCustomCollisionVignette() {
  // Placed in the tree, the root frees it; never placed, nobody else would.
  if (m_VignetteCollisionArea != nullptr && m_VignetteCollisionArea->GetParent() == nullptr) delete m_VignetteCollisionArea;
  m_VignetteCollisionArea = nullptr;
}

bool TCustomCollisionVignette::Update(float frameTime) { return TVignette::Update(frameTime); }

bool TCustomCollisionVignette::GetIsMousedOver() const {
  return m_VignetteCollisionArea != nullptr && m_VignetteCollisionArea->CheckCollisionWithMouse();
}

void TCustomCollisionVignette::DropOutside() { DropOutsideOf(m_VignetteType, true); }

void TCustomCollisionVignette::DropInside() { ReturnHeldItem(true); }

TBaseSceneNode* NewCloseUpRoot(TBaseSceneNode* vignetteRoot, TBaseSceneNode* background) {
  auto* root = new TBaseSceneNode();
  root->SetName("root");
  if (background != nullptr) root->AddChild(background, true);
  vignetteRoot->AddChild(root, true);
  return root;
}
