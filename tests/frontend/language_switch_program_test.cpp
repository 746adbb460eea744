// The program itself on the sample, from an empty storage folder: the title's language
// button opens the language screen, each language the sample offers is chosen and then the
// first one again, and a new player's game then starts and reaches the study. The language
// change reloads every font, which the screens built before it keep using.
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../tools/placeholder_art.h"
#include "core/program_test.h"  // after the engine's headers: Xlib's macros
#include "screen_sign.h"

namespace {

// The sample's language codes, in the order the language screen lists them.
std::vector<std::string> SampleLanguages() {
  std::vector<std::string> codes;
  std::istringstream in(ReadWholeFile(kSample + "/data_i18n/Languages.ini"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Language=", 0) == 0) codes.push_back(line.substr(9));
  }
  return codes;
}

// Where the test clicks, in design pixels: the title's "change language" words, the
// language screen's first language and the step to the next (the board at (329, 158), the
// list at (183, 110) on it), the board's Back label, and the title's Play.
constexpr int kLanguageX = 100, kLanguageY = 721;
constexpr int kOptionX = 329 + 183, kFirstOptionY = 158 + 110, kOptionStep = 28;
constexpr int kBackX = 329 + 102 + 125, kBackY = 158 + 344 + 72 + 14;
constexpr int kPlayX = 512, kPlayY = 629;

class LanguageSwitchProgram : public ProgramTest {
 protected:

  bool Shows(const TSign& sign) { return SignShows(display, sign); }
  std::string Seen(const TSign& sign) { return SignSeen(display, sign); }
  long Count(const std::string& text) {
    const std::vector<std::string> messages = LogMessages(home.path());
    return std::count(messages.begin(), messages.end(), text);
  }
  // Clicks until the goal holds. On a busy machine a frame can outlast the whole click,
  // which the program then never sees: the click is made again only while the state
  // before it still holds after a while (nothing moved).
  bool ClickUntil(int x, int y, const std::function<bool()>& goal, const std::function<bool()>& before) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      pointer.Click(display, x, y);
      if (WaitUntilTrue(10000, goal)) return true;
      if (!before()) return WaitUntilTrue(30000, goal);  // on its way, only slow
    }
    return false;
  }
  // Opens the language screen from the title, picks the language at that place of the
  // list, and goes back to the title.
  void ChooseLanguage(size_t index, const std::string& code) {
    SCOPED_TRACE("language " + code);
    const auto title = [&] { return Shows(kTitle); };
    const auto board = [&] { return Shows(kBoard); };
    ASSERT_TRUE(ClickUntil(kLanguageX, kLanguageY, board, title)) << Seen(kBoard);
    const std::string changed = "Language changed to " + code;
    const long changes = Count(changed), loads = Count("fonts loaded");
    const auto chosen = [&] { return Count(changed) > changes && Count("fonts loaded") > loads; };
    ASSERT_TRUE(ClickUntil(kOptionX, kFirstOptionY + kOptionStep * static_cast<int>(index), chosen,
                           [&] { return !chosen(); }))
        << "the language is changed and its fonts loaded";
    ASSERT_TRUE(ClickUntil(kBackX, kBackY, title, board)) << Seen(kTitle);
  }

  const TSign kTitle{"the title", 800, 450, PictureColour("data/Art/UI/title/Background.png"), 12};
  const TSign kBoard{"the language board", 377, 400, PictureColour("data/Art/UI/Board.png"), 12};
  const TSign kStudy{"the study", 100, 75, {20, 90, 110}, 16};
};

TEST_F(LanguageSwitchProgram, EveryLanguageAndBackThenANewGameReachesTheStudy) {
  const std::vector<std::string> languages = SampleLanguages();
  ASSERT_GE(languages.size(), 2u) << "the sample offers more than one language";
  process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
  ASSERT_TRUE(WaitUntilTrue(30000, [&] { return Shows(kTitle); })) << Seen(kTitle);
  for (size_t i = 1; i < languages.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(i, languages[i]));
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(0, languages[0]));
  }

  // A new player: Play, a name and Enter start the game, which reaches the study.
  const std::string asked = "Launch Profile select menu from play button";
  ASSERT_TRUE(ClickUntil(kPlayX, kPlayY, [&] { return Count(asked) > 0; }, [&] { return Count(asked) == 0; }));
  ASSERT_TRUE(WaitUntilTrue(10000, [&] { return !Shows(kTitle); })) << "the profile screen covers the title";
  Settle(300, 3);
  keyboard.Type(display, "Anna");
  keyboard.Tap(display, XK_Return);
  EXPECT_TRUE(WaitForLog(home.path(), "Profile Select: Launch game", 10000));
  EXPECT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Shows(kStudy); })) << Seen(kStudy);
  for (const std::string& message : LogMessages(home.path()))
    EXPECT_EQ(message.find("error code:"), std::string::npos) << message;

  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0) << ReadWholeFile(process.stderrPath);
  process.pid = -1;
}

}  // namespace
