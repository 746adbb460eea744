/*
 * Keeps the items the player holds and the one on the cursor, and saves and restores them. AddItem
 * stacks by name, so a held name has one list entry; RemoveItem spends uses, then pieces, then the
 * entry itself. The cursor pointer refers to a list entry and owns nothing, so code that drops an
 * entry also clears that pointer. Items build their pictures in one of two ways, from file values
 * or by name through GenerateUniqueItem, and the save record differs to match. Encode and Decode
 * must therefore change together.
 */
#include "services/inventory.h"

#include "platform/binary_codec.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "services/inventory_image.h"
#include "services/item_flights.h"
#include "services/ui_bar.h"

// An empty std::function throws when called, so each call below tests its hook first; a new call
// needs the same test.
TInventoryHooks InventoryHooks;

// --- TInventoryItem -------------------------------------------------------------------

TInventoryItem::TInventoryItem() = default;

TInventoryItem::TInventoryItem(const std::string& name, const std::string& combinations, int32_t numberOfUses,
                               bool renderCursorIconInInventory, bool renderCursor, const std::string& iconFilePath,
                               const std::string& iconParticleEmitters, int32_t iconNumAssets,
                               int32_t iconFrameDuration, bool iconBounce, const std::string& cursorFilePath,
                               const std::string& cursorParticleEmitters, int32_t cursorNumAssets,
                               int32_t cursorFrameDuration, bool cursorBounce, bool generateNodes)
    : m_Name(name),
      m_NumItems(1),
      m_NumberOfUses(numberOfUses),
      m_NumberOfUsesLeft(numberOfUses),
      m_RenderCursorIconInInventory(renderCursorIconInInventory),
      m_RenderCursor(renderCursor) {
  // The lists come from text alone and need no pictures, so they are filled before the early
  // return below.
  PopulateCombineList(combinations);
  // A powder built with nodes has both pictures by now, and the file values passed in are not
  // used. Without nodes the same name takes the ordinary path, so a catalogue definition of a
  // powder still holds plain pictures.
  if (GenerateUniqueItem(generateNodes)) return;
  m_IconImage = std::make_unique<TInventoryImage>(name, iconFilePath, iconParticleEmitters, iconNumAssets,
                                                  iconFrameDuration, iconBounce, generateNodes);
  if (!cursorFilePath.empty())
    m_CursorImage = std::make_unique<TInventoryImage>(name, cursorFilePath, cursorParticleEmitters, cursorNumAssets,
                                                      cursorFrameDuration, cursorBounce, generateNodes);
}

TInventoryItem::TInventoryItem(const std::string& name)
    : TInventoryItem(name, "", 1, false, true, "", "", 1, 33, false, "", "", 1, 33, false, false) {}

// Counters are copied as they stand, including a partly used piece. Pictures are not shared: each
// copy gets its own, and a powder copied with nodes is built afresh by name instead of from the
// source's pictures.
TInventoryItem::TInventoryItem(const TInventoryItem& source, bool generateNodes)
    : m_Name(source.m_Name),
      m_NumItems(source.m_NumItems),
      m_NumberOfUses(source.m_NumberOfUses),
      m_NumberOfUsesLeft(source.m_NumberOfUsesLeft),
      m_RenderCursorIconInInventory(source.m_RenderCursorIconInInventory),
      m_RenderCursor(source.m_RenderCursor),
      m_CombineItems(source.m_CombineItems),
      m_FormedItems(source.m_FormedItems) {
  if (GenerateUniqueItem(generateNodes)) return;
  m_IconImage = source.m_IconImage != nullptr ? source.m_IconImage->CloneImage(generateNodes)
                                              : std::make_unique<TInventoryImage>();
  if (source.m_CursorImage != nullptr) m_CursorImage = source.m_CursorImage->CloneImage(generateNodes);
}

// The body runs before the members are destroyed, so the name and counters are still readable
// while the toolbar and the flight manager are told. The pictures are already gone by then.
TInventoryItem::~TInventoryItem() {
  m_IconImage.reset();
  m_CursorImage.reset();
  if (ActiveUIBar != nullptr) ActiveUIBar->ForgetItem(this);
  if (ActiveItemAnimationManager != nullptr) ActiveItemAnimationManager->OnInventoryItemDeleted(this);
}

std::unique_ptr<TInventoryItem> TInventoryItem::CreateDecode(int32_t handle, int32_t& position, bool generateNodes) {
  // Plain new, because std::make_unique cannot reach the private constructor. That constructor
  // leaves both pictures empty, hence the two lines that follow.
  std::unique_ptr<TInventoryItem> item(new TInventoryItem());
  item->m_IconImage = std::make_unique<TInventoryImage>();
  item->m_CursorImage = std::make_unique<TInventoryImage>();
  item->Decode(handle, position, generateNodes);
  return item;
}

std::unique_ptr<TInventoryItem> TInventoryItem::Clone(bool generateNodes) const {
  return std::make_unique<TInventoryItem>(*this, generateNodes);
}

// Looks only in this item's own list. A caller that wants a match in either direction has to ask
// both items.
std::string TInventoryItem::GetCombineItem(const TInventoryItem* otherItem) const {
  if (otherItem == nullptr) return std::string();
  // The index pairs the two lists: entry i of one belongs to entry i of the other. Testing both
  // sizes keeps the read in range if the lists should differ in length.
  for (size_t i = 0; i < m_CombineItems.size() && i < m_FormedItems.size(); ++i)
    if (m_CombineItems[i] == otherItem->m_Name) return m_FormedItems[i];
  return std::string();
}

// The name must match exactly, letter case included. False tells the caller to make or read
// ordinary pictures itself; true means both pictures have been replaced and nothing more is to be
// done for them.
bool TInventoryItem::GenerateUniqueItem(bool generateNodes) {
  if (!generateNodes) return false;
  if (m_Name == "TOOL_TPFPowderYellow") {
    CreateTPFPowderYellow(*this);
  } else if (m_Name == "TOOL_TPFPowderRed") {
    CreateTPFPowderRed(*this);
  } else if (m_Name == "TOOL_TPFPowderBlue") {
    CreateTPFPowderBlue(*this);
  } else {
    return false;
  }
  // Encode reads this flag to decide whether the pictures belong in the record.
  m_UniqueItem = true;
  return true;
}

// Replaces both lists. For example "Oil,Lamp;Rag,Torch" gives partners Oil and Rag and formed
// items Lamp and Torch, so combining with Rag forms Torch.
void TInventoryItem::PopulateCombineList(const std::string& combinations) {
  m_CombineItems.clear();
  m_FormedItems.clear();
  if (combinations.empty()) return;
  // Pairs are cut at every ';' as they stand; the pieces of a pair follow the list rule,
  // so blanks around the names drop out.
  size_t start = 0;
  for (;;) {
    const size_t stop = combinations.find(';', start);
    // With "A,B;C,D" the first ';' is at 3: the pair is substr(0, 3), and the next search starts
    // at 4, finds nothing and takes the rest. After a trailing ';' start equals the length, which
    // substr accepts and answers with an empty string.
    const std::string pair = combinations.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    std::vector<std::string> pieces;
    SplitString(',', pair, pieces);
    // A pair without a second piece is dropped whole, so the lists stay equally long; pieces after
    // the second are ignored.
    if (pieces.size() >= 2) {
      m_CombineItems.push_back(pieces[0]);
      m_FormedItems.push_back(pieces[1]);
    }
    if (stop == std::string::npos) break;
    start = stop + 1;
  }
}

// The writer, the list helper and the pictures all carry on from the same position, so the order
// of calls is the layout of the record. Decode has to read in the same order.
void TInventoryItem::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "inventory item", "InventoryItem");
  out.Name(m_Name);
  out.I32(m_NumItems);
  out.I32(m_NumberOfUses);
  out.I32(m_NumberOfUsesLeft);
  out.Bool(m_RenderCursorIconInInventory);
  out.Bool(m_RenderCursor);
  EncodeStringList(m_CombineItems, handle, position);
  EncodeStringList(m_FormedItems, handle, position);
  // A unique item's record ends after the lists, since its pictures can be rebuilt from the name.
  // No marker is written for this; the reader must reach the same decision from the name.
  if (m_UniqueItem) return;
  // Relies on the icon being present. The public constructors and CreateDecode give the item one
  // even when there is no icon file.
  m_IconImage->Encode(handle, position);
  const bool hasCursor = m_CursorImage != nullptr;
  // The flag tells the reader whether a second picture record follows.
  out.Bool(hasCursor);
  if (hasCursor) m_CursorImage->Encode(handle, position);
}

void TInventoryItem::Decode(int32_t handle, int32_t& position, bool generateNodes) {
  TBinaryReader in(handle, position);
  in.Name(m_Name);
  in.I32(m_NumItems);
  in.I32(m_NumberOfUses);
  in.I32(m_NumberOfUsesLeft);
  in.Bool(m_RenderCursorIconInInventory);
  in.Bool(m_RenderCursor);
  m_CombineItems.clear();
  m_FormedItems.clear();
  DecodeStringList(m_CombineItems, handle, position);
  DecodeStringList(m_FormedItems, handle, position);
  // Needs the name read above. A powder read with nodes stops here, where Encode stopped, because
  // no picture data follows.
  if (GenerateUniqueItem(generateNodes)) return;
  if (m_IconImage == nullptr) m_IconImage = std::make_unique<TInventoryImage>();
  // Passes false so that the picture reads only its values; nodes are built at the end, once the
  // whole record has been read.
  m_IconImage->Decode(handle, position, false);
  bool hasCursor = false;
  in.Bool(hasCursor);
  if (hasCursor) {
    if (m_CursorImage == nullptr) m_CursorImage = std::make_unique<TInventoryImage>();
    m_CursorImage->Decode(handle, position, false);
  } else {
    m_CursorImage.reset();
  }
  if (!generateNodes) return;
  // GenerateSceneNode adds a new root on each call, so a picture that is already loaded must not
  // go through it again.
  if (!m_IconImage->IsLoaded()) m_IconImage->GenerateSceneNode();
  if (m_CursorImage != nullptr && !m_CursorImage->IsLoaded()) m_CursorImage->GenerateSceneNode();
}

// Only detaches the pictures; the item still owns them and frees them in its destructor.
void TInventoryItem::PrepDestroy() {
  if (m_IconImage != nullptr) m_IconImage->ChangeParent(nullptr);
  if (m_CursorImage != nullptr) m_CursorImage->ChangeParent(nullptr);
}

// --- TInventoryManager ----------------------------------------------------------------

TInventoryManager::~TInventoryManager() { ClearInventory(); }

// The new manager has no callbacks set yet, so the add callback does not fire while the save is
// read.
std::unique_ptr<TInventoryManager> TInventoryManager::CreateDecode(int32_t handle, int32_t& position) {
  auto manager = std::make_unique<TInventoryManager>();
  manager->Decode(handle, position);
  return manager;
}

// Compares addresses and never looks inside the item, so a pointer that is not in the list is
// simply answered with -1.
int32_t TInventoryManager::IndexOf(const TInventoryItem* item) const {
  if (item == nullptr) return -1;
  for (size_t i = 0; i < m_Inventory.size(); ++i)
    if (m_Inventory[i].get() == item) return static_cast<int32_t>(i);
  return -1;
}

TInventoryItem* TInventoryManager::GetItem(const std::string& name) const {
  for (const std::unique_ptr<TInventoryItem>& item : m_Inventory)
    if (item->m_Name == name) return item.get();
  return nullptr;
}

bool TInventoryManager::AddItem(std::unique_ptr<TInventoryItem>& item) {
  if (item == nullptr) return false;
  // Taken before the move below empties the caller's pointer; the callback still needs the
  // address.
  TInventoryItem* passed = item.get();
  bool stacked = false;
  if (TInventoryItem* held = GetItem(passed->m_Name)) {
    // Grows by one whatever count the passed item carries, and leaves the uses of the piece in
    // hand alone.
    ++held->m_NumItems;
    stacked = true;
  } else {
    m_Inventory.push_back(std::move(item));
  }
  // Runs after the list is up to date. When the item was stacked, the callback gets the caller's
  // object, which is not the one in the list.
  if (m_OnAddItemCallBackFunction) m_OnAddItemCallBackFunction(passed);
  return stacked;
}

// With 2 uses per piece and 2 pieces held, the first call leaves 1 use. The second ends a piece,
// so 1 piece with 2 fresh uses remains. The fourth ends the last piece and the item leaves the
// list. The remove callback runs on the second and fourth calls. A null result can mean freed, not
// held or never used up, so it does not tell these apart.
TInventoryItem* TInventoryManager::RemoveItem(TInventoryItem* item, bool freeItem,
                                              std::unique_ptr<TInventoryItem>* removed) {
  const int32_t index = IndexOf(item);
  // The developer's own item is never used up.
  if (index < 0 || item->m_Name == "debug") return nullptr;
  --item->m_NumberOfUsesLeft;
  if (item->m_NumberOfUsesLeft > 0) return item;
  // Called before the count drops, so the callback still sees the piece being removed included in
  // the count.
  if (m_OnRemoveItemCallBackFunction) m_OnRemoveItemCallBackFunction(item);
  --item->m_NumItems;
  if (item->m_NumItems > 0) {
    item->m_NumberOfUsesLeft = item->m_NumberOfUses;
    return item;
  }
  // Ownership moves out before the erase, so the item stays alive through the cursor calls below;
  // erasing alone would free it at once.
  std::unique_ptr<TInventoryItem> gone = std::move(m_Inventory[static_cast<size_t>(index)]);
  m_Inventory.erase(m_Inventory.begin() + index);
  if (m_ItemOnCursor == item) {
    // Used up in the hand: it leaves the cursor without a slot in the strip, which would
    // outlive the item freed below.
    m_ItemOnCursor = nullptr;
    if (InventoryHooks.ClearNodeOnCursor) InventoryHooks.ClearNodeOnCursor();
    if (m_OnItemOnCursorChangeCallBackFunction) m_OnItemOnCursorChangeCallBackFunction(nullptr);
  }
  if (freeItem || removed == nullptr) return nullptr;  // gone frees it, and its slot and flight with it
  *removed = std::move(gone);
  // The pointer is still valid, as the object itself did not move; the caller now owns it through
  // removed.
  return item;
}

TInventoryItem* TInventoryManager::RemoveItem(const std::string& name, bool freeItem,
                                              std::unique_ptr<TInventoryItem>* removed) {
  TInventoryItem* item = GetItem(name);
  return item != nullptr ? RemoveItem(item, freeItem, removed) : nullptr;
}

void TInventoryManager::ClearInventory() {
  while (!m_Inventory.empty()) {
    // Each item leaves the list before its callback runs but lives until the end of the pass, so
    // the callback gets a live item that GetItem may no longer find.
    std::unique_ptr<TInventoryItem> item = std::move(m_Inventory.front());
    m_Inventory.erase(m_Inventory.begin());
    if (m_OnRemoveItemCallBackFunction) m_OnRemoveItemCallBackFunction(item.get());
    // Cleared before the item is freed at the end of this pass, so the cursor never points at a
    // freed item.
    if (m_ItemOnCursor == item.get()) m_ItemOnCursor = nullptr;
  }
  m_ItemOnCursor = nullptr;
  // Runs even for an empty inventory, and from the destructor too, so listeners must accept a null
  // item at those times.
  if (InventoryHooks.ClearNodeOnCursor) InventoryHooks.ClearNodeOnCursor();
  if (m_OnItemOnCursorChangeCallBackFunction) m_OnItemOnCursorChangeCallBackFunction(nullptr);
}

void TInventoryManager::SetItemOnCursor(TInventoryItem* item, bool sendBackAnimated) {
  // An item that is not held changes nothing at all: the held item keeps its place on
  // the cursor rather than flying off while it stays the held item.
  if (item != nullptr && IndexOf(item) < 0) return;
  // The old item is sent back before the new one is attached, as clearing the cursor layer
  // afterwards would take the new picture off as well.
  if (m_ItemOnCursor != nullptr && sendBackAnimated) {
    // AddItem keeps names unique in the list, so an equal name means the same item, and picking it
    // again changes nothing.
    if (item != nullptr && item->m_Name == m_ItemOnCursor->m_Name) return;
    if (InventoryHooks.SendToolToBar) InventoryHooks.SendToolToBar(m_ItemOnCursor);
    if (InventoryHooks.ClearNodeOnCursor) InventoryHooks.ClearNodeOnCursor();
  }
  if (item == nullptr) {
    // The animated case was dealt with above; only the direct return to the strip is left, and it
    // needs the old pointer before it is reset.
    if (!sendBackAnimated && m_ItemOnCursor != nullptr) {
      if (InventoryHooks.PutBackInToolbar) InventoryHooks.PutBackInToolbar(m_ItemOnCursor);
      if (InventoryHooks.ClearNodeOnCursor) InventoryHooks.ClearNodeOnCursor();
    }
    m_ItemOnCursor = nullptr;
    if (m_OnItemOnCursorChangeCallBackFunction) m_OnItemOnCursorChangeCallBackFunction(nullptr);
    return;
  }
  m_ItemOnCursor = item;
  TInventoryImage* picture = item->m_CursorImage != nullptr ? item->m_CursorImage.get() : item->m_IconImage.get();
  if (picture != nullptr) {
    if (InventoryHooks.AttachNodeToCursor) InventoryHooks.AttachNodeToCursor(picture);
    picture->Transform()->m_Alpha = 0.5f;
  }
  if (m_OnItemOnCursorChangeCallBackFunction) m_OnItemOnCursorChangeCallBackFunction(item);
}

// Emptying the cursor first means the second call has nothing to send back, whatever its flag
// says. A name that is not held looks up as null, so the cursor simply stays empty.
void TInventoryManager::SetItemOnCursor(const std::string& name, bool sendBackAnimated) {
  if (m_ItemOnCursor != nullptr) SetItemOnCursor(static_cast<TInventoryItem*>(nullptr), sendBackAnimated);
  SetItemOnCursor(GetItem(name), true);
}

// Unlike ClearInventory, this keeps the items and calls no callbacks or hooks.
void TInventoryManager::PrepDestroy() {
  for (const std::unique_ptr<TInventoryItem>& item : m_Inventory) item->PrepDestroy();
  // Nothing is held once shut-down has begun; the pictures hang nowhere now.
  m_ItemOnCursor = nullptr;
}

// Which item is on the cursor is not written. List order is, so reading restores the order in
// which items were found.
void TInventoryManager::Encode(int32_t handle, int32_t& position) const {
  WriteVariable(static_cast<int32_t>(m_Inventory.size()), handle, position);
  for (const std::unique_ptr<TInventoryItem>& item : m_Inventory) item->Encode(handle, position);
}

void TInventoryManager::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  int32_t count = 0;
  in.I32(count);
  // The smallest record: a name, three counters, two flags, two empty lists.
  in.CheckUnbounded(count, 256 + 12 + 2 + 8, "inventory item");
  for (int32_t i = 0; i < count; ++i) {
    // Nodes must be asked for here: only then does the item recognise a powder and stop before the
    // picture data its record lacks.
    std::unique_ptr<TInventoryItem> item = TInventoryItem::CreateDecode(handle, position, true);
    // A record of a name already read only raises that item's count; its copy goes here.
    AddItem(item);
  }
}
