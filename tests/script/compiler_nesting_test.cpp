// Item scripts come from content, and what their compile may take is limited.
// Deep nesting is refused with a compile error at the line where the limit is
// passed, instead of exhausting the stack; nesting within the limit still
// compiles. A folded text constant is no longer than the machine's longest text
// (kScMaxStringLength), and code and constant values together are no larger than
// kScMaxCompileBytes: a few lines that double a constant used to ask for
// gigabytes and end the game; past a limit the compile now fails at once, in
// memory of the limit's order, with a compile error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oversized_scripts.h"
#include "sanitizer_build.h"
#include "script/compiler/compiler.h"
#include "script/compiler/messages.h"
#include "script/vm/variant.h"

namespace {

std::string Repeat(const std::string& S, int N) {
  std::string r;
  r.reserve(S.size() * static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) r += S;
  return r;
}

// 1-based line of a source offset.
int LineOf(const std::string& Source, uint32_t Offset) {
  return 1 + static_cast<int>(std::count(Source.begin(), Source.begin() + std::min<size_t>(Offset, Source.size()), '\n'));
}

struct Shape {
  const char* name;
  // The source with N levels of nesting; each level starts on a line of its own.
  std::string (*make)(int N);
};

const Shape kShapes[] = {
    {"parentheses in an expression",
     [](int n) { return "var X: Integer;\nbegin\nX := " + Repeat("(\n", n) + "1" + Repeat(")", n) + ";\nend.\n"; }},
    {"nested BEGIN .. END",
     [](int n) { return "begin\n" + Repeat("begin\n", n) + Repeat("end;", n) + "\nend.\n"; }},
    {"chained IF .. THEN",
     [](int n) { return "var X: Integer;\nbegin\n" + Repeat("if X = 0 then\n", n) + "X := 1;\nend.\n"; }},
    {"repeated ARRAY OF",
     [](int n) { return "var A: " + Repeat("array of\n", n) + "Integer;\nbegin\nend.\n"; }},
    {"parentheses in a constant",
     [](int n) { return "const C = " + Repeat("(\n", n) + "1" + Repeat(")", n) + ";\nbegin\nend.\n"; }},
};

TEST(ScCompilerNesting, DeepNestingIsRefusedAtTheLineOfTheLimit) {
  for (const Shape& shape : kShapes) {
    for (int depth : {int(kScMaxNesting) + 1, 25000, 100000}) {
      SCOPED_TRACE(std::string(shape.name) + " x" + std::to_string(depth));
      const std::string src = shape.make(depth);
      TScPascalCompiler c;
      ASSERT_FALSE(c.Compile(src));
      ASSERT_GE(c.GetMsgCount(), 1u);
      const TScPascalCompilerMessage* m = c.GetMsg(0);
      EXPECT_EQ(m->MessageType, ptError);
      EXPECT_EQ(ScMessageToString(*m), "[Error] : Nesting deeper than 256 levels");
      // Each level opens on a line of its own after at most two lines of
      // preamble: the message names the line of level 257.
      const int line = LineOf(src, m->Position);
      EXPECT_GE(line, int(kScMaxNesting) + 1);
      EXPECT_LE(line, int(kScMaxNesting) + 3);
    }
  }
}

TEST(ScCompilerNesting, NestingWithinTheLimitCompiles) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    TScPascalCompiler c;
    // The statement shapes spend one level on the main block.
    EXPECT_TRUE(c.Compile(shape.make(int(kScMaxNesting) - 2)));
  }
}

TEST(ScCompilerNesting, LongFlatExpressionsAndStatementListsCompile) {
  // Length without depth is no nesting: a long operator chain and a long
  // statement list compile.
  const std::string chain = "var X: Integer;\nbegin\nX := 1" + Repeat(" + X", 2000) + ";\nend.\n";
  const std::string list = "var X: Integer;\nbegin\n" + Repeat("X := X + 1;\n", 20000) + "end.\n";
  TScPascalCompiler c;
  EXPECT_TRUE(c.Compile(chain));
  EXPECT_TRUE(c.Compile(list));
}

// An operator chain of one precedence class is a tree as deep as the chain is
// long; code generation and freeing walk it without recursion, so item scripts
// from content cannot exhaust the stack with one.
struct ChainShape {
  const char* name;
  const char* head;  // the assignment up to the first term
  const char* term;  // repeated after it
};

const ChainShape kChains[] = {
    {"additive", "X := 1", " + Y"},
    {"subtractive with the destination inside", "X := X", " - X"},
    {"multiplicative", "X := Y", " * Y"},
    {"mixed classes", "X := Y", " + Y * 2 - Y div 3"},
    {"string concatenation", "S := 'a'", " + S"},
    {"in a condition", "if Y", " + 1"},
};

std::string ChainSource(const ChainShape& Shape, int Terms) {
  std::string tail = std::string(Shape.head).rfind("if", 0) == 0 ? " > 0 then X := 1;\n" : ";\n";
  return "var X, Y: Integer; S: String;\nbegin\n" + std::string(Shape.head) + Repeat(Shape.term, Terms) + tail +
         "end.\n";
}

// Each chain compiles without one level of recursion per operator: 200,000 terms would
// overflow the stack otherwise. How long such a chain takes is measured by the compile
// benchmark, not here: a timed test fails on a loaded machine.
TEST(ScCompilerNesting, LongOperatorChainsCompile) {
  for (const ChainShape& shape : kChains) {
    SCOPED_TRACE(shape.name);
    TScPascalCompiler c;
    EXPECT_TRUE(c.Compile(ChainSource(shape, 200000)));
  }
}

TEST(ScCompilerNesting, ComparisonChainsCountAgainstTheNestingLimit) {
  // Each comparison of a chain compares the result of the one before, held in a
  // temporary of its own: the chain nests one level per operator.
  auto source = [](int n) { return "var X, Y: Integer;\nbegin\nX := Y" + Repeat(" < Y", n) + ";\nend.\n"; };
  {
    TScPascalCompiler c;
    EXPECT_TRUE(c.Compile(source(int(kScMaxNesting))));
  }
  for (int n : {int(kScMaxNesting) + 2, 200000}) {
    SCOPED_TRACE(n);
    TScPascalCompiler c;
    ASSERT_FALSE(c.Compile(source(n)));
    ASSERT_GE(c.GetMsgCount(), 1u);
    EXPECT_EQ(ScMessageToString(*c.GetMsg(0)), "[Error] : Nesting deeper than 256 levels");
  }
}

}  // namespace

namespace compiler_limits_test {
namespace {

using oversized_scripts::Doubling;
using oversized_scripts::kTooLarge;
using oversized_scripts::kTooLong;

// N more constants "Dn = C20 + 'x'", each 8 MiB and a character.
std::string EightMiBConstants(int N) {
  std::string s;
  for (int i = 0; i < N; ++i) s += "  D" + std::to_string(i) + " = C20 + 'x';\r\n";
  return s;
}

// A kilobyte figure of /proc/self/status ("VmHWM", "VmRSS"), or -1.
long StatusKb(const char* Field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  const size_t n = std::strlen(Field);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, Field, n) == 0 && line[n] == ':') kb = std::strtol(line + n + 1, nullptr, 10);
  std::fclose(f);
  return kb;
}

struct TChildCompile {
  bool Finished = false;  // the child reported; otherwise Status says how it ended
  std::string Status;
  bool Ok = true;
  std::string FirstMessage;
  uint32_t Position = 0;
  long PeakKb = -1;  // the peak resident size above the one before the compile; -1: unknown
};

// Compiles Source in a child process, so that a compile that exhausts memory ends
// the child and not the test, and measures the child's peak resident size during the
// compile (the kernel's high-water mark, reset just before it).
TChildCompile CompileInChild(const std::string& Source) {
  TChildCompile result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    result.Status = "no pipe";
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    const int clear = open("/proc/self/clear_refs", O_WRONLY);
    const bool reset = clear >= 0 && write(clear, "5", 1) == 1;
    if (clear >= 0) close(clear);
    const long before = StatusKb("VmHWM");
    TScPascalCompiler c;
    const bool ok = c.Compile(Source);
    const long peak = StatusKb("VmHWM");
    std::string report = ok ? "1\n" : "0\n";
    report += std::to_string(reset && before >= 0 && peak >= 0 ? peak - before : -1) + "\n";
    if (c.GetMsgCount() > 0) report += std::to_string(c.GetMsg(0)->Position) + "\n" + ScMessageToString(*c.GetMsg(0));
    const char* p = report.data();
    for (size_t left = report.size(); left > 0;) {
      const ssize_t wrote = write(pipeEnds[1], p, left);
      if (wrote <= 0) break;
      p += wrote;
      left -= static_cast<size_t>(wrote);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    result.Status = "no child";
    return result;
  }
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) break;
    report.append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
    result.Status = WIFSIGNALED(status) ? "the child was ended by signal " + std::to_string(WTERMSIG(status))
                                       : "the child ended with " + std::to_string(WEXITSTATUS(status));
    return result;
  }
  result.Finished = true;
  result.Ok = report[0] == '1';
  const size_t peakEnd = report.find('\n', 2);
  result.PeakKb = std::strtol(report.c_str() + 2, nullptr, 10);
  if (peakEnd != std::string::npos && peakEnd + 1 < report.size()) {
    const size_t positionEnd = report.find('\n', peakEnd + 1);
    result.Position = static_cast<uint32_t>(std::strtoul(report.c_str() + peakEnd + 1, nullptr, 10));
    if (positionEnd != std::string::npos) result.FirstMessage = report.substr(positionEnd + 1);
  }
  return result;
}

// The compile holds at most kScMaxCompileBytes of code and constant values; a text or
// a block that grows holds its old bytes beside the new ones for a moment.
constexpr long kPeakBoundKb = static_cast<long>(2 * kScMaxCompileBytes / 1024);

// Scripts that asked for more than the process had, or for hundreds of megabytes and
// many seconds: each fails to compile with its message, in a child whose peak stays
// within the bound. Line: where the message points (0: not checked).
TEST(ScCompilerLimits, ScriptsPastALimitFailToCompileInBoundedMemory) {
  const std::string main = "begin\r\nend.\r\n";
  const std::string useOnce = "var S: string;\r\nbegin\r\n";
  struct TRow {
    const char* Name;
    std::string Source;
    const std::string& Message;
    int Line;
  } rows[] = {
      // 27 lines of 8 * 2^27 characters: the text alone is a gigabyte.
      {"27 doubling lines", oversized_scripts::DoublingScript(), kTooLong, 24},
      // 24 lines, never used: 128 MiB and, before, 14 s to compile.
      {"24 doubling lines never used", Doubling(24) + main, kTooLong, 24},
      // A 1 MiB constant written into the code at each of 2,000 uses.
      {"a 1 MiB constant used 2,000 times", oversized_scripts::ManyUsesScript(), kTooLarge, 0},
      // The same uses in one expression: copies of the constant before any code.
      {"a 1 MiB constant 2,000 times in one expression",
       Doubling(17) + useOnce + "  S := S" + Repeat(" + C17 + S", 2000) + ";\r\nend.\r\n", kTooLarge, 0},
      // Constants each within the text limit, many of them.
      {"a hundred 8 MiB constants", Doubling(20) + EightMiBConstants(100) + main, kTooLarge, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TChildCompile compile = CompileInChild(row.Source);
    ASSERT_TRUE(compile.Finished) << compile.Status;
    EXPECT_FALSE(compile.Ok);
    EXPECT_EQ(compile.FirstMessage, row.Message);
    if (row.Line > 0) {
      EXPECT_EQ(LineOf(row.Source, compile.Position), row.Line);
    }
    // The sanitizers' shadow memory and quarantine make the peak their own.
    if (!ENGINE_TEST_ASAN && !ENGINE_TEST_TSAN && compile.PeakKb >= 0) {
      EXPECT_LT(compile.PeakKb, kPeakBoundKb) << "kB at the peak";
    }
  }
}

// Up to the limits everything compiles: a text of exactly the machine's longest, built
// by folding and used twice; one character more is refused where it is added, in a
// constant block and in an expression alike.
TEST(ScCompilerLimits, TheLongestTextFoldsAndOneCharacterMoreIsRefused) {
  const std::string longest = Doubling(21);
  TScPascalCompiler c;
  ASSERT_TRUE(c.Compile(longest + "var S: string;\r\nbegin\r\n  S := C21;\r\n  if S = C21 then S := '';\r\nend.\r\n"));
  std::string output;
  ASSERT_TRUE(c.GetOutput(output));
  EXPECT_GT(output.size(), 2u * kScMaxStringLength);

  struct TRow {
    const char* Name;
    std::string Source;
    int Line;
  } rows[] = {
      {"in a constant block", longest + "  C22 = C21 + 'x';\r\nbegin\r\nend.\r\n", 24},
      {"in an expression", longest + "var S: string;\r\nbegin\r\n  S := C21 + 'x';\r\nend.\r\n", 26},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    ASSERT_FALSE(c.Compile(row.Source));
    ASSERT_GE(c.GetMsgCount(), 1u);
    EXPECT_EQ(ScMessageToString(*c.GetMsg(0)), kTooLong);
    EXPECT_EQ(LineOf(row.Source, c.GetMsg(0)->Position), row.Line);
  }
  // The compiler goes on as before.
  EXPECT_TRUE(c.Compile("var S: string;\r\nbegin\r\n  S := 'a' + 'b';\r\nend.\r\n"));
}

}  // namespace
}  // namespace compiler_limits_test
