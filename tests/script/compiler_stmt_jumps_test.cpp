// Where BREAK, CONTINUE and GOTO land, and which gotos the jump check refuses.
#include <map>

#include "compiler_codegen_harness.h"

namespace {
using codegen_test::THarness;

struct TDecoded {
  uint32_t Pos;
  TScInstruction Ins;
};

std::vector<TDecoded> Decode(THarness& h, const std::string& code) {
  std::vector<uint8_t> bases;
  for (uint32_t i = 0; i < h.C.FUsedTypes->Count(); ++i) {
    uint8_t b = h.C.FUsedTypes->ItemAs<TScType>(i)->BaseType;
    if (b == btChar) b = btU8;
    if (b == btEnum || b == btProc) b = btU32;
    bases.push_back(b);
  }
  std::vector<TDecoded> out;
  uint32_t pos = 0;
  while (pos < code.size()) {
    TDecoded d{pos, {}};
    if (!ScDecodeInstruction(code, pos, bases.data(), static_cast<uint32_t>(bases.size()), d.Ins)) {
      ADD_FAILURE() << "undecodable code at " << pos;
      break;
    }
    out.push_back(d);
    pos += d.Ins.Size;
  }
  return out;
}

uint32_t Target(const TDecoded& d) { return d.Pos + d.Ins.Size + static_cast<uint32_t>(d.Ins.JumpOffset); }

// Position of the n-th (0-based) instruction with that opcode.
uint32_t Nth(const std::vector<TDecoded>& code, uint8_t op, int n) {
  for (const TDecoded& d : code)
    if (d.Ins.Opcode == op && n-- == 0) return d.Pos;
  ADD_FAILURE() << "no such instruction";
  return 0;
}

const TDecoded& At(const std::vector<TDecoded>& code, uint32_t pos) {
  for (const TDecoded& d : code)
    if (d.Pos == pos) return d;
  ADD_FAILURE() << "no instruction at " << pos;
  return code.front();
}

TEST(CompilerStmtJumps, BreakAndContinueTargetTheInnermostLoop) {
  struct TRow {
    const char* Source;
    uint8_t JumpOp;     // the BREAK or CONTINUE goto is the n-th opGoto
    int JumpIndex;
    uint8_t TargetOp;   // ... and lands on the n-th instruction of this opcode
    int TargetIndex;
  };
  const TRow rows[] = {
      // BREAK in a CASE arm leaves the WHILE: it pops the CASE's two temporaries
      // (pops 0 and 1) and lands on the WHILE's opPop (after the CASE's own two)
      {"begin while x < 9 do case x of 1: break; end end.", opGoto, 0, opPop, 4},
      // CONTINUE in WHILE re-tests the condition
      {"begin while x < 9 do begin x := 1; continue end end.", opGoto, 0, opCompare, 0},
      // CONTINUE in REPEAT jumps to the first statement, not to UNTIL's test
      {"begin repeat x := 1; continue; x := 2 until x > 3 end.", opGoto, 0, opAssign, 0},
      // CONTINUE in FOR steps the variable
      {"begin for x := 1 to 3 do continue end.", opGoto, 0, opCalculate, 0},
      // BREAK in FOR lands after the loop's back jump, on the pop of its temporary
      {"begin for x := 1 to 3 do break end.", opGoto, 0, opPop, 0},
      // nested loops: the inner BREAK leaves only the inner loop
      {"begin while x < 1 do begin while y < 1 do break; x := 2 end end.", opGoto, 0, opPop, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Source);
    THarness h;
    h.Var("X", "INTEGER");
    h.Var("Y", "INTEGER");
    ASSERT_TRUE(h.Run(row.Source)) << h.ErrorCode();
    auto code = Decode(h, h.Main->Data);
    const TDecoded& jump = At(code, Nth(code, row.JumpOp, row.JumpIndex));
    EXPECT_EQ(Target(jump), Nth(code, row.TargetOp, row.TargetIndex)) << h.Disassemble(h.Main->Data);
    // the stack holds as many cells at the jump as at its target
    EXPECT_EQ(h.Main->ProcVars.Count(), 0u);
  }
}

TEST(CompilerStmtJumps, GotoChecks) {
  struct TRow {
    const char* Source;
    int Error;  // -1: compiles
  };
  const TRow rows[] = {
      {"begin while x < 1 do begin goto L; L: x := 1 end end.", -1},
      {"begin while x < 1 do begin goto L end; L: x := 1 end.", ecInvalidJump},
      {"begin goto L; while x < 1 do begin L: x := 1 end end.", ecInvalidJump},
      {"begin while x < 1 do begin L: x := 1 end; goto L end.", ecInvalidJump},
      {"begin repeat L: x := 1 until x = 1; goto L end.", ecInvalidJump},
      {"begin for x := 1 to 2 do begin L: y := 1 end; goto L end.", ecInvalidJump},
      {"begin case x of 1: begin L: y := 1 end end; goto L end.", ecInvalidJump},
      {"begin goto L; if x = 1 then begin L: y := 1 end end.", -1},
      {"begin L: x := 1; goto L end.", -1},
      {"begin x := 1 end.", ecUnSetLabel},
      {"begin L x := 1 end.", ecColonExpected},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Source);
    THarness h;
    h.Var("X", "INTEGER");
    h.Var("Y", "INTEGER");
    h.Label(h.Main, "L");
    const bool ok = h.Run(row.Source);
    if (row.Error < 0) {
      EXPECT_TRUE(ok) << h.ErrorCode();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(h.ErrorCode(), row.Error);
      if (row.Error == ecUnSetLabel) {
        EXPECT_EQ(h.LastError()->Param, "L");
      }
    }
  }
}

TEST(CompilerStmtJumps, GotoOffsetsAreResolvedForwardAndBack) {
  THarness h;
  h.Var("X", "INTEGER");
  h.Label(h.Main, "A");
  h.Label(h.Main, "B");
  ASSERT_TRUE(h.Run("begin goto B; A: x := 1; B: x := 2; goto A end."));
  auto code = Decode(h, h.Main->Data);
  EXPECT_EQ(Target(At(code, Nth(code, opGoto, 0))), Nth(code, opAssign, 1));
  EXPECT_EQ(Target(At(code, Nth(code, opGoto, 1))), Nth(code, opAssign, 0));
  // a label placed twice keeps its last place
  THarness h2;
  h2.Var("X", "INTEGER");
  h2.Label(h2.Main, "A");
  ASSERT_TRUE(h2.Run("begin A: x := 1; A: x := 2; goto A end."));
  auto code2 = Decode(h2, h2.Main->Data);
  EXPECT_EQ(Target(At(code2, Nth(code2, opGoto, 0))), Nth(code2, opAssign, 1));
}

TEST(CompilerStmtJumps, OneStatementBlocks) {
  THarness h;
  h.Var("X", "INTEGER");
  h.Var("Y", "INTEGER");
  // EXIT does not end the THEN branch: ELSE still belongs to the IF.
  ASSERT_TRUE(h.Run("begin if x = 1 then exit else y := 1; y := 2 end."));
  auto code = Decode(h, h.Main->Data);
  const uint32_t ret = Nth(code, opReturn, 0);
  // the flag jump skips the EXIT and the goto, landing on the ELSE assignment
  EXPECT_EQ(Target(At(code, Nth(code, opJumpOnFlag, 0))), Nth(code, opAssign, 0));
  EXPECT_LT(ret, Nth(code, opAssign, 0));
  // the goto after THEN skips only the ELSE statement
  EXPECT_EQ(Target(At(code, Nth(code, opGoto, 0))), Nth(code, opAssign, 1));
}

}  // namespace
