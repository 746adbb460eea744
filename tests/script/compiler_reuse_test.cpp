// What the compiler keeps from one compile for the next: freed expression
// nodes and their lists (per thread), the parameters of the declaration read
// last, the name indexes' tables. None of it may change a result: every compile
// must come out as the same script compiled on a thread that has never compiled
// (nothing kept yet), byte for byte and message for message.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compiler_outcome.h"
#include "fixture_prelude.h"
#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/compiler/tokenizer.h"

namespace {

using compiler_test::CompileWith;
using compiler_test::TOutcome;

// The game's declarations and the helpers the fixture scripts use.
bool DeclareForFixtures(TScPascalCompiler* C, const std::string& Name) {
  if (!ScriptOnUses(C, Name)) return false;
  DeclareFixturePrelude(C);
  return true;
}

// The script compiled by a new compiler on a new thread, whose kept nodes and
// lists are empty.
TOutcome OnAFreshThread(const std::string& Source) {
  TOutcome o;
  std::thread t([&] {
    TScPascalCompiler c;
    c.FOnUses = DeclareForFixtures;
    o = CompileWith(c, Source);
  });
  t.join();
  return o;
}

// Many procedures and globals (name indexes larger than the size they keep
// between compiles), parameters of the same names in procedures of different
// declarations, calls with arguments, long operator chains (lists too large
// to keep) and selectors.
std::string LargeScript(int Procs) {
  std::string s = "type TPair = record A: Integer; B: string; end;\r\nvar Pairs: array of TPair;\r\n";
  for (int i = 0; i < Procs; ++i) {
    const std::string n = std::to_string(i);
    s += "var G" + n + ": Integer;\r\n";
    if (i % 2 == 0)
      s += "function F" + n + "(A: Integer; var S: string): Integer;\r\nvar L: Integer;\r\nbegin\r\n";
    else
      s += "procedure F" + n + "(S: string; A: Integer);\r\nvar K, L: Integer;\r\nbegin\r\n";
    s += "  L := A * 2 + G" + n + " - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A"
         " + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A"
         " + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A - A + A;\r\n";
    s += "  if L > 10 then S := S + IntToStr(L) else S := Copy(S, 1, 2);\r\n";
    s += "  SetArrayLength(Pairs, L); Pairs[0].A := Length(S); Pairs[L - 1].B := S;\r\n";
    if (i % 2 == 0) s += "  Result := L;\r\n";
    s += "end;\r\n";
  }
  s += "var T: string;\r\nbegin\r\n  F1(T, F0(3, T));\r\nend.\r\n";
  return s;
}

const char* const kScripts[] = {
    // A parameter name of one procedure is unknown in the next one, whose
    // declaration has other names at the same places.
    "procedure A(X: Integer; var Y: string); begin X := 1; Y := 'a'; end;\r\n"
    "procedure B(Y: Integer; var X: string); begin Y := 2; X := 'b'; end;\r\n"
    "procedure C(Z: Integer; var W: string); begin W := 'c'; X := 3; end;\r\n"
    "begin end.",
    // The same declaration twice, then the result of a function.
    "function A(X: Integer): Integer; begin Result := X; end;\r\n"
    "function B(X: Integer): Integer; begin Result := A(X) + X; end;\r\n"
    "procedure P(X: Integer); begin Result := X; end;\r\n"
    "begin end.",
    // A local may take a parameter's name; a duplicate local or global may not.
    "var G: Integer;\r\nprocedure A(X: Integer); var X: Integer; begin end;\r\nbegin end.",
    "var G: Integer;\r\nprocedure A(X: Integer); var G, L, L: Integer; begin end;\r\nbegin end.",
    "var G, H, G: Integer;\r\nbegin end.",
    // Errors inside an expression, a call and a selector leave nodes half built.
    "var a: Integer; s: string;\r\nbegin a := 1 + 2 * (3 - s); end.",
    "var s: string;\r\nbegin s := Copy(s, 1, ); end.",
    "var p: TCell;\r\nbegin p.Row := p.Nope + 1; end.",
    "var a: TIntArray;\r\nbegin a[1 + ] := 2; end.",
    "",
};

std::vector<std::string> Corpus() {
  std::vector<std::string> out(std::begin(kScripts), std::end(kScripts));
  for (std::string& text : compiler_test::FixtureScripts()) out.push_back(std::move(text));
  out.push_back(LargeScript(1200));
  return out;
}

TEST(ScCompilerReuse, EveryCompileEqualsOneOnAThreadThatKeepsNothing) {
  const std::vector<std::string> corpus = Corpus();
  ASSERT_GE(corpus.size(), std::size(kScripts) + 20);
  std::vector<TOutcome> reference;
  for (const std::string& source : corpus) reference.push_back(OnAFreshThread(source));

  // The rows above fail or compile as written.
  EXPECT_FALSE(reference[0].Ok);
  ASSERT_EQ(reference[0].Messages.size(), 1u) << reference[0];
  EXPECT_NE(reference[0].Messages[0].find("'X' @" + std::to_string(std::string(kScripts[0]).find("X := 3"))),
            std::string::npos)
      << reference[0];
  EXPECT_FALSE(reference[1].Ok) << reference[1];  // RESULT in a procedure
  EXPECT_TRUE(reference[2].Ok) << reference[2];
  for (size_t i = 3; i + 1 < std::size(kScripts); ++i) EXPECT_FALSE(reference[i].Ok) << i << ": " << reference[i];
  EXPECT_TRUE(reference.back().Ok) << reference.back();
  int compiled = 0;
  for (const TOutcome& o : reference) compiled += o.Ok ? 1 : 0;
  EXPECT_GE(compiled, 20);

  // One compiler on this thread: forwards, backwards, each script twice in a
  // row, and the large script between small ones.
  TScPascalCompiler c;
  c.FOnUses = DeclareForFixtures;
  for (size_t i = 0; i < corpus.size(); ++i) EXPECT_EQ(CompileWith(c, corpus[i]), reference[i]) << "forwards " << i;
  for (size_t i = corpus.size(); i-- > 0;) {
    EXPECT_EQ(CompileWith(c, corpus[i]), reference[i]) << "backwards " << i;
    EXPECT_EQ(CompileWith(c, corpus[i]), reference[i]) << "again " << i;
    EXPECT_EQ(CompileWith(c, corpus.back()), reference.back()) << "large after " << i;
  }
  // A second compiler on the same thread takes what the first one left.
  TScPascalCompiler second;
  second.FOnUses = DeclareForFixtures;
  for (size_t i = 0; i < corpus.size(); ++i) EXPECT_EQ(CompileWith(second, corpus[i]), reference[i]) << "second " << i;
}

// Names that begin or end like a reserved word, in any letter case, and words
// that end the text (the tokenizer reads the text's terminating zero there).
TEST(ScCompilerReuse, ReservedWordsAgainstNamesThatLookLikeThem) {
  struct TRow {
    const char* Text;
    TScPasToken Kind;
    const char* Data;
  };
  const TRow rows[] = {
      {"eNd", KW_end, ""},          {"BeginX", TK_Identifier, "BEGINX"}, {"begin_", TK_Identifier, "BEGIN_"},
      {"_begin", TK_Identifier, "_BEGIN"}, {"end1", TK_Identifier, "END1"}, {"En", TK_Identifier, "EN"},
      {"e", TK_Identifier, "E"},    {"Do", KW_do, ""},                   {"dO1", TK_Identifier, "DO1"},
      {"Constructor", KW_constructor, ""}, {"constructors", TK_Identifier, "CONSTRUCTORS"},
      {"xOR", KW_xor, ""},          {"XO", TK_Identifier, "XO"},         {"ORD", KW_Ord, ""},
      {"or", KW_or, ""},            {"ordx", TK_Identifier, "ORDX"},     {"Zz9_", TK_Identifier, "ZZ9_"},
  };
  for (const TRow& r : rows) {
    for (const std::string& text : {std::string(r.Text), std::string(r.Text) + " ;", std::string(r.Text) + '\0' + "x"}) {
      TScPascalParser p;
      TScParserError e;
      ASSERT_TRUE(p.SetText(text, e)) << r.Text;
      EXPECT_EQ(p.CurrTokenID(), r.Kind) << r.Text;
      EXPECT_EQ(p.GetToken(), r.Data) << r.Text;
      p.Next();
      const TScPasToken next = text.size() > std::string(r.Text).size() && text[std::string(r.Text).size()] == ' '
                                   ? TK_SemiColon
                                   : TK_EOF;
      EXPECT_EQ(p.CurrTokenID(), next) << r.Text;
    }
  }
}

}  // namespace
