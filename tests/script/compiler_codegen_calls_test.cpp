// Code shapes of selectors, string elements, casts, procedure bodies, calls
// through procedural variables and array constructors; literal readers.
#include "compiler_codegen_harness.h"

namespace {
using codegen_test::kLocal0;
using codegen_test::TCode;
using codegen_test::THarness;

constexpr uint32_t L0 = kLocal0;
constexpr uint32_t L1 = kLocal0 + 1;
constexpr uint32_t L2 = kLocal0 + 2;

TEST(CompilerCodegenCalls, StringElementsBecomeLibraryCalls) {
  THarness h;
  const uint32_t s = h.Var("S", "STRING");  // used 0
  const uint32_t c = h.Var("C", "CHAR");    // used 1
  ASSERT_TRUE(h.Run("begin s[2] := 'x'; c := s[2] end."));
  // STRSET(c, i, var s) and STRGET(var s, i) get procedure numbers 1 and 2 at first use;
  // the index literal is a LONGINT constant (used type 2), passed in its own type.
  TCode want;
  want.op(opPushVar).var(s)                  // var s, last argument first
      .op(opPushType).u32(2)
      .op(opAssign).var(L1).c32(2, 2)
      .op(opPushType).u32(1)
      .op(opAssign).var(L2).c8(1, 'x')       // 'x' retyped to CHAR
      .op(opCall).u32(1)
      .op(opPop).op(opPop).op(opPop)
      // c := s[2]: STRGET returns CHAR, c's very type, so c takes the result directly
      .op(opPushType).u32(2)
      .op(opAssign).var(L0).c32(2, 2)
      .op(opPushVar).var(s)
      .op(opPushVar).var(c)
      .op(opCall).u32(2)
      .op(opPop)
      .op(opPop).op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, PrefixOnAnElementGoesThroughATemporary) {
  THarness h;
  h.ArrayType("TINTS", "LONGINT");
  const uint32_t x = h.Var("X", "INTEGER");  // used 0
  const uint32_t a = h.Var("A", "TINTS");    // used 1
  ASSERT_TRUE(h.Run("begin x := -a[1] end."));
  TCode want;
  want.op(opPushType).u32(0)
      .op(opAssign).var(L0).elem(a, 1)
      .op(opNegate).var(L0)                 // the array element itself stays as it is
      .op(opAssign).var(x).var(L0)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, IndexesThatAreNotPlainVariablesGoThroughAPointer) {
  THarness h;
  h.ArrayType("TINTS", "LONGINT");
  h.RecordType("TPOINT", {{"PX", "LONGINT"}, {"PY", "LONGINT"}});
  const uint32_t i = h.Var("I", "INTEGER");  // used 0
  const uint32_t a = h.Var("A", "TINTS");    // used 1
  const uint32_t r = h.Var("R", "TPOINT");   // used 2
  ASSERT_TRUE(h.Run("begin a[i] := 1; a[r.py] := 2 end."));
  const uint32_t pointerType = 3, u32Type = 4;  // made at first use
  TCode want;
  want.op(opAssign).elemVar(a, i).c32(0, 1)
      .op(opPushType).u32(pointerType)
      .op(opPushType).u32(u32Type)
      .op(opAssign).var(L1).elem(r, 1)
      .op(opSetPointer).var(L0).elemVar(a, L1)
      .op(opPop)
      .op(opAssign).var(L0).c32(0, 2)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, NestedSelectorsAlternateTwoPointers) {
  THarness h;
  h.RecordType("TPT", {{"PX", "LONGINT"}, {"PY", "LONGINT"}});
  h.ArrayType("TPTS", "TPT");
  const uint32_t i = h.Var("I", "INTEGER");  // used 0
  const uint32_t a = h.Var("A", "TPTS");     // used 2 (its element TPT is used 1)
  const uint32_t x = h.Var("X", "INTEGER");
  ASSERT_TRUE(h.Run("begin a[i].py := 5; x := -a[i].py end."));
  const uint32_t pointerType = 3, u32Type = 4;
  TCode want;
  for (int round = 0; round < 2; ++round) {
    want.op(opPushType).u32(pointerType)
        .op(opPushType).u32(u32Type)            // every index on this path goes through a U32
        .op(opAssign).var(L1).var(i)
        .op(opSetPointer).var(L0).elemVar(a, L1)  // the element record
        .op(opPop)
        .op(opPushType).u32(pointerType)
        .op(opSetPointer).var(L1).elem(L0, 1);    // its field, through the first pointer
    if (round == 0) {
      want.op(opAssign).var(L1).c32(0, 5).op(opPop).op(opPop);
    } else {
      want.op(opPushType).u32(0)                  // the negated copy; the field itself stays
          .op(opAssign).var(L2).var(L1)
          .op(opNegate).var(L2)
          .op(opAssign).var(x).var(L2)
          .op(opPop).op(opPop).op(opPop);
    }
  }
  want.op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, CastsAndOrd) {
  THarness h;
  const uint32_t c = h.Var("C", "CHAR");     // used 0
  const uint32_t i = h.Var("I", "INTEGER");  // used 1
  ASSERT_TRUE(h.Run("begin c := Chr(65); i := Ord(c) end."));
  const uint32_t byteType = 2;  // LONGINT (I) is used 1, then BYTE for ORD
  TCode want;
  want.op(opAssign).var(c).c32(1, 65)   // one assign: the cast's input goes straight into c
      .op(opPushType).u32(byteType)
      .op(opAssign).var(L0).var(c)
      .op(opAssign).var(i).var(L0)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, FunctionBodyParametersResultAndComparisons) {
  THarness h;
  const uint32_t s32 = h.Used("LONGINT");  // 0
  const uint32_t str = h.Used("STRING");   // 1
  const uint32_t byteT = h.Used("BYTE");   // 2
  TScProcedure* f = h.NewProc("F", "0 @A 0 !S 1");
  const uint32_t b = h.Local(f, "B", "BOOLEAN");   // BOOLEAN is used 3
  const uint32_t v = h.Local(f, "V", "VARIANT");   // used 4
  (void)byteT;
  ASSERT_TRUE(h.RunProc(f, "begin b := a > 3; v := a > 3; Result := a end;"));
  EXPECT_TRUE(f->ResUsed);
  const uint32_t result = 0x5FFFFFFFu, pa = 0x5FFFFFFEu;
  TCode want;
  want.op(opPushType).u32(3).op(opPushType).u32(4)
      .op(opCompare).b(scGreater).var(b).var(pa).c32(0, 3)
      .op(opPushType).u32(s32)
      .op(opCompare).b(scGreater).var(L2).var(pa).c32(0, 3)
      .op(opSetStackType).u32(s32).u32(2)      // v's slot now holds an S32
      .op(opAssign).var(v).var(L2)
      .op(opPop)
      .op(opAssign).var(result).var(pa)
      .op(opReturn);
  EXPECT_CODE(h, f->Data, want.s);
  EXPECT_EQ(f->ProcVars.ItemAs<TScProcVar>(1)->VarType, s32);
  (void)str;
}

TEST(CompilerCodegenCalls, ScriptProcedureWithVarParameterAndResultTemporary) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");  // used 0
  const uint32_t d = h.Var("D", "DOUBLE");   // used 1
  h.NewProc("G", "0 !N 0");                  // procedure number 1
  ASSERT_TRUE(h.Run("begin d := G(x) end."));
  TCode want;
  want.op(opPushType).u32(0)                 // the Integer result, then into the Double
      .op(opPushVar).var(x)
      .op(opPushVar).var(L0)
      .op(opCall).u32(1)
      .op(opPop)
      .op(opPop)
      .op(opAssign).var(d).var(L0)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, ProceduralVariables) {
  THarness h;
  h.ProcType("TFUNC", "6 @A 6");
  const uint32_t x = h.Var("X", "INTEGER");  // used 0
  const uint32_t p = h.Var("P", "TFUNC");    // used 1
  TScProcedure* f = h.NewProc("F", "0 @A 0");
  ASSERT_TRUE(h.Run("begin p := @F; x := p^(2) end."));
  EXPECT_EQ(f->FExport, 2);
  TCode want;
  want.op(opAssign).var(p).b(okConstant).u32(1).u32(1)   // procedure number 1 as a TFUNC constant
      .op(opPushType).u32(0)
      .op(opAssign).var(L0).c32(0, 2)
      .op(opPushVar).var(x)
      .op(opCallVar).var(p)
      .op(opPop)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);

  THarness bad;
  bad.ProcType("TFUNC", "6 @A 6");
  bad.Var("P", "TFUNC");
  bad.NewProc("G", "-1 @A 0");
  EXPECT_FALSE(bad.Run("begin p := @G end."));
  EXPECT_EQ(bad.ErrorCode(), ecTypeMismatch);
}

TEST(CompilerCodegenCalls, ArrayConstructorIsBuiltInTheDestinationsType) {
  THarness h;
  h.ArrayType("TINTS", "LONGINT");
  const uint32_t a = h.Var("A", "TINTS");  // used 1 (its element LONGINT is used 0)
  ASSERT_TRUE(h.Run("begin a := [7, 8] end."));
  TCode want;
  want.op(opPushType).u32(1)                 // T
      .op(opPushType).u32(0)                 // the length
      .op(opAssign).var(L1).c32(0, 2)
      .op(opPushVar).var(L0)
      .op(opCall).u32(1)                     // SETARRAYLENGTH
      .op(opPop)
      .op(opPop)
      .op(opAssign).elem(L0, 0).c32(0, 7)
      .op(opAssign).elem(L0, 1).c32(0, 8)
      .op(opAssign).var(a).var(L0)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

TEST(CompilerCodegenCalls, HostFunctionsAreNumberedAtTheirFirstCall) {
  THarness h;
  h.Var("X", "INTEGER");
  h.Host("ONE", "6");
  h.Host("TWO", "6");
  h.Host("THREE", "6");
  ASSERT_TRUE(h.Run("begin x := Three; x := One; x := Three; x := Two end."));
  ASSERT_EQ(h.C.FProcs->Count(), 4u);
  auto name = [&](uint32_t i) { return h.C.FProcs->ItemAs<TScUsedRegProc>(i)->RP->Name; };
  EXPECT_EQ(name(1), "THREE");
  EXPECT_EQ(name(2), "ONE");
  EXPECT_EQ(name(3), "TWO");
}

TEST(CompilerCodegenCalls, NamesResolveInScopeOrder) {
  THarness h;
  h.Var("N", "INTEGER");
  h.Host("SHOW", "-1");
  TScProcedure* p = h.NewProc("P", "-1 @N 0");
  h.Local(p, "SHOW", "INTEGER");  // a local hides the host function
  ASSERT_TRUE(h.RunProc(p, "begin show := n end;"));
  TCode want;
  want.op(opPushType).u32(0)
      .op(opAssign).var(L0).var(0x5FFFFFFFu)   // the parameter hides the global N
      .op(opReturn);
  EXPECT_CODE(h, p->Data, want.s);
}

TEST(CompilerCodegenCalls, LiteralReaders) {
  struct TRow {
    const char* Literal;
    const char* Type;
    std::string Bytes;
  };
  const TRow rows[] = {
      {"4294967295", "LONGINT", std::string(4, '\xFF')},
      {"$FFFFFFFF", "LONGINT", std::string(4, '\xFF')},
      {"4294967296", "INT64", std::string("\0\0\0\0\1\0\0\0", 8)},
      {"-5000000000", "INT64", std::string("\0\x0E\xFA\xD5\xFE\xFF\xFF\xFF", 8)},  // keeps its sign
      {"99999999999999999999", "INT64", std::string(8, '\xFF')},                  // does not convert: -1
      {"-5", "LONGINT", std::string("\xFB\xFF\xFF\xFF", 4)},
      {"not 0", "LONGINT", std::string("\1\0\0\0", 4)},
      {"not 5", "LONGINT", std::string(4, '\0')},
      {"'a''b'", "STRING", "a'b"},
      {"'a' 'b'", "STRING", "a'b"},
      {"#65#66", "STRING", "AB"},
      {"#321", "STRING", "A"},
      {"#$41'x'", "STRING", "Ax"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Literal);
    THarness h;
    h.Var("V", "VARIANT");
    ASSERT_TRUE(h.Run(std::string("begin v := ") + row.Literal + " end."));
    auto code = h.Main->Data;
    // opAssign [V] then the constant operand: kind, type, (length), bytes
    ASSERT_GT(code.size(), 11u);
    ASSERT_EQ(code[6], static_cast<char>(okConstant));
    uint32_t type = 0;
    for (int i = 0; i < 4; ++i) type |= static_cast<uint32_t>(static_cast<uint8_t>(code[7 + i])) << (8 * i);
    EXPECT_EQ(h.C.FUsedTypes->ItemAs<TScType>(type)->Name, row.Type);
    const size_t start = std::string(row.Type) == "STRING" ? 15 : 11;
    EXPECT_EQ(codegen_test::Hex(code.substr(start, row.Bytes.size())), codegen_test::Hex(row.Bytes));
  }
}

TEST(CompilerCodegenCalls, TemporariesFollowTheLocalsAndAreReleasedInReverse) {
  THarness h;
  TScProcedure* p = h.NewProc("P", "-1");
  h.Local(p, "A", "INTEGER");
  h.Local(p, "B", "INTEGER");
  TScValue* t1 = nullptr;
  TScValue* t2 = nullptr;
  h.C.FCurrProc = p;
  p->Data.clear();
  t1 = h.C.AllocStackReg(0);
  t2 = h.C.AllocStackReg(0);
  EXPECT_EQ(t1->Address, 0x60000003u);
  EXPECT_EQ(t2->Address, 0x60000004u);
  h.C.DisposeStackReg(t2);
  h.C.DisposeStackReg(t1);
  EXPECT_EQ(p->ProcVars.Count(), 2u);
  TCode want;
  want.op(opPushType).u32(0).op(opPushType).u32(0).op(opPop).op(opPop);
  EXPECT_CODE(h, p->Data, want.s);
  h.C.FCurrProc = nullptr;
}

}  // namespace
