#pragma once
// Pieces the two instruction loops of the executer share: the byte loop
// (exec.cpp), which reads every instruction from its bytes and is the reference
// for every result, error and position, and the step loop (exec_steps.cpp), which
// runs blocks decoded once into steps. Internal to src/script/vm.
#include <cstdint>

#include <cstring>
#include <string_view>

#include "script/bytecode/base_types.h"
#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/variant.h"

#if defined(__GNUC__)
#define SC_VM_INLINE inline __attribute__((always_inline))
#else
#define SC_VM_INLINE inline
#endif

// Dispatch of both loops: a computed-goto table where the compiler has one
// (GCC, Clang), a switch otherwise or when SC_VM_SWITCH_DISPATCH is defined.
#if defined(__GNUC__) && !defined(SC_VM_SWITCH_DISPATCH)
#define SC_VM_COMPUTED_GOTO 1
#else
#define SC_VM_COMPUTED_GOTO 0
#endif

namespace scvm {

constexpr uint32_t kNone = 0xFFFFFFFFu;

inline bool IsSmallInt(uint8_t b) { return b >= btU8 && b <= btS32; }

// The value of a U8..S32 cell as a 32-bit word (signed ones sign-extended).
// Indexes and counters are mostly 32-bit, so that case is tested first.
SC_VM_INLINE uint32_t SmallIntValue(const TScVariant* p) {
  const uint8_t b = p->FType->BaseType;
  if (b >= btU32) return p->tu32;
  switch (b) {
    case btU8: return p->tu8;
    case btS8: return static_cast<uint32_t>(static_cast<int32_t>(p->tS8));
    case btU16: return p->tu16;
    default: return static_cast<uint32_t>(static_cast<int32_t>(p->ts16));
  }
}

// Stores the low bits of V into U8..S32 cell D of base type B.
SC_VM_INLINE void StoreSmallInt(TScVariant* D, uint8_t B, uint32_t V) {
  if (B <= btS8) D->tu8 = static_cast<uint8_t>(V);
  else if (B <= btS16) D->tu16 = static_cast<uint16_t>(V);
  else D->tu32 = V;
}

// Scalar types whose whole value lives in the cell's value words.
inline bool IsPlainScalar(uint8_t b) { return (b >= btU8 && b <= btExtended) || b == btS64; }

// D := A for two plain scalar cells of base type B, in the type's own width.
// Every read of such a cell reads that width only, so the bytes above it never
// matter; a wider copy would read bytes the last write of A did not cover,
// which the processor cannot forward from that write and waits for.
SC_VM_INLINE void CopyScalar(TScVariant* D, const TScVariant* A, uint8_t B) {
  switch (B) {
    case btU8: case btS8: D->tu8 = A->tu8; break;
    case btU16: case btS16: D->tu16 = A->tu16; break;
    case btU32: case btS32: case btSingle: D->tu32 = A->tu32; break;
    case btExtended:
      D->tRaw[0] = A->tRaw[0];
      D->tRaw[1] = A->tRaw[1];
      break;
    default: D->tRaw[0] = A->tRaw[0]; break;
  }
}

// The hot paths of CreateVariant and DisposeVariant for cells whose zero value
// and release need nothing but the pool (numbers and texts).
SC_VM_INLINE TScVariant* NewCell(TScVariantMemoryManager* mm, TScTypeRec* t) {
  uint8_t b = t->BaseType;
  if (IsPlainScalar(b) || b == btString || b == btPChar) {
    TScVariant* p = mm->Alloc();
    if (p != nullptr) p->FType = t;
    return p;
  }
  return CreateVariant(mm, t);
}

SC_VM_INLINE void ReleaseCell(TScVariantMemoryManager* mm, TScVariant* p) {
  if (p->RefCount > 0) {
    --p->RefCount;
    return;
  }
  if (p->FType != nullptr && IsPlainScalar(p->FType->BaseType)) {
    mm->Free(p);
    return;
  }
  DisposeVariant(mm, p);
}

// ---- The work an instruction pays beyond its own instruction (kScFreeWork in
// exec.h). The byte loop pays it; the step loop hands any instruction that has
// some to pay (work above kScFreeWork) to the byte loop, before changing
// anything, so both loops pay alike and stop alike.

// The work of a copy of V's value, in instructions: the characters of its
// texts and the cells of its record and array values, deep (a Variant's nested
// cell counted as one cell more). Numbers and pointers cost nothing here. The
// count stops once it is above Limit: the answer is then some value above
// Limit, otherwise exact. CopyWork is its inline front for texts and numbers.
uint64_t ValueWork(const TScVariant* V, uint64_t Limit);

SC_VM_INLINE bool IsTextType(uint8_t b) { return b == btString || b == btPChar; }

SC_VM_INLINE uint64_t CopyWork(const TScVariant* V, uint64_t Limit) {
  const uint8_t b = V->BaseType();
  if (IsTextType(b)) return V->tstring.size() / kScTextCharsPerInstruction;
  if (IsPlainScalar(b)) return 0;
  return ValueWork(V, Limit);
}

// What the instruction pays for Work: the part beyond the free share.
SC_VM_INLINE uint64_t WorkCharge(uint64_t Work) { return Work > kScFreeWork ? Work - kScFreeWork : 0; }

// D := A (opAssign): the copy of A's value when D holds texts, records, arrays
// or variants. opPush pays CopyWork of what it pushes.
SC_VM_INLINE uint64_t AssignWork(const TScVariant* D, const TScVariant* A, uint64_t Limit) {
  return IsPlainScalar(D->BaseType()) ? 0 : CopyWork(A, Limit);
}

// D := D + A on a text: the text made (D's characters and A's).
SC_VM_INLINE uint64_t JoinWork(const TScVariant* D, const TScVariant* A) {
  if (!IsTextType(D->BaseType())) return 0;
  const uint64_t add = IsTextType(A->BaseType()) ? A->tstring.size() : 1;
  return (D->tstring.size() + add) / kScTextCharsPerInstruction;
}

// L cmp R on two texts: the characters read, up to the shorter text's end in
// each.
SC_VM_INLINE uint64_t CompareWork(const TScVariant* L, const TScVariant* R) {
  if (!IsTextType(L->BaseType()) || !IsTextType(R->BaseType())) return 0;
  const uint64_t n = L->tstring.size() < R->tstring.size() ? L->tstring.size() : R->tstring.size();
  return 2 * n / kScTextCharsPerInstruction;
}

// The step loop's quick tests, true whenever the byte loop would charge (and
// at times when it would not: the byte loop then runs the instruction for
// nothing more). A text of kScPaidTextChars characters copied pays; two texts
// of kScPaidCompareChars compared pay.
constexpr uint64_t kScPaidTextChars = (kScFreeWork + 1) * kScTextCharsPerInstruction;
constexpr uint64_t kScPaidCompareChars = kScPaidTextChars / 2;
// A copy of V (assigned or pushed).
SC_VM_INLINE bool CopyMayPay(const TScVariant* V) {
  const uint8_t b = V->FType->BaseType;
  if (IsTextType(b)) return V->tstring.size() >= kScPaidTextChars;
  return !IsPlainScalar(b) && ValueWork(V, kScFreeWork) > kScFreeWork;
}
// A join into text D (a cell of another type holds an empty text, and a
// character adds one).
SC_VM_INLINE bool JoinMayPay(const TScVariant* D, const TScVariant* A) {
  return D->tstring.size() + A->tstring.size() + 1 >= kScPaidTextChars;
}

// The cells a new zero value of type T is made of (a record: its leaf fields
// too).
SC_VM_INLINE uint64_t TypeCells(const TScTypeRec* T) {
  return T->BaseType == btRecord ? 1 + static_cast<uint64_t>(T->Ext.size()) : 1;
}

// A new zero cell of type T (opPushType, opSetStackType): a record's fields.
SC_VM_INLINE uint64_t MakeWork(const TScTypeRec* T) { return (TypeCells(T) - 1) * kScInstructionsPerCell; }

// The largest work Limit worth counting against a budget Budget: anything
// above it cannot be paid.
SC_VM_INLINE uint64_t WorkLimit(uint64_t Budget) {
  return Budget > UINT64_MAX - kScFreeWork ? UINT64_MAX : Budget + kScFreeWork;
}

// The result of comparison Cmp (scGreaterEqual .. scEqual) of two 32-bit
// integers.
SC_VM_INLINE bool CompareS32(uint8_t Cmp, int32_t a, int32_t b) {
  switch (Cmp) {
    case 0: return a >= b;
    case 1: return a <= b;
    case 2: return a > b;
    case 3: return a < b;
    case 4: return a != b;
    default: return a == b;
  }
}

inline bool IsRealBase(uint8_t b) { return b >= btSingle && b <= btExtended; }

// The value of a Single, Double, Extended or S32 cell as the reals arithmetic
// reads it.
SC_VM_INLINE long double RealValue(const TScVariant* p, uint8_t b) {
  switch (b) {
    case btSingle: return p->tsingle;
    case btDouble: return p->tdouble;
    case btExtended: return p->textended;
    default: return p->ts32;
  }
}

// X := X op Y on 32-bit words, wrapping, for + - * SHL SHR AND OR XOR (any
// other Op is taken as XOR: callers pass only these).
SC_VM_INLINE void CalcWord(uint32_t& X, uint32_t Y, uint8_t Op) {
  switch (Op) {
    case scAdd: X += Y; break;
    case scSubtract: X -= Y; break;
    case scMultiply: X *= Y; break;
    case scShl: X <<= (Y & 31); break;
    case scShr: X >>= (Y & 31); break;
    case scAnd: X &= Y; break;
    case scOr: X |= Y; break;
    default: X ^= Y; break;
  }
}

// X := X op Y in long double for Op + - * /; false, with X unchanged, for a
// division by zero.
SC_VM_INLINE bool RealOp(long double& X, long double Y, uint8_t Op) {
  switch (Op) {
    case scAdd: X += Y; return true;
    case scSubtract: X -= Y; return true;
    case scMultiply: X *= Y; return true;
    default:
      if (Y == 0) return false;
      X /= Y;
      return true;
  }
}

// X := X op Y for two Doubles, exactly as CalcReal computes it for a Double
// destination: in long double, rounded once to double. False, with X
// unchanged, for a division by zero.
//
// For + - * the long double result rounded to double is the double result
// (computed in double directly) in all but rare cases, where the long double
// result lies on the midpoint of two doubles and rounds to the other one. Both
// are computed and the long double one is taken where the two differ, by a
// branch the processor predicts: later arithmetic waits only for the double
// result, while the long double unit's longer chain through memory (on x86-64
// the x87 unit, whose values reach SSE registers through a store and a load)
// runs beside it and only decides the branch.
SC_VM_INLINE bool CalcDouble(double& X, double Y, uint8_t Op) {
  long double x = X;
  double d;
  switch (Op) {
    case scAdd:
      d = X + Y;
      x += Y;
      break;
    case scSubtract:
      d = X - Y;
      x -= Y;
      break;
    case scMultiply:
      d = X * Y;
      x *= Y;
      break;
    default:
      if (Y == 0) return false;
      X = static_cast<double>(x / Y);
      return true;
  }
  const double r = static_cast<double>(x);
  uint64_t rb, db;
  std::memcpy(&rb, &r, 8);
  std::memcpy(&db, &d, 8);
  if (rb != db) [[unlikely]] {
    d = r;
#if defined(__GNUC__) && defined(__x86_64__)
    // Kept a branch: a conditional move would make d wait for r.
    asm volatile("" : "+x"(d));
#endif
  }
  X = d;
  return true;
}

// D := D op Y for a real D of base type Db and Op + - * /, in long double and
// rounded once to D's type, as DoCalc computes it. False, with D unchanged, for
// a division by zero.
SC_VM_INLINE bool CalcReal(TScVariant* D, uint8_t Db, long double Y, uint8_t Op) {
  long double x = RealValue(D, Db);
  if (!RealOp(x, Y, Op)) return false;
  if (Db == btSingle) D->tsingle = static_cast<float>(x);
  else if (Db == btDouble) D->tdouble = static_cast<double>(x);
  else D->textended = x;
  return true;
}

// The truth of comparison Cmp (scGreaterEqual .. scEqual) of two reals; a NaN
// compares unordered. Two Doubles convert to long double exactly, so comparing
// them as double gives the same truth.
template <class TReal>
SC_VM_INLINE bool CompareReal(uint8_t Cmp, TReal l, TReal r) {
  switch (Cmp) {
    case scGreaterEqual: return l >= r;
    case scLessEqual: return l <= r;
    case scGreater: return l > r;
    case scLess: return l < r;
    case scNotEqual: return l != r;
    default: return l == r;
  }
}

// X := X op Y for two 32-bit integers of one type (Unsigned: Cardinal),
// wrapping, as DoCalc computes it; false, with X unchanged, for a division by
// zero and an unknown operator.
SC_VM_INLINE bool CalcInt32(uint32_t& X, uint32_t Y, uint8_t Op, bool Unsigned) {
  switch (Op) {
    case scAdd: X += Y; return true;
    case scSubtract: X -= Y; return true;
    case scMultiply: X *= Y; return true;
    case scDivide:
    case scMod:
      if (Y == 0) return false;
      if (Unsigned) {
        X = Op == scDivide ? X / Y : X % Y;
      } else if (Y == 0xFFFFFFFFu) {
        X = Op == scDivide ? 0u - X : 0u;  // also the most negative value: wraps
      } else {
        const int32_t sx = static_cast<int32_t>(X), sy = static_cast<int32_t>(Y);
        X = static_cast<uint32_t>(Op == scDivide ? sx / sy : sx % sy);
      }
      return true;
    case scShl: X <<= (Y & 31); return true;
    case scShr: X >>= (Y & 31); return true;
    case scAnd: X &= Y; return true;
    case scOr: X |= Y; return true;
    case scXor: X ^= Y; return true;
    default: return false;
  }
}

// D := D op A for the common operand types, computed exactly as DoCalc computes
// them (32-bit integers wrapping, reals in long double and rounded to D's
// type). False, with D unchanged, for anything else and for a division by
// zero: the caller then takes DoCalc or the byte loop.
SC_VM_INLINE bool FastCalc(TScVariant* D, const TScVariant* A, uint8_t Op) {
  const uint8_t db = D->FType->BaseType;
  const uint8_t ab = A->FType->BaseType;
  if (db == ab && (db == btS32 || db == btU32)) return CalcInt32(D->tu32, A->tu32, Op, db == btU32);
  // Other 8- to 32-bit integers: DoCalc widens both to 32 bits (signed ones
  // with their sign) and cuts the result to the destination's width.
  if (IsSmallInt(db) && IsSmallInt(ab) && Op != scDivide && Op != scMod && Op <= scXor) {
    uint32_t x = SmallIntValue(D);
    CalcWord(x, SmallIntValue(A), Op);
    StoreSmallInt(D, db, x);
    return true;
  }
  if (IsRealBase(db) && (IsRealBase(ab) || ab == btS32) && Op <= scDivide) return CalcReal(D, db, RealValue(A, ab), Op);
  return false;
}

// Whether the N bytes at A and B are the same. Texts of a few bytes (names,
// keys) are compared with two overlapping word loads inside the N bytes
// instead of a library call.
SC_VM_INLINE bool SameBytes(const char* A, const char* B, size_t N) {
  if (N >= 8 && N <= 16) {
    uint64_t a0, b0, a1, b1;
    std::memcpy(&a0, A, 8);
    std::memcpy(&b0, B, 8);
    std::memcpy(&a1, A + N - 8, 8);
    std::memcpy(&b1, B + N - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (N >= 4 && N < 8) {
    uint32_t a0, b0, a1, b1;
    std::memcpy(&a0, A, 4);
    std::memcpy(&b0, B, 4);
    std::memcpy(&a1, A + N - 4, 4);
    std::memcpy(&b1, B + N - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (N < 4) {
    for (size_t i = 0; i < N; ++i)
      if (A[i] != B[i]) return false;
    return true;
  }
  return std::memcmp(A, B, N) == 0;
}

// The truth of L cmp R (scGreaterEqual .. scEqual) for the common operand
// types, as DoBooleanCalc finds it: 32-bit integers, reals against reals or
// 32-bit integers, two texts (String or PChar, compared byte by byte as
// unsigned characters, a prefix below the longer text). False for any other
// pair.
SC_VM_INLINE bool FastCompare(const TScVariant* L, const TScVariant* R, uint8_t Cmp, bool& V) {
  const uint8_t lb = L->FType->BaseType;
  const uint8_t rb = R->FType->BaseType;
  if (lb == btS32 && rb == btS32) {
    V = CompareS32(Cmp, L->ts32, R->ts32);
    return true;
  }
  if (IsRealBase(lb) && (IsRealBase(rb) || rb == btS32)) {
    V = CompareReal(Cmp, RealValue(L, lb), RealValue(R, rb));
    return true;
  }
  if ((lb == btString || lb == btPChar) && (rb == btString || rb == btPChar)) {
    const std::string_view l(L->tstring), r(R->tstring);
    // Long texts have their reading to pay: the byte loop compares them.
    if (l.size() >= kScPaidCompareChars && r.size() >= kScPaidCompareChars) return false;
    // Unequal lengths are unequal texts without a look at the bytes.
    if (Cmp == scEqual || Cmp == scNotEqual)
      V = (l.size() == r.size() && SameBytes(l.data(), r.data(), l.size())) == (Cmp == scEqual);
    else
      V = CompareReal(Cmp, l, r);
    return true;
  }
  return false;
}

// Reads the inline value of a constant of type T at Code[Pos] into K (value and
// type) and moves Pos past it. Answers ErNoError, erInvalidType for a type
// without an inline form, or ErOutOfRange when bytes are missing (Pos is then
// past a text's length when that was there).
SC_VM_INLINE uint8_t ReadInlineConstant(const uint8_t* Code, uint32_t Len, uint32_t& Pos, TScTypeRec* T,
                                        TScVariant& K) {
  const int width = ScInlineConstantWidth(T->BaseType);
  if (width < 0) return erInvalidType;
  if (width == 0) {
    uint32_t n;
    if (Len - Pos < 4) return ErOutOfRange;
    std::memcpy(&n, Code + Pos, 4);
    Pos += 4;
    if (Len - Pos < n) return ErOutOfRange;
    K.tstring.assign(reinterpret_cast<const char*>(Code + Pos), n);
    Pos += n;
    K.FType = T;
    return ErNoError;
  }
  if (Len - Pos < static_cast<uint32_t>(width)) return ErOutOfRange;
  K.tRaw[0] = K.tRaw[1] = 0;
  if (width == kScExtendedSize) K.textended = ScExtendedFromBytes(reinterpret_cast<const char*>(Code + Pos));
  else std::memcpy(&K.tRaw[0], Code + Pos, static_cast<size_t>(width));
  Pos += static_cast<uint32_t>(width);
  K.FType = T;
  return ErNoError;
}

}  // namespace scvm
