#pragma once
// Pieces the two instruction loops of the executer share: the byte loop
// (exec.cpp), which reads every instruction from its bytes and is the reference
// for every result, error and position, and the step loop (exec_steps.cpp), which
// runs blocks decoded once into steps. Internal to src/script/vm.
#include <cstdint>

#include <cstring>

#include "script/bytecode/base_types.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"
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
inline uint32_t SmallIntValue(const TScVariant* p) {
  switch (p->FType->BaseType) {
    case btU8: return p->tu8;
    case btS8: return static_cast<uint32_t>(static_cast<int32_t>(p->tS8));
    case btU16: return p->tu16;
    case btS16: return static_cast<uint32_t>(static_cast<int32_t>(p->ts16));
    default: return p->tu32;
  }
}

// Scalar types whose whole value lives in the cell's value words.
inline bool IsPlainScalar(uint8_t b) { return (b >= btU8 && b <= btExtended) || b == btS64; }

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
