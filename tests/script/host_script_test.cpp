// The script host: line and column of compiler messages, compile errors logged
// with the item and the level, main-block runs with their errors logged with the
// item, and the process-wide decimal point.
#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "script/bytecode/opcodes.h"
#include "script/vm/exec.h"

using namespace scasm;

namespace {

// A position is a zero-based character index, while the line and column it maps to both count from
// 1. Only a carriage return begins a new line. A line feed takes no column, whether it follows a
// carriage return or stands alone.
TEST(ScriptHostLines, LineAndColumnOfAPosition) {
  struct Row {
    const char* Text;
    uint32_t Position;
    int32_t Line, Column;
  };
  const std::vector<Row> rows = {
      {"begin", 0, 1, 1},        {"begin", 3, 1, 4},      {"ab\r\ncd", 4, 2, 1},   {"ab\r\ncd", 5, 2, 2},
      {"ab\ncd", 3, 1, 3},       {"ab\rcd", 3, 2, 1},     {"a\r\n\r\nb", 5, 3, 1}, {"ab", 99, 1, 3},
  };
  for (const Row& r : rows) {
    int32_t line = 0, column = 0;
    GetLineNumber(r.Position, r.Text, line, column);
    EXPECT_EQ(line, r.Line) << r.Position;
    EXPECT_EQ(column, r.Column) << r.Position;
  }
}

using ScriptHostTest = ScriptHostFixture;

TEST_F(ScriptHostTest, CompileErrorsCarryLineAndColumnAndKeepTheOldContainer) {
  std::string container = "old";
  CompileScript("var\r\n  x: Foo;\r\nbegin end.", container);
  EXPECT_EQ(CompileErrorText, "[Error] : Unknown type 'FOO' at Line 2 char(6)");
  EXPECT_EQ(container, "old");
  // The same text with LF line ends reports everything on line 1.
  CompileScript("var\n  x: Foo;\nbegin end.", container);
  // Counting without the line feed: "var" fills columns 1 to 3, the two spaces 4 and 5, 'x' 6, ':'
  // 7, the space 8, so "Foo" begins at 9.
  EXPECT_EQ(CompileErrorText, "[Error] : Unknown type 'FOO' at Line 1 char(9)");

  // A good script: the container, no error text, every procedure found by name.
  CompileScript("procedure OnPhoto(held, lens: string);\r\nbegin\r\nend;\r\n\r\nbegin\r\nend.", container);
  EXPECT_EQ(CompileErrorText, "");
  ASSERT_NE(container, "old");
  ASSERT_TRUE(ScriptExecuter->LoadData(container));
  EXPECT_NE(ScriptExecuter->GetProc("ONPHOTO"), 0xFFFFFFFFu);
}

TEST_F(ScriptHostTest, LoadingALevelLogsCompileErrorsWithItemAndLevel) {
  // A failed compile and an empty source both leave an empty script, but only the failed one adds
  // a log line.
  LoadLevelScripts("Attic", {{"Door", "var\r\n  x: Foo;\r\nbegin end."},
                             {"Box", "begin end."},
                             {"Floor", ""}});
  ASSERT_EQ(display->item.size(), 3u);
  EXPECT_TRUE(Script(0).empty());
  EXPECT_FALSE(Script(1).empty());
  EXPECT_TRUE(Script(2).empty());
  std::vector<std::string> lines = LogLines("Error compiling script for item ");
  ASSERT_EQ(lines.size(), 1u) << Log();
  EXPECT_NE(lines[0].find("Error compiling script for item Door in level Attic:[Error] : Unknown type 'FOO' "
                          "at Line 2 char(6)"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(GetItemName(1), "Box");
  EXPECT_EQ(GetItemName(3), "");
}

TEST_F(ScriptHostTest, MainBlockRunsLogTheirErrorsWithTheItem) {
  // Main: SEEN1(7); G := G div 0.
  Container c;
  c.Type(btS32);
  c.Type(btString);
  // Two zero bytes: the first says there is no result, the second declares one parameter passed by
  // value.
  const uint32_t seen1 = c.Host("SEEN1", std::string(2, '\0'));
  const uint32_t g = c.Var(kS32);
  Code m;
  m.Push(K(kS32, btS32, 7)).Call(seen1).Pop();
  // The error is expected 16 bytes past the start of the divide, so the size has to be read before
  // that instruction is appended.
  const uint32_t at = m.Size() + 16;
  m.Calc(scDivide, V(Glob(g)), K(kS32, btS32, 0));
  m.Ret();
  const uint32_t main = c.Main(m);
  Container missing;
  missing.Type(btS32);
  missing.Host("NOTREGISTERED", std::string(1, '\0'));
  missing.Main(Code().Call(0).Ret());
  // One item for each outcome: Clock calls the host and then faults, Empty has nothing to run, and
  // Broken fails while loading.
  SetItems({{"Clock", c.Build()}, {"Empty", ""}, {"Broken", missing.Build()}});
  RunLevelMainBlocks();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Item, 0);
  const std::string error = "divide by Zero in " + std::to_string(main) + " at char " + std::to_string(at);
  std::vector<std::string> lines = LogLines("ExecuteScript[item=");
  // Empty adds no line, so Broken's error comes directly after Clock's.
  ASSERT_EQ(lines.size(), 2u) << Log();
  EXPECT_NE(lines[0].find("ExecuteScript[item=Clock]:" + error), std::string::npos) << lines[0];
  // A container that cannot be loaded is named, never skipped silently.
  EXPECT_NE(lines[1].find("ExecuteScript[item=Broken]:Cannot Import NOTREGISTERED"), std::string::npos) << lines[1];
  // The current item stays at the last index visited, even though that item's script never ran.
  EXPECT_EQ(CurrentItem, 2);
  // A clean run empties the run error text.
  CurrentItem = 0;
  Container ok;
  ok.Type(btS32);
  ok.Main(Code().Ret());
  ExecuteScript(ok.Build());
  EXPECT_EQ(RunErrorText, "");
}

struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(ScriptHostTest, StartUpMakesThePointTheDecimalSeparator) {
  std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  {
    // A stream copies the global locale when it is constructed, so each check needs a new stream
    // made after the change it tests.
    std::ostringstream before;
    before << 2.5;
    ASSERT_EQ(before.str(), "2,5");
  }
  InitializeCompiler();
  std::ostringstream after;
  after << 2.5;
  EXPECT_EQ(after.str(), "2.5");
  // The global locale outlives this test, so the classic one is put back for whatever runs next in
  // the process.
  std::locale::global(std::locale::classic());
}

}  // namespace
