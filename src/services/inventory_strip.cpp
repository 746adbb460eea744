/*
 * Builds the toolbar's row of item slots and turns mouse presses into inventory actions. The
 * inventory's list is the source: slots only point at its items, borrow their icons and must be
 * dropped before or as an item goes. Paging changes nothing but the left-most index; the row's
 * root then glides to the matching offset, clipped by the stencil window, and the arrows are
 * refreshed when it stops. A press first takes the slot out, then changes the inventory, then
 * closes the gap and corrects the scroll.
 */
#include "services/inventory_strip.h"

#include <algorithm>

#include "platform/main_thread.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/inventory_image.h"
#include "services/item_flights.h"
#include "services/ui_bar.h"

namespace {

constexpr float kSnapLength = 5.0f;
// The mouse box is 50 wide in a slot pitch of 56, which leaves a gap of 6 between neighbours.
constexpr float kSlotHalf = 25.0f;
constexpr float kCountOffset = 16.0f;
constexpr float kArrowRadius = 15.0f;
constexpr float kMaskX = 390.0f;
constexpr float kMaskY = 55.5f;
// The scale stretches a mask picture 8 wide: 62.25 x 8 = 498, so the window runs from 390 to 888.
// That is exactly nine slots: the first box starts at 415 - 25 = 390 and the ninth ends at 863 +
// 25 = 888. Change it together with the slot geometry.
constexpr float kMaskScaleX = 62.25f;
constexpr float kMaskScaleY = 12.0f;
constexpr float kMaskPictureWidth = 8.0f;
constexpr float kSideAreaY = 53.5f;
constexpr float kSideAreaHeight = 56.0f;
constexpr float kScreenWidth = 1024.0f;
const char* const kMaskFile = "data\\ART\\black.jpg";
const char* const kArrowFile = "data\\Art\\UI\\UIBar\\arrow_over.png";

// Gives null while the hook is unset or when it has no inventory to give; callers test for that.
TInventoryManager* CurrentInventory() { return UIBarHooks.Inventory ? UIBarHooks.Inventory() : nullptr; }

// Compares addresses only and never reads through item, so it may be asked about an item that has
// already been freed.
bool Holds(const TInventoryManager& inventory, const TInventoryItem* item) {
  for (const std::unique_ptr<TInventoryItem>& held : inventory.Inventory())
    if (held.get() == item) return true;
  return false;
}

void SetCountText(TTextSceneNode& text, int32_t count) {
  // Decimal digits are plain ASCII, so widening them one by one gives correct UTF-16.
  const std::string digits = std::to_string(count);
  text.SetText(std::u16string(digits.begin(), digits.end()), IsMainThread(), -1.0f);
}

// The slot's centre in the row's root, before scrolling: index 0 gives 415, index 8 gives 415 +
// 448 = 863.
float SlotX(int32_t index) { return TUIInventoryBar::kFirstSlotX + TUIInventoryBar::kSlotWidth * static_cast<float>(index); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Slot

TUIInventorySlot::TUIInventorySlot(TInventoryItem* item, TUIInventoryBar& strip)
    : m_UIInventoryBar(strip), m_InventoryItem(item) {
  SetName("InventorySlot");
  // One animation is kept for the slot's whole life; MoveTo gives it a new destination each time.
  m_LinePathAnim = std::make_unique<TLinePathAnim>(this, TVec3(0, 0, 0), kSpeed, false, kSnapLength);
  m_ItemCount = new TTextSceneNode(u"", getFont("UIFont"), -1.0f, TCenterJustify, TVeritcleCenterJustify, 1.0f,
                                   true, false);
  m_ItemCount->Transform()->m_Position.SetVec(kCountOffset, kCountOffset, 0);
  m_ItemCount->Transform()->SetVisible(false);
  AddChild(m_ItemCount, true);
  AddBoundingVolume(new TBoundingBox(TVec3(-kSlotHalf, -kSlotHalf, 0), TVec3(kSlotHalf, kSlotHalf, 0), "Slot"), 0);
  m_IsExecutingMouseEvents = true;
  // A slot without an item or icon is still built and still takes the mouse; it just shows no
  // picture.
  if (TInventoryImage* icon = item != nullptr ? item->IconImage() : nullptr) {
    AddChild(icon, true);
    icon->Transform()->m_Alpha = 1.0f;
    // Only inside the window's mask: the row slides under the window's edges.
    icon->m_StencilRenderType = 2;
  }
}

TUIInventorySlot::~TUIInventorySlot() {
  // This reads the item, so the item must still be alive here or the pointer must have been set to
  // null, as OnInventoryItemDeleted does.
  TInventoryImage* icon = m_InventoryItem != nullptr ? m_InventoryItem->IconImage() : nullptr;
  // The icon belongs to the item. It is taken off only while it hangs here, since it may have been
  // given another parent in the meantime.
  if (icon != nullptr && icon->GetParent() == this) icon->ChangeParent(nullptr);
  // The animation moves this node, so it goes before the node does.
  m_LinePathAnim.reset();
}

void TUIInventorySlot::MoveTo(float x, float y) {
  const TVec3 target(x, y, 0);
  // Without this test each slot already in place would start a pointless glide whenever the row is
  // laid out again.
  if (Transform()->m_Position.Equals(target, 0.0001f)) return;
  m_LinePathAnim->m_Destination = target;
  m_LinePathAnim->StartAnimation();
}

void TUIInventorySlot::UpdateItemCount() {
  const int32_t count = m_InventoryItem != nullptr ? m_InventoryItem->NumItems() : 0;
  // At 1 or 0 the text is only hidden; its old digits stay but are replaced before it shows again.
  m_ItemCount->Transform()->SetVisible(count > 1);
  if (count > 1) SetCountText(*m_ItemCount, count);
}

void TUIInventorySlot::OnLanguageChanged() {
  // The font is fetched again by name, because the one held belongs to the previous language.
  m_ItemCount->SetFont(getFont("UIFont"));
  UpdateItemCount();
}

void TUIInventorySlot::OnMouseOver(TObject* sender) {
  TBaseSceneNode::OnMouseOver(sender);
  m_UIInventoryBar.OnInventorySlotMouseOver(this);
}

void TUIInventorySlot::OnMouseOut(TObject* sender) {
  TBaseSceneNode::OnMouseOut(sender);
  m_UIInventoryBar.OnInventorySlotMouseOut(this);
}

void TUIInventorySlot::OnMouseLeftButtonPress(TObject* sender) {
  TBaseSceneNode::OnMouseLeftButtonPress(sender);
  // The strip frees this slot: nothing of it is touched afterwards.
  m_UIInventoryBar.OnInventorySlotPress(this);
}

// ---------------------------------------------------------------------------------------
// Arrow button

TUIArrowButton::TUIArrowButton(TDirection direction, TUIInventoryBar& strip)
    : m_Direction(direction), m_UIInventoryBar(strip) {
  const std::string name = direction == TLeft ? "leftArrowOver" : "rightArrowOver";
  SetName(name);
  m_Over = new TSceneNode(name, kArrowFile, false, true);
  m_Over->SetName(name);
  AddChild(m_Over, true);
  // The picture is centred on the node's origin, where the mouse circle also has its centre.
  m_Over->SetAnchorToImageCenter();
  // Both arrows share one right-pointing picture; the left one mirrors it.
  m_Over->Transform()->m_FlipX = direction == TLeft;
  m_Over->Transform()->SetVisible(false);
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), kArrowRadius, "Arrow"), 0);
  m_IsExecutingMouseEvents = true;
}

bool TUIArrowButton::CanPage() const {
  // Only slots already in the row count here; items still flying in do not make the right arrow
  // available.
  return m_Direction == TLeft ? !m_UIInventoryBar.InventoryIsAtBeginning() : !m_UIInventoryBar.InventoryIsAtEnd(0);
}

void TUIArrowButton::UpdateArrow() { m_Over->Transform()->SetVisible(CanPage()); }

void TUIArrowButton::OnMouseOver(TObject* sender) {
  // The toolbar is kept up even with an item held; only the highlight is skipped in that case.
  m_UIInventoryBar.m_UIBar.Show();
  if (TUIBar::ItemHeld()) return;
  UpdateArrow();
  TBaseSceneNode::OnMouseOver(sender);
}

void TUIArrowButton::OnMouseOut(TObject* sender) {
  m_UIInventoryBar.m_UIBar.Hide();
  if (TUIBar::ItemHeld()) return;
  m_Over->Transform()->SetVisible(false);
  TBaseSceneNode::OnMouseOut(sender);
}

void TUIArrowButton::OnMouseLeftButtonPress(TObject* sender) {
  // With an item held the press is used up by returning it, and the row does not page.
  if (TUIBar::ItemHeld()) {
    TUIBar::ReturnHeldItem();
    return;
  }
  if (m_Direction == TLeft) {
    m_UIInventoryBar.PageDown();
  } else {
    m_UIInventoryBar.PageUp();
  }
  // The index has changed already although the row is still gliding, so the arrow goes out at once
  // when the last page is reached.
  UpdateArrow();
  TBaseSceneNode::OnMouseLeftButtonPress(sender);
}

// ---------------------------------------------------------------------------------------
// Strip

TUIInventoryBar::TUIInventoryBar(TUIBar& bar) : m_UIBar(bar) {
  SetName("InventoryBar");
  m_Root = new TBaseSceneNode();
  m_Root->SetName("InventoryBarRoot");
  AddChild(m_Root, true);

  m_InventoryItemRoot = new TBaseSceneNode();
  m_InventoryItemRoot->SetName("InventoryItemRoot");
  // The row's root is handed to the stencil as its content and not added to m_Root directly; that
  // is what clips it to the window.
  m_ItemStencil = new TStencilSceneNode(kMaskFile, m_InventoryItemRoot);
  m_ItemStencil->SetName("InventoryStencil");
  TBaseSceneNode* mask = m_ItemStencil->MaskSceneNode();
  mask->Transform()->m_Position.SetVec(kMaskX, kMaskY, 0);
  mask->Transform()->m_Scale.SetVec(kMaskScaleX, kMaskScaleY, 1);
  m_Root->AddChild(m_ItemStencil, true);

  m_LeftArrowButton = new TUIArrowButton(TLeft, *this);
  m_LeftArrowButton->Transform()->m_Position.SetVec(378.5f, kSlotY, 0);
  m_Root->AddChild(m_LeftArrowButton, true);
  m_RightArrowButton = new TUIArrowButton(TRight, *this);
  m_RightArrowButton->Transform()->m_Position.SetVec(899.5f, kSlotY, 0);
  m_Root->AddChild(m_RightArrowButton, true);

  // The side areas: everything left of the window, and from its right edge to the
  // screen's. They keep the toolbar up and return a held item.
  const float windowRight = kMaskX + kMaskScaleX * kMaskPictureWidth;
  const auto sideArea = [this](const char* name, float x, float width) {
    auto* area = new TBaseSceneNode();
    area->SetName(name);
    area->Transform()->m_Position.SetVec(x, kSideAreaY, 0);
    area->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(width, kSideAreaHeight, 0), name), 0);
    area->m_IsExecutingMouseEvents = true;
    area->SetOnMouseOverCallBackFunction([this] { m_UIBar.Show(); });
    area->SetOnMouseOutCallBackFunction([this] { m_UIBar.Hide(); });
    area->SetOnMouseLeftButtonPressCallBackFunction([this] { OnMaskPressed(); });
    m_Root->AddChild(area, true);
    return area;
  };
  m_LeftInventoryMask = sideArea("LeftInventoryMask", 0, kMaskX);
  // The right area starts at 888 and is 1024 - 888 = 136 wide.
  m_RightInventoryMask = sideArea("RightInventoryMask", windowRight, kScreenWidth - windowRight);

  m_InventoryRootAnim =
      std::make_unique<TLinePathAnim>(m_InventoryItemRoot, TVec3(0, 0, 0), kRowSpeed, false, kSnapLength);
  m_InventoryRootAnim->AddOnStopAnimationListener([this] { OnInventoryRootAnimStop(); });
}

TUIInventoryBar::~TUIInventoryBar() {
  // The listener calls back into this strip, so it is removed before the animation is torn down.
  // The slots follow here because freeing them hands the icons back, which must happen before the
  // base class frees the child nodes.
  m_InventoryRootAnim->ClearOnStopAnimationListeners(true);
  m_InventoryRootAnim.reset();
  while (!m_InventoryItemSlots.empty()) DropSlot(m_InventoryItemSlots.back(), false);
}

void TUIInventoryBar::DropSlot(TUIInventorySlot* slot, bool detachPictures) {
  // A slot that is not in the row is left alone, so the pointer is compared before anything is
  // read through it.
  const auto at = std::find(m_InventoryItemSlots.begin(), m_InventoryItemSlots.end(), slot);
  if (at == m_InventoryItemSlots.end()) return;
  m_InventoryItemSlots.erase(at);
  // Must come before the delete, which ends the last use of the slot's item pointer.
  if (detachPictures && slot->m_InventoryItem != nullptr) slot->m_InventoryItem->PrepDestroy();
  delete slot;
}

void TUIInventoryBar::Clear() {
  while (!m_InventoryItemSlots.empty()) DropSlot(m_InventoryItemSlots.front(), false);
  m_InventoryItemRoot->Transform()->m_Position.m_X = 0;
  m_LeftMostItemIndex = 0;
  // The destination is reset along with the position, because the flight targets are computed from
  // the destination.
  m_InventoryRootAnim->m_Destination.m_X = 0;
}

void TUIInventoryBar::PopulateFromInventoryManger() {
  Clear();
  // Without a current inventory the row simply stays empty.
  if (TInventoryManager* inventory = CurrentInventory())
    for (const std::unique_ptr<TInventoryItem>& item : inventory->Inventory()) AddInventoryItem(item.get());
  UpdateItemCount();
}

void TUIInventoryBar::AddInventoryItem(TInventoryItem* item) {
  auto* slot = new TUIInventorySlot(item, *this);
  // The slot count is the new slot's index only until the slot is appended, so the position is set
  // first.
  slot->Transform()->m_Position.SetVec(SlotX(GetInventorySlotCount()), kSlotY, 0);
  m_InventoryItemRoot->AddChild(slot, true);
  m_InventoryItemSlots.push_back(slot);
  slot->UpdateItemCount();
}

void TUIInventoryBar::RemoveInventorySlot(TUIInventorySlot* slot) { DropSlot(slot, true); }

bool TUIInventoryBar::InventoryIsAtEnd(int32_t extra) const {
  // With 12 slots the last full window starts at 12 - 9 = 3, so index 3 is the end and index 2 is
  // not. With nine slots or fewer the left side is at most 0, and the row is at its end from the
  // start.
  return GetInventorySlotCount() + extra - kVisibleSlots <= m_LeftMostItemIndex;
}

void TUIInventoryBar::PageUp() {
  // With 20 slots the index goes 0, 9, then 11 rather than 18, so the last page stays full. The
  // end test also keeps short rows out, for which the count less nine would be negative.
  if (!InventoryIsAtEnd(0))
    m_LeftMostItemIndex = std::min(m_LeftMostItemIndex + kVisibleSlots, GetInventorySlotCount() - kVisibleSlots);
  UpdateItemRootPosition();
}

void TUIInventoryBar::PageDown() {
  // From index 11 this gives 2 and then 0.
  if (!InventoryIsAtBeginning()) m_LeftMostItemIndex = std::max(m_LeftMostItemIndex - kVisibleSlots, 0);
  UpdateItemRootPosition();
}

void TUIInventoryBar::PageUpOneSlot() {
  ++m_LeftMostItemIndex;
  UpdateItemRootPosition();
}

void TUIInventoryBar::PageToEnd(int32_t extra) {
  // With 11 slots and one to come the index becomes 11 + 1 - 9 = 3, leaving the ninth place free
  // for the newcomer.
  if (!InventoryIsAtEnd(extra)) m_LeftMostItemIndex = GetInventorySlotCount() + extra - kVisibleSlots;
  UpdateItemRootPosition();
}

void TUIInventoryBar::UpdateItemPositions() {
  for (size_t i = 0; i < m_InventoryItemSlots.size(); ++i)
    m_InventoryItemSlots[i]->MoveTo(SlotX(static_cast<int32_t>(i)), kSlotY);
}

void TUIInventoryBar::UpdateItemRootPosition() {
  // The row moves left as the index grows: index 3 puts the root at -168, which brings slot 3 to x
  // = 415.
  m_InventoryRootAnim->m_Destination.SetVec(-kSlotWidth * static_cast<float>(m_LeftMostItemIndex), 0, 0);
  m_InventoryRootAnim->StartAnimation();
}

void TUIInventoryBar::UpdateArrows() {
  m_LeftArrowButton->UpdateArrow();
  m_RightArrowButton->UpdateArrow();
}

void TUIInventoryBar::UpdateItemCount() {
  for (TUIInventorySlot* slot : m_InventoryItemSlots) slot->UpdateItemCount();
}

float TUIInventoryBar::GetNextInventorySlotXPos(int32_t extra) const {
  // Uses the scroll's destination, not its present position, so a flight started while the row
  // still glides lands in the right place. With 12 slots and the index at 4: 1087 - 224 = 863, the
  // ninth place.
  return SlotX(GetInventorySlotCount() + extra) + m_InventoryRootAnim->m_Destination.m_X;
}

float TUIInventoryBar::GetXItemPosition(const TInventoryItem* item) const {
  if (item != nullptr)
    for (auto slot = m_InventoryItemSlots.rbegin(); slot != m_InventoryItemSlots.rend(); ++slot)
      if ((*slot)->m_InventoryItem != nullptr && (*slot)->m_InventoryItem->Name() == item->Name())
        return (*slot)->Transform()->m_Position.m_X + m_InventoryRootAnim->m_Destination.m_X;
  return GetNextInventorySlotXPos(0);
}

int32_t TUIInventoryBar::SlotsToCome() const {
  // Flights count as slots because their items are about to join the row.
  const int32_t flying = ActiveItemAnimationManager != nullptr ? ActiveItemAnimationManager->GetNumItemsAnimating() : 0;
  return GetInventorySlotCount() + flying;
}

void TUIInventoryBar::OnInventorySlotMouseOver(TUIInventorySlot* slot) {
  TInventoryItem* item = slot->m_InventoryItem;
  if (item == nullptr) return;
  // Here the root's actual position is used, so that text and preview appear where the slot is
  // seen now, even in mid-scroll.
  const float x = slot->Transform()->m_Position.m_X + m_InventoryItemRoot->Transform()->m_Position.m_X;
  if (item->RenderCursorIconInInventory() && item->CursorImage() != nullptr) m_UIBar.SetCursorPreviewImage(item, x);
  m_UIBar.SetInventoryItemText(item->Name(), x);
  m_UIBar.Show();
}

void TUIInventoryBar::OnInventorySlotMouseOut(TUIInventorySlot* /*slot*/) {
  m_UIBar.ClearCursorPrevewImage();
  m_UIBar.ClearItemText();
  m_UIBar.Hide();
}

void TUIInventoryBar::OnInventorySlotPress(TUIInventorySlot* slot) {
  TInventoryManager* inventory = CurrentInventory();
  // Kept in a local because the slot is freed below while the item is still needed.
  TInventoryItem* pressed = slot->m_InventoryItem;
  if (inventory == nullptr || pressed == nullptr) return;
  TInventoryItem* held = inventory->GetItemOnCursor();
  // An empty name means nothing is held or the two do not combine; the press then picks the item
  // up.
  const std::string formed = held != nullptr ? held->GetCombineItem(pressed) : std::string();
  if (!formed.empty()) {
    // The slot goes before the item is removed: dropping it reads the item, which the removal may
    // free.
    RemoveInventorySlot(slot);
    inventory->RemoveItem(pressed, true);
    // The pressed item may have been the held one, and gone with its last use.
    if (Holds(*inventory, held)) inventory->RemoveItem(held, true);
    TInventoryItemsManager* catalogue = UIBarHooks.Catalogue ? UIBarHooks.Catalogue() : nullptr;
    std::unique_ptr<TInventoryItem> made = catalogue != nullptr ? catalogue->GetInventoryItem(formed) : nullptr;
    if (made != nullptr) {
      // Taken now, since made may no longer own the item once the inventory has accepted it.
      TInventoryItem* fresh = made.get();
      // A fresh item of a name already held only raises that item's count; the copy
      // then stays here and is freed at the end of this block.
      if (!inventory->AddItem(made)) inventory->SetItemOnCursor(fresh, true);
    }
    // A pressed item that keeps uses or pieces is still held: its slot comes back at the
    // end of the row rather than waiting for the next rebuild.
    if (Holds(*inventory, pressed) && inventory->GetItemOnCursor() != pressed) AddInventoryItem(pressed);
  } else {
    RemoveInventorySlot(slot);
    inventory->SetItemOnCursor(pressed, true);
  }
  // Fewer than nine to show from the left-most slot on: the row moves back so the
  // window ends with the last slot (never before the first one).
  const int32_t toCome = SlotsToCome();
  // With 12 slots and the index at 3, taking one leaves 11; 11 - 3 = 8 is short of nine, so the
  // index drops to 2. This has to precede the root update below, which reads the index.
  if (m_LeftMostItemIndex > 0 && toCome - m_LeftMostItemIndex < kVisibleSlots)
    m_LeftMostItemIndex = std::max(toCome - kVisibleSlots, 0);
  m_UIBar.ClearCursorPrevewImage();
  m_UIBar.ClearItemText();
  // The slots after the removed one glide left by one place while the row itself scrolls, so both
  // movements run together.
  UpdateItemPositions();
  UpdateItemRootPosition();
}

void TUIInventoryBar::OnMaskPressed() { TUIBar::ReturnHeldItem(); }

void TUIInventoryBar::OnInventoryItemDeleted(TInventoryItem* item) {
  // Every slot showing the item goes: one left behind would keep a freed item.
  for (size_t i = m_InventoryItemSlots.size(); i-- > 0;) {
    // Going from the back keeps the remaining indices valid, since dropping a slot erases it from
    // the list.
    TUIInventorySlot* slot = m_InventoryItemSlots[i];
    if (slot->m_InventoryItem != item) continue;
    // The item frees its pictures itself; the slot must not hand them back.
    slot->m_InventoryItem = nullptr;
    DropSlot(slot, false);
  }
}

// Paging by other means than the arrows also changes what they can do, so both are refreshed
// whenever the row comes to rest.
void TUIInventoryBar::OnInventoryRootAnimStop() { UpdateArrows(); }

void TUIInventoryBar::OnLanguageChanged() {
  for (TUIInventorySlot* slot : m_InventoryItemSlots) slot->OnLanguageChanged();
}
