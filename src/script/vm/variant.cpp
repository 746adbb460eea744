/*
 * Creates, copies, converts and releases the cells that hold script values, and does arithmetic
 * and comparisons on them. CreateVariant and ChangeVariantType give a typed cell its zero value;
 * DisposeVariant drops a reference or releases what the cell owns before the pool takes it back.
 * SetVariantValue converts to the destination's type and recurses through records, arrays and
 * Variants, building copies apart so that a failure leaves the old value. DoCalc and DoBooleanCalc
 * let the left operand's type decide how the right one is read. Failures come back as error codes
 * or cleared flags, not exceptions.
 */
#include "script/vm/variant.h"

#include <string_view>

#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"

namespace {

// Makes all the fields or none: when one cell cannot be had, those already made are released and
// P->trecord is not touched. A field of type Variant gets its nested cell on the way, since
// CreateVariant runs InitValue for it.
bool InitRecord(TScVariantMemoryManager* MM, TScVariant* P) {
  auto* rec = new TValueRecord();
  rec->Items.reserve(P->FType->Ext.size());
  for (TScTypeRec* field : P->FType->Ext) {
    TScVariant* cell = CreateVariant(MM, field);
    if (cell == nullptr) {
      FreePScVariantList(MM, rec->Items);
      delete rec;
      return false;
    }
    rec->Items.push_back(cell);
  }
  P->trecord = rec;
  return true;
}

// Gives a cell that already has its type the zero value of that type.
bool InitValue(TScVariantMemoryManager* MM, TScVariant* P) {
  switch (P->FType->BaseType) {
    case btRecord:
      return InitRecord(MM, P);
    // A Variant needs a nested cell even while empty, because AssignVariant follows tvariant
    // without a null test.
    case btVariant:
      P->tvariant = MM->Alloc();
      return P->tvariant != nullptr;
    // Nothing to build for the other types. Their zero value is the zeroed tRaw and empty tstring
    // with which the cell must arrive, the state FreeContents leaves.
    default:
      return true;
  }
}

// Null is a normal argument here: an empty array has no TValueRecord.
void FreeValueRecord(TScVariantMemoryManager* MM, TValueRecord* Rec) {
  if (Rec == nullptr) return;
  FreePScVariantList(MM, Rec->Items);
  delete Rec;
}

// Releases what the cell's value owns and leaves a zero value without type.
void FreeContents(TScVariantMemoryManager* MM, TScVariant* P) {
  if (P->FType != nullptr) {
    switch (P->FType->BaseType) {
      case btRecord:
      // Arrays can share the record's path because tArray and trecord are the same union storage
      // with the same pointer type.
      case btArray:
        FreeValueRecord(MM, P->trecord);
        break;
      case btString:
      case btPChar:
        // Swapping with a temporary gives the text's buffer back at once; clear() could keep its
        // capacity in a cell that sits in the pool.
        std::string().swap(P->tstring);
        break;
      case btResourcePointer:
        // The callback gets the cell while its type and res are still filled in; they are wiped
        // only after the switch.
        if (P->res.tResourceFreeProc != nullptr) P->res.tResourceFreeProc(vrfFree, P, nullptr);
        break;
      case btVariant:
        DisposeVariant(MM, P->tvariant);
        break;
      case btPointer:
        // A pointer holds one reference on its target; give it back, so a target
        // whose owner already released it does not stay behind for good.
        DisposeVariant(MM, P->tPointer);
        break;
      default:
        break;
    }
  }
  // With type and value gone, a second release of the same cell finds nothing to free, and
  // InitValue can build on it.
  P->FType = nullptr;
  P->tRaw[0] = P->tRaw[1] = P->tRaw[2] = 0;
}

bool IsText(uint8_t B) { return B == btString || B == btPChar; }

}  // namespace

TScVariant* CreateVariant(TScVariantMemoryManager* MM, TScTypeRec* Type) {
  if (Type == nullptr) return nullptr;
  TScVariant* p = MM->Alloc();
  if (p == nullptr) return nullptr;
  // The type must be in place first, since InitValue chooses what to build from P->FType.
  p->FType = Type;
  if (!InitValue(MM, p)) {
    // A failed InitValue has left nothing owned by the cell, so it goes straight back to the pool
    // without DisposeVariant.
    p->FType = nullptr;
    MM->Free(p);
    return nullptr;
  }
  return p;
}

void DisposeVariant(TScVariantMemoryManager* MM, TScVariant* P) {
  // A chain of pointers is walked in a loop, not by recursion: a script can make
  // one as long as its stack.
  while (P != nullptr) {
    // RefCount counts holders beyond the first: with a count of 2, two calls only lower it and the
    // third releases the cell.
    if (P->RefCount > 0) {
      --P->RefCount;
      return;
    }
    // The target is detached before FreeContents runs, so its btPointer case sees null and does
    // not recurse. The next turn of the loop then drops that one reference, and frees the target
    // only if it was the last.
    TScVariant* next = nullptr;
    if (P->FType != nullptr && P->FType->BaseType == btPointer) {
      next = P->tPointer;
      P->tPointer = nullptr;
    }
    FreeContents(MM, P);
    MM->Free(P);
    P = next;
  }
}

// On success the cell keeps its address and RefCount, so other holders see the new type and zero
// value. After false the cell is back in the pool and the caller must no longer use P.
bool ChangeVariantType(TScVariantMemoryManager* MM, TScVariant* P, TScTypeRec* Type) {
  FreeContents(MM, P);
  P->FType = Type;
  if (Type == nullptr) return true;
  if (!InitValue(MM, P)) {
    P->FType = nullptr;
    P->RefCount = 0;
    MM->Free(P);
    return false;
  }
  return true;
}

void FreePScVariantList(TScVariantMemoryManager* MM, TScVariantList& List) {
  // Each entry loses one reference, so a cell that is also held elsewhere outlives the list. Null
  // entries are skipped by DisposeVariant.
  for (size_t i = List.size(); i > 0; --i) DisposeVariant(MM, List[i - 1]);
  List.clear();
}

// Reads the low 32 bits of an integer. Signed values are widened with their sign first, so S8 -1
// gives 0xFFFFFFFF, and an S64 loses its upper half. Text of exactly one character counts as its
// code; empty or longer text clears OK.
uint32_t GetUInt(const TScVariant* P, bool& OK) {
  OK = true;
  switch (P->BaseType()) {
    case btU8: return P->tu8;
    case btS8: return static_cast<uint32_t>(static_cast<int32_t>(P->tS8));
    case btU16: return P->tu16;
    case btS16: return static_cast<uint32_t>(static_cast<int32_t>(P->ts16));
    case btU32: return P->tu32;
    case btS32: return static_cast<uint32_t>(P->ts32);
    case btS64: return static_cast<uint32_t>(static_cast<uint64_t>(P->ts64));
    case btString:
      // The cast keeps character codes in 0 to 255, where a signed char would turn 0xFF into -1.
      if (P->tstring.size() == 1) return static_cast<uint8_t>(P->tstring[0]);
      break;
    default: break;
  }
  OK = false;
  return 0;
}

// Same bits as GetUInt, read as signed: a U32 of 4294967295 comes back as -1.
int32_t GetInt(const TScVariant* P, bool& OK) { return static_cast<int32_t>(GetUInt(P, OK)); }

// Widens by value instead of by bits, so U32 4000000000 stays positive and S32 -1 stays -1.
int64_t GetInt64(const TScVariant* P, bool& OK) {
  OK = true;
  switch (P->BaseType()) {
    case btU8: return P->tu8;
    case btS8: return P->tS8;
    case btU16: return P->tu16;
    case btS16: return P->ts16;
    case btU32: return P->tu32;
    case btS32: return P->ts32;
    case btS64: return P->ts64;
    case btString:
      if (P->tstring.size() == 1) return static_cast<uint8_t>(P->tstring[0]);
      break;
    default: break;
  }
  OK = false;
  return 0;
}

// S64 and text are not accepted as real numbers, so assigning one to a Single, Double or Extended
// ends in ErTypeMismatch.
long double GetReal(const TScVariant* P, bool& OK) {
  OK = true;
  switch (P->BaseType()) {
    case btU8: return P->tu8;
    case btS8: return P->tS8;
    case btU16: return P->tu16;
    case btS16: return P->ts16;
    case btU32: return P->tu32;
    case btS32: return P->ts32;
    case btSingle: return P->tsingle;
    case btDouble: return P->tdouble;
    case btExtended: return P->textended;
    default: break;
  }
  OK = false;
  return 0;
}

// An 8-bit number is taken as a character code: U8 65 appends "A", not "65". Wider integers are
// refused and Out stays unchanged.
bool AppendString(const TScVariant* P, std::string& Out) {
  switch (P->BaseType()) {
    case btU8: Out.push_back(static_cast<char>(P->tu8)); return true;
    case btS8: Out.push_back(static_cast<char>(P->tS8)); return true;
    case btString:
    case btPChar: Out += P->tstring; return true;
    default: return false;
  }
}

std::string GetString(const TScVariant* P, bool& OK) {
  std::string s;
  OK = AppendString(P, s);
  return s;
}

namespace {

// Deep copy for records and arrays. The number of elements and their types come from the source;
// Dest's own type is not consulted. Dest changes only after the whole copy has succeeded.
uint8_t CopyElements(TScVariantMemoryManager* MM, TScVariant* Dest, const TScVariant* Src) {
  uint8_t sb = Src->BaseType();
  if (sb != btRecord && sb != btArray) return ErTypeMismatch;
  if (Dest == Src) return ErNoError;
  // The copy is built before the old elements go, so a source that lives inside
  // the destination is still intact while it is read.
  TValueRecord* copy = nullptr;
  const TValueRecord* from = Src->trecord;
  // An empty source leaves copy null, which is how an empty array is stored.
  if (from != nullptr && !from->Items.empty()) {
    copy = new TValueRecord();
    copy->Items.reserve(from->Items.size());
    for (TScVariant* item : from->Items) {
      TScVariant* cell = CreateVariant(MM, item->FType);
      uint8_t err = cell == nullptr ? static_cast<uint8_t>(erInvalidType) : SetVariantValue(MM, cell, item);
      if (err != ErNoError) {
        // Covers both failures: cell is null if it could not be made, and DisposeVariant ignores
        // null.
        DisposeVariant(MM, cell);
        FreeValueRecord(MM, copy);
        return err;
      }
      copy->Items.push_back(cell);
    }
  }
  FreeValueRecord(MM, Dest->trecord);
  Dest->trecord = copy;
  return ErNoError;
}

uint8_t AssignVariant(TScVariantMemoryManager* MM, TScVariant* Dest, const TScVariant* Src) {
  const TScVariant* s = Src;
  // A Variant source is unwrapped so that Variants do not nest: assigning one that holds S32 5
  // stores an S32 cell, not a Variant inside a Variant.
  if (s->BaseType() == btVariant) s = s->tvariant;
  // True when a Variant is assigned to itself or receives its own nested cell; there is nothing to
  // copy.
  if (s == Dest->tvariant) return ErNoError;
  // The new nested value is made apart and swapped in, for the same reason as above.
  TScVariant* cell = s->FType != nullptr ? CreateVariant(MM, s->FType) : MM->Alloc();
  if (cell == nullptr) return erInvalidType;
  // An empty Variant has a nested cell without type. The bare cell from the pool is then already
  // the full copy, and SetVariantValue would refuse it for lacking a type.
  if (s->FType != nullptr) {
    uint8_t err = SetVariantValue(MM, cell, s);
    if (err != ErNoError) {
      DisposeVariant(MM, cell);
      return err;
    }
  }
  TScVariant* old = Dest->tvariant;
  Dest->tvariant = cell;
  DisposeVariant(MM, old);
  return ErNoError;
}

}  // namespace

// A Variant source is unwrapped only when the destination is a Variant too; for other destinations
// the readers refuse it, so the caller must pass the nested cell. Cases that convert through a
// reader leave by break, and ok decides the answer at the end.
uint8_t SetVariantValue(TScVariantMemoryManager* MM, TScVariant* Dest, const TScVariant* Src) {
  if (Dest == nullptr || Src == nullptr || Dest->FType == nullptr) return ErTypeMismatch;
  bool ok;
  switch (Dest->FType->BaseType) {
    case btU8: case btS8: case btU16: case btS16: case btU32: case btS32: {
      // Signed and unsigned reads give the same 32 bits; the cut keeps the low ones.
      uint32_t v = GetUInt(Src, ok);
      if (!ok) break;
      uint8_t b = Dest->FType->BaseType;
      // Relies on the order of the type codes, 8-bit before 16-bit before 32-bit. The unsigned
      // member serves the signed type as well, since they share storage: S32 300 stored in a U8
      // gives 44, and U16 65535 stored in an S8 gives -1.
      if (b <= btS8) Dest->tu8 = static_cast<uint8_t>(v);
      else if (b <= btS16) Dest->tu16 = static_cast<uint16_t>(v);
      else Dest->tu32 = v;
      break;
    }
    case btSingle: {
      long double v = GetReal(Src, ok);
      if (ok) Dest->tsingle = static_cast<float>(v);
      break;
    }
    case btDouble: {
      long double v = GetReal(Src, ok);
      if (ok) Dest->tdouble = static_cast<double>(v);
      break;
    }
    case btExtended: {
      long double v = GetReal(Src, ok);
      if (ok) Dest->textended = v;
      break;
    }
    case btString:
    case btPChar:
      if (Dest == Src) return ErNoError;
      if (IsText(Src->BaseType())) {
        Dest->tstring = Src->tstring;
        return ErNoError;
      }
      {
        // AppendString adds to what it is given, so the text is built apart and then replaces the
        // old one.
        std::string s;
        ok = AppendString(Src, s);
        if (ok) Dest->tstring.swap(s);
      }
      break;
    case btS64: {
      int64_t v = GetInt64(Src, ok);
      if (ok) Dest->ts64 = v;
      break;
    }
    case btRecord:
    case btArray:
      return CopyElements(MM, Dest, Src);
    case btResourcePointer:
      if (Src->BaseType() != btResourcePointer) return ErTypeMismatch;
      // How the resource is shared is left to its own callback, which fills Dest. A source without
      // a callback makes Dest an empty resource instead of copying the bare pointers.
      if (Src->res.tResourceFreeProc != nullptr) {
        Src->res.tResourceFreeProc(vrfDuplicate, const_cast<TScVariant*>(Src), Dest);
      } else {
        Dest->res.tResourceP1 = nullptr;
        Dest->res.tResourceP2 = nullptr;
        Dest->res.tResourceFreeProc = nullptr;
      }
      return ErNoError;
    case btVariant:
      return AssignVariant(MM, Dest, Src);
    default:
      return ErTypeMismatch;
  }
  return ok ? ErNoError : ErTypeMismatch;
}

namespace {

// 8-, 16- and 32-bit integer arithmetic in 32 bits; the caller cuts the result
// to the destination's width. Everything that can overflow is done unsigned.
template <bool Signed>
uint8_t CalcInt32(uint32_t& D, uint32_t S, uint8_t Op) {
  switch (Op) {
    case scAdd: D += S; break;
    case scSubtract: D -= S; break;
    case scMultiply: D *= S; break;
    case scDivide:
    case scMod:
      if (S == 0) return ErDivideByZero;
      // Signedness matters only for division and remainder; the other operators give the same 32
      // bits either way. Signed results round toward zero: -7 divided by 2 is -3, remainder -1.
      if constexpr (Signed) {
        int32_t d = static_cast<int32_t>(D), s = static_cast<int32_t>(S);
        if (s == -1) D = Op == scDivide ? 0u - D : 0u;  // also the most negative value: wraps
        else D = static_cast<uint32_t>(Op == scDivide ? d / s : d % s);
      } else {
        D = Op == scDivide ? D / S : D % S;
      }
      break;
    // C++ leaves shifts by 32 or more undefined, so only the low five bits of the count are used:
    // a count of 33 shifts by 1. CalcInt64 differs and gives 0 for counts that are too large.
    case scShl: D <<= (S & 31); break;
    // For example, S8 -128 shifted right by 1 goes from 0xFFFFFF80 to 0x7FFFFFC0, and the caller's
    // cut to 8 bits leaves -64.
    case scShr:
      // Zero fill: a signed 8- or 16-bit value was widened with its sign, so its
      // upper bits take part as the 32-bit value they are.
      D >>= (S & 31);
      break;
    case scAnd: D &= S; break;
    case scOr: D |= S; break;
    case scXor: D ^= S; break;
  }
  return ErNoError;
}

uint8_t CalcInt64(int64_t& Dest, int64_t Src, uint8_t Op) {
  uint64_t d = static_cast<uint64_t>(Dest), s = static_cast<uint64_t>(Src);
  switch (Op) {
    case scAdd: d += s; break;
    case scSubtract: d -= s; break;
    case scMultiply: d *= s; break;
    case scDivide:
    case scMod:
      if (Src == 0) return ErDivideByZero;
      // Dividing the most negative value by -1 overflows, which C++ leaves undefined; negating it
      // unsigned gives the same value back, and the remainder is 0.
      if (Src == -1) d = Op == scDivide ? 0u - d : 0u;
      else d = static_cast<uint64_t>(Op == scDivide ? Dest / Src : Dest % Src);
      break;
    // Counts of 64 and more (and negative ones, read unsigned) shift everything out.
    case scShl: d = s >= 64 ? 0 : d << s; break;
    case scShr: d = s >= 64 ? 0 : d >> s; break;
    case scAnd: d &= s; break;
    case scOr: d |= s; break;
    case scXor: d ^= s; break;
  }
  Dest = static_cast<int64_t>(d);
  return ErNoError;
}

uint8_t CalcReal(long double& D, long double S, uint8_t Op) {
  switch (Op) {
    case scAdd: D += S; return ErNoError;
    case scSubtract: D -= S; return ErNoError;
    case scMultiply: D *= S; return ErNoError;
    case scDivide:
      // Reported as an error, as for integers, instead of producing an infinity or NaN.
      if (S == 0) return ErDivideByZero;
      D /= S;
      return ErNoError;
    default:
      return ErTypeMismatch;
  }
}

}  // namespace

// The destination's type picks the arithmetic and the source is converted to it, so an S32
// destination refuses a Double source. Dest keeps its value whenever an error is returned.
uint8_t DoCalc(TScVariant* Dest, const TScVariant* Src, uint8_t Op) {
  // Must come first: CalcInt32 and CalcInt64 have no default case and would report success for an
  // unknown operator.
  if (Op > scXor) return erInvalidOpcodeParameter;
  bool ok;
  switch (Dest->BaseType()) {
    case btU8: case btU16: case btU32: {
      uint32_t s = GetUInt(Src, ok);
      if (!ok) return ErTypeMismatch;
      uint8_t b = Dest->FType->BaseType;
      uint32_t d = b == btU8 ? Dest->tu8 : b == btU16 ? Dest->tu16 : Dest->tu32;
      uint8_t err = CalcInt32<false>(d, s, Op);
      if (err != ErNoError) return err;
      // The cut makes narrow types wrap: U8 250 plus 10 is 260 in 32 bits and is stored as 4.
      if (b == btU8) Dest->tu8 = static_cast<uint8_t>(d);
      else if (b == btU16) Dest->tu16 = static_cast<uint16_t>(d);
      else Dest->tu32 = d;
      return ErNoError;
    }
    case btS8: case btS16: case btS32: {
      uint32_t s = static_cast<uint32_t>(GetInt(Src, ok));
      if (!ok) return ErTypeMismatch;
      uint8_t b = Dest->FType->BaseType;
      uint32_t d = static_cast<uint32_t>(b == btS8 ? Dest->tS8 : b == btS16 ? Dest->ts16 : Dest->ts32);
      uint8_t err = CalcInt32<true>(d, s, Op);
      if (err != ErNoError) return err;
      if (b == btS8) Dest->tS8 = static_cast<int8_t>(static_cast<uint8_t>(d));
      else if (b == btS16) Dest->ts16 = static_cast<int16_t>(static_cast<uint16_t>(d));
      else Dest->ts32 = static_cast<int32_t>(d);
      return ErNoError;
    }
    case btS64: {
      int64_t s = GetInt64(Src, ok);
      if (!ok) return ErTypeMismatch;
      return CalcInt64(Dest->ts64, s, Op);
    }
    case btSingle: case btDouble: case btExtended: {
      // Real numbers take the operators up to scDivide in code order; remainder, shifts and bit
      // operators are refused.
      if (Op > scDivide) return ErTypeMismatch;
      long double s = GetReal(Src, ok);
      if (!ok) return ErTypeMismatch;
      uint8_t b = Dest->FType->BaseType;
      long double d = b == btSingle ? Dest->tsingle : b == btDouble ? Dest->tdouble : Dest->textended;
      uint8_t err = CalcReal(d, s, Op);
      if (err != ErNoError) return err;
      if (b == btSingle) Dest->tsingle = static_cast<float>(d);
      else if (b == btDouble) Dest->tdouble = static_cast<double>(d);
      else Dest->textended = d;
      return ErNoError;
    }
    case btString: case btPChar: {
      if (Op != scAdd) return ErTypeMismatch;
      uint8_t sb = Src->BaseType();
      // A U8 or S8 source adds one character. Other non-text sources also get 1 here, but the next
      // test turns them away.
      size_t add = IsText(sb) ? Src->tstring.size() : 1;
      if (sb != btU8 && sb != btS8 && !IsText(sb)) return ErTypeMismatch;
      // Tested before anything is appended, so an oversized result leaves the text as it was. A
      // length of exactly kScMaxStringLength is still allowed.
      if (Dest->tstring.size() + add > kScMaxStringLength) return erOutOfMemory;
      if (Src == Dest) Dest->tstring.append(std::string(Dest->tstring));
      else AppendString(Src, Dest->tstring);
      return ErNoError;
    }
    default:
      return ErTypeMismatch;
  }
}

namespace {
// The default case is equality, since DoBooleanCalc has already refused codes above scEqual. With
// a NaN operand, only scNotEqual is true.
template <class T>
bool Compare(T L, T R, uint8_t Cmp) {
  switch (Cmp) {
    case scGreaterEqual: return L >= R;
    case scLessEqual: return L <= R;
    case scGreater: return L > R;
    case scLess: return L < R;
    case scNotEqual: return L != R;
    default: return L == R;
  }
}
}  // namespace

// Left's type decides the comparison and Right is read as that type, so operand order can matter:
// S32 -1 on the left equals U32 4294967295, which GetInt reads as -1. The result is computed
// before Dest is written, so Dest may be one of the operands.
uint8_t DoBooleanCalc(TScVariant* Dest, const TScVariant* Left, const TScVariant* Right, uint8_t Cmp) {
  if (Cmp > scEqual) return erInvalidOpcodeParameter;
  bool ok = true, r;
  switch (Left->BaseType()) {
    case btU8:
      // Compared as a one-character text, since GetUInt would refuse longer text: 65 against "AB"
      // compares "A" with "AB" and is less.
      if (IsText(Right->BaseType())) {
        char c = static_cast<char>(Left->tu8);
        r = Compare(std::string_view(&c, 1), std::string_view(Right->tstring), Cmp);
      } else {
        r = Compare<uint32_t>(Left->tu8, GetUInt(Right, ok), Cmp);
      }
      break;
    case btS8: r = Compare<int32_t>(Left->tS8, GetInt(Right, ok), Cmp); break;
    case btS16: r = Compare<int32_t>(Left->ts16, GetInt(Right, ok), Cmp); break;
    case btS32: r = Compare<int32_t>(Left->ts32, GetInt(Right, ok), Cmp); break;
    case btU16: r = Compare<uint32_t>(Left->tu16, GetUInt(Right, ok), Cmp); break;
    case btU32: r = Compare<uint32_t>(Left->tu32, GetUInt(Right, ok), Cmp); break;
    case btSingle: r = Compare<long double>(Left->tsingle, GetReal(Right, ok), Cmp); break;
    case btDouble: r = Compare<long double>(Left->tdouble, GetReal(Right, ok), Cmp); break;
    case btExtended: r = Compare<long double>(Left->textended, GetReal(Right, ok), Cmp); break;
    case btString:
    case btPChar:
      if (IsText(Right->BaseType())) {
        // Text is ordered by unsigned byte values, not by locale: "Z" comes before "a", and a
        // shorter text before a longer one that starts with it.
        r = Compare(std::string_view(Left->tstring), std::string_view(Right->tstring), Cmp);
      } else {
        std::string s;
        ok = AppendString(Right, s);
        r = Compare(std::string_view(Left->tstring), std::string_view(s), Cmp);
      }
      break;
    case btS64: r = Compare<int64_t>(Left->ts64, GetInt64(Right, ok), Cmp); break;
    default: return ErTypeMismatch;
  }
  // A failed read still went through Compare with a placeholder value; that result is dropped
  // here.
  if (!ok) return ErTypeMismatch;
  switch (Dest->BaseType()) {
    case btU8: case btS8: Dest->tu8 = r ? 1 : 0; return ErNoError;
    case btU16: case btS16: Dest->tu16 = r ? 1 : 0; return ErNoError;
    case btU32: case btS32: Dest->tu32 = r ? 1 : 0; return ErNoError;
    default: return ErTypeMismatch;
  }
}

namespace {
// A caller's index that wrapped below zero becomes a huge unsigned number and so also answers
// null.
TScVariant* Slot(const TScVariantList& Stack, uint32_t Index) { return Index < Stack.size() ? Stack[Index] : nullptr; }
}  // namespace

// A missing cell, an unreadable type and a real zero all give 0. Negative values arrive as their
// 32-bit pattern, to be cast by the caller.
uint32_t ScStackGetInt(const TScVariantList& Stack, uint32_t Index) {
  TScVariant* p = Slot(Stack, Index);
  if (p == nullptr) return 0;
  bool ok;
  uint32_t v = GetUInt(p, ok);
  return ok ? v : 0;
}

// Stores by the cell's own width: 300 in a U8 cell becomes 44, and an S64 cell receives the value
// with its sign. A String cell becomes the single character with that code; real cells stay
// unchanged.
void ScStackSetInt(TScVariantList& Stack, uint32_t Index, int32_t V) {
  TScVariant* p = Slot(Stack, Index);
  if (p == nullptr) return;
  switch (p->BaseType()) {
    case btU8: case btS8: p->tu8 = static_cast<uint8_t>(V); break;
    case btU16: case btS16: p->tu16 = static_cast<uint16_t>(V); break;
    case btU32: case btS32: p->ts32 = V; break;
    case btS64: p->ts64 = V; break;
    case btString: p->tstring.assign(1, static_cast<char>(V)); break;
    default: break;
  }
}

void ScStackGetString(const TScVariantList& Stack, uint32_t Index, std::string& S) {
  TScVariant* p = Slot(Stack, Index);
  if (p != nullptr && p->BaseType() == btString) S = p->tstring;
}

void ScStackSetString(TScVariantList& Stack, uint32_t Index, const std::string& S) {
  TScVariant* p = Slot(Stack, Index);
  if (p != nullptr && p->BaseType() == btString) p->tstring = S;
}

// Unlike GetReal, this does not convert integers: an S32 cell holding 5 reads as 0.
long double ScStackGetReal(const TScVariantList& Stack, uint32_t Index) {
  TScVariant* p = Slot(Stack, Index);
  if (p == nullptr) return 0;
  switch (p->BaseType()) {
    case btSingle: return p->tsingle;
    case btDouble: return p->tdouble;
    case btExtended: return p->textended;
    default: return 0;
  }
}

// The value is rounded to the cell's precision; an integer cell is left as it was.
void ScStackSetReal(TScVariantList& Stack, uint32_t Index, long double V) {
  TScVariant* p = Slot(Stack, Index);
  if (p == nullptr) return;
  switch (p->BaseType()) {
    case btSingle: p->tsingle = static_cast<float>(V); break;
    case btDouble: p->tdouble = static_cast<double>(V); break;
    case btExtended: p->textended = V; break;
    default: break;
  }
}
