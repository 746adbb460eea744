// The toad poster cave in the content harness: the helmet opened by the script's
// function, the fairies flying their bank paths into the tubes, the signal game played
// through clicks on the tubes, its completion, the skip and the return after it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation_bank_writer.h"
#include "content/content_world.h"
#include "core/records/skip_level_records.h"
#include "levels/animation_tank.h"
#include "levels/toad_poster_level.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/transform.h"
#include "services/music_manager.h"
#include "vignettes/skip_timer.h"

namespace content_test {
namespace {

// The lit signals of each stage, as the tubes to press.
const std::vector<std::vector<int32_t>> kStageSignals = {{0}, {1}, {2}, {3},    {0, 3}, {0, 2}, {1},
                                                         {0}, {3}, {1, 2}, {1, 2}, {0},   {3},  {2}};

// Test world for the cave: the constructor supplies its files and screen set, a test writes the
// animation bank and enters the screen, and the helpers then press tubes and step the clock.
// Progress is read from the level record and from the signals that are lit, so a test can check
// the state and the display against each other.
class ToadPosterWorld : public ContentWorld {
 protected:
  ToadPosterWorld() {
    art.Manifest("vignettes");
    art.Manifest("skip_levels");
    sounds = {"SFX_Signal0",  "SFX_Signal1",    "SFX_Signal2",        "SFX_Signal3",   "SFX_TubeWiggle",
              "SFX_TubeCorrect", "SFX_TubeWrong", "SFX_OpenHelmet", "SFX_PsimonComplete", "SFX_SkipPuzzle"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_BEAT_SIMON_GAME\"><Step label=\"PLAY_SIMON_GAME\"/></Task></Tasks>";
    TContentScreenSet set{"TOADPOSTER", "data\\ToadPoster.level", "data\\Art\\levels\\toadposter.jpg", {}, "CAVE", {}};
    TContentItem darkness{"AMB_Darkness", "data\\Art\\levels\\hex_pile.png", 72, 72, 500, 300, "begin\r\nend.\r\n", true};
    // The item carries this path name so that the fade can be seen through
    // Item("AMB_Darkness").path once the game is won or skipped.
    darkness.paths = {"FADE_OUT"};
    set.items.push_back(darkness);
    screenSets = {set};
    // A cave tune of two layers, for the layer the finished game adds.
    files["data/music/MusicSequences.xml"] =
        "<MusicSequences><Sequence name=\"CAVE_TUNE\"><Track name=\"Cave\" isLooping=\"true\">"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "</Track></Sequence></MusicSequences>";
  }

  // The cave tune playing at its first layer.
  void StartCaveTune() {
    TMusicManager* music = GameEngine->MusicManager();
    ASSERT_NE(music, nullptr);
    // The order matters: the sequence definitions are loaded first, then the assets of the named
    // sequence, and only then is it started.
    music->LoadSequences();
    music->LoadSequenceAssets("CAVE_TUNE");
    music->StartSequence("CAVE_TUNE", 0, 0, false);
    // Starting from layer 0 is what makes a later reading of 1 count as a layer gained.
    ASSERT_EQ(MusicLayer(), 0);
  }

  // The cave's bank: the three paths of each fairy, leaving out the names given.
  void WriteCaveBank(const std::vector<std::string>& without = {}) {
    std::vector<bank_test::TBankEntry> entries;
    for (int i = 0; i < 4; ++i) {
      const std::string id = std::to_string(i);
      // Each tube gets its own end point, from (880, 560) for fairy 0 to (970, 440) for fairy 3.
      const float tubeX = 880.0f + 30.0f * static_cast<float>(i), tubeY = 560.0f - 40.0f * static_cast<float>(i);
      // The three paths join up: the flight in ends at the tube point where the flight out begins,
      // and that one ends at (600, 300), where the meander both starts and finishes. The lengths
      // 400, 300 and 2000 decide the clock steps in the tests, so change them together.
      entries.push_back({"FAIRY_GO_TO_TUBE_" + id, bank_test::Flight({{800, 450}, {840, 500}, {tubeX, tubeY}}, 400)});
      entries.push_back({"FAIRY_LEAVE_TUBE_" + id, bank_test::Flight({{tubeX, tubeY}, {600, 300}}, 300)});
      entries.push_back({"FAIRY_MEANDER_" + id, bank_test::Flight({{600, 300}, {500, 200}, {600, 300}}, 2000)});
    }
    // Entries are dropped by their full name, number included, so "FAIRY_GO_TO_TUBE_2" removes one
    // path of one fairy. The kept entries are moved out, and the first list is not used again.
    std::vector<bank_test::TBankEntry> kept;
    for (auto& entry : entries)
      if (std::find(without.begin(), without.end(), entry.name) == without.end()) kept.push_back(std::move(entry));
    bank_test::WriteBank(content_.path(), "data\\AnimationTank\\ToadPosterLevel.sat", kept);
  }

  // The current level is looked up on each call, so this is only meaningful after Enter.
  TToadPosterLevel& Cave() {
    auto* level = dynamic_cast<TToadPosterLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the cave for its screen set";
    return *level;
  }
  // Returns a reference to the stored record, so a test can set flags before Enter to stage a
  // return to the cave, and read progress afterwards.
  TToadPosterSaveState& Record() {
    return LevelRecord<TToadPosterSaveState>(EToadPoster);
  }
  void PressTuber(int32_t index) {
    TTPTuber* tuber = Cave().m_tubers[static_cast<size_t>(index)];
    // The offsets 40 and 80 are half of the 80 x 160 tube picture, which puts the click near its
    // middle, well away from the clear corners that let a press through.
    const TVec3 at = tuber->Transform()->Position();
    ContentMouse::Click(static_cast<int>(at.X()) + 40, static_cast<int>(at.Y()) + 80);
  }
  // Gives the lit signals as digits in ascending order whatever order they are pressed in: stage 4
  // reads "03", and nothing lit reads "".
  std::string LitSignals() {
    std::string lit;
    for (int32_t i = 0; i < 4; ++i)
      if (Cave().GetSignals(i)->Signaling()) lit += static_cast<char>('0' + i);
    return lit;
  }
  // Enters with a full bank, opens the helmet and waits for the game.
  void StartGame() {
    WriteCaveBank();
    Enter("TOADPOSTER");
    std::string result;
    // Other tests pass the name in upper case; here it is in lower case, so the helper also
    // depends on the function being found regardless of case.
    Cave().CallFunction("open_helmet", "", result);
    // Long enough for the flight of 400 and for the first signal to light after it.
    ContentClock::Step(1200);
    // A failed ASSERT only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(Record().m_psimonStarted);
    ASSERT_EQ(LitSignals(), "0");
  }
  // Plays the stages from the current one up to the stage, each followed by its pause.
  void PlayTo(int32_t stage) {
    // The stage is read from the record on each pass, so the step has to follow the presses. The
    // target stage itself is left unplayed: PlayTo(13) plays stages 0 to 12 and stops with the
    // last one lit.
    while (Record().m_currStageID < stage) {
      for (int32_t tuber : kStageSignals[static_cast<size_t>(Record().m_currStageID)]) PressTuber(tuber);
      ContentClock::Step(300);
    }
  }
  // Back to stage 0 by a wrong press, then on to the stage.
  void Restart(int32_t stage) {
    const std::string lit = LitSignals();
    // Finds the lowest unlit tube: "0" and "03" both give 1, while "12" gives 0. No stage lights
    // more than two of the four tubes, so the search ends at 2 at the latest.
    int32_t unlit = 0;
    while (lit.find(static_cast<char>('0' + unlit)) != std::string::npos) ++unlit;
    PressTuber(unlit);
    // The pause has to run out before stage 0 is played, because a press made during a pause
    // counts as wrong.
    ContentClock::Step(300);
    ASSERT_EQ(Record().m_currStageID, 0);
    PlayTo(stage);
    ASSERT_EQ(Record().m_currStageID, stage);
  }
};

TEST_F(ToadPosterWorld, TheHelmetOpensAndTheFairiesFlyIntoTheTubesBeforeTheGameStarts) {
  WriteCaveBank();
  Enter("TOADPOSTER");
  TToadPosterLevel& cave = Cave();
  // Four fairies with three paths each.
  EXPECT_EQ(cave.m_fairyTank->Count(), 12);
  // The level must work on the very record the tests read and write, not on a copy.
  EXPECT_EQ(cave.SaveState(), &Record());
  PressTuber(1);
  EXPECT_GE(SoundPlayNumber("SFX_TubeWiggle"), 0) << "before the helmet opens a tube only wiggles";
  EXPECT_TRUE(cave.m_tubers[1]->m_Shake->IsRunning());
  EXPECT_EQ(LitSignals(), "");

  // Filled beforehand so that the empty result afterwards shows that the call cleared it.
  std::string result = "x";
  cave.CallFunction("OPEN_HELMET", "", result);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(Record().m_helmetOpened);
  EXPECT_GE(SoundPlayNumber("SFX_OpenHelmet"), 0);
  for (TTPFairy* fairy : cave.m_fairy) EXPECT_TRUE(fairy->GoToTubePath()->IsRunning());
  // The flight lasts 400: after 200 the fairies are still in the air, and after the next 300 all
  // four have arrived.
  ContentClock::Step(200);
  EXPECT_FALSE(Record().m_psimonStarted) << "the fairies are still flying";
  ContentClock::Step(300);
  EXPECT_EQ(cave.FairiesInTube(), 4);
  // Gives the level a further update after the last arrival in which to start the game.
  ContentClock::Step(32);
  EXPECT_TRUE(Record().m_psimonStarted);
  EXPECT_EQ(TipShown(), "PSIMON_STARTED");
  EXPECT_TRUE(Record().SkipTimerSaveState()->m_skipActive) << "the gauge charges while the game is played";
  // The first signal does not have to light together with the start; it is expected only after
  // this pause.
  ContentClock::Step(300);
  EXPECT_EQ(LitSignals(), "0");
  EXPECT_GE(SoundPlayNumber("SFX_Signal0"), 0);
  cave.CallFunction("SOMETHING_ELSE", "", result);
  EXPECT_EQ(result, "");
  ContentClock::Step(2000);
  EXPECT_EQ(cave.m_helmet->Transform()->m_Alpha, 0.0f) << "the helmet has faded away";
}

TEST_F(ToadPosterWorld, PressesMoveThroughTheStagesOrStartAgain) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  struct Row {
    const char* name;
    int32_t stage;
    std::vector<int32_t> presses;  // a negative entry waits out the pause
    int32_t after;
    std::string lit;  // the signals lit once the pause is over
  };
  // Two pairs of rows show the finer rules. With {0, 1} the second press falls in the pause and
  // sends the game back to stage 0, while {0, -1, 1} waits for signal 1 and reaches stage 2. At
  // stage 9 signals 1 and 2 are lit, so pressing 1 twice fails although 1 is lit, whereas stage 10
  // accepts the same pair pressed as 2, 1.
  const std::vector<Row> rows = {
      {"the lit tube", 0, {0}, 1, "1"},
      {"another tube", 0, {2}, 0, "0"},
      {"a double stage in order", 4, {0, 3}, 5, "02"},
      {"a double stage the other way round", 4, {3, 0}, 5, "02"},
      {"a double stage with an unlit tube between", 4, {0, 1, 3}, 0, "0"},
      {"the same lit tube twice", 9, {1, 1}, 0, "0"},
      {"a press during the pause", 0, {0, 1}, 0, "0"},
      {"a press once the next signal is lit", 0, {0, -1, 1}, 2, "2"},
      {"the second double stage", 10, {2, 1}, 11, "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(Restart(row.stage));
    // Read after Restart, whose own wrong press plays the same sound; only a higher number from
    // here on belongs to the row.
    const int32_t wrong = SoundPlayNumber("SFX_TubeWrong");
    for (int32_t press : row.presses) {
      if (press < 0)
        ContentClock::Step(300);
      else
        PressTuber(press);
    }
    ContentClock::Step(300);
    EXPECT_EQ(Record().m_currStageID, row.after);
    EXPECT_EQ(LitSignals(), row.lit);
    // A row that succeeds ends on stage 1 or later, so stage 0 identifies a restart.
    EXPECT_EQ(SoundPlayNumber("SFX_TubeWrong") > wrong, row.after == 0) << "a restart is heard";
  }
}

TEST_F(ToadPosterWorld, TheFourteenthStageEndsTheGameWithItsRewards) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(StartCaveTune());
  PlayTo(13);
  EXPECT_EQ(MusicLayer(), 0) << "no layer before the game is won";
  EXPECT_FALSE(Record().m_psimonComplete);
  EXPECT_EQ(LitSignals(), "2");
  PressTuber(2);
  EXPECT_FALSE(Record().m_psimonComplete) << "the game ends after the pause";
  ContentClock::Step(300);
  EXPECT_TRUE(Record().m_psimonComplete);
  EXPECT_FALSE(Record().m_psimonStarted);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_SIMON_GAME", "PLAY_SIMON_GAME"));
  EXPECT_GE(SoundPlayNumber("SFX_PsimonComplete"), 0);
  EXPECT_EQ(Item("AMB_Darkness").path, "FADE_OUT");
  EXPECT_EQ(MusicLayer(), 1) << "the cave's music gains a layer";
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive);
  TToadPosterLevel& cave = Cave();
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(cave.GetSignals(i)->Transform()->Visible());
  for (TTPFairy* fairy : cave.m_fairy) EXPECT_TRUE(fairy->LeaveTubePath()->IsRunning());
  // Covers the flight out of 300 and ends before a meander of 2000 begun after it would finish its
  // first round.
  ContentClock::Step(2000);
  for (TTPFairy* fairy : cave.m_fairy) {
    EXPECT_EQ(fairy->Parent(), cave.m_mainRoot) << "released into the cave";
    EXPECT_TRUE(fairy->MeanderPath()->IsRunning());
  }
  const int32_t wiggle = SoundPlayNumber("SFX_TubeWiggle");
  PressTuber(0);
  EXPECT_GT(SoundPlayNumber("SFX_TubeWiggle"), wiggle) << "after the game a tube only wiggles";
  EXPECT_EQ(LitSignals(), "");
}

TEST_F(ToadPosterWorld, AFullGaugeSkipsTheGameWithTheSameRewards) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(StartCaveTune());
  PlayTo(3);
  // Setting the time in the record fills the gauge without waiting for it to charge; the short
  // step then lets the level take it in before the click.
  Record().SkipTimerSaveState()->m_currSkipTime = 60000;
  ContentClock::Step(32);
  ContentMouse::Click(512, 20);
  ContentClock::Step(32);
  EXPECT_EQ(SkipsUsed(), 1);
  EXPECT_TRUE(Record().m_psimonComplete);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_SIMON_GAME", "PLAY_SIMON_GAME"));
  EXPECT_GE(SoundPlayNumber("SFX_PsimonComplete"), 0);
  EXPECT_EQ(Item("AMB_Darkness").path, "FADE_OUT");
  EXPECT_EQ(MusicLayer(), 1);
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(Cave().GetSignals(i)->Transform()->Visible());
  // Twice the usual pause of 300, so a stage change still pending after the skip would show up
  // here.
  ContentClock::Step(600);
  EXPECT_EQ(Record().m_currStageID, 3) << "no stage follows the skip";
  EXPECT_FALSE(Record().m_psimonStarted);
}

// A tube takes a press only where its picture is opaque: a press on a clear corner of its
// bounding box goes through, to the tube whose picture lies under it or to nothing. Before
// the helmet opens a pressed tube shakes.
TEST_F(ToadPosterWorld, ATubeTakesPressesOnItsPictureNotOnItsClearCorners) {
  WriteCaveBank();
  Enter("TOADPOSTER");
  ContentClock::Step(32);
  TToadPosterLevel& cave = Cave();
  // Lists the shaking tubes as digits, in the same form as LitSignals, so one comparison also
  // catches a second tube shaking by mistake.
  auto shaking = [&] {
    std::string which;
    for (int32_t i = 0; i < 4; ++i)
      if (cave.m_tubers[static_cast<size_t>(i)]->m_Shake->IsRunning()) which += static_cast<char>('0' + i);
    return which;
  };
  struct Point {
    int32_t tube;
    float x, y;          // in the tube picture's pixels (80 x 160, an ellipse filling it)
    const char* shakes;  // the tubes the press shakes
    const char* what;
  };
  // The ellipse has its centre at (40, 80) and radii 40 and 80. For (77, 3) the sum (37/40)² +
  // (77/80)² is about 1.78, above 1 and so outside the picture; for (40, 100) it is (20/80)²,
  // about 0.06, well inside.
  const Point points[] = {{0, 3, 156, "", "tube 0's lower left corner, over nothing"},
                          {0, 40, 100, "0", "tube 0's body"},
                          {1, 77, 3, "2", "tube 1's upper right corner, over tube 2's body"},
                          {1, 40, 60, "1", "tube 1's body"}};
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    ContentClock::Step(400);  // any shake is over
    ASSERT_EQ(shaking(), "");
    TSceneNode* picture = cave.m_tubers[static_cast<size_t>(p.tube)]->m_Tuber;
    // The picture's world matrix turns picture pixels into screen coordinates. The result is
    // rounded to the nearest pixel because the corner points lie only 3 or 4 pixels from the edge.
    const TVec3 at = picture->WorldMatrix().GetTransform(TVec3(p.x, p.y, 0));
    const int32_t wiggles = SoundPlayNumber("SFX_TubeWiggle");
    ContentMouse::Click(static_cast<int>(std::lround(at.m_X)), static_cast<int>(std::lround(at.m_Y)));
    EXPECT_EQ(shaking(), p.shakes);
    EXPECT_EQ(SoundPlayNumber("SFX_TubeWiggle") > wiggles, *p.shakes != '\0');
  }
}

TEST_F(ToadPosterWorld, LeavingDisarmsTheStagePause) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  PressTuber(0);  // stage 1 follows the pause
  // The handler is called directly and the level stays loaded, so a pause left armed could still
  // run out during the following step and light a signal.
  Cave().OnScreenExit();
  ContentClock::Step(600);
  EXPECT_EQ(LitSignals(), "") << "nothing lights while the player is away";
  Cave().OnScreenEnter();
  ContentClock::Step(300);
  EXPECT_EQ(Record().m_currStageID, 0) << "a game under way starts again";
  EXPECT_EQ(LitSignals(), "0");
}

TEST_F(ToadPosterWorld, AFairyWithoutItsFlightCountsAsArrived) {
  WriteCaveBank({"FAIRY_GO_TO_TUBE_2"});
  Enter("TOADPOSTER");
  TToadPosterLevel& cave = Cave();
  // With the path left out of the bank the fairy holds a null path, which the opening of the
  // helmet has to cope with.
  EXPECT_EQ(cave.m_fairy[2]->GoToTubePath(), nullptr);
  std::string result;
  cave.CallFunction("OPEN_HELMET", "", result);
  // Checked before the clock moves: the fairy without a flight is counted at once, while the other
  // three have yet to fly. Without that count the total would stay at three and the game would not
  // start.
  EXPECT_EQ(cave.FairiesInTube(), 1);
  ContentClock::Step(1200);
  EXPECT_TRUE(Record().m_psimonStarted);
  EXPECT_EQ(LitSignals(), "0");
}

TEST_F(ToadPosterWorld, ReturningAfterTheGameShowsTheCaveLitWithoutTheRewards) {
  WriteCaveBank();
  // The flags are set before Enter because the level chooses what to show from the record as the
  // screen is entered.
  Record().m_helmetOpened = true;
  Record().m_psimonComplete = true;
  Enter("TOADPOSTER");
  ContentClock::Step(32);
  TToadPosterLevel& cave = Cave();
  EXPECT_FALSE(Item("AMB_Darkness").active);
  EXPECT_FALSE(Item("AMB_Darkness").visible);
  EXPECT_EQ(cave.m_helmet->Transform()->m_Alpha, 0.0f);
  for (TTPFairy* fairy : cave.m_fairy) EXPECT_TRUE(fairy->MeanderPath()->IsRunning()) << "wandering for ever";
  EXPECT_FALSE(TaskStepDone("TASK_BEAT_SIMON_GAME", "PLAY_SIMON_GAME"));
  // A negative play number means that the sound has not been played.
  EXPECT_LT(SoundPlayNumber("SFX_PsimonComplete"), 0);
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive);
}

TEST_F(ToadPosterWorld, ReturningToAnOpenedHelmetStartsTheGameAtOnce) {
  WriteCaveBank();
  // The helmet is open but the game is not complete, so entering has to start the game without the
  // script's function.
  Record().m_helmetOpened = true;
  Enter("TOADPOSTER");
  // Shorter than the flight of 400, so the game cannot be waiting for the fairies to fly in.
  ContentClock::Step(300);
  EXPECT_TRUE(Record().m_psimonStarted);
  EXPECT_EQ(LitSignals(), "0");
}

}  // namespace
}  // namespace content_test
