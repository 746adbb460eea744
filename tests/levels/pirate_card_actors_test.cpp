// The pirate card's actors: the ship with its sail sketch, the pirate and the island, in
// the content harness (the card launched as LAUNCH_LEVEL launches it, frames through the
// engine's update, the mouse through the scene frame) and, for the stroke's score and the
// brush's stamps, as plain functions over small buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "core/records/pirate_card_records.h"
#include "levels/pirate_card_cannon.h"
#include "levels/pirate_card_island.h"
#include "levels/pirate_card_level.h"
#include "levels/pirate_card_pirate.h"
#include "levels/pirate_card_sea.h"
#include "levels/pirate_card_ship.h"
#include "platform/debug_text.h"
#include "platform/render/sprite.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/physical_anims.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/transform.h"
#include "services/achievements.h"
#include "services/dialogs.h"
#include "services/glints.h"

namespace content_test {
namespace {

// ---- the stroke's score and the brush ---------------------------------------------------

TEST(PirateCardSailStroke, TheScoreComparesTheStrokeWithTheGuide) {
  // A 10 x 10 guide with a line of 20 inked pixels (rows 4 and 5).
  const size_t n = 100;
  std::vector<uint8_t> guide(n, 0);
  // Pixels 40 to 59 are inked. The value 200 differs from the canvas values 255 and 1 on purpose:
  // what counts is whether a pixel has ink, not how much.
  for (size_t i = 40; i < 60; ++i) guide[i] = 200;
  // empty and noGuide hold the same zeros but play different parts, one as a stroke and the other
  // as a guide.
  const std::vector<uint8_t> fullInk(n, 255), empty(n, 0), noGuide(n, 0);
  std::vector<uint8_t> halfTrace(n, 0);
  for (size_t i = 40; i < 50; ++i) halfTrace[i] = 1;  // alpha 1 counts as ink
  // match is the share of all pixels where stroke and guide agree, blank ones included; dark is
  // the share of the guide's inked pixels that the stroke covers. Half the line agrees on 80 blank
  // and 10 inked pixels of 100, so 0.90, and covers 10 of 20, so 0.5. An empty stroke still gets
  // 0.80 from the blank pixels, which is why match alone cannot decide.
  struct Row {
    const char* name;
    const std::vector<uint8_t>* guide;
    const std::vector<uint8_t>* canvas;
    float match, dark;
    bool acceptedOnTries12;
  } rows[] = {
      // Inking everything covers the whole guide, but agrees only on the guide's share.
      {"full ink", &guide, &fullInk, 0.20f, 1.0f, false},
      {"empty stroke", &guide, &empty, 0.80f, 0.0f, false},
      {"exact trace", &guide, &guide, 1.0f, 1.0f, true},
      {"half the line", &guide, &halfTrace, 0.90f, 0.5f, true},
      // A guide without a single inked pixel: no share of it can be covered.
      {"no guide pixel", &noGuide, &fullInk, 0.0f, 0.0f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TSailStrokeScore score = EvaluateSailStroke(row.guide->data(), row.canvas->data(), n);
    EXPECT_FLOAT_EQ(score.match, row.match);
    EXPECT_FLOAT_EQ(score.darkMatch, row.dark);
    // Without inked guide pixels the share would be 0 / 0, so the score has to treat that case
    // separately.
    EXPECT_FALSE(std::isnan(score.darkMatch));
    EXPECT_EQ(SailStrokeAccepted(score, 1), row.acceptedOnTries12);
    EXPECT_EQ(SailStrokeAccepted(score, 2), row.acceptedOnTries12);
    EXPECT_TRUE(SailStrokeAccepted(score, 3)) << "the third stroke is always taken";
  }
  // The edges of the thresholds: 0.68 and 0.5 pass, just below does not.
  EXPECT_TRUE(SailStrokeAccepted({0.68f, 0.5f, 1}, 1));
  // Each of these two misses one threshold while the other value is well above its own, so both
  // have to be met.
  EXPECT_FALSE(SailStrokeAccepted({0.679f, 0.9f, 1}, 1));
  EXPECT_FALSE(SailStrokeAccepted({0.9f, 0.49f, 1}, 2));
  // Nothing to compare: nothing matched, no division.
  const TSailStrokeScore none = EvaluateSailStroke(nullptr, nullptr, 0);
  // With a count of 0 the null planes must not be read.
  EXPECT_EQ(none.match, 0.0f);
  EXPECT_EQ(none.darkMatch, 0.0f);
}

// Stamps lie at distances 0, 1, 2 and so on from the old point for as long as the distance is less
// than the length. A travel of 3.5 gives 0, 1, 2 and 3, so four stamps; a travel of exactly 5
// gives 0 to 4, so five. The new point gets no stamp, so a next segment starting there does not
// stamp it twice.
TEST(PirateCardSailStroke, OneStampPerUnitOfTravelStoppingShortOfTheNewPoint) {
  struct Row {
    TVec3 from, to;
    size_t stamps;
  } rows[] = {
      {{0, 0, 0}, {3.5f, 0, 0}, 4},
      {{10, 10, 0}, {10, 10, 0}, 0},  // still: none
      {{0, 0, 0}, {3, 4, 0}, 5},      // a whole 5 units: the fifth stops short of the end
      {{5, 5, 0}, {5, 5.2f, 0}, 1},
  };
  for (const Row& row : rows) {
    const std::vector<TVec3> points = SailStampPoints(row.from, row.to);
    ASSERT_EQ(points.size(), row.stamps);
    // A brush that stands still yields no points, and front and back need at least one.
    if (points.empty()) continue;
    EXPECT_FLOAT_EQ(points.front().m_X, row.from.m_X);
    EXPECT_FLOAT_EQ(points.front().m_Y, row.from.m_Y);
    // Each a unit further towards the new point, the last not beyond it.
    const float dx = row.to.m_X - row.from.m_X, dy = row.to.m_Y - row.from.m_Y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const TVec3& last = points.back();
    const float travelled = std::hypot(last.m_X - row.from.m_X, last.m_Y - row.from.m_Y);
    // The first stamp is at distance 0, so the last of n stamps lies n - 1 units along.
    EXPECT_NEAR(travelled, static_cast<float>(row.stamps - 1), 1e-4f);
    EXPECT_LT(travelled, length);
  }
}

// The steps are asked for in a fixed order, and the dialog names the first one the record does not
// show as done. The rows walk through the whole game on a single record, so their order is part of
// the test.
TEST(PirateCardPirateDialogs, AnEmptyHandHearsTheFirstStepNotDone) {
  TPirateCardLevelSaveState r;
  struct Row {
    const char* dialog;
    std::function<void(TPirateCardLevelSaveState&)> done;  // what is done once this shows
  } steps[] = {
      {"DIALOG_Pirate_NeedCureScurvey", [](auto&) {}},
      {"DIALOG_Pirate_NeedCannon", [](auto& s) { s.m_ScurveyCured = true; }},
      {"DIALOG_Pirate_NeedAmmo", [](auto& s) { s.m_CannonPlaced = true; }},
      {"DIALOG_Pirate_ShootSharks", [](auto& s) { s.m_CoconutPlaced = true; }},
      {"DIALOG_Pirate_NeedSail", [](auto& s) { s.m_IsMastUp = true; }},
      {"DIALOG_Pirate_NeedCloud", [](auto& s) { s.m_SailScrivel = true; }},
      {"DIALOG_Pirate_Sailing", [](auto& s) { s.m_CloudPlaced = true; }},
      {"DIALOG_Pirate_NeedAnchor", [](auto& s) { s.m_IslandReached = true; }},
      {"DIALOG_Pirate_WackBushes", [](auto& s) { s.m_AnchorPlaced = true; }},
      {"DIALOG_Pirate_WackBushes", [](auto& s) { s.m_FrontBushWacked = true; }},
      {"DIALOG_Pirate_NeedShovel", [](auto& s) { s.m_BackBushWacked = true; }},
      {"DIALOG_Pirate_Card_Finished", [](auto& s) { s.m_TreasureDugUp = true; }},
  };
  for (const Row& row : steps) {
    // Flags pile up from row to row and are never reset: by the "NeedSail" row the record has the
    // cure, the cannon, the coconuts and the mast. The bushes take two rows because cutting one of
    // them does not change the dialog.
    row.done(r);
    EXPECT_EQ(PirateNextStepDialog(r), row.dialog);
  }
  // The coconuts alone, the mast down: the cannon is asked for first.
  TPirateCardLevelSaveState coconutsOnly;
  coconutsOnly.m_ScurveyCured = coconutsOnly.m_CoconutPlaced = true;
  EXPECT_EQ(PirateNextStepDialog(coconutsOnly), "DIALOG_Pirate_NeedCannon");
  // Once the mast is up the tools are not asked for again.
  TPirateCardLevelSaveState mastUp;
  mastUp.m_ScurveyCured = mastUp.m_IsMastUp = true;
  // Cannon and coconuts are both missing here, yet the raised mast moves the question on to the
  // sail.
  EXPECT_EQ(PirateNextStepDialog(mastUp), "DIALOG_Pirate_NeedSail");
}

// ---- the card in the content harness ----------------------------------------------------

class PirateCardActors : public ContentWorld {
 protected:
  // Declares what the card needs around it: the art, the sounds, the tasks and achievements the
  // tests ask about, and a screen set without items. The tools are not part of the set; Hold makes
  // them from their names. Nothing is entered here, so a test can prepare Record first.
  PirateCardActors() {
    art.Manifest("pirate_card");
    art.Declare("data/Art/black.jpg", 8, 8);
    sounds = {"SFX_Day_To_Night_Transition", "SFX_Pirate_Card_Waves", "SFX_Pirate_SFX_Pitched", "SFX_Gull",
              "SFX_Cannonball_Splash", "SFX_Loading_Cannon", "SFX_Lighting_Cannon_Fuse", "SFX_Pirate_Orange",
              "SFX_Placing_Cannon", "SFX_Placing_Coconuts", "SFX_Mast_Appear", "SFX_Sail_Appear", "SFX_PlayerDraw",
              "SFX_Hanging_Anchor_And_Walking", "SFX_Bushes_Parting", "SFX_Shovel_Hit_X_DropAway",
              "SFX_Pirate_Blink"};
    // TaskStepDone is asked for these labels, so they have to stay the same as in the tests.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_CURE_PIRATE_SCURVEY\"><Step label=\"USE_ORANGE_SKETCH\"/></Task>"
        "<Task label=\"TASK_KILL_SHARKS\"><Step label=\"USE_CANNON_ON_SHIP\"/><Step label=\"USE_COCONUTS_ON_SHIP\"/>"
        "<Step label=\"KILL_SHARKS\"/></Task>"
        "<Task label=\"TASK_PIRATE_SAIL\"><Step label=\"DRAW_IN_SKETCH\"/><Step label=\"USE_CLOUD\"/></Task>"
        "<Task label=\"TASK_FIND_PIRATE_NOTE\"><Step label=\"USE_ANCHOR_ON_BOAT\"/>"
        "<Step label=\"WACK_BUSHES_ON_ISLAND\"/><Step label=\"GIVE_SHOVEL_TO_PIRATE\"/></Task></Tasks>";
    files["data/Achievements.xml"] =
        "<Achievements><Achievement Name=\"APiratesLifeForMe\"/><Achievement Name=\"QuickScrivel\"/></Achievements>";
    screenSets = {{"PIRATECARD", "data\\PirateCard.level", "data\\Art\\levels\\piratecard.jpg", {}, "PIRATE",
                   {"TOOL_PCNote"}}};
  }

  TPirateCardLevel& Card() {
    auto* level = dynamic_cast<TPirateCardLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr);
    return *level;
  }
  TPirateCardLevelSaveState& Record() {
    return LevelRecord<TPirateCardLevelSaveState>(EPirateCard);
  }
  // A bare item of the name in the inventory, held on the cursor.
  void Hold(const std::string& name) {
    // Built from the name alone, so it also serves for "debug" and for tools that the screen set
    // does not list.
    auto item = std::make_unique<TInventoryItem>(name);
    Profile().m_InventoryManager->AddItem(item);
    Profile().m_InventoryManager->SetItemOnCursor(name, false);
  }
  // A click at a point of the node's own space.
  static void ClickAt(TBaseSceneNode* node, float x, float y) {
    // Uses the node's matrix at the moment of the call, so the point stays on the node while the
    // ship rocks or after it has sailed. Rounding to the nearest pixel keeps the click close to
    // the point asked for.
    const TVec3 at = node->WorldMatrix().Transform(x, y, 0);
    ContentMouse::Click(static_cast<int>(std::lround(at.m_X)), static_cast<int>(std::lround(at.m_Y)));
  }
  TDialogManager& Dialogs() { return *GameEngine->DialogManager(); }
  // Every dialog shown and queued is clicked away, as the player clicks them; the labels
  // in the order they showed.
  std::vector<std::string> ClickDialogsAway() {
    std::vector<std::string> shown;
    // Goes on while a dialog is up or waiting. The limit of 40 turns keeps a dialog that never
    // closes from hanging the test.
    for (int i = 0; i < 40 && (Dialogs().IsDialogUp() || !Dialogs().DialogQueue().empty()); ++i) {
      ContentClock::Step(400);
      // A queued dialog may not be up yet after the wait; that turn is used up and the next one
      // waits again.
      if (!Dialogs().IsDialogUp()) continue;
      // A press may first finish the text; a dialog counts once.
      const std::string label = Dialogs().GetCurrentDialogDisplayedString();
      // The same label twice in a row is taken as one dialog that needed a second press, so two
      // equal dialogs directly after each other would be listed once.
      if (shown.empty() || shown.back() != label) shown.push_back(label);
      Dialogs().CloseDialog();
      ContentClock::Step(100);
    }
    return shown;
  }
  // Reads the queue without showing anything, for tests that call a handler directly and run no
  // frames afterwards.
  std::vector<std::string> QueuedLabels() {
    std::vector<std::string> labels;
    for (const TQueuedDialog& d : DialogsQueued()) labels.push_back(d.label);
    return labels;
  }
  static bool Debugged(const std::string& text) { return DebugText.find(text) != std::string::npos; }
  bool Glint(const std::string& id) { return GameEngine->GlintManager()->FindGlint(id, "") != nullptr; }
  // A node takes a click only when it is both enabled and visible, and the card uses either of the
  // two to lock one.
  bool Takes(TBaseSceneNode* node) { return node->m_IsExecutingMouseEvents && node->Transform()->Visible(); }
  // What the renderer would leave in the canvas after a stroke that traced the guide
  // exactly (the harness draws nothing, so the read-back planes are set here).
  static void TraceTheGuide(TPirateCardSailOutline& sketch) {
    TSprite* guide = sketch.m_SailOutline->GetCurrentVisual()->GetCurrentFrame();
    TSprite* canvas = sketch.m_Canvas->GetSprite();
    // A failed ASSERT leaves only this helper and not the test that called it.
    ASSERT_NE(guide->AlphaData, nullptr);
    ASSERT_NE(canvas->AlphaData, nullptr);
    ASSERT_EQ(guide->Width, canvas->Width);
    ASSERT_EQ(guide->Height, canvas->Height);
    // The planes have one byte per pixel, and the size checks above keep the copy inside the
    // canvas.
    std::memcpy(canvas->AlphaData, guide->AlphaData, static_cast<size_t>(guide->Width) * guide->Height);
  }
  static void ClearCanvas(TPirateCardSailOutline& sketch) {
    TSprite* canvas = sketch.m_Canvas->GetSprite();
    std::memset(canvas->AlphaData, 0, static_cast<size_t>(canvas->Width) * canvas->Height);
  }
  // A stroke down the middle of the sketch area.
  void Stroke(TPirateCardSailOutline& sketch) {
    // The path does not decide the score, as nothing is drawn in the harness: the canvas plane set
    // beforehand is what gets compared. The stroke only has to begin and end on the sketch.
    const TVec3 top = sketch.WorldMatrix().Transform(74, 40, 0);
    const TVec3 bottom = sketch.WorldMatrix().Transform(74, 260, 0);
    ContentMouse::Drag(static_cast<int>(top.m_X), static_cast<int>(top.m_Y), static_cast<int>(bottom.m_X),
                       static_cast<int>(bottom.m_Y));
  }
  // Kills the shark with a shot straight down onto it.
  void Kill(TPirateCardLevel& card, int32_t id) {
    TPirateCardShark* shark = card.m_SharkManager->GetShark(id);
    // Swimming would carry the shark away from the place it is put at.
    shark->StopAllAnimations();
    shark->Transform()->m_Position = TVec3(300, 400, 0);
    // With the facing fixed as well, the shot at x 370 meets the same part of the shark whichever
    // way it was swimming.
    shark->Transform()->m_FlipX = false;
    // One step lets the new place take effect before the shot is tested against it.
    ContentClock::Step(16);
    // Fired from 20 above the shark's position, so the step that follows is long enough for the
    // hit.
    card.ShootCannon(TVec3(370, 380, 0), 180);
    ContentClock::Step(100);
  }
};

// One continuous game, where each step starts from what the steps before it left behind. Many hot
// spots open only when an animation has ended or a dialog has been clicked away, so the waits and
// the ClickDialogsAway calls are part of the order and cannot be moved freely.
TEST_F(PirateCardActors, TheNineStepsInOrder) {
  Enter("PIRATECARD");
  TPirateCardLevel& card = Card();
  TPirateCardShip& ship = *card.m_Ship;
  TPirateCardPirate& pirate = *card.m_Pirate;
  TPirateCardIsland& island = *card.m_Island;
  EXPECT_FALSE(Takes(ship.m_Ship)) << "the hull waits for the cure";
  EXPECT_FALSE(ship.m_Mast->Transform()->Visible());

  // 1. The orange sketch cures the scurvy: the face fades in a third of a second.
  Hold("TOOL_TFOrangeSketch");
  ClickAt(&pirate, 100, 40);
  EXPECT_TRUE(Record().m_ScurveyCured);
  EXPECT_TRUE(TaskStepDone("TASK_CURE_PIRATE_SCURVEY", "USE_ORANGE_SKETCH"));
  EXPECT_FALSE(card.m_ExitHotSpot->m_IsExecutingMouseEvents) << "no leaving during the cure";
  // Longer than the fade, after which the healthy face, the hull, the exit and the two glints are
  // all expected together.
  ContentClock::Step(500);
  EXPECT_FALSE(pirate.m_ScurveyFace->Transform()->Visible());
  EXPECT_TRUE(pirate.m_Face->Transform()->Visible());
  EXPECT_TRUE(Takes(ship.m_Ship));
  EXPECT_TRUE(card.m_ExitHotSpot->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Glint("PirateShipCannon"));
  EXPECT_TRUE(Glint("PirateShipCoconut"));
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_ScurveyCuredThanks"});

  // 2. The cannon on the hull, the coconuts through the pirate's hands.
  Hold("TOOL_SCannon");
  // The point is in the hull's own space, clear of the spots where the cannon and the coconuts
  // appear.
  ClickAt(ship.m_Ship, 450, 100);
  EXPECT_TRUE(Record().m_CannonPlaced);
  EXPECT_TRUE(ship.m_Cannon->Transform()->Visible());
  EXPECT_FALSE(Glint("PirateShipCannon"));
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_NeedAmmo"});
  Hold("TOOL_SCoconuts");
  // The pirate accepts the coconuts for the ship, so the hull is not the only way to place them.
  ClickAt(&pirate, 100, 40);
  EXPECT_TRUE(Record().m_CoconutPlaced);
  EXPECT_TRUE(ship.m_Coconuts->Transform()->Visible());
  EXPECT_FALSE(Takes(ship.m_Ship)) << "armed: the hull takes no more";
  EXPECT_TRUE(TaskStepDone("TASK_KILL_SHARKS", "USE_CANNON_ON_SHIP"));
  EXPECT_TRUE(TaskStepDone("TASK_KILL_SHARKS", "USE_COCONUTS_ON_SHIP"));
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_ShootSharks"});
  EXPECT_TRUE(Inventory().empty());

  // 3. The pile loads the cannon; three sharks fall, the mast springs up.
  ClickAt(ship.m_Coconuts, 30, 20);
  // Loading takes time, so right after the click the cannon may be loaded or still being loaded;
  // both show that the pile worked.
  EXPECT_TRUE(ship.m_Cannon->CannonLoaded() || ship.m_Cannon->LoadCannonAnim()->IsRunning());
  // Shark ids start at 1. The third kill is what completes the task step and raises the mast.
  for (int32_t id = 1; id <= 3; ++id) Kill(card, id);
  EXPECT_TRUE(TaskStepDone("TASK_KILL_SHARKS", "KILL_SHARKS"));
  EXPECT_TRUE(ship.m_Mast->Transform()->Visible());
  EXPECT_GE(SoundPlayNumber("SFX_Mast_Appear"), 0);
  // The mast overshoots and swings before it comes to rest at 0, hence the long wait and the
  // tolerance.
  ContentClock::Step(6000);
  EXPECT_FALSE(ship.m_MastRevealAnim->IsRunning()) << "the spring settles";
  EXPECT_NEAR(ship.m_Mast->Transform()->Position().Y(), 0.0f, 0.5f);
  // Checked before ClickDialogsAway on purpose: it is the click on the dialog that opens the
  // sketch, not the end of the spring.
  EXPECT_FALSE(Takes(ship.m_SailGuide)) << "not before the dialog is clicked";
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_NeedSail"});
  ASSERT_TRUE(Takes(ship.m_SailGuide));

  // 4. The sail: a stroke that traces the guide is taken at the first try.
  TPirateCardSailOutline& sketch = *ship.m_SailGuide;
  Hold("TOOL_TFCharcoal");
  // The canvas has to hold its ink before the release, because the stroke is judged there.
  TraceTheGuide(sketch);
  const TVec3 top = sketch.WorldMatrix().Transform(74, 40, 0);
  // The mouse is brought to the starting point before the press, so the way there is not part of
  // the stroke.
  ContentMouse::MoveTo(static_cast<int>(top.m_X), static_cast<int>(top.m_Y));
  ContentMouse::Press();
  ContentMouse::MoveTo(static_cast<int>(top.m_X), static_cast<int>(top.m_Y) + 50);
  ContentMouse::MoveTo(static_cast<int>(top.m_X), static_cast<int>(top.m_Y) + 100);
  EXPECT_TRUE(sketch.m_CurrentlyDrawing);
  // The two moves cover 100 pixels on the screen. Stamps are counted in the sail's own space, so
  // the bound of 90 leaves room for rounding and for the rocking of the ship.
  EXPECT_GE(sketch.m_BrushStroke->GetNumSprites(), 90) << "a stamp per unit of travel";
  ContentMouse::Release();
  // The stamps belong to the stroke in progress and are dropped when it ends.
  EXPECT_EQ(sketch.m_BrushStroke->GetNumSprites(), 0);
  EXPECT_TRUE(Record().m_SailScrivel);
  // Set only by a rejected stroke, so a first try that succeeds leaves it false and earns the
  // sketch for the achievement.
  EXPECT_FALSE(Record().m_SailTried);
  EXPECT_TRUE(TaskStepDone("TASK_PIRATE_SAIL", "DRAW_IN_SKETCH"));
  EXPECT_TRUE(Profile().m_AchievementManager->GetSketchDone(1)) << "first try";
  EXPECT_TRUE(Debugged("Match: 1.00"));
  EXPECT_TRUE(Debugged("Black Match: 1.00"));
  EXPECT_EQ(CursorItem(), "");
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_TFCharcoal"}) << "the charcoal goes back";
  // The charcoal is not used up like the other tools. It is removed here so that the note can be
  // the only item in the inventory at the end.
  Profile().m_InventoryManager->ClearInventory();
  ContentClock::Step(1200);
  EXPECT_FALSE(sketch.Transform()->Visible()) << "the guide has faded out";
  EXPECT_FLOAT_EQ(ship.m_Sail->Transform()->Alpha(), 1.0f);
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_NeedCloud"});

  // 5. The cloud: wind, a night, the island.
  Hold("TOOL_TFCloud");
  ContentMouse::Click(512, 200);
  EXPECT_TRUE(Record().m_CloudPlaced);
  // The voyage is checked in two halves: after the first the island is already visible but still
  // moving, after the second both ship and island have arrived.
  ContentClock::Step(13000);
  EXPECT_TRUE(island.Transform()->Visible()) << "revealed in the night";
  EXPECT_TRUE(island.m_RevealPath->IsRunning());
  ContentClock::Step(13000);
  EXPECT_TRUE(Record().m_IslandReached);
  EXPECT_NEAR(island.Transform()->Position().X(), 240.0f, 0.5f);
  EXPECT_NEAR(ship.Transform()->Position().X(), 81.0f, 0.5f);
  EXPECT_TRUE(ship.m_Anchor->Transform()->Visible());
  // Alpha 0 keeps the anchor unseen, while Visible stays true so that it can still be clicked.
  // Hiding it would shut out the click that places it.
  EXPECT_EQ(ship.m_Anchor->Transform()->Alpha(), 0.0f) << "an invisible hot spot";
  EXPECT_TRUE(Glint("PirateShipAnchor"));
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_NeedAnchor"});

  // 6. The anchor drops and the pirate goes ashore.
  Hold("TOOL_SAnchor");
  ClickAt(ship.m_Anchor, 30, 10);
  EXPECT_TRUE(Record().m_AnchorPlaced);
  EXPECT_TRUE(TaskStepDone("TASK_FIND_PIRATE_NOTE", "USE_ANCHOR_ON_BOAT"));
  EXPECT_FALSE(Glint("PirateShipAnchor"));
  ContentClock::Step(3100);
  // The pirate is hung under another parent on his way ashore, so the position checked below is
  // measured from that root and no longer from the ship.
  EXPECT_EQ(pirate.GetParent(), card.m_PirateDisembarkRoot);
  ContentClock::Step(2100);
  EXPECT_NEAR(pirate.Transform()->Position().X(), 531.0f, 0.5f);
  EXPECT_NEAR(pirate.Transform()->Position().Y(), 321.0f, 0.5f);
  // His own dialog sits over his head, wherever he stands.
  ContentClock::Step(400);
  ASSERT_TRUE(Dialogs().IsDialogUp());
  // The dialog's circle follows this point of the pirate through his matrix, so a change of parent
  // or place moves it too.
  const TVec3 head = pirate.WorldMatrix().Transform(101, 107, 0);
  EXPECT_EQ(Dialogs().GetCurrentDialogDisplayed()->m_CharacterCircleXPos, std::nearbyint(head.m_X));
  EXPECT_EQ(Dialogs().GetCurrentDialogDisplayed()->m_CharacterCircleYPos, std::nearbyint(head.m_Y));
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_WackBushes"});
  ASSERT_TRUE(Takes(island.m_BackBush));

  // 7. The bushes: both locked during a cut, the uncut one back after it.
  ContentMouse::Click(750, 379);  // the back bush, clear of the pirate and the front bush
  EXPECT_TRUE(Record().m_BackBushWacked);
  EXPECT_FALSE(Takes(island.m_FrontBush)) << "locked while the sword swings";
  // The lock ends with the cut, before the bush has finished moving aside: the other bush is free
  // again here, and the cut one reaches its place only after the next wait.
  ContentClock::Step(1300);
  EXPECT_TRUE(Takes(island.m_FrontBush));
  EXPECT_FALSE(island.m_BackBush->m_IsExecutingMouseEvents);
  ContentClock::Step(800);
  EXPECT_NEAR(island.m_BackBush->Transform()->Position().X(), 291.0f, 0.5f);
  ContentMouse::Click(810, 469);  // the front bush
  EXPECT_TRUE(Record().m_FrontBushWacked);
  ContentClock::Step(1400);
  // One bush is not enough; the step is done when the second has been cut.
  EXPECT_TRUE(TaskStepDone("TASK_FIND_PIRATE_NOTE", "WACK_BUSHES_ON_ISLAND"));
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_NeedShovel"});

  // 8. The shovel: not on the mound, but in the pirate's hands.
  Hold("TOOL_TFShovel");
  ClickAt(island.m_DigSpot, 80, 8);
  EXPECT_EQ(TipShown(), "Tip_piratecard_dontuseshovel");
  EXPECT_FALSE(Record().m_TreasureDugUp);
  // There is no new Hold: the mound refuses the shovel but leaves it on the cursor, and the same
  // shovel is now given to the pirate.
  ClickAt(&pirate, 100, 40);
  EXPECT_TRUE(Record().m_TreasureDugUp);
  EXPECT_TRUE(TaskStepDone("TASK_FIND_PIRATE_NOTE", "GIVE_SHOVEL_TO_PIRATE"));
  // The note is locked while the digging runs and opens only when the mound has dropped away.
  EXPECT_FALSE(island.m_Note->m_IsExecutingMouseEvents);
  ContentClock::Step(3000);
  EXPECT_FALSE(pirate.m_Sword->Transform()->Visible());
  EXPECT_NEAR(island.m_DigSpot->Transform()->Position().Y(), 102.0f, 0.5f);
  ASSERT_TRUE(island.m_Note->m_IsExecutingMouseEvents);

  // 9. The note opens its puzzle; completed and closed, the note is given once.
  ClickAt(island.m_Note, 20, 15);  // the middle of the note
  ContentClock::Step(400);  // its fade-in
  ASSERT_TRUE(Vignettes().IsVignetteOpen(EPirateCardNote));
  // The puzzle itself is not played. Its record is marked as completed, and the card reacts when
  // the close-up closes.
  Profile().m_VignetteSaveStateManager->GetSaveState(EPirateCardNote)->SetCompleted(true);
  Vignettes().CloseVignette(EPirateCardNote, false);
  ContentClock::Step(600);  // its fade-out
  EXPECT_TRUE(Record().m_TearTaken);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_PCNote"});
  EXPECT_TRUE(AchievementDone("APiratesLifeForMe"));
  EXPECT_FALSE(island.m_Note->Transform()->Visible());
  // The global is set by the click on the last dialog and not by taking the note, so it is read
  // once before and once after that click.
  EXPECT_NE(GlobalValue("gPirateCardFinished"), 1.0f) << "not before the dialog's click";
  EXPECT_EQ(ClickDialogsAway(), std::vector<std::string>{"DIALOG_Pirate_NotePickedUp"});
  EXPECT_EQ(GlobalValue("gPirateCardFinished"), 1.0f);
  ContentClock::Step(2700);
  EXPECT_FALSE(pirate.Transform()->Visible()) << "walked off the card";
  // The blinking would otherwise go on for a pirate nobody can see.
  EXPECT_FALSE(pirate.m_BlinkAnimationCycle->IsRunning());

  // Another close-up closing on the card gives nothing more.
  LaunchVignette("EPirateCardNote", "SceneGraph");
  ContentClock::Step(400);
  ASSERT_TRUE(Vignettes().IsVignetteOpen(EPirateCardNote));
  // The puzzle's record still says completed, so only the card's own m_TearTaken keeps the note
  // from being given a second time.
  Vignettes().CloseVignette(EPirateCardNote, false);
  ContentClock::Step(1500);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_PCNote"});
  EXPECT_TRUE(QueuedLabels().empty());
}

// The first-try sketch depends on the record as well as on the count of tries. The test rejects
// one stroke, clears the count as a reload would, and then shows that even an exact trace no
// longer earns the sketch.
TEST_F(PirateCardActors, ARejectedStrokeCostsQuickScrivelAlsoAcrossASave) {
  Record().SetSharkKilled(1, true);
  Record().SetSharkKilled(2, true);
  Record().SetSharkKilled(3, true);
  // Written before Enter, so the card is built with the mast up and the sketch open and the
  // earlier steps need not be played.
  Record().m_IsMastUp = Record().m_ScurveyCured = Record().m_CannonPlaced = Record().m_CoconutPlaced = true;
  Enter("PIRATECARD");
  TPirateCardSailOutline& sketch = *Card().m_Ship->m_SailGuide;
  ASSERT_TRUE(Takes(&sketch)) << "a record with the sharks dead opens the sketch at once";

  // Held items other than the charcoal: a tip, and the item goes back.
  Stroke(sketch);
  EXPECT_EQ(TipShown(), "TIP_PirateCard_DrawSail");
  Hold("TOOL_SAnchor");
  Stroke(sketch);
  EXPECT_EQ(TipShown(), "TIP_PirateCard_SailWrongTool");
  EXPECT_EQ(CursorItem(), "");
  // Neither the empty hand nor the wrong tool counts as a try, so neither can cost the
  // achievement.
  EXPECT_EQ(sketch.m_NumTries, 0);

  // An empty canvas against the guide: rejected, and the record remembers it.
  Hold("TOOL_TFCharcoal");
  ClearCanvas(sketch);
  // Nothing of the guide is covered, so the second threshold fails however many blank pixels
  // agree.
  Stroke(sketch);
  EXPECT_EQ(sketch.m_NumTries, 1);
  EXPECT_FALSE(Record().m_SailScrivel);
  // This flag outlives the count of tries, which belongs to the sketch node and not to the record.
  EXPECT_TRUE(Record().m_SailTried);
  EXPECT_EQ(TipShown(), "TIP_PirateCard_Sail_NoMatch");
  EXPECT_TRUE(Debugged("Black Match: 0.00"));

  // Left and entered again (the tries start over): a perfect trace is taken but the
  // first-try sketch is gone for good.
  Card().OnScreenExit();
  Card().OnScreenEnter();
  ContentClock::Step(32);
  // The level object is the same one as before, so the count is reset by hand to stand for a newly
  // loaded card.
  sketch.m_NumTries = 0;
  TraceTheGuide(sketch);
  // The charcoal is still in the hand: a rejected stroke does not take it away, so another try
  // needs no new Hold.
  Stroke(sketch);
  EXPECT_TRUE(Record().m_SailScrivel);
  EXPECT_FALSE(Profile().m_AchievementManager->GetSketchDone(1));
}

// The canvas stays empty through all three strokes, so the first two are rejected and only the
// count can bring the third one through. It still earns no first-try sketch.
TEST_F(PirateCardActors, TheThirdStrokeIsTakenWhateverItLooksLike) {
  Record().SetSharkKilled(1, true);
  Record().SetSharkKilled(2, true);
  Record().SetSharkKilled(3, true);
  Record().m_IsMastUp = Record().m_ScurveyCured = Record().m_CannonPlaced = Record().m_CoconutPlaced = true;
  Enter("PIRATECARD");
  TPirateCardSailOutline& sketch = *Card().m_Ship->m_SailGuide;
  // The ship holds still: a still mouse over a rocking sail travels in the sail's space.
  Card().m_Ship->StopAllAnimation();
  // Lets the ship's last place take effect before points on the sail are turned into screen
  // points.
  ContentClock::Step(32);
  Hold("TOOL_TFCharcoal");
  ClearCanvas(sketch);
  for (int stroke = 1; stroke <= 3; ++stroke) {
    // A press and release without moving: no stamp, still a try.
    const TVec3 at = sketch.WorldMatrix().Transform(74, 150, 0);
    ContentMouse::MoveTo(static_cast<int>(at.m_X), static_cast<int>(at.m_Y));
    ContentMouse::Press();
    EXPECT_EQ(sketch.m_BrushStroke->GetNumSprites(), 0);
    ContentMouse::Release();
    // True for the third stroke only, so this also shows that the first two were refused.
    EXPECT_EQ(Record().m_SailScrivel, stroke == 3) << stroke;
  }
  EXPECT_TRUE(TaskStepDone("TASK_PIRATE_SAIL", "DRAW_IN_SKETCH"));
  EXPECT_FALSE(Profile().m_AchievementManager->GetSketchDone(1));
  EXPECT_FALSE(Takes(&sketch));
}

// The press looks at the held item and at what is already placed. The second tool, whichever it
// is, arms the ship and locks the hull; the first one asks for the other. The debug item supplies
// what is missing, the cannon before the coconuts. An empty hand gets a tip naming the missing
// tool, and a wrong item goes back.
TEST_F(PirateCardActors, TheHullTakesTheCannonAndTheCoconutsInEitherOrder) {
  Enter("PIRATECARD");
  struct Row {
    const char* held;
    bool cannon, coconuts;  // placed before the press
    bool cannonAfter, coconutsAfter;
    const char* dialog;  // "" none
    const char* tip;     // "" none
    bool armed;          // the hull takes no more presses
  } rows[] = {
      {"TOOL_SCannon", false, false, true, false, "DIALOG_Pirate_NeedAmmo", "", false},
      {"TOOL_SCannon", false, true, true, true, "DIALOG_Pirate_ShootSharks", "", true},
      {"TOOL_SCoconuts", false, false, false, true, "DIALOG_Pirate_NeedCannon", "", false},
      {"TOOL_SCoconuts", true, false, true, true, "DIALOG_Pirate_ShootSharks", "", true},
      {"debug", false, false, true, false, "DIALOG_Pirate_NeedAmmo", "", false},
      {"debug", true, false, true, true, "DIALOG_Pirate_ShootSharks", "", true},
      {"", false, false, false, false, "", "TIP_PirateShip_NeedCannon", false},
      {"", true, false, true, false, "", "TIP_PirateShip_NeedCoconuts", false},
      {"TOOL_SAnchor", false, false, false, false, "", "TIP_PirateShip_WrongTool", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.held) + (row.cannon ? " cannon" : "") + (row.coconuts ? " coconuts" : ""));
    // Each row has its own record and its own level, apart from the card entered above, which only
    // provides the running world. The record is declared first because the level works on it
    // through a pointer and has to be destroyed before it.
    TPirateCardLevelSaveState record;
    record.m_ScurveyCured = true;
    record.m_CannonPlaced = row.cannon;
    record.m_CoconutPlaced = row.coconuts;
    TPirateCardLevel level(&record);
    // Cleared after the level is built, so that only dialogs caused by the press are counted.
    Dialogs().ClearDialog();
    if (*row.held != '\0') Hold(row.held);
    // The handler is called directly, so no position, no visibility and no frame plays a part.
    level.m_Ship->OnShipPressed();
    EXPECT_EQ(record.m_CannonPlaced, row.cannonAfter);
    EXPECT_EQ(record.m_CoconutPlaced, row.coconutsAfter);
    EXPECT_EQ(level.m_Ship->m_Cannon->Transform()->Visible(), row.cannonAfter);
    EXPECT_EQ(level.m_Ship->m_Coconuts->Transform()->Visible(), row.coconutsAfter);
    // No frame runs between the press and this check, so the dialog is still in the queue.
    EXPECT_EQ(QueuedLabels(), *row.dialog ? std::vector<std::string>{row.dialog} : std::vector<std::string>{});
    if (*row.tip) {
      EXPECT_EQ(TipShown(), row.tip);
    }
    EXPECT_EQ(level.m_Ship->m_Ship->m_IsExecutingMouseEvents, !row.armed);
    EXPECT_EQ(CursorItem(), "") << "used up or handed back";
    // A refused item comes back to the inventory and would otherwise be there for the next row.
    Profile().m_InventoryManager->ClearInventory();
    Dialogs().ClearDialog();
  }
}

// Each tool is accepted only while its step is due: the cannon and coconuts after the cure, the
// shovel once both bushes are cut. Anything else gets the wrong-tool dialog and returns to the
// inventory. The orange and the shovel queue nothing at the press itself, as their animations come
// first. For refused tools took checks that the flag is still unset.
TEST_F(PirateCardActors, ThePiratesHandsTakeOnlyTheToolOfTheMoment) {
  Enter("PIRATECARD");
  struct Row {
    const char* held;
    std::function<void(TPirateCardLevelSaveState&)> flags;
    std::function<bool(const TPirateCardLevelSaveState&)> took;  // the rule's record write
    const char* dialog;                                           // what is queued
  } rows[] = {
      {"TOOL_TFOrangeSketch", [](auto&) {}, [](const auto& r) { return r.m_ScurveyCured; }, ""},
      {"debug", [](auto&) {}, [](const auto& r) { return r.m_ScurveyCured; }, ""},
      // The cannon before the cure is refused.
      {"TOOL_SCannon", [](auto&) {}, [](const auto& r) { return !r.m_CannonPlaced; }, "DIALOG_Pirate_WrongTool"},
      {"TOOL_SCannon", [](auto& r) { r.m_ScurveyCured = true; }, [](const auto& r) { return r.m_CannonPlaced; },
       "DIALOG_Pirate_NeedAmmo"},
      {"TOOL_SCoconuts", [](auto& r) { r.m_ScurveyCured = true; }, [](const auto& r) { return r.m_CoconutPlaced; },
       "DIALOG_Pirate_NeedCannon"},
      // The shovel before both bushes are cut is refused.
      {"TOOL_TFShovel",
       [](auto& r) {
         // Everything is done except the back bush, so this one missing flag is the reason for the
         // refusal.
         r.m_ScurveyCured = r.m_CannonPlaced = r.m_CoconutPlaced = r.m_AnchorPlaced = r.m_FrontBushWacked = true;
       },
       [](const auto& r) { return !r.m_TreasureDugUp; }, "DIALOG_Pirate_WrongTool"},
      {"TOOL_TFShovel",
       [](auto& r) {
         r.m_ScurveyCured = r.m_CannonPlaced = r.m_CoconutPlaced = r.m_AnchorPlaced = true;
         r.m_FrontBushWacked = r.m_BackBushWacked = true;
       },
       [](const auto& r) { return r.m_TreasureDugUp; }, ""},
      {"TOOL_TFCloud", [](auto& r) { r.m_ScurveyCured = true; }, [](const auto&) { return true; },
       "DIALOG_Pirate_WrongTool"},
      // An empty hand hears the next step.
      {"", [](auto&) {}, [](const auto&) { return true; }, "DIALOG_Pirate_NeedCureScurvey"},
      {"", [](auto& r) { r.m_ScurveyCured = r.m_CannonPlaced = true; }, [](const auto&) { return true; },
       "DIALOG_Pirate_NeedAmmo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.held);
    TPirateCardLevelSaveState record;
    row.flags(record);
    // Built after the flags are set, because the level takes its starting state from the record.
    TPirateCardLevel level(&record);
    Dialogs().ClearDialog();
    if (*row.held != '\0') Hold(row.held);
    level.m_Pirate->OnPiratePressed();
    // Read from the record and not from the nodes, since that is what a saved game keeps.
    EXPECT_TRUE(row.took(record));
    EXPECT_EQ(QueuedLabels(), *row.dialog ? std::vector<std::string>{row.dialog} : std::vector<std::string>{});
    EXPECT_EQ(CursorItem(), "");
    if (std::string(row.dialog) == "DIALOG_Pirate_WrongTool") {
      EXPECT_EQ(Inventory(), std::vector<std::string>{row.held}) << "back in the inventory";
    }
    Profile().m_InventoryManager->ClearInventory();
    Dialogs().ClearDialog();
  }
}

// Building a level from a record must give at once the state that playing reaches through
// animations, with nothing left to run. Each row sets a few flags and checks the new level without
// stepping the clock. The positions are the resting places of the played game: ship at 81, island
// at 240, pirate at 531.
TEST_F(PirateCardActors, TheRecordRebuildsShipPirateAndIsland) {
  Enter("PIRATECARD");
  using S = TPirateCardLevelSaveState;
  // check also receives the record, because building the level may write to it.
  struct Row {
    const char* name;
    std::function<void(S&)> flags;
    std::function<void(TPirateCardLevel&, const S&)> check;
  } rows[] = {
      {"fresh",
       [](S&) {},
       [](TPirateCardLevel& l, const S&) {
         // Before the cure the hull takes no clicks, just as in the played game.
         EXPECT_FALSE(l.m_Ship->m_Ship->m_IsExecutingMouseEvents);
         EXPECT_FALSE(l.m_Ship->m_Mast->Transform()->Visible());
         EXPECT_FALSE(l.m_Ship->m_Anchor->Transform()->Visible());
         EXPECT_TRUE(l.m_Pirate->m_ScurveyFace->Transform()->Visible());
         EXPECT_FALSE(l.m_Pirate->m_Face->Transform()->Visible());
         EXPECT_FALSE(l.m_Pirate->m_LeftArm->Transform()->Visible());
         EXPECT_FALSE(l.m_Island->Transform()->Visible());
         EXPECT_FALSE(l.m_Ship->m_SailGuide->m_IsExecutingMouseEvents);
       }},
      {"cured and armed",
       [](S& s) { s.m_ScurveyCured = s.m_CannonPlaced = s.m_CoconutPlaced = true; },
       [](TPirateCardLevel& l, const S&) {
         // Locked again, this time because both tools are in place and there is nothing left to
         // put on the hull.
         EXPECT_FALSE(l.m_Ship->m_Ship->m_IsExecutingMouseEvents);
         EXPECT_TRUE(l.m_Ship->m_Cannon->Transform()->Visible());
         EXPECT_TRUE(l.m_Ship->m_Coconuts->Transform()->Visible());
         EXPECT_TRUE(l.m_Pirate->m_Face->Transform()->Visible());
         EXPECT_FALSE(l.m_Pirate->m_ScurveyHat->Transform()->Visible());
       }},
      {"sharks dead",
       [](S& s) {
         s.m_ScurveyCured = true;
         // Only the kills are recorded and not m_IsMastUp; the raised mast has to follow from the
         // three dead sharks.
         for (int32_t i = 1; i <= 3; ++i) s.SetSharkKilled(i, true);
       },
       [](TPirateCardLevel& l, const S&) {
         EXPECT_TRUE(l.m_Ship->m_Ship->m_IsExecutingMouseEvents) << "cured, tools still missing";
         EXPECT_TRUE(l.m_Ship->m_Mast->Transform()->Visible());
         // Exactly 0, without the tolerance of the played game: the mast is set in place and does
         // not spring.
         EXPECT_EQ(l.m_Ship->m_Mast->Transform()->Position().Y(), 0.0f);
         EXPECT_TRUE(l.m_Ship->m_SailGuide->m_IsExecutingMouseEvents);
       }},
      {"sail sketched",
       [](S& s) {
         for (int32_t i = 1; i <= 3; ++i) s.SetSharkKilled(i, true);
         s.m_SailScrivel = true;
       },
       [](TPirateCardLevel& l, const S&) {
         EXPECT_FALSE(l.m_Ship->m_SailGuide->Transform()->Visible());
         EXPECT_TRUE(l.m_Ship->m_Sail->Transform()->Visible());
       }},
      {"cloud placed",
       [](S& s) { s.m_SailScrivel = s.m_CloudPlaced = true; },
       [](TPirateCardLevel& l, const S& s) {
         EXPECT_EQ(l.m_Ship->Transform()->Position().X(), 81.0f);
         EXPECT_TRUE(l.m_Ship->m_Anchor->Transform()->Visible());
         EXPECT_EQ(l.m_Ship->m_Anchor->Transform()->Alpha(), 0.0f);
         EXPECT_TRUE(l.m_Ship->m_Anchor->m_IsExecutingMouseEvents);
         EXPECT_TRUE(l.m_Island->Transform()->Visible());
         EXPECT_EQ(l.m_Island->Transform()->Position().X(), 240.0f);
         // The record has only the cloud, as if the game was left during the voyage. The rebuild
         // finishes the trip and writes the arrival down.
         EXPECT_TRUE(s.m_IslandReached);
         // The island is there, but its bushes wait until the anchor has been placed.
         EXPECT_FALSE(l.m_Island->m_BackBush->m_IsExecutingMouseEvents);
       }},
      {"anchored",
       [](S& s) { s.m_CloudPlaced = s.m_AnchorPlaced = true; },
       [](TPirateCardLevel& l, const S&) {
         // Once placed, the anchor is drawn and no longer takes clicks, the reverse of the unseen
         // hot spot in the row before.
         EXPECT_EQ(l.m_Ship->m_Anchor->Transform()->Alpha(), 1.0f);
         EXPECT_FALSE(l.m_Ship->m_Anchor->m_IsExecutingMouseEvents);
         EXPECT_EQ(l.m_Ship->m_AnchorChain->Transform()->Position().Y(), 60.0f);
         // The pirate is put straight under the shore's root, without the walk.
         EXPECT_EQ(l.m_Pirate->GetParent(), l.m_PirateDisembarkRoot);
         EXPECT_EQ(l.m_Pirate->Transform()->Position().X(), 531.0f);
         EXPECT_TRUE(l.m_Pirate->m_LeftArm->Transform()->Visible());
         EXPECT_TRUE(l.m_Island->m_BackBush->m_IsExecutingMouseEvents);
         EXPECT_TRUE(l.m_Island->m_FrontBush->m_IsExecutingMouseEvents);
       }},
      {"bushes cut, dug up",
       [](S& s) { s.m_CloudPlaced = s.m_AnchorPlaced = s.m_FrontBushWacked = s.m_BackBushWacked = s.m_TreasureDugUp = true; },
       [](TPirateCardLevel& l, const S&) {
         EXPECT_EQ(l.m_Island->m_FrontBush->Transform()->Position().X(), 560.0f);
         EXPECT_EQ(l.m_Island->m_BackBush->Transform()->Position().X(), 291.0f);
         EXPECT_FALSE(l.m_Island->m_FrontBush->m_IsExecutingMouseEvents);
         // The played game drops the mound away over time; the rebuild simply hides it.
         EXPECT_FALSE(l.m_Island->m_DigSpot->Transform()->Visible());
         EXPECT_TRUE(l.m_Island->m_Note->m_IsExecutingMouseEvents) << "the note can be clicked at once";
         EXPECT_FALSE(l.m_Pirate->m_Sword->Transform()->Visible());
         EXPECT_TRUE(l.m_Pirate->m_Shovel->Transform()->Visible());
       }},
      {"note taken",
       [](S& s) { s.m_CloudPlaced = s.m_AnchorPlaced = s.m_TreasureDugUp = s.m_TearTaken = true; },
       [](TPirateCardLevel& l, const S&) {
         EXPECT_FALSE(l.m_Island->m_Note->Transform()->Visible());
         // The pirate has already walked off, so a card with the note taken comes back without
         // him.
         EXPECT_FALSE(l.m_Pirate->Transform()->Visible());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    S record;
    row.flags(record);
    // The record outlives the level that points to it, and each row starts with a fresh pair.
    TPirateCardLevel level(&record);
    row.check(level, record);
  }
}

// Covers a game left between completing the puzzle and the card hearing of it: the close-up's
// record says completed while m_TearTaken is still false. Entering the card settles the debt, and
// the flag keeps a later entry from paying again.
TEST_F(PirateCardActors, ANoteCompletedButNeverReportedIsGivenOnceAtTheNextEntry) {
  Record().m_CloudPlaced = Record().m_AnchorPlaced = Record().m_TreasureDugUp = true;
  Record().m_FrontBushWacked = Record().m_BackBushWacked = true;
  Profile().m_VignetteSaveStateManager->GetSaveState(EPirateCardNote)->SetCompleted(true);
  Enter("PIRATECARD");
  EXPECT_TRUE(Record().m_TearTaken);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_PCNote"});
  // The closing dialog comes with the note here too, so the end of the card is not lost.
  EXPECT_EQ(QueuedLabels(), std::vector<std::string>{"DIALOG_Pirate_NotePickedUp"});
  // Leaving and entering again runs the same entry check a second time, now with m_TearTaken set.
  Card().OnScreenExit();
  Card().OnScreenEnter();
  ContentClock::Step(32);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_PCNote"}) << "once";
}

TEST_F(PirateCardActors, TheAnchorAndTheBushesAnswerWrongHandsAndHoldTheirLocks) {
  // The anchor step is the one due, so its hot spot and its glint must both be there from the
  // first entry.
  Record().m_SailScrivel = Record().m_CloudPlaced = true;
  Enter("PIRATECARD");
  TPirateCardLevel& card = Card();
  ContentClock::Step(32);
  EXPECT_TRUE(Glint("PirateShipAnchor")) << "re-added on entry while the anchor waits";
  // The handler is called directly, first with an empty hand and then with the wrong tool; each
  // gives its own tip and neither places the anchor.
  card.m_Ship->OnAnchorPressed();
  EXPECT_EQ(TipShown(), "TIP_PirateCard_Anchor");
  Hold("TOOL_TFShovel");
  card.m_Ship->OnAnchorPressed();
  EXPECT_EQ(TipShown(), "TIP_PirateCard_WrongTool");
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_TFShovel"});
  EXPECT_FALSE(Record().m_AnchorPlaced);
  card.OnScreenExit();
  // The glint is taken away on leaving and added again on entry, so it does not linger on another
  // screen.
  EXPECT_FALSE(Glint("PirateShipAnchor"));

  // Leaving in the middle of a cut: the bush is where the record says at the next entry,
  // and no move is owed to the next cut.
  Record().m_AnchorPlaced = true;
  card.OnScreenEnter();
  ContentClock::Step(32);
  card.m_Island->OnBackBushPressed();
  EXPECT_FALSE(card.m_Island->m_FrontBush->m_IsExecutingMouseEvents);
  // Far shorter than a cut, so the screen is left while the sword is swinging and the bush has not
  // yet moved.
  ContentClock::Step(200);
  card.OnScreenExit();
  card.OnScreenEnter();
  ContentClock::Step(32);
  // The cut went into the record at the press, so the next entry puts the bush at its final place
  // without playing the rest.
  EXPECT_EQ(card.m_Island->m_BackBush->Transform()->Position().X(), 291.0f);
  // A move left pending from the broken-off cut would otherwise be carried out during the cut of
  // the other bush.
  EXPECT_FALSE(card.m_Island->m_MoveBackBush);
  // The lock is normally lifted when the cut ends. This cut never did, so the entry has to free
  // the uncut bush, or it could not be reached any more.
  EXPECT_TRUE(card.m_Island->m_FrontBush->m_IsExecutingMouseEvents);
}

}  // namespace
}  // namespace content_test
