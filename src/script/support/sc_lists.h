#pragma once
// Small utilities shared by the script compiler and the script virtual machine:
// an untyped pointer list, a string list built on it, ASCII case folding, the
// 32-bit name hash and decimal conversions that never throw.
//
// Every symbol table of the compiler is a TScList searched linearly: records keep
// the MakeHash of their upper-case name next to the name, and a search compares
// the hash first and the text only on a hash match.
#include <cstdint>
#include <string>

// A growable array of untyped pointers. The list never owns what its slots point
// to: whoever fills it disposes the items before clearing or freeing it.
//
// Growth is deliberately linear (32 slots at a time), and the array is rebuilt to
// a tight size (a multiple of 32, at least 64 slots) after every 129 changes, so a
// list that shrinks again gives its memory back.
class TScList {
 public:
  TScList();
  virtual ~TScList();
  TScList(const TScList&) = delete;
  TScList& operator=(const TScList&) = delete;

  // Appends P at index Count().
  void Add(void* P);
  // Removes slot I and moves the later slots down; ignored when I is not below Count().
  void Delete(uint32_t I);
  // Count becomes 0 and the array is rebuilt (back to 64 slots).
  virtual void Clear();
  // The pointer at I, or nullptr when I is not below Count().
  void* GetItem(uint32_t I) const;
  // Stores P at I; ignored when I is not below Count().
  void SetItem(uint32_t I, void* P);
  uint32_t Count() const { return FCount; }
  uint32_t Capacity() const { return FCapacity; }

  // Typed view of GetItem for callers that know what the list holds.
  template <class T>
  T* ItemAs(uint32_t I) const {
    return static_cast<T*>(GetItem(I));
  }

 private:
  // Rebuilds the slot array: check count 0, capacity = count rounded up to 32, at least 64.
  void Recreate();

  uint32_t FCapacity;
  uint32_t FCount;
  void** FData;
  uint32_t FCheckCount;
};

// A list of strings that owns its strings (each slot of the inner list points to
// a separately allocated std::string).
class TScStringList {
 public:
  TScStringList();
  ~TScStringList();
  TScStringList(const TScStringList&) = delete;
  TScStringList& operator=(const TScStringList&) = delete;

  void Add(const std::string& S);
  // Frees the string at I (when I is valid) and deletes the slot.
  void Delete(uint32_t I);
  // The string at I, or the empty string when I is out of range.
  std::string GetItem(uint32_t I) const;
  // Replaces the string at I; out-of-range indexes are ignored.
  void SetItem(uint32_t I, const std::string& S);
  uint32_t Count() const { return List->Count(); }

 private:
  TScList* List;
};

// 32-bit name hash: h := rol(h, 7) + byte, for each byte, wrapping at 2^32.
// Names are hashed after upper-casing, so in effect the hash ignores case.
uint32_t MakeHash(const std::string& S);

// Copies of S in which only the 26 ASCII letters change case.
std::string FastUpperCase(const std::string& S);
std::string FastLowerCase(const std::string& S);

// Decimal text of a signed 32-bit integer.
std::string IntToStr(int32_t I);
// Signed 32-bit value of S: optional sign, then decimal digits or '$' and hex
// digits. Any conversion error yields -1 (StrToInt) or D (StrToIntDef).
int32_t StrToInt(const std::string& S);
int32_t StrToIntDef(const std::string& S, int32_t D);

// Get and remove first word: returns the text before the first space of S and
// removes it and that space from S; without a space returns all of S and empties S.
std::string GRFW(std::string& S);
// The text before the first space of S, or all of S; S is not changed.
std::string Fw(const std::string& S);
