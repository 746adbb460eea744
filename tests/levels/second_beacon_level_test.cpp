// The second beacon in the content harness: a fresh record shows empty reservoirs, grey
// bases with glints and gates that ignore clicks; the powders go in through clicks on the
// bases; a fresh record is solved gate by gate through the mouse, board checked after each
// block of moves; the last gate press that brings every reservoir to its target lights the
// beacon and, 3 s later, asks for the cut-scene; a skip does the same without the achievement
// flag; a solved record built on the loading thread waits for the entry; a visit after the
// beacon is lit goes straight on to the beacon top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../tools/second_beacon_legend.h"
#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/second_beacon_records.h"
#include "core/screen_state.h"
#include "levels/inventory_item_scene_node.h"
#include "levels/second_beacon_level.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/skip_timer.h"

namespace content_test {
namespace {

using C = TColorType;
const char* const kFile = "data\\SecondBeaconVignette.level";
const char* const kTask = "TASK_LIGHT_SECOND_BEACON";
const char* const kPowders[3] = {"TOOL_TPFPowderRed", "TOOL_TPFPowderYellow", "TOOL_TPFPowderBlue"};

class SecondBeaconWorld : public ContentWorld {
 protected:
  SecondBeaconWorld() {
    art.Manifest("vignettes");
    art.Manifest("skip_levels");
    art.Manifest("second_beacon");
    sounds = {"SFX_Powder",        "SFX_OpenGate",        "SFX_CloseGate",   "SFX_Fill",     "SFX_Drain",
              "SFX_BeaconSting",   "SFX_PuzzleComplete",  "SFX_BeaconTransform", "SFX_SkipPuzzle"};
    sounds.push_back("ENV_TownRain");
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_LIGHT_SECOND_BEACON\"><Step label=\"PLACE_RED_DYE\"/><Step label=\"PLACE_YELLOW_DYE\"/>"
        "<Step label=\"PLACE_BLUE_DYE\"/><Step label=\"COMPLETE_BEACON_PUZZLE\"/></Task>"
        "<Task label=\"TASK_ENTER_FROG_POSTER\"><Step label=\"PICK_UP_TOAD_POSTER_PIECE\"/></Task></Tasks>";
    TContentScreenSet set{"SECONDBEACONVIGNETTE", kFile, "data\\Art\\levels\\secondbeaconvignette.jpg", {}, "BEACON", {}};
    set.itemsToFind = {"TOOL_TPFPowderRed", "TOOL_TPFPowderYellow", "TOOL_TPFPowderBlue", "TOOL_ToadPosterPiece",
                       "TOOL_Other"};
    screenSets = {set};
    UseTestTune();
  }

  TSecondBeaconVignette& Level() {
    auto* level = dynamic_cast<TSecondBeaconVignette*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the second beacon for its screen set";
    return *level;
  }
  TSecondBeaconSaveState& Record() {
    return LevelRecord<TSecondBeaconSaveState>(ESecondBeacon);
  }
  void Hold(const std::string& name) {
    if (name.empty()) return;
    if (name == "debug") {
      auto item = std::make_unique<TInventoryItem>(name);
      Profile().m_InventoryManager->AddItem(item);
      Profile().m_InventoryManager->SetItemOnCursor(name, false);
      return;
    }
    GiveItem(name, true);
  }
  // A click on the middle of a reservoir's picture.
  void ClickReservoir(int32_t id) {
    TB2Reservoir* reservoir = Level().GetReservoirByID(id);
    const TVec3& at = reservoir->Transform()->Position();
    ContentMouse::Click(static_cast<int>(at.X()) + reservoir->GetCurrentVisualWidth() / 2,
                        static_cast<int>(at.Y()) + reservoir->GetCurrentVisualHeight() / 2);
  }
  void ClickGate(int32_t id) { ContentMouse::ClickNode(Level().Gates()[static_cast<size_t>(id)]); }
  bool GatesTakeClicks() {
    for (TB2Gate* gate : Level().Gates())
      if (!gate->m_gateClosed->m_IsExecutingMouseEvents) return false;
    return true;
  }
  // Steps frames until the gates take clicks again (each reservoir's fade or tint change
  // holds them off); false when they never do within the bound.
  bool WaitForGates(int boundMs = 5000) {
    for (int ms = 0; ms < boundMs; ms += 16) {
      if (GatesTakeClicks()) return true;
      ContentClock::Frame();
    }
    return GatesTakeClicks();
  }
  // Every reservoir's colour, reservoir 1 first: R Y B G P O, X grey, N none, . empty.
  std::string Colours() {
    static const char kLetters[] = "RYBGPOXN.";
    std::string out;
    for (int32_t id = 1; id <= TSecondBeaconSaveState::kReservoirCount; ++id) {
      const auto colour = static_cast<size_t>(Level().GetReservoirByID(id)->CurrentColor());
      out += colour < sizeof(kLetters) - 1 ? kLetters[colour] : '?';
    }
    return out;
  }
  // The targets, read from a level object built for the purpose and freed again.
  std::vector<C> Targets() {
    LevelHost<TSecondBeaconVignette> host(kFile);
    std::vector<C> targets;
    for (int32_t id = 1; id <= TSecondBeaconSaveState::kReservoirCount; ++id)
      targets.push_back(host->GetReservoirByID(id)->WinColor());
    return targets;
  }
  // The record of a player who placed the powders and brought every reservoir to its
  // target but the one given (0: none).
  void SolveRecordBut(int32_t missing) {
    const std::vector<C> targets = Targets();
    for (int32_t id = 1; id <= TSecondBeaconSaveState::kReservoirCount; ++id)
      Record().SetReservoirColor(id, id == missing ? C::EEmpty : targets[static_cast<size_t>(id - 1)]);
    Record().m_RedPlaced = Record().m_YellowPlaced = Record().m_BluePlaced = true;
    Record().m_PosterPickedUp = true;
  }
};

TEST_F(SecondBeaconWorld, AFreshRecordShowsEmptyReservoirsGreyBasesWithGlintsAndDeafGates) {
  Enter("SECONDBEACONVIGNETTE");
  TSecondBeaconVignette& level = Level();
  ASSERT_EQ(level.Gates().size(), 70u);
  for (int32_t id = 1; id <= 48; ++id) {
    TB2Reservoir* reservoir = level.GetReservoirByID(id);
    ASSERT_NE(reservoir, nullptr) << id;
    EXPECT_EQ(reservoir->ID(), id);
    if (id <= 3) {
      EXPECT_TRUE(reservoir->IsBase()) << id;
      EXPECT_EQ(reservoir->CurrentColor(), C::ENone) << id;
      EXPECT_FLOAT_EQ(reservoir->Transform()->Red(), 0.5f) << "grey";
      EXPECT_GT(reservoir->Transform()->Alpha(), 0.0f) << id;
    } else {
      EXPECT_EQ(reservoir->CurrentColor(), C::EEmpty) << id;
      EXPECT_FLOAT_EQ(reservoir->Transform()->Alpha(), 0.0f) << id;
    }
  }
  EXPECT_TRUE(level.GetReservoirByID(32)->IsDrain());
  EXPECT_TRUE(level.GetReservoirByID(33)->IsDrain());
  EXPECT_EQ(level.GetReservoirByID(0), nullptr);
  EXPECT_EQ(level.GetReservoirByID(49), nullptr);
  // Layout spot checks: targets, positions, a gate's ends.
  EXPECT_EQ(level.GetReservoirByID(12)->WinColor(), C::EBlue);
  EXPECT_EQ(level.GetReservoirByID(36)->WinColor(), C::EEmpty);
  EXPECT_EQ(level.GetReservoirByID(44)->WinColor(), C::EPurple);
  EXPECT_EQ(level.GetReservoirPosition(0).X(), 316.0f);
  EXPECT_EQ(level.GetReservoirPosition(47).Y(), 498.0f);
  EXPECT_EQ(level.GetReservoirPosition(48).X(), 0.0f);
  EXPECT_EQ(level.Gates()[55]->Reservoir1()->ID(), 34);
  EXPECT_EQ(level.Gates()[55]->Reservoir2()->ID(), 12);
  EXPECT_TRUE(level.Gates()[0]->IsSourceGate());
  EXPECT_TRUE(level.Gates()[53]->IsDrainGate());
  for (const char* glint : {"RED", "YELLOW", "BLUE"}) EXPECT_TRUE(GlintGroupActive(glint)) << glint;
  EXPECT_GE(SoundPlayNumber("ENV_TownRain"), 0);

  EXPECT_FALSE(GatesTakeClicks());
  ContentClock::Step(700);
  ClickGate(21);
  EXPECT_FALSE(level.Gates()[21]->IsOpen()) << "no powder placed: the gates ignore clicks";
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive);
}

// The three powder bases always show, so what the sample draws of them must leave their
// gates in sight: each base's drawn part (its manifest line's part) keeps a pixel clear of
// every gate's ring drawn on the background, the powder goes in by a click on the middle of
// that part, and once the gates are live a click there opens none of them.
TEST_F(SecondBeaconWorld, ThePowderBasesLeaveTheirGatesInSight) {
  Enter("SECONDBEACONVIGNETTE");
  TSecondBeaconVignette& level = Level();
  ContentClock::Step(700);
  struct Base {
    int32_t id;
    float x, y;  // the middle of its drawn part, on the screen
  };
  std::vector<Base> bases;
  for (int32_t id = 1; id <= 48; ++id) {
    TB2Reservoir* reservoir = level.GetReservoirByID(id);
    if (!reservoir->IsBase()) continue;
    const std::string name = "data/art/chapter3/beacon2/minigame/pieces/" + std::to_string(id) + ".png";
    const auto line = std::find_if(art.Lines().begin(), art.Lines().end(), [&](const placeholder_art::TArtLine& l) {
      return placeholder_art::NormalisedPath(l.path) == name;
    });
    ASSERT_NE(line, art.Lines().end()) << name;
    const bool whole = line->partWidth == 0;
    const TVec3 at = reservoir->WorldMatrix().Transform(0, 0, 0);
    const float x0 = at.X() + (whole ? 0 : line->partX), y0 = at.Y() + (whole ? 0 : line->partY);
    const float x1 = x0 + (whole ? line->width : line->partWidth), y1 = y0 + (whole ? line->height : line->partHeight);
    for (size_t g = 0; g < level.Gates().size(); ++g) {
      const TVec3 gate = level.Gates()[g]->WorldMatrix().Transform(0, 0, 0);
      // The nearest point of the part's pixels to the gate's centre.
      const float nx = std::clamp(gate.X(), x0, x1), ny = std::clamp(gate.Y(), y0, y1);
      EXPECT_GT(std::hypot(nx - gate.X(), ny - gate.Y()), second_beacon_legend::kGateOuter + 0.5f)
          << "base " << id << " at (" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ") covers gate " << g
          << "'s ring at (" << gate.X() << ", " << gate.Y() << ")";
    }
    bases.push_back({id, (x0 + x1) / 2, (y0 + y1) / 2});
  }
  ASSERT_EQ(bases.size(), 3u);
  for (size_t i = 0; i < bases.size(); ++i) {
    Hold(kPowders[i]);
    ContentMouse::Click(static_cast<int>(bases[i].x), static_cast<int>(bases[i].y));
    EXPECT_NE(level.GetReservoirByID(bases[i].id)->CurrentColor(), C::ENone)
        << "base " << bases[i].id << " takes its powder at the middle of what it shows";
  }
  ContentClock::Step(700);
  ASSERT_TRUE(GatesTakeClicks()) << "the three powders switch the gates on";
  for (const Base& base : bases) {
    ContentMouse::Click(static_cast<int>(base.x), static_cast<int>(base.y));
    for (size_t g = 0; g < level.Gates().size(); ++g)
      EXPECT_FALSE(level.Gates()[g]->IsOpen()) << "a click on base " << base.id << " opened gate " << g;
  }
}

TEST_F(SecondBeaconWorld, PowdersGoIntoTheirBasesAndTheThirdSwitchesTheGatesAndGaugeOn) {
  Enter("SECONDBEACONVIGNETTE");
  TSecondBeaconVignette& level = Level();
  ContentClock::Step(700);
  // The red base: nothing held, another item, then the powder.
  ClickReservoir(1);
  EXPECT_EQ(TipShown(), "TIP_Need_TOOL_TPFPowderRed");
  Hold("TOOL_Other");
  ClickReservoir(1);
  EXPECT_EQ(TipShown(), "TIP_Reservoir_WrongTool");
  EXPECT_EQ(CursorItem(), "") << "the wrong item goes back to the tool bar";
  EXPECT_EQ(level.GetReservoirByID(1)->CurrentColor(), C::ENone);
  Hold("TOOL_TPFPowderYellow");
  ClickReservoir(1);
  EXPECT_EQ(TipShown(), "TIP_Reservoir_WrongTool") << "a powder of another base is the wrong tool too";
  Profile().m_InventoryManager->ClearInventory();

  const int32_t powderBefore = SoundPlayNumber("SFX_Powder");
  Hold("TOOL_TPFPowderRed");
  ClickReservoir(1);
  EXPECT_EQ(level.GetReservoirByID(1)->CurrentColor(), C::ERed);
  EXPECT_TRUE(level.GetReservoirByID(1)->IsBase()) << "the base stays a base";
  EXPECT_FALSE(level.GetReservoirByID(1)->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Record().m_RedPlaced);
  EXPECT_TRUE(TaskStepDone(kTask, "PLACE_RED_DYE"));
  EXPECT_FALSE(GlintGroupActive("RED"));
  EXPECT_NE(SoundPlayNumber("SFX_Powder"), powderBefore);
  EXPECT_TRUE(Inventory().empty()) << "the powder is used up";
  ContentClock::Step(600);
  EXPECT_NEAR(level.GetReservoirByID(1)->Transform()->Green(), 0.0f, 0.02f) << "the base takes the red tint";
  EXPECT_FALSE(GatesTakeClicks());

  Hold("debug");
  ClickReservoir(2);
  EXPECT_EQ(level.GetReservoirByID(2)->CurrentColor(), C::EYellow) << "the developer item is taken as any powder";
  EXPECT_TRUE(Record().m_YellowPlaced);
  EXPECT_FALSE(GatesTakeClicks());
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive);
  ContentClock::Step(600);

  Hold("TOOL_TPFPowderBlue");
  ClickReservoir(3);
  EXPECT_TRUE(Record().m_BluePlaced);
  EXPECT_TRUE(TaskStepDone(kTask, "PLACE_BLUE_DYE"));
  EXPECT_TRUE(Record().SkipTimerSaveState()->m_skipActive) << "the gauge charges";
  ContentClock::Step(600);
  EXPECT_TRUE(GatesTakeClicks());
  // The red pulse through gate 0 fills reservoir 20; the gate shuts again.
  ClickGate(0);
  EXPECT_EQ(level.GetReservoirByID(20)->CurrentColor(), C::ERed);
  EXPECT_FALSE(level.Gates()[0]->IsOpen());
  EXPECT_EQ(Record().m_ReservoirColor[19], "Red");
  EXPECT_FALSE(GatesTakeClicks()) << "the gates wait while the reservoir fades in";
  ContentClock::Step(600);
  EXPECT_TRUE(GatesTakeClicks());
}

TEST_F(SecondBeaconWorld, TheLastTargetReachedLightsTheBeaconAndTheCutSceneFollows3sLater) {
  SolveRecordBut(20);
  Enter("SECONDBEACONVIGNETTE");
  TSecondBeaconVignette& level = Level();
  EXPECT_EQ(level.GetReservoirByID(13)->CurrentColor(), C::EYellow) << "restored";
  EXPECT_FALSE(GlintGroupActive("RED")) << "placed powders get no glint";
  EXPECT_FALSE(level.m_PosterPiece->Transform()->Visible()) << "the poster piece was taken";
  ContentClock::Step(700);
  ASSERT_TRUE(GatesTakeClicks());
  ASSERT_NO_FATAL_FAILURE(StartTestTune());
  ClickGate(21);  // 13 (yellow) - 20 (empty)
  EXPECT_EQ(level.GetReservoirByID(20)->CurrentColor(), C::EYellow);
  // The music gains a layer, then stops (a stop first would leave no tune to raise).
  EXPECT_EQ(TestTuneLayer(), 1);
  EXPECT_FALSE(TestTunePlaying());
  EXPECT_EQ(GlobalValue("G_Beacon2Done"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerH2OhAchievement"), 1.0f);
  EXPECT_TRUE(TaskStepDone(kTask, "COMPLETE_BEACON_PUZZLE"));
  EXPECT_GE(SoundPlayNumber("SFX_BeaconSting"), 0);
  EXPECT_GE(SoundPlayNumber("SFX_PuzzleComplete"), 0);
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive);
  EXPECT_FALSE(level.m_Exit->m_IsExecutingMouseEvents);
  ContentClock::Step(2800);
  EXPECT_EQ(SoundPlayNumber("SFX_BeaconTransform"), -1);
  EXPECT_EQ(CutsceneTargetScreenSet, "");
  ContentClock::Step(400);
  EXPECT_GE(SoundPlayNumber("SFX_BeaconTransform"), 0);
  EXPECT_EQ(CutsceneTargetScreenSet, "data\\Beacon2Top.level");
  EXPECT_EQ(Profile().progressionID, 5);
  CutsceneTargetScreenSet.clear();
}

// A whole solve from a fresh record, as a player makes it: the three powders clicked into
// their bases, then every gate press through the mouse, waiting each time until the gates
// take clicks again. Each block ends on the board it must leave; the dyes cross the board
// several times (green through reservoir 12 to the eight outer ones, blue past the empty
// reservoirs 36 and 37 to 40 and 41, purple into 18 and 19) and each crossing is drained
// away again, so the drains, the pulses from the bases and the mixing all take part. The
// beacon lights on the last press and no earlier.
TEST_F(SecondBeaconWorld, AFreshRecordIsSolvedGateByGateThroughTheMouseAndLightsTheBeacon) {
  struct TBlock {
    const char* what;
    std::vector<int32_t> gates;
    const char* after;
  };
  const std::vector<TBlock> blocks = {
      {"green through 12 to 4-11, 34 and 35; 12 drained",
       {6, 68, 68, 34, 57, 55, 11, 12, 13, 14, 15, 16, 17, 18, 19, 12, 13, 14, 15, 16, 17, 18, 19, 55, 57, 34, 20, 48, 47},
       "RYBGGGGGGGG..........Y..G........GG............."},
      {"25 drained; blue to 12, 41 and 44", {33, 37, 46, 52, 48, 51, 32, 61, 62, 11, 20, 62},
       "RYBGGGGGGGGB.........Y..B.B.B.B..GG.B.B.B..B...."},
      {"the right side drained, 44 kept", {51, 52, 61}, "RYBGGGGGGGGB.........Y...........GG.....B..B...."},
      {"purple into 19 through 15", {1, 22, 23, 24, 9, 25, 25, 24},
       "RYBGGGGGGGGB.PPP.PP..Y...........GG.....B..B...."},
      {"blue from 44 to 40", {48, 39, 36, 30, 31, 59, 60, 60, 48},
       "RYBGGGGGGGGB.PPP.PP..Y.B.B.B.B...GGB.B.BB..B...."},
      {"the left side and 14, 15, 18 drained", {66, 67, 47, 59, 23},
       "RYBGGGGGGGGB...P..P..Y...........GG....BB..B...."},
      {"yellow to 23 and 17", {68, 28, 26, 28, 68}, "RYBGGGGGGGGB...PY.P..YY.Y.Y.Y.Y..GG...YBB..B...."},
      {"yellow to 20 and 13", {4, 27, 21, 27}, "RYBGGGGGGGGBYY.PYYPYYYYYYYYYYYY..GG..YYBB..B...."},
      {"orange to 38 and 39", {42, 43, 3, 31, 32}, "RYBGGGGGGGGBYO.PYOPYOYYOOOOOOOO..GG..OOBB..BO..."},
      {"grey through 16 and 22, all drained", {68, 69, 47}, "RYBGGGGGGGGBY...Y.PY..Y..........GG..OOBB..B...."},
      {"blue from 44 and a red pulse: purple into 18", {48, 48, 1, 22},
       "RYBGGGGGGGGBYP.PYPPYPPYPPPPPPPP..GG..OOBB..BP..."},
      {"drained again", {47}, "RYBGGGGGGGGBY...YPPY..Y..........GG..OOBB..B...."},
      {"red to 42, 43, 47 and the lower board", {66, 68, 40, 63, 64, 65, 41, 3},
       "RYBGGGGGGGGBY...YPPY..YRRRRRRRR..GG..OOBBRRBRRRR"},
      {"the reds shut off", {40, 65, 41}, "RYBGGGGGGGGBY...YPPY..YRRRRRRRR..GG..OOBBRRBRRRR"},
      {"44 and red make purple for 24-27", {48, 48, 36, 37}, "RYBGGGGGGGGBY...YPPY..YPPPPPPPP..GG..OOBBRRPPRRR"},
      {"the lower middle drained", {47}, "RYBGGGGGGGGBY...YPPY..YPPPP......GG..OOBBRRP.RRR"},
      {"yellow to 28-31 and 45", {7, 39}, "RYBGGGGGGGGBY...YPPY..YPPPPYYYY..GG..OOBBRRPYRRR"},
      {"48 orange, 31 drained and yellow again", {46, 50, 50, 52, 46, 46},
       "RYBGGGGGGGGBY...YPPY..YPPPPYYYY..GG..OOBBRRPYRRO"},
      {"46 turns 28, 29 and 45 orange", {41}, "RYBGGGGGGGGBY...YPPY..YPPPPOOYY..GG..OOBBRRPOORO"},
      {"yellow to 14, 15, 16, 21 and 22", {5, 4, 6}, "RYBGGGGGGGGBYYYYYPPYYYYPPPPOOYY..GG..OOBBRRPOORO"},
  };
  Enter("SECONDBEACONVIGNETTE");
  TSecondBeaconVignette& level = Level();
  ASSERT_NO_FATAL_FAILURE(StartTestTune());
  ContentClock::Step(700);
  const char* const powderFor[3] = {"TOOL_TPFPowderRed", "TOOL_TPFPowderYellow", "TOOL_TPFPowderBlue"};
  for (int32_t base = 1; base <= 3; ++base) {
    Hold(powderFor[base - 1]);
    ClickReservoir(base);
    ASSERT_EQ(CursorItem(), "") << "the powder went into base " << base;
    ContentClock::Step(32);
  }
  ASSERT_TRUE(WaitForGates());
  ASSERT_EQ(Colours(), "RYB.............................................");
  const int32_t drainsBefore = SoundPlayNumber("SFX_Drain");

  for (size_t b = 0; b < blocks.size(); ++b) {
    const TBlock& block = blocks[b];
    const bool lastBlock = b + 1 == blocks.size();
    for (size_t i = 0; i < block.gates.size(); ++i) {
      ASSERT_EQ(GlobalValue("G_Beacon2Done"), 0.0f) << "lit early, before " << block.what << " move " << i;
      ASSERT_TRUE(WaitForGates()) << block.what << ": the gates never took clicks again, move " << i;
      const bool wasOpen = level.Gates()[static_cast<size_t>(block.gates[i])]->IsOpen();
      ClickGate(block.gates[i]);
      const bool isOpen = level.Gates()[static_cast<size_t>(block.gates[i])]->IsOpen();
      // A press toggles the gate, but a pulse from a base and a flow into a drain shut it
      // again at once: either way the gate must have heard the click.
      const bool heard = isOpen != wasOpen || level.Gates()[static_cast<size_t>(block.gates[i])]->IsSourceGate() ||
                         level.Gates()[static_cast<size_t>(block.gates[i])]->IsDrainGate();
      ASSERT_TRUE(heard) << block.what << ": gate " << block.gates[i] << " did not take the click";
    }
    if (lastBlock) break;
    ASSERT_EQ(Colours(), block.after) << "after: " << block.what;
  }
  EXPECT_EQ(Colours(), blocks.back().after);

  // The win: the flags, the task, the record and the music at once; the cut-scene 3 s on.
  EXPECT_EQ(GlobalValue("G_Beacon2Done"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerH2OhAchievement"), 1.0f) << "solved, not skipped";
  EXPECT_EQ(SkipsUsed(), 0);
  for (const char* step : {"PLACE_RED_DYE", "PLACE_YELLOW_DYE", "PLACE_BLUE_DYE", "COMPLETE_BEACON_PUZZLE"})
    EXPECT_TRUE(TaskStepDone(kTask, step)) << step;
  EXPECT_NE(SoundPlayNumber("SFX_Drain"), drainsBefore) << "the solve drained the board";
  EXPECT_GE(SoundPlayNumber("SFX_BeaconSting"), 0);
  EXPECT_GE(SoundPlayNumber("SFX_PuzzleComplete"), 0);
  EXPECT_EQ(TestTuneLayer(), 1) << "the music gains a layer";
  EXPECT_FALSE(TestTunePlaying()) << "and then stops";
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive);
  EXPECT_TRUE(Record().m_RedPlaced && Record().m_YellowPlaced && Record().m_BluePlaced);
  for (int32_t id = 4; id <= TSecondBeaconSaveState::kReservoirCount; ++id) {
    const TB2Reservoir* reservoir = level.GetReservoirByID(id);
    if (reservoir->IsDrain()) continue;  // a drain's slot holds the last colour it took
    EXPECT_EQ(reservoir->CurrentColor(), reservoir->WinColor()) << id;
    EXPECT_EQ(Record().GetReservoirColor(id - 1), reservoir->WinColor()) << "the record of " << id;
  }
  EXPECT_FALSE(level.m_Exit->m_IsExecutingMouseEvents);
  ContentClock::Step(1000);
  EXPECT_FALSE(GatesTakeClicks()) << "a lit beacon takes no more gate clicks";
  EXPECT_EQ(CutsceneTargetScreenSet, "");
  ContentClock::Step(2200);
  EXPECT_GE(SoundPlayNumber("SFX_BeaconTransform"), 0);
  EXPECT_EQ(CutsceneTargetScreenSet, "data\\Beacon2Top.level");
  EXPECT_EQ(Profile().progressionID, 5);
  CutsceneTargetScreenSet.clear();
}

TEST_F(SecondBeaconWorld, ASkipLightsTheBeaconWithoutTheAchievementFlag) {
  SolveRecordBut(20);
  Record().SetReservoirColor(21, C::EGrey);
  Enter("SECONDBEACONVIGNETTE");
  ContentClock::Step(700);
  ASSERT_TRUE(Record().SkipTimerSaveState()->m_skipActive);
  Record().SkipTimerSaveState()->m_currSkipTime = 60000;
  ContentClock::Step(32);
  ContentMouse::Click(512, 20);
  ContentClock::Step(32);
  EXPECT_EQ(SkipsUsed(), 1);
  EXPECT_EQ(GlobalValue("G_Beacon2Done"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerH2OhAchievement"), 0.0f);
  EXPECT_TRUE(TaskStepDone(kTask, "COMPLETE_BEACON_PUZZLE"));
  ContentClock::Step(3100);
  EXPECT_EQ(CutsceneTargetScreenSet, "data\\Beacon2Top.level");
  CutsceneTargetScreenSet.clear();
}

TEST_F(SecondBeaconWorld, ASolvedRecordBuiltOnTheLoadingThreadWaitsForTheEntry) {
  SolveRecordBut(0);
  LevelHost<TSecondBeaconVignette> host(kFile);
  ASSERT_NE(host.Level(), nullptr);
  EXPECT_EQ(GlobalValue("G_Beacon2Done"), 0.0f) << "nothing of the win runs on the loading thread";
  EXPECT_EQ(SoundPlayNumber("SFX_BeaconSting"), -1);
  EXPECT_TRUE(host->DeferredEffects().Pending());
  host.Enter();
  EXPECT_EQ(GlobalValue("G_Beacon2Done"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerH2OhAchievement"), 1.0f);
  EXPECT_GE(SoundPlayNumber("SFX_BeaconSting"), 0);
  host.Exit();
}

TEST_F(SecondBeaconWorld, AVisitAfterTheBeaconIsLitGoesOnToTheBeaconTop) {
  SetGlobalFriendlyValue("G_Beacon2Done", 1.0f);
  LevelHost<TSecondBeaconVignette> host(kFile);
  ASSERT_NE(host.Level(), nullptr);
  for (int32_t id = 1; id <= 3; ++id)
    EXPECT_EQ(host->GetReservoirByID(id)->CurrentColor(), C::ENone) << "the record is not applied";
  host.Enter();
  EXPECT_EQ(PendingScreenSet(), "data\\Beacon2Top.level");
  EXPECT_EQ(PendingLocation(), "TOP");
  EXPECT_EQ(SoundPlayNumber("ENV_TownRain"), -1);
  host.Exit();
}

TEST_F(SecondBeaconWorld, ThePosterPieceTheLegendAndTheExitStrip) {
  Enter("SECONDBEACONVIGNETTE");
  TSecondBeaconVignette& level = Level();
  ContentClock::Step(700);
  ContentMouse::Click(777, 585);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_ToadPosterPiece"});
  EXPECT_TRUE(Record().m_PosterPickedUp);
  EXPECT_TRUE(TaskStepDone("TASK_ENTER_FROG_POSTER", "PICK_UP_TOAD_POSTER_PIECE"));
  EXPECT_FALSE(level.m_PosterPiece->Transform()->Visible());
  ContentMouse::Click(900, 100);
  EXPECT_EQ(TipShown(), "Ch3_beacon2top_legend");
  ContentMouse::Click(500, 720);
  EXPECT_EQ(PendingScreenSet(), "data\\Beacon2Top.level");
  EXPECT_EQ(PendingLocation(), "TOP");
}

TEST_F(SecondBeaconWorld, ARestoredRecordHidesTheTakenPosterAndKeepsTheLegendQuiet) {
  Record().m_PosterPickedUp = true;
  Record().m_GuidePlaced = true;
  LevelHost<TSecondBeaconVignette> host(kFile);
  ASSERT_NE(host.Level(), nullptr);
  EXPECT_FALSE(host->m_PosterPiece->Transform()->Visible());
  EXPECT_FALSE(host->m_PosterPiece->m_IsExecutingMouseEvents);
  EXPECT_FALSE(host->m_Guide->m_IsExecutingMouseEvents);
  EXPECT_FLOAT_EQ(host->m_Guide->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(host->GatesDisabled()) << "enabled, though no gate takes clicks without the powders";
  EXPECT_FALSE(host->Gates()[5]->m_gateClosed->m_IsExecutingMouseEvents);
}

}  // namespace
}  // namespace content_test
