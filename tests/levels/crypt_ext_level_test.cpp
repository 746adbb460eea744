// The crypt exterior in the content harness: the explosion clip breaks the door at its
// eighth picture (items and backdrop) and starts the debris at its eleventh; leaving
// before the eighth leaves the door locked; without the clip both steps come at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "content/content_world.h"
#include "core/records/periphery_records.h"
#include "levels/crypt_ext_level.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/particle_file_builder.h"
#include "script/api/item_state_api.h"
#include "services/video.h"
#include "services/video_scene_node.h"

namespace content_test::crypt_ext_level_test {
namespace {

// Plays the crypt door's explosion in a one-screen world made of declared art, a clip and a
// particle file. A test calls a script function on the level, steps the clock until the clip
// reaches a given picture, and compares the item flags, the backdrop's key and the number of
// running emitters. EnterLocked comes first in each test, because it sets up the locked state
// against which Broken and StillLocked are judged. The fixture's video table decides the path:
// with the clip in it the steps follow the picture number, and with the table cleared they happen
// inside the call.
const char* const kClip = "data/Videos/CryptDoorExplode_alpha.mov";
// Each name becomes one emitter plan in the particle file, and the first test expects one emitter
// group for each.
const char* const kEmitterNames[] = {"CryptDoorExplode_HazeHole", "CryptDoorExplode_Debris01",
                                     "CryptDoorExplode_Debris02", "CryptDoorExplode_Debris03",
                                     "CryptDoorExplode_HazeMain"};
// Off while the door is whole and on once it is broken; CRECT_DoorLocked goes the other way.
const char* const kBrokenItems[] = {"AMB_DLeftColumn", "AMB_DRightColumn", "TRANS_DoorToCryptInt", "TOOL_SDRamHead"};

// A null node counts as not playing, so the tests can ask before the clip was ever started and
// after the screen was left.
bool Playing(TVideoSceneNode* node) { return node != nullptr && node->Video()->IsPlaying(); }

class CryptWorld : public ContentWorld {
 protected:
  CryptWorld() {
    art.Declare("data/Art/levels/crypt_door.jpg", 1024, 768);
    art.Declare("data/Art/levels/crypt_broken.jpg", 1024, 768);
    art.Declare("data/Art/levels/crypt_item.png", 64, 64);
    videos = {{kClip, 16}};
    // The five base emitters, each under its own name.
    std::vector<EmitterPlan> plans;
    for (const char* name : kEmitterNames) {
      EmitterPlan plan;
      plan.type = name;
      plans.push_back(plan);
    }
    files["data/particles/Crypt.dat"] = ParticleFile(7, plans);
    // The index spells the path with backslashes, while the file table's key has forward slashes;
    // both must lead to the same file.
    files["data/particles/ParticleFiles.ini"] = "[Particle File 0]\r\nFilePath=data\\particles\\Crypt.dat\r\n";
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"CRYPTEXT", "data\\CryptExt.level", "data\\Art\\levels\\crypt_door.jpg", {}, "DOOR", {}};
    for (const char* key : kBrokenItems)
      set.items.push_back({key, "data\\Art\\levels\\crypt_item.png", 64, 64, 300, 300, idle, false});
    set.items.push_back({"CRECT_DoorLocked", "data\\Art\\levels\\crypt_item.png", 64, 64, 500, 300, idle, true});
    // A second backdrop picture, named as the level asks for it after the test enters.
    set.items.push_back({"AMB_BrokenPicture", "data\\Art\\levels\\crypt_broken.jpg", 64, 64, 10, 10, idle, false});
    screenSets = {set};
  }

  // Null when the current level is of another type, which is why the tests assert on the result
  // before using it.
  TCryptExtLevel* Crypt() {
    return dynamic_cast<TCryptExtLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  // Enters the door's screen; the broken picture's visual is renamed "BG_Broken" and the
  // broken-door items are switched off, as the screen set's data holds them.
  TCryptExtLevel* EnterLocked() {
    Enter("CRYPTEXT", false);
    // Runs after Enter, which fills the visuals. The picture is found by its file name because its
    // key is the very thing being replaced; the level later asks for the backdrop by the new key.
    for (int32_t v = 0; v < CurrentScreenSet.nbVisuals; ++v)
      if (CurrentScreenSet.visual[static_cast<size_t>(v)].filename.find("crypt_broken") != std::string::npos)
        CurrentScreenSet.visual[static_cast<size_t>(v)].key.key = "BG_Broken";
    for (const char* key : kBrokenItems) SetItemActiveVisible(key, false);
    SetItemActiveVisible("CRECT_DoorLocked", true);
    return Crypt();
  }
  // The key of the first location's main layer: "Backdrop" while the door is whole, "BG_Broken"
  // after the explosion.
  std::string Backdrop() const { return CurrentScreenSet.location[0].mainLayer.key; }
  // True only when the whole change has happened: each broken item active and visible, the locked
  // area neither, and the backdrop swapped.
  bool Broken() {
    for (const char* key : kBrokenItems)
      if (!Item(key).active || !Item(key).visible) return false;
    return !Item("CRECT_DoorLocked").active && !Item("CRECT_DoorLocked").visible && Backdrop() == "BG_Broken";
  }
  // Not the negation of Broken: a half-done change, such as the items on but the old backdrop
  // still up, fails both.
  bool StillLocked() {
    for (const char* key : kBrokenItems)
      if (Item(key).active || Item(key).visible) return false;
    return Item("CRECT_DoorLocked").active && Item("CRECT_DoorLocked").visible && Backdrop() == "Backdrop";
  }
  // Counts emitters and not groups, going through every group the level holds.
  int RunningEmitters(TCryptExtLevel* crypt) {
    int running = 0;
    for (int32_t g = 0; g < crypt->m_emitters->GetNumParticleEmitterGroups(); ++g)
      for (TParticleEmitter* e : crypt->m_emitters->GetParticleEmitterGroup(g)->m_ParticleEmitters)
        if (e->m_IsRunning) ++running;
    return running;
  }
  // Steps frames until the clip shows picture `frame` or stops (its reader runs in real time).
  void StepToFrame(TCryptExtLevel* crypt, int frame) {
    // The limit is in real time, so a stalled clip ends in a failed check after 20 seconds and not
    // in an endless loop. Playing comes first in the condition, which keeps a null node from being
    // used. The picture number may jump, so the loop ends at the first number that is at least
    // `frame`.
    const auto start = std::chrono::steady_clock::now();
    while (Playing(crypt->m_ExplosionVideo) && crypt->m_ExplosionVideo->Video()->CurrentFrame() < frame &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      // The frame moves the game's clock, and the sleep gives the clip's reader real time to
      // deliver the next picture.
      ContentClock::Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static void Call(TCryptExtLevel* crypt, const std::string& name) {
    // Non-empty at first, so that an untouched result fails the check.
    std::string result = "x";
    crypt->CallFunction(name, "", result);
    EXPECT_EQ(result, "");
  }
};

TEST_F(CryptWorld, TheClipBreaksTheDoorAtItsEighthPictureAndStartsTheDebrisAtItsEleventh) {
  TCryptExtLevel* crypt = EnterLocked();
  ASSERT_NE(crypt, nullptr);
  ASSERT_EQ(crypt->m_emitters->GetNumParticleEmitterGroups(), 5) << Log();
  for (int32_t g = 0; g < 5; ++g) {
    const TParticleEmitterGroup* group = crypt->m_emitters->GetParticleEmitterGroup(g);
    EXPECT_TRUE(group->m_RenderAboveSceneNode);
    EXPECT_TRUE(group->m_NodeInheritAlpha);
  }
  EXPECT_FLOAT_EQ(crypt->m_emitters->GetParticleEmitterGroup(0)->m_EmitterPositionOffset.m_X, 537);
  EXPECT_FLOAT_EQ(crypt->m_emitters->GetParticleEmitterGroup(1)->m_EmitterPositionOffset.m_Y, -58);
  // The emitters are loaded with the level but must stay still until the clip calls for them.
  EXPECT_EQ(RunningEmitters(crypt), 0);
  EXPECT_TRUE(StillLocked());

  // Written in mixed case here and in capitals in the other tests: the level must accept both.
  Call(crypt, "startExplosionVideo");
  ASSERT_TRUE(Playing(crypt->m_ExplosionVideo));
  StepToFrame(crypt, TCryptExtLevel::kScreenFullFrame - 1);
  ASSERT_TRUE(Playing(crypt->m_ExplosionVideo));
  // The clip runs in real time and may already have passed the threshold when the loop returns.
  // The locked state is therefore checked only while the picture number is still below it;
  // otherwise a slow machine would fail the test.
  if (crypt->m_ExplosionVideo->Video()->CurrentFrame() < TCryptExtLevel::kScreenFullFrame) {
    EXPECT_TRUE(StillLocked()) << "nothing before the eighth picture";
  }
  StepToFrame(crypt, TCryptExtLevel::kScreenFullFrame);
  EXPECT_TRUE(Broken());
  EXPECT_EQ(RunningEmitters(crypt), 0) << "the debris waits for the eleventh picture";
  StepToFrame(crypt, TCryptExtLevel::kEmitterStartFrame);
  EXPECT_EQ(RunningEmitters(crypt), 5);
  crypt->OnScreenExit();
  EXPECT_FALSE(Playing(crypt->m_ExplosionVideo));
  // The path without a clip also ends with a broken door and five running emitters, so the clean
  // log shows that this result came from the clip.
  EXPECT_EQ(LogCount("could not be played"), 0);
}

TEST_F(CryptWorld, LeavingBeforeTheEighthPictureLeavesTheDoorLocked) {
  TCryptExtLevel* crypt = EnterLocked();
  ASSERT_NE(crypt, nullptr);
  Call(crypt, "STARTEXPLOSIONVIDEO");
  ASSERT_TRUE(Playing(crypt->m_ExplosionVideo));
  crypt->OnScreenExit();
  EXPECT_FALSE(Playing(crypt->m_ExplosionVideo));
  // A second more of game time after leaving: no step of the explosion may arrive late.
  ContentClock::Step(1000);
  EXPECT_TRUE(StillLocked());
  EXPECT_EQ(RunningEmitters(crypt), 0);
}

TEST_F(CryptWorld, OtherNamesGoToTheBaseAndTheRecordIsTheProfiles) {
  TCryptExtLevel* crypt = EnterLocked();
  ASSERT_NE(crypt, nullptr);
  // Compares addresses: the level must work on the profile's own record.
  EXPECT_EQ(crypt->SaveState(),
            dynamic_cast<TCryptExtLevelSaveState*>(
                Profile().m_LevelSceneGraphSaveStateManager->GetSaveState(ECryptExt)));
  // Only the beginning of the real name, so it must not start the clip.
  Call(crypt, "STARTEXPLOSION");
  EXPECT_FALSE(Playing(crypt->m_ExplosionVideo));
  EXPECT_TRUE(StillLocked());
}

class CryptWorldWithoutClip : public CryptWorld {
 protected:
  // The base constructor has already described the whole world; only the clip is taken out again.
  CryptWorldWithoutClip() { videos.clear(); }
};

TEST_F(CryptWorldWithoutClip, AMissingClipBreaksTheDoorAndStartsTheDebrisAtOnce) {
  TCryptExtLevel* crypt = EnterLocked();
  ASSERT_NE(crypt, nullptr);
  Call(crypt, "STARTEXPLOSIONVIDEO");
  // No clock step lies between the call and these checks, so both steps must be finished when the
  // call returns.
  EXPECT_TRUE(Broken());
  EXPECT_EQ(RunningEmitters(crypt), 5);
  EXPECT_EQ(LogCount("CryptDoorExplode_alpha.mov could not be played"), 1) << Log();
}

}  // namespace
}  // namespace content_test::crypt_ext_level_test
