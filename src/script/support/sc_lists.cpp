/*
 * Hashes names, folds ASCII case, converts integers and splits off words without keeping any state
 * between calls. Both integer conversions from text share one parser that reports failure through
 * its result, so the fallback value is chosen in one place. Text is handled byte by byte, and case
 * folding leaves bytes outside the ASCII letters as they are.
 */
#include "script/support/sc_lists.h"


const std::string& TScStringList::GetItem(uint32_t I) const {
  // Static, so the reference returned for a bad index outlives the call.
  static const std::string kEmpty;
  return I < FItems.size() ? FItems[I] : kEmpty;
}

// ---------------------------------------------------------------- free functions

uint32_t MakeHash(const std::string& S) {
  uint32_t h = 0;
  // The unsigned type keeps bytes above 127 positive when added. "AB" gives 65, then 65 * 128 + 66
  // = 8386.
  for (unsigned char c : S) h = ((h << 7) | (h >> 25)) + c;
  return h;
}

std::string FastUpperCase(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string FastLowerCase(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string IntToStr(int32_t I) { return std::to_string(I); }

namespace {
// Parses S as a signed 32-bit integer; false on any error.
bool TryStrToInt(std::string_view S, int32_t& out) {
  size_t p = 0;
  bool negative = false;
  if (p < S.size() && (S[p] == '+' || S[p] == '-')) {
    negative = S[p] == '-';
    ++p;
  }
  if (p < S.size() && S[p] == '$') {
    ++p;
    if (p >= S.size()) return false;
    uint64_t v = 0;
    for (; p < S.size(); ++p) {
      char c = S[p];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      v = v * 16 + static_cast<uint64_t>(d);
      // Tested after each digit, so overlong input is refused before v can overflow 64 bits.
      if (v > 0xFFFFFFFFull) return false;
    }
    // Hexadecimal text covers the full 32-bit pattern ($FFFFFFFF is -1).
    uint32_t bits = static_cast<uint32_t>(v);
    // Unsigned negation wraps: "-$1" becomes $FFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
  }
  if (p >= S.size()) return false;
  int64_t v = 0;
  for (; p < S.size(); ++p) {
    char c = S[p];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Lets 2147483648 through for the sake of "-2147483648"; without the minus sign it fails the
    // test after the loop.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = static_cast<int32_t>(v);
  return true;
}
}  // namespace

int32_t StrToInt(std::string_view S) { return StrToIntDef(S, -1); }

int32_t StrToIntDef(std::string_view S, int32_t D) {
  int32_t v;
  return TryStrToInt(S, v) ? v : D;
}

std::string GRFW(std::string& S) {
  size_t sp = S.find(' ');
  if (sp == std::string::npos) {
    std::string r;
    r.swap(S);
    return r;
  }
  std::string r = S.substr(0, sp);
  // Just one space goes, so " a" yields an empty word first, then "a".
  S.erase(0, sp + 1);
  return r;
}

std::string Fw(const std::string& S) {
  size_t sp = S.find(' ');
  return sp == std::string::npos ? S : S.substr(0, sp);
}
