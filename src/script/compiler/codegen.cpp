// Code generation: a value tree computed into a destination, and calls with
// their argument layout on the stack.
#include <vector>

#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"

namespace {
bool IsVariableKind(uint8_t K) {
  return K == vkVariable || K == vkPushedVariable || K == vkStackSlot || K == vkPreparedCopy ||
         K == vkReleasedStackSlot;
}

uint32_t SelectorCount(const TScValue* V) { return V->RecField != nullptr ? V->RecField->Count() : 0; }

// Written as it is, without temporaries: no prefix and at most one selector
// step that is a field, a constant index or an index held by a plain variable.
bool IsDirectOperand(const TScValue* V) {
  if (!IsVariableKind(V->FType) || (V->Modifiers & (kScModNot | kScModMinus)) != 0) return false;
  const uint32_t n = SelectorCount(V);
  if (n == 0) return true;
  if (n > 1) return false;
  const TScRecField* f = V->RecField->ItemAs<TScRecField>(0);
  if (f->FKind != 2) return true;
  const TScValue* idx = f->ReadArrayFieldNoFrom;
  return idx != nullptr && idx->FType == vkVariable && SelectorCount(idx) == 0 &&
         (idx->Modifiers & (kScModNot | kScModMinus)) == 0;
}

bool IsComputed(const TScValue* V) {
  return V->FType == vkExpression || V->FType == vkCall || V->FType == vkVarProcCall || V->FType == vkCast;
}
}  // namespace

bool TScPascalCompiler::MakeNil(uint32_t Position, TScValue* Dest) {
  // Only a class-typed destination takes nil, and no class types exist here.
  (void)Dest;
  MakeError("", ecTypeMismatch, "")->Position = Position;
  return false;
}

bool TScPascalCompiler::CheckOutreg(TScValue* Where, TScValue* Dest) {
  if (Where == nullptr || Dest == nullptr) return false;
  // Walked with a list of values still to look at: a long operator chain is a
  // tree as deep as it is long, too deep for the call stack. The list is the
  // compiler's, kept between calls.
  std::vector<TScValue*>& todo = FOutregList;
  todo.clear();
  todo.push_back(Where);
  auto pushArgs = [&](TScList<TScArgument>* Args) {
    for (uint32_t i = 0; Args != nullptr && i < Args->Count(); ++i) todo.push_back(Args->ItemAs<TScArgument>(i)->Value);
  };
  while (!todo.empty()) {
    TScValue* w = todo.back();
    todo.pop_back();
    if (w == nullptr) continue;
    if (IsVariableKind(w->FType)) {
      if (SameReg(w, Dest)) return true;
      // Another element of the destination's own variable may be the same element at run time.
      if (IsVariableKind(Dest->FType) && SelectorCount(Dest) > 0 && w->Address == Dest->Address) return true;
      for (uint32_t i = 0; i < SelectorCount(w); ++i) {
        TScRecField* f = w->RecField->ItemAs<TScRecField>(i);
        if (f->FKind == 2) todo.push_back(f->ReadArrayFieldNoFrom);
      }
      continue;
    }
    switch (w->FType) {
      case vkCall: pushArgs(w->Parameters); break;
      case vkVarProcCall: pushArgs(w->_Parameters); break;
      case vkCast: todo.push_back(w->Input); break;
      case vkExpression:
        for (uint32_t i = 0; i < w->SubItems->Count(); ++i) {
          TCalc_Item* item = w->SubItems->ItemAs<TCalc_Item>(i);
          if (!item->C) todo.push_back(item->OutRec);
        }
        break;
      default:
        break;
    }
  }
  return false;
}

bool TScPascalCompiler::WriteCalculation(TScValue* Value, TScValue* Dest) {
  if (Value == nullptr || Dest == nullptr) return false;
  switch (Value->FType) {
    case vkCast: {
      const uint32_t castType = Value->NewTypeNo;
      bool ok;
      if (GetTypeNo(Dest) == castType) {
        const uint8_t saved = Dest->Modifiers;
        Dest->Modifiers |= kScModIgnoreTypes;
        ok = WriteCalculation(Value->Input, Dest);
        Dest->Modifiers = saved;
      } else {
        TScValue* t = AllocStackReg(castType);
        t->Modifiers |= kScModIgnoreTypes;
        ok = WriteCalculation(Value->Input, t);
        t->Modifiers &= static_cast<uint8_t>(~kScModIgnoreTypes);
        if (ok) ok = WriteCalculation(t, Dest);
        DisposeStackReg(t);
      }
      if (ok) WriteModifierOps(Value->Modifiers, Dest);
      return ok;
    }
    case vkNil:
      return MakeNil(Value->DPos, Dest);
    case vkProcAddress: {
      const uint32_t d = GetTypeNo(Dest);
      if (UsedBase(d) != btProc || !CheckCompatProc(d, Value->VProcNo)) {
        MakeError("", ecTypeMismatch, "")->Position = Value->DPos;
        return false;
      }
      TScValue* dd = Dest;
      if (!PreWriteOutRec(dd, kScNoType)) return false;
      WriteCommand(opAssign);
      bool ok = WriteOutRec(dd, false);
      if (ok) {
        TScRVariant c;
        c.FType = d;
        for (int i = 0; i < 4; ++i) c.Value.push_back(static_cast<char>(Value->VProcNo >> (8 * i)));
        WriteByte(okConstant);
        WriteVariant(c);
      } else {
        InternalError("00013");
      }
      AfterWriteOutRec(dd);
      return ok;
    }
    case vkCall:
    case vkVarProcCall: {
      // A call without result is refused by the call emitter ("No result").
      if (GetTypeNo(Value) != kScNoType && !CheckCompatType(Dest, Value)) {
        MakeError("", ecTypeMismatch, "")->Position = Value->DPos;
        return false;
      }
      const bool ok = Value->FType == vkCall
                          ? ProcessFunction(Value->Modifiers, Value->ProcNo, Value->Parameters, Dest)
                          : ProcessVarFunction(Value->Modifiers, Value->_ProcNo, Value->_Parameters, Dest);
      if (ok) WriteModifierOps(Value->Modifiers, Dest);
      return ok;
    }
    case vkExpression:
      return WriteExpression(Value, Dest);
    default: {
      if (SameReg(Value, Dest)) {
        WriteModifierOps(Value->Modifiers, Dest);
        return true;
      }
      if (!CheckCompatType(Dest, Value)) {
        MakeError("", ecTypeMismatch, "")->Position = Value->DPos;
        return false;
      }
      TScValue* v = Value;
      if (!PreWriteOutRec(v, GetTypeNo(Dest))) return false;
      TScValue* d = Dest;
      if (!PreWriteOutRec(d, kScNoType)) {
        AfterWriteOutRec(v);
        return false;
      }
      WriteCommand(opAssign);
      bool ok = WriteOutRec(d, false);
      if (!ok) {
        InternalError("00013");
      } else if (!(ok = WriteOutRec(v, true))) {
        InternalError("00014");
      }
      AfterWriteOutRec(d);
      AfterWriteOutRec(v);
      return ok;
    }
  }
}

bool TScPascalCompiler::WriteExpression(TScValue* Node, TScValue* Dest) {
  if (CheckOutreg(Node, Dest)) {
    TScValue* t = AllocStackReg(GetTypeNo(Dest));
    // A fresh temporary is among no operand, so no second check.
    bool ok = WriteExpressionSteps(Node, t);
    if (ok) ok = WriteCalculation(t, Dest);
    DisposeStackReg(t);
    return ok;
  }
  return WriteExpressionSteps(Node, Dest);
}

bool TScPascalCompiler::WriteExpressionSteps(TScValue* Node, TScValue* Dest) {
  // The left operand of an arithmetic node is computed into the same
  // destination before the node's own step. Operators of one class associate to
  // the left, so a chain a + b + c + ... is a spine of nodes down the left side,
  // as long as the chain: it is collected here, top first, and written bottom up
  // without recursion.
  // The spine goes on the compiler's list above what enclosing calls keep there
  // (a right operand is written while its node's spine waits below it).
  std::vector<TScValue*>& spine = FSpineList;
  const size_t base = spine.size();
  spine.push_back(Node);
  struct TRestore {
    std::vector<TScValue*>& List;
    size_t Size;
    ~TRestore() { List.resize(Size); }
  } restore{spine, base};
  for (;;) {
    TScValue* n = spine.back();
    if (n->SubItems == nullptr || n->SubItems->Count() < 3) {
      InternalError("00001");
      return false;
    }
    TScValue* first = n->SubItems->ItemAs<TCalc_Item>(0)->OutRec;
    first->Modifiers |= n->Modifiers & (kScModIgnoreTypes | kScModOverrideType);
    if ((n->Modifiers & kScModOverrideType) != 0) first->FNewTypeNo = n->FNewTypeNo;
    // A comparison keeps its left operand aside (WriteCompareStep).
    if (n->SubItems->ItemAs<TCalc_Item>(1)->calcCmd >= 10 || first->FType != vkExpression) break;
    spine.push_back(first);
  }
  TScValue* bottom = spine.back();
  if (bottom->SubItems->ItemAs<TCalc_Item>(1)->calcCmd < 10 &&
      !WriteCalculation(bottom->SubItems->ItemAs<TCalc_Item>(0)->OutRec, Dest))
    return false;
  for (size_t k = spine.size(); k > base; --k)
    if (!WriteArithmeticSteps(spine[k - 1], Dest)) return false;
  return true;
}

bool TScPascalCompiler::CheckCalculable(uint8_t Cmd, TScValue* Dest, uint32_t Position) {
  // The machine computes each step in the destination's type, and some types
  // take some operators never: such a step would stop the script every time it
  // runs, so the program is refused here with the reason.
  static const char* const kNames[10] = {"+", "-", "*", "DIV", "MOD", "SHL", "SHR", "AND", "OR", "XOR"};
  const uint32_t d = GetTypeNo(Dest);
  const uint8_t base = UsedBase(d);
  const bool never = (IsRealType(base) && Cmd > 3) || (base == btString && Cmd != 0) || base == btRecord ||
                     base == btArray;
  if (!never) return true;
  std::string typeName;
  if (TScType* t = UsedType(d); t != nullptr && !t->Name.empty()) typeName = t->Name;
  else typeName = base == btString ? "STRING" : base == btRecord ? "RECORD" : base == btArray ? "ARRAY" : "REAL";
  MakeError("", ecCustomError,
            std::string("Operator ") + kNames[Cmd] + " cannot be computed in a destination of type " + typeName +
                "; compute it into a variable of an integer type first")
      ->Position = Position;
  return false;
}

bool TScPascalCompiler::WriteArithmeticSteps(TScValue* Node, TScValue* Dest) {
  // The node's operator and operand pairs after its first operand.
  TScList<TCalc_Item>* items = Node->SubItems;
  TScValue* first = items->ItemAs<TCalc_Item>(0)->OutRec;
  for (uint32_t i = 1; i + 1 < items->Count(); i += 2) {
    const uint8_t cmd = items->ItemAs<TCalc_Item>(i)->calcCmd;
    TScValue* operand = items->ItemAs<TCalc_Item>(i + 1)->OutRec;
    if (cmd >= 10) {
      if (!WriteCompareStep(Node, cmd, i == 1 ? first : Dest, operand, Dest, i == 1)) return false;
      continue;
    }
    if (!CheckCalculable(cmd, Dest, operand->DPos)) return false;
    TScValue* t = nullptr;
    TScValue* src = operand;
    const bool computed = IsComputed(operand);
    if (computed) {
      t = AllocStackReg(GetTypeNo(Dest));
      if (!WriteCalculation(operand, t)) {
        DisposeStackReg(t);
        return false;
      }
      src = t;
    }
    bool ok = PreWriteOutRec(src, kScNoType);
    TScValue* d = Dest;
    if (ok && !(ok = PreWriteOutRec(d, kScNoType))) AfterWriteOutRec(src);
    if (ok) {
      WriteCommand(opCalculate);
      WriteByte(cmd);
      if (!WriteOutRec(d, false)) {
        InternalError(computed ? "00001" : "00005");
        ok = false;
      } else if (!WriteOutRec(src, true)) {
        InternalError(computed ? "00002" : "00006");
        ok = false;
      }
      AfterWriteOutRec(d);
      AfterWriteOutRec(src);
    }
    if (t != nullptr) DisposeStackReg(t);
    if (!ok) return false;
  }
  WriteModifierOps(Node->Modifiers, Dest);
  return true;
}

bool TScPascalCompiler::WriteCompareStep(TScValue* Node, uint8_t Cmd, TScValue* Left, TScValue* Right,
                                         TScValue* Dest, bool First) {
  const bool intDest = IsIntType(UsedBase(GetTypeNo(Dest)));
  TScValue* r = intDest ? Dest : AllocStackReg(GetType(btS32));
  TScValue* tl = nullptr;
  TScValue* tr = nullptr;
  auto release = [&]() {
    if (tr != nullptr) DisposeStackReg(tr);
    if (tl != nullptr) DisposeStackReg(tl);
    if (r != Dest) DisposeStackReg(r);
  };
  const char* codes[4] = {"0000F", "00010", "00011", "00012"};
  if (First && IsComputed(Left)) {
    // A chain of comparisons nests one computed left operand per operator;
    // it counts against the nesting limit instead of exhausting the stack.
    if (!EnterNesting(nkExpression, Left->DPos)) {
      release();
      return false;
    }
    tl = AllocStackReg(GetTypeNo(Left));
    const bool computedLeft = WriteCalculation(Left, tl);
    LeaveNesting(nkExpression);
    if (!computedLeft) {
      release();
      return false;
    }
  }
  if (IsComputed(Right)) {
    tr = AllocStackReg(GetTypeNo(Right));
    if (!WriteCalculation(Right, tr)) {
      release();
      return false;
    }
    const bool call = Right->FType == vkCall || Right->FType == vkVarProcCall;
    codes[0] = call ? "0000B" : "00007";
    codes[1] = call ? "0000C" : "00008";
    codes[2] = call ? "0000D" : "00009";
    codes[3] = call ? "0000E" : "0000A";
  }
  TScValue* l = tl != nullptr ? tl : Left;
  TScValue* rv = tr != nullptr ? tr : Right;
  TScValue* res = r;
  bool ok = PreWriteOutRec(l, kScNoType);
  if (ok && !(ok = PreWriteOutRec(rv, kScNoType))) AfterWriteOutRec(l);
  if (ok && !(ok = PreWriteOutRec(res, kScNoType))) {
    AfterWriteOutRec(rv);
    AfterWriteOutRec(l);
  }
  if (ok) {
    WriteCommand(opCompare);
    WriteByte(static_cast<uint8_t>(Cmd - 10));
    if (!WriteOutRec(res, false)) {
      InternalError(codes[0]);
      ok = false;
    } else if (!WriteOutRec(l, true)) {
      InternalError(codes[1]);
      ok = false;
    } else if (!WriteOutRec(rv, true)) {
      InternalError(codes[2]);
      ok = false;
    }
    AfterWriteOutRec(res);
    AfterWriteOutRec(rv);
    AfterWriteOutRec(l);
  }
  if (tr != nullptr) DisposeStackReg(tr);
  tr = nullptr;
  if (tl != nullptr) DisposeStackReg(tl);
  tl = nullptr;
  if (!ok || r == Dest) {
    if (!ok) release();
    return ok;
  }
  // The truth value went into the S32 temporary R. Only a whole local variable
  // can change its slot's type to take it.
  const bool wholeLocal = Dest->FType == vkVariable && SelectorCount(Dest) == 0 &&
                          Dest->Address > kScStackBaseAddress && Dest->Address < 0x70000000u;
  if (!wholeLocal) {
    MakeError("", ecTypeMismatch, "")->Position = Node->DPos;
    release();
    return false;
  }
  const uint32_t s32 = GetType(btS32);
  TScProcVar* pv = FCurrProc->ProcVars.ItemAs<TScProcVar>(Dest->Address - kScStackBaseAddress - 1);
  if (pv != nullptr) pv->VarType = s32;
  WriteCommand(opSetStackType);
  WriteLong(s32);
  WriteLong(Dest->Address - kScStackBaseAddress);
  WriteCommand(opAssign);
  WriteOutRec(Dest, false);
  if (!WriteOutRec(r, true)) InternalError(codes[3]);
  DisposeStackReg(r);
  return true;
}

bool TScPascalCompiler::EmitCall(uint8_t ResModifiers, const std::string& Decl, uint32_t ProcNo, TScValue* ProcVar,
                                 TScList<TScArgument>* Params, TScValue* ResultRegister) {
  (void)ResModifiers;  // the caller applies the call's NOT or minus to its destination
  const std::string resWord = Fw(Decl);
  const bool hasResult = resWord != "-1";
  const uint32_t resType = hasResult ? static_cast<uint32_t>(StrToInt(resWord)) : kScNoType;
  if (!hasResult && ResultRegister != nullptr) {
    MakeError("", ecNoResult, "");
    return false;
  }
  const uint32_t n = Params != nullptr ? Params->Count() : 0;
  auto arg = [&](uint32_t i) { return Params->ItemAs<TScArgument>(i); };

  // The procedural variable and the variables passed by reference are prepared
  // first, below everything the call pushes, and released after the call.
  TScValue* pv = ProcVar;
  if (pv != nullptr && !PreWriteOutRec(pv, kScNoType)) return false;
  std::vector<TScValue*> refs(n, nullptr);
  uint32_t prepared = n;  // refs[prepared..n) are prepared
  bool ok = true;
  for (uint32_t i = n; ok && i > 0; --i) {
    TScValue* a = arg(i - 1)->Value;
    if (a->FType != vkPushedVariable) continue;
    refs[i - 1] = a;
    ok = PreWriteOutRec(refs[i - 1], kScNoType);
    if (ok) prepared = i - 1;
  }
  auto releaseRefs = [&]() {
    for (uint32_t i = prepared; i < n; ++i)
      if (refs[i] != nullptr) AfterWriteOutRec(refs[i]);
    if (pv != nullptr) AfterWriteOutRec(pv);
  };
  if (!ok) {
    releaseRefs();
    return false;
  }

  TScValue* resTemp = nullptr;
  TScValue* target = ResultRegister;
  if (hasResult) {
    const bool direct = ResultRegister != nullptr && GetTypeNo(ResultRegister) == resType &&
                        IsDirectOperand(ResultRegister);
    if (!direct) {
      resTemp = AllocStackReg(resType);
      target = resTemp;
    }
  }
  uint32_t pushed = 0;  // arguments n - pushed .. n - 1 hold slots
  auto releaseSlots = [&]() {
    for (uint32_t i = n - pushed; i < n; ++i) {
      TScArgument* a = arg(i);
      if (a->Slot != nullptr) DisposeStackReg(a->Slot);
      a->Slot = nullptr;
    }
    pushed = 0;
  };
  for (uint32_t i = n; i > 0; --i) {
    TScArgument* a = arg(i - 1);
    if (a->Value->FType == vkPushedVariable) {
      a->Slot = AllocStackReg2(a->ExpectedType == kScNoType ? GetTypeNo(a->Value) : a->ExpectedType);
      ++pushed;
      WriteCommand(opPushVar);
      if (!WriteOutRec(refs[i - 1], false)) {
        InternalError("00013");
        ok = false;
        break;
      }
    } else {
      a->Slot = AllocStackReg(a->ExpectedType);
      ++pushed;
      if (!WriteCalculation(a->Value, a->Slot)) {
        ok = false;
        break;
      }
    }
  }
  if (ok && hasResult) {
    WriteCommand(opPushVar);
    if (!WriteOutRec(target, false)) {
      InternalError("00015");
      ok = false;
    }
  }
  if (!ok) {
    releaseSlots();
    if (resTemp != nullptr) DisposeStackReg(resTemp);
    releaseRefs();
    return false;
  }
  if (ProcVar != nullptr) {
    WriteCommand(opCallVar);
    WriteOutRec(pv, false);
  } else {
    WriteCommand(opCall);
    WriteLong(ProcNo);
  }
  if (hasResult) WriteCommand(opPop);
  // CleanParams: the first argument is on top.
  releaseSlots();
  if (resTemp != nullptr) {
    if (ResultRegister != nullptr) ok = WriteCalculation(resTemp, ResultRegister);
    DisposeStackReg(resTemp);
  }
  releaseRefs();
  return ok;
}

bool TScPascalCompiler::ProcessFunction(uint8_t ResModifiers, uint32_t ProcNo, TScList<TScArgument>* Params,
                                        TScValue* ResultRegister) {
  TScProcBase* p = FProcs->ItemAs<TScProcBase>(ProcNo);
  if (p != nullptr && p->Internal) static_cast<TScProcedure*>(p)->Used = true;
  return EmitCall(ResModifiers, ProcDecl(ProcNo), ProcNo, nullptr, Params, ResultRegister);
}

bool TScPascalCompiler::ProcessVarFunction(uint8_t ResModifiers, TScValue* ProcVar, TScList<TScArgument>* Params,
                                           TScValue* ResultRegister) {
  TScType* t = GetTypeCopyLink(UsedType(GetTypeNo(ProcVar)));
  const std::string decl = t != nullptr && t->ProcType() != nullptr ? t->ProcType()->ProcDef : std::string("-1");
  return EmitCall(ResModifiers, decl, kScNoType, ProcVar, Params, ResultRegister);
}
