// The instruction budget bounds a run's time, not only its count of
// instructions: built-ins whose work grows with their arguments (array cells
// made or freed, long texts copied, converted or searched), and the executer's
// own instructions that copy, join, compare or make long texts and large
// arrays and records, pay for it from the budget, so a script that loops on
// them under the game's budget stops with the budget's error after a few
// rounds instead of holding the game for hours.
// The text search itself takes time in proportion to its texts.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "script/bytecode/base_types.h"
#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/host/script_host.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"
#include "vm_asm.h"
#include "vm_snapshot.h"

namespace vm_work_budget_test {
namespace {

std::string Compile(const std::string& Source) {
  TScPascalCompiler c;
  c.FOnUses = [](TScPascalCompiler* C, const std::string&) { return RegisterStandardLibrary_C(C); };
  c.FOnExportCheck = ScriptOnExportCheck;  // every procedure found by its name, as in the game
  std::string out;
  const bool ok = c.Compile(Source) && c.GetOutput(out);
  EXPECT_TRUE(ok) << (c.GetMsgCount() > 0 ? c.GetMsg(0)->Position : 0u);
  return out;
}

uint64_t gLines = 0;
void CountLine(TScExec*) { ++gLines; }

// How a run is made: in the byte loop alone (an observer sees every
// instruction), or in the step loop with blocks decoded at their first use or
// at their second (the game's default).
struct Mode {
  const char* what;
  bool bytes;
  uint32_t decode;
};
const Mode kModes[] = {{"byte loop", true, 2}, {"steps, decoded at first use", false, 1},
                       {"steps, decoded at second use", false, 2}};

// Readies exec to run in mode m, the round count kept for reading after the run.
void RunIn(TScExec& exec, const Mode& m) {
  exec.FCallCleanup = false;
  exec.DecodeAfterUses = m.decode;
  exec.FOnRunLine = m.bytes ? CountLine : nullptr;
}

// A loop of kRounds rounds around one costly call: without the work charged,
// each round is a dozen instructions and the loop ends long before the budget;
// with it, the budget runs out within the first rounds. n counts the rounds
// that ended.
constexpr int kRounds = 32;

struct Case {
  const char* what;
  const char* setup;  // statements before the loop
  const char* body;   // the round's costly statements
};
const Case kCases[] = {
    {"SetArrayLength to a million cells and back", "", "SetArrayLength(a, 1000000); SetArrayLength(a, 0);"},
    {"Pos on 4 MB of 'aaa...ab' for 2 MB of 'aaa...ab'",
     "s := StringOfChar('a', 4194304) + 'b'; t := StringOfChar('a', 2097152) + 'b';", "p := p + Pos(t, s);"},
    {"Pos that finds nothing in 4 MB", "s := StringOfChar('a', 4194304); t := StringOfChar('a', 2097152) + 'b';",
     "p := p + Pos(t, s);"},
    {"Copy of 16 MB", "s := StringOfChar('a', 16000000);", "t := Copy(s, 1, 16000000);"},
    {"Uppercase and Lowercase of 16 MB", "s := StringOfChar('a', 16000000);",
     "t := Uppercase(s); t := Lowercase(t);"},
    {"StringOfChar and Replicate of 16 MB", "", "t := StringOfChar('x', 16000000); t := Replicate('y', 16000000);"},
    {"Padl, Padr and Padz to 16 MB", "", "t := Padl('a', 16000000); t := Padr(t, 16000000); t := Padz('1', 16000000);"},
    {"Insert into and Delete from 16 MB", "s := StringOfChar('a', 16000000);",
     "Insert('xy', s, 1); Delete(s, 1, 2);"},
    {"SetLength to 16 MB and back", "", "SetLength(t, 16000000); SetLength(t, 0);"},
    {"StrToInt, StrToIntDef and StrToFloat of 16 MB of spaces", "s := StringOfChar(' ', 16000000) + '1';",
     "p := p + StrToInt(s) + StrToIntDef(s, 0) + Trunc(StrToFloat(s));"},
    {"Trim of 16 MB of spaces", "s := StringOfChar(' ', 16000000) + '1';", "t := Trim(s);"},
};

// Runs the container (a loop that counts its rounds in the first global) in every mode
// under the game's budget: it stops with the budget's error after at most maxRounds
// rounds, and the byte loop has counted fewer than 2,000 instructions.
void StopsOnTheGamesBudget(const std::string& data, int32_t maxRounds) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.what);
    TScExec exec;
    RegisterStandardLibrary_R(&exec);
    RunIn(exec, m);
    ASSERT_EQ(exec.MaxInstructions, 50'000'000u);  // the game's budget
    ASSERT_TRUE(exec.LoadData(data));
    gLines = 0;
    ASSERT_TRUE(exec.RunScript());
    EXPECT_EQ(exec.ExceptionCode(), erCustomError);
    EXPECT_EQ(exec.ExceptionString(), kScInstructionLimitText);
    EXPECT_EQ(exec.Status(), isPaused);
    EXPECT_LE(exec.GetGlobalVar(0)->ts32, maxRounds);
    if (m.bytes) {
      EXPECT_LT(gLines, 2000u);
    }
  }
}

TEST(VmWorkBudget, CostlyBuiltInsInALoopStopOnTheGamesBudget) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string data = Compile(std::string("var n, p: Integer; a: array of Integer; s, t: string;\nbegin\n") +
                                     c.setup + "\nwhile n < " + std::to_string(kRounds) + " do\nbegin\n" + c.body +
                                     "\nn := n + 1;\nend;\nend.\n");
    ASSERT_FALSE(data.empty());
    // Few rounds ran, so few instructions: the budget went to the work.
    StopsOnTheGamesBudget(data, kRounds - 1);
  }
}

// A chain of record types, each of two fields of the one before: R<k> has
// 2^(k+1) leaf fields (R18: 524,288).
std::string RecordChain(int Last) {
  std::string out = "type\n  R0 = record a: Integer; b: Integer; end;\n";
  for (int k = 1; k <= Last; ++k) {
    const std::string prev = "R" + std::to_string(k - 1);
    out += "  R" + std::to_string(k) + " = record a: " + prev + "; b: " + prev + "; end;\n";
  }
  return out;
}

// The executer's own work: texts copied, joined and compared, arrays and
// records copied, passed by value and made whole, in the shapes that held the
// game for hours to days at the game's budget while each cost a few
// instructions a round. Each pays for its size now, so the budget runs out
// within the first rounds: counted in rounds and, in the byte loop, in
// instructions the observer saw.
constexpr int kVmRounds = 64;

struct VmCase {
  const char* what;
  std::string decls;  // after the globals n, p, s, t
  const char* setup;  // statements before the loop
  const char* body;   // the round's costly statements
};

TEST(VmWorkBudget, TheExecutersOwnWorkInALoopStopsOnTheGamesBudget) {
  const std::string chain = RecordChain(18);
  const VmCase cases[] = {
      {"t := s, s of 16 MB", "", "s := StringOfChar('a', 16000000);", "t := s;"},
      {"t := s + s, s of 8 MB", "", "s := StringOfChar('a', 8000000);", "t := s + s;"},
      {"s = t and s < t on equal texts of 16 MB", "",
       "s := StringOfChar('a', 16000000); t := StringOfChar('a', 16000000);",
       "if s = t then p := p + 1; if s < t then p := p + 1;"},
      {"Length(s), s of 16 MB passed by value", "", "s := StringOfChar('a', 16000000);", "p := p + Length(s);"},
      {"h := g; h := e, arrays of a million and a thousand cells", "var g, e, h: array of Integer;\n",
       "SetArrayLength(g, 1000000); SetArrayLength(e, 1000);", "h := g; h := e;"},
      {"PassArray(g), an array of a million cells passed by value",
       "type TA = array of Integer;\nvar g: TA;\nprocedure PassArray(x: TA);\nbegin\nend;\n",
       "SetArrayLength(g, 1000000);", "PassArray(g);"},
      {"h := g, an array of a hundred texts of 160,000 characters", "var g, h: array of string; i: Integer;\n",
       "SetArrayLength(g, 100); for i := 0 to 99 do g[i] := StringOfChar('a', 160000);", "h := g;"},
      {"a local of a record type of 524,288 cells", chain + "procedure Q;\nvar r: R18;\nbegin\nend;\n", "", "Q;"},
      {"big2 := big1, records of 262,144 cells", chain + "var big1, big2: R17;\n", "", "big2 := big1;"},
      {"PassRecord(big), a record of 524,288 cells passed by value",
       chain + "var big: R18;\nprocedure PassRecord(x: R18);\nbegin\nend;\n", "", "PassRecord(big);"},
      {"SetArrayLength of 320 elements of a record type of 4,096 cells", chain + "var ra: array of R11;\n", "",
       "SetArrayLength(ra, 320); SetArrayLength(ra, 0);"},
      {"SetArrayLength of one element of a record type of 524,288 cells", chain + "var ra: array of R18;\n", "",
       "SetArrayLength(ra, 1); SetArrayLength(ra, 0);"},
  };
  for (const VmCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data = Compile("var n, p: Integer; s, t: string;\n" + c.decls + "begin\n" + c.setup +
                                     "\nwhile n < " + std::to_string(kVmRounds) + " do\nbegin\n" + c.body +
                                     "\nn := n + 1;\nend;\nend.\n");
    ASSERT_FALSE(data.empty());
    // At most half the rounds ran (the cheapest shape pays about two million
    // instructions a round), so few instructions: the budget went to the work.
    StopsOnTheGamesBudget(data, kVmRounds / 2);
  }
}

// A chain of folded text constants, each the one before joined to itself: C<k>
// has 2^k characters (C20: 1 MiB; C24: 16 MiB, the longest text a script may
// build).
std::string DoublingConstants(int Last) {
  std::string out = "const\n  C0 = 'x';\n";
  for (int k = 1; k <= Last; ++k) {
    const std::string prev = "C" + std::to_string(k - 1);
    out += "  C" + std::to_string(k) + " = " + prev + " + " + prev + ";\n";
  }
  return out;
}

// Every way a run is made: the byte loop alone, and the step loop with blocks
// decoded at their first, second and third use.
const Mode kEveryMode[] = {{"byte loop", true, 2},
                           {"steps, decoded at first use", false, 1},
                           {"steps, decoded at second use", false, 2},
                           {"steps, decoded at third use", false, 3}};

// A comparison with a long text constant in a loop: the byte loop copied the
// constant out of its block at every read, unpaid, and the step loop hands it
// every comparison of two texts of 260 characters or more, so at the game's
// budget the loop on the 16 MiB constant held the game for about 40 minutes
// (the 1 MiB one for over a minute). A read costs the same whatever the text's
// length now: each loop stops on the budget after the rounds the budget pays
// for, about 20 instructions a round, as many rounds in every mode (this test
// runs for seconds, where it ran past the test's time-out before).
TEST(VmWorkBudget, ComparisonsWithLongTextConstantsStopOnTheGamesBudget) {
  struct ConstCase {
    const char* what;
    int length;            // of s
    const char* constant;  // what s is compared with
  };
  const ConstCase cases[] = {
      {"s of 300 characters = a constant of 1 MiB", 300, "C20"},
      {"s of 300 characters = a constant of 16 MiB", 300, "C24"},
      {"s of 1 character = a constant of 16 MiB", 1, "C24"},
  };
  const std::string constants = DoublingConstants(24);
  for (const ConstCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string data =
        Compile(constants + "var n, p: Integer; s: string;\nbegin\n  s := StringOfChar('a', " +
                std::to_string(c.length) + ");\n  while n >= 0 do\n  begin\n    if s = " + c.constant +
                " then p := p + 1;\n    n := n + 1;\n  end;\nend.\n");
    ASSERT_FALSE(data.empty());
    std::string first;  // the first mode's end: every mode ends alike
    for (const Mode& m : kEveryMode) {
      SCOPED_TRACE(m.what);
      TScExec exec;
      RegisterStandardLibrary_R(&exec);
      RunIn(exec, m);
      ASSERT_EQ(exec.MaxInstructions, 50'000'000u);  // the game's budget
      ASSERT_TRUE(exec.LoadData(data));
      ASSERT_TRUE(exec.RunScript());
      EXPECT_EQ(exec.ExceptionCode(), erCustomError);
      EXPECT_EQ(exec.ExceptionString(), kScInstructionLimitText);
      EXPECT_EQ(exec.GetGlobalVar(1)->ts32, 0);  // never equal
      // The budget went to the loop's instructions and its comparisons' own
      // work (s of 300 characters: 11 instructions a round beyond the free
      // share); every mode ends alike, down to the position of the stop.
      EXPECT_GT(exec.GetGlobalVar(0)->ts32, 1'000'000);
      const std::string end = vm_snapshot::Snapshot(exec);
      if (first.empty()) first = end;
      EXPECT_EQ(end, first);
    }
  }
}

// A text constant read from anywhere else than where the instructions read one
// after the other from the block's start put it (only a hand-made block jumps
// there) is copied at that read, and pays for the copy first: a loop on one of
// 64 KiB stops after the rounds the budget pays for, 8,192 instructions a round.
TEST(VmWorkBudget, ATextConstantReadFromTheMiddleOfAnInstructionPaysForItsCopy) {
  const std::string data = scasm::MiddleReadContainer(65536, 0);
  for (const Mode& m : kEveryMode) {
    SCOPED_TRACE(m.what);
    TScExec exec;
    RunIn(exec, m);
    exec.MaxInstructions = 1'000'000;
    ASSERT_TRUE(exec.LoadData(data));
    ASSERT_TRUE(exec.RunScript());
    EXPECT_EQ(exec.ExceptionString(), kScInstructionLimitText);
    EXPECT_EQ(exec.GetGlobalVar(2)->ts32, 0);  // the comparison ran ('' = K is false)
    EXPECT_GE(exec.GetGlobalVar(0)->ts32, 100);
    // Unpaid, the loop would hold the game's budget for hours.
    ASSERT_LE(exec.GetGlobalVar(0)->ts32, 1'000'000 / 8192);
  }
  // The game's budget, 1 MiB: 381 rounds.
  StopsOnTheGamesBudget(scasm::MiddleReadContainer(1 << 20, 0), 400);
}

// The search reads each character of the texts a bounded number of times: on
// the texts where a plain search compares the whole pattern anew at every
// place (minutes for 4 MB), it takes milliseconds. The bound is generous; the
// plain search was more than a hundred times slower.
TEST(VmWorkBudget, PosTakesTimeInProportionToItsTexts) {
  const std::string data = Compile(
      "var p, q: Integer; s, t: string;\nbegin\n"
      "s := StringOfChar('a', 4194304) + 'b'; t := StringOfChar('a', 2097152) + 'b';\n"
      "p := Pos(t, s); q := Pos(t + 'a', s);\nend.\n");
  ASSERT_FALSE(data.empty());
  TScExec exec;
  RegisterStandardLibrary_R(&exec);
  exec.FCallCleanup = false;
  ASSERT_TRUE(exec.LoadData(data));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(exec.RunScript());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(exec.GetGlobalVar(0)->ts32, 2097153);
  EXPECT_EQ(exec.GetGlobalVar(1)->ts32, 0);
  EXPECT_LT(seconds, 10.0);
}

// Pos finds what std::string::find finds, 1-based: on texts of two and three
// letters, where patterns overlap themselves in every way, and at the edges.
TEST(VmWorkBudget, PosFindsTheFirstOccurrenceAsBefore) {
  const std::string data = Compile(
      "function P(a, b: string): Integer;\nbegin\n  Result := Pos(a, b);\nend;\nbegin\nend.\n");
  ASSERT_FALSE(data.empty());
  TScExec exec;
  RegisterStandardLibrary_R(&exec);
  ASSERT_TRUE(exec.LoadData(data));
  const uint32_t proc = exec.GetProc("P");
  ASSERT_NE(proc, 0xFFFFFFFFu);
  TScTypeRec* strType = exec.FindType2(btString);
  TScTypeRec* intType = exec.FindType2(btS32);
  ASSERT_NE(strType, nullptr);
  ASSERT_NE(intType, nullptr);
  TScVariant* sub = CreateVariant(exec.Pool(), strType);
  TScVariant* text = CreateVariant(exec.Pool(), strType);
  TScVariant* result = CreateVariant(exec.Pool(), intType);
  auto pos = [&](const std::string& a, const std::string& b) {
    sub->tstring = a;
    text->tstring = b;
    result->ts32 = -7;
    // The last parameter first, the result cell last.
    EXPECT_TRUE(exec.RunProc(TScVariantList{text, sub, result}, proc));
    EXPECT_EQ(exec.ExceptionCode(), ErNoError);
    return result->ts32;
  };
  auto expected = [](const std::string& a, const std::string& b) {
    const size_t at = a.empty() ? std::string::npos : b.find(a);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
  };
  const std::pair<const char*, const char*> edges[] = {
      {"", ""},         {"", "abc"},       {"a", ""},          {"abc", "abc"},     {"abcd", "abc"},
      {"c", "abc"},     {"a", "abc"},      {"bc", "abc"},      {"aab", "aaab"},    {"abab", "abaabab"},
      {"abac", "ababac"}, {"aaab", "aaaaaab"}, {"abcabd", "abcabcabd"}, {"ab", "ba"}, {"\xff" "b", "a\xff" "b"},
  };
  for (const auto& [a, b] : edges) EXPECT_EQ(pos(a, b), expected(a, b)) << a << " in " << b;
  std::mt19937 random(117);
  for (int i = 0; i < 3000; ++i) {
    const int letters = 2 + i % 2;
    auto make = [&](size_t length) {
      std::string s(length, 'a');
      for (char& ch : s) ch = static_cast<char>('a' + random() % letters);
      return s;
    };
    const std::string b = make(random() % 40);
    const std::string a = make(1 + random() % 6);
    ASSERT_EQ(pos(a, b), expected(a, b)) << a << " in " << b;
  }
  DisposeVariant(exec.Pool(), sub);
  DisposeVariant(exec.Pool(), text);
  DisposeVariant(exec.Pool(), result);
}

}  // namespace
}  // namespace vm_work_budget_test
