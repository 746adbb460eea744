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

// A procedure with many locals and labels: every name finds its own entry (the
// hints name exactly the locals never used), duplicates are refused wherever
// they stand, and the jump check holds for labels placed anywhere in a long body.
std::string ManyLocals(int Count, const std::string& Body, const std::string& Extra = "") {
  std::string s = "var V7: Integer;\nprocedure P(A: Integer);\nvar ";
  for (int i = 0; i < Count; ++i) s += (i > 0 ? ", V" : "V") + std::to_string(i);
  s += ": Integer;\n" + Extra + "begin\n" + Body + "\nend;\nbegin\nend.\n";
  return s;
}

TEST(CompilerStmtProgram, ManyLocalsAreFoundByName) {
  // Temporaries (string concatenation, calls) come and go between the uses.
  const std::string body =
      "  V3 := A + 1;\n  V25 := V3 * 2;\n  if V25 > 4 then V39 := V25 - V3 else V39 := 0;\n"
      "  while V39 > 0 do V39 := V39 - 1;\n  A := V3 + V25 + V39;";
  TScPascalCompiler c;
  const TResult r = CompileText(c, ManyLocals(40, body));
  ASSERT_TRUE(r.Ok) << r.Error << " at " << r.Position;
  // The hints name the locals never used, each once.
  auto hinted = [](const std::string& Hints, const std::string& Name) {
    return (";" + Hints).find(";" + Name + ";") != std::string::npos;
  };
  for (int i = 0; i < 40; ++i) {
    const std::string name = "V" + std::to_string(i);
    const bool used = i == 3 || i == 25 || i == 39;
    EXPECT_EQ(hinted(r.Hints, name), !used) << name << " in " << r.Hints;
  }
  // The local V7 is used, not the global of the same name: only the global is
  // named unused (the local and the global both were above).
  auto times = [](const std::string& Hints, const std::string& Name) {
    int n = 0;
    const std::string all = ";" + Hints, key = ";" + Name + ";";
    for (size_t at = all.find(key); at != std::string::npos; at = all.find(key, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(times(r.Hints, "V7"), 2) << r.Hints;
  const TResult shadow = CompileText(c, ManyLocals(40, "  V7 := 1; A := V7;"));
  ASSERT_TRUE(shadow.Ok);
  EXPECT_EQ(times(shadow.Hints, "V7"), 1) << shadow.Hints;
  EXPECT_TRUE(hinted(shadow.Hints, "V8")) << shadow.Hints;

  struct TRow {
    const char* What;
    std::string Source;
    int Error;
  };
  const TRow rows[] = {
      {"a duplicate in a second var block", ManyLocals(40, "  A := 1;", "var V30: Integer;\n"),
       ecDuplicateIdentifier},
      {"a duplicate of the first local", ManyLocals(40, "  A := 1;", "var V0: Integer;\n"), ecDuplicateIdentifier},
      {"a duplicate label of a local", ManyLocals(40, "  A := 1;", "label V22;\n"), ecDuplicateIdentifier},
      {"an unknown name past the last local", ManyLocals(40, "  V40 := 1;"), ecUnknownIdentifier},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TScPascalCompiler d;
    const TResult e = CompileText(d, row.Source);
    EXPECT_FALSE(e.Ok);
    EXPECT_EQ(e.Error, row.Error);
  }
}

// One var list of many names: a name repeated inside the list is refused at the
// repeat, whether it comes early in the list or after hundreds of names, for
// locals and for globals alike; a long list without repeats compiles.
TEST(CompilerStmtProgram, RepeatsInsideALongVarListAreRefusedAtTheRepeat) {
  // Names N0 .. N(Count-1), with the name at Repeat (if any) spelt as the name at Of.
  auto list = [](int Count, int Repeat, int Of) {
    std::string names;
    for (int i = 0; i < Count; ++i)
      names += (i > 0 ? ", n" : "n") + std::to_string(i == Repeat ? Of : i);
    return names + ": Integer;\n";
  };
  struct TRow {
    const char* What;
    int Count, Repeat, Of;
  };
  const TRow rows[] = {
      {"early in a short list", 8, 5, 2},
      {"the last of the names compared one by one", 16, 15, 0},
      {"the first past them", 17, 16, 3},
      {"far down a long list", 300, 299, 150},
      {"a repeat of a name past the first sixteen", 300, 200, 40},
  };
  for (const TRow& row : rows) {
    for (const bool local : {true, false}) {
      SCOPED_TRACE(std::string(row.What) + (local ? ", locals" : ", globals"));
      const std::string head = local ? "procedure P;\nvar " : "var ";
      const std::string tail = local ? "begin\nend;\nbegin\nend.\n" : "begin\nend.\n";
      const std::string source = head + list(row.Count, row.Repeat, row.Of) + tail;
      TScPascalCompiler c;
      const TResult r = CompileText(c, source);
      EXPECT_FALSE(r.Ok);
      EXPECT_EQ(r.Error, ecDuplicateIdentifier);
      EXPECT_EQ(r.Param, "N" + std::to_string(row.Of));
      // The error stands at the repeated name: the first occurrence of
      // ", nOf" after the original, or after "var " when Of is 0.
      const std::string spelt = "n" + std::to_string(row.Of);
      const size_t first = source.find(row.Of == 0 ? "var " + spelt : ", " + spelt + ",");
      ASSERT_NE(first, std::string::npos);
      const size_t repeat = source.find(", " + spelt, first + 2) + 2;
      EXPECT_EQ(r.Position, repeat);
    }
  }
  TScPascalCompiler c;
  const TResult ok = CompileText(c, "procedure P;\nvar " + list(300, -1, 0) + "begin\nend;\nvar " +
                                        list(300, -1, 0) + "begin\nend.\n");
  EXPECT_TRUE(ok.Ok) << ok.Error << " " << ok.Param;
}

TEST(CompilerStmtProgram, JumpChecksWithManyLabels) {
  // Labels L0 .. L29, of which the rows place some; the others are placed at the end.
  auto source = [](const std::string& Body, const std::string& Placed) {
    std::string labels, rest;
    for (int i = 0; i < 30; ++i) {
      const std::string name = "L" + std::to_string(i);
      labels += (i > 0 ? ", " : "") + name;
      if (Placed.find("|" + name + "|") == std::string::npos) rest += "  " + name + ": A := A + 1;\n";
    }
    return "procedure P(A: Integer);\nvar i: Integer;\nlabel " + labels + ";\nbegin\n" + Body + "\n" + rest +
           "end;\nbegin\nend.\n";
  };
  struct TRow {
    const char* What;
    std::string Body;
    std::string Placed;
    bool Ok;
  };
  const TRow rows[] = {
      {"gotos inside one loop body, both ways",
       "while i < 1 do begin L3: i := i + 1; goto L4; goto L3; L4: i := 2 end;", "|L3|L4|", true},
      {"goto out of a loop", "while i < 1 do begin goto L5; i := 1 end; L5: i := 2;", "|L5|", false},
      {"goto into a loop that a goto inside also uses",
       "goto L6; while i < 1 do begin goto L6; L6: i := 1 end;", "|L6|", false},
      {"goto into a loop after it", "repeat L7: i := 1 until i = 1; goto L7;", "|L7|", false},
      {"two loops, each with its own label",
       "while i < 1 do begin L8: i := 1; goto L8 end; for i := 1 to 2 do begin goto L9; L9: A := 1 end;",
       "|L8|L9|", true},
      {"from an inner loop to the outer loop's body",
       "while i < 1 do begin L10: i := 1; while A < 1 do begin goto L10 end end;", "|L10|", false},
      {"a label placed inside, then again after the loop",
       "while i < 1 do begin L11: i := 1; goto L11 end; L11: i := 2;", "|L11|", false},
      {"a label placed before, then again inside the loop",
       "L12: i := 0; while i < 1 do begin L12: i := 1; goto L12 end;", "|L12|", true},
      {"a CASE branch keeps its own label", "case i of 1: begin L13: i := 2; goto L13 end end; goto L14;", "|L13|",
       true},
      {"into a CASE branch from after it", "case i of 1: begin L15: i := 2 end end; goto L15;", "|L15|", false},
      {"many gotos to labels after every loop",
       "while i < 1 do i := 1; goto L20; goto L21; while i < 1 do i := 2; goto L22;", "", true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TScPascalCompiler c;
    const TResult r = CompileText(c, source(row.Body, row.Placed));
    EXPECT_EQ(r.Ok, row.Ok) << r.Error;
    if (!row.Ok) {
      EXPECT_EQ(r.Error, ecInvalidJump);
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
