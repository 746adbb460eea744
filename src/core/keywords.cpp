/*
 * Resolves names to table indexes by a linear scan that compares single-byte text after folding
 * both sides to capitals. ScanLast does the work for visuals, items, locations, paths and
 * animations, while named variables go through their own helpers. The Compute forms write the
 * index found into the id of the keyword they are given, -1 when nothing matches, and leave its
 * key alone.
 */
#include "core/keywords.h"

#include "core/screen_set.h"
#include "core/world.h"

namespace {

// Windows-1252 lower-case letters to their capitals; other bytes unchanged.
uint8_t FoldCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  // These letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the division sign;
  // folding it would make it equal to the multiplication sign, 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
  // The remaining pairs are not 32 apart and need their own entries.
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

bool ValidItem(int32_t item) { return item >= 0 && item < static_cast<int32_t>(CurrentScreenSet.item.size()); }

// Entries 0..count-1 of a table, the count kept inside the table.
template <typename Table, typename Key>
int32_t ScanLast(const Table& table, int32_t count, const std::string& name, Key keyOf) {
  // A count larger than the table would read past its end; a zero or negative count skips the loop
  // and gives -1.
  if (count > static_cast<int32_t>(table.size())) count = static_cast<int32_t>(table.size());
  int32_t found = -1;
  for (int32_t i = 0; i < count; ++i) {
    // The scan goes on after a match, so with the same name at 2 and 7 the result is 7.
    if (SameKeyWord(keyOf(table[static_cast<size_t>(i)]), name)) found = i;
  }
  return found;
}

}  // namespace

bool SameKeyWord(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter where char is signed: a byte such as 0xE9 would otherwise be negative.
    // Folding maps one byte to one byte, which is why names of different lengths can be rejected
    // at once.
    if (FoldCase(static_cast<uint8_t>(a[i])) != FoldCase(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

int32_t GetVisualKeyword(const std::string& name) {
  const TLevelCoreStuff& l = CurrentScreenSet;
  // The key function returns a reference, so no string is copied per entry.
  return ScanLast(l.visual, l.nbVisuals, name, [](const TVisualEntry& v) -> const std::string& { return v.key.key; });
}

void ComputeVisualKeyword(TKeyWord& kw) { kw.id = GetVisualKeyword(kw.key); }

int32_t GetItemKeyword(const std::string& name) {
  const TLevelCoreStuff& l = CurrentScreenSet;
  return ScanLast(l.item, l.nbItems, name, [](const TItemCoreStuff& it) -> const std::string& { return it.key.key; });
}

int32_t GetLocationKeyword(const std::string& name) {
  const TLevelCoreStuff& l = CurrentScreenSet;
  return ScanLast(l.location, l.nbLocations, name,
                  [](const TLocationEntry& e) -> const std::string& { return e.key.key; });
}

void ComputeLocationKeyword(TKeyWord& kw) { kw.id = GetLocationKeyword(kw.key); }

int32_t GetMoveKeyword(int32_t item, const std::string& name) {
  // The caller gets the same -1 for an item that is not there and for a name the item does not
  // have.
  if (!ValidItem(item)) return -1;
  const TItemCoreStuff& it = CurrentScreenSet.item[static_cast<size_t>(item)];
  return ScanLast(it.move, it.nbMoves, name, [](const TItemMove& m) -> const std::string& { return m.key.key; });
}

void ComputeItemMoveKeyword(int32_t item, TKeyWord& kw) { kw.id = GetMoveKeyword(item, kw.key); }

void ComputeItemAnimationKeyword(int32_t item, TKeyWord& kw) {
  if (!ValidItem(item)) {
    // Overwritten here too, so an index from an earlier lookup does not remain.
    kw.id = -1;
    return;
  }
  const TItemCoreStuff& it = CurrentScreenSet.item[static_cast<size_t>(item)];
  kw.id = ScanLast(it.animation, it.nbAnimations, kw.key,
                   [](const TItemAnimation& a) -> const std::string& { return a.key.key; });
}

int32_t GetFriendlyVariableID(int32_t item, const std::string& name) {
  if (!ValidItem(item)) return -1;
  const TItemCoreStuff& it = CurrentScreenSet.item[static_cast<size_t>(item)];
  return FindNamedVariable(it.friendlyVariable.data(), it.nbFriendlyVariables, kMaxFriendlyVariables, name);
}

int32_t AddFriendlyVariableID(int32_t item, const std::string& name) {
  if (!ValidItem(item)) return -1;
  TItemCoreStuff& it = CurrentScreenSet.item[static_cast<size_t>(item)];
  return AddNamedVariable(it.friendlyVariable.data(), it.nbFriendlyVariables, kMaxFriendlyVariables, name);
}
