#include "services/item_flights.h"

#include <algorithm>

#include "platform/vectors.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "services/inventory.h"
#include "services/inventory_image.h"
#include "services/inventory_strip.h"
#include "services/ui_bar.h"

TItemFoundAnimManager* ActiveItemAnimationManager = nullptr;

namespace {

constexpr float kSnapLength = 5.0f;
const char* const kTrailTemplate = "flyingItemTrail";

template <class T>
bool Contains(const std::vector<T*>& list, const T* entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

template <class T>
void Erase(std::vector<T*>& list, const T* entry) {
  list.erase(std::remove(list.begin(), list.end(), entry), list.end());
}

// The items whose arrival is the tutorial's cue to show the lock button.
bool IsLockTutorialItem(const std::string& name) {
  return name == "TOOL_U1LargeStone" || name == "TOOL_U1SketchRope" || name == "TOOL_CDMusicNote";
}

TUIInventoryBar* Strip() { return ActiveUIBar != nullptr ? ActiveUIBar->InventoryBar() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------
// One flight

TInventoryItemFoundAnimation::TInventoryItemFoundAnimation(TItemFoundAnimManager& manager, TInventoryItem* item,
                                                           float startX, float startY, float targetX, float targetY,
                                                           bool stackItem)
    : m_Manager(manager), m_InventoryItem(item), m_StackItem(stackItem) {
  SetName("ItemFlight");
  Transform()->m_Position.SetVec(startX, startY, 0);
  if (ActiveParticleEngine != nullptr) {
    // The particle engine logs a missing template; the flight then has no trail.
    m_particleEmitter = ActiveParticleEngine->AddEmitter(
        TItemFoundAnimManager::TrailNameFor(item != nullptr ? item->Name() : std::string()), kTrailTemplate, true,
        false);
  }
  if (m_particleEmitter != nullptr) {
    m_particleEmitter->LoadImageIntoVRAM();
    m_FreeSelfListener = new TTriggerListenerListener(true, [this] { OnEmitterFinished(); }, false);
    m_particleEmitter->AddOnStopEmitterListener(m_FreeSelfListener);
    AddParticleEmitter(m_particleEmitter, false, true, true);
  }
  if (TInventoryImage* icon = item != nullptr ? item->IconImage() : nullptr) {
    m_Icon = icon;
    AddChild(icon, true);
  }
  // The icon shows at the start point from the first frame on, not where it hung before.
  TMatrix base;
  base.MakeIdentityMatrix();
  TMatrixStack stack{&base};
  Update(stack, nullptr, 0.0f);
  m_LinePathAnim = std::make_unique<TLinePathAnim>(this, TVec3(targetX, targetY, 0), kSpeed, false, kSnapLength);
  m_LinePathAnim->AddOnStopAnimationListener([this] { OnItemReachedInventory(); });
  m_InventoryItemExists = true;
}

TInventoryItemFoundAnimation::~TInventoryItemFoundAnimation() {
  if (m_FreeSelfListener != nullptr) m_FreeSelfListener->m_TriggerListener = false;
  m_LinePathAnim->ClearOnStopAnimationListeners(true);
  m_LinePathAnim.reset();
  // A freed item's icon has left this node already; one still here belongs to a live
  // item (or to the copy freed below) and outlives the flight.
  if (m_Icon != nullptr && Contains(m_Children, m_Icon)) RemoveChild(m_Icon, true);
  // The flight is out of the manager's lists by now, so the copy's farewell finds no
  // flight of its own.
  m_OwnedItem.reset();
}

void TInventoryItemFoundAnimation::StartAnimation() { m_LinePathAnim->StartAnimation(); }

void TInventoryItemFoundAnimation::MoveTo(float x, float y) {
  m_LinePathAnim->m_Destination.SetVec(x, y, 0);
  m_LinePathAnim->StartAnimation();
}

void TInventoryItemFoundAnimation::OnItemReachedInventory() {
  if (m_InventoryItemExists && m_InventoryItem != nullptr) {
    // No more particles; the trail stops by itself once its last one has died.
    if (m_particleEmitter != nullptr) m_particleEmitter->PauseEmitter();
    if (m_StackItem) {
      if (ActiveUIBar != nullptr) ActiveUIBar->UpdateItemCount();
      if (m_Icon != nullptr && Contains(m_Children, m_Icon)) m_Icon->Transform()->SetVisible(false);
    } else if (ActiveUIBar != nullptr) {
      ActiveUIBar->AddInventoryItem(m_InventoryItem);
    }
  }
  m_Manager.OnItemReached(this);
}

void TInventoryItemFoundAnimation::OnEmitterFinished() { m_Manager.OnItemEmitterFinished(this); }

bool TInventoryItemFoundAnimation::TrailWillStop() const {
  return m_particleEmitter != nullptr && m_particleEmitter->m_IsRunning;
}

// ---------------------------------------------------------------------------------------
// The manager

TItemFoundAnimManager::TItemFoundAnimManager(TBaseSceneNode* layer) {
  m_ItemFoundRoot = new TBaseSceneNode();
  m_ItemFoundRoot->SetName("ItemFoundRoot");
  if (layer != nullptr) layer->AddChild(m_ItemFoundRoot, true);
}

TItemFoundAnimManager::~TItemFoundAnimManager() {
  m_AnimatingItems.clear();
  m_ItemsWaitingForEmitter.clear();
  delete m_ItemFoundRoot;
}

std::string TItemFoundAnimManager::TrailNameFor(const std::string& itemName) {
  for (int32_t n = 0;; ++n) {
    std::string name = itemName + " Item Trail " + std::to_string(n);
    if (ActiveParticleEngine == nullptr || ActiveParticleEngine->GetEmitter(name) == nullptr) return name;
  }
}

void TItemFoundAnimManager::AddInventoryItemAnimation(TInventoryItem* item, float startX, float startY,
                                                      bool stackItem) {
  TUIInventoryBar* strip = Strip();
  if (item == nullptr || strip == nullptr) return;
  const int32_t n = GetNumItemsAnimating();
  float targetX = 0, targetY = 0;
  bool rowMoved = false;
  if (stackItem) {
    targetX = strip->GetXItemPosition(item);
    targetY = strip->GetYItemPosition();
  } else {
    strip->PageToEnd(n);
    // A row that ends exactly at the window's right edge moves one slot to make room.
    if (strip->GetInventorySlotCount() - TUIInventoryBar::kVisibleSlots == strip->LeftMostItemIndex() - n) {
      strip->PageUpOneSlot();
      rowMoved = true;
    }
    targetX = strip->GetNextInventorySlotXPos(n);
    targetY = strip->GetNextInventorySlotYPos();
  }
  auto* flight = new TInventoryItemFoundAnimation(*this, item, startX, startY, targetX, targetY, stackItem);
  m_ItemFoundRoot->AddChild(flight, true);
  flight->StartAnimation();
  m_AnimatingItems.push_back(flight);
  if (rowMoved && m_AnimatingItems.size() > 1) {
    float x = targetX;
    for (auto f = m_AnimatingItems.rbegin(); f != m_AnimatingItems.rend(); ++f, x -= TUIInventoryBar::kSlotWidth)
      (*f)->MoveTo(x, targetY);
  }
}

bool TItemFoundAnimManager::TakeOverItem(std::unique_ptr<TInventoryItem>& item) {
  if (item == nullptr) return false;
  for (TInventoryItemFoundAnimation* flight : m_AnimatingItems) {
    if (flight->m_InventoryItem != item.get() || flight->m_OwnedItem != nullptr) continue;
    flight->m_OwnedItem = std::move(item);
    return true;
  }
  return false;
}

void TItemFoundAnimManager::OnItemReached(TInventoryItemFoundAnimation* flight) {
  Erase(m_AnimatingItems, flight);
  m_ItemsWaitingForEmitter.push_back(flight);
  const bool cue = flight->m_InventoryItemExists && flight->m_InventoryItem != nullptr &&
                   IsLockTutorialItem(flight->m_InventoryItem->Name());
  if (cue && UIBarHooks.SetItemPath) UIBarHooks.SetItemPath("TUTORIAL_MANAGER", "LockUIBar");
  // The tutorial's script may have freed the item, and the flight with it.
  if (!Contains(m_ItemsWaitingForEmitter, flight)) return;
  // Without a running trail nothing would ever free the flight.
  if (!flight->TrailWillStop()) FreeFlight(flight);
}

void TItemFoundAnimManager::OnItemEmitterFinished(TInventoryItemFoundAnimation* flight) {
  if (Contains(m_ItemsWaitingForEmitter, flight)) FreeFlight(flight);
}

void TItemFoundAnimManager::FreeFlight(TInventoryItemFoundAnimation* flight) {
  Erase(m_AnimatingItems, flight);
  Erase(m_ItemsWaitingForEmitter, flight);
  delete flight;
}

void TItemFoundAnimManager::OnInventoryItemDeleted(TInventoryItem* item) {
  if (item == nullptr) return;
  // Looked up by object rather than by name: a merged copy freed without a flight must
  // not take the flight of the held item it joined, which would then never get a slot.
  TInventoryItemFoundAnimation* found = nullptr;
  for (const auto* list : {&m_AnimatingItems, &m_ItemsWaitingForEmitter})
    for (TInventoryItemFoundAnimation* flight : *list)
      if (found == nullptr && flight->m_InventoryItem == item) found = flight;
  if (found != nullptr) {
    found->m_InventoryItemExists = false;
    FreeFlight(found);
  }
  // A second flight of the same object (one waiting for its trail, say) must not reach
  // for it later.
  for (auto* list : {&m_AnimatingItems, &m_ItemsWaitingForEmitter})
    for (TInventoryItemFoundAnimation* flight : *list)
      if (flight->m_InventoryItem == item && flight->m_OwnedItem == nullptr) {
        flight->m_InventoryItemExists = false;
        flight->m_InventoryItem = nullptr;
      }
}

void TItemFoundAnimManager::DeleteAnimation(const std::string& name) {
  TInventoryItemFoundAnimation* flight = GetAnimatingItem(name);
  if (flight == nullptr) return;
  flight->m_InventoryItemExists = false;
  FreeFlight(flight);
}

TInventoryItemFoundAnimation* TItemFoundAnimManager::GetAnimatingItem(const std::string& name) const {
  for (const auto* list : {&m_AnimatingItems, &m_ItemsWaitingForEmitter})
    for (TInventoryItemFoundAnimation* flight : *list)
      if (flight->m_InventoryItem != nullptr && flight->m_InventoryItem->Name() == name) return flight;
  return nullptr;
}

bool TItemFoundAnimManager::IsItemAnimating(const TInventoryItem* item) const {
  if (item == nullptr) return false;
  for (const TInventoryItemFoundAnimation* flight : m_AnimatingItems)
    if (flight->m_InventoryItem == item) return true;
  return false;
}
