// The sample as a whole: every file the engine names by a fixed content path (a string
// literal of src/ such as "DATA\ART\...\PowderRed_icon.png", "data\Beacon2Top.level") is a
// file of the sample's data folders, found the way the engine finds content (backslashes or
// slashes, any letter case per component), or is one the sample leaves out on purpose, as
// the README says. The data archive is packed from those folders at set-up, so the folders
// are what is checked. Paths built at run time (a folder literal plus a name) are not
// fixed files and are not read.
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/content_path.h"
#include "test_support.h"

namespace sample_named_files_test {
namespace {

const std::filesystem::path kSource = ENGINE_SOURCE_DIR;

// The string literals of a C++ source, their escapes decoded; comments and character
// literals are passed over, so a path quoted in a comment does not count.
std::vector<std::string> StringLiterals(const std::string& text) {
  std::vector<std::string> literals;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '\'' || c == '"') {
      std::string value;
      ++i;
      while (i < n && text[i] != c && text[i] != '\n') {
        if (text[i] == '\\' && i + 1 < n) {
          const char e = text[i + 1];
          value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
          i += 2;
        } else {
          value += text[i++];
        }
      }
      ++i;
      if (c == '"') literals.push_back(value);
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      // A whole word, so that a digit separator (1'000) never opens a character literal.
      while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '\'')) ++i;
    } else {
      ++i;
    }
  }
  return literals;
}

// Whether a literal names one fixed content file: it starts at the data folders ("data\",
// "DATA/", "\data\", "data_i18n\" in any case) and ends in an extension of a file kind the
// engine loads (pictures, screen sets and item lists, XML lists, sounds, videos and
// cut-scenes, animation banks, particle files, fonts, texts).
bool NamesContentFile(const std::string& literal) {
  static const std::regex kPath(
      R"(^[\\/]?data(_i18n)?[\\/][^*?<>|"]*\.(png|jpe?g|level|ini|xml|ogg|wav|mp4|mov|cutscene|sat|dat|ttf|txt)$)",
      std::regex::icase);
  return std::regex_match(literal, kPath);
}

// The sample leaves out the tutorial: nothing in the engine starts a tutorial run, so the
// sample has no tutorial screen set and no item list for it (README.md, "State", says so).
const std::set<std::string> kLeftOut = {"data\\tutorial.level", "data\\levels\\tutorial.ini"};

// Every fixed content path of src/, with the first source file that names it.
std::map<std::string, std::string> NamedPaths() {
  std::map<std::string, std::string> named;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / "src")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
    for (const std::string& literal : StringLiterals(ReadWholeFile(entry.path().string())))
      if (NamesContentFile(literal))
        named.emplace(literal, std::filesystem::relative(entry.path(), kSource).string());
  }
  return named;
}

class SampleNamedFiles : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot((kSource / "sample").string()); }
  void TearDown() override { SetContentRoot(""); }
};

TEST_F(SampleNamedFiles, EveryFileTheEngineNamesIsInTheSampleOrLeftOutAsTheReadmeSays) {
  const std::map<std::string, std::string> named = NamedPaths();
  ASSERT_GT(named.size(), 100u) << "the engine's fixed content paths were found";
  std::set<std::string> leftOutSeen;
  for (const auto& [path, source] : named) {
    bool exists = false;
    ResolveContentPath(path, &exists);
    if (kLeftOut.count(path) != 0) {
      leftOutSeen.insert(path);
      EXPECT_FALSE(exists) << path << " is in the sample now: take it off the list of files left out";
      continue;
    }
    EXPECT_TRUE(exists) << source << " names " << path
                        << ", which the sample lacks (made files need scripts/prepare-sample.sh first)";
  }
  // Each file left out is still named by the engine, and the README says why it is left out.
  const std::string readme = ReadWholeFile((kSource / "README.md").string());
  for (const std::string& path : kLeftOut) {
    EXPECT_EQ(leftOutSeen.count(path), 1u) << path << " is no longer named by the engine: take it off the list";
    EXPECT_NE(readme.find("`" + path + "`"), std::string::npos) << "README.md says why the sample leaves out " << path;
  }
}

// The scan on small sources of its own: what counts as a fixed content path and what not.
TEST(SampleNamedFilesScan, FindsFixedPathsOnlyInCodeAndOnlyWhole) {
  const std::string source =
      "const char* kA = \"DATA\\\\ART\\\\icons\\\\Powder.png\";  // \"data\\\\In\\\\Comment.png\"\n"
      "/* \"data\\\\Block\\\\Comment.jpg\" */ char q = '\"'; int big = 1'000;\n"
      "std::string b = \"data\\\\Art\\\\\" + name + \".png\";\n"
      "Load(\"\\\\data\\\\Beacon2Top.level\", \"data/images/a.JPG\", \"data_i18n\\\\EN\\\\labels.txt\");\n"
      "Say(\"Launch Level data\\\\tutorial.level\"); Open(\"data\\\\Art\\\\folder\\\\\");\n"
      "Save(\"progress.save\", \"database\\\\x.png\", \"data\\\\music\\\\Theme.ogg\");\n";
  std::vector<std::string> found;
  for (const std::string& literal : StringLiterals(source))
    if (NamesContentFile(literal)) found.push_back(literal);
  EXPECT_EQ(found, (std::vector<std::string>{"DATA\\ART\\icons\\Powder.png", "\\data\\Beacon2Top.level",
                                             "data/images/a.JPG", "data_i18n\\EN\\labels.txt",
                                             "data\\music\\Theme.ogg"}));
}

}  // namespace
}  // namespace sample_named_files_test
