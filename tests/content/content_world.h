#pragma once
// The content test harness: a small real world in which a level or a close-up is driven
// the way the player drives it, for the tests of test_levels and test_vignettes.
//
//   ContentWorld    a gtest fixture: the real engine (built, published, screen 2, a
//                   profile "Tester") over a content folder of its own with a world
//                   definition, the screen sets the test describes written by the engine's
//                   level writer, labels whose text is their key (none are written), a
//                   "GLOBAL" event list of the test's sound names on one silent Ogg, the
//                   fonts on DejaVu and a seeded random source. Describe what the world
//                   holds in the derived fixture's constructor (screenSets, sounds, art,
//                   files, baseEmitters; a screen set row with fromSample copies the
//                   sample's own level file), then Enter(name) launches a screen set as
//                   LAUNCH_LEVEL does.
//                   Readers: TipShown, DialogsQueued, TaskStepDone, Global*, Inventory,
//                   CursorItem, Item, SoundsInPlayOrder/SoundPlayNumber, MusicLayer,
//                   the test tune (UseTestTune() in the constructor, StartTestTune(),
//                   then TestTunePlaying() and TestTuneLayer(), the layer recorded in the
//                   player's music progress, which a stop leaves as it was),
//                   PendingScreenSet, AchievementDone, SketchesDone, GlintGroupActive,
//                   SkipsUsed, Log/LogCount, Has(item), Hold(item) (given unless held, on
//                   the cursor), Record<R>(kind) (a close-up's record in the profile,
//                   typed), LevelRecord<R>(slot) (a level's), Built<V>(kind) (the close-up
//                   of the kind the manager holds, typed; null when none). Profile(),
//                   Vignettes() and GiveItem(name, onCursor) reach the profile, the
//                   close-up manager and the inventory;
//                   RebuildCloseUps(levelFile) frees a level file's close-ups and builds
//                   them again from their records, as the screen set's loading does.
//                   TearDown empties the cursor and the inventory before the engine goes.
//   ContentArt      declared pictures (path, size, shape) drawn as labelled placeholders;
//                   a picture not declared is missing. Manifest("vignettes") declares a
//                   whole tools/content_art manifest.
//   ContentVideo    a real clip of N frames, or none.
//   ContentClock    Step(ms, frameMs = 16): per frame the frame duration, the frame input,
//                   the engine's update and the transitions, then the input edges drop,
//                   as the main loop does.
//   ContentMouse    move, press, release, click, drag, click a node: written into the input
//                   sample (MouseState and the button edges), so the real mouse handler
//                   and the scene frame see them.
//   LevelHost<T>    a level object of the factory built on a helper thread with the
//                   profile's record and registered with the level manager; Enter, Exit,
//                   Destroy.
//   VignetteHost    a level file's close-ups (or one kind that no screen set hosts)
//                   built through the vignette manager on a helper thread and uploaded;
//                   Open through LaunchVignette, Close.
//   record_table.h  RecordBytes/FromBytes and the record table {class, size, fresh bytes}.
//   ItemUseTable    the held items a use-with test tries: the tool, "debug", none, another.
//   SampleLabels    the sample's own English texts, for checking that a key the code
//                   shows has one (HasText); outside a ContentWorld.
//
// Extend it by adding rows (screen sets, sounds, pictures, record rows), not copies.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../tools/placeholder_art.h"
#include "../tools/still_paths.h"
#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/loading_thread.h"
#include "core/new_game.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "core/scene_frame.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/main_thread.h"
#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"
#include "platform/random.h"
#include "platform/hash_map.h"
#include "platform/render/renderer.h"
#include "platform/text/fonts.h"
#include "platform/render_test_support.h"
#include "platform/sound.h"
#include "platform/sprite_test_images.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "scene/particle_file_builder.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "script/api/dialog_api.h"
#include "script/api/host_functions.h"
#include "script/host/script_host.h"
#include "script/vm/host_bridge.h"
#include "script/api/script_variables_api.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/music_manager.h"
#include "services/music_progress.h"
#include "services/sound_events.h"
#include "services/sound_manager.h"
#include "services/tasks.h"
#include "services/top_bar.h"
#include "support/engine_fixture.h"
#include "test_support.h"
#include "video_clip_support.h"
#include "vignettes/vignette.h"
#include "vignettes/vignette_manager.h"

namespace content_test {

inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every font the engine asks the font bank for.
inline const std::vector<std::string>& EngineFonts() {
  static const std::vector<std::string> names = {
      "AchievementDescription", "AchievementTitle", "CheckListFont", "DialogMain", "LabelFont",
      "MainMenuOption", "MainMenuPlay", "ObjectiveText", "Profile", "TITLE_Subtitle", "TopBar", "UIFont",
      "UI_MainMenuCopyRight", "UI_MenuText", "panelFont",
      // The handwriting of the notes and the journal.
      "FrankJournal"};
  return names;
}

// One silent Ogg, written once per test process with ffmpeg.
inline const std::string& SilentOggFolder() {
  static TempDir folder;
  static const bool made =
      std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=44100:cl=mono -t 0.05 -c:a libvorbis '" +
                   folder / "silent.ogg" + "' </dev/null")
                      .c_str()) == 0;
  static const std::string none;
  return made ? folder.path() : none;
}

// ---- pictures -----------------------------------------------------------------------
class ContentArt {
 public:
  // A picture at the content path (slashes or backslashes), drawn as a labelled
  // placeholder of the shape ("opaque", "frame", "disc", "ring", "alpha"); its colour
  // comes from the path (Colour).
  void Declare(const std::string& path, int width, int height, const std::string& shape = "opaque") {
    placeholder_art::TArtLine line;
    line.path = path;
    line.width = width;
    line.height = height;
    EXPECT_TRUE(placeholder_art::ShapeFromName(shape, line.shape)) << shape;
    lines_.push_back(line);
  }
  // Every picture of tools/content_art/<area>.txt.
  void Manifest(const std::string& area) {
    const std::string text = ReadWholeFile(std::string(ENGINE_SOURCE_DIR) + "/tools/content_art/" + area + ".txt");
    std::string error;
    EXPECT_FALSE(text.empty()) << "no manifest " << area;
    EXPECT_TRUE(placeholder_art::ReadManifest(text, lines_, error)) << error;
  }
  // Writes the declared pictures under the folder (PNG, or JPEG by the extension).
  void Write(const std::string& root) const {
    for (const placeholder_art::TArtLine& line : lines_) {
      const std::vector<uint8_t> rgba = placeholder_art::Draw(line);
      const int w = line.width;
      auto pixel = [&rgba, w](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * w + x) * 4;
        return sprite_images::TRgba{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
      };
      // Folders spelt in another case ("ART", "Art") go into the one already written, as
      // in the sample, so that a path finds every picture of its folder.
      const std::string path = placeholder_art::PlaceUnder(root, line.path).string();
      WriteWholeFile(path, placeholder_art::IsJpeg(path) ? sprite_images::EncodeJpeg(line.width, line.height, pixel)
                                                                     : sprite_images::EncodePng(line.width, line.height, 6, pixel));
    }
  }
  static placeholder_art::TPixel Colour(const std::string& path) { return placeholder_art::ColourFromPath(path); }
  const std::vector<placeholder_art::TArtLine>& Lines() const { return lines_; }

 private:
  std::vector<placeholder_art::TArtLine> lines_;
};

// ---- videos -------------------------------------------------------------------------
struct ContentVideo {
  // A real clip of the frames (32 x 32, 25 per second) at the content path under root;
  // frames 0 writes none.
  static bool Write(const std::string& root, const std::string& path, int frames) {
    if (frames <= 0) return true;
    std::string host = path;
    std::replace(host.begin(), host.end(), '\\', '/');
    return WriteClip(root + "/" + host, frames);
  }
};

// ---- frames and the mouse -------------------------------------------------------------
struct ContentClock {
  // One pass of the main loop without its polling and drawing: the frame duration, the
  // frame input from the input sample, the engine's update, the transitions, then the
  // button edges drop.
  static void Frame(int frameMs = 16) {
    FrameDuration = frameMs;
    UpdateFrameInput();
    GameEngine->Update();
    ManageAndRenderTransitions();
    MouseLeftPressed = false;
    MouseLeftReleased = false;
    MouseMiddleReleased = false;
    MouseRightReleased = false;
  }
  // ms of game time in frames of frameMs (the last one shorter when needed).
  static void Step(int ms, int frameMs = 16) {
    for (int done = 0; done < ms;) {
      const int frame = std::min(frameMs, ms - done);
      Frame(frame);
      done += frame;
    }
  }
};

// The mouse in design units (the world's window is the design screen's size), one frame
// per move, press and release.
struct ContentMouse {
  static void MoveTo(int x, int y) {
    MouseState.X = x;
    MouseState.Y = y;
    ContentClock::Frame();
  }
  static void Press() {
    MouseState.Left = true;
    MouseLeftDown = true;
    MouseLeftPressed = true;
    ContentClock::Frame();
  }
  static void Release() {
    MouseState.Left = false;
    MouseLeftDown = false;
    MouseLeftReleased = true;
    ContentClock::Frame();
  }
  static void Click(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
  }
  // Presses at the start, moves in steps (a frame each) and releases at the end.
  static void Drag(int x0, int y0, int x1, int y1, int steps = 8) {
    MoveTo(x0, y0);
    Press();
    for (int i = 1; i <= steps; ++i) MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    Release();
  }
  // Where the node's origin is on the screen, by its world matrix of the last update.
  static void NodeCentre(TBaseSceneNode* node, int& x, int& y) {
    const TVec3 at = node->WorldMatrix().GetTransform(TVec3(0, 0, 0));
    x = static_cast<int>(at.m_X + 0.5f);
    y = static_cast<int>(at.m_Y + 0.5f);
  }
  static void ClickNode(TBaseSceneNode* node) {
    int x = 0, y = 0;
    NodeCentre(node, x, y);
    Click(x, y);
  }
  static void Reset() {
    MouseState = TMouse();
    MouseLeftDown = MouseLeftPressed = MouseLeftReleased = false;
  }
};

// ---- the world ----------------------------------------------------------------------
// An item of a content screen set. Its script's OnPhoto and OnVignetteClosed procedures
// are what it handles; one that handles clicks is hit within a box over its picture.
struct TContentItem {
  std::string key;
  std::string picture;  // content path of its picture (declare it with ContentArt)
  int width = 64, height = 64;  // the picture's cell
  float x = 512, y = 384;  // its centre in design pixels
  std::string script;  // the whole script; empty for none
  bool visible = true;
  int32_t zOrder = 0;
  uint8_t cursor = 0;
  std::vector<std::string> paths = {};  // further one-step paths beside "still", by key
};

struct TContentScreenSet {
  std::string name;  // the world definition's name ("UNDERGROUND2B")
  std::string file;  // "data\\Underground2b.level"
  std::string backdrop;  // content path of the location's backdrop picture
  std::vector<TContentItem> items;
  std::string location = "Main";
  std::vector<std::string> itemsToFind;  // the inventory items its level file lists
  // The sample's own level file of that name (its items and scripts), copied instead of
  // one written from backdrop and items.
  bool fromSample = false;
};

// A queued dialog: its first label, the close-up kind that hears its close (64: none)
// and the item it gives.
struct TQueuedDialog {
  std::string label;
  int32_t kind = 64;
  std::string item;
  bool operator==(const TQueuedDialog& o) const { return label == o.label && kind == o.kind && item == o.item; }
};
inline std::ostream& operator<<(std::ostream& out, const TQueuedDialog& d) {
  return out << "{" << d.label << ", " << d.kind << ", " << d.item << "}";
}

// A scene item as the world holds it.
struct TSceneItemState {
  bool found = false;
  bool active = false;
  bool visible = false;
  std::string path;  // the current path's key; empty when none
};

class ContentWorld : public ::testing::Test {
 protected:
  // --- what the world holds: set in the derived fixture's constructor -----------------
  std::vector<TContentScreenSet> screenSets;
  std::vector<std::string> sounds;  // "GLOBAL" events, each on the silent Ogg
  std::vector<std::string> loopingSounds;  // those of them that loop until stopped
  ContentArt art;
  std::map<std::string, std::string> files;  // further content files: path -> bytes
  std::vector<std::pair<std::string, int>> videos;  // path, frames
  // The particle engine's base emitters by type name, each a small working emitter, written
  // as one particle file with the list of particle files (which files must then not hold).
  std::vector<std::string> baseEmitters;
  uint32_t seed = 1234;
  std::string profileName = "Tester";

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core is not installed";
    ASSERT_FALSE(SilentOggFolder().empty()) << "ffmpeg could not write the silent Ogg";
    // As the program's start-up: this thread is the main thread, then the layers' hooks,
    // the engine's tables, the script API and the compiler.
    RecordMainThread();
    InstallLayerCallbacks();
    InitializeEngineTables();
    log_.Restart();
    InstallScriptApi();
    InitializeCompiler();
    SetContentRoot(content_.path());
    StorageFolder = content_.path() + "/storage/";
    std::filesystem::create_directories(StorageFolder + "profile");
    WriteContent();
    RandSeed(seed);
    InitTTFEngine();
    CurrentLanguageCode = "EN";
    InitializeLanguages();
    InitializeFontBank();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InitSound("dummy");
    // No window: the frame input maps the pointer over a screen of the design size.
    savedScreen_ = {ScreenWidth, ScreenHeight};
    savedPicture_ = {PictureWidth, PictureHeight};
    ScreenWidth = 1024, ScreenHeight = 768;
    PictureWidth = PictureHeight = 1.0f;
    ContentMouse::Reset();
    CurrentScreen = 2;
    WindowActive = true;
    ChronoFactor = 1.0f;
    DebugMode = false;
    CutsceneRunning = false;
    GameRunning = true;
    engine_fixture::BuildEngine();
    TProfile& profile = engine_fixture::GiveProfile(profileName);
    std::filesystem::create_directories(profile.ProfileFolder());
    profile.CopyLevels();
    profile.m_LevelsCopied = true;
    profile.startCutscenePlayed = true;
    profile.m_hasNoticedHint = true;  // no tutorial nudge over the test's dialogs
  }

  void TearDown() override {
    // The held item's pictures hang under the engine's cursor layer: they go first.
    if (GameEngine != nullptr && GameEngine->ProfileEngine() != nullptr && GameEngine->ProfileEngine()->currProfile &&
        Profile().m_InventoryManager != nullptr) {
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
    }
    for (int i = 0; i < 2000 && isLoadingThreadRunning(); ++i) SDL_Delay(5);
    JoinLoadingThread();
    ContentMouse::Reset();
    if (TLevelSceneGraphManager* levels = GameEngine != nullptr ? GameEngine->LevelSceneGraphManager() : nullptr)
      levels->PrepDestroy();
    if (GameEngine != nullptr && GameEngine->VignetteManager() != nullptr) GameEngine->VignetteManager()->PrepDestroy();
    clearLevelCache();
    engine_fixture::FreeEngine();
    ScreenWidth = savedScreen_.first, ScreenHeight = savedScreen_.second;
    PictureWidth = savedPicture_.first, PictureHeight = savedPicture_.second;
    UnitiailizeCompiler();
    ScriptHostHooks = TScriptHostHooks{};
    ScHostCallHook = nullptr;
    engine_fixture::EndScreensAndServices();
    WorldDefinition = TWorldDefinition();
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    NextScreenSetFile.clear();
    PendingFadeTarget.clear();
    nextLocationName.clear();
    ScreenSetChangePending = false;
    HeldItemPressed = false;
  }

  // Launches the screen set by its world-definition name, as LAUNCH_LEVEL does, and
  // steps frames until its opening fade is over (the world takes clicks only then);
  // throughFade false leaves the frames to the test.
  void Enter(const std::string& name, bool throughFade = true) {
    ProcessLevelToLaunch(name);
    ASSERT_EQ(CurrentScreen, 2);
    for (int ms = 0; throughFade && !(OpeningAlpha <= 0.0f && ClosingAlpha <= 0.0f); ms += 16) {
      ASSERT_LT(ms, 10000) << "the screen's opening fade does not end";
      ContentClock::Frame();
    }
  }

  TProfile& Profile() { return *GameEngine->ProfileEngine()->currProfile; }
  // Puts an item of the catalogue (an itemsToFind name) into the inventory, held on the
  // cursor when asked.
  void GiveItem(const std::string& name, bool onCursor = false) {
    std::unique_ptr<TInventoryItem> item = GameEngine->InventoryItemsManager()->GetInventoryItem(name);
    ASSERT_NE(item, nullptr) << name << " is not in the catalogue";
    Profile().m_InventoryManager->AddItem(item);
    if (onCursor) Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
  TVignetteManager& Vignettes() { return *dynamic_cast<TVignetteManager*>(GameEngine->VignetteManager()); }
  // Frees the level file's close-ups from VRAM and RAM, builds them again from their
  // records on a helper thread (as the loading thread does) and uploads them.
  void RebuildCloseUps(const std::string& levelFile) {
    Vignettes().UnloadVignettesFromVRAM(levelFile);
    Vignettes().UnloadVignettesFromRAM(levelFile);
    std::thread loader([this, &levelFile] { Vignettes().LoadVignettesToRAM(levelFile); });
    loader.join();
    Vignettes().LoadVignettesToVRAM(levelFile);
  }

  // --- readers -------------------------------------------------------------------------
  // The profile's record of the close-up kind, as its own class R (by default the base
  // every close-up record shares).
  template <class R = TVignetteBaseSaveState>
  R& Record(int32_t kind) {
    return Typed<R>(Profile().m_VignetteSaveStateManager->GetSaveState(kind), "close-up kind", kind);
  }
  // The profile's record of the level slot, as its own class R.
  template <class R>
  R& LevelRecord(int32_t slot) {
    return Typed<R>(Profile().m_LevelSceneGraphSaveStateManager->GetSaveState(slot), "level slot", slot);
  }
  // A missing record or one of another class fails the test that reads it (GoogleTest
  // reports the exception) instead of crashing the whole test program.
  template <class R, class B>
  static R& Typed(B* record, const char* what, int32_t key) {
    R* typed = dynamic_cast<R*>(record);
    if (typed == nullptr)
      throw std::runtime_error(std::string("no record of the expected class for ") + what + " " +
                               std::to_string(key));
    return *typed;
  }
  // The close-up of the kind the manager holds, as its own class; null when none is built.
  template <class V>
  V* Built(int32_t kind) {
    return dynamic_cast<V*>(Vignettes().GetVignette(kind));
  }
  // The tip banner's text while it shows (labels read as their key); empty otherwise.
  std::string TipShown() const {
    TTopBar* bar = GameEngine->TopBar();
    if (bar == nullptr || bar->Stage() == TDone || bar->text == nullptr) return {};
    return std::string(bar->text->m_Text.begin(), bar->text->m_Text.end());
  }
  std::vector<TQueuedDialog> DialogsQueued() const {
    std::vector<TQueuedDialog> out;
    for (const auto& dialog : GameEngine->DialogManager()->DialogQueue())
      out.push_back({dialog->DialogLabels().empty() ? std::string() : dialog->DialogLabels().front(),
                     dialog->m_VignetteTriggered, dialog->ItemToAdd()});
    return out;
  }
  bool TaskStepDone(const std::string& task, const std::string& step) {
    return Profile().m_TaskList != nullptr && Profile().m_TaskList->IsTaskStepComplete(task, step);
  }
  float GlobalValue(const std::string& name) { return GetGlobalFriendlyValue(name); }
  std::string GlobalString(const std::string& name) { return GetGlobalFriendlyString(name); }
  std::vector<std::string> Inventory() {
    std::vector<std::string> names;
    for (const auto& item : Profile().m_InventoryManager->Inventory()) names.push_back(item->Name());
    return names;
  }
  bool Has(const std::string& item) {
    const std::vector<std::string> items = Inventory();
    return std::find(items.begin(), items.end(), item) != items.end();
  }
  // The item on the cursor, given first unless the inventory has it.
  void Hold(const std::string& item) {
    if (!Has(item)) GiveItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(item, false);
  }
  std::string CursorItem() { return Profile().m_InventoryManager->GetItemOnCursorName(); }
  TSceneItemState Item(const std::string& key) const {
    TSceneItemState state;
    for (int32_t i = 0; i < CurrentScreenSet.nbItems && i < static_cast<int32_t>(CurrentScreenSet.item.size()); ++i) {
      const TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(i)];
      if (item.key.key != key) continue;
      state.found = true;
      state.active = item.active;
      state.visible = item.visible;
      if (item.currentMove >= 0 && item.currentMove < static_cast<int32_t>(item.move.size()))
        state.path = item.move[static_cast<size_t>(item.currentMove)].key.key;
      break;
    }
    return state;
  }
  // The play number of the event's last play (-1: never played).
  int32_t SoundPlayNumber(const std::string& name) const {
    TSoundEvent* event = GameEngine->SoundManager()->GetEventDefinition("GLOBAL", name);
    return event != nullptr ? event->m_id : -1;
  }
  // The test's sounds that played, ordered by their last play.
  std::vector<std::string> SoundsInPlayOrder() const {
    std::vector<std::pair<int32_t, std::string>> played;
    for (const std::string& name : sounds)
      if (SoundPlayNumber(name) >= 0) played.emplace_back(SoundPlayNumber(name), name);
    std::sort(played.begin(), played.end());
    std::vector<std::string> names;
    for (const auto& p : played) names.push_back(p.second);
    return names;
  }
  int32_t MusicLayer() const { return GameEngine->MusicManager()->GetCurrentLayerID(); }
  // The test tune: one sequence of two silent layers, for what content code does to the
  // music (IncMusicLayer, StopMusicSequence). Declare it in the derived fixture's
  // constructor, start it in the test.
  static constexpr const char* kTestTune = "CONTENT_TEST_TUNE";
  void UseTestTune() {
    files["data/music/MusicSequences.xml"] =
        std::string("<MusicSequences><Sequence name=\"") + kTestTune +
        "\"><Track name=\"Only\" isLooping=\"true\"><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/></Track></Sequence></MusicSequences>";
  }
  // Plays the test tune at its first layer, as a screen set's music plays.
  void StartTestTune() {
    TMusicManager* music = GameEngine->MusicManager();
    ASSERT_NE(music, nullptr);
    music->LoadSequences();
    music->LoadSequenceAssets(kTestTune);
    music->StartSequence(kTestTune, 0, 0, false);
    ASSERT_TRUE(TestTunePlaying()) << "declare the tune with UseTestTune()";
    ASSERT_EQ(TestTuneLayer(), 0);
  }
  // Whether the test tune is the current sequence (a stop ends that at once).
  bool TestTunePlaying() const { return GameEngine->MusicManager()->CurrSequenceID() == kTestTune; }
  // The test tune's layer as the music manager last recorded it in the player's music
  // progress (each layer change is recorded; a stop is not, so the layer it stopped at
  // stays readable); -1 when none is recorded.
  int32_t TestTuneLayer() const {
    TMusicProgressManager* progress = CurrentMusicProgress ? CurrentMusicProgress() : nullptr;
    return progress != nullptr && progress->GetProgress(kTestTune) != nullptr ? progress->GetLayerID(kTestTune) : -1;
  }
  // The screen set a script asked to change to (empty: none), and its location.
  std::string PendingScreenSet() const { return NextScreenSetFile; }
  std::string PendingLocation() const { return nextLocationName; }
  bool AchievementDone(const std::string& name) {
    TAchievement* a = Profile().m_AchievementManager != nullptr ? Profile().m_AchievementManager->GetAchievement(name)
                                                                : nullptr;
    return a != nullptr && a->m_Completed;
  }
  int32_t SketchesDone() {
    return Profile().m_AchievementManager != nullptr ? Profile().m_AchievementManager->GetNumberSketchesDone() : 0;
  }
  bool GlintGroupActive(const std::string& group) const { return GameEngine->GlintManager()->IsGlintGroupActive(group); }
  int32_t SkipsUsed() { return Profile().m_NumSkipsUsed; }
  std::string Log() const { return log_.Text(); }
  bool Logged(const std::string& text) const { return log_.Has(text); }
  int LogCount(const std::string& text) const {
    const std::string all = log_.Text();
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }

  TestLog log_;
  TempDir content_;

 private:
  void WriteContent() {
    art.Write(content_.path());
    for (const auto& [path, bytes] : files) WriteWholeFile(content_ / path, bytes);
    for (const auto& [path, frames] : videos) ASSERT_TRUE(ContentVideo::Write(content_.path(), path, frames)) << path;
    if (!baseEmitters.empty()) {
      EXPECT_EQ(files.count("data/particles/ParticleFiles.ini"), 0u) << "base emitters beside a list of the test's own";
      std::vector<EmitterPlan> plans;
      for (const std::string& type : baseEmitters) {
        EmitterPlan plan;
        plan.type = type;
        plans.push_back(plan);
      }
      WriteWholeFile(content_ / "data/particles/ContentWorld.dat", ParticleFile(7, plans));
      WriteWholeFile(content_ / "data/particles/ParticleFiles.ini",
                     "[Particle File 0]\r\nFilePath=data\\particles\\ContentWorld.dat\r\n");
    }
    std::filesystem::create_directories(content_ / "data/font");
    std::filesystem::copy_file(kDejaVu, content_ / "data/font/DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    // A world that brings its own font settings (in files) keeps them.
    if (files.count("data_i18n/EN/font/FontSettings.ini") == 0) {
      std::string fonts;
      for (const std::string& name : EngineFonts())
        fonts += "[" + name + "]\r\nFontName=DejaVuSans.ttf\r\nFontSize=20\r\n";
      WriteWholeFile(content_ / "data_i18n/EN/font/FontSettings.ini", fonts);
    }
    WriteWholeFile(content_ / "data_i18n/Languages.ini", "[Language 0]\r\nLanguage=EN\r\n");
    std::filesystem::create_directories(content_ / "data/sfx");
    std::filesystem::copy_file(SilentOggFolder() + "/silent.ogg", content_ / "data/sfx/silent.ogg",
                               std::filesystem::copy_options::overwrite_existing);
    std::string events;
    for (const std::string& name : sounds)
      events += "  <event name=\"" + name + "\" minVolume=\"1\" maxVolume=\"1\"" +
                (std::find(loopingSounds.begin(), loopingSounds.end(), name) != loopingSounds.end()
                     ? " looping=\"true\""
                     : "") +
                ">\n    <file name=\"f\" fileName=\"data\\sfx\\silent.ogg\" "
                "weight=\"1\" minVolume=\"1\" maxVolume=\"1\" fadeIn=\"0\"/>\n  </event>\n";
    WriteWholeFile(content_ / "data/sfx/eventDefinitions/GLOBAL.xml",
                   "<?xml version=\"1.0\"?>\n<events>\n" + events + "</events>\n");
    std::string world = "[Definition]\r\nnumberOfScreenSets=" + std::to_string(screenSets.size()) + "\r\n";
    for (size_t i = 0; i < screenSets.size(); ++i) {
      const TContentScreenSet& set = screenSets[i];
      world += "[ScreenSet " + std::to_string(i) + "]\r\nname=" + set.name + "\r\nfile=" + set.file + "\r\n";
      std::string levelIni = "[General]\r\nStartScreenSet=" + set.file + "\r\n";
      for (size_t k = 0; k < set.itemsToFind.size(); ++k)
        levelIni += "[ItemToFind " + std::to_string(k) + "]\r\nItemName=" + set.itemsToFind[k] + "\r\n";
      WriteWholeFile(content_ / ("data/levels/" + set.name + ".ini"), levelIni);
      if (set.fromSample) {
        std::string host = set.file;
        std::replace(host.begin(), host.end(), '\\', '/');
        std::filesystem::copy_file(std::string(ENGINE_SOURCE_DIR) + "/sample/" + host, content_ / host,
                                   std::filesystem::copy_options::overwrite_existing);
      } else {
        WriteScreenSet(set);
      }
    }
    WriteWholeFile(content_ / "data/WorldDefinition.ini", world);
    CurrentScreenSet = TLevelCoreStuff();
  }

  static TKeyWord KW(const std::string& key, int32_t id) { return TKeyWord{key, id}; }
  static bool Handles(const std::string& script, const std::string& procedure) {
    std::string lower = script;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("procedure " + procedure) != std::string::npos;
  }

  // The screen set through the engine's own writer: one location over the backdrop, the
  // items on a one-step path "still" over their pictures.
  void WriteScreenSet(const TContentScreenSet& set) {
    TLevelCoreStuff& level = CurrentScreenSet;
    level = TLevelCoreStuff();
    std::vector<std::string> pictures = {set.backdrop};
    for (const TContentItem& item : set.items)
      if (std::find(pictures.begin(), pictures.end(), item.picture) == pictures.end()) pictures.push_back(item.picture);
    level.nbVisuals = static_cast<int32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      std::string windows = pictures[i];
      std::replace(windows.begin(), windows.end(), '/', '\\');
      level.visual[i] = TVisualEntry{KW(i == 0 ? "Backdrop" : "Picture" + std::to_string(i), static_cast<int32_t>(i)),
                                     windows, false};
    }
    for (auto& column : level.backgroundLayer)
      for (TKeyWord& tile : column) tile = KW("", -1);
    level.nbLocations = 1;
    level.location[0].key = KW(set.location, 0);
    level.location[0].mainLayer = KW("Backdrop", 0);
    level.defaultLocation = KW(set.location, 0);
    level.currentLocation = 0;
    for (const TContentItem& plan : set.items) {
      TItemCoreStuff item;
      item.key = KW(plan.key, 0);
      item.location = KW(set.location, 0);
      item.specificCursor = plan.cursor;
      item.source.script.assign(plan.script.begin(), plan.script.end());
      item.source.size = static_cast<int32_t>(plan.script.size());
      item.handleEvent[EVT_ONPHOTO] = Handles(plan.script, "onphoto");
      item.handleEvent[EVT_ONVIGNETTECLOSED] = Handles(plan.script, "onvignetteclosed");
      item.handleEvent[EVT_ONPATHEND] = Handles(plan.script, "onpathend");
      item.XStart = item.X = plan.x / 1024.0f;
      item.YStart = item.Y = plan.y / 768.0f;
      item.ZoomStartX = item.ZoomStartY = 100.0f;
      item.SizeX = item.SizeY = 1.0f;
      item.displayMask = 3;
      item.Darkness = 255;
      item.Alpha = 1.0f;
      item.Red = item.Green = item.Blue = 255;
      item.layer = 1;
      item.zOrder = plan.zOrder;
      item.visible = plan.visible;
      item.active = true;
      item.nbAnimations = 1;
      const int32_t visual =
          static_cast<int32_t>(std::find(pictures.begin(), pictures.end(), plan.picture) - pictures.begin());
      TItemAnimation& still = item.animation[0];
      still.key = KW("still", 0);
      still.FrameVisual = KW("Picture" + std::to_string(visual), visual);
      still.m_CenterX = static_cast<float>(plan.width) / 2.0f;
      still.m_CenterY = static_cast<float>(plan.height) / 2.0f;
      still.FrameStart = still.FrameEnd = 0;
      still.CellWidth = plan.width;
      still.CellHeight = plan.height;
      item.currentAnimation = 0;
      item.currentFrame = 0;
      GiveStillPaths(item, plan.paths);
      if (item.handleEvent[EVT_ONPHOTO]) {
        still.m_BoundingHierarchyName = "hit";
        item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
        const TVec3 corner(static_cast<float>(plan.width), static_cast<float>(plan.height), 0.0f);
        item.m_BoundingHierarchy->setValue(
            "hit", new TBoundingHierarchy(new TBoundingBox(TVec3(0, 0, 0), corner, ""), "hit"));
      }
      level.item.push_back(std::move(item));
    }
    level.nbItems = static_cast<int32_t>(level.item.size());
    std::string host = set.file;
    std::replace(host.begin(), host.end(), '\\', '/');
    ASSERT_TRUE(SaveScreenSetToFile(content_ / host)) << set.file;
  }

  std::pair<int32_t, int32_t> savedScreen_{0, 0};
  std::pair<float, float> savedPicture_{0, 0};
};

// ---- hosts --------------------------------------------------------------------------
// A level object as the loading thread builds it: the factory row of the file, the
// profile's record of its slot, built on a helper thread and registered with the level
// manager under the file and the row's location. When the world entered a screen set of
// that file the level is already built, and the host takes it over.
template <class T>
class LevelHost {
 public:
  explicit LevelHost(const std::string& file) : file_(file) {
    for (const TLevelFactoryRow& row : LevelFactoryTable)
      if (ScreenSetFileNamePart(file) == row.File) location_ = row.Location, slot_ = row.RecordSlot;
    std::thread loader([this] { Levels().LoadLevelIntoRAM(file_); });
    loader.join();
    level_ = dynamic_cast<T*>(Levels().GetLevel(file_, location_));
  }
  ~LevelHost() { Destroy(); }
  LevelHost(const LevelHost&) = delete;
  LevelHost& operator=(const LevelHost&) = delete;

  T* Level() const { return level_; }
  T* operator->() const { return level_; }
  // The profile's record of the row's slot; null for a level without one.
  TBaseLevelSceneGraphSaveState* Record() const {
    TProfile* profile = GameEngine->ProfileEngine()->currProfile.get();
    return slot_ >= 0 && profile != nullptr ? profile->m_LevelSceneGraphSaveStateManager->GetSaveState(slot_) : nullptr;
  }
  // Uploads, raises the load event and enters the screen.
  void Enter() {
    Levels().LoadLevelIntoVRAM(file_);
    Levels().ProcessLevelLoadEvent(file_);
    if (level_ != nullptr) level_->OnScreenEnter();
  }
  void Exit() {
    if (level_ != nullptr) level_->OnScreenExit();
    Levels().ProcessLevelUnloadEvent(file_);
    Levels().UnloadLevelFromVRAM(file_);
  }
  // PrepDestroy, then the level manager frees the file's level objects.
  void Destroy() {
    if (level_ == nullptr || GameEngine == nullptr) return;
    level_->PrepDestroy();
    Levels().UnloadLevelFromRAM(file_);
    level_ = nullptr;
  }
  const std::string& Location() const { return location_; }

 private:
  static TLevelSceneGraphManager& Levels() { return *GameEngine->LevelSceneGraphManager(); }
  std::string file_;
  std::string location_;
  int32_t slot_ = -1;
  T* level_ = nullptr;
};

// A level file's close-ups: built through the vignette manager on a helper thread (as the
// loading thread does), uploaded on the main thread, opened through the script call
// LaunchVignette and closed through CloseVignette; released when the host goes.
class VignetteHost {
 public:
  explicit VignetteHost(const std::string& levelFile) : file_(levelFile) {
    std::thread loader([this] { Manager().LoadVignettesToRAM(file_); });
    loader.join();
    Manager().LoadVignettesToVRAM(file_);
  }
  // One kind that no screen set hosts, built and uploaded the same way.
  explicit VignetteHost(int32_t kind) : kind_(kind) {
    std::thread loader([this] { Manager().AddVignette(kind_); });
    loader.join();
    if (TVignette* vignette = Manager().GetVignette(kind_)) vignette->LoadToVRAM();
  }
  ~VignetteHost() {
    if (GameEngine == nullptr) return;
    if (kind_ >= 0) {
      if (TVignette* vignette = Manager().GetVignette(kind_)) vignette->UnloadFromVRAM();
      Manager().RemoveVignette(kind_);
      return;
    }
    Manager().UnloadVignettesFromVRAM(file_);
    Manager().UnloadVignettesFromRAM(file_);
  }
  VignetteHost(const VignetteHost&) = delete;
  VignetteHost& operator=(const VignetteHost&) = delete;

  TVignette* Get(const std::string& name) const { return Manager().GetVignette(Manager().ConvertVignetteStringToType(name)); }
  template <class V>
  V* As(const std::string& name) const {
    return dynamic_cast<V*>(Get(name));
  }
  // opener: an item's key, or "SCENEGRAPH" for the level.
  void Open(const std::string& name, const std::string& opener = "SCENEGRAPH") { LaunchVignette(name, opener); }
  void Close(const std::string& name) { CloseVignette(name); }
  bool IsOpen(const std::string& name) const {
    return Manager().IsVignetteOpen(Manager().ConvertVignetteStringToType(name));
  }

 private:
  static TVignetteManager& Manager() { return *dynamic_cast<TVignetteManager*>(GameEngine->VignetteManager()); }
  std::string file_;
  int32_t kind_ = -1;
};

// ---- use-with ---------------------------------------------------------------------------
// The held items a use-with test tries on a target: the right tool, the developer's
// "debug" item (which every tool check accepts), nothing, and another item.
// The sample's English labels and label files, loaded for as long as the object lives (the
// content root is the sample's meanwhile): HasText(key, file) says whether the player would
// read a text rather than the key itself.
class SampleLabels {
 public:
  SampleLabels() : root_(ContentRoot()) {
    SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
    InitializeLanguages();
    CurrentLanguageCode = "EN";
    InitializeLocalizationEngine();
  }
  ~SampleLabels() {
    UnInitializeLocalizationEngine();
    UninitializeLanguages();
    SetContentRoot(root_);
  }
  SampleLabels(const SampleLabels&) = delete;
  SampleLabels& operator=(const SampleLabels&) = delete;
  static bool HasText(const std::string& key, const std::string& file = "") {
    return GetLabel(key, file) != AnsiToWide(key);
  }

 private:
  std::string root_;
};

struct TItemUse {
  const char* name;  // the row's name in messages
  std::string held;  // what the OnPhoto procedure gets as Held
  bool accepted;     // whether the target takes it as the tool
};
inline std::vector<TItemUse> ItemUseTable(const std::string& tool, const std::string& other = "TOOL_Other") {
  return {{"tool", tool, true}, {"debug", "debug", true}, {"none", "", false}, {"other", other, false}};
}

}  // namespace content_test
