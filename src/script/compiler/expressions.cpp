// The expression reader: operands, prefixes, operators with their precedence,
// result types and the folding of constant operands. Nothing is emitted here.
#include "script/compiler/compiler.h"

namespace {
// Turns the token stream into a tree of TScValue nodes. calc guards the nesting depth and calls
// ReadExpression, which collects operands and operators alternately in a flat list until a closing
// token. SortItems then reduces that list by precedence to one value, folding pairs of constants
// and wrapping other pairs in vkExpression nodes typed by GetResultType. ReadOperand calls calc
// again for brackets and arguments, so the recursion runs through the guard. A null result means
// failure, and whatever was read up to then has been freed.
bool IsEndToken(TScPasToken T) {
  switch (T) {
    case TK_SemiColon: case TK_Comma: case TK_CloseRound: case TK_CloseBlock:
    case KW_else: case KW_end: case KW_to:
    // UNTIL closes the last statement of a REPEAT body, and an identifier after
    // an operand starts the next statement of a block without semicolons.
    case KW_until: case TK_Identifier:
      return true;
    default:
      return false;
  }
}

// Operator code of a token, or -1.
int OperatorCode(TScPasToken T) {
  // The numbers matter to SortItems, which picks its passes by range: 2 to 7 bind tightest, then
  // 0, 1, 8 and 9, then the comparisons from 10 up. Renumbering an operator changes its precedence
  // unless those ranges change too.
  switch (T) {
    case TK_Plus: return 0;
    case TK_Minus: return 1;
    case TK_Multiply: return 2;
    // Both division tokens share one code, so the operand types decide the result: two integers
    // give the left integer type, and a real on either side gives a real.
    case TK_Divide: case KW_div: return 3;
    case KW_mod: return 4;
    case KW_shl: return 5;
    case KW_shr: return 6;
    case KW_and: return 7;
    case KW_or: return 8;
    case KW_xor: return 9;
    case TK_GreaterEqual: return 10;
    case TK_LessEqual: return 11;
    case TK_Greater: return 12;
    case TK_Less: return 13;
    case TK_NotEqual: return 14;
    case TK_Equal: return 15;
    default: return -1;
  }
}

// Frees a list together with the values it still owns. Operator items (C set) carry no value, so
// only operand items have their OutRec disposed. Null is accepted.
void FreeItems(TScList<TCalc_Item>* Items) {
  if (Items == nullptr) return;
  for (uint32_t i = 0; i < Items->Count(); ++i) {
    TCalc_Item* item = Items->ItemAs<TCalc_Item>(i);
    if (!item->C) DisposePValue(item->OutRec);
    delete item;
  }
  FreeNodeList(Items);
}

// The list takes over V: from here FreeItems disposes it, unless SortItems or ReadExpression moves
// it elsewhere first.
void AddOperand(TScList<TCalc_Item>* Items, TScValue* V) {
  auto* item = new TCalc_Item;
  item->OutRec = V;
  Items->Add(item);
}

// Little-endian integer of a constant's bytes.
uint64_t ReadBytes(const std::string& B) {
  // Bytes 34 12 (hex) give 0x1234. An empty string gives 0 and bytes past the eighth are ignored.
  // The cast to uint8_t keeps a byte of 0x80 or more from sign-extending over the higher ones.
  uint64_t v = 0;
  for (size_t i = 0; i < B.size() && i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(B[i])) << (8 * i);
  return v;
}

// Keeps the low Width bytes and drops the rest, which is what wraps a negated value to its own
// size. Width must not exceed 8, because the shift would then reach the full 64 bits.
std::string WriteBytes(uint64_t V, size_t Width) {
  std::string b;
  for (size_t i = 0; i < Width; ++i) b.push_back(static_cast<char>(V >> (8 * i)));
  return b;
}
}  // namespace

// Works NOT and minus into a constant's bytes, so that folding sees the final value. Values that
// are not constants keep their flags.
void TScPascalCompiler::ApplyModifiers(TScValue* V) {
  if (V == nullptr || V->FType != vkConstant || V->FData == nullptr) return;
  const uint8_t mods = V->Modifiers & (kScModNot | kScModMinus);
  if (mods == 0) return;
  // The flags are cleared as they are used up; a constant that passes through here again, for
  // example after leaving a pair of brackets, is not negated twice.
  V->Modifiers &= static_cast<uint8_t>(~(kScModNot | kScModMinus));
  const uint8_t base = UsedBase(V->FData->FType);
  std::string& b = V->FData->Value;
  if (IsIntType(base) && base != btS64 && (b.size() == 1 || b.size() == 2 || b.size() == 4)) {
    uint64_t v = ReadBytes(b);
    // NOT is logical here, not bitwise: 0 becomes 1, and 5 becomes 0.
    if ((mods & kScModNot) != 0) v = v == 0 ? 1 : 0;
    // Two's complement within the constant's own width: a one-byte 5 becomes 0xFB.
    if ((mods & kScModMinus) != 0) v = 0 - v;
    b = WriteBytes(v, b.size());
  } else if (base == btS64 && b.size() == 8 && (mods & kScModMinus) != 0) {
    // A negative 64-bit literal keeps its sign.
    b = WriteBytes(0 - ReadBytes(b), 8);
  } else if (IsRealType(base) && (mods & kScModMinus) != 0) {
    // Reals are stored little-endian, so the sign is the top bit of the last byte; flipping it
    // negates the value without any floating-point arithmetic.
    if (base == btSingle && b.size() == 4) b[3] = static_cast<char>(b[3] ^ 0x80);
    else if (base == btDouble && b.size() == 8) b[7] = static_cast<char>(b[7] ^ 0x80);
    else if (base == btExtended && b.size() == 10) b[9] = static_cast<char>(b[9] ^ 0x80);
  }
}

// Gives the type of "Left op Right", or kScNoType when the operator does not accept the pair. With
// two integers the left type wins whatever the widths, so swapping the operands can change the
// result type.
uint32_t TScPascalCompiler::GetResultType(TScValue* Left, TScValue* Right, uint8_t Cmd) {
  const uint32_t lt = GetTypeNo(Left), rt = GetTypeNo(Right);
  if (lt == kScNoType || rt == kScNoType) return kScNoType;
  const uint8_t l = UsedBase(lt), r = UsedBase(rt);
  const bool li = IsIntType(l), ri = IsIntType(r);
  const bool ln = IsIntRealType(l), rn = IsIntRealType(r);
  auto realSide = [&]() { return IsRealType(l) ? lt : rt; };
  switch (Cmd) {
    case 0:
      if (li && ri) return lt;
      if (ln && rn) return realSide();
      // Text may be joined with a char or a btU8 on either side and takes the string operand's
      // type; two chars joined together make a string.
      if (l == btString && (r == btChar || r == btString || r == btU8)) return lt;
      if ((l == btChar || l == btU8) && r == btString) return rt;
      if (l == btChar && r == btChar) return GetType(btString);
      return kScNoType;
    case 1: case 2: case 3:
      if (li && ri) return lt;
      if (ln && rn) return realSide();
      return kScNoType;
    case 4: case 5: case 6: case 7: case 8: case 9:
      return li && ri ? lt : kScNoType;
    default:
      // Comparisons yield btU32 whatever was compared. Strings and chars mix, but char against
      // char is not in this list.
      if ((ln && rn) || (l == btString && r == btString) || (l == btChar && r == btString) ||
          (l == btString && r == btChar))
        return GetType(btU32);
      return kScNoType;
  }
}

// Expects operands at even indexes and operators at odd ones, with an operand last. On success one
// item remains and its value is returned, still referenced by that item; on failure the list stays
// valid for FreeItems.
TScValue* TScPascalCompiler::SortItems(TScList<TCalc_Item>* Items) {
  if (Items->Count() == 1) {
    TScValue* v = Items->ItemAs<TCalc_Item>(0)->OutRec;
    ApplyModifiers(v);
    return v;
  }
  // Prefixes bind tighter than any binary operator, so they are settled before the first pass: -2
  // * 3 multiplies -2 by 3.
  for (uint32_t i = 0; i < Items->Count(); i += 2) ApplyModifiers(Items->ItemAs<TCalc_Item>(i)->OutRec);
  static const uint8_t kFirst[3] = {2, 0, 10};
  for (int pass = 0; pass < 3; ++pass) {
    // One pass over the list, compacting as it goes: the operand at W is the
    // left side of the next operator; the items from I on are not read yet.
    // Removing each pair from the middle instead made long chains quadratic.
    const uint32_t count = Items->Count();
    uint32_t w = 0;
    uint32_t i = 1;
    // Leaves the list as the items up to W followed by those from I on.
    auto close = [&]() {
      for (uint32_t k = i; k < count; ++k) Items->SetItem(++w, Items->GetItem(k));
      while (Items->Count() > w + 1) Items->Delete(Items->Count() - 1);
    };
    for (; i < count; i += 2) {
      TCalc_Item* op = Items->ItemAs<TCalc_Item>(i);
      TCalc_Item* ri = Items->ItemAs<TCalc_Item>(i + 1);
      const uint8_t c = op->calcCmd;
      // For a + b * c, the first pass moves + and b along unchanged and joins b * c at W, leaving
      // three items; the second pass joins a with that node.
      bool inPass = pass == 0 ? (c >= 2 && c <= 7) : pass == 1 ? (c <= 1 || c == 8 || c == 9) : c >= kFirst[2];
      if (!inPass) {
        Items->SetItem(++w, op);
        Items->SetItem(++w, ri);
        continue;
      }
      // W stays put after a join, so the new value is the left side of the next operator. That
      // makes equal precedence group from the left: 10 - 3 - 2 is (10 - 3) - 2.
      TCalc_Item* li = Items->ItemAs<TCalc_Item>(w);
      TScValue* left = li->OutRec;
      TScValue* right = ri->OutRec;
      // Only neighbours are folded. In x + 1 + 2 the left side is already a node when 2 is
      // reached, so the two constants never meet.
      if (left->FType == vkConstant && right->FType == vkConstant) {
        if (!PreCalc(FUsedTypes, left->FData, right->FData, c, right->DPos)) {
          close();
          return nullptr;
        }
        // The left value stays on as the operand, so PreCalc has to leave its result in
        // left->FData.
        DisposePValue(right);
      } else {
        const uint32_t rt = GetResultType(left, right, c);
        if (rt == kScNoType) {
          MakeError("", ecTypeMismatch, "")->Position = right->DPos;
          close();
          return nullptr;
        }
        // The node takes over both operands as a three-item list of left, operator and right. The
        // item at W is reused to hold it, so only the operator's and the right operand's wrappers
        // are deleted below.
        auto* node = new TScValue;
        node->FType = vkExpression;
        node->DPos = left->DPos;
        node->frestype = rt;
        node->SubItems = NewNodeList<TCalc_Item>();
        AddOperand(node->SubItems, left);
        auto* opItem = new TCalc_Item;
        opItem->C = true;
        opItem->calcCmd = c;
        node->SubItems->Add(opItem);
        AddOperand(node->SubItems, right);
        li->OutRec = node;
      }
      delete op;
      delete ri;
    }
    close();
  }
  return Items->ItemAs<TCalc_Item>(0)->OutRec;
}

// Reads one operand with at most one prefix and leaves the parser on the token after it. The
// caller owns the value; null means a message has been made or a nested read failed.
TScValue* TScPascalCompiler::ReadOperand() {
  uint8_t prefix = 0;
  TScPasToken tok = FParser->CurrTokenID();
  if (tok == KW_not || tok == TK_Minus) {
    prefix = tok == KW_not ? kScModNot : kScModMinus;
    FParser->Next();
    tok = FParser->CurrTokenID();
    // A second prefix directly after the first is a syntax error; brackets are needed to combine
    // them, as in -(-x).
    if (tok == KW_not || tok == TK_Minus) {
      MakeError("", ecSyntaxError, "");
      return nullptr;
    }
  }
  const uint32_t pos = FParser->GetCurrTokenPos();
  auto mismatch = [&](TScValue* v) -> TScValue* {
    MakeError("", ecTypeMismatch, "");
    DisposePValue(v);
    return nullptr;
  };
  // '(' expression ')' after CHR, ORD and ASSIGNED.
  auto readArgument = [&]() -> TScValue* {
    FParser->Next();
    if (FParser->CurrTokenID() != TK_OpenRound) {
      MakeError("", ecOpenRoundExpected, "");
      return nullptr;
    }
    FParser->Next();
    TScValue* v = calc(TK_CloseRound);
    if (v == nullptr) return nullptr;
    // calc also stops at tokens such as a semicolon or ELSE, so its success does not prove that
    // the bracket was closed.
    if (FParser->CurrTokenID() != TK_CloseRound) {
      MakeError("", ecCloseRoundExpected, "");
      DisposePValue(v);
      return nullptr;
    }
    FParser->Next();
    return v;
  };
  switch (tok) {
    case TK_AddressOf: {
      if (prefix != 0) return mismatch(nullptr);
      FParser->Next();
      if (FParser->CurrTokenID() != TK_Identifier) {
        MakeError("", ecIdentifierExpected, "");
        return nullptr;
      }
      const std::string name(FParser->GetToken());
      const uint32_t procNo = FindProc(name);
      if (procNo == kScNoType) {
        MakeError("", ecUnknownIdentifier, name);
        return nullptr;
      }
      TScProcBase* p = FProcs->ItemAs<TScProcBase>(procNo);
      // Only an internal entry is a TScProcedure, so the cast must stay behind this test.
      if (p->Internal) static_cast<TScProcedure*>(p)->FExport = 2;
      FParser->Next();
      auto* v = new TScValue;
      v->FType = vkProcAddress;
      v->DPos = pos;
      v->VProcNo = procNo;
      return v;
    }
    case TK_OpenBlock: {
      if (prefix != 0) return mismatch(nullptr);
      FParser->Next();
      auto* v = new TScValue;
      v->FType = vkArrayConstructor;
      v->DPos = pos;
      v->ArrayItems = NewNodeList<TScValue>();
      while (FParser->CurrTokenID() != TK_CloseBlock) {
        TScValue* item = calc(TK_CloseBlock);
        if (item == nullptr) {
          DisposePValue(v);
          return nullptr;
        }
        // The item is added before it is checked, so that disposing v on the error path takes the
        // item with it.
        v->ArrayItems->Add(item);
        if (item->FType == vkArrayConstructor) {
          MakeError("", ecIdentifierExpected, "")->Position = pos;
          DisposePValue(v);
          return nullptr;
        }
        if (FParser->CurrTokenID() == TK_Comma) FParser->Next();
      }
      FParser->Next();
      return v;
    }
    case TK_OpenRound: {
      FParser->Next();
      TScValue* v = calc(TK_CloseRound);
      if (v == nullptr) return nullptr;
      if (FParser->CurrTokenID() != TK_CloseRound) {
        MakeError("", ecCloseRoundExpected, "");
        DisposePValue(v);
        return nullptr;
      }
      FParser->Next();
      const uint8_t base = UsedBase(GetTypeNo(v));
      if (prefix == kScModNot && !IsIntType(base)) return mismatch(v);
      if (prefix == kScModMinus && !IsRealType(base)) return mismatch(v);
      // XOR rather than OR, because the inner value may still carry a flag: for a real variable x,
      // -(-x) ends with no minus at all.
      v->Modifiers ^= prefix;
      return v;
    }
    case TK_String:
    case TK_Char:
      if (prefix != 0) return mismatch(nullptr);
      return ReadStringLiteral();
    case TK_Integer:
    case TK_HexInt: {
      TScValue* v = ReadIntegerLiteral();
      v->Modifiers |= prefix;
      return v;
    }
    case TK_Real: {
      if (prefix == kScModNot) return mismatch(nullptr);
      TScValue* v = ReadRealLiteral();
      v->Modifiers |= prefix;
      return v;
    }
    case KW_Chr: {
      if (prefix != 0) return mismatch(nullptr);
      TScValue* in = readArgument();
      if (in == nullptr) return nullptr;
      if (!IsIntType(UsedBase(GetTypeNo(in)))) return mismatch(in);
      auto* v = new TScValue;
      v->FType = vkCast;
      v->DPos = pos;
      v->NewTypeNo = GetType(btChar);
      v->Input = in;
      return v;
    }
    case KW_Ord: {
      TScValue* in = readArgument();
      if (in == nullptr) return nullptr;
      // A one-character literal may arrive typed as a string; it is retyped to char so that
      // ORD('A') is accepted. Longer strings fail the test below.
      if (in->FType == vkConstant && UsedBase(in->FData->FType) == btString && in->FData->Value.size() == 1)
        in->FData->FType = GetType(btChar);
      const uint8_t base = UsedBase(GetTypeNo(in));
      if (base != btChar && base != btEnum) return mismatch(in);
      in->Modifiers ^= prefix;
      auto* v = new TScValue;
      v->FType = vkCast;
      v->DPos = pos;
      v->NewTypeNo = GetType(base == btChar ? btU8 : btU32);
      v->Input = in;
      return v;
    }
    case TK_Identifier: {
      // The token list stays as it is for the whole compile. Seen as a view, the
      // name is compared by its length first.
      const std::string_view name = FParser->GetToken();
      if (name == "LOW" || name == "HIGH") {
        FParser->Next();
        if (FParser->CurrTokenID() != TK_OpenRound) {
          MakeError("", ecOpenRoundExpected, "");
          return nullptr;
        }
        FParser->Next();
        uint32_t type = kScNoType;
        const uint32_t avail =
            FParser->CurrTokenID() == TK_Identifier ? FindType(std::string(FParser->GetToken())) : kScNoType;
        if (avail != kScNoType) {
          FParser->Next();
          if (GetTypeCopyLink(FAvailableTypes->ItemAs<TScType>(avail))->BaseType != btEnum) return mismatch(nullptr);
          type = AT2UT(avail);
        } else {
          if (FParser->CurrTokenID() != TK_Identifier) {
            MakeError("", ecIdentifierExpected, "");
            return nullptr;
          }
          // The variable is read only to learn its type and is then disposed, so HIGH(v) becomes a
          // plain constant.
          TScValue* var = GetIdentifier(1);
          if (var == nullptr) return nullptr;
          type = GetTypeNo(var);
          DisposePValue(var);
          if (UsedBase(type) != btEnum) return mismatch(nullptr);
        }
        if (FParser->CurrTokenID() != TK_CloseRound) {
          MakeError("", ecCloseRoundExpected, "");
          return nullptr;
        }
        FParser->Next();
        // LOW is 0 and HIGH is the enumeration's Ext: with an Ext of 3, HIGH gives the four bytes
        // 03 00 00 00.
        const uint32_t value = name == "LOW" ? 0 : static_cast<uint32_t>(GetTypeCopyLink(UsedType(type))->Ext);
        return NewConstant(type, WriteBytes(value, 4), pos);
      }
      if (name == "ASSIGNED") {
        if (prefix == kScModMinus) return mismatch(nullptr);
        TScValue* in = readArgument();
        if (in == nullptr) return nullptr;
        const uint32_t type = GetTypeNo(in);
        const uint8_t base = UsedBase(type);
        if (base != btProc && base != btString) return mismatch(in);
        const uint32_t procNo = FindProc("!ASSIGNED");
        if (procNo == kScNoType) {
          MakeError("", ecUnknownIdentifier, "ASSIGNED");
          DisposePValue(in);
          return nullptr;
        }
        // ASSIGNED becomes an ordinary call of the procedure !ASSIGNED, with the argument's own
        // type as the expected type. A NOT in front stays on the call and so applies to its
        // result.
        auto* v = new TScValue;
        v->FType = vkCall;
        v->DPos = pos;
        v->Modifiers = prefix;
        v->ProcNo = procNo;
        v->Parameters = NewNodeList<TScArgument>();
        auto* arg = new TScArgument;
        arg->Value = in;
        arg->ExpectedType = type;
        v->Parameters->Add(arg);
        return v;
      }
      if (name == "NIL") {
        if (prefix != 0) return mismatch(nullptr);
        FParser->Next();
        auto* v = new TScValue;
        v->FType = vkNil;
        v->DPos = pos;
        return v;
      }
      TScValue* v = GetIdentifier(0);
      if (v == nullptr) return nullptr;
      const uint32_t type = GetTypeNo(v);
      const uint8_t base = UsedBase(type);
      // A value without a type cannot be an operand. The message is placed at the name because the
      // parser has already moved past it.
      if (type == kScNoType || (prefix == kScModNot && !IsIntType(base)) ||
          (prefix == kScModMinus && !IsIntRealType(base))) {
        MakeError("", ecTypeMismatch, "")->Position = v->DPos;
        DisposePValue(v);
        return nullptr;
      }
      v->Modifiers |= prefix;
      return v;
    }
    case TK_EOF:
      MakeError("", ecUnexpectedEndOfFile, "");
      return nullptr;
    default:
      MakeError("", ecSyntaxError, "");
      return nullptr;
  }
}

TScValue* TScPascalCompiler::calc(TScPasToken EndOn) {
  // LeaveNesting must match a successful EnterNesting only, so a refusal returns before it.
  if (!EnterNesting(nkExpression, FParser->GetCurrTokenPos())) return nullptr;
  TScValue* result = ReadExpression(EndOn);
  LeaveNesting(nkExpression);
  return result;
}

TScValue* TScPascalCompiler::ReadExpression(TScPasToken EndOn) {
  auto* items = NewNodeList<TCalc_Item>();
  for (;;) {
    TScValue* v = ReadOperand();
    if (v == nullptr) {
      FreeItems(items);
      return nullptr;
    }
    AddOperand(items, v);
    const TScPasToken tok = FParser->CurrTokenID();
    // EndOn lets a caller stop at a token that IsEndToken does not list. The closing token is left
    // unread for the caller to check.
    if (tok == EndOn || IsEndToken(tok)) break;
    const int code = OperatorCode(tok);
    if (code < 0) {
      MakeError("", tok == TK_EOF ? ecUnexpectedEndOfFile : ecSyntaxError, "");
      FreeItems(items);
      return nullptr;
    }
    auto* op = new TCalc_Item;
    op->C = true;
    op->calcCmd = static_cast<uint8_t>(code);
    items->Add(op);
    FParser->Next();
  }
  TScValue* result = SortItems(items);
  if (result == nullptr) {
    FreeItems(items);
    return nullptr;
  }
  // The one remaining operand is handed out; the list is freed.
  delete items->ItemAs<TCalc_Item>(0);
  FreeNodeList(items);
  return result;
}
