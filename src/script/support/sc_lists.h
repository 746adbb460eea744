#pragma once
// Small utilities shared by the script compiler and the script virtual machine:
// a typed pointer list, a string list, ASCII case folding, the 32-bit name hash
// and decimal conversions that never throw.
//
// Records of the compiler's symbol tables keep the MakeHash of their upper-case
// name next to the name.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A growable array of pointers to T. The list never owns what its slots point
// to: whoever fills it disposes the items before clearing or freeing it.
//
// The array grows geometrically, so appending stays constant time however long a
// list gets (the token list of a long script holds hundreds of thousands).
template <class T>
class TScList {
 public:
  TScList() = default;
  TScList(const TScList&) = delete;
  TScList& operator=(const TScList&) = delete;

  // Appends P at index Count().
  void Add(T* P) { FData.push_back(P); }
  // Removes slot I and moves the later slots down; ignored when I is not below Count().
  void Delete(uint32_t I) {
    if (I < FData.size()) FData.erase(FData.begin() + I);
  }
  // Count becomes 0.
  void Clear() { FData.clear(); }
  // The pointer at I, or nullptr when I is not below Count().
  T* GetItem(uint32_t I) const { return I < FData.size() ? FData[I] : nullptr; }
  // Stores P at I; ignored when I is not below Count().
  void SetItem(uint32_t I, T* P) {
    if (I < FData.size()) FData[I] = P;
  }
  uint32_t Count() const { return static_cast<uint32_t>(FData.size()); }
  uint32_t Capacity() const { return static_cast<uint32_t>(FData.capacity()); }
  // The last item; the list must not be empty.
  T* Last() const { return FData.back(); }
  void Reserve(uint32_t N) { FData.reserve(N); }
  // The slots become a copy of Items (the list still owns nothing).
  void Assign(const std::vector<T*>& Items) { FData = Items; }
  // Removes the first N slots (all of them when N is not below Count()).
  void DeleteFirst(uint32_t N) { FData.erase(FData.begin(), FData.begin() + std::min<size_t>(N, FData.size())); }
  // The slots as they stand.
  const std::vector<T*>& Items() const { return FData; }

  // GetItem seen as a type derived from T, for lists of a base class.
  template <class U = T>
  U* ItemAs(uint32_t I) const {
    return static_cast<U*>(GetItem(I));
  }

  typename std::vector<T*>::const_iterator begin() const { return FData.begin(); }
  typename std::vector<T*>::const_iterator end() const { return FData.end(); }

 private:
  std::vector<T*> FData;
};

// A list of strings that owns its strings.
class TScStringList {
 public:
  TScStringList() = default;
  TScStringList(const TScStringList&) = delete;
  TScStringList& operator=(const TScStringList&) = delete;

  void Add(const std::string& S) { FItems.push_back(S); }
  // Deletes the string at I; ignored when I is out of range.
  void Delete(uint32_t I) {
    if (I < FItems.size()) FItems.erase(FItems.begin() + I);
  }
  // The string at I, or the empty string when I is out of range.
  const std::string& GetItem(uint32_t I) const;
  // Replaces the string at I; out-of-range indexes are ignored.
  void SetItem(uint32_t I, const std::string& S) {
    if (I < FItems.size()) FItems[I] = S;
  }
  uint32_t Count() const { return static_cast<uint32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::string> FItems;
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
int32_t StrToInt(std::string_view S);
int32_t StrToIntDef(std::string_view S, int32_t D);

// Get and remove first word: returns the text before the first space of S and
// removes it and that space from S; without a space returns all of S and empties S.
std::string GRFW(std::string& S);
// The text before the first space of S, or all of S; S is not changed.
std::string Fw(const std::string& S);

// The words of a text read one by one as GRFW takes them off, without copying
// or changing the text, which must outlive the reader. The compiler reads its
// declaration strings this way at every parameter and call.
class TScWords {
 public:
  explicit TScWords(std::string_view S) : FRest(S) {}
  // True once every word was read (GRFW's text is then empty).
  bool Empty() const { return FRest.empty(); }
  std::string_view Next() {
    // Words are a few characters long: a plain loop beats a library search.
    size_t sp = 0;
    while (sp < FRest.size() && FRest[sp] != ' ') ++sp;
    const std::string_view w = FRest.substr(0, sp);
    FRest = sp < FRest.size() ? FRest.substr(sp + 1) : std::string_view();
    return w;
  }

 private:
  std::string_view FRest;
};
