// Identifiers: what a name denotes, selectors after variables, casts and the
// argument lists of calls. Nothing is emitted here.
#include "script/compiler/compiler.h"

namespace {
// Resolves a name to a value node and reads what may follow it. GetIdentifier tries the scopes in
// a fixed order, then loops over selectors and calls through the value until nothing more
// attaches. Casts, indexes and arguments go back through calc, so expressions and identifiers
// recurse into each other. ReadArgumentList serves both named calls and calls through a procedure
// variable, driven by the words of the declaration string. Functions that take over a value
// dispose it when they fail, so callers must not touch it after a null or false result.
TScValue* NewVariable(uint8_t Kind, uint32_t Address, uint32_t Pos) {
  auto* v = new TScValue;
  v->FType = Kind;
  v->Address = Address;
  v->DPos = Pos;
  return v;
}

// Reads up to eight bytes, lowest first and without sign: 02 01 gives 258, and an empty value
// gives 0.
uint64_t ConstantUInt(const TScRVariant* C) {
  uint64_t v = 0;
  for (size_t i = 0; i < C->Value.size() && i < 8; ++i)
    v |= static_cast<uint64_t>(static_cast<uint8_t>(C->Value[i])) << (8 * i);
  return v;
}

// The list is created with the first step, so a null RecField means the variable is used whole;
// CheckFurther relies on that.
void AddStep(TScValue* V, TScRecField* F) {
  if (V->RecField == nullptr) V->RecField = NewNodeList<TScRecField>();
  V->RecField->Add(F);
}

// For argument lists not yet attached to a call value. Each argument owns its Value and its Slot.
void DisposeArgs(TScList<TScArgument>* Args) {
  if (Args == nullptr) return;
  for (uint32_t i = 0; i < Args->Count(); ++i) {
    TScArgument* a = Args->ItemAs<TScArgument>(i);
    DisposePValue(a->Value);
    DisposePValue(a->Slot);
    delete a;
  }
  FreeNodeList(Args);
}
}  // namespace

// True means the types do not match. Both sides are followed through their copy links and must end
// at the same type object, so an alias passes while a different type with the same base does not.
bool TScPascalCompiler::IsVarInCompatible(uint32_t A, uint32_t B) {
  return GetTypeCopyLink(UsedType(A)) != GetTypeCopyLink(UsedType(B));
}

// Expects the parser on the name. Earlier scopes hide later ones: RESULT, parameters, locals,
// globals, types, procedures, constants. Mode 0 accepts whatever the name denotes; mode 1 accepts
// only variables, though a selector can still turn one into a call, so callers that need a
// variable must check the kind.
TScValue* TScPascalCompiler::GetIdentifier(uint8_t Mode) {
  // A copy of the name (a short one stays inside the string): the lookups below take strings.
  const std::string name(FParser->GetToken());
  const uint32_t pos = FParser->GetCurrTokenPos();
  TScValue* v = nullptr;

  if (std::string_view(name) == "RESULT") {
    // The first word of a declaration is the result type, and -1 stands for none; there RESULT is
    // reported as unknown.
    if (TScWords(FCurrProc->Decl).Next() == "-1") {
      MakeError("", ecUnknownIdentifier, name);
      return nullptr;
    }
    FCurrProc->ResUsed = true;
    v = NewVariable(vkVariable, kScResultAddress, pos);
  }
  if (v == nullptr) {
    const TParamTypes& params = ParamsOf(FCurrProc->Decl);
    for (uint32_t k = 0; k < params.Names.size(); ++k) {
      if (!params.Names[k].empty() && params.Names[k] == name) {
        // Parameters lie below the stack base, and a function's start one slot lower: its first is
        // at base - 2 and its second at base - 3, while a procedure's first is at base - 1.
        v = NewVariable(vkVariable, kScStackBaseAddress - (params.IsFunction ? 2 : 1) - k, pos);
        break;
      }
    }
  }
  if (v == nullptr && FCurrProc->ProcVars.Count() > 0) {
    const int32_t i = FCurrProc->FindLocal(name, MakeHash(name));
    if (i >= 0) {
      FCurrProc->ProcVars.ItemAs<TScProcVar>(static_cast<uint32_t>(i))->Used = true;
      // Locals lie above the base, the first at base + 1. The index into ProcVars fixes the
      // address, so the order of that list must not change once code refers to it.
      v = NewVariable(vkVariable, kScStackBaseAddress + 1 + static_cast<uint32_t>(i), pos);
    }
  }
  if (v == nullptr) {
    const uint32_t i = FindGlobal(name);
    if (i != kScNoType) {
      FVars->GetItem(i)->Used = true;
      v = NewVariable(vkVariable, i, pos);
    }
  }
  if (v != nullptr) {
    FParser->Next();
  } else {
    const uint32_t type = FindAvailableType(name);
    if (type != kScNoType) {
      if (Mode == 1) {
        MakeError("", ecVariableExpected, name);
        return nullptr;
      }
      FParser->Next();
      // A type name in an expression can only begin a cast; the result may then take selectors or
      // a call like the other values below.
      v = ReadCast(type, pos);
      if (v == nullptr) return nullptr;
    }
  }
  if (v == nullptr) {
    const uint32_t procNo = FindProc(name);
    if (procNo != kScNoType) {
      if (Mode == 1) {
        MakeError("", ecVariableExpected, name);
        return nullptr;
      }
      FParser->Next();
      return ReadParameters(procNo, nullptr);  // a call takes no selectors
    }
    const uint32_t constNo = FindConstant(name);
    if (constNo != kScNoType) {
      TScConstant* c = FConstants->GetItem(constNo);
      if (Mode != 0) {
        MakeError("", ecVariableExpected, name);
        return nullptr;
      }
      // Charged at every use of the constant and before the new value is built, so a refusal
      // leaves nothing to free.
      if (!ChargeConstantBytes(c->Value.Value.size(), pos)) return nullptr;
      FParser->Next();
      return NewConstant(AT2UT(c->Value.FType), c->Value.Value, pos);
    }
    MakeError("", ecUnknownIdentifier, name);
    return nullptr;
  }
  // Selectors, in rounds: record and array selectors, then a call through the
  // value; a new round only when the value was replaced by another.
  for (;;) {
    // Comparing pointers is enough for a string element, because the old variable lives on as an
    // argument of the new call and its address cannot be reused.
    TScValue* before = v;
    if (!CheckFurther(v)) return nullptr;
    if (v == before && !CheckProcCall(v)) return nullptr;
    if (v == before) break;
  }
  return v;
}

// Called with the parser just past the type name. A period there gets its own message; anything
// else but an opening bracket is reported as a missing period.
TScValue* TScPascalCompiler::ReadCast(uint32_t AvailType, uint32_t Pos) {
  if (FParser->CurrTokenID() == TK_Period) {
    MakeError("", ecClassTypeExpected, "");
    return nullptr;
  }
  if (FParser->CurrTokenID() != TK_OpenRound) {
    MakeError("", ecPeriodExpected, "");
    return nullptr;
  }
  FParser->Next();
  TScValue* in = calc(TK_CloseRound);
  if (in == nullptr) return nullptr;
  if (FParser->CurrTokenID() != TK_CloseRound) {
    MakeError("", ecCloseRoundExpected, "");
    DisposePValue(in);
    return nullptr;
  }
  const uint32_t target = AT2UT(AvailType);
  // The type is checked only once the closing bracket is found, while the parser still stands on
  // it.
  if (!IsBaseCompatible(target, GetTypeNo(in), true)) {
    MakeError("", ecTypeMismatch, "");
    DisposePValue(in);
    return nullptr;
  }
  FParser->Next();
  auto* v = new TScValue;
  v->FType = vkCast;
  v->DPos = Pos;
  v->NewTypeNo = target;
  v->Input = in;
  return v;
}

// V is owned through the reference: on false it has been disposed and set to null, and on true it
// may be a different value. Kinds other than variables and stack slots pass through untouched.
bool TScPascalCompiler::CheckFurther(TScValue*& V) {
  const uint8_t k = V->FType;
  if (k != vkVariable && k != vkPushedVariable && k != vkStackSlot && k != vkReleasedStackSlot) return true;
  // Holds the type reached so far. Each step checks its selector against this type and then
  // replaces it, so a.b[2].c is checked one link at a time.
  uint32_t current = GetTypeNo(V);
  for (;;) {
    const TScPasToken tok = FParser->CurrTokenID();
    if (tok == TK_Period) {
      TScType* t = GetTypeCopyLink(UsedType(current));
      if (t == nullptr || t->BaseType != btRecord) {
        MakeError("", ecSemicolonExpected, "");
        DisposePValue(V);
        V = nullptr;
        return false;
      }
      FParser->Next();
      const uint32_t idx = FParser->CurrTokenID() == TK_Identifier
                               ? FindSubR(std::string(FParser->GetToken()), t->RecordSubVals)
                               : kScNoType;
      if (idx == kScNoType) {
        MakeError("", ecUnknownIdentifier, "");
        DisposePValue(V);
        V = nullptr;
        return false;
      }
      TScRecordType* field = t->Field(idx);
      auto* f = new TScRecField;
      f->FKind = 0;
      f->RecFieldNo = field->RealFieldOffset;
      f->FType = field->FType;
      AddStep(V, f);
      current = field->FType;
      FParser->Next();
    } else if (tok == TK_OpenBlock) {
      TScType* t = GetTypeCopyLink(UsedType(current));
      // Indexing a string ends the selector loop at once, because the result is a call and no
      // longer a variable.
      if (V->FType == vkVariable && t != nullptr && t->BaseType == btString) {
        TScValue* call = ReadStringElement(V);
        V = call;
        return call != nullptr;
      }
      if (t == nullptr || t->BaseType != btArray) {
        MakeError("", ecSemicolonExpected, "");
        DisposePValue(V);
        V = nullptr;
        return false;
      }
      FParser->Next();
      TScValue* idx = calc(TK_CloseBlock);
      if (idx == nullptr) {
        DisposePValue(V);
        V = nullptr;
        return false;
      }
      if (!IsIntType(UsedBase(GetTypeNo(idx)))) {
        MakeError("", ecTypeMismatch, "");
        DisposePValue(idx);
        DisposePValue(V);
        V = nullptr;
        return false;
      }
      if (FParser->CurrTokenID() != TK_CloseBlock) {
        MakeError("", ecCloseBlockExpected, "");
        DisposePValue(idx);
        DisposePValue(V);
        V = nullptr;
        return false;
      }
      FParser->Next();
      auto* f = new TScRecField;
      f->FType = static_cast<uint32_t>(t->Ext);
      // A constant index is stored as a number, so its value node is freed. With a computed index
      // the step keeps the node and owns it.
      if (idx->FType == vkConstant) {
        f->FKind = 1;
        f->ArrayFieldNo = static_cast<uint32_t>(ConstantUInt(idx->FData));
        DisposePValue(idx);
      } else {
        f->FKind = 2;
        f->ReadArrayFieldNoFrom = idx;
      }
      AddStep(V, f);
      current = f->FType;
    } else {
      break;
    }
  }
  // Runs of record-field steps become one step over the flattened record.
  if (V->RecField != nullptr) {
    uint32_t i = 0;
    while (i + 1 < V->RecField->Count()) {
      TScRecField* a = V->RecField->ItemAs<TScRecField>(i);
      TScRecField* b = V->RecField->ItemAs<TScRecField>(i + 1);
      if (a->FKind == 0 && b->FKind == 0) {
        // Offsets add up: field 2 of the outer record followed by field 1 of the inner one becomes
        // a single step to slot 3 with the inner field's type. i stays where it is, so a third
        // field joins the same step.
        a->RecFieldNo += b->RecFieldNo;
        a->FType = b->FType;
        delete b;
        V->RecField->Delete(i + 1);
      } else {
        ++i;
      }
    }
    // The machine keeps a record's fields, nested records included, as one flat
    // row of slots, so a record inside a record has no cell of its own that an
    // assignment or a parameter could copy: it is refused here rather than
    // compiled into code that stops at run time.
    const TScRecField* last = V->RecField->GetItem(V->RecField->Count() - 1);
    // Only a path ending in a field step is refused; an array element that is a record ends in an
    // index step and passes.
    if (last != nullptr && last->FKind == 0 && UsedBase(last->FType) == btRecord) {
      MakeError("", ecCustomError, "A record inside a record cannot be used as a whole; use its fields")->Position =
          V->DPos;
      DisposePValue(V);
      V = nullptr;
      return false;
    }
  }
  return true;
}

// s[i] reads through STRGET; s[i] := c is read here whole and becomes STRSET.
TScValue* TScPascalCompiler::ReadStringElement(TScValue* V) {
  const uint32_t pos = V->DPos;
  // The string is handed to STRGET or STRSET as a variable, so it is marked as pushed before it
  // becomes an argument.
  V->FType = vkPushedVariable;
  FParser->Next();
  TScValue* idx = calc(TK_CloseBlock);
  if (idx == nullptr) {
    DisposePValue(V);
    return nullptr;
  }
  // Frees what has been read so far, but not the call node. The paths below delete that
  // themselves, which is enough while it has no parameters.
  auto fail = [&](TScPascalCompilerError E, const std::string& Param, TScValue* Extra) -> TScValue* {
    MakeError("", E, Param);
    DisposePValue(idx);
    DisposePValue(V);
    DisposePValue(Extra);
    return nullptr;
  };
  if (!IsIntType(UsedBase(GetTypeNo(idx)))) return fail(ecTypeMismatch, "", nullptr);
  if (FParser->CurrTokenID() != TK_CloseBlock) return fail(ecCloseBlockExpected, "", nullptr);
  FParser->Next();
  auto arg = [this](TScValue* A) {
    auto* a = new TScArgument;
    a->Value = A;
    a->ExpectedType = GetTypeNo(A);
    return a;
  };
  auto* call = new TScValue;
  call->FType = vkCall;
  call->DPos = pos;
  if (FParser->CurrTokenID() == TK_Assignment) {
    FParser->Next();
    TScValue* c = calc(TK_SemiColon);
    if (c == nullptr) {
      delete call;
      DisposePValue(idx);
      DisposePValue(V);
      return nullptr;
    }
    // A literal such as 'x' may arrive typed as a string and is retyped to char; 'xy' stays a
    // string and is refused.
    if (c->FType == vkConstant && UsedBase(c->FData->FType) == btString && c->FData->Value.size() == 1)
      c->FData->FType = GetType(btChar);
    if (UsedBase(GetTypeNo(c)) != btChar) {
      delete call;
      return fail(ecTypeMismatch, "", c);
    }
    call->ProcNo = FindProc("STRSET");
    if (call->ProcNo == kScNoType) {
      delete call;
      return fail(ecUnknownIdentifier, "STRSET", c);
    }
    call->Parameters = NewNodeList<TScArgument>();
    // The two calls order their arguments differently: s[2] := 'x' passes 'x', 2, s, while reading
    // s[2] passes s, 2.
    call->Parameters->Add(arg(c));
    call->Parameters->Add(arg(idx));
    call->Parameters->Add(arg(V));
    return call;
  }
  call->ProcNo = FindProc("STRGET");
  if (call->ProcNo == kScNoType) {
    delete call;
    return fail(ecUnknownIdentifier, "STRGET", nullptr);
  }
  call->Parameters = NewNodeList<TScArgument>();
  call->Parameters->Add(arg(V));
  call->Parameters->Add(arg(idx));
  return call;
}

TScValue* TScPascalCompiler::ReadArgumentList(const std::string& Decl, uint32_t Pos) {
  // Reading the arguments compiles expressions, which may declare host
  // functions the script calls for the first time: read a copy of the declaration.
  const std::string decl = Decl;
  TScWords rest(decl);
  // Skips the result type. What follows is pairs of a mode word and a type number: "-1 @A 3"
  // describes a procedure with one value parameter of type 3.
  rest.Next();
  auto* args = NewNodeList<TScArgument>();
  auto fail = [&](TScPascalCompilerError E) -> TScValue* {
    MakeError("", E, "");
    DisposeArgs(args);
    return nullptr;
  };
  if (rest.Empty()) {
    // Without parameters the brackets are optional, but if present they must be empty.
    if (FParser->CurrTokenID() == TK_OpenRound) {
      FParser->Next();
      if (FParser->CurrTokenID() != TK_CloseRound) return fail(ecCloseRoundExpected);
      FParser->Next();
    }
  } else {
    if (FParser->CurrTokenID() != TK_OpenRound) return fail(ecOpenRoundExpected);
    FParser->Next();
    while (!rest.Empty()) {
      const std::string_view modeName = rest.Next();
      const uint32_t type = static_cast<uint32_t>(StrToInt(rest.Next()));
      TScValue* a = nullptr;
      if (!modeName.empty() && modeName[0] == '@') {
        // A mode starting with @ takes any expression. Its type is not compared here, only
        // recorded beside the declared one in ExpectedType.
        a = calc(TK_CloseRound);
        if (a == nullptr) {
          DisposeArgs(args);
          return nullptr;
        }
      } else {
        if (FParser->CurrTokenID() != TK_Identifier) return fail(ecIdentifierExpected);
        a = GetIdentifier(1);
        if (a == nullptr) {
          DisposeArgs(args);
          return nullptr;
        }
        // A string element (read as a STRGET call) or a call's result is no variable.
        if (a->FType != vkVariable) {
          DisposePValue(a);
          return fail(ecVariableExpected);
        }
        const uint32_t have = GetTypeNo(a);
        // A declared type of kScNoType accepts any array; otherwise a variable parameter needs
        // exactly the declared type, with no conversion.
        const bool bad = type == kScNoType ? UsedBase(have) != btArray : IsVarInCompatible(have, type);
        if (bad) {
          // This value is not in args yet, so fail would not free it.
          DisposePValue(a);
          return fail(ecTypeMismatch);
        }
        a->FType = vkPushedVariable;
      }
      auto* arg = new TScArgument;
      arg->Value = a;
      arg->ExpectedType = type;
      args->Add(arg);
      // The declaration decides which token must follow: one argument too few is reported as a
      // missing comma, one too many as a missing closing bracket. Either token is skipped by the
      // same Next below.
      if (rest.Empty()) {
        if (FParser->CurrTokenID() != TK_CloseRound) return fail(ecCloseRoundExpected);
      } else if (FParser->CurrTokenID() != TK_Comma) {
        return fail(ecCommaExpected);
      }
      FParser->Next();
    }
  }
  // The holder leaves here without a kind; ReadParameters and ReadVarParameters fill in FType and
  // the target.
  auto* v = new TScValue;
  v->DPos = Pos;
  v->Parameters = args;
  return v;
}

TScValue* TScPascalCompiler::ReadParameters(uint32_t ProcNo, TScValue* Self) {
  (void)Self;  // no class calls exist in this system
  // The call remembers where the procedure's name stood (the token before).
  uint32_t pos = FParser->GetCurrTokenPos();
  // Holds only when the name was the last token skipped. With no token before the current one, the
  // current position is kept.
  if (FParser->FCurrToken != 0xFFFFFFFFu && FParser->FCurrToken > 0)
    pos = FParser->FTokens.GetItem(FParser->FCurrToken - 1)->Pos;
  TScValue* v = ReadArgumentList(ProcDecl(ProcNo), pos);
  if (v == nullptr) return nullptr;
  v->FType = vkCall;
  v->ProcNo = ProcNo;
  return v;
}

// Takes over ProcVar: it becomes the call's target, or is disposed when the arguments fail.
TScValue* TScPascalCompiler::ReadVarParameters(TScValue* ProcVar) {
  TScType* t = GetTypeCopyLink(UsedType(GetTypeNo(ProcVar)));
  // A type without a procedure description is read as "-1", that is, no result and no parameters.
  std::string decl = t != nullptr && t->ProcType() != nullptr ? t->ProcType()->ProcDef : std::string("-1");
  TScValue* v = ReadArgumentList(decl, ProcVar->DPos);
  if (v == nullptr) {
    DisposePValue(ProcVar);
    return nullptr;
  }
  v->FType = vkVarProcCall;
  // The list is moved rather than shared, so that it has one owner when the value is disposed.
  v->_Parameters = v->Parameters;
  v->Parameters = nullptr;
  v->_ProcNo = ProcVar;
  return v;
}
