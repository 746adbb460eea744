/*
 * Runs the beast's two videos and opens the exits once it has gone. Entering the screen picks one
 * of three courses from the saved record and the beacon variable: open the exits, play the
 * retreat, or play the loop with its sound. The retreat's stop callback does the opening, and the
 * saved flag makes later visits do it directly.
 */
#include "levels/art_alley_beast_level.h"

#include "levels/level_factory.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/video.h"
#include "services/video_scene_node.h"

namespace {

constexpr const char* kShadowLoop = "SFX_ShadowLoop";
constexpr const char* kBeast = "CRECT_SmogMonster";
constexpr int32_t kMainGround = 1;

// A quarter-size video with alpha under the parent, shown at full size.
TVideoSceneNode* AddVideo(TBaseSceneNode* parent, const std::string& file) {
  auto* node = new TVideoSceneNode(file, "");
  node->Transform()->m_Position = TVec3(139, 0, 0);
  node->Transform()->m_Scale = TVec3(4, 4, 1);
  node->Video()->m_HoldForFirstFrame = true;
  node->Video()->m_AlphaSupport = true;
  parent->AddChild(node, true);
  return node;
}

// A video that cannot play has already delivered its stop callback; the log says why.
void PlayVideo(TVideoSceneNode* node) {
  node->Play();
  if (!node->Video()->IsPlaying()) LogError("Level video " + node->Video()->VideoFileName() + " could not be played");
}

// Freeing the level must not run its game effects: the callback goes before the stop.
void StopWithoutCallback(TVideoSceneNode* node) {
  if (node == nullptr) return;
  // The callback captures the level, and for the retreat it would open the exits, so it is cleared
  // while the stop can still fire it.
  node->Video()->SetOnStopCallbackFunction(nullptr);
  node->Stop();
}

void OpenExits() {
  SetItemActiveVisible("TRANS_ExteriorToTheaterAlley", true);
  SetItemActiveVisible("TRANS_ToCryptExt", true);
  SetItemActiveVisible(kBeast, false);
}

}  // namespace

// The private record is initialised before m_SaveState, which may point into it; the member order
// in the class has to stay that way.
TArtAlleyBeastLevel::TArtAlleyBeastLevel(TArtAlleyBeastLevelSaveState* record)
    : TBaseLevelSceneGraph("EXTERIOR", EArtAlleyBeast),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TArtAlleyBeastLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(10, m_Root, kMainGround);
  m_SmokeLoopVideo = AddVideo(m_Root, "data\\Videos\\SmokeBeastLoop_QtrAlpha.mov");
  m_SmokeLoopVideo->Video()->m_doLoop = true;
  m_SmokeExitVideo = AddVideo(m_Root, "data\\Videos\\SmokeBeastExit_QtrAlpha.mov");
  m_SmokeExitVideo->Video()->SetOnStopCallbackFunction([this] { OnSmokeExitStop(); });
}

TArtAlleyBeastLevel::~TArtAlleyBeastLevel() {
  StopWithoutCallback(m_SmokeLoopVideo);
  StopWithoutCallback(m_SmokeExitVideo);
}

void TArtAlleyBeastLevel::OnScreenEnter() {
  // If the retreat is still running from the earlier visit, its own callback will open the exits,
  // so nothing is done here.
  if (m_SaveState->m_ExitVideoPlayed) {
    // The retreat was started on an earlier visit; a quit before its end must not leave
    // the exits shut.
    if (!m_SmokeExitVideo->Video()->IsPlaying()) OpenExits();
    return;
  }
  if (GetGlobalFriendlyValue("G_Beacon2Done") == 1.0f) {
    SetItemActiveVisible(kBeast, false);
    PlaySoundEvent("SFX_ShadowRecede");
    // Set before playing, so the flag means the retreat was started, not that it finished.
    m_SaveState->m_ExitVideoPlayed = true;
    PlayVideo(m_SmokeExitVideo);
    return;
  }
  PlaySoundEvent(kShadowLoop);
  PlayVideo(m_SmokeLoopVideo);
}

// The loop and its sound stop with the screen, but a running retreat is left to reach its
// callback.
void TArtAlleyBeastLevel::OnScreenExit() {
  StopSoundEvent(kShadowLoop);
  m_SmokeLoopVideo->Stop();
}

void TArtAlleyBeastLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                          std::string& result) {
  result.clear();
  // The name is matched in any letter case; other functions go on to the base class.
  if (UpperCaseAscii(functionName) == "TEMP_STOP_BEAST") {
    m_SmokeLoopVideo->Stop();
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

void TArtAlleyBeastLevel::OnSmokeExitStop() { OpenExits(); }
