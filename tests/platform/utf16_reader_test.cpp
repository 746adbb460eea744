/*
 * Checks how text files become UTF-16 text and lines, and the helpers for code pages, ASCII case,
 * trimming and UTF-8. The reader tests write raw bytes into a temporary folder that serves as
 * content root, then read them back and compare. The helper tests work on strings in memory and
 * need no file.
 */
#include "platform/os/utf16_reader.h"

#include <gtest/gtest.h>

#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

class Utf16ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

TEST_F(Utf16ReaderTest, EveryMarkAndByteOrderGivesTheSameText) {
  // Mixes all three line ends, CR LF, a lone LF and a lone CR. The text also finishes with one,
  // which must not add a fifth, empty line.
  const std::u16string text = u"K\u00e9y=Gr\u00fc\u00dfe \u65e5\u672c\r\nB=2\nC=3\rD=4\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    // The encoding assumed when the file has no mark. A mark wins over it: the little-endian
    // marked file still reads correctly when big-endian is passed.
    TTextEncoding noMark;
  };
  const Case cases[] = {
      {"le-mark", Utf16Bytes(text, false, true), TTextEncoding::Utf16LE},
      {"le-plain", Utf16Bytes(text, false, false), TTextEncoding::Utf16LE},
      {"be-mark", Utf16Bytes(text, true, true), TTextEncoding::Utf16LE},
      {"be-plain", Utf16Bytes(text, true, false), TTextEncoding::Utf16BE},
      {"le-mark-read-as-be", Utf16Bytes(text, false, true), TTextEncoding::Utf16BE},
      {"utf8-mark",
       "\xEF\xBB\xBFK\xC3\xA9y=Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC\r\nB=2\nC=3\rD=4\r\n",
       TTextEncoding::Utf16LE},
  };
  for (const Case& c : cases) {
    WriteWholeFile(dir / c.name, c.bytes);
    std::vector<std::u16string> lines;
    ASSERT_TRUE(ReadWideTextLines(dir / c.name, lines, c.noMark)) << c.name;
    ASSERT_EQ(lines.size(), 4u) << c.name;
    EXPECT_EQ(lines[0], u"K\u00e9y=Gr\u00fc\u00dfe \u65e5\u672c") << c.name;
    EXPECT_EQ(lines[1], u"B=2") << c.name;
    EXPECT_EQ(lines[2], u"C=3") << c.name;
    EXPECT_EQ(lines[3], u"D=4") << c.name;
  }
}

TEST_F(Utf16ReaderTest, OddByteAndMissingFile) {
  // The length is given because the text contains zero bytes. The fifth byte, 'C', has no partner
  // to form a code unit and is dropped, leaving "AB".
  WriteWholeFile(dir / "odd", std::string("A\0B\0C", 5));
  std::u16string text;
  ASSERT_TRUE(ReadWideTextFile(dir / "odd", text));
  EXPECT_EQ(text, u"AB");
  // A failed read also empties the output, which still held "AB" from the call before.
  EXPECT_FALSE(ReadWideTextFile(dir / "missing", text));
  EXPECT_TRUE(text.empty());
}

TEST_F(Utf16ReaderTest, LineSplitting) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line end closes a line instead of separating two, so "a\r\n" is one line and empty text is
  // none. In "a\r\rb\n" the second CR closes an empty line, since only CR followed by LF counts as
  // a single end.
  const Case cases[] = {{"", {}},
                        {"a", {"a"}},
                        {"a\r\n", {"a"}},
                        {"a\n\nb", {"a", "", "b"}},
                        {"a\r\rb\n", {"a", "", "b"}},
                        {"\r\n\r\n", {"", ""}}};
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST_F(Utf16ReaderTest, CodePageAndCaseHelpers) {
  // Byte 0x80 maps to the euro sign, while 0x81 passes through as U+0081. In the other direction,
  // a character that the code page lacks becomes '?'.
  EXPECT_EQ(AnsiToWide("a\x80\xE9\x81"), u"a\u20AC\u00E9\u0081");
  EXPECT_EQ(WideToAnsi(u"a\u20AC\u00E9\u65E5"), "a\x80\xE9?");
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);  // every byte survives the round trip
  EXPECT_EQ(UpperCaseAscii("ab\xE9z_1"), "AB\xE9Z_1");
  EXPECT_TRUE(SameTextAscii("Label File 0", "LABEL FILE 0"));
  EXPECT_FALSE(SameTextAscii("\xE9", "\xC9"));  // only ASCII letters fold
  EXPECT_EQ(TrimText("\t a b \x01\r"), "a b");
  EXPECT_EQ(TrimWide(u"  x\u00A0 "), u"x\u00A0");  // no-break space is no control character
}

}  // namespace

TEST(WideToUtf8, RoundTripsOneToFourByteSequences) {
  // ASCII, Latin-1 (2 bytes), euro sign (3 bytes), a surrogate pair (4 bytes).
  for (const std::string text : {"Scrivel", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x8E\xA8"}) {
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
  }
  EXPECT_EQ(WideToUtf8(u"\u00e9"), "\xC3\xA9");
}
