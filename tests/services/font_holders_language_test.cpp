// Everything that keeps a font draws with the new language's font after a language
// change, and again after the change back: the task board's objective, heading and
// hint, the toolbar's words, the tip banner and the dialog box. The two languages' fonts
// differ in colour (red, green) and size, so the picture tells which font drew, and a
// font from before the change (freed, or with its old glyph slots) shows as the wrong
// colour, as nothing, or as a crash.
#include "services/toolbar_fixture.h"

#include <filesystem>

#include "../platform/render_test_support.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/software_frame.h"
#include "platform/text/font_bank.h"
#include "platform/text/fonts.h"
#include "services/top_bar.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every font the holders below take, in one colour and size.
std::string FontSettings(int red, int green, int size) {
  std::string text;
  for (const char* name : {"CheckListFont", "ObjectiveText", "UIFont", "UI_MenuText", "LabelFont", "TopBar",
                           "DialogMain"}) {
    text += std::string("[") + name + "]\r\nFontName=DejaVuSans.ttf\r\nFontSize=" + std::to_string(size) +
            "\r\nRed=" + std::to_string(red) + "\r\nGreen=" + std::to_string(green) + "\r\nBlue=0\r\n";
  }
  return text;
}

struct Ink {
  int red = 0;    // pixels drawn in a red font
  int green = 0;  // pixels drawn in a green font
};

class FontHoldersLanguage : public ToolbarTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ToolbarTest::SetUp();
    std::filesystem::create_directories(dir_ / "data/font");
    std::filesystem::copy_file(kDejaVu, dir_ / "data/font/DejaVuSans.ttf");
    WriteWholeFile(dir_ / "data_i18n/EN/font/FontSettings.ini", FontSettings(255, 0, 22));
    WriteWholeFile(dir_ / "data_i18n/FR/font/FontSettings.ini", FontSettings(0, 255, 30));
    WriteWholeFile(dir_ / "data_i18n/FR/labels.txt",
                   Utf16Bytes(u"UI_Hint=Indice\r\nUI_HELP=Aide\r\nUI_MENU=Menu\r\nUI_Objective=Objectif\r\n"
                              u"Hello=Bonjour a tous\r\n",
                              false, true));
    WriteWholeFile(dir_ / "data_i18n/FR/Hints.txt",
                   Utf16Bytes(u"TASK_A=Reparer la barriere\r\nHINT_A1=Regarde derriere la remise.\r\n", false, true));
    WriteWholeFile(dir_ / "data_i18n/EN/labels.txt",
                   ReadWholeFile(dir_ / "data_i18n/EN/labels.txt") +
                       Utf16Bytes(u"Hello=Hello there everyone\r\n", false, false));
    ReInitializeLocalizationEngine();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ResetRendererState();
    ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Fonts", tSoftware));
    InitTTFEngine();
    InitializeFontBank();
    ASSERT_NE(getFont("CheckListFont"), nullptr);
    // The holders, built with the first language's fonts.
    bar_ = std::make_unique<TUIBar>(&layer_);
    banner_ = std::make_unique<TTopBar>(&layer_);
    box_ = std::make_unique<TDialogManager>(&layer_);
  }
  void TearDown() override {
    banner_.reset();
    box_.reset();
    bar_.reset();
    DisposeFontBank();
    FontBank.clear();
    EndTTFEngine();
    ResetRendererState();
    unsetenv("SDL_VIDEODRIVER");
    CurrentLanguageCode = "EN";
    ToolbarTest::TearDown();
  }

  // What the engine does on a change of language, for the holders built here.
  void ChangeLanguage(const std::string& code) {
    CurrentLanguageCode = code;
    ReInitializeLocalizationEngine();
    DisposeFontBank();
    InitializeFontBank();
    bar_->OnLanguageChanged();
  }

  // The node drawn alone on black (at its place on the layer, as the last frame left it).
  Ink Draw(TBaseSceneNode& node) {
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
    node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, nullptr);
    Ink ink;
    for (int y = 0; y < ScreenHeight; ++y) {
      const uint8_t* row = FramePixels + static_cast<ptrdiff_t>(y) * FramePitch;
      for (int x = 0; x < ScreenWidth; ++x) {
        const int b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        if (r > 100 && g < 60 && b < 60) ++ink.red;
        if (g > 100 && r < 60 && b < 60) ++ink.green;
      }
    }
    EndRendering();
    return ink;
  }

  // Every holder's text node with the words it shows, drawn: all in one font's colour.
  void ExpectEveryHolderDrawsIn(bool red, const std::string& when) {
    Step();
    const struct {
      const char* holder;
      TTextSceneNode* node;
    } holders[] = {
        {"objective", Board().m_CheckListItem},
        {"objective heading", Board().m_CheckListItem->m_ObjectiveLabel},
        {"hint", Board().m_HintText},
        {"help word", bar_->m_HelpButton->m_Text},
        {"menu word", bar_->m_MenuButton->m_Text},
        {"toolbar hint word", bar_->m_HintText},
        {"banner", banner_->text},
        {"dialog", box_->DialogDisplay().m_TextNode},
    };
    for (const auto& h : holders) {
      SCOPED_TRACE(std::string(h.holder) + " " + when);
      ASSERT_NE(h.node, nullptr);
      ASSERT_FALSE(h.node->m_Text.empty());
      const bool visible = h.node->Transform()->m_Visible;
      const float alpha = h.node->Transform()->m_Alpha;
      h.node->Transform()->SetVisible(true);
      h.node->Transform()->m_Alpha = 1;
      const Ink ink = Draw(*h.node);
      h.node->Transform()->SetVisible(visible);
      h.node->Transform()->m_Alpha = alpha;
      EXPECT_GT(red ? ink.red : ink.green, 40);
      EXPECT_EQ(red ? ink.green : ink.red, 0);
    }
  }

  std::unique_ptr<TTopBar> banner_;
  std::unique_ptr<TDialogManager> box_;
};

TEST_F(FontHoldersLanguage, EveryHolderDrawsWithTheNewLanguagesFontAndBack) {
  Board().UpdateList();
  Board().ShowTaskTip("HINT_A1");
  RunUntil(1000);  // the hint typed out
  banner_->Show("UI_Hint");
  box_->ShowDialog("Hello", "");
  RunUntil(1600);  // the banner and the box faded in
  ExpectEveryHolderDrawsIn(true, "before the change");

  // The banner and the box stay up through the change with their words: only their fonts
  // change under them. The board takes its task again, as a new game's start does.
  ChangeLanguage("FR");
  Board().UpdateList();
  Board().ShowTaskTip("HINT_A1");
  EXPECT_EQ(Narrow(Board().m_CheckListItem->m_Text), "Reparer la barriere");
  EXPECT_EQ(Narrow(Board().m_CheckListItem->m_ObjectiveLabel->m_Text), "Objectif");
  RunUntil(2600);
  ExpectEveryHolderDrawsIn(false, "after the change");

  ChangeLanguage("EN");
  Board().UpdateList();
  EXPECT_EQ(Narrow(Board().m_CheckListItem->m_Text), "Mend the fence");
  ExpectEveryHolderDrawsIn(true, "after the change back");
}

TEST_F(FontHoldersLanguage, ABoardWithoutATaskTakesItsFirstTaskAfterAChange) {
  // The board as the title screen leaves it: built, never given a task, when the
  // language changes (its objective then has no words to lay out again).
  ChangeLanguage("FR");
  ChangeLanguage("EN");
  ChangeLanguage("FR");
  Board().UpdateList();
  Board().ShowTaskTip("HINT_A1");
  banner_->Show("UI_Hint");
  box_->ShowDialog("Hello", "");
  RunUntil(1600);
  ExpectEveryHolderDrawsIn(false, "after three changes");
}

}  // namespace
