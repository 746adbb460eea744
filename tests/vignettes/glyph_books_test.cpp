// The two glyph books of the library doors in a small real world: their records, glyphs
// carried with the real mouse, the corner reveal, the win of each book and of both, the
// skip, the flicker cycle and a solved record built again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/library_book_records.h"
#include "core/save_state_registries.h"
#include "platform/random.h"
#include "platform/render/sprite.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/glyph_books.h"
#include "vignettes/skip_timer.h"
#include "vignettes/vignette_factory.h"

namespace content_test {
namespace {

// A host built with this path gets both books, the griffin book first. The dragon book depends on
// that order for its answers.
const char* const kEntrance = "data\\LibraryEntrance.level";
const char* const kCorners[4] = {"BookAnswerTopLeft", "BookAnswerBottomLeft", "BookAnswerTopRight",
                                 "BookAnswerBottomRight"};
// The index is the griffin book's slot number, running down the left side and then down the right:
// 0, 2, 3 and 5 are corners, 1 and 4 the middle slots. These are also the script names through
// which the griffin book hands its answers to the dragon book.
const char* const kAnswerKeys[6] = {"BookAnswerTopLeft",  "BookAnswerMidLeft",  "BookAnswerBottomLeft",
                                    "BookAnswerTopRight", "BookAnswerMidRight", "BookAnswerBottomRight"};

class GlyphBooksWorld : public ContentWorld {
 protected:
  // The two sparking sounds are listed a second time as looping ones. A new sound or task step
  // used by the books has to be declared here before a test can ask about it.
  GlyphBooksWorld() {
    art.Manifest("vignettes");
    art.Manifest("library_books");
    art.Declare("data/Art/levels/doorstep.jpg", 1024, 768);
    sounds = {"SFX_OpenVig",          "SFX_GlyphPlace",        "SFX_BlueBookSparking", "SFX_BlueBookGlyphGlow",
              "SFX_BlueBookComplete", "SFX_YellowBookSpark",   "SFX_YellowBookComplete", "SFX_SkipPuzzle"};
    loopingSounds = {"SFX_BlueBookSparking", "SFX_YellowBookSpark"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_OPEN_LIBRARY_DOORS\"><Step label=\"SOLVE_GRIFFIN_BOOK\"/>"
        "<Step label=\"SOLVE_DRAGON_BOOK\"/></Task></Tasks>";
    // The books open over a screen set of their own, so that only the host builds them.
    screenSets = {{"DOORSTEP", "data\\Doorstep.level", "data\\Art\\levels\\doorstep.jpg", {}, "Main", {}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("DOORSTEP");
  }
  TLDGriffinBookSaveState& Griffin() { return Record<TLDGriffinBookSaveState>(ELDGriffinBook); }
  TLDDragonBookSaveState& Dragon() { return Record<TLDDragonBookSaveState>(ELDDragonBook); }
  // The 400 ms let the book open before a test aims at its glyphs, since the click points are
  // worked out from where the nodes stand at that moment.
  static void Open(VignetteHost& host, const std::string& name) {
    host.Open(name);
    ContentClock::Step(400);
  }
  // Where the middle of the node's picture is on the screen.
  static std::pair<int, int> Centre(TSceneNode* node) {
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    return {static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f)};
  }
  // Carries the glyph onto the slot: press on it, move there in steps, release.
  static void Carry(TGlyphBookGlyph* glyph, TGlyphBookSlot* slot) {
    // Both points are taken before the drag starts, because the glyph's own centre moves along
    // with the mouse.
    const auto [x0, y0] = Centre(glyph);
    const auto [x1, y1] = Centre(slot);
    ContentMouse::Drag(x0, y0, x1, y1);
    ContentClock::Frame();
  }
  // The comparison is exact and leaves out depth. A seated glyph must have the very position of
  // its slot, so one that was merely dropped close by does not pass.
  static bool SamePlace(const TVec3& a, const TVec3& b) { return a.m_X == b.m_X && a.m_Y == b.m_Y; }
  // The file the node's picture was read from.
  static std::string PictureOf(TSceneNode* node) {
    // A node without a visual or without a frame gives an empty name, so a missing picture shows
    // up as a failed comparison and not as a crash.
    TVisual* visual = node->GetCurrentVisual();
    TSprite* sprite = visual != nullptr ? visual->GetFrame() : nullptr;
    return sprite != nullptr ? sprite->m_Name : std::string();
  }
  // Glyphs are numbered from 1 as in their names, while the list starts at 0: number 12 is element
  // 11. Zero is not a valid number here.
  static TGlyphBookGlyph* Glyph(TGlyphBookVignette* book, int32_t number) {
    return book->m_Glyphs[static_cast<size_t>(number - 1)];
  }
  // The glyph of the griffin book that slot s wants.
  TGlyphBookGlyph* Wanted(TLDGriffinBookVignette* book, int32_t slot) {
    return Glyph(book, Griffin().GetIndexAnswers(slot));
  }
  // The answers are drawn at random, so the solution is read from the live record and cannot be
  // written down as fixed glyph numbers.
  void SolveGriffin(TLDGriffinBookVignette* book) {
    for (int32_t slot = 0; slot < 6; ++slot) Carry(Wanted(book, slot), book->m_Slots[static_cast<size_t>(slot)]);
  }
  // The dragon book's slot s wants the griffin book's answer of the point-reflected corner.
  void SolveDragon(TLDDragonBookVignette* book) {
    // Dragon slots 0, 1, 2 and 3 want the answers of griffin slots 5, 3, 0 and 2. The middle
    // answers, 1 and 4, are not asked for, as the dragon book shows those itself.
    const int32_t reflected[4] = {5, 3, 0, 2};
    for (int32_t slot = 0; slot < 4; ++slot)
      Carry(Glyph(book, Griffin().GetIndexAnswers(reflected[slot])), book->m_Slots[static_cast<size_t>(slot)]);
  }
};

// ---- records ------------------------------------------------------------------------------

TEST_F(GlyphBooksWorld, AFreshGriffinRecordHoldsSixDistinctAnswersAndTheBookPublishesThem) {
  for (uint32_t seed : {1u, 77u, 2024u}) {
    SCOPED_TRACE(seed);
    // The seed has to be set before the record is made, because the answers are drawn while it is
    // constructed.
    RandSeed(seed);
    TLDGriffinBookSaveState record;
    std::set<int32_t> seen;
    for (int32_t slot = 0; slot < 6; ++slot) {
      const int32_t answer = record.GetIndexAnswers(slot);
      EXPECT_GE(answer, 1);
      EXPECT_LE(answer, 12);
      seen.insert(answer);
      EXPECT_EQ(record.GetIndex(slot), "");
    }
    // A set drops repeated values, so six members after six insertions mean that no two slots want
    // the same glyph. Each glyph exists once, so a repeated answer could not be solved.
    EXPECT_EQ(seen.size(), 6u) << "no answer twice";
  }
  // The same seed picks the same answers.
  RandSeed(5);
  TLDGriffinBookSaveState first;
  RandSeed(5);
  TLDGriffinBookSaveState second;
  EXPECT_EQ(first.Answers(), second.Answers());

  VignetteHost host(kEntrance);
  ASSERT_NE(host.As<TLDGriffinBookVignette>("LDGriffinBook"), nullptr);
  // Building the book is enough to publish the answers; it need not be opened. Script values are
  // floats, hence the cast.
  for (int32_t slot = 0; slot < 6; ++slot)
    EXPECT_EQ(GlobalValue(kAnswerKeys[slot]), static_cast<float>(Griffin().GetIndexAnswers(slot))) << kAnswerKeys[slot];
}

TEST_F(GlyphBooksWorld, TheRecordsWriteTheirNamesAndAnswersAndReadThemBack) {
  TLDGriffinBookSaveState griffin;
  griffin.m_Answers = {3, 9, 12, 1, 7, 5};
  griffin.SetIndex(2, "Glyph12");
  // Valid slots are 0 to 5. The name for slot 6 must be dropped without spilling into the answers
  // that follow the names, which the byte checks below would show.
  griffin.SetIndex(6, "out of range");
  const std::string bytes = RecordBytes(griffin);
  // The record has 11 common bytes, six names of 256 bytes each and six four-byte answers: 11 +
  // 1536 + 24 = 1571.
  ASSERT_EQ(bytes.size(), 1571u);
  // A name begins with its length and then its letters, so Glyph12 is the byte 7 and seven
  // characters. Slot 2 starts after two full names, at 11 + 512 = 523.
  EXPECT_EQ(bytes.substr(11 + 2 * 256, 8), std::string("\x07Glyph12", 8));
  // The answers start at 11 + 6 * 256 = 1547, lowest byte first. The sixth begins five integers
  // later, at 1567.
  EXPECT_EQ(bytes.substr(1547, 8), HexBytes("03 00 00 00 09 00 00 00"));
  EXPECT_EQ(bytes.substr(1567, 4), HexBytes("05 00 00 00"));
  TLDGriffinBookSaveState back;
  EXPECT_EQ(FromBytes(back, bytes), 1571);
  EXPECT_EQ(back.Answers(), griffin.Answers()) << "the stored answers replace the picked ones";
  EXPECT_EQ(back.GetIndex(2), "Glyph12");
  EXPECT_EQ(back.GetIndex(0), "");

  TLDDragonBookSaveState dragon;
  dragon.SetIndexSlots(3, "Glyph4");
  std::string dragonBytes = RecordBytes(dragon);
  // Four names and a single flag byte: 11 + 4 * 256 + 1 = 1036. The flag is therefore the last
  // byte, at 1035.
  ASSERT_EQ(dragonBytes.size(), 1036u);
  EXPECT_EQ(dragonBytes.substr(11 + 3 * 256, 7), std::string("\x06Glyph4", 7));
  EXPECT_EQ(dragonBytes[1035], '\0');
  // The flag is changed in the bytes and not through the record, which ties this exact position to
  // what Finished reports.
  dragonBytes[1035] = 1;
  TLDDragonBookSaveState dragonBack;
  EXPECT_EQ(FromBytes(dragonBack, dragonBytes), 1036);
  EXPECT_TRUE(dragonBack.Finished());
  EXPECT_EQ(dragonBack.GetIndexSlots(3), "Glyph4");
  EXPECT_ANY_THROW(FromBytes(dragonBack, dragonBytes.substr(0, 1035))) << "a short record";
}

// ---- carrying glyphs ---------------------------------------------------------------------

// Glyph3 starts at home or in slot 0, Glyph2 in slot 1 or not; the player presses and
// releases at places given by name; then: is Glyph3 carried, which slot holds it (-1: at
// home), and the record's first three names. (Glyph3 lies above Glyph2, so a press over
// both reaches the carried one.)
TEST_F(GlyphBooksWorld, CarryingAGlyphFollowsTheClickAndDragRules) {
  // The places are named and not given as coordinates because the glyph moves: OnGlyph and Near5
  // mean where it stands when that move is carried out.
  enum Where { OnGlyph, OnSlot0, OnSlot1, OnSlot2, OnPage, Near5 };
  struct Move {
    bool press;  // false: release
    Where at;
  };
  struct Row {
    const char* name;
    bool glyph3InSlot0;
    bool glyph2InSlot1;
    std::vector<Move> moves;
    bool carried;
    // A carried glyph has no slot either, so -1 means "at home" only together with carried being
    // false.
    int32_t glyph3Slot;
    std::vector<std::string> names;  // slots 0, 1, 2
  };
  const std::vector<Row> rows = {
      {"dragged onto an empty slot", false, false, {{true, OnGlyph}, {false, OnSlot0}}, false, 0, {"Glyph3", "", ""}},
      {"dragged onto an empty page", false, false, {{true, OnGlyph}, {false, OnPage}}, false, -1, {"", "", ""}},
      {"clicked: stays on the cursor", false, false, {{true, OnGlyph}, {false, OnGlyph}}, true, -1, {"", "", ""}},
      {"moved less than 10: stays on the cursor", false, false, {{true, OnGlyph}, {false, Near5}}, true, -1,
       {"", "", ""}},
      {"clicked, then clicked on an empty slot", false, false,
       {{true, OnGlyph}, {false, OnGlyph}, {true, OnSlot2}, {false, OnSlot2}}, false, 2, {"", "", "Glyph3"}},
      {"clicked, then clicked on the page: home", false, false,
       {{true, OnGlyph}, {false, OnGlyph}, {true, OnPage}, {false, OnPage}}, false, -1, {"", "", ""}},
      {"fresh pick-up over an occupied slot stays on the cursor", false, true, {{true, OnGlyph}, {false, OnSlot1}}, true,
       -1, {"", "Glyph2", ""}},
      {"the next release over the occupied slot sends it home", false, true,
       {{true, OnGlyph}, {false, OnSlot1}, {true, OnSlot1}, {false, OnSlot1}}, false, -1, {"", "Glyph2", ""}},
      {"taken from its slot and released at once: carried, the slot empty", true, false,
       {{true, OnSlot0}, {false, OnSlot0}}, true, -1, {"", "", ""}},
      {"released over its emptied slot again: back in", true, false,
       {{true, OnSlot0}, {false, OnSlot0}, {true, OnSlot0}, {false, OnSlot0}}, false, 0, {"Glyph3", "", ""}},
      {"taken from its slot into another", true, false, {{true, OnSlot0}, {false, OnSlot2}}, false, 2,
       {"", "", "Glyph3"}},
      {"taken from its slot onto the page: home, the slot empty", true, false, {{true, OnSlot0}, {false, OnPage}}, false,
       -1, {"", "", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // No answer of this table's slots is Glyph3 or Glyph2, so nothing locks or wins.
    Griffin().m_Answers = {11, 12, 10, 9, 8, 7};
    // The rows share one record, so the names left by the row before are cleared first and then
    // only the glyphs that this row wants are seated.
    for (int32_t slot = 0; slot < 6; ++slot) Griffin().SetIndex(slot, "");
    if (row.glyph3InSlot0) Griffin().SetIndex(0, "Glyph3");
    if (row.glyph2InSlot1) Griffin().SetIndex(1, "Glyph2");
    // The host comes after the record is filled, because the book seats its glyphs from the stored
    // names while it is being built.
    VignetteHost host(kEntrance);
    auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
    ASSERT_NE(book, nullptr);
    Open(host, "LDGriffinBook");
    TGlyphBookGlyph* glyph3 = Glyph(book, 3);
    const int32_t placedBefore = SoundPlayNumber("SFX_GlyphPlace");
    auto point = [&](Where at) -> std::pair<int, int> {
      switch (at) {
        case OnGlyph: return Centre(glyph3);
        case OnSlot0: return Centre(book->m_Slots[0]);
        case OnSlot1: return Centre(book->m_Slots[1]);
        case OnSlot2: return Centre(book->m_Slots[2]);
        case OnPage: return {95 + 300, 105 + 420};
        // Five right and five up is a distance of about 7.1, less than the 10 that would make the
        // movement a drag, so the release counts as a click.
        case Near5: {
          auto [x, y] = Centre(glyph3);
          return {x + 5, y - 5};
        }
      }
      return {0, 0};
    };
    for (const Move& move : row.moves) {
      const auto [x, y] = point(move.at);
      ContentMouse::MoveTo(x, y);
      // A frame runs between moving the mouse and using the button, so the book has seen the new
      // position before the press or release arrives.
      ContentClock::Frame();
      if (move.press) {
        ContentMouse::Press();
      } else {
        ContentMouse::Release();
      }
    }
    ContentClock::Frame();
    EXPECT_EQ(book->m_CurrentGlyph == glyph3, row.carried);
    EXPECT_EQ(glyph3->m_IsDragging, row.carried);
    // The link is followed from the glyph to its slot here and from the slot to its glyph below.
    // Both directions must agree, and so must the name in the record.
    const int32_t slot = glyph3->m_CurrentSlot != nullptr ? glyph3->m_CurrentSlot->m_SlotID : -1;
    EXPECT_EQ(slot, row.glyph3Slot);
    if (row.glyph3Slot >= 0) {
      EXPECT_EQ(book->m_Slots[static_cast<size_t>(row.glyph3Slot)]->m_CurrentGlyph, glyph3);
      EXPECT_TRUE(SamePlace(glyph3->Transform()->m_Position, book->m_Slots[static_cast<size_t>(row.glyph3Slot)]->Transform()->m_Position));
      // Play numbers grow with later sounds, so a greater one proves that this row made the
      // placing sound, even though earlier rows played it too.
      EXPECT_GT(SoundPlayNumber("SFX_GlyphPlace"), placedBefore);
    } else if (!row.carried) {
      EXPECT_TRUE(SamePlace(glyph3->Transform()->m_Position, glyph3->m_StartingPosition)) << "home";
    }
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(Griffin().GetIndex(s), row.names[static_cast<size_t>(s)]) << "slot " << s;
    host.Close("LDGriffinBook");
    ContentClock::Step(400);
  }
}

TEST_F(GlyphBooksWorld, OfTwoSlotsUnderAGlyphTheLaterOneTakesIt) {
  Griffin().m_Answers = {11, 12, 10, 9, 8, 7};
  VignetteHost host(kEntrance);
  auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
  ASSERT_NE(book, nullptr);
  Open(host, "LDGriffinBook");
  // Between the right-hand middle slot and the bottom-right one, overlapping both.
  const auto [x4, y4] = Centre(book->m_Slots[4]);
  const auto [x5, y5] = Centre(book->m_Slots[5]);
  const auto [gx, gy] = Centre(Glyph(book, 1));
  // The glyph is dropped halfway between the centres of slots 4 and 5, so it covers both. Slot 5
  // has to win and slot 4 must be left without a name.
  ContentMouse::Drag(gx, gy, (x4 + x5) / 2, (y4 + y5) / 2);
  ContentClock::Frame();
  EXPECT_EQ(Griffin().GetIndex(5), "Glyph1");
  EXPECT_EQ(Griffin().GetIndex(4), "");
}

TEST_F(GlyphBooksWorld, ASlotPressedWhileAGlyphIsCarriedTakesItButTheGlyphStaysOnTheCursor) {
  Griffin().m_Answers = {11, 12, 10, 9, 8, 7};
  VignetteHost host(kEntrance);
  auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
  ASSERT_NE(book, nullptr);
  Open(host, "LDGriffinBook");
  // Nothing carried: the tip.
  ContentMouse::Click(Centre(book->m_Slots[3]).first, Centre(book->m_Slots[3]).second);
  EXPECT_EQ(TipShown(), "TIP_LDGriffinBook_NeedGlyph");
  // A carried glyph covers the pointer, so the slot hears the press only where the glyph
  // does not lie over it: the press is the slot's own handler.
  TGlyphBookGlyph* glyph = Glyph(book, 3);
  ContentMouse::Click(Centre(glyph).first, Centre(glyph).second);
  ASSERT_EQ(book->m_CurrentGlyph, glyph);
  // Afterwards the slot and the record both hold the glyph, while the book still counts it as
  // carried. The checks below keep that in-between state apart from an ordinary placement, which
  // ends the carrying.
  book->m_Slots[3]->OnPress();
  EXPECT_EQ(book->m_Slots[3]->m_CurrentGlyph, glyph);
  EXPECT_EQ(Griffin().GetIndex(3), "Glyph3");
  EXPECT_TRUE(SamePlace(glyph->Transform()->m_Position, book->m_Slots[3]->Transform()->m_Position));
  EXPECT_EQ(book->m_CurrentGlyph, glyph) << "still on the cursor";
  EXPECT_TRUE(glyph->m_IsDragging);
  EXPECT_EQ(glyph->m_CurrentSlot, nullptr) << "its own slot link is not set";
}

// ---- the griffin book ---------------------------------------------------------------------

TEST_F(GlyphBooksWorld, RightCornersLockAndRevealAndEveryLaterPlacementGlowsAgain) {
  VignetteHost host(kEntrance);
  auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
  ASSERT_NE(book, nullptr);
  Open(host, "LDGriffinBook");
  // Three corners right, the fourth wrong: nothing locks.
  for (int32_t slot : {0, 2, 3}) Carry(Wanted(book, slot), book->m_Slots[static_cast<size_t>(slot)]);
  // The twelve glyphs include six that are answers, so one that no slot wants can be found. Those
  // already seated in corners are left out by their slot link, and those wanted by slots 1, 4 and
  // 5 by name.
  TGlyphBookGlyph* wrong = nullptr;
  for (TGlyphBookGlyph* g : book->m_Glyphs)
    if (g->m_CurrentSlot == nullptr && g != Wanted(book, 5) && g != Wanted(book, 1) && g != Wanted(book, 4)) wrong = g;
  ASSERT_NE(wrong, nullptr);
  Carry(wrong, book->m_Slots[5]);
  // A play number of -1 means that the sound has not been played at all, so three right corners
  // and a wrong one pass without any glow.
  EXPECT_EQ(SoundPlayNumber("SFX_BlueBookGlyphGlow"), -1);
  EXPECT_TRUE(book->m_Slots[0]->m_IsExecutingMouseEvents);
  EXPECT_EQ(book->m_DragonRoot->Transform()->Alpha(), 0.0f);
  // Wrong glyph out, right one in: the four corners lock and the reveal fades in.
  Carry(wrong, book->m_Slots[1]);
  // Moving the wrong glyph to slot 1 freed the corner and at the same time put a mistake in the
  // middle. The reveal must come all the same, because it looks at the four corners only.
  Carry(Wanted(book, 5), book->m_Slots[5]);
  const int32_t glow = SoundPlayNumber("SFX_BlueBookGlyphGlow");
  EXPECT_GE(glow, 0);
  for (int32_t slot : {0, 2, 3, 5}) {
    EXPECT_FALSE(book->m_Slots[static_cast<size_t>(slot)]->m_IsExecutingMouseEvents) << slot;
    EXPECT_FALSE(Wanted(book, slot)->m_IsExecutingMouseEvents) << slot;
  }
  // The middle slots stay open after the reveal, as the book still has to be finished there.
  EXPECT_TRUE(book->m_Slots[1]->m_IsExecutingMouseEvents);
  ContentClock::Step(600);
  EXPECT_FLOAT_EQ(book->m_DragonRoot->Transform()->Alpha(), 1.0f);
  for (size_t i = 0; i < 4; ++i) {
    // The four revealed glyphs follow the corner slots in the order 0, 2, 3, 5, so revealed glyph
    // 1 lies over slot 2.
    const int32_t slot = std::vector<int32_t>{0, 2, 3, 5}[i];
    EXPECT_TRUE(SamePlace(book->m_DragonGlyphs[i]->Transform()->m_Position, book->m_Slots[static_cast<size_t>(slot)]->Transform()->m_Position));
    // The file name is built from the number of the answer, so answer 7 must show glyph7.png. This
    // catches a reveal that has the right places but the wrong pictures.
    EXPECT_EQ(PictureOf(book->m_DragonGlyphs[i]), "data\\Art\\Chapter2\\Library_Doors\\Vignette\\Book_left\\glyph" +
                                                      std::to_string(Griffin().GetIndexAnswers(slot)) + ".png");
  }
  // Any later placement glows again.
  Carry(wrong, book->m_Slots[4]);
  EXPECT_GT(SoundPlayNumber("SFX_BlueBookGlyphGlow"), glow);
  // The unwanted glyph now sits in slot 4 and slot 1 is empty, so the new glow must not be
  // mistaken for a win.
  EXPECT_EQ(GlobalValue("G_LDGriffinBookComplete"), 0.0f);
  EXPECT_TRUE(host.IsOpen("LDGriffinBook"));
}

// Each order of solving: the script values, the task steps, both records, and whether the
// books are built again when the screen set loads again.
TEST_F(GlyphBooksWorld, TheBookSolvedSecondCompletesBothRecords) {
  enum How { Solve, Skip };
  struct Row {
    const char* name;
    bool griffinFirst;
    How griffin, dragon;
  };
  const Row rows[] = {
      {"griffin then dragon", true, Solve, Solve},
      {"dragon then griffin", false, Solve, Solve},
      {"griffin skipped, then dragon", true, Skip, Solve},
      {"griffin, then dragon skipped", true, Solve, Skip},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one profile. A value left at 1 by the row before would make the first book of
    // this row look like the second and complete both records too early.
    for (const char* name : {"G_LDGriffinBookComplete", "G_LDDragonBookComplete", "G_AnyBodyHomeSkipUsedAchievement"})
      SetGlobalFriendlyValue(name, 0.0f);
    // The completed marks have to go as well, since a solved pair of books is not built again. The
    // casts bring the two record types to their common base so that one list can hold them.
    for (TVignetteBaseSaveState* r : {static_cast<TVignetteBaseSaveState*>(&Griffin()), static_cast<TVignetteBaseSaveState*>(&Dragon())})
      r->SetCompleted(false);
    for (int32_t s = 0; s < 6; ++s) Griffin().SetIndex(s, "");
    for (int32_t s = 0; s < 4; ++s) Dragon().SetIndexSlots(s, "");
    {
      // The host lives in a block of its own, so both books are gone before the entrance is loaded
      // again at the end of the row.
      VignetteHost host(kEntrance);
      auto* griffin = host.As<TLDGriffinBookVignette>("LDGriffinBook");
      auto* dragon = host.As<TLDDragonBookVignette>("LDDragonBook");
      ASSERT_NE(griffin, nullptr);
      ASSERT_NE(dragon, nullptr);
      auto doGriffin = [&] {
        Open(host, "LDGriffinBook");
        if (row.griffin == Skip) {
          // The gauge is filled by setting the elapsed time to its maximum, so the skip can be
          // clicked without waiting for it to charge.
          griffin->m_SkipTimer->SaveState()->m_currSkipTime = griffin->m_SkipTimer->SaveState()->m_maxSkipTime;
          ContentMouse::Click(512, 20);  // the full gauge
        } else {
          SolveGriffin(griffin);
        }
        EXPECT_EQ(GlobalValue("G_LDGriffinBookComplete"), 1.0f);
        // The win is counted within the last placement or the skip click. Only the glow and the
        // closing need time afterwards.
        EXPECT_TRUE(TaskStepDone("TASK_OPEN_LIBRARY_DOORS", "SOLVE_GRIFFIN_BOOK"));
        EXPECT_GE(SoundPlayNumber("SFX_BlueBookComplete"), 0);
        EXPECT_FALSE(griffin->SaveState()->SkipTimerSaveState()->SkipActive());
        // The glow fades in for 0.5 s, then the book closes itself.
        ContentClock::Step(1200);
        EXPECT_FALSE(host.IsOpen("LDGriffinBook"));
      };
      auto doDragon = [&] {
        Open(host, "LDDragonBook");
        if (row.dragon == Skip) {
          dragon->m_SkipTimer->SaveState()->m_currSkipTime = dragon->m_SkipTimer->SaveState()->m_maxSkipTime;
          ContentMouse::Click(512, 20);
        } else {
          SolveDragon(dragon);
        }
        EXPECT_EQ(GlobalValue("G_LDDragonBookComplete"), 1.0f);
        EXPECT_TRUE(TaskStepDone("TASK_OPEN_LIBRARY_DOORS", "SOLVE_DRAGON_BOOK"));
        EXPECT_GE(SoundPlayNumber("SFX_YellowBookComplete"), 0);
        ContentClock::Step(1200);
        EXPECT_FALSE(host.IsOpen("LDDragonBook"));
      };
      if (row.griffinFirst) {
        doGriffin();
        // A single solved book leaves both records open. The player could otherwise come back to
        // an entrance where the unsolved book is missing.
        EXPECT_FALSE(Griffin().Completed()) << "one book solved marks no record";
        EXPECT_FALSE(Dragon().Completed());
        doDragon();
      } else {
        doDragon();
        EXPECT_FALSE(Griffin().Completed());
        EXPECT_FALSE(Dragon().Completed());
        doGriffin();
      }
      EXPECT_TRUE(Griffin().Completed());
      EXPECT_TRUE(Dragon().Completed());
      // The value belongs to both books together: one skip in either of them is enough to set it.
      EXPECT_EQ(GlobalValue("G_AnyBodyHomeSkipUsedAchievement"), row.griffin == Skip || row.dragon == Skip ? 1.0f : 0.0f);
      if (row.griffin == Skip) {
        for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(Griffin().GetIndex(s), "") << "a skip places nothing";
        // The corners are empty after a skip, so the reveal cannot come from glyphs in their
        // places. The skip has to start it itself.
        EXPECT_FLOAT_EQ(griffin->m_DragonRoot->Transform()->Alpha(), 1.0f) << "the reveal shows after a skip too";
      }
    }
    VignetteHost again(kEntrance);
    EXPECT_EQ(again.Get("LDGriffinBook"), nullptr) << "not built once both are solved";
    EXPECT_EQ(again.Get("LDDragonBook"), nullptr);
  }
}

TEST_F(GlyphBooksWorld, ASolvedRecordShowsTheSolvedBookSilentlyWhenBuilt) {
  // The names are filled in but the script value for the win is left alone, so the book can
  // recognise its solved state only from the glyphs in the record.
  for (int32_t s = 0; s < 6; ++s) Griffin().SetIndex(s, "Glyph" + std::to_string(Griffin().GetIndexAnswers(s)));
  VignetteHost host(kEntrance);
  auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
  ASSERT_NE(book, nullptr) << "built again while the dragon book is unsolved";
  for (int32_t s = 0; s < 6; ++s) {
    EXPECT_EQ(book->m_Slots[static_cast<size_t>(s)]->m_CurrentGlyph, Wanted(book, s));
    EXPECT_FALSE(book->m_Slots[static_cast<size_t>(s)]->m_IsExecutingMouseEvents);
    EXPECT_FALSE(Wanted(book, s)->m_IsExecutingMouseEvents);
  }
  EXPECT_FLOAT_EQ(book->m_DragonRoot->Transform()->Alpha(), 1.0f);
  // The picture has its final value at once. In a book solved by hand the glow takes half a second
  // to fade in.
  EXPECT_FLOAT_EQ(book->m_Griffin->Transform()->Alpha(), -1.0f);
  EXPECT_FALSE(Griffin().SkipTimerSaveState()->SkipActive());
  EXPECT_TRUE(SoundsInPlayOrder().empty()) << "no sound is replayed";
  EXPECT_EQ(GlobalValue("G_LDGriffinBookComplete"), 0.0f) << "nor the script value";
  EXPECT_FALSE(TaskStepDone("TASK_OPEN_LIBRARY_DOORS", "SOLVE_GRIFFIN_BOOK"));
  Open(host, "LDGriffinBook");
  ContentClock::Step(1000);
  // A book solved by hand is closed within 1200 ms. This one is still open 1400 ms after the
  // opening, so the restore must not start that closing.
  EXPECT_TRUE(host.IsOpen("LDGriffinBook")) << "a restored book does not close itself";
}

TEST_F(GlyphBooksWorld, APartlyFilledRecordSeatsItsGlyphsWhichStillMove) {
  Griffin().m_Answers = {11, 12, 10, 9, 8, 7};
  Griffin().SetIndex(4, "Glyph5");
  // A name that fits no glyph has to leave the slot empty and must not keep the valid name in slot
  // 4 from being used.
  Griffin().SetIndex(0, "no such glyph");
  VignetteHost host(kEntrance);
  auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
  ASSERT_NE(book, nullptr);
  TGlyphBookGlyph* glyph = Glyph(book, 5);
  EXPECT_EQ(book->m_Slots[4]->m_CurrentGlyph, glyph);
  EXPECT_EQ(glyph->m_CurrentSlot, book->m_Slots[4]);
  EXPECT_TRUE(SamePlace(glyph->Transform()->m_Position, book->m_Slots[4]->Transform()->m_Position));
  EXPECT_EQ(book->m_Slots[0]->m_CurrentGlyph, nullptr);
  EXPECT_TRUE(Griffin().SkipTimerSaveState()->SkipActive()) << "the gauge charges";
  Open(host, "LDGriffinBook");
  const auto [gx, gy] = Centre(glyph);
  // A glyph seated from the record must behave like one placed by hand: dragging it onto the page
  // empties the name in slot 4 and sends the glyph back to its own starting place.
  ContentMouse::Drag(gx, gy, 95 + 300, 105 + 420);
  ContentClock::Frame();
  EXPECT_EQ(Griffin().GetIndex(4), "");
  EXPECT_TRUE(SamePlace(glyph->Transform()->m_Position, glyph->m_StartingPosition));
}

TEST_F(GlyphBooksWorld, TheLightningFlickersPausesAndStopsAfterTheClose) {
  VignetteHost host(kEntrance);
  auto* book = host.As<TLDGriffinBookVignette>("LDGriffinBook");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->m_FlashRoot->Transform()->Alpha(), 0.0f);
  host.Open("LDGriffinBook");
  ContentClock::Step(48);
  EXPECT_GE(SoundPlayNumber("SFX_BlueBookSparking"), 0);
  const float flash = book->m_FlashRoot->Transform()->Alpha();
  // The flicker picks negative alphas between -0.8 and -0.1, so the test checks a range and not
  // one value.
  EXPECT_LE(flash, -0.1f);
  EXPECT_GE(flash, -0.8f);
  // After 500 ms the flicker ends at 0 and the pause begins.
  int ms = 48;
  while (book->m_FlashPulsateAnim->IsRunning() && ms < 700) ContentClock::Frame(), ms += 16;
  // Time is counted in 16 ms frames, so an end at 500 ms is seen a little before or after it, and
  // the lower bound leaves room for one frame. Staying below 700 shows that the flicker ended by
  // itself and not because the loop gave up.
  EXPECT_GE(ms, 480);
  EXPECT_LT(ms, 700);
  EXPECT_EQ(book->m_FlashRoot->Transform()->Alpha(), 0.0f);
  EXPECT_TRUE(book->m_FlashDelayAnim->IsRunning());
  // Within the longest pause the flicker starts again.
  bool again = false;
  // The length of the pause is not fixed, so the loop watches each frame and stops at the first
  // new flicker. The limit of 4200 ms has to stay above the longest pause.
  for (int waited = 0; waited < 4200 && !again; waited += 16) {
    ContentClock::Frame();
    again = book->m_FlashPulsateAnim->IsRunning();
  }
  EXPECT_TRUE(again);
  host.Close("LDGriffinBook");
  // Five seconds are longer than the longest pause, so a cycle that was still alive would have had
  // time to start another flicker.
  ContentClock::Step(5000);
  EXPECT_FALSE(book->m_FlashPulsateAnim->IsRunning()) << "the cycle ends after the close";
  EXPECT_FALSE(book->m_FlashDelayAnim->IsRunning());
  EXPECT_EQ(book->m_FlashRoot->Transform()->Alpha(), 0.0f);
}

TEST_F(GlyphBooksWorld, AClickOffThePaintedBookClosesIt) {
  VignetteHost host(kEntrance);
  ASSERT_NE(host.As<TLDGriffinBookVignette>("LDGriffinBook"), nullptr);
  Open(host, "LDGriffinBook");
  // The point lies near the corner of the screen, off the painted book, so the click reaches
  // neither a glyph nor a slot.
  ContentMouse::Click(40, 40);
  ContentClock::Step(600);
  EXPECT_FALSE(host.IsOpen("LDGriffinBook"));
}

// ---- the dragon book ----------------------------------------------------------------------

TEST_F(GlyphBooksWorld, TheDragonBookShowsTheMiddleAnswersAndWantsTheCornersPointReflected) {
  {
  // This host ends with the block, so the second half of the test gets a newly built book whose
  // slots take the mouse again.
  VignetteHost host(kEntrance);
  auto* dragon = host.As<TLDDragonBookVignette>("LDDragonBook");
  ASSERT_NE(dragon, nullptr);
  // The answers of the griffin book's middle slots.
  for (size_t i = 0; i < 2; ++i) {
    // The first picture shows the answer of griffin slot 1 and the second that of slot 4, which
    // are the two that the dragon slots never ask for.
    const int32_t answer = Griffin().GetIndexAnswers(i == 0 ? 1 : 4);
    EXPECT_EQ(PictureOf(dragon->m_Answers[i]),
              "data\\Art\\Chapter2\\Library_Doors\\Vignette\\Book_right\\answer" + std::to_string(answer) + ".png");
  }
  // The wanted names are worked out from the published script values and need no particular book
  // object, which is why they can be asked from the class.
  EXPECT_EQ(TLDDragonBookVignette::WantedName(0), "Glyph" + std::to_string(Griffin().GetIndexAnswers(5)));
  EXPECT_EQ(TLDDragonBookVignette::WantedName(1), "Glyph" + std::to_string(Griffin().GetIndexAnswers(3)));
  EXPECT_EQ(TLDDragonBookVignette::WantedName(2), "Glyph" + std::to_string(Griffin().GetIndexAnswers(0)));
  EXPECT_EQ(TLDDragonBookVignette::WantedName(3), "Glyph" + std::to_string(Griffin().GetIndexAnswers(2)));
  Open(host, "LDDragonBook");
  // The griffin book's own order (top-left, bottom-left, top-right, bottom-right by place)
  // fails; the point-reflected one solves it.
  const int32_t mirrored[4] = {0, 2, 3, 5};
  for (int32_t slot = 0; slot < 4; ++slot)
    Carry(Glyph(dragon, Griffin().GetIndexAnswers(mirrored[slot])), dragon->m_Slots[static_cast<size_t>(slot)]);
  EXPECT_EQ(GlobalValue("G_LDDragonBookComplete"), 0.0f);
  EXPECT_TRUE(host.IsOpen("LDDragonBook"));
  // The filled slots stay shut to the mouse, so the dragon book is filled again afresh.
  for (TGlyphBookSlot* slot : dragon->m_Slots) EXPECT_FALSE(slot->m_IsExecutingMouseEvents);
  host.Close("LDDragonBook");
  ContentClock::Step(400);
  }
  // The names of the failed try are still in the record and would be seated again in the new book,
  // so they are cleared before it is built.
  for (int32_t s = 0; s < 4; ++s) Dragon().SetIndexSlots(s, "");
  VignetteHost fresh(kEntrance);
  auto* again = fresh.As<TLDDragonBookVignette>("LDDragonBook");
  ASSERT_NE(again, nullptr);
  Open(fresh, "LDDragonBook");
  SolveDragon(again);
  EXPECT_EQ(GlobalValue("G_LDDragonBookComplete"), 1.0f);
  // The half-second glow is just over at 520 ms, and the picture is read before the book has
  // closed itself.
  ContentClock::Step(520);
  EXPECT_FLOAT_EQ(again->m_Dragon->Transform()->Alpha(), -1.0f) << "the glow has faded in";
}

TEST_F(GlyphBooksWorld, ADragonSlotOnceFilledNeverTakesTheMouseAgain) {
  VignetteHost host(kEntrance);
  auto* dragon = host.As<TLDDragonBookVignette>("LDDragonBook");
  ASSERT_NE(dragon, nullptr);
  Open(host, "LDDragonBook");
  const auto [sx, sy] = Centre(dragon->m_Slots[0]);
  ContentMouse::Click(sx, sy);
  EXPECT_EQ(TipShown(), "TIP_LDDragonBook_NeedGlyph");
  ContentClock::Step(6000);  // the tip goes
  // One glyph in one slot solves nothing.
  TGlyphBookGlyph* glyph = Glyph(dragon, 1);
  Carry(glyph, dragon->m_Slots[0]);
  ASSERT_EQ(Dragon().GetIndexSlots(0), "Glyph1");
  // The slot shuts as soon as it is filled, whether the glyph is right or not. In the griffin book
  // only solved places lock.
  EXPECT_FALSE(dragon->m_Slots[0]->m_IsExecutingMouseEvents);
  // Taken out onto the page: the empty slot gives no tip.
  const auto [gx, gy] = Centre(glyph);
  ContentMouse::Drag(gx, gy, 95 + 250, 105 + 560);
  ContentClock::Frame();
  EXPECT_EQ(Dragon().GetIndexSlots(0), "");
  ContentClock::Step(6000);
  // The earlier tip has had its six seconds to go, so a tip read now could only come from this
  // click. The emptied slot stays shut, so there must be none.
  ContentMouse::Click(sx, sy);
  EXPECT_NE(TipShown(), "TIP_LDDragonBook_NeedGlyph");
}

TEST_F(GlyphBooksWorld, ADragonBookBuiltBeforeAnyAnswerSaysSoAndShowsAnswerZero) {
  // Zero stands for "no answer yet", as real answers run from 1 to 12. It is written to each key
  // so that values published before cannot help the dragon book.
  for (const char* key : kAnswerKeys) SetGlobalFriendlyValue(key, 0.0f);
  // Only the dragon book is built here, without a host for the entrance, because the griffin book
  // would publish its answers on being built.
  auto dragon = BuildVignette(ELDDragonBook, &Dragon());
  ASSERT_NE(dragon, nullptr);
  EXPECT_GE(LogCount("Dragon book: the griffin book's answers are not set"), 1);
  // With nothing published the wanted name becomes Glyph0. No glyph bears that number, so such a
  // book cannot be solved by accident.
  EXPECT_EQ(TLDDragonBookVignette::WantedName(0), "Glyph0");
  EXPECT_GE(LogCount("answer0"), 1) << "the missing picture it asked for";
}

TEST_F(GlyphBooksWorld, TheScreenSetBuildsTheGriffinBookBeforeTheDragonBook) {
  const std::vector<int32_t> kinds = TVignetteManager::GetVignetteTypes("LibraryEntrance.level");
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], ELDGriffinBook);
  EXPECT_EQ(kinds[1], ELDDragonBook);
  // Built in that order, the dragon book reads what the griffin book just published.
  Griffin().m_Answers = {4, 9, 2, 11, 6, 1};
  // The answers are set before the host builds the books, since the griffin book publishes them
  // only while it is being built.
  VignetteHost host(kEntrance);
  auto* dragon = host.As<TLDDragonBookVignette>("LDDragonBook");
  ASSERT_NE(dragon, nullptr);
  // Dragon slot 0 wants griffin slot 5, whose answer is 1, and slot 2 wants griffin slot 0, whose
  // answer is 4. Built the other way round, the dragon book would have found no answers and logged
  // that.
  EXPECT_EQ(TLDDragonBookVignette::WantedName(0), "Glyph1");
  EXPECT_EQ(TLDDragonBookVignette::WantedName(2), "Glyph4");
  EXPECT_EQ(LogCount("answers are not set"), 0);
}

}  // namespace
}  // namespace content_test
