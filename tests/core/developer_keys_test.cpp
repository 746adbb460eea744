// The developer keys driven through the frame input state, the snapshot prompt driven by
// SDL key events, and the overlay's lines and channel figures.
#include "core/developer_keys.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile_engine.h"
#include "core/world.h"
#include "platform/debug_text.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/os/user_folders.h"
#include "platform/sound.h"
#include "scene/nodes/base_scene_node.h"
#include "services/inventory_manager.h"
#include "services/tasks.h"
#include "sound_test_support.h"
#include "test_support.h"

namespace {

// Counts the saves instead of writing the player's files.
class CountingProfileEngine : public TProfileEngine {
 public:
  // Answers true so that the code that asked for the save goes on as after a successful one; the
  // count then tells one save from none.
  bool SaveCurrentProfile() override {
    ++saves;
    return true;
  }
  int saves = 0;
};

// The profile pointer is borrowed and serves only for comparing addresses with the fixture's own
// profile.
struct SnapshotCall {
  TProfile* profile;
  int32_t id;
};

// Builds the global engine, a profile with two tasks and recording snapshot hooks around each
// test. The members are public because the checks in KeyRows are lambdas outside the class, and
// one test calls SetUp and TearDown itself to start each row afresh.
class DeveloperKeysTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Set before the logger and the engine exist, so that whatever looks up the user's data folder
    // through this variable lands in the temporary folder.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger(dir / "keys");
    GameEngine = new TGameEngine();
    GameEngine->m_DebugInfo = std::make_unique<TDebugInfo>();
    auto profiles = std::make_unique<CountingProfileEngine>();
    // The raw pointer is taken before the unique_ptr moves into the engine, which owns the object
    // from then on. The local variable hides the member of the same name, hence this->.
    this->profiles = profiles.get();
    profiles->currProfile = std::make_unique<TProfile>("");
    profile = profiles->currProfile.get();
    GameEngine->m_ProfileEngine = std::move(profiles);
    GameEnginePublished = true;
    // The order counts: TASK_A comes first and has two unfinished steps, so the tests expect it as
    // the current task and STEP_1 as its current step.
    auto task = std::make_unique<TTask>("TASK_A");
    task->AddTaskStep(std::make_unique<TTaskStep>("STEP_1"));
    task->AddTaskStep(std::make_unique<TTaskStep>("STEP_2"));
    profile->m_TaskList->AddTask(std::move(task));
    profile->m_TaskList->AddTask(std::make_unique<TTask>("TASK_B"));
    DebugMode = true;
    // The prompt offers this number as its default answer, so a plain Return writes snapshot 7.
    SnapshotHooks.ProgressionID = [](TProfile&) { return 7; };
    // The hook is global but captures this fixture, so TearDown has to replace it before the
    // fixture goes away.
    SnapshotHooks.SaveSnapshot = [this](TProfile& p, int32_t id) { snapshots.push_back({&p, id}); };
    ResetSwitches();
  }
  // The two empty frames come first, while the engine still exists: one turns a key left held into
  // a release, the next lets that release pass, so no key state leaks into the next test. A
  // release may still act, which is why the switches are reset afterwards.
  void TearDown() override {
    Frame({});
    Frame({});
    ResetSwitches();
    DebugMode = false;
    SnapshotHooks = TSnapshotHooks();
    GameEnginePublished = false;
    delete GameEngine;
    GameEngine = nullptr;
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }
  // These are globals that outlive the fixture. The lens starts at a name other than LENS_NORMAL
  // so that the change made by Ctrl+D can be seen.
  static void ResetSwitches() {
    HardwareCursorOption = false;
    MusicDebugDisplay = false;
    HitVolumesDisplay = false;
    RedRingDisplay = false;
    NonInteractive = false;
    MovingLocation = false;
    ScreenSetChangePending = false;
    CurrentLens = "LENS_ORDINARY";
    DebugText.clear();
    SnapshotAnswer.clear();
    MaxChannelsInUse = 0;
  }
  // One frame of input with these keys held, then the key table.
  void Frame(std::initializer_list<int32_t> held, bool middleClick = false) {
    // Zeroed, so a key not listed counts as up in this frame. The listed keys index the array
    // unchecked and must lie below FrameKeyCount.
    bool keys[FrameKeyCount] = {};
    for (int32_t key : held) keys[key] = true;
    // The input state has to step first: the key table acts on releases, which show only when this
    // frame's keys are set against those of the frame before.
    StepFrameInput(TMouse(), 1024, 768, 1.0f, false, middleClick, keys);
    ProcessDeveloperKeys();
  }
  // Presses and releases the key (with Ctrl held throughout when asked).
  void Tap(int32_t key, bool ctrl) {
    // The second frame is the one in which the key acts. With Ctrl asked for, Ctrl is still down
    // when this returns and goes up only in a later frame that leaves it out.
    if (ctrl) {
      Frame({SDLK_LCTRL, key});
      Frame({SDLK_LCTRL});
    } else {
      Frame({key});
      Frame({});
    }
  }
  bool OverlayShown() const { return GameEngine->DebugInfo()->display; }
  // Stops at the first match, so it cannot tell one debug item from two; the test for duplicates
  // checks the inventory's size instead.
  bool HasDebugItem() const {
    for (const auto& item : profile->m_InventoryManager->m_Inventory)
      if (item->m_Name == "debug") return true;
    return false;
  }
  std::string Log() const { return ReadWholeFile(Logger->LogFileName()); }

  TempDir dir;
  CountingProfileEngine* profiles = nullptr;
  TProfile* profile = nullptr;
  std::vector<SnapshotCall> snapshots;
};

// What each key of the table changes; a row's check answers whether its effect is seen.
struct KeyRow {
  const char* name;
  int32_t key;
  bool ctrl;
  // Takes the fixture as an argument because SetUp replaces the profile for each row, and a
  // captured profile pointer would dangle.
  std::function<bool(DeveloperKeysTest&)> acted;
};

// Each check must answer false on a freshly set up fixture, since the test first expects to see no
// effect.
std::vector<KeyRow> KeyRows() {
  return {
      {"Ctrl+A", SDLK_a, true, [](DeveloperKeysTest&) { return HardwareCursorOption; }},
      {"back-quote", SDLK_BACKQUOTE, false, [](DeveloperKeysTest&) { return GameEngine->DebugInfo()->display; }},
      {"Ctrl+M", SDLK_m, true, [](DeveloperKeysTest&) { return MusicDebugDisplay; }},
      {"Ctrl+C", SDLK_c, true, [](DeveloperKeysTest&) { return HitVolumesDisplay; }},
      {"Ctrl+R", SDLK_r, true, [](DeveloperKeysTest&) { return RedRingDisplay; }},
      {"Ctrl+I", SDLK_i, true,
       [](DeveloperKeysTest& t) { return t.profile->m_TaskList->GetTask("TASK_A")->m_Complete; }},
      {"Ctrl+O", SDLK_o, true,
       [](DeveloperKeysTest& t) { return t.profile->m_TaskList->IsTaskStepComplete("TASK_A", "STEP_1"); }},
      {"Ctrl+D", SDLK_d, true,
       [](DeveloperKeysTest& t) { return CurrentLens == "LENS_NORMAL" && t.HasDebugItem(); }},
  };
}

TEST_F(DeveloperKeysTest, EachKeyActsOnItsReleaseOnlyInDebugMode) {
  for (const KeyRow& row : KeyRows()) {
    SCOPED_TRACE(row.name);
    // The framework has already run SetUp before the body, so each row ends that fixture before
    // building its own. The framework's final TearDown then matches the last SetUp made here.
    TearDown();
    SetUp();
    DebugMode = false;
    Tap(row.key, row.ctrl);
    EXPECT_FALSE(row.acted(*this)) << "acted without DebugMode";
    DebugMode = true;
    // Held down over frames: nothing until the release.
    if (row.ctrl) {
      Frame({SDLK_LCTRL, row.key});
      Frame({SDLK_LCTRL, row.key});
      Frame({SDLK_LCTRL, row.key});
    } else {
      Frame({row.key});
      Frame({row.key});
    }
    EXPECT_FALSE(row.acted(*this)) << "acted while held";
    if (row.ctrl) {
      Frame({SDLK_LCTRL});
    } else {
      Frame({});
    }
    EXPECT_TRUE(row.acted(*this)) << "did not act on release";
    if (row.ctrl) {
      // A letter released without Ctrl does nothing.
      TearDown();
      // A fresh fixture is needed because the row's effect is already on and would be taken for
      // the work of the plain key. The empty frames in TearDown also let go of Ctrl, which the
      // release above left held.
      SetUp();
      Tap(row.key, false);
      EXPECT_FALSE(row.acted(*this)) << "acted without Ctrl";
    }
  }
}

TEST_F(DeveloperKeysTest, NoKeyActsDuringAMoveAChangeOrNonInteractiveMode) {
  // Each switch is set alone, with DebugMode still on from SetUp, so that a single blocker has to
  // be enough to stop the keys.
  bool* const blockers[] = {&MovingLocation, &ScreenSetChangePending, &NonInteractive};
  for (bool* blocker : blockers) {
    ResetSwitches();
    *blocker = true;
    EXPECT_FALSE(DeveloperKeysActive());
    Tap(SDLK_BACKQUOTE, false);
    Tap(SDLK_r, true);
    DebugText = "kept";
    // In debug mode this middle click would clear the text; the blocker has to stop that too.
    Frame({}, true);
    EXPECT_FALSE(OverlayShown());
    EXPECT_FALSE(RedRingDisplay);
    EXPECT_EQ(DebugText, "kept");
    *blocker = false;
  }
  EXPECT_TRUE(DeveloperKeysActive());
}

TEST_F(DeveloperKeysTest, ToggleKeysSwitchBackAndHitVolumesReachEveryRoot) {
  // The nodes live on the stack while the globals point at them, so the globals are set back to
  // null before the test ends. TearDown still runs frames after that. The checks in between are
  // EXPECTs, which do not return early and skip the reset.
  TBaseSceneNode scene(true), flying(true), overlay(true);
  SceneRoot = &scene;
  FlyingItemsLayer = &flying;
  OverlayRoot = &overlay;
  Tap(SDLK_c, true);
  EXPECT_TRUE(scene.m_IsRenderingBoundingVolumes);
  EXPECT_TRUE(flying.m_IsRenderingBoundingVolumes);
  EXPECT_TRUE(overlay.m_IsRenderingBoundingVolumes);
  // All take the new value, even one that was set apart.
  flying.m_IsRenderingBoundingVolumes = true;
  // Tells setting from flipping: HitVolumesDisplay goes from true to false, and all three roots
  // must follow. If each root flipped its own flag, this one would go from false to true and fail
  // the check below.
  overlay.m_IsRenderingBoundingVolumes = false;
  Tap(SDLK_c, true);
  EXPECT_FALSE(HitVolumesDisplay);
  EXPECT_FALSE(scene.m_IsRenderingBoundingVolumes);
  EXPECT_FALSE(flying.m_IsRenderingBoundingVolumes);
  EXPECT_FALSE(overlay.m_IsRenderingBoundingVolumes);
  SceneRoot = FlyingItemsLayer = OverlayRoot = nullptr;

  Tap(SDLK_BACKQUOTE, false);
  Tap(SDLK_BACKQUOTE, false);
  EXPECT_FALSE(OverlayShown());
  // Ctrl+O twice completes the task's two steps in order; Ctrl+D gives one debug item.
  Tap(SDLK_o, true);
  Tap(SDLK_o, true);
  EXPECT_TRUE(profile->m_TaskList->IsTaskStepComplete("TASK_A", "STEP_2"));
  Tap(SDLK_d, true);
  Tap(SDLK_d, true);
  EXPECT_EQ(profile->m_InventoryManager->m_Inventory.size(), 1u);
  // A name that neither earlier press has set, so a further write of LENS_NORMAL would show.
  CurrentLens = "LENS_X";
  Tap(SDLK_d, true);
  EXPECT_EQ(CurrentLens, "LENS_X");
}

TEST_F(DeveloperKeysTest, ProfileKeysDoNothingWithoutAProfile) {
  // The owner destroys the profile here, so the borrowed pointer is cleared with it.
  profiles->currProfile.reset();
  profile = nullptr;
  Tap(SDLK_i, true);
  Tap(SDLK_o, true);
  Tap(SDLK_t, true);
  Tap(SDLK_s, true);
  Tap(SDLK_d, true);
  EXPECT_EQ(CurrentLens, "LENS_NORMAL");  // the lens part needs no profile
  EXPECT_TRUE(snapshots.empty());
}

TEST_F(DeveloperKeysTest, TheDebugTextIsClearedEveryFrameF10Or0IsHeldOrTheMiddleButtonClicks) {
  int count = 0;
  // This is SDL's own key array, not a copy, so writing to it stands for a held key. Frame({})
  // reports no keys, so the clearing seen below can only come from this array or from the middle
  // click.
  uint8_t* keys = SDL_GetKeyState(&count);
  // Guards the writes below: SDLK_F10 is the highest index used, and SDLK_0 lies under it.
  ASSERT_GT(count, SDLK_F10);
  // The value -1 is no key but the row for the middle click, so it must never index the array.
  for (int32_t key : {static_cast<int32_t>(SDLK_F10), static_cast<int32_t>(SDLK_0), -1}) {
    SCOPED_TRACE(key);
    if (key >= 0) keys[key] = 1;
    // The second frame shows that the clearing goes on while the key is held and does not happen
    // just once at the press.
    for (int frame = 0; frame < 2; ++frame) {
      DebugText = "line\xA7";
      Frame({}, key < 0);
      EXPECT_EQ(DebugText, "");
    }
    // SDL's array outlives the test, so each key set has to be let go again.
    if (key >= 0) keys[key] = 0;
    DebugText = "line\xA7";
    Frame({});
    EXPECT_EQ(DebugText, "line\xA7");
    DebugMode = false;
    if (key >= 0) keys[key] = 1;
    Frame({}, key < 0);
    EXPECT_EQ(DebugText, "line\xA7");
    if (key >= 0) keys[key] = 0;
    DebugMode = true;
  }
}

TEST(SmartGuideScreenShot, LabelsCannotLeaveTheFolder) {
  // Each row holds the two labels, then the expected file name. Separators, colons and spaces
  // become underscores while dots stay, so "../../etc/x" turns into ".._.._etc_x", a single name
  // with no way up. An empty second label still leaves its hyphen.
  const std::pair<const char*, const char*> rows[][2] = {
      {{"TASK_A", "STEP_1"}, {"TASK_A-STEP_1.bmp", ""}},
      {{"../../etc/x", "a\\b"}, {".._.._etc_x-a_b.bmp", ""}},
      {{"T:1 x", ""}, {"T_1_x-.bmp", ""}},
  };
  const std::filesystem::path folder = std::filesystem::path(SystemTempFolder()) / "SmartGuide";
  for (const auto& row : rows) {
    const std::filesystem::path name = SmartGuideScreenShotName(row[0].first, row[0].second);
    EXPECT_EQ(name.parent_path(), folder);
    EXPECT_EQ(name.filename().string(), row[1].first);
  }
}

TEST(OverlayNumbers, DecimalsAreTrimmed) {
  // Rounding comes before trimming: 1023.999 with two decimals becomes 1024.00 and then "1024",
  // and 2/3 becomes "0.67". A small negative value that rounds to nothing must also lose its sign,
  // so -0.00001 gives "0".
  const struct {
    double value;
    int32_t decimals;
    const char* text;
  } rows[] = {{0.0, 2, "0"},         {1.5, 2, "1.5"},       {2.0 / 3.0, 2, "0.67"}, {12.0, 4, "12"},
              {0.123456, 4, "0.1235"}, {-0.00001, 2, "0"}, {0.75, 4, "0.75"},     {1023.999, 2, "1024"}};
  for (const auto& row : rows) EXPECT_EQ(FormatDecimals(row.value, row.decimals), row.text) << row.value;
}

TEST(OverlayLines, HeightsTextsAndTheTaskLines) {
  TDebugOverlayFigures f;
  f.fps = 60;
  // One byte short of 6 MiB yet shown as 5 MB: this figure is cut down, not rounded. The memory
  // figure below behaves alike, with 4 MiB less one byte shown as 3 Mb.
  f.vramBytes = 5 * 1048576 + 1048575;
  f.uiVRAM = 1572864;
  f.lensVRAM = 699051;  // two thirds of a MiB
  f.particleVRAM = 0;
  f.device = "OpenGL";
  f.emitters = 3;
  f.particles = 120;
  f.mouseX = 0.5f;
  // The mouse position is a fraction of the screen: 0.99999 * 768 is about 767.99 and shows as
  // 767, cut down like the byte counts.
  f.mouseY = 0.99999f;
  f.mouseScroll = -1;
  f.stretchX = 0.5f;
  f.outputWidth = 10;  // bar 2.5: rounded to the even 2
  f.stretchY = 0.123456f;
  f.loadingStatus = "idle";
  f.cachedLevels = 2;
  f.memoryBytes = 4ull * 1048576 - 1;
  f.leftHeld = true;
  f.itemHeld = true;
  f.screenWidth = 1024;
  f.screenHeight = 768;
  f.desktopWidth = 1920;
  f.desktopHeight = 1080;
  f.userDebugValue = "u";
  f.screenSetName = "STUDY";
  f.screenSetFileName = "data\\Study.level";
  f.elapsedMs = 16.66666f;
  f.channelsInUse = 2;
  f.maxChannels = 5;
  // The pairs are in the order the lines are produced, which is not the order of height: the frame
  // rate comes first but sits at 65. Heights 410 and 425 are free here and are taken by the two
  // task lines further down.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {65, "Frame Rate: 60 FPS"},
      {5, "VRAM USED: 5 MB"},
      {20, "UI VRAM: 1.5 MB"},
      {35, "Lens VRAM: 0.67 MB"},
      {50, "Particle VRAM: 0 MB"},
      {80, "Device: OpenGL"},
      {95, "Num Emitters: 3"},
      {110, "Num Particles: 120"},
      {125, "Mouse X Position: 512"},
      {140, "Mouse Y Position: 767"},
      {155, "Mouse Scroll: -1"},
      {170, "Bar Width: 2"},
      {200, "BG Thread: idle"},
      {215, "Level cache: 2 levels, 3 Mb used"},
      {230, "leftButton: true"},
      {245, "prevleftButton: false"},
      {260, "leftClick: false"},
      {275, "toolDrag: true"},
      {290, "Current Band SX: 0.5"},
      {305, "Current Band DY: 0.1235"},
      {335, "Screen Dimensions: 1024x768"},
      {350, "Window Dimensions: 1920x1080"},
      {365, "UserDebugValue: u"},
      {380, "File: STUDY"},
      {395, "FileName: data\\Study.level"},
      {440, "Elapsed Time: 16.6667"},
      {455, "ChannelsInUse: 2"},
      {475, "MaxChannels: 5"},
  };
  // Reduces each line to its height and text, so that one comparison covers heights, texts, order
  // and number of lines.
  auto got = [](const TDebugOverlayFigures& figures) {
    std::vector<std::pair<int32_t, std::string>> lines;
    for (const TDebugOverlayLine& line : DebugOverlayLines(figures)) lines.emplace_back(line.y, line.text);
    return lines;
  };
  EXPECT_EQ(got(f), expected);

  f.outputWidth = 14;  // 3.5: rounded to the even 4
  EXPECT_EQ(got(f)[11].second, "Bar Width: 4");
  // A task adds its line, and its first unfinished step one more, before the time.
  f.hasTask = true;
  f.taskLabel = "TASK_A";
  std::vector<std::pair<int32_t, std::string>> lines = got(f);
  // Stops the test if the line is absent, so that the fixed index below stays meaningful. Without
  // a task, index 25 is the elapsed time.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[25], (std::pair<int32_t, std::string>{410, "Current Task: TASK_A"}));
  f.hasStep = true;
  f.stepLabel = "STEP_1";
  lines = got(f);
  ASSERT_EQ(lines.size(), expected.size() + 2);
  EXPECT_EQ(lines[26], (std::pair<int32_t, std::string>{425, "Current Task Step: STEP_1"}));
  // The elapsed time moves from index 25 to 27 but keeps its height of 440.
  EXPECT_EQ(lines[27].first, 440);
}

TEST_F(DeveloperKeysTest, TheOverlayCountsChannelsOnlyWhileShown) {
  TempDir sounds;
  // A fatal failure inside a helper returns only from the helper; the wrapper makes it end this
  // test as well.
  ASSERT_NO_FATAL_FAILURE(OpenMixerWithTestSounds(sounds));
  Mix_Chunk* chunk = LoadSound("long.wav");
  ASSERT_NE(chunk, nullptr);
  // Looped, so both channels stay in use however long the checks take.
  const int32_t a = PlaySoundLoop(chunk, 1.0f);
  const int32_t b = PlaySoundLoop(chunk, 1.0f);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  RenderDebugInfo(*GameEngine);
  // Two channels are already playing, but the hidden overlay must leave the maximum alone.
  EXPECT_EQ(MaxChannelsInUse, 0);
  GameEngine->DebugInfo()->display = true;
  RenderDebugInfo(*GameEngine);
  EXPECT_EQ(MaxChannelsInUse, 2);
  const TDebugOverlayFigures figures = GatherDebugOverlayFigures(*GameEngine);
  EXPECT_EQ(figures.channelsInUse, 2);
  EXPECT_EQ(figures.maxChannels, 2);
  EXPECT_TRUE(figures.hasTask);
  EXPECT_EQ(figures.taskLabel, "TASK_A");
  EXPECT_EQ(figures.stepLabel, "STEP_1");
  // The largest number seen is kept when fewer play.
  MaxChannelsInUse = 5;
  // One channel still plays, so the gathered maximum must be the larger of 5 and 1.
  StopChannel(a);
  EXPECT_EQ(GatherDebugOverlayFigures(*GameEngine).maxChannels, 5);
  // Both channels have stopped before the chunk they play is closed, and the chunk is closed
  // before the mixer ends.
  StopChannel(b);
  CloseSound(chunk);
  EndSound();
  SetContentRoot("");
}

// The snapshot prompt reads SDL's event queue on the dummy video driver.
class SnapshotTest : public DeveloperKeysTest {
 public:
  void SetUp() override {
    // SDL picks its video driver inside SDL_Init, so the variable must be set before that call.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    DeveloperKeysTest::SetUp();
    // Three different values, none of them zero, so that zeroing any counter shows.
    profile->m_NumSkipsUsed = 3;
    profile->m_NumCutscenesSkipped = 4;
    profile->m_NumHintsUsed = 5;
  }
  void TearDown() override {
    // The base class goes first because it still runs frames, and SDL should be up until they are
    // done.
    DeveloperKeysTest::TearDown();
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
  }
  // Puts a key press at the end of SDL's queue. The typed character travels separately from the
  // key symbol, and 0 means that the key gives no text, as with Return or Escape.
  static void Key(SDLKey key, uint16_t typed = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.unicode = typed;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }
  // In SDL the symbols of digits, the minus sign and lower-case letters equal their character
  // codes, so one cast serves for both fields.
  static void Type(const std::string& text) {
    for (char c : text) Key(static_cast<SDLKey>(c), static_cast<uint16_t>(c));
  }
  bool CountersKept() const {
    return profile->m_NumSkipsUsed == 3 && profile->m_NumCutscenesSkipped == 4 && profile->m_NumHintsUsed == 5;
  }
};

TEST_F(SnapshotTest, HoldingCtrlSWritesOneSnapshotOnTheReleaseOfS) {
  // The answer is queued before the key is used because the prompt runs inside Frame, where the
  // test cannot type. Backspace removes the offered 7, and "12" then makes the answer 12.
  Key(SDLK_BACKSPACE);
  Type("12");
  Key(SDLK_RETURN);
  for (int frame = 0; frame < 4; ++frame) Frame({SDLK_LCTRL, SDLK_s});
  EXPECT_TRUE(snapshots.empty());
  Frame({SDLK_LCTRL});
  // One more frame after the release, to show that it does not write a second snapshot.
  Frame({SDLK_LCTRL});
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].profile, profile);
  EXPECT_EQ(snapshots[0].id, 12);
  EXPECT_EQ(profiles->saves, 1);
  EXPECT_EQ(profile->m_NumSkipsUsed, 0);
  EXPECT_EQ(profile->m_NumCutscenesSkipped, 0);
  EXPECT_EQ(profile->m_NumHintsUsed, 0);
  EXPECT_EQ(SnapshotAnswer, "");
  EXPECT_NE(Log().find("Snapshot generated"), std::string::npos);
}

TEST_F(SnapshotTest, TheAnswerDecidesWhatHappens) {
  // The answer starts as "7", so a row that wants another number first deletes it. "4x" must be
  // refused whole, not read as 4, and 99999999999 is above 2147483647, the largest int32_t. The
  // snapshot number is compared only in rows that write.
  struct Row {
    const char* name;
    std::function<void()> keys;
    bool written;
    int32_t snapshot;
  } rows[] = {
      {"default", [] { Key(SDLK_RETURN); }, true, 7},
      {"typed over", [] { Key(SDLK_BACKSPACE); Type("-3"); Key(SDLK_KP_ENTER); }, true, -3},
      {"cancelled", [] { Type("9"); Key(SDLK_ESCAPE); }, false, 0},
      {"emptied", [] { Key(SDLK_BACKSPACE); Key(SDLK_RETURN); }, false, 0},
      {"not a number", [] { Key(SDLK_BACKSPACE); Type("4x"); Key(SDLK_RETURN); }, false, 0},
      {"too large", [] { Key(SDLK_BACKSPACE); Type("99999999999"); Key(SDLK_RETURN); }, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one fixture, so the records and the counters are put back before each.
    snapshots.clear();
    profiles->saves = 0;
    profile->m_NumSkipsUsed = 3;
    profile->m_NumCutscenesSkipped = 4;
    profile->m_NumHintsUsed = 5;
    // The log keeps growing over the rows; searching from this offset keeps an earlier row's
    // message from counting for this one.
    const size_t from = Log().size();
    row.keys();
    Tap(SDLK_s, true);
    if (!row.written) {
      // Nothing saved and nothing zeroed; no message.
      EXPECT_TRUE(snapshots.empty());
      EXPECT_EQ(profiles->saves, 0);
      EXPECT_TRUE(CountersKept());
      EXPECT_EQ(Log().find("Snapshot generated", from), std::string::npos);
    } else {
      ASSERT_EQ(snapshots.size(), 1u);
      EXPECT_EQ(snapshots[0].id, row.snapshot);
      EXPECT_EQ(profiles->saves, 1);
      EXPECT_NE(Log().find("Snapshot generated", from), std::string::npos);
    }
  }
}

TEST_F(SnapshotTest, WithoutSnapshotFilesTheKeyOnlyLogs) {
  // Replaces the hooks that SetUp filled. No answer is queued, because the press is expected to
  // end at the log message, before any save or zeroing of the counters.
  SnapshotHooks = TSnapshotHooks();
  Tap(SDLK_s, true);
  EXPECT_EQ(profiles->saves, 0);
  EXPECT_TRUE(CountersKept());
  EXPECT_NE(Log().find("Snapshots cannot be written"), std::string::npos);
}

}  // namespace
