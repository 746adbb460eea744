// The scroll game in a small real world: the spawner's glyph choice, the word's slots,
// the crows and the iris acting on real letters, words finished by delivered letters,
// the win and its close, the skip, the gaps of the scroll and a record built again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "scene/particle_file_builder.h"
#include "core/records/scroll_records.h"
#include "core/save_state_registries.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/scroll_game.h"
#include "vignettes/vignette_factory.h"

namespace content_test {
namespace {

const char* const kName = "LBScrolls";

class ScrollWorld : public ContentWorld {
 protected:
  // The tables are filled in the constructor because the test framework runs it before SetUp,
  // where ContentWorld builds the world from them.
  ScrollWorld() {
    art.Manifest("vignettes");
    art.Manifest("scroll_frog");
    art.Declare("data/Art/levels/scroll_hall.jpg", 1024, 768);
    sounds = {"SFX_OpenVig",         "SFX_PressSymbol",  "SFX_SymbolBurn",   "SFX_SymbolCorrect",
              "SFX_WordComplete",    "SFX_BirdEatSymbol", "SFX_BirdDrag",     "SFX_BirdReturn",
              "SFX_IrisDrag",        "SFX_CatchSymbol",  "SFX_SunAppear",    "SFX_Lightning",
              "SFX_BooksFlapping",   "SFX_CalligrapherWriting", "SFX_BirdRotate", "SFX_SkipPuzzle"};
    // Two layers are needed: the win test starts the sequence at layer 0 and expects the win to
    // move it to layer 1.
    files["data/music/MusicSequences.xml"] =
        "<MusicSequences><Sequence name=\"BRIDGE_TUNE\"><Track name=\"Bridge\" isLooping=\"true\">"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "</Track></Sequence></MusicSequences>";
    // The win test looks up this task and step by exactly these labels.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_CREATE_BRIDGE\"><Step label=\"COMPLETE_SCROLL_GAME\"/></Task></Tasks>";
    // The scroll is built alone, by its kind, over a screen set that hosts nothing.
    screenSets = {{"SCROLLHALL", "data\\ScrollHall.level", "data\\Art\\levels\\scroll_hall.jpg", {}, "Main", {}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it has to be asked for here
    // before a level is entered in a half-built world.
    if (HasFatalFailure()) return;
    Enter("SCROLLHALL");
  }
  TLBScrollsSaveState& Record() { return ContentWorld::Record<TLBScrollsSaveState>(ELBScrolls); }
  static TLBScrollsVignette* Scroll(VignetteHost& host) { return host.As<TLBScrollsVignette>(kName); }
  static void Open(VignetteHost& host) {
    host.Open(kName);
    ContentClock::Step(400);
  }
  // The glyphs the word's slots want and which of them are lit.
  static std::vector<int32_t> Wanted(TScrollsWord* word) {
    // The loop is bounded by m_LetterCount, not by the size of m_LetterSlot. After the last word
    // the count is 0 and the result is empty.
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < word->m_LetterCount; ++i) ids.push_back(word->m_LetterSlot[static_cast<size_t>(i)]->m_ID);
    return ids;
  }
  static std::vector<bool> Lit(TScrollsWord* word) {
    std::vector<bool> lit;
    for (int32_t i = 0; i < word->m_LetterCount; ++i) {
      TSceneNode* letter = word->m_LetterSlot[static_cast<size_t>(i)]->m_Letter;
      // The length test comes first: on a name shorter than four characters, size() - 4 would wrap
      // round and compare would throw.
      const bool glow = letter->CurrentVisualName().size() > 4 &&
                        letter->CurrentVisualName().compare(letter->CurrentVisualName().size() - 4, 4, "Glow") == 0;
      // Every reading also checks the look: a slot whose picture name ends in "Glow" must be fully
      // opaque, any other must have an alpha of 0.45.
      EXPECT_FLOAT_EQ(letter->Transform()->m_Alpha, glow ? 1.0f : 0.45f);
      lit.push_back(glow);
    }
    return lit;
  }
  // Skips the flight and hands the word a letter's name directly, so glyph 5 arrives as "Letter5".
  static void Deliver(TScrollsWord* word, int32_t glyph) { word->AddLetter("Letter" + std::to_string(glyph)); }
  // A rising letter of the glyph sent up quickly: its real move ends at the top and
  // delivers it to the word.
  static TScrollLetter* SendUp(TLBScrollsVignette* scroll, int32_t glyph) {
    // The new letter is taken from the back of m_CalLetters. At 20000 pixels a second a step of
    // 100 ms covers 2000 pixels, more than the height of the screen, so one such step delivers it.
    // The returned pointer is good only until then, because a delivered letter is freed.
    scroll->m_LetterManager->AddCalLetter(glyph);
    TScrollLetter* letter = scroll->m_LetterManager->m_CalLetters.back();
    letter->m_TravelAnim->m_PixelsPerSec = 20000.0f;
    letter->m_LetterSpeed = 20000;
    return letter;
  }
  // Every crow hidden and none coming back, so that rising letters reach the top.
  static void EmptySky(TLBScrollsVignette* scroll) {
    // The ring is stopped before its crows are hidden, so its return timer cannot bring one back.
    // Only the alpha changes here: m_InvisibleList is left as it was and does not count these
    // crows.
    for (TCrowCircle* ring : {scroll->m_CrowRing1, scroll->m_CrowRing2, scroll->m_CrowRing3}) {
      ring->Stop();
      for (TCrow* crow : ring->m_Crows) crow->Transform()->m_Alpha = 0.0f;
    }
  }
  static void SpellWord(TLBScrollsVignette* scroll) {
    // Wanted returns a copy, which matters because the last delivery moves m_Word on to the next
    // word while this loop is still running. The step after each letter lets it arrive before the
    // next is sent.
    for (int32_t glyph : Wanted(scroll->m_Word)) {
      SendUp(scroll, glyph);
      ContentClock::Step(100);
    }
  }
  // Where the middle of the node's picture is, in the coordinates of the scroll's
  // background (the letters' parent sits at its origin).
  static TVec3 CentreInScroll(TLBScrollsVignette* scroll, TSceneNode* node) {
    // Takes the middle of the picture through the node's world matrix, so a crow on a turned ring
    // is found where it is drawn. Only the background's offset is then taken off, which relies on
    // the background being neither scaled nor turned.
    const TVec3 world = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    const TVec3 origin = scroll->m_background->WorldMatrix().GetTransform(TVec3(0, 0, 0));
    return TVec3(world.m_X - origin.m_X, world.m_Y - origin.m_Y, 0);
  }
  // Holds the letter at the point (its move is stopped, so it stays there).
  static void HoldAt(TScrollLetter* letter, const TVec3& at) {
    // The stop listeners are removed first, since stopping the move would otherwise run what
    // follows the end of a flight, such as the delivery to the word.
    letter->m_TravelAnim->ClearOnStopAnimationListeners(true);
    letter->m_TravelAnim->StopAnimation();
    letter->Transform()->m_Position = at;
  }
  static size_t Alive(const std::vector<TScrollLetter*>& letters) {
    size_t n = 0;
    for (TScrollLetter* l : letters) n += l->m_Dispose ? 0 : 1;
    return n;
  }
};

// ---- spawner ----------------------------------------------------------------------------

TEST_F(ScrollWorld, TheSpawnerDealsEveryGlyphOncePerNineAndSpawnsFallingLettersOnItsTimer) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  TScrollsLetterManager* manager = scroll->m_LetterManager;
  // Two seeds, because the order of the glyphs may change with the seed but the even deal may not.
  // Nine draws giving nine different values means that none was repeated, and the second cycle
  // shows that the count starts level again.
  for (uint32_t seed : {3u, 41u}) {
    SCOPED_TRACE(seed);
    RandSeed(seed);
    for (int32_t cycle = 0; cycle < 2; ++cycle) {
      std::set<int32_t> seen;
      for (int32_t n = 0; n < 9; ++n) seen.insert(manager->GetIndex());
      EXPECT_EQ(seen.size(), 9u) << "cycle " << cycle;
    }
  }
  // One glyph ahead of the others is not dealt again until the others catch up.
  manager->m_LetterCounts = {2, 1, 1, 1, 1, 1, 1, 1, 1};
  // Glyph 0 stands at 2 and the other eight at 1, so exactly eight draws bring them level. A ninth
  // could be glyph 0 again.
  for (int32_t n = 0; n < 8; ++n) EXPECT_NE(manager->GetIndex(), 0);

  Open(host);
  // The 400 ms spent in Open are too short for the first delay of 3000 ms.
  EXPECT_TRUE(manager->m_Letters.empty());
  ContentClock::Step(3000);
  ASSERT_EQ(manager->m_Letters.size(), 1u) << "a letter every 3000 ms";
  TScrollLetter* letter = manager->m_Letters.front();
  // A false m_Direction marks a falling letter, kept in m_Letters. Rising ones have it true and
  // are kept in m_CalLetters.
  EXPECT_FALSE(letter->m_Direction);
  EXPECT_EQ(letter->m_LetterSpeed, 40);
  EXPECT_GE(letter->Transform()->m_Position.m_X, 595.0f);
  EXPECT_LT(letter->Transform()->m_Position.m_X, 795.0f);
  EXPECT_EQ(letter->GetParent(), manager);
  ContentClock::Step(3000);
  EXPECT_EQ(manager->m_Letters.size(), 2u);
  // Closed, the spawner's wait ends without a letter.
  host.Close(kName);
  // Longer than two delays of 3000 ms, so a spawner that was still running would have added
  // letters by now.
  ContentClock::Step(6500);
  EXPECT_EQ(manager->m_Letters.size(), 2u) << "no spawn while closed";
}

// ---- the word -----------------------------------------------------------------------------

TEST_F(ScrollWorld, DeliveredGlyphsLightSlotsInOrderAndAWrongGlyphPutsOneOut) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  // The first word wants glyphs 0, 5 and 6. The deliveries in the rows for word 0 are chosen
  // against these.
  EXPECT_EQ(Wanted(scroll->m_Word), (std::vector<int32_t>{0, 5, 6}));
  struct Row {
    const char* name;
    int32_t word;
    std::vector<int32_t> deliveries;
    std::vector<bool> lit;
  };
  // Word 2 wants {4, 6, 6, 2, 0}, so two deliveries of 6 light slots 1 and 2. In word 0 the second
  // 0 finds no unlit slot that wants it, counts as wrong and puts out the only slot lit. With
  // nothing lit, a wrong glyph changes nothing.
  const std::vector<Row> rows = {
      {"a match", 0, {5}, {false, true, false}},
      {"a repeated glyph lights left to right", 2, {6, 6}, {false, true, true, false, false}},
      {"a wrong glyph with nothing lit", 1, {8}, {false, false, false, false, false}},
      {"a wrong glyph puts the one lit out", 0, {6, 8}, {false, false, false}},
      {"a glyph with its slots lit is wrong", 0, {0, 0}, {false, false, false}},
  };
  for (const Row& row : rows) {
    // Reset moves on by one word, so it is called until the row's word is reached. This works
    // because every row starts from word 0.
    SCOPED_TRACE(row.name);
    while (scroll->m_Word->m_WordID < row.word) scroll->m_Word->Reset();
    for (int32_t glyph : row.deliveries) Deliver(scroll->m_Word, glyph);
    EXPECT_EQ(Lit(scroll->m_Word), row.lit);
    // m_Done has to hold one entry for each lit slot, also after a wrong glyph has put one out.
    EXPECT_EQ(scroll->m_Word->m_Done.size(), static_cast<size_t>(std::count(row.lit.begin(), row.lit.end(), true)));
    scroll->m_Word->Reset();
    // Reset adds one to m_WordID, so -1 brings the word back to 0 for the next row.
    scroll->m_Word->m_WordID = -1;
    scroll->m_Word->Reset();
  }
  // With three lit a wrong glyph puts out one of the first two: the last one lit stays.
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    RandSeed(seed);
    scroll->m_Word->m_WordID = 0;
    scroll->m_Word->Reset();  // W R I T E
    // Glyphs 7, 5 and 2 light slots 0, 1 and 2, and glyph 8 is not in the word. Which of slots 0
    // and 1 goes out depends on the seed, so the test checks slot 2 and the number of lit slots,
    // not the exact pattern.
    for (int32_t glyph : {7, 5, 2}) Deliver(scroll->m_Word, glyph);
    Deliver(scroll->m_Word, 8);
    const std::vector<bool> lit = Lit(scroll->m_Word);
    EXPECT_TRUE(lit[2]) << seed;
    EXPECT_EQ(std::count(lit.begin(), lit.end(), true), 2) << seed;
  }
  // Word 4 has six slots; after it there is no word.
  scroll->m_Word->m_WordID = 3;
  scroll->m_Word->Reset();
  EXPECT_EQ(Wanted(scroll->m_Word), (std::vector<int32_t>{6, 0, 6, 3, 5, 6}));
  scroll->m_Word->Reset();
  // Past the last word Reset leaves a word of no slots, so Wanted and Lit would both come back
  // empty.
  EXPECT_EQ(scroll->m_Word->m_LetterCount, 0);
  EXPECT_EQ(Record().m_NumWordsDone, 0) << "advancing the word counts nothing";
}

TEST_F(ScrollWorld, LettersRisingToTheTopSpellArtAndTheGameSpeedsUp) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  // Without this a crow could eat a letter on its way up, and the deliveries below would depend on
  // where the rings stand.
  EmptySky(scroll);
  const int32_t correct = SoundPlayNumber("SFX_SymbolCorrect");
  TScrollLetter* a = SendUp(scroll, 0);
  EXPECT_TRUE(a->m_Direction);
  // Rising letters start at an x from 100 up to 320, well to the left of the falling ones, which
  // start from 595 up to 795.
  EXPECT_GE(a->Transform()->m_Position.m_X, 100.0f);
  EXPECT_LT(a->Transform()->m_Position.m_X, 320.0f);
  ContentClock::Step(100);
  EXPECT_EQ(Lit(scroll->m_Word), (std::vector<bool>{true, false, false}));
  EXPECT_GT(SoundPlayNumber("SFX_SymbolCorrect"), correct);
  EXPECT_TRUE(scroll->m_LetterManager->m_CalLetters.empty()) << "the delivered letter is freed";
  // A letter spent before its move ends is not delivered.
  TScrollLetter* spent = SendUp(scroll, 5);
  // Glyph 5 would have lit the middle slot. With m_Dispose set in flight, the end of the move has
  // to leave the word as it was.
  spent->m_Dispose = true;
  ContentClock::Step(100);
  EXPECT_EQ(Lit(scroll->m_Word), (std::vector<bool>{true, false, false}));

  SendUp(scroll, 5);
  ContentClock::Step(100);
  // Two of three slots are lit, so no word is counted yet. Glyph 6 fills the third, which raises
  // the count and moves on to the next word.
  EXPECT_EQ(Record().m_NumWordsDone, 0);
  SendUp(scroll, 6);
  ContentClock::Step(100);
  EXPECT_EQ(Record().m_NumWordsDone, 1);
  EXPECT_GE(SoundPlayNumber("SFX_WordComplete"), 0);
  EXPECT_EQ(scroll->m_Word->m_WordID, 1);
  EXPECT_EQ(Wanted(scroll->m_Word), (std::vector<int32_t>{7, 5, 2, 6, 1}));
  // The fade may still be running or may already be over at this point, so either state passes. A
  // finished fade leaves the alpha at -1, not 1.
  EXPECT_TRUE(scroll->m_ArtFadeIn->IsRunning() || scroll->m_Art->Transform()->m_Alpha <= -1.0f);
  EXPECT_EQ(scroll->m_Write->Transform()->m_Alpha, 0.0f);
  for (TCrowCircle* ring : {scroll->m_CrowRing1, scroll->m_CrowRing2, scroll->m_CrowRing3})
    EXPECT_EQ(ring->m_RotateAnim->m_DegreesPerSec, 5.0f);
  // Each word takes 200 ms off the spawn delay and adds 10 to the letters' speed: 3000 and 40
  // become 2800 and 50 here, then 2600 and 60 after the second word.
  EXPECT_EQ(scroll->m_LetterManager->m_DelayTime, 2800);
  EXPECT_EQ(scroll->m_LetterManager->m_LetterSpeed, 50);
  // Gives the fade and the sun's move time to finish. The sun ends 10 pixels left of and above its
  // place at no words, (234, 263).
  ContentClock::Step(2100);
  EXPECT_FLOAT_EQ(scroll->m_Art->Transform()->m_Alpha, -1.0f) << "Art lit";
  EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_X, 224.0f);
  EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_Y, 253.0f);
}

TEST_F(ScrollWorld, TheThirdWordWinsWritesTheRecordAndClosesThreeSecondsLater) {
  TMusicManager* music = GameEngine->MusicManager();
  music->LoadSequences();
  music->LoadSequenceAssets("BRIDGE_TUNE");
  // Started at layer 0, so that the layer added by the win can be seen as a change to 1.
  music->StartSequence("BRIDGE_TUNE", 0, 0, false);
  ASSERT_EQ(MusicLayer(), 0);
  {
    VignetteHost host(ELBScrolls);
    TLBScrollsVignette* scroll = Scroll(host);
    ASSERT_NE(scroll, nullptr) << Log();
    Open(host);
    EmptySky(scroll);
    SpellWord(scroll);
    SpellWord(scroll);
    EXPECT_EQ(Record().m_NumWordsDone, 2);
    EXPECT_EQ(scroll->m_LetterManager->m_DelayTime, 2600);
    EXPECT_EQ(scroll->m_LetterManager->m_LetterSpeed, 60);
    EXPECT_FALSE(Record().m_Completed);
    // Letters of both kinds in flight when the last glyph arrives.
    ContentClock::Step(3000);
    // Glyph 8 is not in the third word, and this letter keeps its ordinary speed, so it is still
    // rising when the win comes and has to be freed with the falling ones.
    scroll->m_LetterManager->AddCalLetter(8);
    ASSERT_FALSE(scroll->m_LetterManager->m_Letters.empty());
    SpellWord(scroll);
    EXPECT_EQ(Record().m_NumWordsDone, 3);
    EXPECT_TRUE(Record().m_Completed);
    EXPECT_EQ(GlobalValue("G_ScrollGameFinished"), 1.0f);
    EXPECT_TRUE(TaskStepDone("TASK_CREATE_BRIDGE", "COMPLETE_SCROLL_GAME"));
    EXPECT_EQ(MusicLayer(), 1) << "the win adds a music layer";
    EXPECT_GE(SoundPlayNumber("SFX_SunAppear"), 0);
    EXPECT_FALSE(scroll->m_KingHand->Transform()->Visible());
    EXPECT_TRUE(scroll->m_LetterManager->m_Letters.empty()) << "every letter is freed after the win";
    EXPECT_TRUE(scroll->m_LetterManager->m_CalLetters.empty());
    // The checks follow the close in time. About 2.5 s after the win the scroll is still open and
    // m_Done is false, by 4 s m_Done is set, and the last second leaves room for the closing
    // itself.
    ContentClock::Step(2500);
    EXPECT_TRUE(scroll->m_LetterManager->m_Letters.empty()) << "the spawner stopped";
    EXPECT_TRUE(host.IsOpen(kName));
    EXPECT_FALSE(Record().m_Done);
    ContentClock::Step(1500);
    EXPECT_TRUE(Record().m_Done);
    ContentClock::Step(1000);
    EXPECT_FALSE(host.IsOpen(kName)) << "closed 3 s after the win";
    EXPECT_FLOAT_EQ(scroll->m_King->Transform()->m_Alpha, 0.0f);
    EXPECT_FLOAT_EQ(scroll->m_Music->Transform()->m_Alpha, -1.0f);
    // The third word's sun move, started before the win, has the last say.
    EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_X, 213.0f);
    EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_Y, 241.0f);
    EXPECT_EQ(RecordBytes(Record()).size(), 16u);
    // The last five of the 16 bytes are the word count 3 as four bytes, lowest first, and a flag
    // of 1. The length 5 must be given, because a string built from the literal alone would end at
    // its first zero byte.
    EXPECT_EQ(RecordBytes(Record()).substr(11), std::string("\x03\x00\x00\x00\x01", 5));
  }
  // The host's block has ended, so the factory is asked with no scroll alive and decides from the
  // profile's saved states.
  EXPECT_FALSE(FactoryBuilds(ELBScrolls, Profile().m_VignetteSaveStateManager.get())) << "a won scroll is not built again";
}

TEST_F(ScrollWorld, TheSkipWinsWithFiveWords) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  scroll->OnSkip();
  // The skip sets the count to 5 at once, with no clock step, while a win by spelling ends at 3.
  // Code that reads the count of a won scroll has to accept both.
  EXPECT_EQ(Record().m_NumWordsDone, 5);
  EXPECT_TRUE(Record().m_Completed);
  EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_X, 198.0f);
  EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_Y, 226.0f);
  EXPECT_EQ(GlobalValue("G_ScrollGameFinished"), 1.0f);
  // Just over the 3 s between the win and m_Done.
  ContentClock::Step(3200);
  EXPECT_TRUE(Record().m_Done);
}

TEST_F(ScrollWorld, ARecordIsBuiltAgainByItsWordCount) {
  struct Row {
    int32_t words;
    float sunX, sunY;
    int32_t wordID;
    bool art, write, music;
  };
  // Each row gives a word count with the sun's place, the current word and the pictures that
  // should be lit. One word done, for example, puts the sun at (224, 253), makes word 1 current
  // and lights m_Art alone.
  for (const Row& row : {Row{0, 234, 263, 0, false, false, false}, Row{1, 224, 253, 1, true, false, false},
                         Row{2, 219, 248, 2, true, true, false}}) {
    SCOPED_TRACE(row.words);
    // Written before the host is built, because the scroll takes its state from the record while
    // it is being built.
    Record().m_NumWordsDone = row.words;
    VignetteHost host(ELBScrolls);
    TLBScrollsVignette* scroll = Scroll(host);
    ASSERT_NE(scroll, nullptr) << Log();
    EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_X, row.sunX);
    EXPECT_FLOAT_EQ(scroll->m_Sun->Transform()->m_Position.m_Y, row.sunY);
    EXPECT_EQ(scroll->m_Word->m_WordID, row.wordID);
    ContentClock::Step(600);
    EXPECT_FLOAT_EQ(scroll->m_Art->Transform()->m_Alpha, row.art ? -1.0f : 0.0f);
    EXPECT_FLOAT_EQ(scroll->m_Write->Transform()->m_Alpha, row.write ? -1.0f : 0.0f);
    EXPECT_FLOAT_EQ(scroll->m_Music->Transform()->m_Alpha, row.music ? -1.0f : 0.0f);
    EXPECT_FALSE(Record().m_Completed);
    // Speeds start over whatever was spelt.
    EXPECT_EQ(scroll->m_LetterManager->m_DelayTime, 3000);
    EXPECT_EQ(scroll->m_CrowRing1->m_Speed, 3);
  }
  Record().m_NumWordsDone = 2;
  VignetteHost host(ELBScrolls);
  EXPECT_EQ(Wanted(Scroll(host)->m_Word), (std::vector<int32_t>{4, 6, 6, 2, 0})) << "M U S I C";
}

// ---- crows and the iris ---------------------------------------------------------------------

TEST_F(ScrollWorld, AVisibleCrowEatsOneRisingLetterAFrameAndFallingOnesPass) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  TCrowCircle* ring = scroll->m_CrowRing1;
  EXPECT_EQ(ring->m_Crows.size(), 20u);
  // The ring holds all its crows at all times and lists the hidden ones apart: 20 less 14 leaves 6
  // to be seen.
  EXPECT_EQ(ring->m_InvisibleList.size(), 14u) << "6 of 20 visible";
  EXPECT_EQ(scroll->m_CrowRing2->m_InvisibleList.size(), 21u);
  EXPECT_EQ(scroll->m_CrowRing3->m_InvisibleList.size(), 27u);
  Open(host);
  // The lowest visible crow of the inner ring is inside the window.
  TCrow* crow = nullptr;
  // Starts below any real position so that the first visible crow is taken. The y axis points
  // down, so the lowest crow has the greatest y.
  float lowest = -1e9f;
  for (TCrow* c : ring->m_Crows) {
    if (c->Hidden()) continue;
    const float y = CentreInScroll(scroll, c).m_Y;
    if (y > lowest) lowest = y, crow = c;
  }
  ASSERT_NE(crow, nullptr);
  ring->Stop();  // the crow stays put
  // One frame passes after the stop and before the crow is measured, so that the letters are put
  // where it comes to rest.
  ContentClock::Frame();
  const TVec3 at = CentreInScroll(scroll, crow);
  const size_t hidden = ring->m_InvisibleList.size();

  // A falling letter there is not eaten.
  scroll->m_LetterManager->OnDelayDone();
  TScrollLetter* falling = scroll->m_LetterManager->m_Letters.back();
  HoldAt(falling, at);
  ContentClock::Step(48);
  EXPECT_FALSE(falling->m_Dispose);
  EXPECT_FALSE(crow->Hidden());
  // Marks the falling letter as spent, so that it plays no part in the count of rising ones.
  falling->m_Dispose = true;

  // Two rising letters on the crow: one is eaten, the other flies on.
  const int32_t eats = SoundPlayNumber("SFX_BirdEatSymbol");
  scroll->m_LetterManager->AddCalLetter(1);
  scroll->m_LetterManager->AddCalLetter(2);
  // Both pointers are taken before any frame runs, while the two letters are sure to be alive.
  TScrollLetter* first = scroll->m_LetterManager->m_CalLetters[0];
  TScrollLetter* second = scroll->m_LetterManager->m_CalLetters[1];
  HoldAt(first, at);
  HoldAt(second, at);
  ContentClock::Frame();  // the letters' hit circles move there
  ContentClock::Frame();  // the crow eats
  EXPECT_TRUE(crow->Hidden());
  EXPECT_EQ(ring->m_InvisibleList.size(), hidden + 1);
  EXPECT_EQ(ring->m_InvisibleList.back(), crow);
  EXPECT_GT(SoundPlayNumber("SFX_BirdEatSymbol"), eats);
  ASSERT_EQ(scroll->m_LetterManager->m_CalLetters.size(), 1u) << "one letter eaten, and freed";
  // The eaten letter has been freed, so the survivor is looked up in the list and known by its
  // glyph, 2, and not through the earlier pointers.
  EXPECT_EQ(scroll->m_LetterManager->m_CalLetters[0]->m_ID, 2);
  (void)second;

  // A hidden crow comes back on the return timer.
  ring->m_Delay->SetDuration(10.0f);
  ring->Start();
  ContentClock::Frame();
  ring->Stop();
  EXPECT_EQ(ring->m_InvisibleList.size(), hidden);
  EXPECT_GE(SoundPlayNumber("SFX_BirdReturn"), 0);
}

TEST_F(ScrollWorld, ACrowFadingInEatsAndThenStaysHiddenUntilItIsBroughtBack) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  TCrowCircle* ring = scroll->m_CrowRing1;
  ring->Stop();
  // The hidden crow lowest in the window starts to come back.
  TCrow* crow = nullptr;
  float lowest = -1e9f;
  for (TCrow* c : ring->m_InvisibleList) {
    const float y = CentreInScroll(scroll, c).m_Y;
    if (y > lowest) lowest = y, crow = c;
  }
  ASSERT_NE(crow, nullptr);
  // A crow on its way back is no longer in the list. If it were left there, the count of 1 at the
  // end would not show that eating put it back.
  ring->m_InvisibleList.erase(std::find(ring->m_InvisibleList.begin(), ring->m_InvisibleList.end(), crow));
  crow->m_Appear->StartAnimation();
  ContentClock::Frame();
  // The crow must be partly faded in here, or the test would be about a hidden or a fully visible
  // one.
  ASSERT_GT(crow->Transform()->m_Alpha, 0.0f);
  ASSERT_LT(crow->Transform()->m_Alpha, 1.0f);
  scroll->m_LetterManager->AddCalLetter(4);
  TScrollLetter* letter = scroll->m_LetterManager->m_CalLetters.back();
  HoldAt(letter, CentreInScroll(scroll, crow));
  ContentClock::Frame();
  ContentClock::Frame();
  EXPECT_TRUE(scroll->m_LetterManager->m_CalLetters.empty()) << "a crow fading in already eats";
  // Long enough for a fade that was still running to make the crow visible again.
  ContentClock::Step(1000);
  EXPECT_TRUE(crow->Hidden()) << "its fade does not bring it back";
  EXPECT_EQ(std::count(ring->m_InvisibleList.begin(), ring->m_InvisibleList.end(), crow), 1);
}

TEST_F(ScrollWorld, APressedRingStopsTurningFollowsTheMouseAndTurnsOnAfterAReleaseAnywhere) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  TCrowCircle* ring = scroll->m_CrowRing1;
  EXPECT_TRUE(ring->m_RotateAnim->IsRunning());
  EXPECT_TRUE(ring->m_RotateAnim->m_IsRotatingClockwise);
  EXPECT_FALSE(scroll->m_CrowRing2->m_RotateAnim->m_IsRotatingClockwise);
  const TVec3 centre = ring->WorldMatrix().GetTransform(TVec3(0, 0, 0));
  const int cx = static_cast<int>(centre.m_X), cy = static_cast<int>(centre.m_Y);
  // On the inner ring, straight above the centre (the middle ring starts 60 pixels out).
  ContentMouse::MoveTo(cx, cy - 200);
  ContentMouse::Press();
  EXPECT_FALSE(ring->m_RotateAnim->IsRunning()) << "held, it stops turning";
  EXPECT_TRUE(ring->m_DragAnim->IsRunning());
  EXPECT_TRUE(scroll->m_CrowRing2->m_RotateAnim->IsRunning()) << "the other rings turn on";
  const float before = ring->Transform()->m_Rotation;
  ContentMouse::MoveTo(cx + 100, cy - 173);
  ContentMouse::MoveTo(cx + 173, cy - 100);
  EXPECT_NEAR(ring->Transform()->m_Rotation - before, 60.0f, 3.0f) << "follows the mouse round";
  // The turn has been checked by now, so this move only carries the mouse off the ring. The
  // release there must still end the drag and start the turning again.
  ContentMouse::MoveTo(900, 700);
  ContentMouse::Release();  // far outside the ring
  EXPECT_FALSE(ring->m_DragAnim->IsRunning());
  EXPECT_TRUE(ring->m_RotateAnim->IsRunning()) << "turning again from where it was left";
  EXPECT_GE(SoundPlayNumber("SFX_BirdDrag"), 0);
}

TEST_F(ScrollWorld, TheIrisIsDraggedBetweenItsStopsAndSendsCaughtLettersUp) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  TScrollIris* iris = scroll->m_Iris;
  int x = 0, y = 0;
  const TVec3 middle = iris->WorldMatrix().GetTransform(TVec3(37, 25, 0));
  x = static_cast<int>(middle.m_X);
  y = static_cast<int>(middle.m_Y);
  // Pulls further than the iris can go, so it has to stop at 550. The next drag does the same on
  // the other side and stops at 770, with y unchanged.
  ContentMouse::Drag(x, y, x - 300, y);
  EXPECT_FLOAT_EQ(iris->Transform()->m_Position.m_X, 550.0f);
  ContentMouse::Drag(x, y, x + 400, y, 16);
  EXPECT_FLOAT_EQ(iris->Transform()->m_Position.m_X, 770.0f);
  EXPECT_FLOAT_EQ(iris->Transform()->m_Position.m_Y, 326.0f);

  // Two falling letters on the catching edge are both caught in one frame.
  scroll->m_LetterManager->m_LetterCounts = {1, 1, 1, 0, 1, 1, 1, 1, 1};
  scroll->m_LetterManager->OnDelayDone();
  scroll->m_LetterManager->m_LetterCounts = {1, 1, 1, 1, 1, 1, 1, 0, 1};
  scroll->m_LetterManager->OnDelayDone();
  ASSERT_EQ(scroll->m_LetterManager->m_Letters.size(), 2u);
  // A point measured from the iris at its right stop, (770, 326), which comes to (807, 363).
  const TVec3 edge(770 + 5 + 32, 326 + 30 + 7, 0);
  for (TScrollLetter* letter : scroll->m_LetterManager->m_Letters) HoldAt(letter, edge);
  ContentClock::Frame();
  ContentClock::Frame();
  EXPECT_TRUE(scroll->m_LetterManager->m_Letters.empty());
  ASSERT_EQ(scroll->m_LetterManager->m_CalLetters.size(), 2u);
  // A caught letter goes on as a rising one with the same glyph, in the order in which the two
  // fell.
  EXPECT_EQ(scroll->m_LetterManager->m_CalLetters[0]->m_ID, 3);
  EXPECT_EQ(scroll->m_LetterManager->m_CalLetters[1]->m_ID, 7);
  EXPECT_TRUE(scroll->m_LetterManager->m_CalLetters[0]->m_Direction);
  EXPECT_GE(SoundPlayNumber("SFX_CatchSymbol"), 0);
}

TEST_F(ScrollWorld, AFallingLetterWithoutItsBurnIsSpentAtTheBottomAndAClickBoostsALetter) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  scroll->m_Iris->Transform()->m_Position.m_X = 770;  // out of the way on the right
  scroll->m_LetterManager->OnDelayDone();
  TScrollLetter* letter = scroll->m_LetterManager->m_Letters.back();
  ASSERT_EQ(letter->GetNumParticleEmitterGroups(), 0) << "this world has no burn emitter";
  // The letter is measured after a frame and clicked with no clock step between, so it is still
  // under the mouse.
  ContentClock::Frame();
  const TVec3 at = CentreInScroll(scroll, letter);
  const TVec3 origin = scroll->m_background->WorldMatrix().GetTransform(TVec3(0, 0, 0));
  const int32_t press = SoundPlayNumber("SFX_PressSymbol");
  // The centre is in the scroll's coordinates, so the background's origin is added back to give
  // the point on the screen.
  ContentMouse::Click(static_cast<int>(at.m_X + origin.m_X), static_cast<int>(at.m_Y + origin.m_Y));
  EXPECT_GT(SoundPlayNumber("SFX_PressSymbol"), press);
  // Ten times the falling speed of 40, to which it returns once the boost has run out.
  EXPECT_EQ(letter->m_TravelAnim->m_PixelsPerSec, 400.0f);
  ContentClock::Step(320);
  EXPECT_EQ(letter->m_TravelAnim->m_PixelsPerSec, 40.0f) << "the boost lasts 300 ms";
  // Fast enough to reach the bottom within the next step. The letter is freed there, so the
  // pointer must not be used afterwards.
  letter->m_TravelAnim->m_PixelsPerSec = 20000.0f;
  ContentClock::Step(100);
  EXPECT_GE(SoundPlayNumber("SFX_SymbolBurn"), 0);
  EXPECT_TRUE(scroll->m_LetterManager->m_Letters.empty()) << "spent at once and freed";
}

// A world whose particle data has the burn.
class ScrollBurnWorld : public ScrollWorld {
 protected:
  // Runs after the constructor of ScrollWorld and before SetUp, so the particle files are in place
  // when the world is built. The burn does not loop: it lasts 200 ms, with two particle stages of
  // 100 ms each, and is well over within the 1500 ms that the test waits.
  ScrollBurnWorld() {
    EmitterPlan burn;
    burn.type = "GlyphBurn";
    burn.looping = false;
    burn.duration = 200;
    burn.stages = {StagePlan{}, StagePlan{}};
    burn.stages[0].ttlMin = burn.stages[0].ttlMax = 100;
    burn.stages[1].ttlMin = burn.stages[1].ttlMax = 100;
    files["data/particles/Scroll.dat"] = ParticleFile(7, {burn});
    files["data/particles/ParticleFiles.ini"] = "[Particle File 0]\r\nFilePath=data\\particles\\Scroll.dat\r\n";
  }
};

TEST_F(ScrollBurnWorld, AFallingLetterBurnsAtTheBottomUntilItsEmitterStops) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  // Two letters, so that their emitter numbers can be compared and one is left falling while the
  // other burns.
  scroll->m_LetterManager->OnDelayDone();
  scroll->m_LetterManager->OnDelayDone();
  TScrollLetter* first = scroll->m_LetterManager->m_Letters[0];
  TScrollLetter* second = scroll->m_LetterManager->m_Letters[1];
  ASSERT_EQ(first->GetNumParticleEmitterGroups(), 1) << Log();
  // Each letter's emitter has a name of its own.
  EXPECT_EQ(second->m_ParticleCount, first->m_ParticleCount + 1);
  EXPECT_EQ(scroll->m_LetterManager->m_ParticleCounter, second->m_ParticleCount + 1);
  scroll->m_Iris->Transform()->m_Position.m_X = 770;
  // Only the first letter is hurried. The second keeps to 40 pixels a second and falls little more
  // than 60 pixels in the whole test, so it is still there at the end.
  first->m_TravelAnim->m_PixelsPerSec = 20000.0f;
  ContentClock::Step(64);
  EXPECT_GE(SoundPlayNumber("SFX_SymbolBurn"), 0);
  EXPECT_FALSE(first->m_Dispose) << "burning at the bottom";
  // A step of 64 ms at this speed would cover 1280 pixels, but the move ends at 600 and the letter
  // stays there while it burns.
  EXPECT_FLOAT_EQ(first->Transform()->m_Position.m_Y, 600.0f);
  ContentClock::Step(1500);
  EXPECT_EQ(scroll->m_LetterManager->m_Letters.size(), 1u) << "freed once its burn is over";
  EXPECT_EQ(scroll->m_LetterManager->m_Letters[0], second);
}

// ---- the developer's word skip --------------------------------------------------------------

TEST_F(ScrollWorld, ReleasingQSkipsAWordOnlyInDebugMode) {
  VignetteHost host(ELBScrolls);
  TLBScrollsVignette* scroll = Scroll(host);
  ASSERT_NE(scroll, nullptr) << Log();
  Open(host);
  // DebugMode is global, so its value is kept here and put back for the tests that follow.
  const bool debugBefore = DebugMode;
  // SDL returns its own key array, so writing to it looks like a real key to code that reads the
  // state.
  uint8_t* keys = SDL_GetKeyState(nullptr);
  ASSERT_NE(keys, nullptr);
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    DebugMode = debug;
    const int32_t before = scroll->m_Word->m_WordID;
    // The skip comes on release, so one frame has to see the key down before the next sees it up.
    keys[SDLK_q] = 1;
    ContentClock::Frame();
    keys[SDLK_q] = 0;
    ContentClock::Frame();
    ContentClock::Frame();
    EXPECT_EQ(scroll->m_Word->m_WordID, debug ? before + 1 : before);
  }
  DebugMode = debugBefore;
  EXPECT_EQ(Record().m_NumWordsDone, 0) << "a skipped word is not counted";
}

// ---- the scroll's gaps ------------------------------------------------------------------------

TEST_F(ScrollWorld, TheGapBesideTheWindowClosesTheScrollAndTheOtherGapsSwallowClicks) {
  VignetteHost host(ELBScrolls);
  ASSERT_NE(Scroll(host), nullptr) << Log();
  struct Row {
    float x, y;  // in the scroll's coordinates
    bool closes;
  };
  // The points to the left of the scroll, at x -30, and in the gap at x 450 close it. The other
  // three must be swallowed and leave it open.
  for (const Row& row : {Row{400, 100, false}, Row{20, 300, false}, Row{600, 100, false}, Row{450, 100, true},
                         Row{-30, 300, true}}) {
    SCOPED_TRACE(row.x);
    // Opened again for each row, since a row that closes the scroll leaves it closed for the next.
    Open(host);
    ASSERT_TRUE(host.IsOpen(kName));
    const TVec3 origin = Scroll(host)->m_background->WorldMatrix().GetTransform(TVec3(0, 0, 0));
    ContentMouse::Click(static_cast<int>(origin.m_X + row.x), static_cast<int>(origin.m_Y + row.y));
    ContentClock::Step(600);
    EXPECT_EQ(host.IsOpen(kName), !row.closes);
    // A row that leaves the scroll open closes it by hand, so that every row starts from a closed
    // one.
    if (host.IsOpen(kName)) {
      host.Close(kName);
      ContentClock::Step(600);
    }
  }
}

}  // namespace
}  // namespace content_test
