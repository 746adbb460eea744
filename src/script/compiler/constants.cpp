// Constant declarations and constant folding.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/compiler/compiler.h"
#include "script/compiler/literals.h"
#include "script/vm/variant.h"

namespace {
// Available numbers of the predefined types that literals get.
constexpr uint32_t kLongintType = 6;
constexpr uint32_t kStringType = 10;
constexpr uint32_t kExtendedType = 14;

// Operator codes shared with the expression compiler.
enum : uint8_t {
  // The order of the codes carries meaning. InPass and PreCalc test ranges, 2 to 7 for the
  // multiplying group and 10 to 15 for the comparisons, so a code inserted in between would change
  // precedence.
  kOpAdd = 0, kOpSub, kOpMul, kOpDiv, kOpMod, kOpShl, kOpShr, kOpAnd, kOpOr, kOpXor,
  kOpGreaterEqual = 10, kOpLessEqual, kOpGreater, kOpLess, kOpNotEqual, kOpEqual = 15,
};

// One entry of the list being folded: operands and operators alternate.
struct ConstItem {
  bool IsOperator = false;
  std::unique_ptr<TScRVariant> Value;
  uint32_t Position = 0;  // where a type mismatch against this operand is reported
  uint8_t Prefix = 0;     // 0 none, 1 NOT, 2 minus
  uint8_t Operator = 0;
};

// Base code of type N of a list; an alias answers for the type it names.
uint8_t BaseOf(const TScList<TScType>* Types, uint32_t N) {
  // The base code decides every folding rule below, so it is taken from the type behind an alias;
  // a null link still gives callers a code to test.
  TScType* t = TScPascalCompiler::GetTypeCopyLink(Types->ItemAs<TScType>(N));
  return t != nullptr ? t->BaseType : static_cast<uint8_t>(btReturnAddress);
}

// Steers sign extension in ReadInt and the choice of division and comparison in PreCalc: the byte
// 0xFF reads as 255 when unsigned and as -1 when signed.
bool IsUnsigned(uint8_t B) { return B == btU8 || B == btU16 || B == btU32; }
// Integers of 1, 2 or 4 bytes: the ones folding and prefixes work on.
bool IsSmallInt(uint8_t B) { return B >= btU8 && B <= btS32; }

int IntWidth(uint8_t B) {
  switch (B) {
    case btU8: case btS8: return 1;
    case btU16: case btS16: return 2;
    case btS64: return 8;
    default: return 4;
  }
}

// Little-endian integer value of a constant, extended by its type's signedness.
int64_t ReadInt(const std::string& V, uint8_t B) {
  int width = IntWidth(B);
  uint64_t bits = 0;
  // The size test lets a value shorter than its type's width read as if padded with zero bytes.
  for (int i = 0; i < width && i < static_cast<int>(V.size()); ++i)
    bits |= static_cast<uint64_t>(static_cast<uint8_t>(V[i])) << (8 * i);
  // For a signed one-byte 0xFE, bit 7 is set, so bits 8 to 63 are filled and the result is -2.
  // Width 8 is left out because it has nothing to extend and a shift by 64 is undefined.
  if (width < 8 && !IsUnsigned(B) && (bits & (1ull << (8 * width - 1))) != 0) bits |= ~0ull << (8 * width);
  return static_cast<int64_t>(bits);
}

// Stores the low bytes of Bits in the type's width.
void WriteInt(std::string& V, uint8_t B, uint64_t Bits) {
  int width = IntWidth(B);
  V.assign(static_cast<size_t>(width), '\0');
  for (int i = 0; i < width; ++i) V[i] = static_cast<char>((Bits >> (8 * i)) & 0xFFu);
}

long double ReadReal(const std::string& V, uint8_t B) {
  char raw[kScExtendedSize] = {};
  // Copying into a zeroed buffer pads a short value and avoids reading the string's bytes through
  // a misaligned float or double pointer.
  std::memcpy(raw, V.data(), std::min(V.size(), sizeof raw));
  switch (B) {
    case btSingle: {
      float f;
      std::memcpy(&f, raw, sizeof f);
      return f;
    }
    case btDouble: {
      double d;
      std::memcpy(&d, raw, sizeof d);
      return d;
    }
    default: return ScExtendedFromBytes(raw);
  }
}

// False when the value does not fit the type (a floating-point overflow).
bool WriteReal(std::string& V, uint8_t B, long double X) {
  switch (B) {
    case btSingle: {
      // The test comes before the narrowing, so V keeps its old bytes when false is returned.
      // Infinities and NaN pass through, as they exist in the narrower type too.
      if (std::isfinite(X) && std::fabs(X) > FLT_MAX) return false;
      float f = static_cast<float>(X);
      V.assign(reinterpret_cast<const char*>(&f), sizeof f);
      return true;
    }
    case btDouble: {
      if (std::isfinite(X) && std::fabs(X) > DBL_MAX) return false;
      double d = static_cast<double>(X);
      V.assign(reinterpret_cast<const char*>(&d), sizeof d);
      return true;
    }
    default:
      V = ScExtendedToBytes(X);
      return true;
  }
}

bool Compare(uint8_t Op, int Order) {  // Order: <0, 0, >0
  switch (Op) {
    case kOpGreaterEqual: return Order >= 0;
    case kOpLessEqual: return Order <= 0;
    case kOpGreater: return Order > 0;
    case kOpLess: return Order < 0;
    case kOpNotEqual: return Order != 0;
    default: return Order == 0;
  }
}

// Compares in the operands' own type: the bits 0xFFFFFFFF order above 1 as uint32_t but below it,
// as -1, as int32_t.
template <class T>
int OrderOf(T L, T R) {
  return L < R ? -1 : (R < L ? 1 : 0);
}

// Operator code of a token, or -1 when the token is no operator.
int OperatorOf(TScPasToken T) {
  switch (T) {
    case TK_Plus: return kOpAdd;
    case TK_Minus: return kOpSub;
    case TK_Multiply: return kOpMul;
    // One code serves both kinds of division. PreCalc chooses by the left operand, so 7 / 2 on
    // integers folds to 3.
    case TK_Divide: return kOpDiv;
    case KW_mod: return kOpMod;
    case KW_shl: return kOpShl;
    case KW_shr: return kOpShr;
    case KW_and: return kOpAnd;
    case KW_or: return kOpOr;
    case KW_xor: return kOpXor;
    case TK_GreaterEqual: return kOpGreaterEqual;
    case TK_LessEqual: return kOpLessEqual;
    case TK_Greater: return kOpGreater;
    case TK_Less: return kOpLess;
    case TK_NotEqual: return kOpNotEqual;
    case TK_Equal: return kOpEqual;
    default: return -1;
  }
}

bool EndsConstant(TScPasToken T, TScPasToken Terminator) {
  // These tokens stop the reading whatever terminator was asked for. The caller must therefore
  // check which one it stands on, as the bracket case and DoConstBlock do.
  return T == Terminator || T == TK_SemiColon || T == TK_Comma || T == TK_CloseRound || T == TK_CloseBlock ||
         T == KW_else || T == KW_end || T == KW_to;
}

// Pass 0 folds * / MOD SHL SHR AND, pass 1 + - OR XOR, pass 2 the comparisons.
bool InPass(int Pass, uint8_t Op) {
  switch (Pass) {
    case 0: return Op >= kOpMul && Op <= kOpAnd;
    case 1: return Op == kOpAdd || Op == kOpSub || Op == kOpOr || Op == kOpXor;
    default: return Op >= kOpGreaterEqual && Op <= kOpEqual;
  }
}
}  // namespace

// Folds Left and Right into Left; Right is only read. The left operand's type picks the rules and
// stays the result's type, except that a comparison turns Left into a boolean. Types must be the
// list whose numbering both operands use. On false an error has been reported and the fold must be
// abandoned.
bool TScPascalCompiler::PreCalc(TScList<TScType>* Types, TScRVariant* Left, TScRVariant* Right, uint8_t Cmd,
                                uint32_t Position) {
  const uint8_t Operator = Cmd;
  const uint8_t lb = BaseOf(Types, Left->FType);
  const uint8_t rb = BaseOf(Types, Right->FType);
  const bool comparison = Operator >= kOpGreaterEqual && Operator <= kOpEqual;
  auto mismatch = [&] {
    MakeError("", ecTypeMismatch, "")->Position = Position;
    return false;
  };
  auto fault = [&](TScPascalCompilerError E, const std::string& Text) {
    MakeError("", E, Text);
    return false;
  };
  auto setBoolean = [&](bool V) {
    uint32_t boolean = kScNoType;
    // The two type lists number their types differently, so the boolean's number has to come from
    // the list the operands belong to. Outside the used list it is the first type with base code
    // btU8.
    if (Types == FUsedTypes) {
      boolean = GetBooleanType(tlUsed);
    } else {
      for (uint32_t i = 0; i < Types->Count() && boolean == kScNoType; ++i)
        if (Types->ItemAs<TScType>(i)->BaseType == btU8) boolean = i;
    }
    // This overwrites the left operand, so both values must have been read before the call.
    Left->FType = boolean;
    Left->Value.assign(1, V ? '\1' : '\0');
    return true;
  };

  if (IsSmallInt(lb)) {
    // A real on the right of an integer is refused, while the reverse is accepted: 2.5 + 1 folds
    // to 3.5, but 1 + 2.5 is a type mismatch.
    if (!IsSmallInt(rb)) return mismatch();
    const bool isUnsigned = IsUnsigned(lb);
    // Both operands widened to 32 bits; the result is cut back to the left width.
    const uint32_t l = static_cast<uint32_t>(ReadInt(Left->Value, lb));
    const uint32_t r = static_cast<uint32_t>(ReadInt(Right->Value, rb));
    // The signed views serve division, remainder and comparison. The other operations work on the
    // unsigned pair, where overflow wraps by definition: 2147483647 + 1 gives the pattern
    // 0x80000000.
    const auto sl = static_cast<int32_t>(l);
    const auto sr = static_cast<int32_t>(r);
    uint32_t result = 0;
    switch (Operator) {
      case kOpAdd: result = l + r; break;
      case kOpSub: result = l - r; break;
      case kOpMul: result = l * r; break;
      case kOpDiv:
      case kOpMod:
        // Tested ahead of both signed and unsigned division, since dividing an integer by zero is
        // undefined in C++.
        if (r == 0) return fault(ecDivideByZero, "");
        // The left operand alone decides signedness, so a right operand of -1 counts as 4294967295
        // when the left one is unsigned.
        if (isUnsigned) {
          result = Operator == kOpDiv ? l / r : l % r;
        } else {
          // The one signed quotient that does not fit 32 bits traps like the CPU does.
          if (sl == INT32_MIN && sr == -1) return fault(ecInternalError, "Integer overflow");
          // Division truncates toward zero and the remainder takes the left operand's sign: -7 / 2
          // gives -3 and -7 mod 2 gives -1.
          result = static_cast<uint32_t>(Operator == kOpDiv ? sl / sr : sl % sr);
        }
        break;
      // The count is taken modulo 32, because a shift by 32 or more is undefined in C++: 1 shl 33
      // shifts by 1 and gives 2.
      case kOpShl: result = l << (r & 31u); break;
      case kOpShr: result = l >> (r & 31u); break;  // no sign fill, also for signed values
      case kOpAnd: result = l & r; break;
      case kOpOr: result = l | r; break;
      case kOpXor: result = l ^ r; break;
      default:
        return setBoolean(Compare(Operator, isUnsigned ? OrderOf(l, r) : OrderOf(sl, sr)));
    }
    // A one-byte unsigned 200 plus 100 makes 300 here and is stored as its low byte, 44.
    WriteInt(Left->Value, lb, result);
    return true;
  }

  if (IsRealType(lb)) {
    if (!IsIntType(rb) && !IsRealType(rb)) return mismatch();
    // Both operands are widened to long double; WriteReal cuts the result back to the left type
    // and reports what no longer fits.
    const long double l = ReadReal(Left->Value, lb);
    const long double r = IsRealType(rb) ? ReadReal(Right->Value, rb) : static_cast<long double>(ReadInt(Right->Value, rb));
    if (comparison) return setBoolean(Compare(Operator, OrderOf(l, r)));
    long double result;
    switch (Operator) {
      case kOpAdd: result = l + r; break;
      case kOpSub: result = l - r; break;
      case kOpMul: result = l * r; break;
      case kOpDiv:
        if (r == 0) {
          // Zero or NaN divided by zero has no meaningful quotient and is reported as an invalid
          // operation; other left values give the divide-by-zero error.
          if (l == 0 || std::isnan(l)) return fault(ecMathError, "Invalid floating point operation");
          return fault(ecDivideByZero, "");
        }
        result = l / r;
        break;
      default: return mismatch();  // MOD, shifts and bit operations take integers only
    }
    // An infinity counts as overflow only when both operands were finite; one already present in
    // an operand is carried on. WriteReal stores the result as part of this condition, and is not
    // reached if the first test fails.
    if ((std::isinf(result) && std::isfinite(l) && std::isfinite(r)) || !WriteReal(Left->Value, lb, result))
      return fault(ecMathError, "Floating point overflow");
    return true;
  }

  if (lb == btString) {
    if (rb != btString && rb != btChar) return mismatch();
    if (comparison) return setBoolean(false);
    if (Operator == kOpAdd) {
      const size_t added = rb == btChar ? std::min<size_t>(Right->Value.size(), 1) : Right->Value.size();
      // The machine builds no longer text, and a few lines doubling a constant
      // would otherwise ask for gigabytes.
      if (Left->Value.size() + added > kScMaxStringLength) {
        MakeError("", ecCustomError, "Text constant longer than " + std::to_string(kScMaxStringLength) + " characters")
            ->Position = Position;
        return false;
      }
      // The charge comes before the append, so a refusal leaves the left text as it was. Just the
      // added characters are charged.
      if (!ChargeConstantBytes(added, Position)) return false;
      Left->Value.append(Right->Value, 0, added);
    }
    return true;
  }

  // Characters, 64-bit integers, enumerations and the rest: arithmetic leaves
  // the left value as it is, comparisons are false.
  if (comparison) return setBoolean(false);
  return true;
}

TScRVariant* TScPascalCompiler::ReadConstant(TScPasToken Terminator) {
  if (FProcs == nullptr) return nullptr;
  // The nesting count is kept in this wrapper because the expression reader has many early
  // returns; here one LeaveNesting covers them all. Brackets re-enter through ReadConstant, so
  // each level is counted. The caller owns the returned value.
  if (!EnterNesting(nkConstant, FParser->GetCurrTokenPos())) return nullptr;
  TScRVariant* v = ReadConstantExpression(Terminator);
  LeaveNesting(nkConstant);
  return v;
}

TScRVariant* TScPascalCompiler::ReadConstantExpression(TScPasToken Terminator) {
  std::vector<ConstItem> items;
  for (;;) {
    // An odd count means the last item is an operand, so an operator or an end must follow. With
    // an even count an operand is required, which makes "1 + ;" a syntax error.
    if (items.size() % 2 == 1) {
      TScPasToken token = FParser->CurrTokenID();
      // The ending token is not consumed; it is left for the caller to check.
      if (EndsConstant(token, Terminator)) break;
      int op = OperatorOf(token);
      if (op < 0) {
        MakeError("", token == TK_EOF ? ecUnexpectedEndOfFile : ecSyntaxError, "");
        return nullptr;
      }
      ConstItem item;
      item.IsOperator = true;
      item.Operator = static_cast<uint8_t>(op);
      items.push_back(std::move(item));
      FParser->Next();
      continue;
    }

    ConstItem item;
    // At most one prefix is read, and it is applied before any folding, so it binds tighter than
    // the operators: -2 shl 1 is (-2) shl 1, which is -4.
    if (FParser->CurrTokenID() == KW_not) {
      item.Prefix = 1;
      FParser->Next();
    } else if (FParser->CurrTokenID() == TK_Minus) {
      item.Prefix = 2;
      FParser->Next();
    }
    auto value = std::make_unique<TScRVariant>();
    switch (FParser->CurrTokenID()) {
      case TK_OpenRound: {
        FParser->Next();
        // The recursion folds the bracket's content to one value with its own list, so the outer
        // passes see a single operand.
        value.reset(ReadConstant(TK_CloseRound));
        if (value == nullptr) return nullptr;
        if (FParser->CurrTokenID() != TK_CloseRound) {
          MakeError("", ecCloseRoundExpected, "");
          return nullptr;
        }
        uint8_t base = BaseOf(FAvailableTypes, value->FType);
        if ((item.Prefix == 1 && !IsIntType(base)) || (item.Prefix == 2 && !IsRealType(base))) {
          MakeError("", ecTypeMismatch, "");
          return nullptr;
        }
        item.Position = FParser->GetCurrTokenPos();
        FParser->Next();
        break;
      }
      case TK_String:
      case TK_Char:
        if (item.Prefix != 0) {
          MakeError("", ecTypeMismatch, "");
          return nullptr;
        }
        // A single character literal gets the string type as well, so 'a' + 'b' folds as text. No
        // Next follows, since ScReadStringLiteral works on the parser itself.
        value->FType = kStringType;
        value->Value = ScReadStringLiteral(*FParser);
        item.Position = FParser->GetCurrTokenPos();
        break;
      case TK_Integer:
      case TK_HexInt: {
        // Always 32 bits: 2^31 .. 2^32 - 1 keep their pattern; what does not fit reads as -1.
        uint64_t v = 0;
        if (!ScParseIntegerLiteral(FParser->GetToken(), v) || v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
        value->FType = kLongintType;
        WriteInt(value->Value, btS32, v);
        item.Position = FParser->GetCurrTokenPos();
        FParser->Next();
        break;
      }
      case TK_Real: {
        if (item.Prefix == 1) {
          MakeError("", ecTypeMismatch, "");
          return nullptr;
        }
        long double v = 0;
        ScParseRealLiteral(FParser->GetToken(), v);
        value->FType = kExtendedType;
        value->Value = ScExtendedToBytes(v);
        item.Position = FParser->GetCurrTokenPos();
        FParser->Next();
        break;
      }
      case TK_Identifier: {
        std::string name(FParser->GetToken());
        // Only constants are looked up, so the name of a variable is reported as an unknown
        // identifier.
        const uint32_t constNo = FindConstant(name);
        const TScConstant* found = constNo != kScNoType ? FConstants->GetItem(constNo) : nullptr;
        if (found == nullptr) {
          MakeError("", ecUnknownIdentifier, name);
          return nullptr;
        }
        uint8_t base = BaseOf(FAvailableTypes, found->Value.FType);
        if ((item.Prefix == 1 && !IsIntType(base)) || (item.Prefix == 2 && !IsIntRealType(base))) {
          MakeError("", ecTypeMismatch, "");
          return nullptr;
        }
        // Each use of a constant copies its bytes, so they are charged like joined text, and
        // before the copy is made.
        if (!ChargeConstantBytes(found->Value.Value.size(), FParser->GetCurrTokenPos())) return nullptr;
        *value = found->Value;
        FParser->Next();
        item.Position = FParser->GetCurrTokenPos();
        break;
      }
      case TK_EOF:
        MakeError("", ecUnexpectedEndOfFile, "");
        return nullptr;
      default:
        MakeError("", ecSyntaxError, "");
        return nullptr;
    }

    uint8_t base = BaseOf(FAvailableTypes, value->FType);
    if (item.Prefix == 1 && IsSmallInt(base)) {
      // NOT is logical, not bitwise: zero becomes 1 and other values become 0, so not 5 gives 0.
      // The operand keeps its type.
      WriteInt(value->Value, base, ReadInt(value->Value, base) == 0 ? 1 : 0);
    } else if (item.Prefix == 2 && IsSmallInt(base)) {
      // Unsigned negation wraps instead of overflowing. The literal 2147483648 is held as the
      // pattern 0x80000000, and its negation gives the same pattern, which reads as -2147483648.
      WriteInt(value->Value, base, 0u - static_cast<uint64_t>(ReadInt(value->Value, base)));
    } else if (item.Prefix == 2 && IsRealType(base)) {
      // The result needs no check, because changing the sign cannot take a value out of its type's
      // range.
      WriteReal(value->Value, base, -ReadReal(value->Value, base));
    }
    item.Value = std::move(value);
    items.push_back(std::move(item));
  }

  // Precedence comes from sweeping the list three times: 1 + 2 * 3 becomes 1 + 6 in pass 0 and 7
  // in pass 1. Operators sit at the odd indexes, hence the start at 1 and the steps of 2.
  for (int pass = 0; pass < 3; ++pass) {
    size_t i = 1;
    while (i + 1 < items.size()) {
      if (!InPass(pass, items[i].Operator)) {
        i += 2;
        continue;
      }
      if (!PreCalc(FAvailableTypes, items[i - 1].Value.get(), items[i + 1].Value.get(), items[i].Operator,
                   items[i + 1].Position))
        return nullptr;
      // The result is already in the left operand, so the operator and right operand go. The index
      // stays, because the next operator slides into its place; that folds left to right, 10 - 3 -
      // 2 giving 7 - 2 and then 5.
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(i + 2));
    }
  }
  if (items.size() != 1) {
    MakeError("", ecInternalError, "0001B");
    return nullptr;
  }
  // Ownership passes to the caller here; on the error returns the list frees its values.
  return items[0].Value.release();
}

bool TScPascalCompiler::DoConstBlock() {
  // Steps over the token that opened the block. At least one declaration must follow, and on
  // success the parser stands on the first token that cannot start another.
  FParser->Next();
  for (;;) {
    if (FParser->CurrTokenID() != TK_Identifier) {
      MakeError("", ecIdentifierExpected, "");
      return false;
    }
    std::string name(FParser->GetToken());
    if (IsDuplicate(name)) {
      MakeError("", ecDuplicateIdentifier, name);
      return false;
    }
    FParser->Next();
    if (FParser->CurrTokenID() != TK_Equal) {
      MakeError("", ecIsExpected, "");
      return false;
    }
    FParser->Next();
    std::unique_ptr<TScRVariant> value(ReadConstant(TK_SemiColon));
    // The failed read ends the block without adding a second message.
    if (value == nullptr) return false;
    if (FParser->CurrTokenID() != TK_SemiColon) {
      MakeError("", ecSemicolonExpected, "");
      return false;
    }
    // The constant takes its type from the folded value. It is entered before the next declaration
    // is read, so later ones can use it: A = 2; B = A * 3; makes B 6. If no record comes back, the
    // value is dropped and reading goes on.
    TScConstant* c = AddConstant(name, value->FType);
    if (c != nullptr) c->Value.Value = std::move(value->Value);
    FParser->Next();
    if (FParser->CurrTokenID() != TK_Identifier) return true;
  }
}
