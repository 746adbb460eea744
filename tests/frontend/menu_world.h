#pragma once
// The menus' test harness: a small real world with the engine built and published, a
// private storage and content folder, the menu fonts on DejaVu, labels whose text is their
// key, the menu pictures at declared sizes, the menu sounds on one silent Ogg and a seeded
// random source. Frames are stepped through the engine's own update, the mouse goes
// through the real mouse handler and the keys through the input tables, and readers give
// the open-menu count, the transitions, the screens launched, the sounds, the dialogs and
// the log. Menu screens of later issues use the same world.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/level_file.h"
#include "core/loading_frames.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "frontend/main_menu.h"
#include "frontend/menu_engine.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/random.h"
#include "platform/render/draw_line.h"
#include "platform/render/sprite_store.h"
#include "platform/render_test_support.h"
#include "platform/sound.h"
#include "platform/sprite_test_images.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "services/dialogs.h"
#include "services/sound_events.h"
#include "services/sound_manager.h"
#include "support/engine_fixture.h"
#include "test_support.h"

namespace menu_test {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Records the profile engine's virtual calls and forwards them to the real engine.
class RecordingProfileEngine : public TProfileEngine {
 public:
  void GetProfilesList() override {
    Record("GetProfilesList");
    TProfileEngine::GetProfilesList();
  }
  void CreateProfile(const std::string& name, bool copyLevels) override {
    Record("CreateProfile " + name);
    TProfileEngine::CreateProfile(name, copyLevels);
  }
  void DeleteProfile(const std::string& name) override {
    Record("DeleteProfile " + name);
    TProfileEngine::DeleteProfile(name);
  }
  bool LoadProfile(const std::string& name, bool checkVersion) override {
    Record("LoadProfile " + name);
    return TProfileEngine::LoadProfile(name, checkVersion);
  }
  bool SaveCurrentProfile() override {
    Record("SaveCurrentProfile");
    return TProfileEngine::SaveCurrentProfile();
  }
  int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
  std::vector<std::string> calls;
  // Told each call as it starts, when set (to look at the screen at that moment).
  std::function<void(const std::string& call)> onCall;

 private:
  void Record(const std::string& call) {
    calls.push_back(call);
    if (onCall) onCall(call);
  }
};

// A picture the world writes, by content path, with its size and colour.
struct TPicture {
  std::string path;
  int w, h;
  sprite_images::TRgba colour;
};

inline std::vector<TPicture> MenuPictures() {
  std::vector<TPicture> list = {
      {"data/Art/UI/title/Background.png", 1024, 768, {20, 60, 70, 255}},
      {"data/Art/UI/title/CERedLine.png", 200, 4, {200, 0, 0, 255}},
      {"data/Art/UI/title/CEStar.png", 24, 24, {250, 240, 200, 255}},
      {"data_i18n/EN/Art/UI/CETitle.png", 300, 60, {240, 230, 200, 255}},
      {"data_i18n/SE/Art/UI/CETitle.png", 360, 60, {240, 230, 200, 255}},
      {"data/Art/UI/Languages/ENFlag.png", 32, 20, {0, 0, 160, 255}},
      {"data/Art/UI/Languages/SEFlag.png", 32, 20, {0, 90, 200, 255}},
      {"data/Art/UI/Wire.png", 2, 260, {200, 200, 200, 255}},
      {"data/Art/UI/OK.png", 90, 90, {40, 120, 40, 255}},
      {"data/Art/UI/OK_rollover.png", 90, 90, {80, 200, 80, 255}},
      {"data/Art/UI/Back_HL.png", 250, 60, {200, 200, 80, 255}},
      {"data/Art/UI/Cancel.png", 250, 60, {120, 40, 40, 255}},
      {"data/Art/UI/Cancel_HL.png", 250, 60, {200, 80, 80, 255}},
      {"data/Art/UI/Swap/first.png", 40, 30, {255, 0, 0, 255}},
      {"data/Art/UI/Swap/second.png", 40, 30, {0, 255, 0, 255}},
      {"data/Art/UI/Swap/third.png", 40, 30, {0, 0, 255, 255}},
      // The profile screens.
      {"data/Art/black.jpg", 8, 8, {0, 0, 0, 255}},
      {"data/Art/UI/Board.png", 366, 420, {90, 70, 50, 255}},
      {"data_i18n/EN/Art/UI/profile/Profile_BG.png", 210, 310, {30, 40, 30, 255}},
      {"data/Art/UI/profile/Profile_Circle.png", 190, 44, {250, 250, 250, 255}},
      {"data/Art/UI/profile/Profile_Rollover.png", 120, 32, {250, 250, 200, 255}},
      {"data_i18n/EN/Art/UI/options/new_dim.png", 72, 32, {110, 110, 110, 255}},
      {"data/Art/UI/rollover.png", 150, 30, {200, 220, 250, 255}},
      {"data_i18n/EN/Art/UI/name/Name_BG.png", 210, 310, {40, 50, 60, 255}},
      {"data/Art/UI/Text_Cursor.png", 2, 24, {255, 255, 255, 255}},
      {"data_i18n/EN/Art/UI/delete/Delete_BG.png", 210, 310, {60, 30, 30, 255}},
      {"data_i18n/EN/Art/UI/error/Error_BG.png", 210, 310, {70, 60, 20, 255}},
      {"data/Art/UI/options/Options_ChalkLine.png", 160, 6, {240, 240, 240, 255}},
      // The counted screens: pause, quit, help, options, language and the smart guide.
      {"data_i18n/EN/Art/UI/main/Main_BG.png", 210, 310, {50, 40, 70, 255}},
      {"data_i18n/EN/Art/UI/quit/Quit_BG.png", 210, 310, {70, 40, 50, 255}},
      {"data_i18n/EN/Art/UI/help/help_BG.jpg", 1024, 768, {30, 70, 40, 255}},
      {"data_i18n/EN/Art/UI/help/back_rollover.png", 200, 60, {220, 220, 120, 255}},
      {"data_i18n/EN/Art/UI/help/CE.jpg", 240, 120, {120, 100, 60, 255}},
      {"data/Art/UI/General/sparkle.png", 32, 32, {255, 255, 240, 255}},
      {"data_i18n/EN/Art/UI/options/Options_BG.png", 210, 310, {40, 60, 70, 255}},
      {"data/Art/UI/options/Options_Eraser.png", 30, 40, {230, 200, 200, 255}},
      {"data/Art/UI/options/ChalkLineStencil.png", 1, 8, {255, 255, 255, 255}},
      {"data/Art/UI/options/CheckBox.png", 24, 24, {200, 200, 200, 255}},
      {"data/Art/UI/options/CheckMark.png", 30, 30, {250, 250, 250, 255}},
      {"data_i18n/EN/Art/UI/Menus/Language.png", 200, 40, {90, 90, 140, 255}},
      {"data_i18n/SE/Art/UI/Menus/Language.png", 240, 40, {90, 140, 90, 255}},
      {"data/Art/UI/Languages/EN.png", 32, 20, {0, 0, 160, 255}},
      {"data/Art/UI/Languages/SE.png", 32, 20, {0, 90, 200, 255}},
      {"data/Art/UI/SmartGuide/Frame.png", 480, 380, {160, 120, 60, 255}},
      {"data/Art/SmartGuide/TASK_A-STEP_B.png", 400, 300, {60, 160, 160, 255}},
      // The extras board and the screens it opens.
      {"data_i18n/EN/Art/UI/extras/Extra_BG.png", 210, 340, {60, 50, 80, 255}},
      {"data_i18n/FR/Art/UI/extras/Extra_BG.png", 210, 340, {60, 50, 80, 255}},
      {"data/Art/UI/Achievements/BKG.jpg", 1024, 768, {20, 30, 50, 255}},
      {"data/Art/UI/exit_off.png", 120, 73, {90, 90, 90, 255}},
      {"data/Art/UI/exit_on.png", 120, 73, {190, 190, 190, 255}},
      {"data/Art/white.jpg", 8, 8, {255, 255, 255, 255}},
      {"data/Art/UI/ImageViewer/Arrow.png", 30, 50, {200, 200, 60, 255}},
      {"data/Art/UI/ImageViewer/Close.png", 24, 24, {200, 60, 60, 255}},
      {"data/Art/UI/Wallpaper/BKG.jpg", 1024, 768, {40, 30, 20, 255}},
      {"data/Art/Wallpaper/Viewed.png", 800, 600, {30, 120, 30, 255}},
      {"data/Art/Wallpaper/Small.png", 200, 100, {30, 30, 120, 255}},
      {"data/Art/Wallpaper/WallPaper_7_1024x768.jpg", 16, 12, {120, 30, 30, 255}},
      {"data/Art/UI/ConceptArt/bkg.png", 1024, 768, {50, 40, 30, 255}},
      {"data/Art/UI/ConceptArt/LeftArrow.png", 60, 40, {220, 220, 220, 255}},
      {"data/Art/UI/ConceptArt/RightArrow.png", 60, 40, {220, 220, 220, 255}},
      // The sound-track and other-games screens.
      {"data/Art/UI/Sound/BKG.jpg", 1024, 768, {10, 40, 45, 255}},
      {"data/Art/UI/Sound/Thumbnails/Bell.png", 120, 90, {200, 180, 60, 255}},
      {"data/Art/UI/Sound/Thumbnails/Study.png", 120, 90, {60, 180, 200, 255}},
      {"data/Art/UI/Sound/pause_off.png", 31, 36, {150, 150, 150, 255}},
      {"data/Art/UI/Sound/pause_on.png", 31, 36, {250, 250, 250, 255}},
      {"data/Art/UI/Sound/play_on.png", 22, 24, {250, 250, 250, 255}},
      {"data/Art/UI/Sound/forward_on.png", 25, 15, {250, 250, 250, 255}},
      {"data/Art/UI/Sound/backward_on.png", 26, 15, {250, 250, 250, 255}},
      {"data/Art/UI/Sound/tracker_off.png", 20, 20, {180, 180, 180, 255}},
      {"data/Art/UI/Sound/tracker_on.png", 20, 20, {250, 250, 250, 255}},
      {"data/Art/UI/Upsell/BKG.jpg", 1024, 768, {45, 30, 25, 255}},
      {"data/Art/UI/Upsell/tassel.png", 40, 300, {200, 40, 40, 255}},
      {"data/Art/UI/Upsell/MASK_tassel.png", 100, 60, {45, 30, 25, 255}},
  };
  for (int i = 0; i < 4; ++i)
    list.push_back({"data/Art/UI/Upsell/FRAME_" + std::to_string(i) + ".png", 226, 316, {150, 110, 40, 255}});
  for (int i = 0; i < 10; ++i) {
    list.push_back({"data/Art/Wallpaper/Wallpaper_" + std::to_string(i) + "_Thumb.jpg", 40, 30, {90, static_cast<uint8_t>(20 * i), 40, 255}});
    list.push_back({"data/Art/Wallpaper/Wallpaper_" + std::to_string(i) + "_800x600.jpg", 80, 60, {40, static_cast<uint8_t>(20 * i), 90, 255}});
  }
  for (int i = 1; i <= 10; ++i)
    list.push_back({"data/Art/UI/title/Flag/flag-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png", 60, 40,
                    {180, 30, 30, 255}});
  for (int i = 1; i <= 16; ++i)
    list.push_back({"data/Art/UI/HeartStairs5ptStar/HeartStair5ptStar" + std::string(i < 10 ? "0" : "") +
                        std::to_string(i) + ".png",
                    38, 38, {250, 230, 120, 255}});
  for (int i = 1; i <= 12; ++i)
    list.push_back({"data/Art/UI/HeartStairsMoon/HeartStairMoon" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                        ".png",
                    60, 60, {250, 250, 220, 255}});
  for (int i = 1; i <= 12; ++i)
    list.push_back({"data/Art/UI/MoonShadow/HeartStairMoon" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png",
                    60, 60, {40, 40, 60, 255}});
  return list;
}

// The menus' fonts, all on DejaVu.
inline const std::vector<std::string>& MenuFonts() {
  static const std::vector<std::string> names = {"MainMenuOption", "MainMenuPlay", "Profile", "TITLE_Subtitle",
                                                 "UI_MainMenuCopyRight", "UI_MenuItem", "UI_MenuHeading",
                                                 "UI_MenuText", "UI_DifficultyText", "UI_DifficultyDescription",
                                                 "AchievementMenuTitle", "AchievementTitle", "AchievementDescription",
                                                 "PhotoViewerCaption", "MusicMenuHeading",
                                                 "MusicMenuItem", "UI_UpsellText"};
  return names;
}

// The sound events the menu world defines, all on the silent Ogg.
inline const std::vector<std::string>& MenuSoundEvents() {
  static const std::vector<std::string> names = {"SFX_MenuStars", "MenuUI_OK", "MenuUI_Back", "SFX_NameEntry",
                                                 "SFX_NameErase", "ANNA", "SFX_MenuSlider"};
  return names;
}

// One silent Ogg, written once per test process with ffmpeg.
inline const std::string& SilentOgg() {
  static TempDir folder;
  static const bool made = std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 0.05 "
                                        "-c:a libvorbis '" + folder / "silent.ogg" + "' </dev/null").c_str()) == 0;
  static const std::string none;
  return made ? folder.path() : none;
}

// Drives the frames: each step is the engine's own update with a fixed frame time, then
// the transitions as the frame's render advances them. While a loading job other than the
// level cache's runs, the frame is the loading frame, as in the program's own loop: the
// game's state then belongs to the job (a new game resets the level's modes on it).
struct MenuClock {
  // Steps ms of game time in frames of frameMs (the last one shorter when needed).
  static void Step(int ms, int frameMs = 16) {
    for (int done = 0; done < ms;) {
      const int frame = std::min(frameMs, ms - done);
      FrameDuration = frame;
      if (isLoadingThreadRunning() && CurrentLoadingJob() != 2000)
        ManageGameLoadingFrame();
      else
        GameEngine->Update();
      ManageAndRenderTransitions();
      KeyPresses.clear();  // the next frame's poll lists its own key-downs
      done += frame;
    }
  }
  static void Frame(int frameMs = 16) { Step(frameMs, frameMs); }
};

// The mouse in design units (the engine has no window: pixels are design units), fed to
// the real mouse handler through the input layer's sample.
struct MenuMouse {
  static void MoveTo(int x, int y) {
    MouseState.X = x;
    MouseState.Y = y;
    MenuClock::Frame();
  }
  // Move there, press for one frame, release for one frame.
  static void Click(int x, int y) {
    MoveTo(x, y);
    MouseState.Left = true;
    MenuClock::Frame();
    MouseState.Left = false;
    MenuClock::Frame();
  }
  static void Reset() { MouseState = TMouse(); }
};

// The keys: the typed-character table and SDL's array of held keys, as the input layer
// leaves them after its poll.
struct MenuKeys {
  static uint8_t* Array() {
    int count = 0;
    return SDL_GetKeyState(&count);
  }
  // A key-down event of the key, as the poll takes it (the symbols below 256 stand for the
  // characters they type).
  static void Hold(int32_t sdlKey) {
    Array()[sdlKey] = 1;
    if (sdlKey < 256) RecordKeyDown(sdlKey, sdlKey);
  }
  static void Release(int32_t sdlKey) {
    Array()[sdlKey] = 0;
    if (sdlKey < 256) KeyTable[sdlKey].Pressed = false;
  }
  static void Press(int32_t sdlKey) {
    Hold(sdlKey);
    MenuClock::Frame();
    Release(sdlKey);
  }
  static void Type(const std::string& text) {
    for (char c : text) Press(static_cast<unsigned char>(c));
  }
  static void ReleaseAll() {
    int count = 0;
    uint8_t* keys = SDL_GetKeyState(&count);
    for (int i = 0; i < count; ++i) keys[i] = 0;
    for (TKeyTableEntry& entry : KeyTable) entry = TKeyTableEntry();
  }
};

class MenuWorld : public ::testing::Test {
 protected:
  // Before SetUp: the number of listed languages (1 or more: EN, SE, DK ...).
  int languages = 1;

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
    ASSERT_FALSE(SilentOgg().empty()) << "ffmpeg could not write the silent Ogg";
    savedFactories_ = EngineFactories;
    InstallLayerCallbacks();
    EngineFactories.ProfileEngine = [this] {
      auto engine = std::make_unique<RecordingProfileEngine>();
      profiles = engine.get();
      return std::unique_ptr<TProfileEngine>(std::move(engine));
    };
    log_.Restart();
    SetContentRoot(content_.path());
    StorageFolder = content_.path() + "/storage/";
    std::filesystem::remove_all(StorageFolder);  // a table test sets the world up anew per row
    std::filesystem::create_directories(StorageFolder + "profile");
    WriteContent();
    RandSeed(1234);
    InitTTFEngine();
    CurrentLanguageCode = "EN";
    InitializeLanguages();
    InitializeFontBank();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InitSound("dummy");
    CurrentScreen = 4;
    WindowActive = true;
    ChronoFactor = 1.0f;
    DebugMode = false;
    PlayAfterSnapshot = false;
    CutsceneRunning = false;
    GameRunning = true;
    BuildEngine();
  }

  void TearDown() override {
    // A Play that reached the game's start left the loading thread a job.
    for (int i = 0; i < 2000 && isLoadingThreadRunning(); ++i) SDL_Delay(5);
    JoinLoadingThread();
    MenuKeys::ReleaseAll();
    MenuMouse::Reset();
    FreeEngine();
    engine_fixture::EndScreensAndServices();
    EngineFactories = savedFactories_;
    PlayAfterSnapshot = false;
  }

  // The engine built on the main thread and published, as the start-up job leaves it.
  void BuildEngine() { engine_fixture::BuildEngine(); }
  void FreeEngine() { engine_fixture::FreeEngine(); }

  // A saved profile made through the real profile engine, listed and not current.
  // The menu world loads no screen sets, and a profile is never saved without its world:
  // the save sees one screen set (not shipped, so it has no copy to write).
  void SaveProfile(const std::string& name) {
    const TWorldDefinition menuWorld = WorldDefinition;
    WorldDefinition.numberOfScreenSets = 1;
    WorldDefinition.screenSet[0].filename = "data\\Menu.level";
    profiles->CreateProfile(name, false);
    WorldDefinition = menuWorld;
    profiles->SetCurrentProfile(nullptr);
    profiles->calls.clear();
  }
  // Its saved data marked as written by another version of the game.
  void MakeOutOfDate(const std::string& name) {
    const std::string path = StorageFolder + "profile/" + name + "/progress.save";
    std::string bytes = ReadWholeFile(path);
    ASSERT_GE(bytes.size(), 8u);
    bytes[0] = static_cast<char>(bytes[0] + 1);
    WriteWholeFile(path, bytes);
  }

  TMenuEngine& Menus() { return *ActiveMenuEngine; }
  TMainMenu* Title() { return ActiveMenuEngine != nullptr ? ActiveMenuEngine->MainMenu() : nullptr; }
  // The title shown as the screen state machine shows it, and faded in.
  TMainMenu& ShowTitle(bool fadeIn = true) {
    Menus().ShowMainMenu();
    if (fadeIn) MenuClock::Step(600);
    return *Title();
  }

  // --- readers ------------------------------------------------------------------------
  std::string Log() const { return log_.Text(); }
  int LogCount(const std::string& line) const {
    const std::string text = log_.Text();
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }
  // "Launch screen N" lines, in order.
  std::vector<int> Launches() const {
    std::vector<int> codes;
    const std::string text = log_.Text();
    const std::string mark = ":Launch screen ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
      codes.push_back(std::stoi(text.substr(at + mark.size())));
    return codes;
  }
  // Sound events played so far, and whether the last one played was this one.
  int SoundsPlayed() const { return GameEngine->SoundManager()->m_eventCounter + 1; }
  bool LastSoundWas(const std::string& name) const {
    TSoundEvent* event = GameEngine->SoundManager()->GetEventDefinition("GLOBAL", name);
    return event != nullptr && event->m_id == GameEngine->SoundManager()->m_eventCounter;
  }
  TDialogManager& Dialogs() { return *GameEngine->DialogManager(); }

  RecordingProfileEngine* profiles = nullptr;
  TestLog log_;
  TempDir content_;

 protected:
  // The content folder's files, written before the languages, fonts and engine are set up;
  // a world of the sample's own data links the sample's folders instead.
  virtual void WriteContent() {
    for (const TPicture& picture : MenuPictures()) {
      const sprite_images::TRgba colour = picture.colour;
      WriteWholeFile(content_ / picture.path,
                     sprite_images::EncodePng(picture.w, picture.h, 6, [colour](int, int) { return colour; }));
    }
    std::filesystem::create_directories(content_ / "data/font");
    std::filesystem::copy_file(kDejaVu, content_ / "data/font/DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    std::string fonts;
    for (const std::string& name : MenuFonts()) fonts += "[" + name + "]\r\nFontName=DejaVuSans.ttf\r\nFontSize=20\r\n";
    const std::vector<std::string> codes = {"EN", "SE", "DK", "DE"};
    std::string list;
    for (int i = 0; i < languages; ++i) {
      WriteWholeFile(content_ / ("data_i18n/" + codes[i] + "/font/FontSettings.ini"), fonts);
      list += "[Language " + std::to_string(i) + "]\r\nLanguage=" + codes[i] + "\r\n";
    }
    WriteWholeFile(content_ / "data_i18n/Languages.ini", list);
    std::filesystem::create_directories(content_ / "data/sfx");
    std::filesystem::copy_file(SilentOgg() + "/silent.ogg", content_ / "data/sfx/silent.ogg",
                               std::filesystem::copy_options::overwrite_existing);
    std::string events;
    for (const std::string& name : MenuSoundEvents())
      events += std::string("  <event name=\"") + name +
                "\" minVolume=\"1\" maxVolume=\"1\">\n    <file name=\"f\" fileName=\"data\\sfx\\silent.ogg\" "
                "weight=\"1\" minVolume=\"1\" maxVolume=\"1\" fadeIn=\"0\"/>\n  </event>\n";
    WriteWholeFile(content_ / "data/sfx/eventDefinitions/GLOBAL.xml",
                   "<?xml version=\"1.0\"?>\n<events>\n" + events + "</events>\n");
  }

 private:
  TEngineFactories savedFactories_;
};

}  // namespace menu_test
