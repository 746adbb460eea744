#include "script/vm/stdlib.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/support/sc_lists.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec_internal.h"

namespace {

// DefProc's tags (9 is unused).
enum TStdTag : uintptr_t {
  tagIntToStr = 0,
  tagStrToInt = 1,
  tagStrToIntDef = 2,
  tagPos = 3,
  tagCopy = 4,
  tagDelete = 5,
  tagInsert = 6,
  tagStrGet = 7,
  tagStrSet = 8,
  tagUpperCase = 10,
  tagLowerCase = 11,
  tagTrim = 12,
  tagLength = 13,
  tagSetLength = 14,
  tagSin = 15,
  tagCos = 16,
  tagSqrt = 17,
  tagRound = 18,
  tagTrunc = 19,
  tagInt = 20,
  tagPi = 21,
  tagAbs = 22,
  tagStrToFloat = 23,
  tagFloatToStr = 24,
  tagPadL = 25,
  tagPadR = 26,
  tagPadZ = 27,
  tagReplicate = 28,
  tagAssigned = 29,
};

const char* const kOutOfStringRange = "Out Of String Range";
const char* const kInvalidType = "Invalid Type";
const char* const kFloatingPointException = "Floating Point Exception";

// The stack as a library procedure sees it: for a function the result is the top
// cell and parameter K is below it; for a procedure parameter K is K cells below
// the top.
struct TFrame {
  TScVariantList& Stack;
  bool HasResult;
  uint32_t Param(uint32_t K) const {
    uint32_t top = static_cast<uint32_t>(Stack.size()) - 1;
    uint32_t depth = K + (HasResult ? 1 : 0);
    return depth <= top ? top - depth : 0xFFFFFFFFu;  // an index without a cell reads as nothing
  }
  uint32_t Result() const { return static_cast<uint32_t>(Stack.size()) - 1; }
  TScVariant* Cell(uint32_t Index) const { return Index < Stack.size() ? Stack[Index] : nullptr; }
  int32_t Int(uint32_t K) const { return static_cast<int32_t>(ScStackGetInt(Stack, Param(K))); }
  std::string Str(uint32_t K) const {
    std::string s;
    ScStackGetString(Stack, Param(K), s);
    return s;
  }
  // The text Str(K) reads, without a copy: valid until a cell is written (so a
  // result is made in full before it is stored).
  const std::string& Text(uint32_t K) const {
    static const std::string kEmpty;
    const TScVariant* p = Cell(Param(K));
    return p != nullptr && p->BaseType() == btString ? p->tstring : kEmpty;
  }
  long double Real(uint32_t K) const { return ScStackGetReal(Stack, Param(K)); }
  // The String cell of a var parameter, or null.
  TScVariant* StringCell(uint32_t K) const {
    TScVariant* p = Cell(Param(K));
    return p != nullptr && p->BaseType() == btString ? p : nullptr;
  }
  void SetInt(int32_t V) const { ScStackSetInt(Stack, Result(), V); }
  void SetStr(const std::string& S) const { ScStackSetString(Stack, Result(), S); }
  // SetStr of a text made for the result, moved into the cell instead of copied.
  void SetStr(std::string&& S) const {
    TScVariant* p = Cell(Result());
    if (p != nullptr && p->BaseType() == btString) p->tstring = std::move(S);
  }
  void SetReal(long double V) const { ScStackSetReal(Stack, Result(), V); }
};

// Charges the work of Chars characters copied, filled, converted or parsed.
bool ChargeText(TScExec* Caller, uint64_t Chars) {
  return Caller->ChargeWork(Chars / kScTextCharsPerInstruction);
}

// The 1-based place of the first occurrence of Sub in S, 0 when there is none or
// Sub is empty. Knuth-Morris-Pratt: every character of S is read a bounded
// number of times whatever the texts (a plain search compares the pattern anew
// at every place, which takes length times length on texts like "aaa...ab").
// Where no part of the pattern is matched, memchr finds the next place its
// first character occurs.
int32_t FindText(const std::string& Sub, const std::string& S) {
  const size_t m = Sub.size(), n = S.size();
  if (m == 0 || m > n) return 0;
  const char* t = S.data();
  const char* p = Sub.data();
  if (m == 1) {
    const void* q = std::memchr(t, p[0], n);
    return q == nullptr ? 0 : static_cast<int32_t>(static_cast<const char*>(q) - t + 1);
  }
  // fail[i]: the length of the longest proper prefix of Sub[0..i] that is also
  // its suffix.
  std::vector<uint32_t> fail(m);
  fail[0] = 0;
  for (uint32_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && p[i] != p[k]) k = fail[k - 1];
    if (p[i] == p[k]) ++k;
    fail[i] = k;
  }
  uint32_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (k == 0) {
      const void* q = std::memchr(t + i, p[0], n - i);
      if (q == nullptr) return 0;
      i = static_cast<size_t>(static_cast<const char*>(q) - t);
    }
    while (k > 0 && t[i] != p[k]) k = fail[k - 1];
    if (t[i] == p[k]) ++k;
    if (k == m) return static_cast<int32_t>(i + 2 - m);
  }
  return 0;
}

bool IsFunctionTag(uintptr_t Tag) {
  return Tag != tagDelete && Tag != tagInsert && Tag != tagStrSet && Tag != tagSetLength;
}

std::string UpperAscii(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

std::string LowerAscii(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

std::string Pad(const std::string& S, int32_t Width, char Fill, bool Left) {
  if (Width <= 0 || static_cast<int64_t>(S.size()) >= Width) return S;
  const size_t fill = static_cast<size_t>(Width) - S.size();
  std::string out;
  out.reserve(static_cast<size_t>(Width));
  if (Left) out.append(fill, Fill);
  out += S;
  if (!Left) out.append(fill, Fill);
  return out;
}

// Integer result of a rounding function, or false when the value has no 64-bit
// integer form (the fault of the float functions).
bool ToInt64(long double V, int64_t& Out) {
  if (!std::isfinite(V) || V >= 9223372036854775808.0L || V < -9223372036854775808.0L) return false;
  Out = static_cast<int64_t>(V);
  return true;
}

// Writes the low 32 bits of a rounding function's 64-bit integer into the result
// cell (an integer cell; a cell of another type stays unchanged).
void SetIntegral(const TFrame& F, int64_t V) {
  F.SetInt(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V))));
}

// The ten float functions: false when the computation faulted.
bool FloatFunction(TScExec* Caller, uintptr_t Tag, const TFrame& F) {
  std::feclearexcept(FE_ALL_EXCEPT);
  long double r = 0;
  int64_t n = 0;
  switch (Tag) {
    case tagSin: r = std::sin(F.Real(0)); break;
    case tagCos: r = std::cos(F.Real(0)); break;
    case tagSqrt: r = std::sqrt(F.Real(0)); break;
    case tagAbs: r = std::fabs(F.Real(0)); break;
    case tagPi: r = 3.14159265358979323846264338327950288L; break;
    case tagRound:
      // Halves to the even neighbour: the default rounding mode.
      if (!ToInt64(std::nearbyint(F.Real(0)), n)) return false;
      SetIntegral(F, n);
      return true;
    case tagTrunc:
    case tagInt:
      if (!ToInt64(std::trunc(F.Real(0)), n)) return false;
      SetIntegral(F, n);
      return true;
    case tagStrToFloat: {
      if (!ChargeText(Caller, F.Text(0).size())) return true;
      long double v = 0;
      // A text that is not a number gives 0: no script could detect the error.
      if (!ScTryStrToFloat(F.Str(0), v)) v = 0;
      F.SetReal(v);
      return true;
    }
    case tagFloatToStr:
      F.SetStr(ScFloatToStr(F.Real(0)));
      return true;
    default:
      return false;
  }
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) return false;
  F.SetReal(r);
  return true;
}

bool IsFloatTag(uintptr_t Tag) { return Tag >= tagSin && Tag <= tagFloatToStr; }

// !ASSIGNED: 1 when the argument is set; false for a type it does not take.
bool Assigned(const TScVariant* P, bool& Set) {
  if (P == nullptr) return false;
  switch (P->BaseType()) {
    case btU8: case btS8: Set = P->tu8 != 0; return true;
    case btU16: case btS16: Set = P->tu16 != 0; return true;
    case btU32: case btS32: Set = P->tu32 != 0; return true;
    case btString: case btPChar: Set = !P->tstring.empty(); return true;
    case btArray: Set = P->tArray != nullptr && !P->tArray->Items.empty(); return true;
    case btPointer: Set = P->tPointer != nullptr; return true;
    case btResourcePointer: Set = P->res.tResourceFreeProc != nullptr; return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- conversions

bool ScTryStrToInt(const std::string& S, int32_t& Value) {
  size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  bool hex = false;
  if (i < S.size() && (S[i] == '$' || S[i] == 'x' || S[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < S.size() && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= S.size()) return false;
  uint64_t magnitude = 0;
  for (; i < S.size(); ++i) {
    char c = S[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  uint32_t bits;
  if (hex) {
    // A hexadecimal number spells the 32 bits themselves: $FFFFFFFF is -1.
    bits = static_cast<uint32_t>(magnitude);
  } else {
    if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
    bits = static_cast<uint32_t>(magnitude);
  }
  if (negative) bits = 0u - bits;
  Value = static_cast<int32_t>(bits);
  return true;
}

bool ScTryStrToFloat(const std::string& S, long double& Value) {
  size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  const size_t start = i;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
  size_t digits = 0;
  while (i < S.size() && S[i] >= '0' && S[i] <= '9') ++i, ++digits;
  if (i < S.size() && S[i] == '.') {
    ++i;
    while (i < S.size() && S[i] >= '0' && S[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < S.size() && (S[i] == 'e' || S[i] == 'E')) {
    ++i;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < S.size() && S[i] >= '0' && S[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != S.size()) return false;
  // from_chars takes no "+" and never looks at the locale.
  std::string text = S.substr(start, i - start);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  long double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (end != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small underflows to zero; too large is no number we can hold.
    bool neg = !text.empty() && text[0] == '-';
    if (std::fabs(v) > 1) return false;
    v = neg ? -0.0L : 0.0L;
  } else if (ec != std::errc()) {
    return false;
  }
  Value = v;
  return true;
}

std::string ScFloatToStr(long double V) {
  char buf[5000];
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), V, std::chars_format::fixed, 12);
  if (ec != std::errc()) return std::string();
  return std::string(buf, end);
}

// ---------------------------------------------------------------- registration

bool RegisterStandardLibrary_C(TScPascalCompiler* C) {
  static const char* const kDecls[] = {
      "function inttostr(i: Longint): string;",
      "function strtoint(s: string): Longint;",
      "function strtointdef(s: string; def: Longint): Longint;",
      "function copy(s: string; ifrom, icount: Longint): string;",
      "function pos(substr, s: string): Longint;",
      "procedure delete(var s: string; ifrom, icount: Longint): string;",
      "procedure insert(s: string; var s2: string; ipos: Longint): string;",
  };
  bool ok = true;
  for (const char* d : kDecls) ok = C->AddFunction(d) != nullptr && ok;
  // The array routines take any array through an untyped var parameter, which no
  // prototype text can spell: it is appended to the declaration.
  if (TScRegProc* rp = C->AddFunction("function getarraylength: integer;")) {
    rp->Decl += " !V -1";
  } else {
    ok = false;
  }
  if (TScRegProc* rp = C->AddFunction("procedure setarraylength;")) {
    rp->Decl += " !V -1 @LENGTH " + IntToStr(static_cast<int32_t>(C->FindType("INTEGER")));
  } else {
    ok = false;
  }
  static const char* const kMore[] = {
      "Function StrGet(var S : String; I : Integer) : Char;",
      "procedure StrSet(c : Char; I : Integer; var s : String);",
      "Function Uppercase(s : string) : string;",
      "Function Lowercase(s : string) : string;",
      "Function Trim(s : string) : string;",
      "Function Length(s : String) : Longint;",
      "procedure SetLength(var S: String; L: Longint);",
      "Function Sin(e : Extended) : Extended;",
      "Function Cos(e : Extended) : Extended;",
      "Function Sqrt(e : Extended) : Extended;",
      "Function Round(e : Extended) : Longint;",
      "Function Trunc(e : Extended) : Longint;",
      "Function Int(e : Extended) : Longint;",
      "Function Pi : Extended;",
      "Function Abs(e : Extended) : Extended;",
      "function StrToFloat(s: string): Extended;",
      "Function FloatToStr(e : Extended) : String;",
      "Function Padl(s : string;I : longInt) : string;",
      "Function Padr(s : string;I : longInt) : string;",
      "Function Padz(s : string;I : longInt) : string;",
      "Function Replicate(c : char;I : longInt) : string;",
      "Function StringOfChar(c : char;I : longInt) : string;",
  };
  for (const char* d : kMore) ok = C->AddFunction(d) != nullptr && ok;
  ok = C->AddTypeS("TVarType",
                   "(vtNull, vtString, vtU64, vtS32, vtU32, vtS16, vtU16, vtS8, vtU8, vtSingle, vtDouble, "
                   "vtExtended, vtResourcePointer, vtArray, vtRecord)") != nullptr &&
       ok;
  ok = C->AddFunction("function VarGetType(x: Variant): TVarType;") != nullptr && ok;
  return ok;
}

void RegisterStandardLibrary_R(TScExec* Exec) {
  static const struct {
    const char* Name;
    uintptr_t Tag;
  } kDef[] = {
      {"INTTOSTR", tagIntToStr},   {"STRTOINT", tagStrToInt},     {"STRTOINTDEF", tagStrToIntDef},
      {"POS", tagPos},             {"COPY", tagCopy},             {"DELETE", tagDelete},
      {"INSERT", tagInsert},       {"STRGET", tagStrGet},         {"STRSET", tagStrSet},
      {"UPPERCASE", tagUpperCase}, {"LOWERCASE", tagLowerCase},   {"TRIM", tagTrim},
      {"LENGTH", tagLength},       {"SETLENGTH", tagSetLength},   {"SIN", tagSin},
      {"COS", tagCos},             {"SQRT", tagSqrt},             {"ROUND", tagRound},
      {"TRUNC", tagTrunc},         {"INT", tagInt},               {"PI", tagPi},
      {"ABS", tagAbs},             {"STRTOFLOAT", tagStrToFloat}, {"FLOATTOSTR", tagFloatToStr},
      {"PADL", tagPadL},           {"PADR", tagPadR},             {"PADZ", tagPadZ},
      {"REPLICATE", tagReplicate}, {"STRINGOFCHAR", tagReplicate}, {"!ASSIGNED", tagAssigned},
  };
  for (const auto& d : kDef) Exec->RegisterFunctionName(d.Name, DefProc, reinterpret_cast<void*>(d.Tag), nullptr);
  Exec->RegisterFunctionName("VARGETTYPE", VarProc, nullptr, nullptr);
  Exec->RegisterFunctionName("GETARRAYLENGTH", GetArrayLength, nullptr, nullptr);
  Exec->RegisterFunctionName("SETARRAYLENGTH", SetArrayLength, nullptr, nullptr);
}

// ---------------------------------------------------------------- run time

bool DefProc(TScExec* Caller, TScProcRec* Proc, TScVariantList&, TScVariantList& Stack) {
  const uintptr_t tag = reinterpret_cast<uintptr_t>(Proc->Ext1);
  if (tag == 9 || tag > tagAssigned || Stack.empty()) return false;
  const TFrame f{Stack, IsFunctionTag(tag)};
  if (IsFloatTag(tag)) {
    if (!FloatFunction(Caller, tag, f)) Caller->CMD_Err2(erCustomError, kFloatingPointException);
    return true;
  }
  switch (tag) {
    case tagIntToStr:
      f.SetStr(std::to_string(f.Int(0)));
      return true;
    case tagStrToInt: {
      if (!ChargeText(Caller, f.Text(0).size())) return true;
      int32_t v = -1;
      if (!ScTryStrToInt(f.Text(0), v)) v = -1;
      f.SetInt(v);
      return true;
    }
    case tagStrToIntDef: {
      if (!ChargeText(Caller, f.Text(0).size())) return true;
      int32_t v = 0;
      if (!ScTryStrToInt(f.Text(0), v)) v = f.Int(1);
      f.SetInt(v);
      return true;
    }
    case tagPos: {
      const std::string& sub = f.Text(0);
      const std::string& s = f.Text(1);
      // The search reads the pattern once and the text at most once.
      if (!sub.empty() && sub.size() <= s.size() &&
          !Caller->ChargeWork((static_cast<uint64_t>(sub.size()) + s.size()) / kScSearchCharsPerInstruction))
        return true;
      f.SetInt(FindText(sub, s));
      return true;
    }
    case tagCopy: {
      const std::string& s = f.Text(0);
      int64_t from = f.Int(1), count = f.Int(2);
      if (from < 1) from = 1;
      if (s.empty() || count < 0 || from > static_cast<int64_t>(s.size())) {
        f.SetStr(std::string());
      } else {
        const size_t at = static_cast<size_t>(from - 1);
        if (!ChargeText(Caller, std::min(static_cast<size_t>(count), s.size() - at))) return true;
        f.SetStr(s.substr(at, static_cast<size_t>(count)));
      }
      return true;
    }
    case tagDelete: {
      TScVariant* s = f.StringCell(0);
      if (s == nullptr) return false;
      int64_t from = f.Int(1), count = f.Int(2);
      if (from >= 1 && from <= static_cast<int64_t>(s->tstring.size()) && count > 0) {
        // The characters behind the deleted ones move up.
        if (!ChargeText(Caller, s->tstring.size() - static_cast<size_t>(from - 1))) return true;
        s->tstring.erase(static_cast<size_t>(from - 1), static_cast<size_t>(count));
      }
      return true;
    }
    case tagInsert: {
      TScVariant* s2 = f.StringCell(1);
      if (s2 == nullptr) return false;
      std::string s = f.Str(0);
      int64_t at = f.Int(2);
      if (s.empty()) return true;
      if (at < 1) at = 1;
      if (at > static_cast<int64_t>(s2->tstring.size())) at = static_cast<int64_t>(s2->tstring.size()) + 1;
      if (s2->tstring.size() + s.size() > kScMaxStringLength) {
        Caller->CMD_Err(erOutOfMemory);
        return false;
      }
      // The inserted text, and the text it goes into, which may move whole.
      if (!ChargeText(Caller, s.size() + s2->tstring.size())) return true;
      s2->tstring.insert(static_cast<size_t>(at - 1), s);
      return true;
    }
    case tagStrGet: {
      TScVariant* s = f.StringCell(0);
      if (s == nullptr) return false;
      int64_t i = f.Int(1);
      if (i < 1 || i > static_cast<int64_t>(s->tstring.size())) {
        Caller->CMD_Err2(erCustomError, kOutOfStringRange);
        return false;
      }
      f.SetInt(static_cast<uint8_t>(s->tstring[static_cast<size_t>(i - 1)]));
      return true;
    }
    case tagStrSet: {
      TScVariant* s = f.StringCell(2);
      if (s == nullptr) {
        Caller->CMD_Err2(erCustomError, kInvalidType);
        return false;
      }
      int64_t i = f.Int(1);
      if (i < 1 || i > static_cast<int64_t>(s->tstring.size())) {
        Caller->CMD_Err2(erCustomError, kOutOfStringRange);
        return true;
      }
      s->tstring[static_cast<size_t>(i - 1)] = static_cast<char>(f.Int(0));
      return true;
    }
    case tagUpperCase:
      if (!ChargeText(Caller, f.Text(0).size())) return true;
      f.SetStr(UpperAscii(f.Text(0)));
      return true;
    case tagLowerCase:
      if (!ChargeText(Caller, f.Text(0).size())) return true;
      f.SetStr(LowerAscii(f.Text(0)));
      return true;
    case tagTrim: {
      if (!ChargeText(Caller, f.Text(0).size())) return true;
      const std::string& s = f.Text(0);
      size_t a = s.find_first_not_of(' ');
      f.SetStr(a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1));
      return true;
    }
    case tagLength:
      f.SetInt(static_cast<int32_t>(f.Text(0).size()));
      return true;
    case tagSetLength: {
      TScVariant* s = f.StringCell(0);
      if (s == nullptr) return false;
      int32_t n = f.Int(1);
      if (n < 0) n = 0;
      if (static_cast<uint32_t>(n) > kScMaxStringLength) {
        Caller->CMD_Err(erOutOfMemory);
        return false;
      }
      // A longer text is filled (and may move whole); a shorter one is cut.
      if (static_cast<size_t>(n) > s->tstring.size() && !ChargeText(Caller, static_cast<uint64_t>(n))) return true;
      s->tstring.resize(static_cast<size_t>(n), ' ');
      return true;
    }
    case tagPadL:
    case tagPadR:
    case tagPadZ: {
      const int32_t width = f.Int(1);
      const size_t len = f.Text(0).size();
      if (!ChargeText(Caller, width > 0 && static_cast<size_t>(width) > len ? static_cast<uint64_t>(width) : len))
        return true;
      f.SetStr(Pad(f.Text(0), width, tag == tagPadZ ? '0' : ' ', tag != tagPadR));
      return true;
    }
    case tagReplicate: {
      int32_t n = f.Int(1);
      if (n > 0 && static_cast<uint32_t>(n) > kScMaxStringLength) {
        Caller->CMD_Err(erOutOfMemory);
        return false;
      }
      if (n > 0 && !ChargeText(Caller, static_cast<uint64_t>(n))) return true;
      f.SetStr(n > 0 ? std::string(static_cast<size_t>(n), static_cast<char>(f.Int(0))) : std::string());
      return true;
    }
    case tagAssigned: {
      bool set = false;
      if (!Assigned(f.Cell(f.Param(0)), set)) return false;
      f.SetInt(set ? 1 : 0);
      return true;
    }
    default:
      return false;
  }
}

bool VarProc(TScExec*, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  if (Stack.size() < 2) return false;
  const TFrame f{Stack, true};
  const TScVariant* x = f.Cell(f.Param(0));
  if (x == nullptr || x->BaseType() != btVariant) return false;
  const TScVariant* nested = x->tvariant;
  int32_t code = 0;  // vtNull
  switch (nested != nullptr ? nested->BaseType() : 0xFF) {
    case btU8: code = 8; break;
    case btS8: code = 7; break;
    case btU16: code = 6; break;
    case btS16: code = 5; break;
    case btU32: code = 4; break;
    case btS32: code = 3; break;
    case btSingle: code = 9; break;
    case btDouble: code = 10; break;
    case btExtended: code = 11; break;
    case btString: case btPChar: code = 1; break;
    case btRecord: code = 14; break;
    case btArray: code = 13; break;
    case btResourcePointer: code = 12; break;
    case btS64: code = 2; break;
    default: break;
  }
  f.SetInt(code);
  return true;
}

bool GetArrayLength(TScExec*, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  if (Stack.size() < 2) return false;
  const TFrame f{Stack, true};
  const TScVariant* v = f.Cell(f.Param(0));
  if (v == nullptr || v->BaseType() != btArray) return false;
  f.SetInt(v->tArray != nullptr ? static_cast<int32_t>(v->tArray->Items.size()) : 0);
  return true;
}

bool SetArrayLength(TScExec* Caller, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  if (Stack.size() < 2) return false;
  const TFrame f{Stack, false};
  TScVariant* v = f.Cell(f.Param(0));
  if (v == nullptr || v->BaseType() != btArray) return false;
  TScVariantMemoryManager* mm = Caller->Pool();
  const int32_t wanted = f.Int(1);
  if (wanted > 0 && static_cast<uint32_t>(wanted) > kScMaxArrayLength) {
    Caller->CMD_Err(erOutOfMemory);
    return false;
  }
  const size_t n = wanted > 0 ? static_cast<size_t>(wanted) : 0;
  const size_t old = v->tArray != nullptr ? v->tArray->Items.size() : 0;
  // The cells made or freed, paid before any is: an element of a record type
  // is made and freed whole, its leaf fields too.
  const uint64_t cells = static_cast<uint64_t>(n > old ? n - old : old - n) * scvm::TypeCells(v->FType->ElementType);
  if (!Caller->ChargeWork(cells * kScInstructionsPerCell)) return true;
  if (n <= old) {
    if (v->tArray == nullptr) return true;
    for (size_t i = old; i > n; --i) DisposeVariant(mm, v->tArray->Items[i - 1]);
    v->tArray->Items.resize(n);
    if (n == 0) {
      delete v->tArray;
      v->tArray = nullptr;
    }
    return true;
  }
  // Grow: the new cells are made from the highest index down; should one fail,
  // the ones made so far go back and the array stays as it was.
  std::vector<TScVariant*> fresh(n - old, nullptr);
  for (size_t i = n; i > old; --i) {
    TScVariant* cell = CreateVariant(mm, v->FType->ElementType);
    if (cell == nullptr) {
      for (size_t j = i; j < n; ++j) DisposeVariant(mm, fresh[j - old]);
      return false;
    }
    fresh[i - 1 - old] = cell;
  }
  if (v->tArray == nullptr) v->tArray = new TValueRecord();
  v->tArray->Items.insert(v->tArray->Items.end(), fresh.begin(), fresh.end());
  return true;
}
