/*
 * A chained hash table with object keys, its iterator, and a string-keyed map on top. Keys pick a
 * bucket by hash and are matched by KeysEqual; tStringHash turns each text into a key object of
 * its case mode and passes the call on. Values are not owned: only deleteAll deletes them, while
 * keys are deleted with their entries when the table owns them. Adding or removing entries raises
 * fModCount, which makes iterators throw on their next use, except the one that did the removing.
 */
#include "platform/hash_map.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// Only a to z change; bytes of accented or multi-byte characters stay as they are.
inline unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// Bytes compare as unsigned and a text sorts before its own extensions: "ab" against "abc" gives
// -1. Ignoring case folds to upper case, which also affects order: "a" comes after "_" (97 > 95)
// with case, but before it (65 < 95) without.
int32_t CompareBytes(const std::string& a, const std::string& b, bool ignoreCase) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (ignoreCase) {
      x = UpperAscii(x);
      y = UpperAscii(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

const tString& AsStringKey(const TObject* other) {
  const auto* s = dynamic_cast<const tString*>(other);
  if (s == nullptr) {
    throw ECompareException(std::string("tString cannot be compared with ") +
                            (other != nullptr ? other->ClassName() : std::string("nil")));
  }
  return *s;
}

// getKey returns a reference, so the empty answer needs an object that outlives the call.
const std::string kEmpty;

}  // namespace

// A null other is answered here, so compareObjects gets a real object by this route.
int32_t tComparable::compareTo(const TObject* other) const {
  if (other == nullptr) return -1;
  return compareObjects(other);
}

// Unsigned arithmetic lets long texts wrap without undefined behaviour. "ab" gives 97 * 31 + 98 =
// 3105; with upperCase it gives 65 * 31 + 66 = 2081, the same as "AB", so texts equal but for case
// share a bucket.
int32_t tString::HashOf(const std::string& text, bool upperCase) {
  uint32_t h = 0;
  for (unsigned char c : text) h = h * 31u + (upperCase ? UpperAscii(c) : c);
  return static_cast<int32_t>(h);
}

tString::tString(std::string text) : tString(std::move(text), false) {}

// The hash is taken from fValue because text has been moved from; this relies on fValue being
// declared before fHashCode.
tString::tString(std::string text, bool upperCaseHash)
    : fValue(std::move(text)), fHashCode(HashOf(fValue, upperCaseHash)) {}

int32_t tString::compareObjects(const TObject* other) const {
  return CompareBytes(fValue, AsStringKey(other).fValue, false);
}

tStringNoCase::tStringNoCase(std::string text) : tString(std::move(text), true) {}

int32_t tStringNoCase::compareObjects(const TObject* other) const {
  return CompareBytes(fValue, AsStringKey(other).value(), true);
}

// Entries compare by key alone, and both must have the same dynamic type or it throws. Two null
// keys are equal.
int32_t tHashEntry::compareObjects(const TObject* other) const {
  const auto* entry = dynamic_cast<const tHashEntry*>(other);
  if (entry == nullptr || typeid(*entry) != typeid(*this)) {
    throw ECompareException(ClassName() + " cannot be compared with " +
                            (other != nullptr ? other->ClassName() : std::string("nil")));
  }
  if (fkey == nullptr) return entry->fkey == nullptr ? 0 : -1;
  return fkey->compareTo(entry->fkey);
}

// Identity comes first, so objects that are not tComparable still match themselves, and null
// matches null. The exact types must agree before compareTo is asked: a tString never equals a
// tStringNoCase, and the type mismatch exceptions are avoided.
bool KeysEqual(const TObject* a, const TObject* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  const auto* ca = dynamic_cast<const tComparable*>(a);
  if (ca == nullptr || dynamic_cast<const tComparable*>(b) == nullptr) return false;
  if (typeid(*a) != typeid(*b)) return false;
  return ca->compareTo(b) == 0;
}

// ---------------------------------------------------------------------------------------
// tHashTable

tHashTable::tHashTable(int32_t initialCapacity, double loadFactor, std::unique_ptr<tHashEntryFactory> factory,
                       bool ownKeys)
    : fEntryFactory(factory ? std::move(factory) : std::make_unique<tHashEntryFactory>()),
      fCapacity(initialCapacity < 1 ? 1 : initialCapacity),
      fLoadFactor(loadFactor),
      fOwnKeys(ownKeys) {
  // The capacity is at least 1 because BucketOf divides by it; the () sets every bucket to null.
  fTable = new tHashEntry*[fCapacity]();
  fThreshHold = static_cast<int32_t>(std::nearbyint(fCapacity * fLoadFactor));
}

tHashTable::~tHashTable() {
  FreeAll(false);
  delete[] fTable;
}

// Takes the magnitude in unsigned arithmetic, so the lowest int32_t, which has no positive
// counterpart, works too. A hash of -7 with 5 buckets gives 7 % 5 = 2.
uint32_t tHashTable::BucketOf(int32_t hash) const {
  const uint32_t u = static_cast<uint32_t>(hash);
  const uint32_t magnitude = hash < 0 ? 0u - u : u;
  return magnitude % static_cast<uint32_t>(fCapacity);
}

tHashEntry* tHashTable::FindEntry(const tComparable* key) const {
  // A null key hashes to 0 and equals only another null key.
  for (tHashEntry* e = fTable[BucketOf(key != nullptr ? key->hashCode() : 0)]; e != nullptr; e = e->next) {
    if (KeysEqual(e->fkey, key)) return e;
  }
  return nullptr;
}

// Grows to 2n + 1 buckets and relinks the existing entries, so entry pointers stay good though
// chain order may change. fTable and fCapacity must be replaced before the loop, since BucketOf
// uses the new capacity.
void tHashTable::rehash() {
  const int32_t oldCapacity = fCapacity;
  tHashEntry** oldTable = fTable;
  const int32_t newCapacity = static_cast<int32_t>(2u * static_cast<uint32_t>(oldCapacity) + 1u);
  ++fModCount;
  fTable = new tHashEntry*[newCapacity]();
  fCapacity = newCapacity;
  fThreshHold = static_cast<int32_t>(std::nearbyint(newCapacity * fLoadFactor));
  for (int32_t i = 0; i < oldCapacity; ++i) {
    tHashEntry* e = oldTable[i];
    while (e != nullptr) {
      tHashEntry* following = e->next;
      const uint32_t b = BucketOf(e->hashCode());
      e->next = fTable[b];
      fTable[b] = e;
      e = following;
    }
  }
  delete[] oldTable;
}

std::unique_ptr<tMapIterator> tHashTable::getIterator() { return std::make_unique<tHashTableIterator>(this); }

bool tHashTable::containsKey(const tComparable* key) const { return FindEntry(key) != nullptr; }

// Walks the whole table. Values that are not tComparable are found by identity only.
bool tHashTable::containsValue(const TObject* value) const {
  for (int32_t i = 0; i < fCapacity; ++i) {
    for (tHashEntry* e = fTable[i]; e != nullptr; e = e->next) {
      if (KeysEqual(e->fvalue, value)) return true;
    }
  }
  return false;
}

// Null means either no such key or a stored null value; containsKey tells them apart.
TObject* tHashTable::getValue(const tComparable* key) const {
  tHashEntry* e = FindEntry(key);
  return e != nullptr ? e->fvalue : nullptr;
}

// For a key already present only the value changes: the old value is not deleted, the stored key
// stays, and an owned duplicate key is deleted, so the caller must not use it afterwards.
// Iterators remain valid in that case.
bool tHashTable::setValue(tComparable* key, TObject* value) {
  if (tHashEntry* e = FindEntry(key); e != nullptr) {
    e->fvalue = value;
    if (fOwnKeys && key != e->fkey) delete key;
    return false;
  }
  ++fModCount;
  // Tested before the new entry is counted: with 11 buckets and factor 0.75 the limit is 8, so the
  // tenth entry triggers growth to 23. The bucket is computed afterwards because growth changes
  // it.
  if (fCount > fThreshHold) rehash();
  tHashEntry* entry = fEntryFactory->getEntry(key, value);
  const uint32_t b = BucketOf(key != nullptr ? key->hashCode() : 0);
  entry->next = fTable[b];
  fTable[b] = entry;
  ++fCount;
  return true;
}

// Finds the link that points at the entry, be it the bucket head or a next field, and bypasses it.
// The bucket must be computed before the key is deleted. The value is left alone, and callers
// raise fModCount themselves.
void tHashTable::UnlinkAndFree(tHashEntry* entry) {
  const uint32_t b = BucketOf(entry->hashCode());
  tHashEntry** link = &fTable[b];
  while (*link != nullptr && *link != entry) link = &(*link)->next;
  if (*link == entry) *link = entry->next;
  if (fOwnKeys) delete entry->fkey;
  delete entry;
  --fCount;
}

TObject* tHashTable::remove(const tComparable* key) {
  tHashEntry* e = FindEntry(key);
  if (e == nullptr) return nullptr;
  ++fModCount;
  // Saved before the entry is freed; the caller gets the value back undeleted.
  TObject* value = e->fvalue;
  UnlinkAndFree(e);
  return value;
}

void tHashTable::RemoveByValue(const TObject* value) {
  for (int32_t i = 0; i < fCapacity; ++i) {
    for (tHashEntry* e = fTable[i]; e != nullptr; e = e->next) {
      if (KeysEqual(e->fvalue, value)) {
        ++fModCount;
        UnlinkAndFree(e);
        // Removes just the first match in bucket order; the loop could not go on from the freed
        // entry.
        return;
      }
    }
  }
}

// Empties the buckets but keeps their number, so the table can be filled again. With values set,
// an object must not be stored under two keys, as it is deleted once per entry.
void tHashTable::FreeAll(bool values) {
  for (int32_t i = 0; i < fCapacity; ++i) {
    tHashEntry* e = fTable[i];
    while (e != nullptr) {
      tHashEntry* following = e->next;
      if (values) delete e->fvalue;
      if (fOwnKeys) delete e->fkey;
      delete e;
      e = following;
    }
    fTable[i] = nullptr;
  }
  fCount = 0;
}

void tHashTable::clear() {
  ++fModCount;
  FreeAll(false);
}

void tHashTable::deleteAll() {
  ++fModCount;
  FreeAll(true);
}

// ---------------------------------------------------------------------------------------
// Iterators

tHashTableIterator::tHashTableIterator(tHashTable* table) : fModCount(table->fModCount), fHashTable(table) {
  for (int32_t i = 0; i < table->fCapacity; ++i) {
    if (table->fTable[i] != nullptr) {
      fIndex = i;
      fEntry = table->fTable[i];
      break;
    }
  }
}

void tHashTableIterator::CheckValid() const {
  if (fModCount != fHashTable->fModCount) throw EEngineError("Iterator no longer valid");
}

// Moves to the entry after the current one: the rest of the chain, else the head of the
// next non-empty bucket; no current entry after the last one.
void tHashTableIterator::Advance() {
  if (fEntry == nullptr) return;
  if (fEntry->next != nullptr) {
    fEntry = fEntry->next;
    return;
  }
  for (int32_t i = fIndex + 1; i < fHashTable->fCapacity; ++i) {
    if (fHashTable->fTable[i] != nullptr) {
      fIndex = i;
      fEntry = fHashTable->fTable[i];
      return;
    }
  }
  fEntry = nullptr;
}

void tHashTableIterator::next() {
  CheckValid();
  if (fIsRemoved) {
    fIsRemoved = false;  // remove already moved on
    return;
  }
  // fCurrent is the position of the current entry; stepping past the last one leaves it unchanged,
  // so hasNext stays false.
  if (fEntry == nullptr || fCurrent >= fHashTable->fCount) return;
  Advance();
  if (fEntry != nullptr) ++fCurrent;
}

// Moves on before freeing, because the old entry holds the link to its successor. fCurrent stays,
// as the successor takes over the removed position, and fIsRemoved hides it until next is called.
// Copying the new fModCount keeps this iterator valid while others become invalid.
void tHashTableIterator::remove() {
  CheckValid();
  if (fEntry == nullptr || fIsRemoved) return;
  tHashEntry* old = fEntry;
  Advance();
  ++fHashTable->fModCount;
  fHashTable->UnlinkAndFree(old);
  fIsRemoved = true;
  fModCount = fHashTable->fModCount;
}

bool tHashTableIterator::hasNext() {
  CheckValid();
  const int32_t count = fHashTable->fCount;
  // After a removal the successor is already waiting at fCurrent. Removing position 1 of 3 leaves
  // count 2: 1 > 1 fails, but 2 > 1 with fIsRemoved gives true, and next then makes it current.
  return count - 1 > fCurrent || (fIsRemoved && count > fCurrent);
}

tComparable* tHashTableIterator::getKeyObject() {
  CheckValid();
  return (fEntry != nullptr && !fIsRemoved) ? fEntry->fkey : nullptr;
}

TObject* tHashTableIterator::getValue() {
  CheckValid();
  return (fEntry != nullptr && !fIsRemoved) ? fEntry->fvalue : nullptr;
}

bool tHashTableIterator::validEntry() {
  CheckValid();
  return fEntry != nullptr && fCurrent < fHashTable->fCount && !fIsRemoved;
}

// Throws after remove until next is called. The old value is not deleted, and the table's
// fModCount does not change.
void tHashTableIterator::setValue(TObject* value) {
  CheckValid();
  if (!validEntry()) throw EEngineError("The entry is not valid");
  fEntry->fvalue = value;
}

// The way to test validity without an exception.
bool tHashTableIterator::isValid() { return fModCount == fHashTable->fModCount; }

// Gives an empty text when there is no current entry, so an empty key looks the same; validEntry
// tells the difference.
const std::string& tStrHashIterator::getKey() {
  tComparable* key = getKeyObject();
  if (key == nullptr) return kEmpty;
  const auto* s = dynamic_cast<const tString*>(key);
  if (s == nullptr) throw EEngineError("Wrong type. Expecting tString, got " + key->ClassName());
  return s->value();
}

// ---------------------------------------------------------------------------------------
// tStringHash

tString* _StringObjectFactory::createObject(const std::string& text) const {
  if (fCaseSensitive) return new tString(text);
  return new tStringNoCase(text);
}

// The table owns its keys because setValue creates a new key object for each call.
tStringHash::tStringHash(bool caseSensitive, int32_t initialCapacity)
    : fHashTable(std::make_unique<tHashTable>(initialCapacity, 0.75, nullptr, true)),
      fObjectFactory(caseSensitive) {}

tStringHash::~tStringHash() = default;  // the table's destructor clears keys and entries

std::unique_ptr<tStrHashIterator> tStringHash::getIterator() {
  return std::make_unique<tStrHashIterator>(fHashTable.get());
}

// Lookups build a key object of the map's kind on the stack: no allocation for the key
// object itself, and the same comparison and hash as stored keys.
#define WITH_LOOKUP_KEY(text, expr)                 \
  if (fObjectFactory.fCaseSensitive) {              \
    const tString lookupKey(text);                  \
    return fHashTable->expr;                        \
  } else {                                          \
    const tStringNoCase lookupKey(text);            \
    return fHashTable->expr;                        \
  }

bool tStringHash::containsKey(const std::string& key) const { WITH_LOOKUP_KEY(key, containsKey(&lookupKey)) }

TObject* tStringHash::getValue(const std::string& key) const { WITH_LOOKUP_KEY(key, getValue(&lookupKey)) }

// The table deletes its own stored key, not the lookup key on the stack, and returns the value
// undeleted.
TObject* tStringHash::remove(const std::string& key) { WITH_LOOKUP_KEY(key, remove(&lookupKey)) }

#undef WITH_LOOKUP_KEY

bool tStringHash::containsValue(const TObject* value) const { return fHashTable->containsValue(value); }

// An existing key keeps its first spelling: in a map that ignores case, setting "Abc" and then
// "ABC" leaves "Abc" with the second value and returns false.
bool tStringHash::setValue(const std::string& key, TObject* value) {
  return fHashTable->setValue(fObjectFactory.createObject(key), value);
}

int32_t tStringHash::getCount() const { return fHashTable->getCount(); }

void tStringHash::clear() { fHashTable->clear(); }

// Unlike clear, this also deletes the stored values.
void tStringHash::deleteAll() { fHashTable->deleteAll(); }
