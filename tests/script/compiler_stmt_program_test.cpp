// Whole scripts through the compile driver: procedure bodies, locals, labels
// and gotos per procedure, hints, and the statement compiler's errors in place.
#include <gtest/gtest.h>

#include <string>

#include "script/bytecode/container.h"
#include "script/bytecode/opcodes.h"
#include "script/compiler/compiler.h"

namespace {

struct TResult {
  bool Ok = false;
  int Error = -1;
  std::string Param;
  uint32_t Position = 0;
  std::string Hints;
};

TResult CompileText(TScPascalCompiler& c, const std::string& Source) {
  TResult r;
  r.Ok = c.Compile(Source);
  for (uint32_t i = 0; i < c.GetMsgCount(); ++i) {
    const TScPascalCompilerMessage* m = c.GetMsg(i);
    if (m->MessageType == ptError && r.Error < 0) {
      r.Error = m->Code;
      r.Param = m->Param;
      r.Position = m->Position;
    }
    if (m->MessageType == ptHint) r.Hints += m->Param + ";";
  }
  return r;
}

const char* kProgram = R"(
program Demo;
var
  total: Integer;

function Sum(N: Integer): Integer;
var
  i, unused: Integer;
label
  again;
begin
  Result := 0;
  i := 0;
again:
  i := i + 1;
  Result := Result + i;
  if i < N then goto again;
end;

procedure Noop;
begin
end;

function Lost: Integer;
begin
end;

begin
  total := Sum(4);
  Noop;
end.
)";

TEST(CompilerStmtProgram, ProceduresWithLocalsLabelsAndHints) {
  TScPascalCompiler c;
  const TResult r = CompileText(c, kProgram);
  ASSERT_TRUE(r.Ok) << r.Error << " at " << r.Position;
  // the unused local and the function whose result is never set
  EXPECT_NE(r.Hints.find("UNUSED;"), std::string::npos) << r.Hints;
  EXPECT_NE(r.Hints.find("RESULT;"), std::string::npos) << r.Hints;
  std::string out;
  ASSERT_TRUE(c.GetOutput(out));
  // The same source compiles to the same container again.
  TScPascalCompiler c2;
  ASSERT_TRUE(CompileText(c2, kProgram).Ok);
  std::string out2;
  ASSERT_TRUE(c2.GetOutput(out2));
  EXPECT_EQ(out, out2);
  ASSERT_TRUE(CompileText(c, kProgram).Ok);
  std::string out3;
  ASSERT_TRUE(c.GetOutput(out3));
  EXPECT_EQ(out, out3);
}

TEST(CompilerStmtProgram, StatementErrorsInsideProcedures) {
  struct TRow {
    const char* Source;
    int Error;
    const char* Param;
  };
  const TRow rows[] = {
      {"procedure P; label l; begin end; begin end.", ecUnSetLabel, "L"},
      {"procedure P; label l; var i: Integer; begin goto l; while i < 1 do begin l: i := 1 end end; begin end.",
       ecInvalidJump, nullptr},
      {"procedure P; begin Result := 1 end; begin end.", ecUnknownIdentifier, "RESULT"},
      {"procedure P; begin break end; begin end.", ecNotInLoop, nullptr},
      {"procedure P; begin end begin end.", ecSemicolonExpected, nullptr},
      {"var x: Integer; procedure P; begin x := 1; end; begin x := P end.", ecTypeMismatch, nullptr},
      {"var s: string; begin s[1] := 'ab' end.", ecTypeMismatch, nullptr},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Source);
    TScPascalCompiler c;
    const TResult r = CompileText(c, row.Source);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, row.Error);
    if (row.Param != nullptr) {
      EXPECT_EQ(r.Param, row.Param);
    }
  }
}

TEST(CompilerStmtProgram, ScriptProcedureNamedLikeAnUncalledHostFunction) {
  TScPascalCompiler c;
  c.FOnUses = [](TScPascalCompiler* C, const std::string&) {
    return C->AddFunction("procedure Beep(N: Longint);") != nullptr;
  };
  const TResult r = CompileText(c, "var n: Integer; procedure Beep(X: Integer); begin n := X end; begin Beep(3) end.");
  ASSERT_TRUE(r.Ok) << r.Error;
  std::string out;
  ASSERT_TRUE(c.GetOutput(out));
  // The call reached the script's procedure: no host import of BEEP.
  TScContainer box;
  TScLoadError err;
  ASSERT_TRUE(ScReadContainer(out, box, err));
  ASSERT_EQ(box.Procs.size(), 2u);
  EXPECT_EQ(box.Procs[1].Flags & kScProcHost, 0);
  // Without the script's procedure the host function is imported at its call.
  TScPascalCompiler c2;
  c2.FOnUses = c.FOnUses;
  ASSERT_TRUE(CompileText(c2, "begin Beep(3) end.").Ok);
  ASSERT_TRUE(c2.GetOutput(out));
  ASSERT_TRUE(ScReadContainer(out, box, err));
  ASSERT_EQ(box.Procs.size(), 2u);
  EXPECT_NE(box.Procs[1].Flags & kScProcHost, 0);
  EXPECT_EQ(box.Procs[1].Name, "BEEP");
}

TEST(CompilerStmtProgram, StatementsWithoutSemicolons) {
  TScPascalCompiler c;
  EXPECT_TRUE(CompileText(c, "var a, b: Integer; begin a := 1 b := 2 a := b end.").Ok);
  EXPECT_TRUE(CompileText(c, "var a: Integer; begin repeat a := a + 1 until a > 3 end.").Ok);
}

}  // namespace
