// The statue base in the content harness: the first entry's entrance clip, the horn
// player's drop, the nine level functions (what each shows, plays and records, the band's
// areas off while a clip runs), and a missing entrance clip enabling the band at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "content/content_world.h"
#include "core/records/periphery_records.h"
#include "levels/statue_base_level.h"
#include "script/api/item_state_api.h"
#include "services/video.h"
#include "services/video_scene_node.h"

namespace content_test::statue_base_level_test {
namespace {

// The constructor places these areas in this order and AllAreasOff walks the same list, so an area
// added here is both created and checked.
const char* const kAreas[] = {"CRECT_Violin", "CRECT_Timpani", "CRECT_Cello", "CRECT_FrenchHorn",
                              "CRECT_PlaceMarrionette"};
// Each letter is one marionette's part of the file names: "V" stands in M_V_Root.png,
// M_V_Play_Root.png, M_V_Play_x264.mp4 and M_V_Push_x264.mp4.
const char* const kLetters[] = {"V", "T", "C", "H"};

bool Playing(TVideoSceneNode* node) { return node != nullptr && node->Video()->IsPlaying(); }

class StatueBaseWorld : public ContentWorld {
 protected:
  // The constructor fills lists that are put to use later, when a screen is entered. That is why a
  // derived fixture can still take an entry out in its own constructor.
  StatueBaseWorld() {
    sounds = {"SFX_DropMuppets", "SFX_PlaceMuppet", "SFX_PlaceViolin", "SFX_PlaceTimpani",
              "SFX_PlaceCello",  "SFX_PlaceHorn",   "SFX_PushMuppet"};
    art.Declare("data/Art/levels/statue_base.jpg", 1024, 768);
    art.Declare("data/Art/levels/statue_area.png", 64, 64);
    // The entrance clip has to stay first in the list: StatueBaseWorldWithoutEntrance removes it
    // as videos.begin().
    videos.push_back({"data/Videos/M_Enter.mp4", 4});
    for (const char* letter : kLetters) {
      const std::string l = letter;
      art.Declare("data/ART/Chapter3/CH3_HUB_MINI_GAME/M_" + l + "_Root.png", 80, 160, "alpha");
      art.Declare("data/ART/Chapter3/CH3_HUB_MINI_GAME/M_" + l + "_Play_Root.png", 80, 160, "alpha");
      videos.push_back({"data/Videos/M_" + l + "_Play_x264.mp4", 4});
      videos.push_back({"data/Videos/M_" + l + "_Push_x264.mp4", 4});
    }
    videos.push_back({"data/Videos/M_H_Enter_x264.mp4", 4});
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"STATUEBASE", "data\\StatueBase.level", "data\\Art\\levels\\statue_base.jpg", {},
                          "STATUEBASE", {}};
    // The areas stand at x 100, 250, 400, 550 and 700; at 64 wide and 150 apart they do not
    // overlap.
    float x = 100;
    for (const char* area : kAreas) {
      set.items.push_back({area, "data\\Art\\levels\\statue_area.png", 64, 64, x, 500, idle, true});
      x += 150;
    }
    screenSets = {set};
  }
  // The cast gives null when the current level is of another type, so the tests assert on the
  // result before using it.
  TStatueBaseLevel* Level() {
    return dynamic_cast<TStatueBaseLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  // This is a reference to the level's own record: what a test writes before Enter decides what
  // the level shows, and what the level records can be read back here.
  TStatueBaseSaveState& Record() {
    return LevelRecord<TStatueBaseSaveState>(EStatueBase);
  }
  bool AreaOn(const std::string& key) { return Item(key).active && Item(key).visible; }
  // Not the negation of AreaOn: an area that is active but hidden, or visible but inactive, is
  // neither on nor off. A half-switched area therefore fails whichever of the two a test expects.
  bool AreaOff(const std::string& key) { return !Item(key).active && !Item(key).visible; }
  bool AllAreasOff() {
    for (const char* area : kAreas)
      if (!AreaOff(area)) return false;
    return true;
  }
  // Steps frames until no clip of the band runs (their readers run in real time).
  void PlayOut(TStatueBaseLevel* level) {
    const auto start = std::chrono::steady_clock::now();
    auto anyPlaying = [level] {
      bool playing = Playing(level->m_dropVid);
      for (TStatueBaseMuppet* m : level->m_muppets) playing = playing || m->AnyVideoPlaying();
      return playing;
    };
    // The 20 s limit keeps a clip that does not end from hanging the run; the loop then gives up
    // and the caller's expectations report the state.
    while (anyPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      ContentClock::Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ContentClock::Step(50);
  }
  // The three of the entrance and the horn player all placed and dropped.
  void WholeBandRecorded() {
    // The instruments are left unrecorded, so the next entry shows all four marionettes standing
    // as EPartRoot. Call it before Enter, because the entry reads the record.
    for (int i = 0; i < ENumMuppets; ++i) {
      Record().m_muppetPlaced[i] = true;
      Record().m_muppetDropped[i] = true;
    }
  }
};

TEST_F(StatueBaseWorld, TheFirstEntryDropsThreeMarionettesInWithTheEntranceClip) {
  // With false, Enter returns before the opening fade has ended, early enough to find the entrance
  // clip still running.
  Enter("STATUEBASE", false);
  TStatueBaseLevel* level = Level();
  ASSERT_NE(level, nullptr);
  // The pointers are compared, not the contents: the level must work on the profile's record
  // itself, or the Record() checks below would look at something else.
  EXPECT_EQ(level->SaveState(), &Record());
  for (EMuppet id : {EViolin, ETimpani, ECello}) {
    EXPECT_TRUE(Record().GetMuppetPlaced(id) && Record().GetMuppetDropped(id)) << id << ": recorded as it starts";
    EXPECT_EQ(level->Muppet(id)->Shown(), TStatueBaseMuppet::EPartNone) << id;
  }
  EXPECT_FALSE(Record().GetMuppetPlaced(EHorn) || Record().GetMuppetDropped(EHorn));
  EXPECT_TRUE(Playing(level->m_dropVid));
  EXPECT_GE(SoundPlayNumber("SFX_DropMuppets"), 0);
  EXPECT_TRUE(AllAreasOff()) << "the band's areas wait for the clip";

  PlayOut(level);
  for (EMuppet id : {EViolin, ETimpani, ECello}) {
    EXPECT_EQ(level->Muppet(id)->Shown(), TStatueBaseMuppet::EPartRoot) << id;
    EXPECT_TRUE(AreaOn(level->Muppet(id)->ClickArea())) << id;
    EXPECT_TRUE(GlintGroupActive(level->Muppet(id)->ClickArea())) << id;
  }
  EXPECT_EQ(level->Muppet(EHorn)->Shown(), TStatueBaseMuppet::EPartNone);
  EXPECT_TRUE(AreaOn("CRECT_PlaceMarrionette"));
  EXPECT_TRUE(AreaOff("CRECT_FrenchHorn"));
}

TEST_F(StatueBaseWorld, PlacingTheHornPlayerDropsItInAndOffersItsArea) {
  // Setting the dropped flags alone is enough to keep the entrance clip from running; the horn
  // player stays unplaced, so its placing area is offered.
  for (EMuppet id : {EViolin, ETimpani, ECello}) Record().SetMuppetDropped(id, true);
  Enter("STATUEBASE");
  TStatueBaseLevel* level = Level();
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(Playing(level->m_dropVid)) << "not the first visit";
  EXPECT_TRUE(AreaOn("CRECT_PlaceMarrionette"));
  // The "x" makes the later check mean something: an empty result then shows that the call cleared
  // it, not that nobody touched it.
  std::string result = "x";
  level->CallFunction("PLACE_MUPPET", "", result);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(Record().GetMuppetPlaced(EHorn) && Record().GetMuppetDropped(EHorn));
  EXPECT_GE(SoundPlayNumber("SFX_PlaceMuppet"), 0);
  EXPECT_TRUE(Playing(level->Muppet(EHorn)->DropVid()));
  EXPECT_EQ(level->Muppet(EHorn)->Shown(), TStatueBaseMuppet::EPartDropVid);
  EXPECT_TRUE(AllAreasOff());
  PlayOut(level);
  EXPECT_EQ(level->Muppet(EHorn)->Shown(), TStatueBaseMuppet::EPartRoot);
  EXPECT_TRUE(AreaOn("CRECT_FrenchHorn"));
  EXPECT_TRUE(GlintGroupActive("CRECT_FrenchHorn"));
  EXPECT_TRUE(AreaOff("CRECT_PlaceMarrionette"));
  EXPECT_TRUE(AreaOn("CRECT_Violin"));
}

// One call and its outcome: during is the part shown a frame after the call, after the part left
// once the clips have run out. A PLACE row goes from EPartPlayVid to EPartPlayRoot, a PUSH row
// from EPartPushVid back to EPartRoot.
struct CallRow {
  const char* name;
  EMuppet id;
  bool instrument;  // a PLACE_<X>: the instrument is recorded and the play clip runs
  const char* sound;  // played at the call (or at once after it)
  TStatueBaseMuppet::EPart during, after;
};

class StatueBaseCallTable : public StatueBaseWorld, public ::testing::WithParamInterface<CallRow> {};

TEST_P(StatueBaseCallTable, EachFunctionShowsPlaysAndRecordsItsMarionettesStep) {
  const CallRow& row = GetParam();
  WholeBandRecorded();
  Enter("STATUEBASE");
  TStatueBaseLevel* level = Level();
  ASSERT_NE(level, nullptr);
  TStatueBaseMuppet* muppet = level->Muppet(row.id);
  ASSERT_EQ(muppet->Shown(), TStatueBaseMuppet::EPartRoot);
  std::string result = "x";
  level->CallFunction(row.name, "", result);
  EXPECT_EQ(result, "");
  ContentClock::Frame();
  EXPECT_EQ(muppet->Shown(), row.during);
  EXPECT_TRUE(AllAreasOff()) << "while the clip runs";
  EXPECT_GE(SoundPlayNumber(row.sound), 0);
  EXPECT_EQ(Record().GetInstrumentPlaced(row.id), row.instrument);
  PlayOut(level);
  EXPECT_EQ(muppet->Shown(), row.after);
  // A marionette that got its instrument keeps its area and glint off, while a pushed one gets
  // them back: PLACE_CELLO leaves CRECT_Cello off, PUSH_CELLO leaves it on.
  EXPECT_EQ(AreaOn(muppet->ClickArea()), !row.instrument);
  EXPECT_EQ(GlintGroupActive(muppet->ClickArea()), !row.instrument);
  // The other three must stay without an instrument, which catches a function that records its
  // step against the wrong marionette.
  for (int i = 0; i < ENumMuppets; ++i) {
    if (i == row.id) continue;
    EXPECT_FALSE(Record().m_instrumentPlaced[i]) << i;
  }
  EXPECT_TRUE(AreaOff("CRECT_PlaceMarrionette")) << "the horn player is placed";
}

using P = TStatueBaseMuppet;
// The function name becomes the test's name, so it has to be unique and made of letters, digits
// and underscores. PLACE_MUPPET has its own test above because it starts from a band without the
// horn player.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatueBaseCallTable,
    ::testing::Values(CallRow{"PLACE_VIOLIN", EViolin, true, "SFX_PlaceViolin", P::EPartPlayVid, P::EPartPlayRoot},
                      CallRow{"PLACE_TIMPANI", ETimpani, true, "SFX_PlaceTimpani", P::EPartPlayVid, P::EPartPlayRoot},
                      CallRow{"PLACE_CELLO", ECello, true, "SFX_PlaceCello", P::EPartPlayVid, P::EPartPlayRoot},
                      CallRow{"PLACE_HORN", EHorn, true, "SFX_PlaceHorn", P::EPartPlayVid, P::EPartPlayRoot},
                      CallRow{"PUSH_VIOLIN", EViolin, false, "SFX_PushMuppet", P::EPartPushVid, P::EPartRoot},
                      CallRow{"PUSH_TIMPANI", ETimpani, false, "SFX_PushMuppet", P::EPartPushVid, P::EPartRoot},
                      CallRow{"PUSH_CELLO", ECello, false, "SFX_PushMuppet", P::EPartPushVid, P::EPartRoot},
                      CallRow{"PUSH_HORN", EHorn, false, "SFX_PushMuppet", P::EPartPushVid, P::EPartRoot}),
    [](const ::testing::TestParamInfo<CallRow>& info) { return std::string(info.param.name); });

TEST_F(StatueBaseWorld, HeldInstrumentsShowOnEntryAndOtherNamesGoToTheBase) {
  WholeBandRecorded();
  Record().SetInstrumentPlaced(ECello, true);
  Enter("STATUEBASE");
  TStatueBaseLevel* level = Level();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Muppet(ECello)->Shown(), TStatueBaseMuppet::EPartPlayRoot);
  EXPECT_TRUE(AreaOff("CRECT_Cello"));
  EXPECT_TRUE(AreaOn("CRECT_Violin"));
  EXPECT_TRUE(AreaOn("CRECT_FrenchHorn"));
  std::string result = "x";
  level->CallFunction("place_violin", "", result);  // the names are compared as written
  EXPECT_FALSE(Record().GetInstrumentPlaced(EViolin));
  EXPECT_EQ(level->Muppet(EViolin)->Shown(), TStatueBaseMuppet::EPartRoot);
}

TEST_F(StatueBaseWorld, LeavingDuringTheEntranceClipShowsTheBandOnTheNextEntry) {
  Enter("STATUEBASE", false);
  TStatueBaseLevel* level = Level();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(Playing(level->m_dropVid));
  level->OnScreenExit();
  EXPECT_FALSE(Playing(level->m_dropVid));
  // The same level object is entered again. The drop was recorded when the clip started, not when
  // it ended, so this entry goes straight to the standing marionettes.
  level->OnScreenEnter();
  EXPECT_FALSE(Playing(level->m_dropVid)) << "recorded as dropped: not played again";
  for (EMuppet id : {EViolin, ETimpani, ECello})
    EXPECT_EQ(level->Muppet(id)->Shown(), TStatueBaseMuppet::EPartRoot) << id;
  EXPECT_TRUE(AreaOn("CRECT_PlaceMarrionette")) << "the band is enabled when no clip runs";
}

class StatueBaseWorldWithoutEntrance : public StatueBaseWorld {
 protected:
  StatueBaseWorldWithoutEntrance() { videos.erase(videos.begin()); }
};

TEST_F(StatueBaseWorldWithoutEntrance, AMissingEntranceClipEnablesTheBandAtOnce) {
  // No PlayOut follows: the marionettes and their areas must already be there when Enter returns,
  // since there is no clip whose end could bring them.
  Enter("STATUEBASE", false);
  TStatueBaseLevel* level = Level();
  ASSERT_NE(level, nullptr);
  for (EMuppet id : {EViolin, ETimpani, ECello})
    EXPECT_EQ(level->Muppet(id)->Shown(), TStatueBaseMuppet::EPartRoot) << id;
  EXPECT_TRUE(AreaOn("CRECT_PlaceMarrionette"));
  EXPECT_TRUE(AreaOn("CRECT_Violin"));
  EXPECT_EQ(LogCount("M_Enter.mp4 could not be played"), 1);
}

}  // namespace
}  // namespace content_test::statue_base_level_test
