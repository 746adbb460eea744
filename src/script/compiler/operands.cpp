// Operand writing, stack temporaries, type lookups and compatibility, and the
// literal readers of the expression compiler.
#include <utility>

#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"
#include "script/compiler/literals.h"

namespace {
bool IsVariableKind(uint8_t K) {
  return K == vkVariable || K == vkPushedVariable || K == vkStackSlot || K == vkPreparedCopy ||
         K == vkReleasedStackSlot;
}

uint32_t SelectorCount(const TScValue* V) { return V->RecField != nullptr ? V->RecField->Count() : 0; }

TScRecField* Step(const TScValue* V, uint32_t I) { return V->RecField->ItemAs<TScRecField>(I); }

// A plain variable: kind 0, no selectors, no NOT or minus.
bool IsPlainVariable(const TScValue* V) {
  return V != nullptr && V->FType == vkVariable && SelectorCount(V) == 0 &&
         (V->Modifiers & (kScModNot | kScModMinus)) == 0;
}
}  // namespace

// ---------------------------------------------------------------- byte writers

void TScPascalCompiler::WriteCommand(uint8_t B) { FCurrProc->Data.push_back(static_cast<char>(B)); }

void TScPascalCompiler::WriteByte(uint8_t B) { FCurrProc->Data.push_back(static_cast<char>(B)); }

void TScPascalCompiler::WriteData(const void* Data, uint32_t Len) {
  FCurrProc->Data.append(static_cast<const char*>(Data), Len);
}

void TScPascalCompiler::WriteLong(uint32_t L) {
  const char b[4] = {static_cast<char>(L), static_cast<char>(L >> 8), static_cast<char>(L >> 16),
                     static_cast<char>(L >> 24)};
  FCurrProc->Data.append(b, 4);
}

void TScPascalCompiler::WriteVariant(const TScRVariant& V) {
  // A constant is the one operand whose size the source does not bound: one
  // that would take the code past the compile's size is left out, and the
  // statement compiler fails before the next statement.
  if (FCodeOverflow || CompileBytes() + V.Value.size() > kScMaxCompileBytes) {
    FCodeOverflow = true;
    return;
  }
  WriteLong(V.FType);
  if (UsedBase(V.FType) == btString) WriteLong(static_cast<uint32_t>(V.Value.size()));
  WriteData(V.Value.data(), static_cast<uint32_t>(V.Value.size()));
}

bool TScPascalCompiler::WriteOutRec(TScValue* V, bool AllowData) {
  if (V == nullptr) return false;
  if (IsVariableKind(V->FType)) {
    if (SelectorCount(V) == 0) {
      WriteByte(okVariable);
      WriteLong(V->Address);
      return true;
    }
    TScRecField* f = Step(V, 0);
    switch (f->FKind) {
      case 0:
      case 1:
        WriteByte(okElement);
        WriteLong(V->Address);
        WriteLong(f->FKind == 0 ? f->RecFieldNo : f->ArrayFieldNo);
        return true;
      case 2:
        if (f->ReadArrayFieldNoFrom == nullptr) return false;
        WriteByte(okElementByVar);
        WriteLong(V->Address);
        WriteLong(f->ReadArrayFieldNoFrom->Address);
        return true;
      case 3:
        if (f->ResultRec == nullptr) return false;
        WriteByte(okVariable);
        WriteLong(f->ResultRec->Address);
        return true;
      default:
        return false;
    }
  }
  if (V->FType == vkConstant && AllowData && V->FData != nullptr) {
    WriteByte(okConstant);
    WriteVariant(*V->FData);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- temporaries

TScValue* TScPascalCompiler::AllocStackReg2(uint32_t FType) {
  auto* pv = new TScProcVar;
  pv->VarType = FType;
  pv->Used = true;
  pv->CurrentlyUsed = true;
  pv->DeclarePosition = FParser->GetCurrTokenPos();
  FCurrProc->ProcVars.Add(pv);
  auto* v = new TScValue;
  v->FType = vkStackSlot;
  v->Address = kScStackBaseAddress + FCurrProc->ProcVars.Count();
  v->DPos = pv->DeclarePosition;
  return v;
}

TScValue* TScPascalCompiler::AllocStackReg(uint32_t FType) {
  TScValue* v = AllocStackReg2(FType);
  WriteCommand(opPushType);
  WriteLong(FType);
  return v;
}

void TScPascalCompiler::DisposeStackReg(TScValue* V) {
  uint32_t n = FCurrProc->ProcVars.Count();
  if (n > 0) {
    delete FCurrProc->ProcVars.ItemAs<TScProcVar>(n - 1);
    FCurrProc->ProcVars.Delete(n - 1);
  }
  DisposePValue(V);
  WriteCommand(opPop);
}

// ---------------------------------------------------------------- preparation

void TScPascalCompiler::InternalError(const char* Code) { MakeError("", ecInternalError, Code); }

bool TScPascalCompiler::WriteOp1(uint8_t Opcode, TScValue* Dest) {
  TScValue* d = Dest;
  const uint32_t type = GetTypeNo(Dest);
  if (!PreWriteOutRec(d, kScNoType)) return false;
  bool ok = true;
  // A variable with selectors and no prefix of its own comes back changed only
  // when its element is reached through a pointer temporary.
  const bool throughPointer = d != Dest && IsVariableKind(Dest->FType) && SelectorCount(Dest) > 0 &&
                              (Dest->Modifiers & (kScModNot | kScModMinus)) == 0;
  if (throughPointer) {
    // The element is reached through a pointer temporary, and the machine
    // changes the cell it is given in place: a NOT or minus on the pointer
    // would change the pointer, not the element. The element goes through a
    // temporary of its own type instead.
    TScValue* t = AllocStackReg(type);
    WriteCommand(opAssign);
    ok = WriteOutRec(t, false) && WriteOutRec(d, false);
    WriteCommand(Opcode);
    ok = WriteOutRec(t, false) && ok;
    WriteCommand(opAssign);
    ok = WriteOutRec(d, false) && WriteOutRec(t, false) && ok;
    DisposeStackReg(t);
  } else {
    WriteCommand(Opcode);
    ok = WriteOutRec(d, false);
  }
  AfterWriteOutRec(d);
  if (!ok) InternalError("00013");
  return ok;
}

void TScPascalCompiler::WriteModifierOps(uint8_t Modifiers, TScValue* Dest) {
  if ((Modifiers & kScModNot) != 0) WriteOp1(opBooleanNot, Dest);
  if ((Modifiers & kScModMinus) != 0) WriteOp1(opNegate, Dest);
}

// Points a pointer temporary at the element V's selectors reach, one step at a
// time. The machine drops a pointer's old target before it reads the new one, so
// a pointer is never re-pointed through itself: the first step is taken from the
// variable, and later steps alternate between two pointers. V itself is left as
// it is; it becomes the Replaced value of the prepared copies that stand for the
// pointers (the newest one names the pointer that reaches the element).
bool TScPascalCompiler::PrepareElementPointer(TScValue*& V) {
  const uint32_t pointerType = GetType(btPointer);
  TScValue* cur = nullptr;   // pointer holding the element reached so far
  TScValue* spare = nullptr; // the other pointer, once there are two
  TScValue* original = V;
  auto release = [&]() {
    if (spare != nullptr && cur != nullptr) {
      // newest first
      TScValue* newer = cur->Address > spare->Address ? cur : spare;
      TScValue* older = newer == cur ? spare : cur;
      DisposeStackReg(newer);
      DisposeStackReg(older);
    } else if (cur != nullptr) {
      DisposeStackReg(cur);
    }
  };
  for (uint32_t i = 0; i < SelectorCount(original); ++i) {
    TScRecField* f = Step(original, i);
    if (f->FKind > 2) {
      release();
      InternalError("00013");
      return false;
    }
    TScValue* target = cur;
    if (cur == nullptr) {
      cur = AllocStackReg(pointerType);
    } else if (spare == nullptr) {
      spare = AllocStackReg(pointerType);
    }
    TScValue* dest = target == nullptr ? cur : spare;
    const uint32_t base = target == nullptr ? original->Address : target->Address;
    TScValue* idx = nullptr;
    if (f->FKind == 2) {
      idx = AllocStackReg(GetType(btU32));
      if (!WriteCalculation(f->ReadArrayFieldNoFrom, idx)) {
        DisposeStackReg(idx);
        release();
        return false;
      }
    }
    WriteCommand(opSetPointer);
    WriteByte(okVariable);
    WriteLong(dest->Address);
    if (idx != nullptr) {
      WriteByte(okElementByVar);
      WriteLong(base);
      WriteLong(idx->Address);
      DisposeStackReg(idx);
    } else {
      WriteByte(okElement);
      WriteLong(base);
      WriteLong(f->FKind == 0 ? f->RecFieldNo : f->ArrayFieldNo);
    }
    if (target != nullptr) std::swap(cur, spare);
  }
  if (cur == nullptr) return true;  // no selectors: nothing to point at
  // Two prepared copies when two pointers exist: the outer one stands for the
  // pointer that reaches the element; releasing them pops both.
  TScValue* inner = spare != nullptr ? spare : cur;
  inner->FType = vkPreparedCopy;
  inner->Replaced = original;
  V = inner;
  if (spare != nullptr) {
    cur->FType = vkPreparedCopy;
    cur->Replaced = inner;
    V = cur;
  }
  return true;
}

bool TScPascalCompiler::PreWriteOutRec(TScValue*& V, uint32_t FArrType) {
  if (V == nullptr) return false;
  const uint8_t prefix = V->Modifiers & (kScModNot | kScModMinus);
  switch (V->FType) {
    case vkArrayConstructor: {
      if (FArrType == kScNoType || UsedBase(FArrType) != btArray) {
        MakeError("", ecTypeMismatch, "")->Position = V->DPos;
        return false;
      }
      uint32_t setLength = FindProc("SETARRAYLENGTH");
      if (setLength == kScNoType) {
        MakeError("", ecUnknownIdentifier, "SETARRAYLENGTH");
        return false;
      }
      TScValue* t = AllocStackReg(FArrType);
      const uint32_t s32 = GetType(btS32);
      TScValue* l = AllocStackReg(s32);
      const uint32_t count = V->ArrayItems != nullptr ? V->ArrayItems->Count() : 0;
      WriteCommand(opAssign);
      WriteOutRec(l, false);
      TScRVariant n;
      n.FType = s32;
      for (int i = 0; i < 4; ++i) n.Value.push_back(static_cast<char>(count >> (8 * i)));
      WriteByte(okConstant);
      WriteVariant(n);
      WriteCommand(opPushVar);
      WriteOutRec(t, false);
      WriteCommand(opCall);
      WriteLong(setLength);
      WriteCommand(opPop);
      DisposeStackReg(l);
      const uint32_t elementType = static_cast<uint32_t>(UsedType(FArrType)->Ext);
      for (uint32_t i = 0; i < count; ++i) {
        auto* dest = new TScValue;
        dest->FType = vkVariable;
        dest->Address = t->Address;
        dest->RecField = NewNodeList<TScRecField>();
        auto* f = new TScRecField;
        f->FKind = 1;
        f->FType = elementType;
        f->ArrayFieldNo = i;
        dest->RecField->Add(f);
        bool ok = WriteCalculation(V->ArrayItems->ItemAs<TScValue>(i), dest);
        DisposePValue(dest);
        if (!ok) {
          DisposeStackReg(t);
          return false;
        }
      }
      t->FType = vkPreparedCopy;
      t->Replaced = V;
      V = t;
      return true;
    }
    case vkExpression:
    case vkCall:
    case vkVarProcCall: {
      uint32_t type = GetTypeNo(V);
      if (type == kScNoType) {
        MakeError("", V->FType == vkExpression ? ecTypeMismatch : ecNoResult, "")->Position = V->DPos;
        return false;
      }
      TScValue* t = AllocStackReg(type);
      // The prefix is applied here once, on the temporary.
      V->Modifiers &= static_cast<uint8_t>(~(kScModNot | kScModMinus));
      bool ok = WriteCalculation(V, t);
      V->Modifiers |= prefix;
      if (!ok) {
        DisposeStackReg(t);
        return false;
      }
      WriteModifierOps(prefix, t);
      t->FType = vkPreparedCopy;
      t->Replaced = V;
      V = t;
      return true;
    }
    case vkVariable:
    case vkPushedVariable: {
      const uint32_t n = SelectorCount(V);
      if (n == 0) break;  // prefix only: below
      bool direct = false;
      if (n == 1) {
        TScRecField* f = Step(V, 0);
        direct = f->FKind == 0 || f->FKind == 1 || (f->FKind == 2 && IsPlainVariable(f->ReadArrayFieldNoFrom));
      }
      const uint32_t type = GetTypeNo(V);
      if (!direct && !PrepareElementPointer(V)) return false;
      if (prefix == 0) return true;
      // The element is read into a temporary that takes the prefix, so the
      // variable itself is never changed by it.
      TScValue* elem = V;
      TScValue* t = AllocStackReg(type);
      WriteCommand(opAssign);
      WriteOutRec(t, false);
      WriteOutRec(elem, false);
      WriteModifierOps(prefix, t);
      t->FType = vkPreparedCopy;
      t->Replaced = elem;
      V = t;
      return true;
    }
    default:
      return true;
  }
  // A variable without selectors carrying a prefix.
  if (prefix == 0) return true;
  if (V->FType == vkPushedVariable) {
    WriteModifierOps(prefix, V);
    return true;
  }
  TScValue* t = AllocStackReg(GetTypeNo(V));
  WriteCommand(opAssign);
  WriteOutRec(t, false);
  WriteOutRec(V, false);
  WriteModifierOps(prefix, t);
  t->FType = vkPreparedCopy;
  t->Replaced = V;
  V = t;
  return true;
}

void TScPascalCompiler::AfterWriteOutRec(TScValue*& V) {
  // Prepared copies may stand for each other (an element copied out of a
  // pointer temporary); each gives back what it replaced, newest first.
  while (V != nullptr && V->FType == vkPreparedCopy) {
    TScValue* orig = V->Replaced;
    V->Replaced = nullptr;
    DisposeStackReg(V);
    V = orig;
  }
}

// ---------------------------------------------------------------- types

TScType* TScPascalCompiler::UsedType(uint32_t N) const {
  return FUsedTypes != nullptr ? FUsedTypes->ItemAs<TScType>(N) : nullptr;
}

uint8_t TScPascalCompiler::UsedBase(uint32_t N) const {
  TScType* t = GetTypeCopyLink(UsedType(N));
  return t != nullptr ? t->BaseType : 0;
}

const std::string& TScPascalCompiler::ProcDecl(uint32_t ProcNo) const {
  static const std::string kNoProcedure = "-1";
  TScProcBase* p = FProcs->ItemAs<TScProcBase>(ProcNo);
  if (p == nullptr) return kNoProcedure;
  if (p->Internal) return static_cast<TScProcedure*>(p)->Decl;
  return static_cast<TScUsedRegProc*>(p)->RP->Decl;
}

const TScPascalCompiler::TParamTypes& TScPascalCompiler::ParamsOf(const std::string& Decl) const {
  TParamTypes& c = FParamTypes;
  if (c.Valid && c.Decl == Decl) return c;
  // Read as the declaration's words go: the result, then a mode and name and a
  // type per parameter (a missing last type reads as an empty word).
  c.Decl = Decl;
  c.Valid = true;
  c.Types.clear();
  c.Names.clear();
  TScWords words(c.Decl);
  const std::string_view result = words.Next();
  c.IsFunction = result != "-1";
  c.Result = static_cast<uint32_t>(StrToInt(result));
  while (!words.Empty()) {
    const std::string_view modeName = words.Next();
    c.Names.push_back(modeName.size() > 1 ? modeName.substr(1) : std::string_view());
    c.Types.push_back(static_cast<uint32_t>(StrToInt(words.Next())));
  }
  return c;
}

uint32_t TScPascalCompiler::ParamType(const std::string& Decl, uint32_t Address) const {
  const TParamTypes& c = ParamsOf(Decl);
  if (c.IsFunction && Address == kScResultAddress) return c.Result;
  // Parameter k sits at the stack base minus 1 (procedures) or 2 (functions) minus k.
  const uint32_t k = kScStackBaseAddress - (c.IsFunction ? 2u : 1u) - Address;
  return k < c.Types.size() ? c.Types[k] : kScNoType;
}

uint32_t TScPascalCompiler::GetTypeNo(TScValue* V) {
  if (V == nullptr) return kScNoType;
  if ((V->Modifiers & kScModOverrideType) != 0) return V->FNewTypeNo;
  switch (V->FType) {
    case vkVariable:
    case vkPushedVariable:
    case vkStackSlot:
    case vkReleasedStackSlot: {
      if (SelectorCount(V) > 0) return Step(V, V->RecField->Count() - 1)->FType;
      if (V->Address < kScFirstStackAddress) {
        TScVar* var = FVars->ItemAs<TScVar>(V->Address);
        return var != nullptr ? var->FType : kScNoType;
      }
      if (V->Address < kScStackBaseAddress) return FCurrProc != nullptr ? ParamType(FCurrProc->Decl, V->Address) : kScNoType;
      if (FCurrProc == nullptr) return kScNoType;
      TScProcVar* pv = FCurrProc->ProcVars.ItemAs<TScProcVar>(V->Address - kScStackBaseAddress - 1);
      return pv != nullptr ? pv->VarType : kScNoType;
    }
    case vkConstant:
      return V->FData != nullptr ? V->FData->FType : kScNoType;
    case vkCall: {
      const std::string_view result = TScWords(ProcDecl(V->ProcNo)).Next();
      return result == "-1" ? kScNoType : static_cast<uint32_t>(StrToInt(result));
    }
    case vkVarProcCall: {
      TScType* t = GetTypeCopyLink(UsedType(GetTypeNo(V->_ProcNo)));
      if (t == nullptr || t->BaseType != btProc || t->ProcType() == nullptr) return kScNoType;
      const std::string_view result = TScWords(t->ProcType()->ProcDef).Next();
      return result == "-1" ? kScNoType : static_cast<uint32_t>(StrToInt(result));
    }
    case vkExpression:
      return V->frestype;
    case vkCast:
      return V->NewTypeNo;
    case vkArrayConstructor:
      return AT2UT(FindType("TVARIANTARRAY"));
    default:
      return kScNoType;
  }
}

// ---------------------------------------------------------------- lookups

uint32_t TScPascalCompiler::FindProc(const std::string& Name) {
  if (FProcs == nullptr) return kScNoType;
  const uint32_t known = FindProcedure(Name);
  if (known != kScNoType) return known;
  const uint32_t declared = FindRegProc(Name);
  if (declared == kScNoType) return kScNoType;
  TScRegProc* rp = FRegProcs->GetItem(declared);
  if (FAttached != nullptr && declared < FAttached->RegProcs.size() && rp == FAttached->RegProcs[declared]) {
    // A shared record stays as it was made: this compile numbers its own copy.
    auto* own = new TScRegProc(*rp);
    own->Home = nullptr;
    FRegProcs->SetItem(declared, own);
    FCopiedRegProcs.push_back(declared);
    rp = own;
  }
  auto* used = new TScUsedRegProc;
  used->RP = rp;
  ReplaceTypes(rp->Decl);
  FProcs->Add(used);
  return FProcs->Count() - 1;
}

uint32_t TScPascalCompiler::FindSubR(const std::string& Name, TScList<TScRecordType>* Fields) {
  if (Fields == nullptr) return kScNoType;
  const uint32_t hash = MakeHash(Name);
  for (uint32_t i = 0; i < Fields->Count(); ++i) {
    TScRecordType* f = Fields->ItemAs<TScRecordType>(i);
    if (f->FieldNameHash == hash && f->FieldName == Name) return i;
  }
  return kScNoType;
}

bool TScPascalCompiler::CheckProcCall(TScValue*& V) {
  if (V == nullptr || FParser->CurrTokenID() != TK_Dereference) return true;
  if (UsedBase(GetTypeNo(V)) != btProc) {
    MakeError("", ecTypeMismatch, "");
    DisposePValue(V);
    V = nullptr;
    return false;
  }
  FParser->Next();
  V = ReadVarParameters(V);
  return V != nullptr;
}

bool TScPascalCompiler::SameReg(TScValue* X1, TScValue* X2) {
  if (X1 == nullptr || X2 == nullptr || X1->FType != X2->FType) return false;
  const uint8_t k = X1->FType;
  if (k != vkVariable && k != vkPushedVariable && k != vkStackSlot && k != vkPreparedCopy) return false;
  if (X1->Address != X2->Address) return false;
  const uint32_t n = SelectorCount(X1);
  if (n != SelectorCount(X2)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    TScRecField* a = Step(X1, i);
    TScRecField* b = Step(X2, i);
    if (a->FKind != b->FKind) return false;
    switch (a->FKind) {
      case 0: if (a->RecFieldNo != b->RecFieldNo) return false; break;
      case 1: if (a->ArrayFieldNo != b->ArrayFieldNo) return false; break;
      case 2:
        // The same index variable (not merely the same value node).
        if (a->ReadArrayFieldNoFrom != b->ReadArrayFieldNoFrom &&
            !SameReg(a->ReadArrayFieldNoFrom, b->ReadArrayFieldNoFrom))
          return false;
        break;
      default: if (a->ResultRec != b->ResultRec) return false; break;
    }
  }
  return true;
}

// The conversion rule between used types D (destination) and S (source).
// Cast: the rule of type casts, which compares procedural types by type.
bool TScPascalCompiler::IsBaseCompatible(uint32_t D, uint32_t S, bool Cast) {
  TScType* dt = GetTypeCopyLink(UsedType(D));
  TScType* st = GetTypeCopyLink(UsedType(S));
  if (dt == nullptr || st == nullptr) return false;
  const uint8_t d = dt->BaseType, s = st->BaseType;
  if (d == btProc) return Cast ? dt == st : D == S;
  if (d == btVariant) return s != btArray;
  if (s == btVariant) return true;
  if (IsIntType(d)) return IsIntType(s);
  if (IsRealType(d)) return IsIntRealType(s);
  if (d == btString) return s == btString || s == btChar;
  if (d == btArray) return s == btArray;
  if (d == btChar) return s == btChar;
  if (d == btRecord) return s == btRecord;
  if (d == btEnum) return s == btEnum;
  return false;
}

bool TScPascalCompiler::CheckCompatType(TScValue* Dest, TScValue* Src) {
  if ((Dest->Modifiers & kScModIgnoreTypes) != 0) return true;
  const uint32_t d = GetTypeNo(Dest);
  if (Src->FType == vkConstant && Src->FData != nullptr && UsedBase(d) == btChar &&
      UsedBase(Src->FData->FType) == btString && Src->FData->Value.size() == 1)
    Src->FData->FType = GetType(btChar);
  return IsBaseCompatible(d, GetTypeNo(Src), false);
}

bool TScPascalCompiler::CheckCompatProc(uint32_t ProcType, uint32_t ProcNo) {
  TScType* t = GetTypeCopyLink(UsedType(ProcType));
  if (t == nullptr || t->BaseType != btProc || t->ProcType() == nullptr) return false;
  std::string want = t->ProcType()->ProcDef;
  std::string have = ProcDecl(ProcNo);
  if (GRFW(want) != GRFW(have)) return false;
  while (!have.empty()) {
    if (want.empty()) return false;
    std::string hm = GRFW(have), ht = GRFW(have);
    std::string wm = GRFW(want), wt = GRFW(want);
    if (hm.empty() || wm.empty() || hm[0] != wm[0] || ht != wt) return false;
  }
  return true;
}

// ---------------------------------------------------------------- literals

TScValue* TScPascalCompiler::NewConstant(uint32_t Type, const std::string& Bytes, uint32_t Pos) {
  auto* v = new TScValue;
  v->FType = vkConstant;
  v->DPos = Pos;
  v->FData = new TScRVariant;
  v->FData->FType = Type;
  v->FData->Value = Bytes;
  return v;
}

TScValue* TScPascalCompiler::ReadIntegerLiteral() {
  const uint32_t pos = FParser->GetCurrTokenPos();
  uint64_t value = 0;
  // A 64-bit literal is signed: one beyond its range does not convert (-1).
  if (!ScParseIntegerLiteral(FParser->GetToken(), value) || value > static_cast<uint64_t>(INT64_MAX))
    value = UINT64_MAX;
  FParser->Next();
  std::string bytes;
  if (value <= 0xFFFFFFFFull) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(value >> (8 * b)));
    return NewConstant(GetType(btS32), bytes, pos);
  }
  for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>(value >> (8 * b)));
  return NewConstant(GetType(btS64), bytes, pos);
}

TScValue* TScPascalCompiler::ReadRealLiteral() {
  const uint32_t pos = FParser->GetCurrTokenPos();
  long double v = 0;
  if (!ScParseRealLiteral(FParser->GetToken(), v)) v = 0;
  FParser->Next();
  return NewConstant(GetType(btExtended), ScExtendedToBytes(v), pos);
}

TScValue* TScPascalCompiler::ReadStringLiteral() {
  const uint32_t pos = FParser->GetCurrTokenPos();
  return NewConstant(GetType(btString), ScReadStringLiteral(*FParser), pos);
}
