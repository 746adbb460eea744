// Golden bytecode of the main statement forms: every byte of the instructions
// the compiler writes, jump offsets counted from the end of each jump.
#include "compiler_codegen_harness.h"

namespace compiler_codegen_golden_test {
namespace {
using codegen_test::kLocal0;
using codegen_test::TCode;
using codegen_test::THarness;

// Temporaries of the main body in stack order. A slot number depends on how many temporaries are
// still live, so the same name can stand for a different value from one statement to the next.
constexpr uint32_t L0 = kLocal0;
constexpr uint32_t L1 = kLocal0 + 1;
constexpr uint32_t L2 = kLocal0 + 2;

// The destination is also an operand here, so the sum is built in L0 and x is written once, at the
// end.
TEST(CompilerCodegenGolden, IncrementGoesThroughATemporary) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");  // LONGINT becomes used type 0
  ASSERT_TRUE(h.Run("begin x := x + 1 end."));
  TCode want;
  want.op(opPushType).u32(0)
      .op(opAssign).var(L0).var(x)
      .op(opCalculate).b(scAdd).var(L0).c32(0, 1)
      .op(opAssign).var(x).var(L0)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
  // An entry left in ProcVars would push the temporaries of later statements to higher slots.
  EXPECT_EQ(h.Main->ProcVars.Count(), 0u) << "temporaries are released";
}

// Writing in place is sound only because x is not an operand: the first assign overwrites x before
// the other operands are read. With a = 2, b = 3, c = 4 the second statement sets x to 2, L0 to
// 12, then x to 14.
TEST(CompilerCodegenGolden, SumWithoutTheDestinationIsWrittenInPlace) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");
  const uint32_t a = h.Var("A", "INTEGER");
  const uint32_t b = h.Var("B", "INTEGER");
  const uint32_t c = h.Var("C", "INTEGER");
  ASSERT_TRUE(h.Run("begin x := a + b; x := a + b * c end."));
  TCode want;
  want.op(opAssign).var(x).var(a)
      .op(opCalculate).b(scAdd).var(x).var(b)
      // b * c is computed into a temporary of the destination's type first
      .op(opAssign).var(x).var(a)
      .op(opPushType).u32(0)
      .op(opAssign).var(L0).var(b)
      .op(opCalculate).b(scMultiply).var(L0).var(c)
      .op(opCalculate).b(scAdd).var(x).var(L0)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

// The condition's temporary is popped before the jump, so neither branch has to release it; the
// flag carries the outcome across the pop. The jump skips THEN, so the flag has to be set when x >
// 0 is false. Its offset 20 is the 15-byte assign plus the 5-byte goto.
TEST(CompilerCodegenGolden, IfThenElse) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");
  ASSERT_TRUE(h.Run("begin if x > 0 then x := 1 else x := 2 end."));
  TCode want;
  want.op(opPushType).u32(0)
      .op(opCompare).b(scGreater).var(L0).var(x).c32(0, 0)
      .op(opSetFlag).var(L0).b(1)
      .op(opPop)
      .op(opJumpOnFlag).u32(20)               // over THEN and its goto
      .op(opAssign).var(x).c32(0, 1)          // 15 bytes
      .op(opGoto).u32(15)                     // over ELSE
      .op(opAssign).var(x).c32(0, 2)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

// The condition's slot is pushed once, ahead of the loop start, and stays live throughout, which
// is why the body's temporary is L1. The exit offset 49 is the 44-byte body plus the 5-byte goto,
// landing on the final pop. The way back is 21 + 10 + 44 + 5 = 80, to the compare and not to the
// push, which would otherwise grow the stack each round.
TEST(CompilerCodegenGolden, WhileLoop) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");
  ASSERT_TRUE(h.Run("begin while x < 10 do x := x + 1 end."));
  TCode want;
  want.op(opPushType).u32(0)
      .op(opCompare).b(scLess).var(L0).var(x).c32(0, 10)   // 21 bytes, loop start
      .op(opJumpIfFalse).u32(49).var(L0)                   // 10 bytes
      .op(opPushType).u32(0)                               // body: 44 bytes
      .op(opAssign).var(L1).var(x)
      .op(opCalculate).b(scAdd).var(L1).c32(0, 1)
      .op(opAssign).var(x).var(L1)
      .op(opPop)
      .op(opGoto).u32(static_cast<uint32_t>(-80))
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

// The exit skips body, step and goto, 40 + 16 + 5 = 61 bytes; the way back adds the compare and
// the jump, 61 + 21 + 10 = 92. The step runs before the next test, so i is 4 when this loop ends.
TEST(CompilerCodegenGolden, ForLoopReevaluatesTheEndAndStepsTheVariable) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");
  const uint32_t i = h.Var("I", "INTEGER");
  ASSERT_TRUE(h.Run("begin for i := 1 to 3 do x := x + i end."));
  TCode want;
  want.op(opAssign).var(i).c32(0, 1)
      .op(opPushType).u32(1)                                // boolean temporary: BYTE, used type 1
      .op(opCompare).b(scLessEqual).var(L0).var(i).c32(0, 3)  // loop start, 21 bytes
      .op(opJumpIfFalse).u32(61).var(L0)
      .op(opPushType).u32(0)                                // body, 40 bytes
      .op(opAssign).var(L1).var(x)
      .op(opCalculate).b(scAdd).var(L1).var(i)
      .op(opAssign).var(x).var(L1)
      .op(opPop)
      .op(opCalculate).b(scAdd).var(i).c32(0, 1)            // step, 16 bytes
      .op(opGoto).u32(static_cast<uint32_t>(-92))
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

// Both arms reuse one comparison slot, L1, above the selector in L0. Every path must end at the
// two pops that release them: the first arm's goto skips 21 + 10 + 15 + 5 + 15 = 66 bytes, the
// second only the 15 of ELSE.
TEST(CompilerCodegenGolden, CaseArmsElseAndEnd) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");
  const uint32_t y = h.Var("Y", "INTEGER");
  ASSERT_TRUE(h.Run("begin case x of 1: y := 1; 2: y := 2; else y := 3; end; end."));
  TCode want;
  want.op(opPushType).u32(0)
      .op(opAssign).var(L0).var(x)                       // the selector, once
      .op(opPushType).u32(1)
      .op(opCompare).b(scEqual).var(L1).var(L0).c32(0, 1)
      .op(opJumpIfFalse).u32(20).var(L1)
      .op(opAssign).var(y).c32(0, 1)
      .op(opGoto).u32(66)
      .op(opCompare).b(scEqual).var(L1).var(L0).c32(0, 2)
      .op(opJumpIfFalse).u32(20).var(L1)
      .op(opAssign).var(y).c32(0, 2)
      .op(opGoto).u32(15)
      .op(opAssign).var(y).c32(0, 3)
      .op(opPop)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
}

// The first call copies x into L1 before passing x itself for the result, so the callee's write
// cannot disturb its argument. The statement call needs a fourth pop, for the result temporary
// lying beneath the arguments.
TEST(CompilerCodegenGolden, FunctionCallPushesArgumentsLastFirst) {
  THarness h;
  const uint32_t x = h.Var("X", "INTEGER");
  h.Host("ADD", "6 @A 6 @B 6");
  ASSERT_TRUE(h.Run("begin x := Add(x, 3); Add(1, 2) end."));
  TCode want;
  want.op(opPushType).u32(0)                 // B
      .op(opAssign).var(L0).c32(0, 3)
      .op(opPushType).u32(0)                 // A
      .op(opAssign).var(L1).var(x)
      .op(opPushVar).var(x)                  // the result goes straight into x
      .op(opCall).u32(1)                     // numbered at its first call
      .op(opPop)
      .op(opPop)
      .op(opPop)
      // as a statement: a result temporary, allocated before the arguments
      .op(opPushType).u32(0)
      .op(opPushType).u32(0)
      .op(opAssign).var(L1).c32(0, 2)
      .op(opPushType).u32(0)
      .op(opAssign).var(L2).c32(0, 1)
      .op(opPushVar).var(L0)
      .op(opCall).u32(1)
      .op(opPop)
      .op(opPop)
      .op(opPop)
      .op(opPop)
      .op(opReturn);
  EXPECT_CODE(h, h.Main->Data, want.s);
  // The main body and ADD: the second call reuses number 1 instead of adding another entry.
  EXPECT_EQ(h.C.FProcs->Count(), 2u);
}

}  // namespace
}  // namespace compiler_codegen_golden_test
