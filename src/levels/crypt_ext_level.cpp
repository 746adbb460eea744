/*
 * Plays the explosion clip over the crypt door and ties the scene change to its frames. The
 * constructor hangs the clip and the emitters under one foreground root and registers two frame
 * listeners. The script command starts the clip, frame 8 then runs OnExplosionScreenFull and frame
 * 11 OnEmitterStart. If the clip does not start, ExecuteFunction calls both itself in the same
 * order.
 */
#include "levels/crypt_ext_level.h"

#include "levels/level_factory.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/visuals_api.h"
#include "core/screen_set.h"
#include "services/video.h"
#include "services/video_scene_node.h"

namespace {

constexpr int32_t kForeground = 2;

// The name serves both as the base emitter to clone and as the clone's own name; x and y become
// its offset.
struct TEmitterPlace {
  const char* name;
  float x, y;
};

// Each cloned from the base emitter of its own name, in this order.
constexpr TEmitterPlace kEmitters[] = {
    {"CryptDoorExplode_HazeHole", 537, 74},  {"CryptDoorExplode_Debris01", 510, -58},
    {"CryptDoorExplode_Debris02", 554, -27}, {"CryptDoorExplode_Debris03", 513, 9},
    {"CryptDoorExplode_HazeMain", 523, 17},
};

}  // namespace

// m_SaveState may point into m_PrivateSaveState, so the private record has to stay declared first.
TCryptExtLevel::TCryptExtLevel(TCryptExtLevelSaveState* record)
    : TBaseLevelSceneGraph("DOOR", ECryptExt),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TCryptExtLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_Root = new TBaseSceneNode();
  AddNode(1, m_Root, kForeground);
  m_ExplosionVideo = new TVideoSceneNode("data\\Videos\\CryptDoorExplode_alpha.mov", "");
  m_ExplosionVideo->Transform()->m_Scale = TVec3(4, 4, 1);
  m_ExplosionVideo->Video()->m_AlphaSupport = true;
  m_ExplosionVideo->Video()->m_HasAlpha = true;
  m_Root->AddChild(m_ExplosionVideo, true);
  m_emitters = new TBaseSceneNode();
  m_Root->AddChild(m_emitters, true);
  for (const TEmitterPlace& e : kEmitters) {
    const TVec3 offset(e.x, e.y, 0);
    m_emitters->AddParticleEmitter(e.name, e.name, &offset, true, true, false);
  }
  // Registered once here, not at each start, so playing the clip again does not add a second pair.
  m_ExplosionVideo->Video()->AddFrameListener(kScreenFullFrame, [this] { OnExplosionScreenFull(); });
  m_ExplosionVideo->Video()->AddFrameListener(kEmitterStartFrame, [this] { OnEmitterStart(); });
}

TCryptExtLevel::~TCryptExtLevel() { m_ExplosionVideo->Stop(); }

void TCryptExtLevel::OnScreenExit() { m_ExplosionVideo->Stop(); }

void TCryptExtLevel::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                     std::string& result) {
  result.clear();
  if (UpperCaseAscii(functionName) == "STARTEXPLOSIONVIDEO") {
    m_ExplosionVideo->Play();
    // Without playback neither frame would come, and the listeners would not run.
    if (!m_ExplosionVideo->Video()->IsPlaying()) {
      // Without its clip the door must still open: both steps at once.
      LogError("Level video " + m_ExplosionVideo->Video()->VideoFileName() +
               " could not be played: the door breaks at once");
      OnExplosionScreenFull();
      OnEmitterStart();
    }
    return;
  }
  TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

// Each call sets a fixed state instead of toggling one, so the order among them carries no
// meaning.
void TCryptExtLevel::OnExplosionScreenFull() {
  for (const char* item : {"AMB_DLeftColumn", "AMB_DRightColumn", "TRANS_DoorToCryptInt"})
    SetItemActiveVisible(item, true);
  SetItemActiveVisible("CRECT_DoorLocked", false);
  SetItemActiveVisible("TOOL_SDRamHead", true);
  SetMaingroundBackgroundImage(CurrentScreenSet.currentLocation, "BG_Broken");
}

// Started through the parent node, so no pointers to the single emitters are kept.
void TCryptExtLevel::OnEmitterStart() { m_emitters->StartParticleEmitterGroup(-1); }
