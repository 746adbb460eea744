// The attic above the children's room in a small real world: the lamplighter sketch (or
// "debug") placed on the floor, the lamp or the hatch plays its clip, then the lamp shows
// lit, motes and moths fly and the attic counts as done; any other click on the hatch
// leaves for the children's room. A placed lamp rebuilt on a helper thread owes its step,
// value and emitters to the first open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "content/content_world.h"
#include "core/records/closeups_three_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/particle_file_builder.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/transform.h"
#include "script/api/script_variables_api.h"
#include "services/glints.h"
#include "services/video_scene_node.h"
#include "vignettes/attic_lamp.h"

namespace content_test::attic_lamp_test {
namespace {

const char* const kFile = "data\\CRAttic.level";
const char* const kClip = "data/Videos/lamplighter.mp4";
const char* const kSketch = "TOOL_TFLampSketch";
const char* const kTask = "TASK_LIGHT_UP_CHILDRENS_ROOM";
const char* const kStep = "USE_LAMPLIGHTER";
const char* const kValue = "G_CRAtticCompleted";

// Points of the attic: the floor clear of the lamp and the hatch, the lamp, the hatch.
struct TSpot {
  const char* name;
  int x, y;
};
constexpr TSpot kFloor{"floor", 800, 150};
constexpr TSpot kLamp{"lamp", 455, 113};
constexpr TSpot kHatch{"hatch", 400, 480};

bool Running(TBaseSceneNode* node) {
  if (node->GetNumParticleEmitterGroups() == 0) return false;
  TParticleEmitterGroup* group = node->GetParticleEmitterGroup(0);
  return group->GetNumEmitters() > 0 && group->GetEmitter(0)->m_IsRunning;
}

// Nothing in the test world answers a change of screen set: the request is dropped.
void ForgetScreenChange() {
  NextScreenSetFile.clear();
  nextLocationName.clear();
  PendingFadeTarget.clear();
  ScreenSetChangePending = false;
}

EmitterPlan Looping(const std::string& name) {
  EmitterPlan plan;
  plan.type = name;
  return plan;
}

class AtticWorld : public ContentWorld {
 protected:
  AtticWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_three");
    art.Declare("data/Art/levels/crattic.jpg", 1024, 768);
    sounds = {"SFX_PlaceLamplighter", "SFX_LampLighter", "ENV_Library"};
    loopingSounds = {"ENV_Library"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_LIGHT_UP_CHILDRENS_ROOM\"><Step label=\"USE_LAMPLIGHTER\"/></Task></Tasks>";
    files["data/particles/Attic.dat"] =
        ParticleFile(7, {Looping("ChildrensRoomAttic_Motes"), Looping("TheaterCartAlleyMoth")});
    files["data/particles/ParticleFiles.ini"] = "[Particle File 0]\r\nFilePath=data\\particles\\Attic.dat\r\n";
    screenSets = {{"CRATTIC", kFile, "data\\Art\\levels\\crattic.jpg", {}, "Main", {kSketch, "TOOL_Other", "debug"}}};
    videos = {{kClip, 8}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("CRATTIC");
  }
  void TearDown() override {
    ForgetScreenChange();
    ContentWorld::TearDown();
  }
  TCRAtticSaveState& State() { return Record<TCRAtticSaveState>(ECRAttic); }
  TCRAtticVignette* Attic() { return Built<TCRAtticVignette>(ECRAttic); }
  // The attic built again from the record, on a helper thread as the loading thread does.
  void Fresh() {
    State().m_lampPlaced = State().m_lampTaken = false;
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Profile().m_InventoryManager->ClearInventory();
    ForgetScreenChange();
    Profile().m_TaskList->Reset();
    RebuildCloseUps(kFile);
  }
  void Open() {
    LaunchVignette("CRAttic", "SCENEGRAPH");
    ContentClock::Step(50);
  }
  bool Glinting() { return Attic()->m_glintManager->IsGlintGroupActive("LAMPU-lighter"); }
  static void Click(const TSpot& spot) { ContentMouse::Click(spot.x, spot.y); }
  bool Playing() { return Attic()->m_lampVideo->Video()->IsPlaying(); }
  // Frames until the clip has played out; its reading thread runs in real time.
  void PlayOut() {
    const auto start = std::chrono::steady_clock::now();
    while (Playing() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      ContentClock::Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ContentClock::Frame();
  }
  // The lamp shows lit, both emitters run, the hatch works and the attic counts as done.
  void ExpectLit() {
    EXPECT_EQ(Attic()->m_lampLight->Transform()->Alpha(), 1.0f);
    EXPECT_TRUE(Running(Attic()->m_emitterMotes));
    EXPECT_TRUE(Running(Attic()->m_emitterMoths));
    EXPECT_TRUE(Attic()->m_exit->m_IsExecutingMouseEvents);
    EXPECT_EQ(GlobalValue(kValue), 1.0f);
  }
};

class AtticWorldWithoutClip : public AtticWorld {
 protected:
  AtticWorldWithoutClip() { videos.clear(); }
};

TEST_F(AtticWorld, TheSketchOrDebugOnTheFloorLampOrHatchPlacesTheLampAndAnythingElseTipsOrLeaves) {
  for (const TSpot& spot : {kFloor, kLamp, kHatch}) {
    for (const TItemUse& use : ItemUseTable(kSketch)) {
      SCOPED_TRACE(std::string(use.name) + " on the " + spot.name);
      Fresh();
      SetGlobalFriendlyValue(kValue, 0.0f);
      ASSERT_NE(Attic(), nullptr) << Log();
      Open();
      EXPECT_TRUE(Glinting()) << "the sketch's spot glints until it is used";
      const int32_t placeSound = SoundPlayNumber("SFX_PlaceLamplighter");
      const int32_t lampSound = SoundPlayNumber("SFX_LampLighter");
      if (!use.held.empty()) Hold(use.held);
      Click(spot);

      const bool leaves = !use.accepted && spot.name == kHatch.name;
      EXPECT_EQ(State().m_lampPlaced, use.accepted);
      EXPECT_EQ(Attic()->m_lampSketch->Transform()->Visible(), use.accepted);
      EXPECT_EQ(Attic()->m_lampSketchHotSpot->m_IsExecutingMouseEvents, !use.accepted);
      EXPECT_EQ(TaskStepDone(kTask, kStep), use.accepted);
      EXPECT_EQ(SoundPlayNumber("SFX_PlaceLamplighter") != placeSound, use.accepted);
      EXPECT_EQ(PendingScreenSet(), leaves ? "data\\ChildrensRoom.level" : "");
      if (leaves) {
        EXPECT_EQ(PendingLocation(), "LOC_1");
      }
      if (use.accepted) {
        // The sketch is used up; the developer's item never is.
        EXPECT_EQ(Has(use.held), use.held == "debug");
        EXPECT_EQ(CursorItem(), use.held == "debug" ? "debug" : "");
        EXPECT_FALSE(Glinting());
        EXPECT_TRUE(Playing());
        EXPECT_FALSE(Attic()->m_exit->m_IsExecutingMouseEvents) << "the hatch waits for the clip";
        EXPECT_EQ(Attic()->m_lampLight->Transform()->Alpha(), 0.0f);
        EXPECT_EQ(GlobalValue(kValue), 0.0f);
        PlayOut();
        ExpectLit();
        ContentClock::Step(700);
        EXPECT_GT(SoundPlayNumber("SFX_LampLighter"), lampSound) << "666 ms after the placing";
      } else if (use.held.empty()) {
        if (!leaves) {
          EXPECT_EQ(TipShown(), spot.name == kLamp.name ? "TIP_NeedLampLighterSketch" : "PUZZLE_LampSketchHotSpot");
        }
        EXPECT_EQ(Attic()->m_lampLight->Transform()->Alpha(), 0.0f);
      } else if (leaves) {
        EXPECT_EQ(CursorItem(), use.held) << "it leaves with the item held";
      } else {
        // The lamp with an item held does what the floor does.
        EXPECT_EQ(TipShown(), "PUZZLE_LampSketchHotSpot_WrongTool");
        EXPECT_EQ(CursorItem(), "");
        EXPECT_TRUE(Has(use.held)) << "sent back to the toolbar";
      }
      CloseVignette("CRAttic");
      ContentClock::Step(50);
    }
  }
}

TEST_F(AtticWorld, DuringTheClipTheHatchIsShutAndAfterItAPlacedLampGlowsAndTheFloorIsDeaf) {
  Fresh();
  SetGlobalFriendlyValue(kValue, 0.0f);
  Open();
  Hold(kSketch);
  Click(kFloor);
  ASSERT_TRUE(Playing());
  ContentClock::Step(100);
  EXPECT_EQ(SoundPlayNumber("SFX_LampLighter"), -1) << "not before 666 ms";
  Click(kHatch);
  EXPECT_EQ(PendingScreenSet(), "") << "the hatch ignores clicks during the clip";
  EXPECT_LT(Attic()->m_lampLight->Transform()->Alpha(), 1.0f);
  ContentClock::Step(600);
  EXPECT_GE(SoundPlayNumber("SFX_LampLighter"), 0);
  PlayOut();
  ExpectLit();

  // The lamp now tips and sends a held item home; the floor no longer reacts.
  Hold("TOOL_Other");
  Click(kLamp);
  EXPECT_EQ(TipShown(), "TIP_LampLighterSketchGlowsBright");
  EXPECT_EQ(CursorItem(), "");
  EXPECT_TRUE(Has("TOOL_Other"));
  Click(kFloor);
  EXPECT_EQ(TipShown(), "TIP_LampLighterSketchGlowsBright") << "the floor's hot spot is gone";
  EXPECT_FALSE(Attic()->m_lampSketchHotSpot->Transform()->Visible());

  // The hatch works again: with nothing held it leaves.
  Click(kHatch);
  EXPECT_EQ(PendingScreenSet(), "data\\ChildrensRoom.level");

  // Closing stops the motes; the moths fly on.
  CloseVignette("CRAttic");
  ContentClock::Step(50);
  EXPECT_FALSE(Running(Attic()->m_emitterMotes));
  EXPECT_TRUE(Running(Attic()->m_emitterMoths));
}

TEST_F(AtticWorldWithoutClip, AMissingClipStillLightsTheRoomAndTheHatchWorks) {
  Fresh();
  SetGlobalFriendlyValue(kValue, 0.0f);
  Open();
  Hold(kSketch);
  Click(kLamp);
  EXPECT_TRUE(State().m_lampPlaced);
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(Logged("could not be played")) << Log();
  ExpectLit();
  Click(kHatch);
  EXPECT_EQ(PendingScreenSet(), "data\\ChildrensRoom.level");
  EXPECT_EQ(PendingLocation(), "LOC_1");
}

TEST_F(AtticWorld, APlacedLampRebuiltOnAHelperThreadOwesItsStepValueAndEmittersToTheFirstOpen) {
  State().m_lampPlaced = true;
  State().m_lampTaken = false;
  SetGlobalFriendlyValue(kValue, 0.0f);
  ASSERT_FALSE(TaskStepDone(kTask, kStep));
  RebuildCloseUps(kFile);
  TCRAtticVignette* attic = Attic();
  ASSERT_NE(attic, nullptr) << Log();
  // Built: the sketch and the light show, the hatch works, nothing reached the profile and
  // nothing moves.
  EXPECT_TRUE(attic->m_lampSketch->Transform()->Visible());
  EXPECT_EQ(attic->m_lampLight->Transform()->Alpha(), 1.0f);
  EXPECT_TRUE(attic->m_exit->m_IsExecutingMouseEvents);
  EXPECT_FALSE(attic->m_lampSketchHotSpot->m_IsExecutingMouseEvents);
  EXPECT_EQ(GlobalValue(kValue), 0.0f);
  EXPECT_FALSE(TaskStepDone(kTask, kStep));
  EXPECT_FALSE(Running(attic->m_emitterMotes));
  EXPECT_FALSE(Running(attic->m_emitterMoths));
  ContentClock::Step(100);
  EXPECT_EQ(GlobalValue(kValue), 0.0f) << "not before it opens";

  Open();
  ExpectLit();
  EXPECT_TRUE(TaskStepDone(kTask, kStep));
  EXPECT_FALSE(Playing()) << "no clip on a rebuilt lamp";
  EXPECT_EQ(SoundsInPlayOrder(), std::vector<std::string>{"ENV_Library"}) << "and no sound but the room's";

  // A stored record with the sketch taken hides it again.
  CloseVignette("CRAttic");
  ContentClock::Step(50);
  State().m_lampTaken = true;
  RebuildCloseUps(kFile);
  ASSERT_NE(Attic(), nullptr);
  EXPECT_FALSE(Attic()->m_lampSketch->Transform()->Visible());
  EXPECT_EQ(Attic()->m_lampLight->Transform()->Alpha(), 1.0f);
}

// Every tip the attic shows has a text in the sample.
TEST(AtticLabels, EachTipHasASampleText) {
  SampleLabels labels;
  for (const char* key : {"PUZZLE_LampSketchHotSpot", "PUZZLE_LampSketchHotSpot_WrongTool", "TIP_NeedLampLighterSketch",
                          "TIP_LampLighterSketchGlowsBright"})
    EXPECT_TRUE(labels.HasText(key)) << key << " has no text";
}

}  // namespace
}  // namespace content_test::attic_lamp_test
