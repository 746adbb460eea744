/*
 * Reads and changes the state of world items for scripts: order, role, layer, flags, hint, cursor
 * and pose. An item is found either as the current one or by name, and a missing item makes a
 * setter do nothing and a getter return a fixed default. Most state sits directly on the item, but
 * pose setters write into the step of the path the item stands on, while pose getters read the
 * item's own current values. The two are different fields, so a getter called straight after a
 * setter does not read what was just written to the step.
 */
#include "script/api/item_state_api.h"

#include <optional>

#include "core/keywords.h"
#include "core/world.h"
#include "platform/logger.h"

namespace {

// Longest hint name the two hint setters store, counted in chars of the std::string; anything
// beyond it is cut off without notice.
constexpr size_t kHintNameLength = 32;

TItemCoreStuff* Current() { return GetWorldItem(CurrentItem); }
// The name is first turned into a keyword and the keyword into an item. The result can be null, so
// callers test it before use.
TItemCoreStuff* Named(const std::string& itemID) { return GetWorldItem(GetItemKeyword(itemID)); }

// The current-item pose forms act through the named forms with the current item's
// key, so they resolve like them (several items with one key: the last of them).
std::optional<std::string> CurrentKey() {
  const TItemCoreStuff* it = Current();
  // An empty optional means there is no current item, which keeps that case apart from an item
  // whose key is an empty string.
  if (it == nullptr) return std::nullopt;
  return it->key.key;
}

// The step the item stands on; null when its current path or step is not there.
TMoveStep* CurrentStepOf(TItemCoreStuff* it) {
  if (it == nullptr) return nullptr;
  // The path index is checked against both the item's own count and the real size of the vector,
  // because the count is a separate field and indexing past the vector would be undefined
  // behaviour.
  if (it->currentMove < 0 || it->currentMove >= it->nbMoves ||
      it->currentMove >= static_cast<int32_t>(it->move.size())) {
    return nullptr;
  }
  TItemMove& path = it->move[static_cast<size_t>(it->currentMove)];
  if (it->currentStep < 0 || it->currentStep >= static_cast<int32_t>(path.step.size())) return nullptr;
  // Points into the item's own vectors, so it holds only until they are resized. The setters use
  // it at once and do not keep it.
  return &path.step[static_cast<size_t>(it->currentStep)];
}

// A pose getter of a named item: the current value, or with relative false the value
// plus the reference value as stored (the two may be in different units).
float PoseOf(const std::string& itemID, bool relative, float TItemCoreStuff::*value,
             float TItemCoreStuff::*reference) {
  const TItemCoreStuff* it = Named(itemID);
  if (it == nullptr) return 0.0f;
  // The member pointers choose the pair of fields, so one body serves position, size and angle.
  // With a value of 0.25 and a reference of 0.5, relative gives 0.25 and absolute gives 0.75.
  return relative ? it->*value : it->*value + it->*reference;
}

// The function argument is only the script-side name shown in the log line; it has no effect on
// the switch itself.
void TogglePhotoEventOf(TItemCoreStuff* it, const char* function) {
  if (it == nullptr) return;
  // A developer's notice: a modal box would stop the main thread until closed.
  LogWarning(std::string("Using ") + function + " with item " + it->key.key, "ScriptAPI");
  it->handleEvent[EVT_ONPHOTO] = !it->handleEvent[EVT_ONPHOTO];
}

}  // namespace

// --- z-order, role, layer, display mask ---
int32_t GetZOrder() {
  const TItemCoreStuff* it = Current();
  // Here -1 stands for no current item.
  return it != nullptr ? it->zOrder : -1;
}
void SetZOrder(int32_t value) {
  if (TItemCoreStuff* it = Current()) it->zOrder = value;
}
int32_t GetItemZOrder(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr ? it->zOrder : -1;
}
void SetItemZOrder(const std::string& itemId, int32_t value) {
  if (TItemCoreStuff* it = Named(itemId)) it->zOrder = value;
}
int32_t GetItemRole(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr ? it->specificRole : -1;
}
void SetItemRole(const std::string& itemID, int32_t value) {
  // Only the low byte is kept: 256 is stored as 0 and -1 as 255. The mask makes the narrowing
  // explicit.
  if (TItemCoreStuff* it = Named(itemID)) it->specificRole = static_cast<uint8_t>(value & 0xFF);
}
void SetLayer(int32_t value) {
  // The same low-byte rule as for the role, so 300 is stored as 44.
  if (TItemCoreStuff* it = Current()) it->layer = static_cast<uint8_t>(value & 0xFF);
}
void SetItemLayer(const std::string& itemID, int32_t value) {
  if (TItemCoreStuff* it = Named(itemID)) it->layer = static_cast<uint8_t>(value & 0xFF);
}
int32_t GetDisplayMask() {
  const TItemCoreStuff* it = Current();
  // As an int32_t, -1 has all its bits set, so a caller that tests single bits should compare with
  // -1 first, or a missing item looks like one with the whole mask on.
  return it != nullptr ? it->displayMask : -1;
}
void SetDisplayMask(int32_t value) {
  if (TItemCoreStuff* it = Current()) it->displayMask = value;
}
int32_t GetItemDisplayMask(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr ? it->displayMask : -1;
}
void SetItemDisplayMask(const std::string& itemId, int32_t value) {
  if (TItemCoreStuff* it = Named(itemId)) it->displayMask = value;
}

// --- hint flag and hint name ---
void SetShowHint(bool value) {
  if (TItemCoreStuff* it = Current()) it->showHint = value;
}
bool IsItemHintVisible(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr && it->showHint;
}
void SetItemShowHint(const std::string& itemId, bool value) {
  if (TItemCoreStuff* it = Named(itemId)) it->showHint = value;
}
std::string GetHintString() {
  const TItemCoreStuff* it = Current();
  return it != nullptr ? it->hintName : std::string();
}
void SetHintString(const std::string& value) {
  // A shorter name is stored whole, and an empty one clears the hint name, since substr from
  // position 0 is valid on an empty string.
  if (TItemCoreStuff* it = Current()) it->hintName = value.substr(0, kHintNameLength);
}
std::string GetItemHintString(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr ? it->hintName : std::string();
}
void SetItemHintString(const std::string& itemId, const std::string& value) {
  if (TItemCoreStuff* it = Named(itemId)) it->hintName = value.substr(0, kHintNameLength);
}

// --- visible and active ---
bool IsVisible() {
  const TItemCoreStuff* it = Current();
  return it != nullptr && it->visible;
}
void SetVisible(bool value) {
  if (TItemCoreStuff* it = Current()) it->visible = value;
}
bool IsItemVisible(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr && it->visible;
}
void SetItemVisible(const std::string& itemId, bool value) {
  if (TItemCoreStuff* it = Named(itemId)) it->visible = value;
}
bool IsActive() {
  const TItemCoreStuff* it = Current();
  return it != nullptr && it->active;
}
void SetActive(bool value) {
  if (TItemCoreStuff* it = Current()) it->active = value;
}
void SetActiveVisible(bool vValue) {
  // Both flags end up with the same value, whatever they held before; SetActive and SetVisible
  // change one and leave the other.
  if (TItemCoreStuff* it = Current()) it->active = it->visible = vValue;
}
bool IsItemActive(const std::string& itemId) {
  const TItemCoreStuff* it = Named(itemId);
  return it != nullptr && it->active;
}
void SetItemActive(const std::string& itemId, bool value) {
  if (TItemCoreStuff* it = Named(itemId)) it->active = value;
}
void SetItemActiveVisible(const std::string& itemId, bool value) {
  if (TItemCoreStuff* it = Named(itemId)) it->active = it->visible = value;
}

// --- pose: named forms ---
void SetItemAlpha(const std::string& itemID, float alpha) {
  // Scripts give alpha as a fraction and the step holds it times 100, so 0.5 is stored as 50. The
  // value is not clamped.
  if (TMoveStep* step = CurrentStepOf(Named(itemID))) step->alpha = alpha * 100.0f;
}
float GetItemAlpha(const std::string& itemID) {
  const TItemCoreStuff* it = Named(itemID);
  return it != nullptr ? it->Alpha : 0.0f;
}
void SetItemXY(const std::string& itemID, float x, float y, bool relative) {
  TItemCoreStuff* it = Named(itemID);
  TMoveStep* step = CurrentStepOf(it);
  // A step is only found for an item that exists, so this one test also covers a null item before
  // its start values are read below.
  if (step == nullptr) return;
  // The step holds an offset from the item's start position. An absolute x of 0.75 with XStart 0.5
  // is stored as 0.25, while a relative x is stored unchanged.
  step->x = relative ? x : x - it->XStart;
  step->y = relative ? y : y - it->YStart;
}
float GetItemX(const std::string& itemID, bool relative) {
  return PoseOf(itemID, relative, &TItemCoreStuff::X, &TItemCoreStuff::XStart);
}
float GetItemY(const std::string& itemID, bool relative) {
  return PoseOf(itemID, relative, &TItemCoreStuff::Y, &TItemCoreStuff::YStart);
}
void SetItemSize(const std::string& itemID, float sizeX, float sizeY, bool relative) {
  TItemCoreStuff* it = Named(itemID);
  TMoveStep* step = CurrentStepOf(it);
  if (step == nullptr) return;
  // The start zoom is subtracted, not divided out: an absolute size of 1.5 with a start of 1.0 is
  // stored as 0.5.
  step->zoomx = relative ? sizeX : sizeX - it->ZoomStartX;
  step->zoomy = relative ? sizeY : sizeY - it->ZoomStartY;
}
float GetItemSizeX(const std::string& itemID, bool relative) {
  return PoseOf(itemID, relative, &TItemCoreStuff::SizeX, &TItemCoreStuff::ZoomStartX);
}
float GetItemSizeY(const std::string& itemID, bool relative) {
  return PoseOf(itemID, relative, &TItemCoreStuff::SizeY, &TItemCoreStuff::ZoomStartY);
}
void SetItemAngle(const std::string& itemID, float angle, bool relative) {
  TItemCoreStuff* it = Named(itemID);
  TMoveStep* step = CurrentStepOf(it);
  if (step == nullptr) return;
  // The difference is not wrapped to a full turn, so an absolute 10 with a start angle of 30 is
  // stored as -20.
  step->angle = relative ? angle : angle - it->ANStart;
}
float GetItemAngle(const std::string& itemID, bool relative) {
  return PoseOf(itemID, relative, &TItemCoreStuff::Angle, &TItemCoreStuff::ANStart);
}
void SetItemDarkness(const std::string& itemID, uint8_t darkness) {
  // Darkness has no start value to offset it, hence no relative form; the byte goes into the step
  // as given.
  if (TMoveStep* step = CurrentStepOf(Named(itemID))) step->darkness = darkness;
}
uint8_t GetItemDarkness(const std::string& itemID) {
  const TItemCoreStuff* it = Named(itemID);
  // A missing item gives 0, the same as an item whose darkness really is 0.
  return it != nullptr ? it->Darkness : 0;
}

// --- pose: current-item forms ---
void SetAlpha(float alpha) {
  // The key is looked up again by name inside SetItemAlpha, so scaling and the step checks live in
  // one place. The other pose forms below follow the same pattern.
  if (auto key = CurrentKey()) SetItemAlpha(*key, alpha);
}
float GetAlpha() {
  auto key = CurrentKey();
  return key ? GetItemAlpha(*key) : 0.0f;
}
void SetXY(float x, float y, bool relative) {
  if (auto key = CurrentKey()) SetItemXY(*key, x, y, relative);
}
float GetX(bool relative) {
  auto key = CurrentKey();
  return key ? GetItemX(*key, relative) : 0.0f;
}
float GetY(bool relative) {
  auto key = CurrentKey();
  return key ? GetItemY(*key, relative) : 0.0f;
}
void SetSize(float sizeX, float sizeY, bool relative) {
  if (auto key = CurrentKey()) SetItemSize(*key, sizeX, sizeY, relative);
}
float GetSizeX(bool relative) {
  auto key = CurrentKey();
  return key ? GetItemSizeX(*key, relative) : 0.0f;
}
float GetSizeY(bool relative) {
  auto key = CurrentKey();
  return key ? GetItemSizeY(*key, relative) : 0.0f;
}
void SetAngle(float angle, bool relative) {
  if (auto key = CurrentKey()) SetItemAngle(*key, angle, relative);
}
float GetAngle(bool relative) {
  auto key = CurrentKey();
  return key ? GetItemAngle(*key, relative) : 0.0f;
}
void SetDarkness(uint8_t darkness) {
  if (auto key = CurrentKey()) SetItemDarkness(*key, darkness);
}
uint8_t GetDarkness() {
  auto key = CurrentKey();
  return key ? GetItemDarkness(*key) : 0;
}

// --- cursor kind and click flag ---
void SetCursor(uint8_t vCursorID) {
  // Stored without a range check, directly on the current item and not through its key as the pose
  // forms do.
  if (TItemCoreStuff* it = Current()) it->specificCursor = vCursorID;
}
uint8_t GetCursor() {
  const TItemCoreStuff* it = Current();
  return it != nullptr ? it->specificCursor : 0;
}
void SetItemCursor(const std::string& vItemID, uint8_t vCursorID) {
  if (TItemCoreStuff* it = Named(vItemID)) it->specificCursor = vCursorID;
}
uint8_t GetItemCursor(const std::string& vItemID) {
  const TItemCoreStuff* it = Named(vItemID);
  return it != nullptr ? it->specificCursor : 0;
}
void TogglePhotoEvent() { TogglePhotoEventOf(Current(), "TogglePhotoEvent"); }
// Both toggles write a warning to the log when the item exists; the two setters below change the
// same switch silently and give a known result whatever its earlier state.
void ToggleItemPhotoEvent(const std::string& itemId) { TogglePhotoEventOf(Named(itemId), "ToggleItemPhotoEvent"); }
void SetPhotoEvent(bool value) {
  if (TItemCoreStuff* it = Current()) it->handleEvent[EVT_ONPHOTO] = value;
}
void SetItemPhotoEvent(const std::string& itemId, bool value) {
  if (TItemCoreStuff* it = Named(itemId)) it->handleEvent[EVT_ONPHOTO] = value;
}
