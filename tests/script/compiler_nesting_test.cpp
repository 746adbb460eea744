// Deep nesting in item scripts (which come from content) is refused with a
// compile error at the line where the limit is passed, instead of exhausting
// the stack; nesting within the limit still compiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "script/compiler/compiler.h"
#include "script/compiler/messages.h"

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
