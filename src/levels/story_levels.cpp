#include "levels/story_levels.h"

#include <cmath>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "levels/level_factory.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/video.h"
#include "services/video_scene_node.h"
#include "vignettes/vignette_manager.h"

namespace {

// A video node under the parent at the position, with no separate sound.
TVideoSceneNode* AddVideo(TBaseSceneNode* parent, const std::string& file, float x, float y) {
  auto* node = new TVideoSceneNode(file, "");
  node->Transform()->Position() = TVec3(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

// A video that cannot play has already delivered its stop callback; the log says why.
void PlayVideo(TVideoSceneNode* node) {
  node->Play();
  if (!node->Video()->IsPlaying()) LogError("Level video " + node->Video()->VideoFileName() + " could not be played");
}

// Freeing a level must not run its game effects: the callbacks go before the videos stop.
void StopWithoutCallback(TVideoSceneNode* node) {
  if (node == nullptr) return;
  node->Video()->SetOnStopCallbackFunction(nullptr);
  node->Stop();
}

bool IsKiteVignetteOpen() {
  TGameEngine* engine = PublishedGameEngine();
  auto* vignettes = engine != nullptr ? dynamic_cast<TVignetteManager*>(engine->VignetteManager()) : nullptr;
  return vignettes != nullptr && vignettes->IsVignetteOpen(EKite);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The room

TDozidazisRoomLevel::TDozidazisRoomLevel(TDozidazisRoomLevelSaveState* record)
    : TBaseLevelSceneGraph("MAP_ROOM", EDozidaziRoom),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TDozidazisRoomLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {}

TDozidazisRoomLevel::~TDozidazisRoomLevel() = default;

void TDozidazisRoomLevel::Update(TMatrixStack& matrixStack, float dt) { TBaseLevelSceneGraph::Update(matrixStack, dt); }

// ---------------------------------------------------------------------------------------
// The kite boy

namespace {
const char* const kEyeSound = "SFX_EyeTrack";
constexpr float kEyeFadeMs = 300.0f;
constexpr float kStillDelayMs = 100.0f;
constexpr float kPupilReach = 8.0f;
}  // namespace

TKiteBoyLevel::TKiteBoyLevel(TKiteBoySaveState* record)
    : TBaseLevelSceneGraph("BOY", EKiteBoy),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TKiteBoyLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  m_Root->SetName("EyeRoot");
  AddNode(5, m_Root, 1);
  auto pupil = [this](float x, float y) {
    auto* node = new TSceneNode("Pupil", "DATA\\ART\\Chapter2\\Library_boy\\pupil.png", false, true);
    node->SetAnchorToImageCenter();
    node->Transform()->Position() = TVec3(x, y, 0);
    m_Root->AddChild(node, true);
    return node;
  };
  m_LeftPupil = pupil(167, 257);
  m_RightPupil = pupil(319, 259);
  m_LeftPupilTrackMouseAnim =
      std::make_unique<TTrackMouseAnim>(m_LeftPupil, m_LeftPupil->Transform()->Position(), kPupilReach);
  m_RightPupilTrackMouseAnim =
      std::make_unique<TTrackMouseAnim>(m_RightPupil, m_RightPupil->Transform()->Position(), kPupilReach);
  m_isTracking = false;
  m_trackDelay = std::make_unique<TDelayAnim>(false, kStillDelayMs, [this] { OnMouseMoveStop(); });
}

TKiteBoyLevel::~TKiteBoyLevel() {
  // A running delay would call OnMouseMoveStop as it is freed.
  m_trackDelay->ClearOnStopAnimationListeners(true);
  m_trackDelay.reset();
  m_LeftPupilTrackMouseAnim.reset();
  m_RightPupilTrackMouseAnim.reset();
}

void TKiteBoyLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  if (GetGlobalFriendlyValue("G_KiteHasFlown") == 1.0f) {
    // The kite has flown and the eyes are gone.
    m_Root->Transform()->SetVisible(false);
    return;
  }
  m_LeftPupilTrackMouseAnim->StartAnimation();
  m_RightPupilTrackMouseAnim->StartAnimation();
  PlaySoundEvent(kEyeSound);
  SetSoundEventVolume(kEyeSound, 0.0f);
}

void TKiteBoyLevel::OnUpdate(float dt) {
  TBaseLevelSceneGraph::OnUpdate(dt);
  if (HasMouseMoved()) {
    if (!m_isTracking) {
      SetSoundEventVolumeWithFade(kEyeSound, 1.0f, kEyeFadeMs);
      m_isTracking = true;
    } else {
      // Runs out 100 ms after the last movement.
      m_trackDelay->m_TimeLeft = kStillDelayMs;
      m_trackDelay->StartAnimation();
    }
  }
  if (IsKiteVignetteOpen()) SetSoundEventVolume(kEyeSound, 0.0f);
}

void TKiteBoyLevel::OnMouseMoveStop() {
  SetSoundEventVolumeWithFade(kEyeSound, 0.0f, kEyeFadeMs);
  m_isTracking = false;
  m_trackDelay->StopAnimation();
}

void TKiteBoyLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  StopSoundEvent(kEyeSound);
  m_LeftPupilTrackMouseAnim->StopAnimation();
  m_RightPupilTrackMouseAnim->StopAnimation();
}

// ---------------------------------------------------------------------------------------
// The book bridge

TLBookBridgeLevel::TLBookBridgeLevel(TLBookBridgeSaveState* record)
    : TBaseLevelSceneGraph("BOOK_BRIDGE", ELBookBridge),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TLBookBridgeLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(11, m_Root, 1);
  m_BridgeBuildVideo = AddVideo(m_Root, "data\\Videos\\BookBridge_enter_x264.mp4", 0, 0);
  m_BridgeBuildVideo->Video()->SetOnStopCallbackFunction([this] { OnBridgeEnterStop(); });
  m_BridgeLoopVideo = AddVideo(m_Root, "data\\Videos\\BookBridge_loop_x264.mp4", 332, 252);
  m_BridgeLoopVideo->Video()->m_doLoop = true;
  m_BridgeLoopVideo->Video()->m_HoldForFirstFrame = true;
}

TLBookBridgeLevel::~TLBookBridgeLevel() {
  // The layers free the nodes, and a freed video stops: without its callback.
  StopWithoutCallback(m_BridgeBuildVideo);
  StopWithoutCallback(m_BridgeLoopVideo);
}

void TLBookBridgeLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                        std::string& result) {
  result.clear();
  if (UpperCaseAscii(functionName) != "STARTBUILDVIDEO") {
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
    return;
  }
  PlayVideo(m_BridgeBuildVideo);
  m_SaveState->m_BridgeCreated = true;
  SetGlobalFriendlyValue("G_BookBridgeDone", 1.0f);
  PlaySoundEvent("SFX_BridgeAppear");
}

void TLBookBridgeLevel::OnBridgeEnterStop() {
  PlaySoundEvent("SFX_BookFloating");
  PlayVideo(m_BridgeLoopVideo);
}

void TLBookBridgeLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  if (!m_SaveState->m_BridgeCreated) return;
  PlaySoundEvent("SFX_BookFloating");
  PlayVideo(m_BridgeLoopVideo);
}

void TLBookBridgeLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  // The videos first: stopping the build video runs OnBridgeEnterStop, whose floating
  // sound must not outlive the screen.
  m_BridgeBuildVideo->Stop();
  m_BridgeLoopVideo->Stop();
  StopSoundEvent("SFX_BookFloating");
}

// ---------------------------------------------------------------------------------------
// The kite string

TLibraryAlleyRope::TLibraryAlleyRope()
    : TSceneNode("rope", "DATA\\ART\\Chapter2\\Library_nav_scene\\AMB_KiteStringNPScale.png", true, true) {
  Transform()->Anchor() = TVec3(static_cast<float>(GetCurrentVisualWidth()) / 2.0f,
                                static_cast<float>(GetCurrentVisualHeight()), 0);
  m_Smoothed = true;
  Transform()->m_Alpha = 0.8f;
}

void TLibraryAlleyRope::OnUpdate(float frameTime) {
  TSceneNode::OnUpdate(frameTime);
  if (!IsItemActive("AMB_Boy") || !IsItemActive("AMB_Kite")) return;
  // The items' places are fractions of the design screen, whatever the display size.
  const TVec3 boy(GetItemCurrentX("AMB_Boy") * 1024.0f, GetItemCurrentY("AMB_Boy") * 768.0f, 0);
  const TVec3 kite(GetItemCurrentX("AMB_Kite") * 1024.0f, GetItemCurrentY("AMB_Kite") * 768.0f, 0);
  const TVec3 d(kite.m_X - boy.m_X, kite.m_Y - boy.m_Y, 0);
  Transform()->Position() = boy;
  Transform()->Align(d);
  const int32_t height = GetCurrentVisualHeight();
  if (height <= 0) {
    if (!m_LoggedNoHeight) LogError("Kite string: its picture has no height; the string is not drawn");
    m_LoggedNoHeight = true;
    Transform()->Scale().m_Y = 0.0f;
    return;
  }
  Transform()->Scale().m_Y = std::sqrt(d.m_X * d.m_X + d.m_Y * d.m_Y) / static_cast<float>(height);
}

// ---------------------------------------------------------------------------------------
// The library alley

namespace {
const char* const kShadowLoop = "SFX_ShadowLoop";
}

TLibraryAlleyLevel::TLibraryAlleyLevel(TLibraryAlleyLevelSaveState* record)
    : TBaseLevelSceneGraph("ALLEY", ELibraryAlley),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TLibraryAlleyLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(2, m_Root, 1);
  m_SmokeEntranceVideo = AddVideo(m_Root, "data\\Videos\\c2_BlockingSmokeEntrance_x264.mp4", 208, 343);
  m_SmokeEntranceVideo->Video()->SetOnStopCallbackFunction([this] { OnSmokeEnterStop(); });
  m_SmokeLoopVideo = AddVideo(m_Root, "data\\Videos\\c2_BlockingSmokeCycle_x264.mp4", 208, 343);
  m_SmokeLoopVideo->Video()->m_doLoop = true;
  m_SmokeLoopVideo->Video()->m_HoldForFirstFrame = true;
  m_SmokeExitVideo = AddVideo(m_Root, "data\\Videos\\c2_BlockingSmokeExit_x264.mp4", 207, 346);
  m_SmokeExitVideo->Video()->SetOnStopCallbackFunction([this] { OnSmokeExitStop(); });
  m_rope = new TLibraryAlleyRope();
  AddNode(0, m_rope, 1);
}

TLibraryAlleyLevel::~TLibraryAlleyLevel() {
  StopWithoutCallback(m_SmokeEntranceVideo);
  StopWithoutCallback(m_SmokeLoopVideo);
  StopWithoutCallback(m_SmokeExitVideo);
}

void TLibraryAlleyLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                         std::string& result) {
  result.clear();
  if (UpperCaseAscii(functionName) != "STARTENTRANCEVIDEO") {
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
    return;
  }
  PlaySoundEvent("SFX_ShadowAppear");
  PlayVideo(m_SmokeEntranceVideo);
  m_SaveState->m_SmokeEntered = true;
  IncMusicLayer();
}

void TLibraryAlleyLevel::OnSmokeEnterStop() {
  PlaySoundEvent(kShadowLoop);
  SetItemActiveVisible("RavenAlley1", true);
  PlayVideo(m_SmokeLoopVideo);
}

void TLibraryAlleyLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  if (m_SaveState->m_SmokeExitPlayed && !m_SmokeExitApplied) {
    // The retreat was played by a level object freed before it ended: the passage opens
    // now, without a sound.
    OnSmokeExitStop();
  }
  if (!m_SaveState->m_SmokeEntered) return;
  const float beaconLit = GetGlobalFriendlyValue("FirstBeaconLit");
  if (beaconLit == 0.0f) {
    PlaySoundEvent(kShadowLoop);
    PlayVideo(m_SmokeLoopVideo);
  } else if (beaconLit == 1.0f && !m_SaveState->m_SmokeExitPlayed) {
    m_SaveState->m_SmokeExitPlayed = true;
    PlaySoundEvent("SFX_ShadowRecede");
    PlayVideo(m_SmokeExitVideo);
    DecMusicLayer();
  }
}

void TLibraryAlleyLevel::OnSmokeExitStop() {
  m_SmokeExitApplied = true;
  SetItemActiveVisible("CRECT_SmokeBeast", false);
  SetItemPath("TRANS_AlleyToBoy", "Active");
}

void TLibraryAlleyLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  // The videos first: stopping the entrance video runs OnSmokeEnterStop, whose loop
  // sound must not outlive the screen. The retreat plays on.
  m_SmokeEntranceVideo->Stop();
  m_SmokeLoopVideo->Stop();
  StopSoundEvent(kShadowLoop);
}
