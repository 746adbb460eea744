// The program on a copy of the sample whose study gives the quill a script that cannot be
// compiled: 27 lines that double a text constant, which once asked for gigabytes and ended
// the game while the study loaded. The study loads, the compile error names the quill, and
// the study plays: its switch still shows the lamp.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

namespace fs = std::filesystem;

// "C0 = 'abcdefgh'" and 27 lines "Cn = Cn-1 + Cn-1": C22, on line 24, is the first
// constant longer than the machine's longest text (16 MiB).
std::string DoublingScript() {
  std::string s = "const\r\n  C0 = 'abcdefgh';\r\n";
  for (int n = 1; n <= 27; ++n) {
    const std::string before = "C" + std::to_string(n - 1);
    s += "  C" + std::to_string(n) + " = " + before + " + " + before + ";\r\n";
  }
  return s + "begin\r\nend.\r\n";
}

// The sample (without its splash pictures and its archive) with the quill's script
// replaced in its study: every other file is a link to the sample's.
class OversizedScriptProcess : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const auto& entry : fs::directory_iterator(kSample)) {
      const std::string name = entry.path().filename().string();
      if (name == "data" || name == "data.pak" || name.rfind("Splash", 0) == 0) continue;
      fs::create_symlink(entry.path(), game / name);
    }
    fs::create_directory(game / "data");
    for (const auto& entry : fs::directory_iterator(kSample + "/data"))
      if (entry.path().filename() != "Study.level") fs::create_symlink(entry.path(), game / "data" / entry.path().filename());
    SetContentRoot(kSample);
    const bool read = LoadScreenSetFromFile("data\\Study.level");
    SetContentRoot("");
    ASSERT_TRUE(read);
    bool found = false;
    const std::string script = DoublingScript();
    for (TItemCoreStuff& item : CurrentScreenSet.item) {
      if (item.key.key != "Quill") continue;
      item.source.script.assign(script.begin(), script.end());
      item.source.size = static_cast<int32_t>(script.size());
      found = true;
    }
    ASSERT_TRUE(found) << "the study has its quill";
    SetContentRoot(game.path());
    const bool written = SaveScreenSetToFile("data\\Study.level");
    SetContentRoot("");
    ASSERT_TRUE(written);
    ForgetScreenSet();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    ForgetScreenSet();
  }

  TempDir game;
};

TEST_F(OversizedScriptProcess, TheStudyLoadsLogsTheQuillsScriptAndPlays) {
  process = Start(game.path(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);
  bool logged = false;
  for (const std::string& message : LogMessages(home.path()))
    logged = logged || (message.find("Error compiling script for item Quill in level") != std::string::npos &&
                        message.find("[Error] : Text constant longer than 16777216 characters at Line 24") !=
                            std::string::npos);
  EXPECT_TRUE(logged) << ReadWholeFile(StorageFolder(home.path()) + "scrivel.log");

  // The switch: the bell at (0.88, 0.40) of the design screen.
  EXPECT_FALSE(LampLit(display)) << "the lamp starts hidden";
  pointer.Click(display, 901, 307);
  bool lit = false;
  for (int waited = 0; waited < 5000 * kProgramSlowdown && !lit; waited += 40) {
    lit = LampLit(display);
    if (!lit) usleep(40000);
  }
  EXPECT_TRUE(lit) << "the lamp appears after the click";
}

}  // namespace
