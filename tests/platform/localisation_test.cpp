/*
 * Checks how the language list and the label tables are loaded and which text GetLabel gives when
 * a label is missing. The fixture builds a small translation tree under a temporary content root,
 * with different encodings and deliberately odd lines. Tests set CurrentLanguageCode first and
 * then initialise the engine, since the tables are loaded for the language current at that moment.
 * Codes, tables, content root and logger are process-wide, so they are put back after each test.
 * The last test parses lines directly, without files.
 */
#include "platform/localisation.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

class LocalisationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir.path());
    // The numbering skips 3, which leaves JP listed but behind a gap.
    WriteWholeFile(dir / "data_i18n/Languages.ini",
                   "[Language 0]\r\nLanguage=EN\r\n[Language 1]\r\nLanguage=DE\r\n"
                   "[Language 2]\r\nLanguage=FR\r\n[Language 4]\r\nLanguage=JP\r\n");
    // Entry 2 has no path and entry 3 names a file that does not exist. The engine must still come
    // up with the first two loaded.
    WriteWholeFile(dir / "data_i18n/LabelFiles.ini",
                   "[Label File 0]\r\nFilePath=labels.txt\r\n"
                   "[Label File 1]\r\nFilePath=levels\\Level1.txt\r\n"
                   "[Label File 2]\r\nFilePath=\r\n"
                   "[Label File 3]\r\nFilePath=Missing.txt\r\n");
    // Little-endian without a mark.
    WriteWholeFile(dir / "data_i18n/EN/labels.txt",
                   Utf16Bytes(u"# comment=x\r\n"
                         u"A=1\r\n"
                         u"a=2\r\n"
                         u" B=2\r\n"
                         u"SPACED =x\r\n"
                         u"TITLE=  Hello World \t\r\n"
                         u"NoEquals\r\n"
                         u"SIZZLE_7=\r\n"
                         u"=orphan\r\n"
                         u"Key=x=y\n"
                         u"WIDE=Gr\u00fc\u00dfe \u65e5\u672c\r",
                         false, false));
    // Big-endian with its mark, in a sub-folder.
    WriteWholeFile(dir / "data_i18n/EN/levels/Level1.txt",
                   Utf16Bytes(u"TITLE=Level title\r\nLEVELONLY=only here\r\nEMPTY=\r\n"
                         u"WIDE=Gr\u00fc\u00dfe \u65e5\u672c\r\n",
                         true, true));
    // German has just this one label and French has no files at all, so labels left over from
    // English would show up after a language change.
    WriteWholeFile(dir / "data_i18n/DE/labels.txt", Utf16Bytes(u"TITLE=Hallo Welt\r\n", false, true));
    // This sends the log into the temporary folder and must precede InitializeLogger, which opens
    // it there.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger("/opt/game/scrivel");
    DefaultLanguageCode = "EN";
    CurrentLanguageCode = "DE";
  }
  void TearDown() override {
    UnInitializeLocalizationEngine();
    UninitializeLanguages();
    LoadDynamicLabels("");
    UninitializeLogger();
    SetContentRoot("");
    CurrentLanguageCode = DefaultLanguageCode = "EN";
  }
  std::string Log() const { return ReadWholeFile(dir / "Tarnwick Games/ScrivelII-CE/scrivel.log"); }

  TempDir dir;
};

TEST_F(LocalisationTest, LanguageListStopsAtTheFirstGap) {
  InitializeLanguages();
  EXPECT_EQ(CurrentLanguageCode, "EN");  // set to the default
  // Four languages are listed, but reading stops at the missing number 3, so only 0 to 2 count.
  ASSERT_EQ(GetNumLanguages(), 3);
  EXPECT_EQ(GetLanguage(0), "EN");
  EXPECT_EQ(GetLanguage(2), "FR");
  EXPECT_THROW(GetLanguage(3), std::out_of_range);
  EXPECT_TRUE(IsGameLanguageSupported("de"));
  EXPECT_FALSE(IsGameLanguageSupported("JP"));
  EXPECT_EQ(GetLocalizationFolder(), "data_i18n\\EN\\");
  EXPECT_NE(Log().find("adding language FR"), std::string::npos);
  UninitializeLanguages();
  EXPECT_EQ(GetNumLanguages(), 0);
  EXPECT_FALSE(IsGameLanguageSupported("EN"));
}

TEST_F(LocalisationTest, LabelRulesAndFallbacks) {
  CurrentLanguageCode = "EN";
  InitializeLocalizationEngine();
  struct Case {
    const char* key;
    const char* file;
    std::u16string text;
  };
  // The search goes from the named file to labels.txt and then to the key itself, in the caller's
  // spelling. For example, A is not in Level1.txt, so labels.txt supplies 1. A file is named
  // without its folder and in any case.
  const Case cases[] = {
      {"A", "", u"1"},                // duplicate key: the first text
      {"a", "labels.txt", u"1"},      // keys ignore case
      {"B", "", u"B"},                // key not at the line start: no text, falls back
      {"SPACED", "", u"SPACED"},      // blank before "=": no text either
      {"TITLE", "", u"Hello World"},  // text trimmed
      {"Key", "", u"x=y"},
      {"NoEquals", "", u"NoEquals"},
      {"SIZZLE_7", "", u""},          // the one key that falls back to nothing
      {"sizzle_7", "", u"sizzle_7"},  // exact case only
      {"Unknown_Key", "", u"Unknown_Key"},
      {"TITLE", "Level1.txt", u"Level title"},
      {"TITLE", "LEVEL1.TXT", u"Level title"},
      {"A", "Level1.txt", u"1"},           // not in the file: "labels.txt"
      {"EMPTY", "Level1.txt", u"EMPTY"},   // empty text counts as missing
      {"LEVELONLY", "", u"LEVELONLY"},     // no screen set loaded: only "labels.txt"
      {"TITLE", "Nowhere.txt", u"Hello World"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetLabel(c.key, c.file), c.text) << c.key << " in " << c.file;
  }
  // The same text from a little-endian file without mark and a big-endian one with it.
  EXPECT_EQ(GetLabel("WIDE", "labels.txt"), u"Gr\u00fc\u00dfe \u65e5\u672c");
  EXPECT_EQ(GetLabel("WIDE", "Level1.txt"), GetLabel("WIDE", "labels.txt"));

  // Only the file name of this path is kept. From here on, a look-up without a file tries this
  // table before labels.txt, while naming labels.txt bypasses it.
  LoadDynamicLabels("data\\levels\\Level1.txt");
  EXPECT_EQ(GetDynamicLabelFile(), "Level1.txt");
  EXPECT_EQ(GetLabel("LEVELONLY"), u"only here");
  EXPECT_EQ(GetLabel("TITLE"), u"Level title");
  EXPECT_EQ(GetLabel("TITLE", "labels.txt"), u"Hello World");

  // The logger is closed first so that the log is complete when read. TearDown closes it again, so
  // a second call must do no harm.
  UninitializeLogger();
  const std::string log = Log();
  // The single warning comes from the pair A and a. The empty path, the missing file and the lines
  // without a usable key add none.
  EXPECT_EQ(CountOf(log, "== WARNING =="), 1u);
  EXPECT_NE(log.find("Label File Entry: A already exists in File: data_i18n\\EN\\labels.txt"),
            std::string::npos);
  EXPECT_NE(log.find("create hash table for levels\\Level1.txt"), std::string::npos);
  EXPECT_NE(log.find("Lable files loaded"), std::string::npos);
}

TEST_F(LocalisationTest, LanguageChangeReloadsAndMissingFilesGiveKeys) {
  CurrentLanguageCode = "EN";
  InitializeLocalizationEngine();
  EXPECT_EQ(GetLabel("TITLE"), u"Hello World");
  CurrentLanguageCode = "DE";
  ReInitializeLocalizationEngine();
  EXPECT_EQ(GetLabel("TITLE"), u"Hallo Welt");
  EXPECT_EQ(GetLabel("A"), u"A");  // nothing left of the English tables

  CurrentLanguageCode = "FR";  // a language without files
  ReInitializeLocalizationEngine();
  EXPECT_EQ(GetLabel("TITLE"), u"TITLE");

  // Look-ups remain allowed after shutdown and fall straight through to the key, or to nothing for
  // SIZZLE_7.
  UnInitializeLocalizationEngine();
  EXPECT_EQ(GetLabel("TITLE"), u"TITLE");
  EXPECT_EQ(GetLabel("SIZZLE_7"), u"");
}

TEST(LabelLinesTest, KeysAreTrimmedUpperCased8BitText) {
  const std::vector<std::u16string> lines = {u"  caf\u00e9 =x", u"caf\u00e9=y", u"#x=1", u"   ",
                                             u"\u65e5=z"};
  const std::vector<TLabelLine> parsed = ParseLabelLines(lines);
  // Five lines give three entries, because the comment and the blank line are dropped.
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0].Key, "CAF\xE9");  // only ASCII letters are upper-cased
  // The key of the first line is trimmed, but its text is then searched for by the trimmed name at
  // a line start. The first line begins with blanks and does not match, so the second supplies y.
  EXPECT_EQ(parsed[0].Text, u"y");      // from the first line whose name matches exactly
  EXPECT_EQ(parsed[1].Key, "CAF\xE9");
  EXPECT_EQ(parsed[1].Text, u"y");
  // U+65E5 has no 8-bit form and becomes a question mark, whereas U+00E9 fits in the single byte
  // E9.
  EXPECT_EQ(parsed[2].Key, "?");
  EXPECT_EQ(parsed[2].Text, u"z");
}

}  // namespace
