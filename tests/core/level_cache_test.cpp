#include "core/level_cache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include "core/app_main.h"
#include "core/engine_interfaces.h"
#include "core/game_engine.h"
#include "core/developer_keys.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "plain_level_rows.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/sprite_store.h"
#include "platform/render_test_support.h"
#include "platform/text/fonts.h"
#include "platform/vectors.h"
#include "services/sound_manager.h"
#include "test_support.h"

namespace {

// A vignette manager that notes the per-screen-set calls; the first load into memory can
// be held until the test lets it go, so that the test acts while job 2000 runs.
class NotingVignettes : public IVignetteManager {
 public:
  void Update() override {}
  void PrepDestroy() override {}
  int32_t GetNumOpenVignettes() const override { return 0; }
  int32_t GetNumPersistentVignettesOpen() const override { return 0; }
  void UnloadVignettes() override {}
  void LoadVignettesToRAM(const std::string& file) override {
    std::unique_lock<std::mutex> lock(m);
    calls.push_back("ram " + file);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !hold; });
  }
  void UnloadVignettesFromRAM(const std::string& file) override { Note("free " + file); }
  void LoadVignettesToVRAM(const std::string& file) override { Note("vram " + file); }
  void UnloadVignettesFromVRAM(const std::string& file) override { Note("unvram " + file); }

  void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(m);
    calls.push_back(call);
  }
  void WaitUntilReached() {
    std::unique_lock<std::mutex> lock(m);
    changed.wait(lock, [this] { return reached; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m);
    hold = false;
    changed.notify_all();
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(m);
    return calls;
  }

  std::mutex m;
  std::condition_variable changed;
  bool hold = false;
  bool reached = false;
  std::vector<std::string> calls;
};

void WaitForThread() {
  while (isLoadingThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  JoinLoadingThread();
}

// An engine with a profile "Tester", the real level manager and a noting vignette
// manager; three screen sets (Study, WindmillCity, Attic) in the world definition, their
// player copies in the profile folder, and scripted memory and tick figures.
class LevelCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger(dir / "cachetest");
    SetContentRoot(dir.path());
    StorageFolder = dir.path() + "/";
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("Tester");
    engine.m_LevelSceneGraphManager = std::make_unique<TLevelSceneGraphManager>();
    auto vignettes = std::make_unique<NotingVignettes>();
    vignettesSeen = vignettes.get();
    engine.m_VignetteManager = std::move(vignettes);
    GameEngine = &engine;
    GameEnginePublished = true;
    WorldDefinition = TWorldDefinition();
    WorldDefinition.numberOfScreenSets = 3;
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    WorldDefinition.screenSet[1].filename = "data\\WindmillCity.level";
    WorldDefinition.screenSet[2].filename = "data\\Attic.level";
    // A picture for the visuals (the sample's own).
    WriteWholeFile(dir / "data/Art/pic.png", ReadWholeFile(std::string(ENGINE_SOURCE_DIR) + "/sample/data/Art/levels/key.png"));
    std::filesystem::create_directories(dir / "profile/Tester");
    for (const char* name : {"Study", "WindmillCity", "Attic", "Stray"}) WriteLevel(name);
    CurrentScreenSet = TLevelCoreStuff();
    LevelCacheProbes.UsedRAM = [this] {
      std::lock_guard<std::mutex> lock(probeLock);
      if (used.size() > 1) {
        const uint64_t value = used.front();
        used.pop_front();
        return value;
      }
      return used.front();
    };
    LevelCacheProbes.TotalRAM = [] { return uint64_t{3000}; };  // the budget is 1000
    LevelCacheProbes.Ticks = [this] { return ticks.load(); };
    CreateLevelCache();
  }
  void TearDown() override {
    vignettesSeen->Release();
    WaitForThread();
    clearLevelCache();
    LevelCacheProbes = PlatformLevelCacheProbes();
    GameEnginePublished = false;
    GameEngine = nullptr;
    WorldDefinition = TWorldDefinition();
    CurrentScreenSet = TLevelCoreStuff();
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }

  // The player's copy of a screen set: two visuals of the same picture, the second one
  // loaded only on demand.
  void WriteLevel(const std::string& name) {
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.nbVisuals = 2;
    CurrentScreenSet.visual[0] = TVisualEntry{TKeyWord{"Back", 0}, "data\\Art\\pic.png", false};
    CurrentScreenSet.visual[1] = TVisualEntry{TKeyWord{"Later", 1}, "data\\Art\\pic.png", true};
    ASSERT_TRUE(SaveScreenSetToFile(File(name)));
  }
  std::string File(const std::string& name) const { return dir / ("profile/Tester/" + name + ".level"); }
  std::string Log() const { return Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : std::string(); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  // The cache's file names, front first.
  std::vector<std::string> Cached() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < LevelCacheCount(); ++i) out.push_back(LevelCacheEntry(i)->levelFilename);
    return out;
  }
  void SetUsed(std::deque<uint64_t> values) {
    std::lock_guard<std::mutex> lock(probeLock);
    used = std::move(values);
  }
  // The current location of the current screen set lists these neighbours.
  void SetNeighbours(const std::vector<int32_t>& ids) {
    CurrentScreenSet.nbLocations = 1;
    CurrentScreenSet.currentLocation = 0;
    CurrentScreenSet.location[0].nbAdjacentLevel = static_cast<int32_t>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) CurrentScreenSet.location[0].adjacentLevelId[i] = ids[i];
  }
  TProfile& Profile() { return *engine.m_ProfileEngine->currProfile; }

  PlainLevelRows plainRows{"WindmillCity.level"};  // the cached screen set with a level
  TempDir dir;
  TGameEngine engine;
  NotingVignettes* vignettesSeen = nullptr;
  std::mutex probeLock;
  std::deque<uint64_t> used{0};
  std::atomic<uint32_t> ticks{100};
};

TEST_F(LevelCacheTest, ANewEntryReadsItsVisualNamesAndAFoundLoadedOneIsOnlyRefreshed) {
  TLevelDisplayStuff* entry = addLevelCache(File("Study"), false);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(isLoadingThreadRunning());
  EXPECT_EQ(entry->nbVisuals, 2);
  ASSERT_EQ(entry->visualFilenames.size(), 2u);
  EXPECT_EQ(entry->visualFilenames[0].filename, "data\\Art\\pic.png");
  EXPECT_TRUE(entry->visualFilenames[1].isMainLayerVisualToLoadOnDemand);
  ASSERT_EQ(entry->visual.size(), 2u);
  EXPECT_EQ(entry->visual[0].ColorData, nullptr);  // images come with the loading thread
  EXPECT_FLOAT_EQ(entry->loadChrono, 100.0f);

  entry->loaded = true;
  ticks = 250;
  EXPECT_EQ(addLevelCache(File("Study"), true), entry);
  EXPECT_FLOAT_EQ(entry->loadChrono, 250.0f);
  EXPECT_FALSE(isLoadingThreadRunning());
  EXPECT_EQ(LevelCacheCount(), 1);
  EXPECT_TRUE(Logged("It is in cache and loaded,exiting addLevelCache()"));
  // Entries match by the exact string.
  EXPECT_EQ(FindLevelCacheEntry(dir / "profile/Tester/study.level"), nullptr);
}

TEST_F(LevelCacheTest, AnEmptyNameGivesAnEntryWithoutVisualsOrItemsAtTheFront) {
  addLevelCache(File("Study"), false);
  TLevelDisplayStuff* entry = addLevelCache("", false);
  EXPECT_EQ(entry->nbVisuals, 0);
  EXPECT_EQ(entry->nbItems, 0);
  EXPECT_TRUE(entry->visual.empty());
  EXPECT_EQ(LevelCacheEntry(0), entry);
  EXPECT_FALSE(entry->loaded);
}

TEST_F(LevelCacheTest, ABadHeaderGivesAnEntryWithoutVisualsAndALoggedError) {
  auto header = [](int32_t count, size_t size) {
    std::string bytes(size, '\0');
    for (int b = 0; b < 4; ++b) bytes[kVisualCountOffset + b] = static_cast<char>((static_cast<uint32_t>(count) >> (8 * b)) & 0xFF);
    return bytes;
  };
  struct Row {
    std::string name;
    std::string bytes;  // empty: no file at all
  };
  const std::vector<Row> rows = {
      {"TooMany", header(401, 266 + 401 * 294)},  // more than a screen set may hold
      {"Negative", header(-1, 400)},
      {"Short", header(3, 266 + 2 * 294)},        // three blocks in a file that holds two
      {"Headless", std::string(100, '\0')},       // ends before the count
      {"Missing", ""},
  };
  for (const Row& row : rows) {
    const std::string file = dir / ("profile/Tester/" + row.name + ".level");
    if (!row.bytes.empty()) WriteWholeFile(file, row.bytes);
    TLevelDisplayStuff* entry = addLevelCache(file, false);
    EXPECT_EQ(entry->nbVisuals, 0) << row.name;
    EXPECT_TRUE(entry->visual.empty()) << row.name;
    EXPECT_TRUE(Logged(file)) << row.name;
  }
  EXPECT_TRUE(Logged("Screenset file header refused: "));
  EXPECT_TRUE(Logged("Cannot open the screen set file " + (dir / "profile/Tester/Missing.level")));
}

// A neighbour's copy that exists but cannot be read is restored from the shipped screen
// set when the cache first reads it, so its entry keeps its pictures.
TEST_F(LevelCacheTest, ADamagedCopyIsRestoredFromTheShippedScreenSetWhenTheCacheReadsIt) {
  const std::string shipped = ReadWholeFile(File("WindmillCity"));
  WriteWholeFile(dir / "data/WindmillCity.level", shipped);
  WriteWholeFile(File("WindmillCity"), shipped.substr(0, 100));  // cut short before the visual count
  Profile().currentScreenSetID = 0;
  SetNeighbours({1});
  updateLevelCache();
  WaitForThread();
  TLevelDisplayStuff* entry = FindLevelCacheEntry(File("WindmillCity"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->nbVisuals, 2);
  EXPECT_EQ(ReadWholeFile(File("WindmillCity")), shipped);
  EXPECT_TRUE(Logged("The profile's copy " + File("WindmillCity") + " cannot be read: restored from the shipped"));
  EXPECT_TRUE(Logged("THREAD : Level " + File("WindmillCity") + " Loaded"));

  // Without a shipped screen set to restore from, the entry stays without pictures and
  // the copy is left as it was.
  WriteWholeFile(File("Attic"), shipped.substr(0, 100));
  TLevelDisplayStuff* attic = addLevelCache(File("Attic"), false);
  EXPECT_EQ(attic->nbVisuals, 0);
  EXPECT_EQ(ReadWholeFile(File("Attic")).size(), 100u);
  EXPECT_TRUE(Logged("cannot be read and the shipped DATA\\Attic.level cannot be copied over it"));

  // A copy missing altogether (a player's folder that an older build left with some
  // copies only) is restored the same way.
  WriteWholeFile(dir / "data/Garden.level", shipped);
  ASSERT_FALSE(std::filesystem::exists(File("Garden")));
  TLevelDisplayStuff* garden = addLevelCache(File("Garden"), false);
  EXPECT_EQ(garden->nbVisuals, 2);
  EXPECT_EQ(ReadWholeFile(File("Garden")), shipped);
}

TEST_F(LevelCacheTest, PreloadingSkipsMinusOneAndStopsAtTheFirstNeighbourOverBudget) {
  Profile().currentScreenSetID = 0;
  SetNeighbours({-1, 1, 2});
  // WindmillCity finds the memory under budget, Attic over it; the purge then finds it under.
  SetUsed({500, 1500, 500});
  updateLevelCache();
  WaitForThread();
  EXPECT_EQ(Cached(), (std::vector<std::string>{File("WindmillCity")}));
  EXPECT_TRUE(LevelCacheEntry(0)->loaded);
  EXPECT_TRUE(Logged("THREAD : Level " + File("WindmillCity") + " Loaded"));
}

TEST_F(LevelCacheTest, ThePurgeTakesTheBackMostEligibleEntryAndEndsWhenNoneQualifies) {
  Profile().currentScreenSetID = 0;
  addLevelCache(File("Attic"), false);
  addLevelCache("", false);
  addLevelCache(File("WindmillCity"), false);
  TLevelDisplayStuff* study = addLevelCache(File("Study"), false);
  currentLevelDisplay = study;
  ticks = 200;
  FindLevelCacheEntry(File("Attic"))->loadChrono = 200.0f;  // used this very tick
  SetUsed({1500});
  updateLevelCache();  // over budget for good: only Windmill City may go
  WaitForThread();
  EXPECT_EQ(Cached(), (std::vector<std::string>{File("Study"), "", File("Attic")}));
  EXPECT_TRUE(Logged("to purge:-1"));
}

TEST_F(LevelCacheTest, NothingIsPurgedUnderBudgetOrWithOneEntry) {
  struct Row {
    std::vector<std::string> levels;
    uint64_t used;
  };
  const std::vector<Row> rows = {{{"Attic", "WindmillCity"}, 1000}, {{"Attic"}, 5000}};
  for (const Row& row : rows) {
    clearLevelCache();
    for (const std::string& name : row.levels) addLevelCache(File(name), false);
    ticks = ticks + 100;
    SetUsed({row.used});
    updateLevelCache();
    WaitForThread();
    EXPECT_EQ(LevelCacheCount(), static_cast<int32_t>(row.levels.size())) << row.used;
  }
}

TEST_F(LevelCacheTest, RemovingTheCurrentEntryKeepsItAndAnotherGoesWithItsLevelObjects) {
  TLevelDisplayStuff* tree = addLevelCache(File("WindmillCity"), false);
  TLevelDisplayStuff* study = addLevelCache(File("Study"), true);
  WaitForThread();
  ASSERT_TRUE(tree->loaded && study->loaded);
  ASSERT_NE(study->visual[0].ColorData, nullptr);
  // The loading thread built Windmill City's level object.
  ASSERT_NE(engine.m_LevelSceneGraphManager->GetLevel("WindmillCity.level", "WINDMILLCITY"), nullptr);

  currentLevelDisplay = study;
  study->loadedInVRAM = true;
  removeLevelFromCache(File("Study"));
  EXPECT_EQ(currentLevelDisplay, study);
  EXPECT_EQ(FindLevelCacheEntry(File("Study")), study);
  EXPECT_TRUE(study->loaded);
  EXPECT_FALSE(study->loadedInVRAM);
  EXPECT_NE(study->visual[0].ColorData, nullptr);  // the image stays in memory

  removeLevelFromCache(File("WindmillCity"));
  EXPECT_EQ(FindLevelCacheEntry(File("WindmillCity")), nullptr);
  EXPECT_EQ(engine.m_LevelSceneGraphManager->GetLevel("WindmillCity.level", "WINDMILLCITY"), nullptr);
  const std::vector<std::string> calls = vignettesSeen->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "unvram " + File("Study")), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "free " + File("WindmillCity")), calls.end());
  removeLevelFromCache(File("Nowhere"));
  removeLevelFromCache("");
  EXPECT_EQ(LevelCacheCount(), 1);
}

TEST_F(LevelCacheTest, ClearingTheCacheLeavesNothing) {
  addLevelCache(File("Attic"), false);
  addLevelCache("", false);
  currentLevelDisplay = addLevelCache(File("Study"), true);
  clearLevelCache();
  EXPECT_EQ(LevelCacheCount(), 0);
  EXPECT_EQ(currentLevelDisplay, nullptr);
  EXPECT_EQ(CurrentLevelDisplayFile(), "");
}

TEST_F(LevelCacheTest, TheWaitingRampFallsInOneFrameAfterNoWaitAndTwentyAfterAFullRise) {
  WaitingRampState = 0;
  WaitingRampValue = 0.0f;
  EXPECT_EQ(FinishWaitingRamp(), 1);
  EXPECT_EQ(WaitingRampState, 4);
  EXPECT_EQ(FinishWaitingRamp(), 0);  // over already

  WaitingRampState = 0;
  int rising = 0;
  while (WaitingRampState != 2) {
    AdvanceWaitingRamp();
    ++rising;
  }
  EXPECT_EQ(rising, 21);  // 0 -> 1, then twenty steps of 0.05
  EXPECT_FLOAT_EQ(WaitingRampValue, 1.0f);
  EXPECT_EQ(FinishWaitingRamp(), 20);
  EXPECT_FLOAT_EQ(WaitingRampValue, 0.0f);
}

TEST_F(LevelCacheTest, LoadLevelDataMakesTheProfilesScreenSetTheCurrentDisplay) {
  Profile().currentScreenSetID = 1;
  CurrentScreenSet.nbItems = 2;
  CurrentScreenSet.item.resize(2);
  LoadLevelData();
  ASSERT_NE(currentLevelDisplay, nullptr);
  EXPECT_EQ(currentLevelDisplay->levelFilename, Profile().ProfileFolder() + "WindmillCity.level");
  EXPECT_TRUE(currentLevelDisplay->loaded);
  EXPECT_TRUE(currentLevelDisplay->loadedInVRAM);
  EXPECT_FALSE(isLoadingThreadRunning());
  EXPECT_NE(currentLevelDisplay->visual[0].ColorData, nullptr);
  EXPECT_EQ(currentLevelDisplay->nbItems, 2);
  EXPECT_EQ(currentLevelDisplay->item.size(), 2u);
  EXPECT_NE(engine.m_LevelSceneGraphManager->GetLevel("WindmillCity.level", "WINDMILLCITY"), nullptr);
  const std::vector<std::string> calls = vignettesSeen->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "vram " + currentLevelDisplay->levelFilename), calls.end());
  EXPECT_TRUE(Logged("Level data loaded"));
  // Another screen set becomes current: the first leaves video memory but stays cached.
  TLevelDisplayStuff* first = currentLevelDisplay;
  Profile().currentScreenSetID = 0;
  LoadLevelData();
  EXPECT_NE(currentLevelDisplay, first);
  EXPECT_FALSE(first->loadedInVRAM);
  EXPECT_EQ(LevelCacheCount(), 2);
}

// A video-mode change on the scene screen (the full-screen toggle): the level display
// leaves video memory with the old mode and comes back with the new one, so the backdrop
// still shows.
TEST_F(LevelCacheTest, AVideoModeChangeOnTheSceneScreenKeepsTheBackdrop) {
  if (!HasDisplay()) GTEST_SKIP() << "needs the virtual display";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=0x20a040:size=64x64 -frames:v 1 '" +
                         (dir / "data/Art/pic.png") + "' </dev/null")
                            .c_str()),
            0);
  ResetRendererState();
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tOpenGL));
  Profile().currentScreenSetID = 0;
  LoadLevelData();
  ASSERT_NE(currentLevelDisplay, nullptr);
  TLevelDisplayStuff* display = currentLevelDisplay;
  CurrentScreen = 2;

  DisposeWorkSprites();
  EXPECT_FALSE(display->loadedInVRAM) << "the level display left video memory with the old mode";
  EXPECT_FALSE(display->visual[0].isLoadedInVRAM);
  EXPECT_NE(display->visual[0].ColorData, nullptr) << "its pixels stay for the new mode";
  ASSERT_TRUE(ChangeRendererSettings(1024, 768, 0, 0, -1, false, "Scrivel", tOpenGL));
  CreateWorkSprites();
  EXPECT_EQ(currentLevelDisplay, display);
  EXPECT_TRUE(display->loadedInVRAM);
  EXPECT_TRUE(display->visual[0].isLoadedInVRAM);

  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  RenderSprite(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, false, &display->visual[0]);
  uint8_t pixel[4] = {};
  glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EndRendering();
  EXPECT_NEAR(pixel[0], 0x20, 8);
  EXPECT_NEAR(pixel[1], 0xa0, 8);
  EXPECT_NEAR(pixel[2], 0x40, 8);

  // Off the scene screen the level display is left alone.
  CurrentScreen = 4;
  DisposeWorkSprites();
  EXPECT_TRUE(display->loadedInVRAM);
  CurrentScreen = 0;
  ResetRendererState();
}

// The waiting frame's developer lines: the loading thread's step and the cache's figures.
TEST_F(LevelCacheTest, TheWaitingFrameTellsTheLoadingStepAndTheCache) {
  addLevelCache(File("Study"), false);
  addLevelCache(File("Attic"), false);
  SetLoadingProgressText("total=50% Loading data\\Art\\pic.png");
  const std::vector<TDebugOverlayLine> lines = WaitingFrameDeveloperLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].y, 200);
  EXPECT_EQ(lines[0].text, "BG Thread: total=50% Loading data\\Art\\pic.png");
  EXPECT_EQ(lines[1].y, 215);
  EXPECT_EQ(lines[1].text.rfind("Level cache: 2 levels, ", 0), 0u) << lines[1].text;
  EXPECT_EQ(lines[1].text.substr(lines[1].text.size() - 8), " Mb used");
  SetLoadingProgressText("");
}

// While LoadLevelData waits, a released back-quote shows or hides the overlay and a
// released m the music display; a key still held does nothing yet.
TEST_F(LevelCacheTest, TheDeveloperKeysWorkWhileTheLevelWaits) {
  engine.m_DebugInfo = std::make_unique<TDebugInfo>();
  int count = 0;
  uint8_t* keys = SDL_GetKeyState(&count);
  ASSERT_NE(keys, nullptr);
  ASSERT_GT(count, static_cast<int>(SDLK_m));
  const bool musicBefore = MusicDebugDisplay;
  const struct {
    int32_t key;
    bool held;
    bool overlay, music;
  } rows[] = {{SDLK_BACKQUOTE, true, false, false}, {SDLK_BACKQUOTE, false, true, false},
              {SDLK_m, true, true, false},          {SDLK_m, false, true, true},
              {SDLK_BACKQUOTE, true, true, true},   {SDLK_BACKQUOTE, false, false, true}};
  for (const auto& row : rows) {
    keys[row.key] = row.held ? 1 : 0;
    PollDeveloperKeysWhileWaiting();
    EXPECT_EQ(engine.m_DebugInfo->display, row.overlay) << row.key << " held " << row.held;
    EXPECT_EQ(MusicDebugDisplay, row.music != musicBefore) << row.key << " held " << row.held;
  }
  MusicDebugDisplay = musicBefore;
}

// Start-up connects the lower layers: the previous-format reader sizes the current level
// display's item table, and the scene graph counts the current level's root nodes as
// attached.
TEST_F(LevelCacheTest, StartUpConnectsTheReaderAndTheSceneGraphToTheLevels) {
  InstallLayerCallbacks();
  ASSERT_TRUE(ScreenSetFileHooks.OnPreviousScreenSetRead);
  ScreenSetFileHooks.OnPreviousScreenSetRead(3);  // no current level display: nothing
  TLevelDisplayStuff* entry = addLevelCache(File("Study"), false);
  currentLevelDisplay = entry;
  ScreenSetFileHooks.OnPreviousScreenSetRead(3);
  EXPECT_EQ(entry->nbItems, 3);
  EXPECT_EQ(entry->item.size(), 3u);

  Profile().currentScreenSetID = 1;
  CurrentScreenSet.nbLocations = 1;
  CurrentScreenSet.location[0].key = TKeyWord{"windmillcity", 0};
  engine.m_LevelSceneGraphManager->LoadLevelIntoRAM(File("WindmillCity"));
  TBaseLevelSceneGraph* level = engine.m_LevelSceneGraphManager->GetCurrentLevel();
  ASSERT_NE(level, nullptr);
  auto* root = new TBaseSceneNode();
  TBaseSceneNode* child = new TBaseSceneNode(TVec3(0, 0, 0), root);
  level->AddNode(5, root, 1);
  TBaseSceneNode stray;
  EXPECT_TRUE(root->IsAttachedToRoot());
  EXPECT_TRUE(child->IsAttachedToRoot());
  EXPECT_FALSE(stray.IsAttachedToRoot());
  IsLevelRootNode = nullptr;
  ScreenSetFileHooks = TScreenSetFileHooks();
}

// Job 2000 passes over the cache until every entry is loaded: one added at the front
// while it works is loaded in a further pass.
TEST_F(LevelCacheTest, TheLoadingJobLoadsAnEntryAddedAtTheFrontMeanwhile) {
  vignettesSeen->hold = true;
  TLevelDisplayStuff* study = addLevelCache(File("Study"), true);
  vignettesSeen->WaitUntilReached();
  EXPECT_TRUE(isLoadingThreadRunning());
  TLevelDisplayStuff* stray = addLevelCache(File("Stray"), false);
  EXPECT_EQ(LevelCacheEntry(0), stray);
  vignettesSeen->Release();
  WaitForThread();
  EXPECT_TRUE(study->loaded);
  EXPECT_TRUE(stray->loaded);
  EXPECT_TRUE(Logged("THREAD : BG LOADING THREAD LOOPING !"));
  EXPECT_TRUE(Logged("THREAD : Level " + File("Stray") + " Loaded"));
  // A screen set the world definition does not know still gets its level objects and
  // vignettes, and is marked loaded.
  EXPECT_TRUE(Logged("THREAD : IDWD bad"));
  EXPECT_EQ(GetLoadingProgressText(), "finished");
  // Each image is loaded into memory only, and one kept for later stays untouched.
  for (TLevelDisplayStuff* entry : {study, stray}) {
    EXPECT_NE(entry->visual[0].ColorData, nullptr);
    EXPECT_FALSE(entry->visual[0].isLoadedInVRAM);
    EXPECT_EQ(entry->visual[1].ColorData, nullptr);
  }
}

// The main thread looks entries up, refreshes them and asks for the current level while
// job 2000 fills them (run under ThreadSanitizer with -DENGINE_TSAN=ON).
TEST_F(LevelCacheTest, MainThreadLookUpsDuringTheLoadingJobAreSafe) {
  Profile().currentScreenSetID = 1;
  CurrentScreenSet.nbLocations = 1;
  CurrentScreenSet.location[0].key = TKeyWord{"WINDMILLCITY", 0};
  for (const char* name : {"Attic", "Stray", "WindmillCity"}) addLevelCache(File(name), false);
  addLevelCache(File("Study"), true);
  int rounds = 0;
  while (isLoadingThreadRunning() || rounds < 10) {
    ++rounds;
    ticks = ticks + 1;
    for (const char* name : {"Attic", "Stray", "WindmillCity", "Study"}) {
      TLevelDisplayStuff* entry = addLevelCache(File(name), false);
      (void)entry->loaded.load();
    }
    (void)engine.m_LevelSceneGraphManager->GetCurrentLevel();
    (void)GetLoadingProgressText();
    (void)LoadingPercentage.load();
  }
  WaitForThread();
  for (int32_t i = 0; i < LevelCacheCount(); ++i) EXPECT_TRUE(LevelCacheEntry(i)->loaded) << i;
  EXPECT_NE(engine.m_LevelSceneGraphManager->GetCurrentLevel(), nullptr);
}

// Job 2000 reads a screen set's sound events once per file-name part, and dropping the
// screen set releases them.
TEST_F(LevelCacheTest, TheLoadingJobReadsAScreenSetsSoundEventsOnce) {
  WriteWholeFile(dir / "data/sfx/eventDefinitions/Study.xml",
                 "<?xml version=\"1.0\"?>\n<events>\n  <event name=\"Tick\" minVolume=\"1\" maxVolume=\"1\">\n"
                 "    <file name=\"f\" fileName=\"data\\sfx\\tick.ogg\" weight=\"1\" minVolume=\"1\" "
                 "maxVolume=\"1\" fadeIn=\"0\"/>\n  </event>\n</events>\n");
  WorldDefinition.screenSet[0].eventDefinition = "data\\sfx\\eventDefinitions\\Study.xml";
  engine.m_SoundManager = std::make_unique<TSoundManager>();
  // A second copy of the Study elsewhere has the same file-name part.
  const std::string copy = dir / "elsewhere/Study.level";
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::copy_file(File("Study"), copy);
  addLevelCache(File("Study"), false);
  addLevelCache(copy, true);
  WaitForThread();
  TSoundEventList* events = engine.m_SoundManager->GetLevelEventDefinition("Study.level");
  ASSERT_NE(events, nullptr);
  EXPECT_NE(engine.m_SoundManager->GetEventDefinition("Study.level", "Tick"), nullptr);
  EXPECT_TRUE(Logged("THREAD: LevelEventDefinition already in Cache:Study.level"));
  removeLevelFromCache(copy);
  EXPECT_EQ(engine.m_SoundManager->GetLevelEventDefinition("Study.level"), nullptr);
  clearLevelCache();
  engine.m_SoundManager.reset();
}

}  // namespace

namespace {

// A video the world definition lists for a screen set but that is nowhere: said once by
// name however often the screen set is loaded; a listed video that is there says nothing.
TEST_F(LevelCacheTest, AListedVideoThatIsMissingIsLoggedOnceByName) {
  WriteWholeFile(dir / "data/video/here.mp4", "not really a movie");
  WorldDefinition.screenSet[0].mediaVideoToPreload = {"data\\video\\nowhere_cachetest.mp4", "data\\video\\here.mp4"};
  const std::string copy = dir / "elsewhere/Study.level";
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::copy_file(File("Study"), copy);
  addLevelCache(File("Study"), false);
  addLevelCache(copy, true);
  WaitForThread();
  const std::string log = Log();
  const std::string line = "listed file not found: data\\video\\nowhere_cachetest.mp4";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(line, first + line.size()), std::string::npos) << "said once";
  EXPECT_EQ(log.find("listed file not found: data\\video\\here.mp4"), std::string::npos);
  EXPECT_NE(log.find("THREAD: Loading Videos:data\\video\\here.mp4"), std::string::npos);
  clearLevelCache();
}

}  // namespace
