// The compile driver: whole sources in, messages (text and offset) or a
// loadable container out; and the message texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/bytecode/container.h"
#include "script/compiler/compiler.h"
#include "script/compiler/messages.h"

namespace {

std::vector<std::string> Messages(const TScPascalCompiler& c) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < c.GetMsgCount(); ++i)
    out.push_back(ScMessageToString(*c.GetMsg(i)) + "@" + std::to_string(c.GetMsg(i)->Position));
  return out;
}

struct Row {
  const char* source;
  bool ok;
  std::vector<std::string> messages;
};

TEST(ScCompileDriver, SourcesAndTheirMessages) {
  const Row rows[] = {
      {"", false, {"[Error] : Unexpected end of file@0"}},
      {"   { only a comment }  ", false, {"[Error] : Unexpected end of file@23"}},
      {"BEGIN END.", true, {}},
      {"begin end.", true, {}},
      {"PROGRAM Test; BEGIN END.", true, {}},
      {"PROGRAM Test BEGIN END.", false, {"[Error] : Semicolon (';') expected@13"}},
      {"PROGRAM; BEGIN END.", false, {"[Error] : Identifier expected@7"}},
      {"PROGRAM A; PROGRAM B; BEGIN END.", false, {"[Error] : 'BEGIN' expected@11"}},
      {"VAR X: BYTE; PROGRAM A; BEGIN END.", false, {"[Error] : 'BEGIN' expected@13"}},
      {"UNIT Test; BEGIN END.", false, {"[Error] : 'BEGIN' expected@0"}},
      {"USES Foo; BEGIN END.", false, {"[Error] : 'BEGIN' expected@0"}},
      {"END.", false, {"[Error] : 'BEGIN' expected@0"}},
      {"X := 1;", false, {"[Error] : 'BEGIN' expected@0"}},
      {"BEGIN END", false, {"[Error] : period ('.') expected@9"}},
      {"BEGIN END;", false, {"[Error] : period ('.') expected@9"}},
      {"BEGIN", false, {"[Error] : Unexpected end of file@5"}},
      {"VAR X: BYTE;", false, {"[Error] : Unexpected end of file@12"}},
      // Everything after the final period is tokenized, but not compiled.
      {"BEGIN END. { open", false, {"[Error] : Comment error@11"}},
      {"BEGIN END. 'open", false, {"[Error] : String error@11"}},
      {"BEGIN END. #1x", false, {"[Error] : Char error@11"}},
      {"BEGIN END. ?", false, {"[Error] : Syntax error@11"}},
      {"BEGIN END. trailing words ;)", true, {}},
      // Unused globals: a hint each, at the token after their type; still a success.
      {"var Counter: integer; begin end.", true, {"[Hint] : Variable 'COUNTER' never used@20"}},
      {"VAR A, B: BYTE; C: STRING; BEGIN END.", true,
       {"[Hint] : Variable 'A' never used@14", "[Hint] : Variable 'B' never used@14",
        "[Hint] : Variable 'C' never used@25"}},
      // Declarations in any order and number, interleaved.
      {"CONST A = 1; TYPE T = BYTE; CONST B = A + 1; TYPE U = T; PROCEDURE P; BEGIN END; BEGIN END.", true, {}},
      {"CONST A = 10 DIV 2; BEGIN END.", false, {"[Error] : Syntax error@13"}},
      {"CONST A = 1 / 0; BEGIN END.", false, {"[Error] : Divide by Zero@15"}},
      {"CONST A = B; B = 1; BEGIN END.", false, {"[Error] : Unknown identifier 'B'@10"}},
      {"PROCEDURE P; END; BEGIN END.", false, {"[Error] : 'BEGIN' expected@13"}},
      {"FUNCTION F: BYTE; BEGIN END; BEGIN END.", true, {"[Hint] : Variable 'RESULT' never used@9"}},
      {"PROCEDURE P; EXTERNAL 'DLL'; BEGIN END.", false, {"[Error] : @29"}},
      {"LABEL L; BEGIN END.", false, {"[Error] : Label 'L' not set@19"}},
      {"LABEL L; BEGIN END", false, {"[Error] : period ('.') expected@18"}},
  };
  TScPascalCompiler c;  // one compiler for every source, as the game uses it
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    EXPECT_EQ(c.Compile(r.source), r.ok);
    EXPECT_EQ(Messages(c), r.messages);
    std::string out;
    EXPECT_EQ(c.GetOutput(out), r.ok);
    EXPECT_EQ(c.FProcs, nullptr);  // the tables are freed on every way out
  }
}

TEST(ScCompileDriver, EmptyProgramIsALoadableContainer) {
  TScPascalCompiler c;
  ASSERT_TRUE(c.Compile("BEGIN END."));
  std::string out;
  ASSERT_TRUE(c.GetOutput(out));
  TScContainer container;
  TScLoadError err;
  ASSERT_TRUE(ScReadContainer(out, container, err)) << int(err.Code);
  EXPECT_EQ(container.MainProc, 0u);
  ASSERT_EQ(container.Procs.size(), 1u);
  EXPECT_FALSE(container.Procs[0].IsHost());
  EXPECT_EQ(container.Procs[0].Code, std::string(1, '\x09'));  // a return
  EXPECT_TRUE(container.Types.empty());
  EXPECT_TRUE(container.Vars.empty());

  // The same source compiled again gives the same bytes.
  ASSERT_TRUE(c.Compile("BEGIN END."));
  std::string again;
  ASSERT_TRUE(c.GetOutput(again));
  EXPECT_EQ(again, out);
}

TEST(ScCompileDriver, DeclarationsReachTheContainer) {
  TScPascalCompiler c;
  int uses = 0;
  c.FOnUses = [&](TScPascalCompiler* sender, const std::string& name) {
    ++uses;
    EXPECT_EQ(sender, &c);
    EXPECT_EQ(name, "SYSTEM");
    EXPECT_EQ(sender->FindType("INT64"), 17u);  // predefined types come first
    EXPECT_EQ(sender->FProcs->Count(), 0u);     // !MAIN comes after the handler
    return sender->AddFunction("procedure Beep(A: Byte);") != nullptr;
  };
  std::vector<std::string> checked;
  c.FOnExportCheck = [&](TScPascalCompiler*, TScProcedure* proc, const std::string& decl) {
    checked.push_back(proc->Name + ":" + decl);
    proc->FExport = 1;
    return true;
  };
  // BEEP is declared by the host but never called, so the script may take the name.
  const std::string src =
      "VAR G: STRING;\n"
      "PROCEDURE Beep(A: Byte); BEGIN END;\n"
      "FUNCTION Twice(VAR S: String; N: Integer): Boolean; VAR L: Word; BEGIN END;\n"
      "BEGIN END.";
  ASSERT_TRUE(c.Compile(src)) << Messages(c)[0];
  EXPECT_EQ(uses, 1);
  EXPECT_EQ(checked, (std::vector<std::string>{"!MAIN:0", "BEEP:0 @BYTE", "TWICE:BOOLEAN !STRING @LONGINT"}));
  EXPECT_EQ(Messages(c), (std::vector<std::string>{"[Hint] : Variable 'L' never used@114",
                                                   "[Hint] : Variable 'RESULT' never used@60",
                                                   "[Hint] : Variable 'G' never used@13"}));

  std::string out;
  ASSERT_TRUE(c.GetOutput(out));
  TScContainer k;
  TScLoadError err;
  ASSERT_TRUE(ScReadContainer(out, k, err)) << int(err.Code);
  EXPECT_EQ(k.MainProc, 0u);
  ASSERT_EQ(k.Procs.size(), 3u);  // the uncalled host function is not in it
  EXPECT_EQ(k.Procs[1].Name, "BEEP");
  EXPECT_EQ(k.Procs[2].Name, "TWICE");
  EXPECT_EQ(k.Procs[1].Flags, kScProcExported);
  // Used types in the order they were entered: STRING (G), BYTE, LONGINT, BOOLEAN's U8 type, WORD.
  ASSERT_EQ(k.Vars.size(), 1u);
  ASSERT_GE(k.Types.size(), 1u);
  EXPECT_EQ(k.Types[k.Vars[0].Type].BaseType, btString);
  // The function's body starts by pushing its local.
  ASSERT_EQ(k.Procs[2].Code.size(), 6u);
  EXPECT_EQ(k.Procs[2].Code[0], '\x0B');
  EXPECT_EQ(k.Types[static_cast<uint8_t>(k.Procs[2].Code[1])].BaseType, btU16);
  EXPECT_EQ(k.Procs[2].Code[5], '\x09');
}

TEST(ScCompileDriver, HandlersThatRefuseFailWithoutAMessage) {
  TScPascalCompiler c;
  c.FOnUses = [](TScPascalCompiler*, const std::string&) { return false; };
  EXPECT_FALSE(c.Compile("BEGIN END."));
  EXPECT_EQ(c.GetMsgCount(), 0u);

  c.FOnUses = nullptr;
  c.FOnExportCheck = [](TScPascalCompiler*, TScProcedure*, const std::string&) { return false; };
  EXPECT_FALSE(c.Compile("VAR X: BYTE; BEGIN END."));
  EXPECT_EQ(c.GetMsgCount(), 0u);  // stops before the hints
  std::string out;
  EXPECT_FALSE(c.GetOutput(out));
  EXPECT_EQ(c.FProcs, nullptr);

  // A failed compilation clears the output of the one before.
  c.FOnExportCheck = nullptr;
  ASSERT_TRUE(c.Compile("BEGIN END."));
  ASSERT_FALSE(c.Compile("BEGIN"));
  EXPECT_FALSE(c.GetOutput(out));
}

TEST(ScCompilerMessages, TextsToTheLetter) {
  struct M {
    TScPascalCompilerMessageType type;
    uint8_t code;
    const char* param;
    const char* text;
  } rows[] = {
      {ptError, ecUnknownIdentifier, "FOO", "[Error] : Unknown identifier 'FOO'"},
      {ptError, ecIdentifierExpected, "", "[Error] : Identifier expected"},
      {ptError, ecSemicolonExpected, "", "[Error] : Semicolon (';') expected"},
      {ptError, ecBeginExpected, "", "[Error] : 'BEGIN' expected"},
      {ptError, ecPeriodExpected, "", "[Error] : period ('.') expected"},
      {ptError, ecDuplicateIdentifier, "X", "[Error] : Duplicate identifier 'X'"},
      {ptError, ecColonExpected, "", "[Error] : colon (':') expected"},
      {ptError, ecUnknownType, "T", "[Error] : Unknown type 'T'"},
      {ptError, ecCloseRoundExpected, "", "[Error] : Close round expected"},
      {ptError, ecInternalError, "0001B", "[Error] : Internal error (0001B)"},
      {ptError, ecNoResult, "", "[Error] : No result"},
      {ptError, ecOpenRoundExpected, "", "[Error] : open round ('(')expected"},
      {ptError, ecCommaExpected, "", "[Error] : comma (',') expected"},
      {ptError, ecIsExpected, "", "[Error] : is ('=') expected"},
      {ptError, ecCloseBlockExpected, "", "[Error] : Close block(']') expected"},
      {ptError, ecVariableExpected, "", "[Error] : Variable Expected"},
      {ptError, ecStringExpected, "", "[Error] : String Expected"},
      {ptError, ecUnSetLabel, "L", "[Error] : Label 'L' not set"},
      {ptError, ecOpenBlockExpected, "", "[Error] : Open Block ('[') expected"},
      {ptError, ecWriteOnlyProperty, "", "[Error] : Write-only property"},
      {ptError, ecCustomError, "anything", "[Error] : anything"},
      {ptError, ecDivideByZero, "", "[Error] : Divide by Zero"},
      {ptError, ecMathError, "Floating point overflow", "[Error] : Math Error"},
      {ptError, 39, "", "[Error] : Unknown error"},
      {ptHint, ehVariableNotUsed, "X", "[Hint] : Variable 'X' never used"},
      {ptHint, ehFunctionNotUsed, "F", "[Hint] : Function 'F' never used"},
      {ptHint, ehCustomHint, "note", "[Hint] : note"},
      {ptHint, 3, "", "[Hint] : Unknown hint"},
      {ptWarning, ewCustomWarning, "careful", "[Warning] : careful"},
      {static_cast<TScPascalCompilerMessageType>(3), 0, "", "Unknown message"},
  };
  for (const M& r : rows) {
    TScPascalCompilerMessage m;
    m.MessageType = r.type;
    m.Code = r.code;
    m.Param = r.param;
    m.Position = 123;  // never part of the text
    EXPECT_EQ(ScMessageToString(m), r.text);
  }
  TScPascalCompilerMessage named;
  named.ModuleName = "UNIT1";
  named.Code = ecSyntaxError;
  EXPECT_EQ(ScMessageToString(named), "[Error] UNIT1: Syntax error");
}

}  // namespace

namespace {
// A host that declares the same prototype texts on every compile, with a type
// of its own that it declares only on some compiles: the kept reading of each
// text must give what a fresh reading gives.
struct TTypedHost {
  bool WithType = false;
  std::vector<std::string> Decls;  // declaration of each text, "nil" when refused
};

TEST(ScCompileDriver, PrototypeTextsDeclareTheSameOnEveryCompile) {
  TTypedHost host;
  TScPascalCompiler c;
  c.FOnUses = [&host](TScPascalCompiler* C, const std::string&) {
    if (host.WithType) C->AddTypeS("TPOINT", "record X: Longint; Y: Longint; end");
    for (const char* text : {"function Dist(var A, B: TPoint; Scale: Single): Single;",
                             "procedure Show(S: string; N: Integer);", "function Broken(A: Nothing): Byte;",
                             "procedure NoText(", "function Twice(A: Longint) Longint;"}) {
      TScRegProc* rp = C->AddFunction(text);
      host.Decls.push_back(rp != nullptr ? rp->Name + " " + rp->Decl : "nil");
    }
    return true;
  };
  std::vector<std::vector<std::string>> rounds;
  for (bool withType : {false, true, false, true}) {
    host.WithType = withType;
    host.Decls.clear();
    EXPECT_TRUE(c.Compile("begin end."));
    rounds.push_back(host.Decls);
  }
  const std::vector<std::string> without = {"nil", "SHOW -1 @S 10 @N 7", "nil", "nil", "nil"};
  const std::vector<std::string> with = {"DIST 12 !A 18 !B 18 @SCALE 12", "SHOW -1 @S 10 @N 7", "nil", "nil", "nil"};
  EXPECT_EQ(rounds[0], without);
  EXPECT_EQ(rounds[1], with);
  EXPECT_EQ(rounds[2], without);
  EXPECT_EQ(rounds[3], with);
}
// A compiler keeps the records of declared host functions for the next compile
// that declares the same texts. Whatever a host did to a record in one compile
// must not show in the next, a text declared twice in one compile must give
// two records, and the container must come out the same every time.
TEST(ScCompileDriver, DeclarationRecordsStartFreshOnEveryCompile) {
  std::vector<std::string> seen;
  std::vector<TScRegProc*> records;
  int round = 0;
  TScPascalCompiler c;
  c.FOnUses = [&](TScPascalCompiler* C, const std::string&) {
    for (const char* text : {"function Speed(A: Longint): Longint;", "procedure Beep;",
                             "function Speed(A: Longint): Longint;"}) {
      TScRegProc* rp = C->AddFunction(text);
      if (rp == nullptr) return false;
      seen.push_back(rp->Name + "|" + rp->Decl + "|" + rp->ImportDecl + "|" + (rp->FExportName ? "x" : "-"));
      records.push_back(rp);
      if (round == 0) {
        // What hosts do to the records they get back.
        rp->Name = "RENAMED";
        rp->Decl += " !V -1";
        rp->ImportDecl = "\x01\x01";
        rp->FExportName = false;
      }
    }
    return true;
  };
  const char* source = "var n: Longint;\nbegin\n  n := Speed(3);\n  Beep;\nend.";
  std::string outputs[3];
  for (round = 0; round < 3; ++round) {
    seen.clear();
    records.clear();
    const bool ok = c.Compile(source);
    if (round == 0) {
      // The renamed SPEED is not found.
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok) << round;
    ASSERT_TRUE(c.GetOutput(outputs[round]));
    EXPECT_EQ(seen, (std::vector<std::string>{"SPEED|6 @A 6||x", "BEEP|-1||x", "SPEED|6 @A 6||x"})) << round;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(records[0], records[2]);
  }
  EXPECT_EQ(outputs[1], outputs[2]);
  TScPascalCompiler fresh;
  fresh.FOnUses = c.FOnUses;
  round = 1;
  ASSERT_TRUE(fresh.Compile(source));
  std::string once;
  ASSERT_TRUE(fresh.GetOutput(once));
  EXPECT_EQ(outputs[1], once);
}
}  // namespace
