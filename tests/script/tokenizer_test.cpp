/*
 * Runs short scripts through the tokenizer and compares the resulting kinds, data and byte
 * positions with tables written out by hand. Good texts go through a helper that loads the text
 * and steps the cursor to the end of the list. Bad texts are loaded directly, to check the error
 * kind, its position and that no tokens remain. The last tests cover a zero byte inside the text
 * and the cursor's state once it has moved beyond the final token.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/compiler/tokenizer.h"

namespace {

// One expected token. The tables use empty data for reserved words and punctuation, upper case for
// identifiers, and the source spelling for strings, character codes and numbers; pos is a
// zero-based byte offset.
struct Tok {
  TScPasToken kind;
  std::string data;
  uint32_t pos;
  bool operator==(const Tok& o) const { return kind == o.kind && data == o.data && pos == o.pos; }
};

// Found by argument-dependent lookup when gtest prints a mismatch, so a failed list comparison
// shows readable tokens.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << int(t.kind) << ", \"" << t.data << "\", " << t.pos << "}";
}

// Tokenizes and walks the list with the cursor, as the compiler does.
std::vector<Tok> Tokens(const std::string& text) {
  TScPascalParser p;
  TScParserError e;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a failure the list is empty, so the caller's comparison fails as well.
  EXPECT_TRUE(p.SetText(text, e)) << "error kind " << int(e.Kind) << " at " << e.Position;
  std::vector<Tok> out;
  // Bounded by the count and not by TK_EOF, so the closing TK_EOF entry lands in the result and
  // its position gets compared too.
  for (uint32_t i = 0; i < p.FTokens.Count(); ++i) {
    out.push_back({p.CurrTokenID(), std::string(p.GetToken()), p.GetCurrTokenPos()});
    p.Next();
  }
  return out;
}

TEST(ScTokenizer, TokenTableOfAShortScript) {
  // Quotes, a doubled quote, character codes, all three comment forms.
  const std::string src =
      "begin { brace }\r\n"
      "  s := 'it''s' + #65#$4a; (* star *)\n"
      "  x:=x-1.5E3; // line\n"
      "end.";
  // Positions are byte offsets with line breaks counted: the first line is 15 characters plus CR
  // LF, so the second starts at 17 and its S sits at 19. A doubled quote is not merged here:
  // 'it''s' yields two adjacent string tokens, at 24 and 28.
  const std::vector<Tok> expected = {
      {KW_begin, "", 0},
      {TK_Identifier, "S", 19},
      {TK_Assignment, "", 21},
      {TK_String, "'it'", 24},
      {TK_String, "'s'", 28},
      {TK_Plus, "", 32},
      {TK_Char, "#65", 34},
      {TK_Char, "#$4a", 37},
      {TK_SemiColon, "", 41},
      {TK_Identifier, "X", 56},
      {TK_Assignment, "", 57},
      {TK_Identifier, "X", 59},
      {TK_Minus, "", 60},
      {TK_Real, "1.5", 61},     // no exponent part
      {TK_Identifier, "E3", 64},
      {TK_SemiColon, "", 66},
      {KW_end, "", 76},         // the line comment swallowed its line end
      {TK_Period, "", 79},
      {TK_EOF, "", 80},
  };
  EXPECT_EQ(Tokens(src), expected);
}

TEST(ScTokenizer, KindsAndData) {
  struct Row {
    std::string src;
    std::vector<Tok> toks;  // without the final TK_EOF
  };
  // Edge cases worth noting: in "(*)" one star both opens and closes the comment, "1..5" takes the
  // first period into the number, and a bare "#" or "$" is still a token.
  const std::vector<Row> rows = {
      {"Begin END begin", {{KW_begin, "", 0}, {KW_end, "", 6}, {KW_begin, "", 10}}},
      {"myVar _a1", {{TK_Identifier, "MYVAR", 0}, {TK_Identifier, "_A1", 6}}},
      {"(*) x", {{TK_Identifier, "X", 4}}},
      {"#$4Ag", {{TK_Char, "#$4A", 0}, {TK_Identifier, "G", 4}}},
      {"# ", {{TK_Char, "#", 0}}},
      {"#$", {{TK_Char, "#$", 0}}},
      {"3.14 3 $FF $", {{TK_Real, "3.14", 0}, {TK_Integer, "3", 5}, {TK_HexInt, "$FF", 7}, {TK_HexInt, "$", 11}}},
      {"1.2.3", {{TK_Real, "1.2", 0}, {TK_Period, "", 3}, {TK_Integer, "3", 4}}},
      {"1..5", {{TK_Real, "1.", 0}, {TK_Period, "", 2}, {TK_Integer, "5", 3}}},
      {":= : <= <> < >= > =",
       {{TK_Assignment, "", 0}, {TK_Colon, "", 3}, {TK_LessEqual, "", 5}, {TK_NotEqual, "", 8},
        {TK_Less, "", 11}, {TK_GreaterEqual, "", 13}, {TK_Greater, "", 16}, {TK_Equal, "", 18}}},
      {"()*+,-.;@[]^/",
       {{TK_OpenRound, "", 0}, {TK_CloseRound, "", 1}, {TK_Multiply, "", 2}, {TK_Plus, "", 3},
        {TK_Comma, "", 4}, {TK_Minus, "", 5}, {TK_Period, "", 6}, {TK_SemiColon, "", 7},
        {TK_AddressOf, "", 8}, {TK_OpenBlock, "", 9}, {TK_CloseBlock, "", 10}, {TK_Dereference, "", 11},
        {TK_Divide, "", 12}}},
      {"''", {{TK_String, "''", 0}}},
      {"'a' // c\r\n\r\nb", {{TK_String, "'a'", 0}, {TK_Identifier, "B", 12}}},
      {"{a}{b}(*c*)x", {{TK_Identifier, "X", 11}}},
      // Every reserved word is reserved, even where nothing uses it.
      {"class with set uses try ord chr goto label",
       {{KW_class, "", 0}, {KW_with, "", 6}, {KW_set, "", 11}, {KW_uses, "", 15}, {KW_Try, "", 20},
        {KW_Ord, "", 24}, {KW_Chr, "", 28}, {KW_Goto, "", 32}, {KW_Label, "", 37}}},
      {"", {}},
  };
  for (const Row& r : rows) {
    std::vector<Tok> expected = r.toks;
    // TK_EOF sits at the text's length, even after trailing blanks or comments: "# " expects it at
    // 2.
    expected.push_back({TK_EOF, "", static_cast<uint32_t>(r.src.size())});
    EXPECT_EQ(Tokens(r.src), expected) << r.src;
  }
}

TEST(ScTokenizer, ReservedWordTableCoversEveryKeyword) {
  const std::pair<const char*, TScPasToken> words[] = {
      {"AND", KW_and}, {"XOR", KW_xor}, {"AS", KW_As}, {"IS", KW_Is}, {"UNIT", KW_Unit},
      {"CONTINUE", KW_Continue}, {"EXCEPT", KW_Except}, {"FINALLY", KW_Finally}, {"EXTERNAL", KW_External},
      {"FORWARD", KW_Forward}, {"EXPORT", KW_Export}, {"REPEAT", KW_repeat}, {"RECORD", KW_record},
      {"CONSTRUCTOR", KW_constructor}, {"PUBLISHED", KW_published}, {"DOWNTO", KW_downto}};
  for (const auto& [word, kind] : words) EXPECT_EQ(ScLookupReservedWord(word), kind) << word;
  // These two numbers pin the enumeration, so inserting a keyword in front of either one fails
  // here.
  EXPECT_EQ(int(KW_Ord), 90);
  EXPECT_EQ(int(KW_exit), 64);
  EXPECT_EQ(ScLookupReservedWord("ANDX"), TK_Identifier);
  EXPECT_EQ(ScLookupReservedWord("A"), TK_Identifier);
  EXPECT_EQ(ScLookupReservedWord("ZZZ"), TK_Identifier);
  EXPECT_EQ(ScLookupReservedWord("begin"), TK_Identifier);  // the table is upper case
}

TEST(ScTokenizer, ErrorsStopAtTheOffendingTokenStart) {
  struct Row {
    std::string src;
    TScParserErrorKind kind;
    uint32_t pos;
  };
  // A decimal character code running into a letter or underscore is an error, whereas "#$4Ag" in
  // the table further up splits into a character and an identifier.
  const Row rows[] = {
      {"x := 'abc\r\n';", iStringError, 5},     // closing quote missing before the line break
      {"x := 'abc", iStringError, 5},
      {"x; // last line", iCommentError, 3},     // no line end after a final line comment
      {"{ never closed", iCommentError, 0},
      {"a (* never *", iCommentError, 2},
      {"x := #65a;", iCharError, 5},
      {"#_", iCharError, 0},
      {"a ! b", iSyntaxError, 2},
      {"a \"b\"", iSyntaxError, 2},
      {"a }", iSyntaxError, 2},
      {"a \xE4", iSyntaxError, 2},
      {"a \x01", iSyntaxError, 2},
  };
  for (const Row& r : rows) {
    TScPascalParser p;
    TScParserError e;
    EXPECT_FALSE(p.SetText(r.src, e)) << r.src;
    EXPECT_EQ(e.Kind, r.kind) << r.src;
    EXPECT_EQ(e.Position, r.pos) << r.src;
    // Tokens read before the error are dropped as well: "a ! b" leaves nothing, not even the A.
    EXPECT_EQ(p.FTokens.Count(), 0u) << r.src;
    EXPECT_EQ(p.CurrTokenID(), TK_EOF);
  }
}

TEST(ScTokenizer, ZeroByteEndsTheText) {
  // The explicit length is needed, since building from the literal alone would stop at the zero
  // byte. TK_EOF is then expected at 3, the offset of that byte, not at the text's length of 8.
  const std::string src("a b\0 ! c", 8);  // the bad byte after the zero is never seen
  EXPECT_EQ(Tokens(src), (std::vector<Tok>{{TK_Identifier, "A", 0}, {TK_Identifier, "B", 2}, {TK_EOF, "", 3}}));
  // A zero byte also ends a string or a line comment early.
  TScPascalParser p;
  TScParserError e;
  EXPECT_FALSE(p.SetText(std::string("'ab\0'", 5), e));
  EXPECT_EQ(e.Kind, iStringError);
  EXPECT_FALSE(p.SetText(std::string("// c\0\n", 6), e));
  EXPECT_EQ(e.Kind, iCommentError);
}

TEST(ScTokenizer, CursorPastTheLastToken) {
  TScPascalParser p;
  TScParserError e;
  ASSERT_TRUE(p.SetText("  foo", e));
  EXPECT_EQ(p.CurrTokenID(), TK_Identifier);
  EXPECT_EQ(p.GetCurrTokenPos(), 2u);
  p.Next();
  EXPECT_EQ(p.CurrTokenID(), TK_EOF);
  EXPECT_EQ(p.GetCurrTokenPos(), 5u);
  // Stepping off TK_EOF sets the index to 0xFFFFFFFF. The kind still reads as TK_EOF, but the
  // position falls back to 0, so a 0 there does not imply the start of the text.
  p.Next();
  EXPECT_EQ(p.FCurrToken, 0xFFFFFFFFu);
  EXPECT_EQ(p.CurrTokenID(), TK_EOF);
  EXPECT_EQ(p.GetCurrTokenPos(), 0u);
  EXPECT_EQ(p.GetToken(), "");

  // A new text replaces the old list and puts the cursor back on the first token.
  ASSERT_TRUE(p.SetText("bar", e));
  EXPECT_EQ(p.FTokens.Count(), 2u);
  EXPECT_EQ(p.GetToken(), "BAR");
  p.Clear();
  EXPECT_EQ(p.CurrTokenID(), TK_EOF);
}

}  // namespace
