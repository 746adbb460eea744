// Whole programs compiled by the script compiler and run in the virtual machine:
// the common subset of the dialect and standard Pascal against Free Pascal, and
// the dialect's own behaviour against the output each program expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_prelude.h"
#include "script/compiler/compiler.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"
#include "script/vm/variant.h"
#include "test_support.h"

namespace {
namespace fs = std::filesystem;

const std::string kFixtures = std::string(ENGINE_FIXTURE_DIR) + "/script";

// Output of the running script.
std::string gOutput;

// The output helpers the fixtures' prelude gives Free Pascal, here as host
// procedures. Without a result the first parameter is the top of the stack;
// with one, the result cell is the top and the first parameter below it.
bool WriteIntProc(TScExec*, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  bool ok = false;
  const int32_t v = GetInt(Stack.back(), ok);
  gOutput += std::to_string(v) + "\n";
  return ok;
}

bool WriteStrProc(TScExec*, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  bool ok = false;
  gOutput += GetString(Stack.back(), ok) + "\n";
  return ok;
}

// The compile-time side: the real standard library, then the output helpers
// and the prelude's types.
bool DeclarePrelude(TScPascalCompiler* C, const std::string&) {
  RegisterStandardLibrary_C(C);
  DeclareFixturePrelude(C);
  return true;
}

struct TRun {
  bool Compiled = false;
  std::string Messages;
  bool Ran = false;
  std::string Error;
  std::string Output;
};

// The machine's two loops: the byte loop alone (no block is ever decoded) and
// the step loop (every block decoded at its first use).
constexpr uint32_t kByteLoopOnly = UINT32_MAX;
constexpr uint32_t kStepLoop = 1;

TRun RunInEngine(const std::string& Source, uint32_t DecodeAfterUses = 2) {
  TRun r;
  TScPascalCompiler c;
  c.FOnUses = DeclarePrelude;
  r.Compiled = c.Compile(Source);
  for (uint32_t i = 0; i < c.GetMsgCount(); ++i) {
    const TScPascalCompilerMessage* m = c.GetMsg(i);
    if (m->MessageType == ptError)
      r.Messages += "error " + std::to_string(m->Code) + " '" + m->Param + "' at " + std::to_string(m->Position) + "\n";
  }
  std::string container;
  if (!r.Compiled || !c.GetOutput(container)) return r;
  TScExec exec;
  exec.DecodeAfterUses = DecodeAfterUses;
  exec.RegisterFunctionName("WRITEINT", WriteIntProc, nullptr, nullptr);
  exec.RegisterFunctionName("WRITESTR", WriteStrProc, nullptr, nullptr);
  RegisterStandardLibrary_R(&exec);
  if (!exec.LoadData(container)) {
    r.Error = "load error " + std::to_string(exec.ExceptionCode()) + " " + exec.ExceptionString();
    return r;
  }
  gOutput.clear();
  r.Ran = exec.RunScript();
  if (exec.ExceptionCode() != 0)
    r.Error = "run-time error " + std::to_string(exec.ExceptionCode()) + " " + exec.ExceptionString() + " in proc " +
              std::to_string(exec.ExceptionProcNo()) + " at " + std::to_string(exec.ExceptionPos());
  r.Output = gOutput;
  return r;
}

std::vector<fs::path> Programs(const std::string& Folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kFixtures + "/" + Folder))
    if (e.path().extension() == ".pas") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Capture(const std::string& Command) {
  std::string out;
  FILE* p = popen(Command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveFreePascal() { return std::system("command -v fpc >/dev/null 2>&1") == 0; }

TEST(CompilerCodegenDifferential, CommonSubsetAgreesWithFreePascal) {
  if (!HaveFreePascal()) GTEST_SKIP() << "Free Pascal (fpc) is not installed";
  TempDir dir;
  const std::string prelude = kFixtures + "/differential/prelude";
  const auto programs = Programs("differential");
  ASSERT_FALSE(programs.empty());
  for (const fs::path& prog : programs) {
    SCOPED_TRACE(prog.filename().string());
    const std::string source = ReadWholeFile(prog.string());
    const TRun ours = RunInEngine(source);
    ASSERT_TRUE(ours.Compiled) << ours.Messages;
    EXPECT_TRUE(ours.Error.empty()) << ours.Error;
    const std::string exe = dir / prog.stem().string();
    const std::string build = "fpc -Mobjfpc -Sh -Fu'" + prelude + "' -FU'" + dir.path() + "' -Fadialect -o'" + exe +
                              "' '" + prog.string() + "' 2>&1";
    const std::string log = Capture(build);
    ASSERT_TRUE(fs::exists(exe)) << log;
    const std::string theirs = Capture("'" + exe + "'");
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(ours.Output, theirs);
  }
}

// The expected output of a dialect program: the lines of its leading "{ expect:" comment.
std::string Expected(const std::string& Source) {
  const size_t start = Source.find("{ expect:");
  if (start == std::string::npos) return {};
  const size_t body = Source.find('\n', start) + 1;
  const size_t end = Source.find('}', body);
  return Source.substr(body, end - body);
}

TEST(CompilerCodegenDifferential, DialectBehaviourAgreesWithItsExpectations) {
  const auto programs = Programs("dialect");
  ASSERT_FALSE(programs.empty());
  for (const fs::path& prog : programs) {
    SCOPED_TRACE(prog.filename().string());
    const std::string source = ReadWholeFile(prog.string());
    const std::string expected = Expected(source);
    ASSERT_FALSE(expected.empty());
    for (uint32_t loop : {kByteLoopOnly, kStepLoop}) {
      SCOPED_TRACE(loop == kByteLoopOnly ? "byte loop" : "step loop");
      const TRun ours = RunInEngine(source, loop);
      ASSERT_TRUE(ours.Compiled) << ours.Messages;
      EXPECT_TRUE(ours.Error.empty()) << ours.Error;
      EXPECT_EQ(ours.Output, expected);
    }
  }
}

// Long operator chains run to the value they denote, in both loops.
TEST(CompilerCodegenDifferential, LongOperatorChainsRunToTheirValue) {
  struct TRow {
    const char* Head;
    const char* Term;
    int Terms;
    const char* Expected;
  };
  const TRow kRows[] = {
      {"x := 1", " + y", 30000, "60001\n"},                 // y = 2
      {"x := x", " - y", 30000, "-59990\n"},                // x = 10 before
      {"x := y", " * 2 div 2", 30000, "2\n"},
      {"x := 0", " + y * 3 - y", 20000, "80000\n"},
      {"if y", " + 1", 20000, "1\n"},                       // y + 20000 > 0
  };
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Head + std::string(row.Term));
    std::string chain;
    for (int i = 0; i < row.Terms; ++i) chain += row.Term;
    const bool isIf = std::string(row.Head).rfind("if", 0) == 0;
    const std::string source = "var x, y: Integer;\nbegin\n  x := 10;\n  y := 2;\n  " + std::string(row.Head) + chain +
                               (isIf ? " > 0 then x := 1;\n" : ";\n") + "  WriteInt(x);\nend.\n";
    for (uint32_t loop : {kByteLoopOnly, kStepLoop}) {
      const TRun r = RunInEngine(source, loop);
      ASSERT_TRUE(r.Compiled) << r.Messages;
      EXPECT_TRUE(r.Error.empty()) << r.Error;
      EXPECT_EQ(r.Output, row.Expected);
    }
  }
}

// Each step of a calculation is computed in the destination's type. An Integer
// operator that a real destination cannot compute would stop the script every
// time, so the program is refused when it is compiled, with the reason; held in
// an Integer variable first, the same value runs in both loops.
TEST(CompilerCodegenDifferential, IntegerOperatorInARealDestinationIsRefusedWhenCompiled) {
  const std::string refused =
      "var d: Double; i: Integer;\nbegin\n  i := 1234;\n  d := (i mod 100) * 10.0;\n  WriteInt(Round(d));\nend.\n";
  const TRun r = RunInEngine(refused);
  EXPECT_FALSE(r.Compiled);
  TScPascalCompiler c;
  c.FOnUses = DeclarePrelude;
  ASSERT_FALSE(c.Compile(refused));
  ASSERT_GE(c.GetMsgCount(), 1u);
  EXPECT_EQ(c.GetMsg(0)->Code, ecCustomError);
  EXPECT_EQ(c.GetMsg(0)->Param,
            "Operator MOD cannot be computed in a destination of type DOUBLE; compute it into a variable of an integer "
            "type first");
  EXPECT_EQ(c.GetMsg(0)->Position, refused.find("100)"));

  const std::string rewritten =
      "var d: Double; i, m: Integer;\nbegin\n  i := 1234;\n  m := i mod 100;\n  d := m * 10.0;\n"
      "  WriteInt(Round(d));\nend.\n";
  for (uint32_t loop : {kByteLoopOnly, kStepLoop}) {
    const TRun ok = RunInEngine(rewritten, loop);
    ASSERT_TRUE(ok.Compiled) << ok.Messages;
    EXPECT_TRUE(ok.Error.empty()) << ok.Error;
    EXPECT_EQ(ok.Output, "340\n");
  }
}

}  // namespace
