/*
 * Runs TIniFile and its number helpers against real files in a temporary folder that also serves
 * as the content root. A typical test writes exact bytes, opens a TIniFile on them, looks values
 * up by section and key, and after a write compares the whole file byte for byte. Defaults passed
 * to the reads differ from the stored values, so a fallback cannot pass for a successful read.
 * Writes are expected on disk as soon as the call returns, because several tests read the file
 * while the object is still alive.
 */
#include "platform/os/ini_file.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/os/xml_doc.h"
#include "platform/vectors.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

// Two tests share this text. Names repeated in another case, a second [settings] section and
// numbers at the 32-bit edge are deliberate, so changing a line can alter expectations in both
// tests.
const char kSample[] =
    "; installation settings\r\n"
    "[Settings]\r\n"
    "StorageFolder = local \r\n"
    "debugmode=1\r\n"
    "DebugMode=0\r\n"
    "Count=0x1F\r\n"
    "Hex=$10\r\n"
    "Wrap=0xFFFFFFFF\r\n"
    "Big=2147483648\r\n"
    "Word=true\r\n"
    "Gamma=1.25\r\n"
    "Comma=1,5\r\n"
    "Empty=\r\n"
    ";Hidden=1\r\n"
    "junk line without equals\r\n"
    "\r\n"
    "[settings]\r\n"
    "Extra=second section is never read\r\n"
    "[Setup]\r\n"
    "Fullscreen=0\r\n";

class IniFileTest : public ::testing::Test {
 protected:
  // The root is process-wide and must be in place before a test opens a name relative to it. The
  // folder is a member, so it outlives TearDown.
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

TEST_F(IniFileTest, ReadsWithWindowsRules) {
  WriteWholeFile(dir / "properties.ini", kSample);
  const TIniFile ini(dir / "properties.ini");

  EXPECT_TRUE(ini.SectionExists("SETTINGS"));
  EXPECT_TRUE(ini.SectionExists("setup"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
  EXPECT_FALSE(ini.SectionExists("Hidden"));

  EXPECT_EQ(ini.ReadString("settings", "STORAGEFOLDER", "x"), "local");  // trimmed
  EXPECT_EQ(ini.ReadString("Settings", "Empty", "x"), "");               // present, empty
  EXPECT_EQ(ini.ReadString("Settings", "Hidden", "x"), "x");             // commented out
  EXPECT_EQ(ini.ReadString("Settings", "junk line without equals", "x"), "x");
  EXPECT_EQ(ini.ReadString("Settings", "Extra", "x"), "x");  // only the first section counts
  EXPECT_EQ(ini.ReadString("Missing", "Extra", "x"), "x");
  // The line debugmode=1 stands before DebugMode=0, so the first one answers. With false as the
  // default, true can only come from the file.
  EXPECT_TRUE(ini.ReadBool("Settings", "DebugMode", false));  // first duplicate key wins
  EXPECT_FALSE(ini.ReadBool("SETUP", "Fullscreen", true));
}

TEST_F(IniFileTest, AFolderInTheFilesPlaceReadsLikeAMissingFile) {
  std::filesystem::create_directories(dir / "settings.ini/inside");
  // A pointer lets the object be built inside the no-throw check and still be used after it.
  std::unique_ptr<TIniFile> ini;
  ASSERT_NO_THROW(ini = std::make_unique<TIniFile>(dir / "settings.ini"));
  EXPECT_FALSE(ini->SectionExists("Setup"));
  EXPECT_EQ(ini->ReadString("Setup", "Language", "x"), "x");
}

TEST_F(IniFileTest, NumbersFallBackToTheDefault) {
  WriteWholeFile(dir / "a.ini", kSample);
  const TIniFile ini(dir / "a.ini");
  struct IntCase {
    const char* key;
    int32_t expected;
  };
  // A result of 7 means the text was refused. Hexadecimal may fill all 32 bits, so 0xFFFFFFFF
  // wraps to -1, while decimal 2147483648 is one above the largest int32_t and gives the default.
  // The $ prefix also marks hexadecimal: $10 is 16.
  const IntCase ints[] = {{"Count", 31},  {"Hex", 16},    {"Wrap", -1},   {"Big", 7},
                          {"Word", 7},    {"Gamma", 7},   {"Empty", 7},   {"Missing", 7},
                          {"DebugMode", 1}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(ini.ReadInteger("Settings", c.key, 7), c.expected) << c.key;
  }
  // Booleans are integers: a word gives the default.
  EXPECT_TRUE(ini.ReadBool("Settings", "Word", true));
  EXPECT_FALSE(ini.ReadBool("Settings", "Word", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Settings", "Gamma", 9), 1.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Settings", "Comma", 9), 9);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Settings", "Word", 9), 9);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Settings", "Empty", 9), 9);
}

TEST_F(IniFileTest, NumberTextTable) {
  struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Blanks around a number are accepted, blanks inside are not. The sign comes before the prefix,
  // so -0x10 is -16. The magnitude 2147483648 fits only with a minus sign, and 0x100000000 needs
  // 33 bits, so it fails instead of being cut to 0.
  const IntCase ints[] = {{"12", true, 12},           {"-7", true, -7},
                          {"+7", true, 7},            {" 42 ", true, 42},
                          {"0x1f", true, 31},         {"-0x10", true, -16},
                          {"2147483647", true, 2147483647},
                          {"-2147483648", true, INT32_MIN},
                          {"2147483648", false, 0},   {"0x100000000", false, 0},
                          {"", false, 0},             {"0x", false, 0},
                          {"1.5", false, 0},          {"12abc", false, 0},
                          {"1 2", false, 0}};
  for (const IntCase& c : ints) {
    int32_t v = 0;
    EXPECT_EQ(ParseIntegerText(c.text, v), c.ok) << c.text;
    // The output is compared only after success; what a failed parse leaves in v is not part of
    // the contract.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  struct FloatCase {
    const char* text;
    bool ok;
    double value;
  };
  // The grammar is narrower than that of strtod, which would take inf, nan and 0x10. A digit is
  // needed on at least one side of the point and after the e, and 1e999 fails instead of becoming
  // infinity.
  const FloatCase floats[] = {{"2.5", true, 2.5},   {"-1e3", true, -1000}, {"+.5", true, 0.5},
                              {"5.", true, 5},      {" 3 ", true, 3},     {"1E-2", true, 0.01},
                              {"1,5", false, 0},    {".", false, 0},      {"1e", false, 0},
                              {"inf", false, 0},    {"nan", false, 0},    {"0x10", false, 0},
                              {"", false, 0},       {"1e999", false, 0}};
  for (const FloatCase& c : floats) {
    double v = 0;
    EXPECT_EQ(ParseFloatText(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  struct FormatCase {
    double value;
    const char* text;
  };
  // At most 15 significant digits are kept. The 16-digit 1234567890123456 is therefore rounded and
  // gets an exponent, while 123456789012345 stays plain. Small values switch between 0.00001 and
  // 1E-6. The exponent carries no plus sign or padding. Widening 0.1f to double exposes its float
  // error, hence 0.100000001490116.
  const FormatCase formats[] = {{0, "0"},
                                {1, "1"},
                                {-2.25, "-2.25"},
                                {1024, "1024"},
                                {0.5, "0.5"},
                                {0.00001, "0.00001"},
                                {0.000001, "1E-6"},
                                {1.5e-7, "1.5E-7"},
                                {1e20, "1E20"},
                                {123456789012345.0, "123456789012345"},
                                {1234567890123456.0, "1.23456789012346E15"},
                                {static_cast<double>(0.1f), "0.100000001490116"},
                                {1.0 / 3.0, "0.333333333333333"}};
  for (const FormatCase& c : formats) EXPECT_EQ(FormatFloatText(c.value), c.text);
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
  const std::string path = dir / "GameSettings.ini";
  WriteWholeFile(path,
                 "; options\r\n"
                 "[Setup]\r\n"
                 "fullscreen = 1\r\n"
                 "Strange line\r\n"
                 "Gamma=1\r\n"
                 "\r\n"
                 "[Other]\r\n"
                 "Keep=me\r\n");
  {
    TIniFile ini(path);
    // The line "fullscreen = 1" becomes "fullscreen=0": the stored name survives, the blanks
    // around the equals sign do not.
    ini.WriteBool("SETUP", "Fullscreen", false);  // existing key, its spelling kept
    ini.WriteFloat("Setup", "Gamma", 1.5);
    ini.WriteString("Setup", "Language", "DE");   // new key, before the blank line
    ini.WriteInteger("Fresh", "WindowX", -12);    // new section at the end
    // CR and LF are each replaced by a blank, which gives the two blanks in "a  Injected=1".
    // Written as they are, they would start a new line and add a key of their own.
    ini.WriteString("Other", "Keep", "a\r\nInjected=1");
    EXPECT_EQ(ini.ReadString("Setup", "language", ""), "DE");
  }
  EXPECT_EQ(ReadWholeFile(path),
            "; options\r\n"
            "[Setup]\r\n"
            "fullscreen=0\r\n"
            "Strange line\r\n"
            "Gamma=1.5\r\n"
            "Language=DE\r\n"
            "\r\n"
            "[Other]\r\n"
            "Keep=a  Injected=1\r\n"
            "[Fresh]\r\n"
            "WindowX=-12\r\n");
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  // A second object reads the file afresh, so these checks cover what was stored and not what the
  // writer still held in memory.
  const TIniFile again(path);
  EXPECT_FALSE(again.ReadBool("Setup", "Fullscreen", true));
  EXPECT_DOUBLE_EQ(again.ReadFloat("Setup", "Gamma", 0), 1.5);
  EXPECT_EQ(again.ReadInteger("fresh", "windowx", 0), -12);
  EXPECT_FALSE(again.SectionExists("Injected"));
}

TEST_F(IniFileTest, LookUpsKeepTheRulesAcrossWrites) {
  const std::string path = dir / "rules.ini";
  WriteWholeFile(path,
                 "Orphan=before any section\r\n"
                 "[ A ]\r\n"
                 "k=1\r\n"
                 "K = 2\r\n"
                 "[b]\r\n"
                 "x=b1\r\n"
                 "[a]\r\n"
                 "k=3\r\n"
                 "only=in the second A\r\n"
                 "[B]\r\n"
                 "y=b2\r\n"
                 "[C]\r\n"
                 "z=c\r\n");
  TIniFile ini(path);
  struct Row {
    const char* section;
    const char* key;
    const char* value;  // "-" for missing
  };
  // Blanks inside a header are trimmed, so [ A ] answers to "a", but blanks in the requested name
  // are not: "A " and "z " find nothing. The keys "only" and "y" stand in the second section of
  // their name and stay out of reach, as does Orphan, which precedes the first header.
  const Row rows[] = {
      {"a", "K", "1"},  {"A", "only", "-"}, {"B", "x", "b1"}, {"b", "y", "-"},   {"c", "Z", "c"},
      {"", "Orphan", "-"}, {"A ", "k", "-"}, {"C", "z ", "-"},
  };
  auto check = [&](const char* when) {
    for (const Row& r : rows) {
      EXPECT_EQ(ini.ReadString(r.section, r.key, "-"), r.value) << when << ": [" << r.section << "] " << r.key;
    }
  };
  check("as read");
  // Writes shift the lines below them; every later look-up still lands on its line.
  ini.WriteString("A", "new1", "n1");
  // The line just added to the first section moves [b] down by one. The new key must still go at
  // the end of the first [b], ahead of the second [a].
  ini.WriteString("b", "new2", "n2");
  // This turns k=1 into k=9 and also removes "K = 2" and the k=3 of the second [a], so lines below
  // move up again.
  ini.WriteString("a", "k", "9");
  ini.WriteString("D", "d", "dd");
  EXPECT_EQ(ini.ReadString("a", "new1", "-"), "n1");
  EXPECT_EQ(ini.ReadString("B", "NEW2", "-"), "n2");
  EXPECT_EQ(ini.ReadString("A", "k", "-"), "9");
  EXPECT_EQ(ini.ReadString("d", "D", "-"), "dd");
  EXPECT_EQ(ini.ReadString("C", "z", "-"), "c");
  EXPECT_EQ(ini.ReadString("A", "only", "-"), "-");
  // The key written is left once in its sections: its later lines (in the first section
  // and in a second one of the same name), which no look-up ever reached, are gone.
  EXPECT_EQ(ReadWholeFile(path),
            "Orphan=before any section\r\n"
            "[ A ]\r\n"
            "k=9\r\n"
            "new1=n1\r\n"
            "[b]\r\n"
            "x=b1\r\n"
            "new2=n2\r\n"
            "[a]\r\n"
            "only=in the second A\r\n"
            "[B]\r\n"
            "y=b2\r\n"
            "[C]\r\n"
            "z=c\r\n"
            "[D]\r\n"
            "d=dd\r\n");
}

TEST_F(IniFileTest, ManyKeysReadBackOneByOne) {
  // The size of file that once took seconds to read key by key.
  std::string text = "[S]\r\n";
  // The value i * 7 differs for each key, so a look-up that lands on a neighbour's line is
  // noticed.
  for (int i = 0; i < 16000; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
  text += "[T]\r\nKey0=t\r\n";
  WriteWholeFile(dir / "many.ini", text);
  const TIniFile ini(dir / "many.ini");
  int wrong = 0;
  // Mismatches are counted so that a broken index gives one failure instead of thousands. A
  // missing key yields -1, which no i * 7 equals.
  for (int i = 0; i < 16000; ++i) wrong += ini.ReadInteger("s", "KEY" + std::to_string(i), -1) != i * 7;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ini.ReadString("T", "key0", ""), "t");
  EXPECT_EQ(ini.ReadString("S", "Key16000", "none"), "none");
}

TEST_F(IniFileTest, LineFeedFilesStayLineFeedAndNewFilesUseCrLf) {
  WriteWholeFile(dir / "lf.ini", "[A]\nx=1\n");
  TIniFile lf(dir / "lf.ini");
  EXPECT_EQ(lf.ReadInteger("a", "X", 0), 1);
  // The added line takes the line ending already used in the file.
  lf.WriteInteger("A", "y", 2);
  EXPECT_EQ(ReadWholeFile(dir / "lf.ini"), "[A]\nx=1\ny=2\n");

  // Opening a name without a file is no error; the first write creates the file.
  TIniFile fresh(dir / "new.ini");
  EXPECT_FALSE(fresh.SectionExists("A"));
  fresh.WriteString("A", "k", "v");
  EXPECT_EQ(ReadWholeFile(dir / "new.ini"), "[A]\r\nk=v\r\n");
}

TEST_F(IniFileTest, Utf16FilesAreReadAndWrittenInTheirOwnEncoding) {
  auto utf16 = [](const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // The letter A becomes 41 00 in little-endian order and 00 41 in big-endian order. The braces
    // build a two-character string; with parentheses, '\0' would be taken as a repeat count of
    // zero and give an empty string. This widening holds for ASCII input only.
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  for (const bool bigEndian : {false, true}) {
    WriteWholeFile(dir / "u.ini", utf16("[Language 0]\r\nLanguage=EN\r\n", bigEndian));
    TIniFile ini(dir / "u.ini");
    EXPECT_TRUE(ini.SectionExists("Language 0"));
    EXPECT_EQ(ini.ReadString("Language 0", "Language", ""), "EN");
    ini.WriteString("Language 1", "Language", "DE");
    // Comparing the whole file also shows that the byte order mark appears once and that the added
    // section is not stored as 8-bit text.
    EXPECT_EQ(ReadWholeFile(dir / "u.ini"),
              utf16("[Language 0]\r\nLanguage=EN\r\n[Language 1]\r\nLanguage=DE\r\n", bigEndian));
  }
}

TEST_F(IniFileTest, WindowsContentNamesFindTheirFile) {
  WriteWholeFile(dir / "data/levels/house.ini", "[General]\r\nStart=3\r\n");
  TIniFile ini("DATA\\Levels\\HOUSE.INI");
  // The object reports the name as it was given, although reads and writes go to the lower-case
  // path on disk.
  EXPECT_EQ(ini.FileName(), "DATA\\Levels\\HOUSE.INI");
  EXPECT_EQ(ini.ReadInteger("general", "start", 0), 3);
  ini.WriteInteger("General", "Start", 4);
  EXPECT_EQ(ReadWholeFile(dir / "data/levels/house.ini"), "[General]\r\nStart=4\r\n");
  // A name that would leave the content folder reads as empty and is never written.
  WriteWholeFile(dir / "outside.ini", "[A]\r\nk=1\r\n");
  // With the root moved down to data, the file beside it exists but lies outside. The failed
  // look-up below is thus due to the path and not to a missing file.
  SetContentRoot(dir / "data");
  TIniFile escape("..\\outside.ini");
  EXPECT_FALSE(escape.SectionExists("A"));
  EXPECT_THROW(escape.WriteString("A", "k", "2"), EIniFileException);
  EXPECT_EQ(ReadWholeFile(dir / "outside.ini"), "[A]\r\nk=1\r\n");
}

TEST_F(IniFileTest, AFailedWriteRaisesAndKeepsNothingHalfWritten) {
  // The absent folder does not trouble the constructor; only the write raises, and it does not
  // create the folder.
  TIniFile ini(dir / "no-such-folder/x.ini");
  EXPECT_THROW(ini.WriteString("A", "k", "v"), EIniFileException);
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

// Builds a German locale (decimal comma) for this process when the system lacks one.
bool SetGermanNumericLocale(const TempDir& dir) {
  // A failed setlocale returns null and leaves the locale unchanged, so the names can be tried in
  // turn. The first that works stays in force for the caller to reset.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) return true;
  }
  const std::string cmd =
      "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return false;
  // glibc searches the LOCPATH folder for compiled locales. It is set just for the one setlocale
  // call that needs it.
  setenv("LOCPATH", dir.path().c_str(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return ok;
}

TEST_F(IniFileTest, NumbersIgnoreTheNumericLocale) {
  if (!SetGermanNumericLocale(dir)) GTEST_SKIP() << "no German locale can be made here";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale is really in force

  WriteWholeFile(dir / "n.ini", "[S]\nA=2.5\nB=2,5\n");
  TIniFile ini(dir / "n.ini");
  // Results are gathered while the comma locale is active and compared after it is reset. B holds
  // "2,5", which must be refused even though the locale would accept it.
  const double a = ini.ReadFloat("S", "A", 0);
  const double b = ini.ReadFloat("S", "B", -1);
  ini.WriteFloat("S", "C", 0.75);
  const std::string text = TVec3(1.5f, -2, 0).ToString();
  WriteWholeFile(dir / "v.xml", "<V><X>2.5</X></V>");
  float x = 0;
  {
    TXDoc doc(dir / "v.xml");
    x = doc.GetRootNode()->GetNodeSingle("X", 0);
  }
  // The numeric locale belongs to the whole process, so it goes back before the comparisons and
  // later tests.
  std::setlocale(LC_NUMERIC, "C");

  EXPECT_DOUBLE_EQ(a, 2.5);
  EXPECT_DOUBLE_EQ(b, -1);
  EXPECT_EQ(ReadWholeFile(dir / "n.ini"), "[S]\nA=2.5\nB=2,5\nC=0.75\n");
  EXPECT_EQ(text, "(1.500,-2.000,0.000)");
  EXPECT_FLOAT_EQ(x, 2.5f);
}

}  // namespace
