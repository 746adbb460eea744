// The font bank: sections of the language's FontSettings.ini become fonts looked up by
// name without regard to case, with the defaults of an empty section; a reload keeps
// every font where it was.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "../test_support.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/text/font_bank.h"

namespace {

const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu) || !std::filesystem::exists(kDejaVuBold)) {
      GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    InitTTFEngine();
    std::filesystem::create_directories(dir / "data/font");
    std::filesystem::copy_file(kDejaVu, dir / "data/font/DejaVuSans.ttf");
    std::filesystem::copy_file(kDejaVuBold, dir / "data/font/DejaVuSans-Bold.ttf");
    SetContentRoot(dir.path());
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger("/opt/game/scrivel");
    CurrentLanguageCode = "EN";
  }
  void TearDown() override {
    DisposeFontBank();
    FontBank.clear();
    UninitializeLogger();
    SetContentRoot("");
    CurrentLanguageCode = "EN";
    EndTTFEngine();
  }
  void WriteSettings(const std::string& language, const std::string& text) {
    WriteWholeFile(dir / ("data_i18n/" + language + "/font/FontSettings.ini"), text);
  }
  std::string Log() const { return ReadWholeFile(dir / "Tarnwick Games/ScrivelII-CE/scrivel.log"); }
  TempDir dir;
};

TEST_F(FontBankTest, SectionsBecomeFontsWithTheirSettings) {
  WriteSettings("EN",
                "[Profile]\r\nFontName=DejaVuSans-Bold.ttf\r\nFontSize=18\r\nOutline=1\r\nSmoothed=0\r\n"
                "Red=10\r\nGreen=0x14\r\nBlue=30\r\nHighlightRed=200\r\nHighlightGreen=100\r\nHighlightBlue=50\r\n"
                "XKernel=2\r\nYKernel=-1\r\n"
                "[Menu]\r\nFontName=DejaVuSans.ttf\r\nFontSize=abc\r\n"
                "[profile]\r\nFontName=DejaVuSans.ttf\r\nFontSize=40\r\n");
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 3u);
  EXPECT_EQ(FontBank[0]->FontName, "PROFILE");
  EXPECT_EQ(FontBank[1]->FontName, "MENU");
  // Any case finds the first of two sections that differ only in case.
  for (const char* name : {"profile", "PROFILE", "Profile"}) {
    EXPECT_EQ(getFont(name), &FontBank[0]->font) << name;
    EXPECT_EQ(getFontID(name), 0) << name;
  }
  EXPECT_EQ(getFontID("menu"), 1);
  const TFont& profile = FontBank[0]->font;
  ASSERT_NE(profile.TTFFont, nullptr);
  EXPECT_FALSE(FontBank[0]->smoothed);
  EXPECT_EQ(profile.TTFSize, 18);
  EXPECT_TRUE(profile.makeOutline);
  EXPECT_EQ((std::vector<int>{profile.FontR, profile.FontG, profile.FontB, profile.FontHR, profile.FontHG,
                              profile.FontHB}),
            (std::vector<int>{10, 20, 30, 200, 100, 50}));
  EXPECT_EQ(profile.kernel, 2);
  EXPECT_EQ(profile.kernely, -1);
  EXPECT_EQ(profile.ReferenceWidth, 1024);
  EXPECT_EQ(profile.ReferenceHeight, 768);
  // A value that is no number gives the default.
  EXPECT_EQ(FontBank[1]->font.TTFSize, 24);
  EXPECT_FALSE(BaseFolder.empty());
  EXPECT_NE(Log().find("Loading fonts"), std::string::npos);
  EXPECT_NE(Log().find("fonts loaded"), std::string::npos);
}

TEST_F(FontBankTest, EmptySectionTakesTheDefaults) {
  // The default font file is not shipped here: the font has no handle but keeps its name
  // and settings.
  WriteSettings("EN", "[Plain]\r\n");
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 1u);
  EXPECT_STREQ(DefaultFontFileName, "KozGoPro-Heavy.ttf");
  const TFontBankItem& item = *FontBank[0];
  EXPECT_EQ(getFont("plain"), &item.font);
  EXPECT_EQ(item.font.TTFFont, nullptr);
  EXPECT_TRUE(item.smoothed);
  EXPECT_EQ(item.font.TTFSize, 24);
  EXPECT_FALSE(item.font.makeOutline);
  EXPECT_EQ((std::vector<int>{item.font.FontR, item.font.FontG, item.font.FontB, item.font.FontHR,
                              item.font.FontHG, item.font.FontHB}),
            (std::vector<int>(6, 255)));
  EXPECT_EQ(item.font.kernel, 0);
  EXPECT_EQ(item.font.kernely, 0);
  // With the default name's file present, the empty section opens it.
  std::filesystem::copy_file(kDejaVu, dir / "data/font/KozGoPro-Heavy.ttf");
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 1u);
  EXPECT_NE(FontBank[0]->font.TTFFont, nullptr);
}

TEST_F(FontBankTest, MissingNamesAndFilesAndReloads) {
  InitializeFontBank();  // no settings file: an empty bank
  EXPECT_TRUE(FontBank.empty());
  EXPECT_EQ(getFont("Profile"), nullptr);
  EXPECT_EQ(getFontID("Profile"), 0);
  EXPECT_NE(Log().find("Font: PROFILE Does not exist"), std::string::npos);

  WriteSettings("EN", "[Title]\r\nFontName=DejaVuSans.ttf\r\n");
  WriteSettings("DE", "[Titel]\r\nFontName=DejaVuSans.ttf\r\n[Title]\r\nFontName=DejaVuSans.ttf\r\nFontSize=30\r\n");
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 1u);
  EXPECT_EQ(getFont("title")->TTFSize, 24);
  // A change of language rebuilds the bank from the new language's file.
  CurrentLanguageCode = "DE";
  DisposeFontBank();
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 2u);
  EXPECT_EQ(getFontID("TITLE"), 1);
  EXPECT_EQ(getFont("title")->TTFSize, 30);
}

// Runs the call on a thread of its own and waits for it for at most that many seconds;
// false when it has not returned by then (the thread is then left to itself, blocked).
bool FinishesWithin(int seconds, std::function<void()> call) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, call = std::move(call)] {
    call();
    done->set_value();
  }).detach();
  return finished.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
}

TEST_F(FontBankTest, AReloadKeepsEveryFontWhereItWasAndLoadsItAgainInPlace) {
  WriteSettings("EN",
                "[Title]\r\nFontName=DejaVuSans.ttf\r\nFontSize=20\r\nRed=200\r\n"
                "[Only]\r\nFontName=DejaVuSans.ttf\r\n"
                "[Twice]\r\nFontName=DejaVuSans.ttf\r\nFontSize=11\r\n[TWICE]\r\n");
  WriteSettings("DE",
                "[Neu]\r\nFontName=DejaVuSans-Bold.ttf\r\n"
                "[twice]\r\nFontName=DejaVuSans.ttf\r\nFontSize=21\r\n[Twice]\r\n"
                "[Title]\r\nFontName=DejaVuSans-Bold.ttf\r\nFontSize=30\r\nRed=10\r\n");
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 4u);
  TFont* const title = getFont("Title");
  TFont* const only = getFont("Only");
  TFont* const firstTwice = &FontBank[2]->font;
  TFont* const secondTwice = &FontBank[3]->font;
  ASSERT_NE(title, nullptr);
  ASSERT_NE(only, nullptr);
  const int32_t slot = getCharIndex(u'W', *title, false);
  ASSERT_GE(slot, 0);
  const uint32_t generation = title->Generation;

  CurrentLanguageCode = "DE";
  InitializeFontBank();
  ASSERT_EQ(FontBank.size(), 4u);
  // The same records, in the new file's order, loaded from the new settings. Checked
  // before anything is read through the pointers taken before the reload: were the
  // records made anew, those would point at freed fonts.
  ASSERT_EQ(getFont("title"), title);
  ASSERT_EQ(&FontBank[1]->font, firstTwice);
  ASSERT_EQ(&FontBank[2]->font, secondTwice);
  EXPECT_EQ(getFontID("title"), 3);
  EXPECT_EQ(title->TTFSize, 30);
  EXPECT_EQ(title->FontR, 10);
  EXPECT_NE(title->TTFFont, nullptr);
  EXPECT_EQ(&FontBank[1]->font, firstTwice);
  EXPECT_EQ(&FontBank[2]->font, secondTwice);
  // (Settings are read by section name, first match: both take the first one's.)
  EXPECT_EQ(firstTwice->TTFSize, 21);
  // The glyphs of the old file are gone: slot numbers taken before mean nothing now.
  EXPECT_EQ(title->nbCharacters, 0);
  EXPECT_NE(title->Generation, generation);
  // A font the language does not name stays where it was, empty, and is not found.
  EXPECT_EQ(getFont("Only"), nullptr);
  EXPECT_EQ(only->TTFFont, nullptr);
  EXPECT_EQ(only->nbCharacters, 0);
  // A font the bank dropped may still be drawn by whoever held it: the call takes the
  // font's glyph lock, and one that blocks (the lock of a freed font, say) fails here
  // within a minute (a busy machine's worst, for a call that takes no time) instead of
  // holding the test until the suite's time-out.
  auto dropped = std::make_shared<std::atomic<int32_t>>(-1);
  ASSERT_TRUE(FinishesWithin(60, [dropped, only] { *dropped = getCharIndex(u'W', *only, true); }))
      << "the glyph lookup in a dropped font did not come back";
  EXPECT_EQ(*dropped, 0) << "draws nothing, harmlessly";

  // Back again: the same records once more, the lost one among them.
  CurrentLanguageCode = "EN";
  InitializeFontBank();
  EXPECT_EQ(getFont("Only"), only);
  EXPECT_NE(only->TTFFont, nullptr);
  EXPECT_EQ(getFont("title"), title);
  EXPECT_EQ(title->TTFSize, 20);
  EXPECT_EQ(&FontBank[2]->font, firstTwice);
  EXPECT_EQ(&FontBank[3]->font, secondTwice);
}

}  // namespace
