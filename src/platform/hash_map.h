#pragma once
// String-keyed hash maps of objects: the by-name lookup behind archive entries, label
// tables, sounds, emitters, listeners and node visuals.
//
// Three layers: comparable key objects (tComparable, tString, tStringNoCase), a chained
// hash table over comparable keys with a fail-fast iterator (tHashTable), and the
// string-keyed map that turns texts into key objects (tStringHash).
//
// Values are TObject pointers. A map never owns its values, except that deleteAll
// deletes them; anything stored in a map therefore derives from TObject.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/base_object.h"

// Keys of a foreign class mixed into a comparison.
class ECompareException : public EEngineError {
 public:
  using EEngineError::EEngineError;
};

class tComparable : public TObject {
 public:
  // Negative, 0 or positive; raises ECompareException for an object of a foreign class.
  virtual int32_t compareObjects(const TObject* other) const = 0;
  virtual int32_t hashCode() const = 0;
  // -1 when other is null, else compareObjects(other).
  int32_t compareTo(const TObject* other) const;
};

// A case-sensitive string key.
class tString : public tComparable {
 public:
  explicit tString(std::string text);
  int32_t compareObjects(const TObject* other) const override;
  int32_t hashCode() const override { return fHashCode; }
  const std::string& value() const { return fValue; }

  // h := h * 31 + byte over the text, wrapping at 32 bits; optionally over the text
  // with a-z taken as A-Z.
  static int32_t HashOf(const std::string& text, bool upperCase);

 protected:
  tString(std::string text, bool upperCaseHash);
  std::string fValue;
  int32_t fHashCode = 0;
};

// A string key that treats ASCII a-z as A-Z in comparison and hash.
class tStringNoCase : public tString {
 public:
  explicit tStringNoCase(std::string text);
  int32_t compareObjects(const TObject* other) const override;
};

// Keys are equal when both are null or the same object, or when they are of the same
// class and compareTo gives 0. An object that is not comparable equals only itself.
bool KeysEqual(const TObject* a, const TObject* b);

class tHashEntry : public tComparable {
 public:
  tHashEntry(tComparable* key, TObject* value) : fkey(key), fvalue(value) {}
  int32_t compareObjects(const TObject* other) const override;
  int32_t hashCode() const override { return fkey != nullptr ? fkey->hashCode() : 0; }

  tComparable* fkey;
  TObject* fvalue;
  tHashEntry* next = nullptr;
};

class tHashEntryFactory {
 public:
  virtual ~tHashEntryFactory() = default;
  virtual tHashEntry* getEntry(tComparable* key, TObject* value) { return new tHashEntry(key, value); }
};

class tHashTable;

class tMapIterator {
 public:
  virtual ~tMapIterator() = default;
  virtual void next() = 0;
  virtual void remove() = 0;
  virtual bool hasNext() = 0;
  // The current key object (the model's getKey; string iterators return the text).
  virtual tComparable* getKeyObject() = 0;
  virtual TObject* getValue() = 0;
  virtual bool validEntry() = 0;
  virtual void setValue(TObject* value) = 0;
  virtual bool isValid() = 0;
};

// Walks buckets in increasing index, each chain from its head (newest first). Every
// operation except isValid raises "Iterator no longer valid" once the table changed
// other than through this iterator's own remove.
class tHashTableIterator : public tMapIterator {
 public:
  explicit tHashTableIterator(tHashTable* table);
  void next() override;
  void remove() override;
  bool hasNext() override;
  tComparable* getKeyObject() override;
  tComparable* getKey() { return getKeyObject(); }
  TObject* getValue() override;
  bool validEntry() override;
  void setValue(TObject* value) override;
  bool isValid() override;

 protected:
  void CheckValid() const;
  void Advance();

  int32_t fIndex = 0;
  tHashEntry* fEntry = nullptr;
  int32_t fModCount = 0;
  bool fIsRemoved = false;
  int32_t fCurrent = 0;
  tHashTable* fHashTable;
};

class tStrHashIterator : public tHashTableIterator {
 public:
  using tHashTableIterator::tHashTableIterator;
  // The current key's text; call only while validEntry holds (empty without an entry).
  const std::string& getKey();
};

class tHashTable {
 public:
  // initialCapacity >= 1; a null factory means plain tHashEntry objects. With ownKeys
  // the table deletes its key objects and takes over the key passed to setValue.
  tHashTable(int32_t initialCapacity, double loadFactor, std::unique_ptr<tHashEntryFactory> factory,
             bool ownKeys);
  virtual ~tHashTable();
  tHashTable(const tHashTable&) = delete;
  tHashTable& operator=(const tHashTable&) = delete;

  virtual void rehash();
  virtual void fSetValue(tComparable* key, TObject* value) { setValue(key, value); }
  virtual std::unique_ptr<tMapIterator> getIterator();
  // Lookups only read the key; it stays the caller's.
  virtual bool containsKey(const tComparable* key) const;
  virtual bool containsValue(const TObject* value) const;
  virtual TObject* getValue(const tComparable* key) const;
  // True when a new entry was added. An existing key keeps its key object and gets the
  // new value; the passed key is then deleted when the table owns keys.
  virtual bool setValue(tComparable* key, TObject* value);
  // Unlinks the entry and returns its value (null, and no change, when absent). The
  // passed key stays the caller's.
  virtual TObject* remove(const tComparable* key);
  virtual void RemoveByValue(const TObject* value);
  virtual int32_t getCount() const { return fCount; }
  virtual void clear();
  virtual void deleteAll();

  int32_t capacity() const { return fCapacity; }
  int32_t threshold() const { return fThreshHold; }
  int32_t modCount() const { return fModCount; }

 private:
  friend class tHashTableIterator;
  uint32_t BucketOf(int32_t hash) const;
  tHashEntry* FindEntry(const tComparable* key) const;
  void UnlinkAndFree(tHashEntry* entry);
  void FreeAll(bool values);

  tHashEntry** fTable = nullptr;
  std::unique_ptr<tHashEntryFactory> fEntryFactory;
  int32_t fModCount = 0;
  int32_t fCapacity = 0;
  int32_t fThreshHold = 0;
  double fLoadFactor = 0.75;
  int32_t fCount = 0;
  bool fOwnKeys = true;
};

class _StringObjectFactory {
 public:
  explicit _StringObjectFactory(bool caseSensitive) : fCaseSensitive(caseSensitive) {}
  tString* createObject(const std::string& text) const;
  bool fCaseSensitive;
};

// The map from 8-bit texts to objects. Case-insensitive maps treat texts that differ
// only in ASCII letter case as one key; the key keeps the text it was first added with.
class tStringHash {
 public:
  tStringHash(bool caseSensitive, int32_t initialCapacity);
  virtual ~tStringHash();
  tStringHash(const tStringHash&) = delete;
  tStringHash& operator=(const tStringHash&) = delete;

  virtual void fSetValue(const std::string& key, TObject* value) { setValue(key, value); }
  // The iterator belongs to the caller.
  virtual std::unique_ptr<tStrHashIterator> getIterator();
  virtual bool containsKey(const std::string& key) const;
  virtual bool containsValue(const TObject* value) const;
  virtual TObject* getValue(const std::string& key) const;
  // True when a new key was added.
  virtual bool setValue(const std::string& key, TObject* value);
  // Hands the value back to the caller; null when the key is absent.
  virtual TObject* remove(const std::string& key);
  virtual int32_t getCount() const;
  // Frees keys and entries; values stay with their owners.
  virtual void clear();
  // Like clear, and deletes every value too.
  virtual void deleteAll();

  int32_t count() const { return getCount(); }
  bool caseSensitive() const { return fObjectFactory.fCaseSensitive; }
  tHashTable& table() { return *fHashTable; }

 private:
  std::unique_ptr<tHashTable> fHashTable;
  _StringObjectFactory fObjectFactory;
};
