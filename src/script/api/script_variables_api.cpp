/*
 * Reads and writes script variables by first finding the entry and then acting on it. A lookup
 * turns an item or the current profile, plus an index or a name, into a pointer to the live entry,
 * or null when there is none. The small templates below take that pointer and treat null as a
 * neutral read or a dropped write, so the public functions need no checks of their own. Items and
 * the profile share this path and differ in their stores, limits and string lengths.
 */
#include "script/api/script_variables_api.h"

#include <array>

#include "core/keywords.h"
#include "core/world.h"

namespace {

TItemCoreStuff* Current() { return GetWorldItem(CurrentItem); }
// The name goes through the keyword table first, and the item is then looked up by the result.
// Callers pass it on unchecked, since the lookups below accept a null item.
TItemCoreStuff* Named(const std::string& itemID) { return GetWorldItem(GetItemKeyword(itemID)); }

// Numbered variable varID of the item; null for a missing item or an index outside 0..63.
itemVar* ItemVariable(TItemCoreStuff* it, int32_t varID) {
  // The negative test has to come before the cast: -1 as a size_t would become a huge index.
  if (it == nullptr || varID < 0 || varID >= kMaxItemVariables) return nullptr;
  return &it->variable[static_cast<size_t>(varID)];
}

// The named variable of a store; with add, appended when missing. Null for a
// missing name (without add) or a full store.
template <size_t N>
itemFriendlyVar* NamedEntry(std::array<itemFriendlyVar, N>& entries, int32_t& count, const std::string& varName,
                            bool add) {
  // The capacity comes from the array's own type, so the search cannot be given a limit that
  // differs from the storage. The count is passed on as the store's own field, not a copy made
  // here.
  const int32_t capacity = static_cast<int32_t>(N);
  const int32_t id = add ? AddNamedVariable(entries.data(), count, capacity, varName)
                         : FindNamedVariable(entries.data(), count, capacity, varName);
  // A negative id stands for both outcomes without an entry, a name not found and a store with no
  // room.
  return id >= 0 ? &entries[static_cast<size_t>(id)] : nullptr;
}

// Setters pass add as true and getters false, so reading an unknown name does not use up a slot.
itemFriendlyVar* ItemNamed(TItemCoreStuff* it, const std::string& varName, bool add) {
  if (it == nullptr) return nullptr;
  return NamedEntry(it->friendlyVariable, it->nbFriendlyVariables, varName, add);
}

// The profile pointer is read anew on each call, so a change of profile takes effect at the next
// access. The pointer returned is for immediate use and is not kept.
itemVar* GlobalVariable(int32_t varID) {
  TProfileVariables* p = CurrentProfileVariables;
  if (p == nullptr || varID < 0 || varID >= kMaxGlobalVariables) return nullptr;
  return &p->variable[static_cast<size_t>(varID)];
}

itemFriendlyVar* GlobalNamed(const std::string& varName, bool add) {
  TProfileVariables* p = CurrentProfileVariables;
  if (p == nullptr) return nullptr;
  return NamedEntry(p->friendlyVariable, p->nbFriendlyVariables, varName, add);
}

// Readers and writers of one entry: a missing entry reads neutral and takes no write.
template <typename E>
float ValueOf(const E* e) {
  return e != nullptr ? e->floatValue : 0.0f;
}
template <typename E>
std::string StringOf(const E* e) {
  return e != nullptr ? e->stringValue : std::string();
}
template <typename E>
void StoreValue(E* e, float value) {
  if (e != nullptr) e->floatValue = value;
}
// Longer text is cut without an error: 70 characters written with a length of 64 keep the first
// 64. A shorter value is stored whole, since substr stops at its end.
template <typename E>
void StoreString(E* e, const std::string& value, size_t length) {
  if (e != nullptr) e->stringValue = value.substr(0, length);
}

constexpr size_t kItemString = kVarStringLength;
constexpr size_t kGlobalString = kGlobalVarStringLength;

}  // namespace

// --- numbered item variables ---
float GetValue(int32_t varID) { return ValueOf(ItemVariable(Current(), varID)); }
void SetValue(int32_t varID, float value) { StoreValue(ItemVariable(Current(), varID), value); }
float GetItemValue(const std::string& itemId, int32_t varID) { return ValueOf(ItemVariable(Named(itemId), varID)); }
void SetItemValue(const std::string& itemId, int32_t varID, float value) {
  StoreValue(ItemVariable(Named(itemId), varID), value);
}
std::string GetString(int32_t varID) { return StringOf(ItemVariable(Current(), varID)); }
void SetString(int32_t varID, const std::string& value) {
  StoreString(ItemVariable(Current(), varID), value, kItemString);
}
std::string GetItemString(const std::string& itemId, int32_t varID) {
  return StringOf(ItemVariable(Named(itemId), varID));
}
void SetItemString(const std::string& itemId, int32_t varID, const std::string& value) {
  StoreString(ItemVariable(Named(itemId), varID), value, kItemString);
}

// --- named item variables ---
float GetFriendlyValue(const std::string& varName) { return ValueOf(ItemNamed(Current(), varName, false)); }
void SetFriendlyValue(const std::string& varName, float value) {
  // This may create the entry even when only its number is set; the string half is not touched
  // here.
  StoreValue(ItemNamed(Current(), varName, true), value);
}
std::string GetFriendlyString(const std::string& varName) {
  return StringOf(ItemNamed(Current(), varName, false));
}
void SetFriendlyString(const std::string& varName, const std::string& value) {
  StoreString(ItemNamed(Current(), varName, true), value, kItemString);
}
float GetItemFriendlyValue(const std::string& itemID, const std::string& varName) {
  return ValueOf(ItemNamed(Named(itemID), varName, false));
}
void SetItemFriendlyValue(const std::string& itemID, const std::string& varName, float value) {
  StoreValue(ItemNamed(Named(itemID), varName, true), value);
}
std::string GetItemFriendlyString(const std::string& itemID, const std::string& varName) {
  return StringOf(ItemNamed(Named(itemID), varName, false));
}
void SetItemFriendlyString(const std::string& itemID, const std::string& varName, const std::string& value) {
  StoreString(ItemNamed(Named(itemID), varName, true), value, kItemString);
}

// --- the profile's variables ---
void SetGlobalVariableValue(int32_t varID, float value) { StoreValue(GlobalVariable(varID), value); }
float GetGlobalVariableValue(int32_t varID) { return ValueOf(GlobalVariable(varID)); }
void SetGlobalVariableString(int32_t varID, const std::string& value) {
  StoreString(GlobalVariable(varID), value, kGlobalString);
}
std::string GetGlobalVariableString(int32_t varID) { return StringOf(GlobalVariable(varID)); }
float GetGlobalFriendlyValue(const std::string& varName) { return ValueOf(GlobalNamed(varName, false)); }
void SetGlobalFriendlyValue(const std::string& varName, float value) { StoreValue(GlobalNamed(varName, true), value); }
std::string GetGlobalFriendlyString(const std::string& varName) { return StringOf(GlobalNamed(varName, false)); }
void SetGlobalFriendlyString(const std::string& varName, const std::string& value) {
  // The profile's named entries have the same itemFriendlyVar type as an item's, so they are cut
  // at kItemString. kGlobalString applies only to the profile's numbered strings.
  StoreString(GlobalNamed(varName, true), value, kItemString);
}
