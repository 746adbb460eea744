// The four season books in a small real world (each built on its own over a reading-nook
// screen set): every outline against the right item, "debug", nothing and another item;
// the autumn and spring books finishing with a half sketch to take, the winter and summer
// books with their dialog; a finished winter page whose dialog was lost queueing it again
// when opened; and the autumn book's dialog surviving a save and a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/kite_book_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/dialogs.h"
#include "services/glints.h"
#include "vignettes/season_books.h"
#include "vignettes/vignette_factory.h"

namespace content_test {
namespace {

// The table is held as a function rather than as a reference, so the rows are fetched when the
// fixture or a test asks for them and this list needs nothing but addresses while statics are
// being set up.
struct TBook {
  const char* name;  // the vignette name
  int32_t kind;
  const TSeasonBookTable& (*table)();
};
// The order matters: the tests pick books by index, taking 0 and 1 as the two that end with a
// sketch and 2 and 3 as the two that end with a dialog straight away. A new book goes at the end,
// or those indices have to change too.
const TBook kBooks[] = {{"CRFallBook", ECRFallBook, FallBookTable},
                        {"CRSpringBook", ECRSpringBook, SpringBookTable},
                        {"CRWinterBook", ECRWinterBook, WinterBookTable},
                        {"CRSummerBook", ECRSummerBook, SummerBookTable}};

// The constructor fills in the art, sounds, tasks and items before SetUp runs, and SetUp then
// enters the one screen set. Tests follow a fixed order from there: SetRecord first, then a
// VignetteHost, then Open, because a page takes its starting look from the record when it is
// built.
class SeasonBooksWorld : public ContentWorld {
 protected:
  SeasonBooksWorld() {
    art.Manifest("vignettes");
    art.Manifest("kite_books");
    art.Declare("data/Art/levels/nook.jpg", 1024, 768);
    sounds = {"SFX_OpenVig",  "SFX_PlaceMushroom",  "SFX_PlaceLeaf",        "SFX_PlaceFlower", "SFX_PlaceSnowflake",
              "SFX_PlaceButterfly", "SFX_PlaceGrasshopper", "SFX_PlaceBee", "SFX_PlaceFrog",  "SFX_AcornAppear",
              "SFX_CarrotAppear"};
    // The task file is built from the books' own tables, one Task for each book and one Step for
    // each piece, so a step added to a table can be asked about here without editing this fixture.
    std::string tasks = "<Tasks>";
    std::vector<std::string> items = {"TOOL_Other", "debug"};
    for (const TBook& book : kBooks) {
      const TSeasonBookTable& table = book.table();
      tasks += std::string("<Task label=\"") + table.task + "\">";
      for (const TSeasonBookPieceRow& row : table.pieces) {
        tasks += std::string("<Step label=\"") + row.step + "\"/>";
        // Pieces may share an item, so an item is listed only the first time it turns up.
        if (std::find(items.begin(), items.end(), row.item) == items.end()) items.push_back(row.item);
      }
      // A null sketch step marks a book that has no sketch; it gets neither the extra step nor the
      // sketch's item.
      if (table.sketchStep != nullptr) {
        tasks += std::string("<Step label=\"") + table.sketchStep + "\"/>";
        items.push_back(table.sketchItem);
      }
      tasks += "</Task>";
      // The finished book is an item as well, such as TOOL_CRWinterBook, and must be known here
      // because closing the dialog puts it in the inventory.
      items.push_back(std::string("TOOL_CR") + table.book + "Book");
    }
    files["data/Tasks.xml"] = tasks + "</Tasks>";
    screenSets = {{"NOOK", "data\\Nook.level", "data\\Art\\levels\\nook.jpg", {}, "Main", items}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked before entering a screen of a half-built world.
    if (HasFatalFailure()) return;
    Enter("NOOK");
  }
  void TearDown() override {
    // A test that stops at an ASSERT can leave a dialog up or queued; it is dropped while the base
    // has not yet begun its own teardown.
    Dialogs().ClearDialog();
    ContentWorld::TearDown();
  }
  TDialogManager& Dialogs() { return *GameEngine->DialogManager(); }
  // Sets the record's piece flags (one '0'/'1' per piece) and, for spring, the sketch flag.
  void SetRecord(const TBook& book, const std::string& bits, bool completed = false) {
    // The flags are written as record bytes after the fresh base, so bits must hold exactly one
    // character per piece. "1110" for autumn adds 01 01 01 00 to the 11 base bytes, making 15.
    // Spring has one more byte for its sketch flag and would come up short without it.
    std::string hex = kFreshVignetteBase;
    for (char c : bits) hex += c == '1' ? " 01" : " 00";
    if (book.kind == ECRSpringBook) hex += " 00";
    FromBytes(Record(book.kind), HexBytes(hex));
    // Set after the bytes are read, so that reading them cannot overwrite it.
    Record(book.kind).SetCompleted(completed);
  }
  static void Open(VignetteHost& host, const char* name) {
    host.Open(name);
    ContentClock::Step(400);
  }
  static void ClickPicture(TSceneNode* node) {
    // The middle of the picture is worked out in the node's own space and carried through its
    // world matrix, so the parents' placing is counted. Adding 0.5 before the cast rounds to the
    // nearest pixel: 212.6 becomes 213, where the cast alone would give 212. This holds for
    // coordinates that are not negative.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  // Clicks every shown dialog away (a first click may only finish the text).
  void ClickDialogsAway() {
    // The loop goes on while a dialog is up or still waiting, and stops after 20 rounds so that
    // one that never closes cannot hang the test. Running out of rounds is not reported here; the
    // callers' checks on the inventory and the record show it.
    for (int i = 0; i < 20 && (Dialogs().IsDialogUp() || !Dialogs().DialogQueue().empty()); ++i) {
      ContentClock::Step(400);
      if (Dialogs().IsDialogUp()) Dialogs().CloseDialog();
      ContentClock::Step(100);
    }
    // Time for what follows the last dialog, such as the book's page closing, before the caller
    // looks.
    ContentClock::Step(600);
  }
};

TEST_F(SeasonBooksWorld, EveryOutlineTakesItsItemOrDebugAndTipsOtherwise) {
  for (const TBook& book : kBooks) {
    const TSeasonBookTable& table = book.table();
    const std::string bookStem = std::string("PUZZLE_CR") + table.book + "Book_";
    for (size_t id = 0; id < table.pieces.size(); ++id) {
      const TSeasonBookPieceRow& row = table.pieces[id];
      // With fixed tips the pieces share the keys ending in "Book_FlowerPlaced" and
      // "Book_FlowerNeeded", while the wrong item's key has no "Flower" and ends in
      // "Book_WrongTool". Otherwise the piece's word stands in all three keys.
      const std::string stem = table.fixedTips ? bookStem + "Flower" : bookStem + row.word + "_";
      for (const TItemUse& use : ItemUseTable(row.item)) {
        SCOPED_TRACE(std::string(book.name) + " piece " + std::to_string(id) + " " + use.name);
        // Each use starts from a blank page and an empty inventory, so the later Has checks see
        // only what this pass put there.
        SetRecord(book, std::string(table.pieces.size(), '0'));
        Profile().m_InventoryManager->ClearInventory();
        VignetteHost host(book.kind);
        auto* vignette = host.As<TSeasonBookVignette>(book.name);
        ASSERT_NE(vignette, nullptr);
        TSeasonBookPiece* piece = vignette->m_pieces[id];
        EXPECT_EQ(piece->Name(), std::string(table.pieceName) + std::to_string(id));
        EXPECT_TRUE(vignette->m_glintManager->IsGlintGroupActive(piece->Name())) << "an empty outline sparkles";
        EXPECT_EQ(piece->m_CursorID, 13);
        Open(host, book.name);
        // Both are read before the click because they outlast a pass: SetRecord resets the book's
        // record, not the tasks, so a step done by an earlier accepted item may still be done when
        // a wrong item is tried.
        const int32_t soundBefore = SoundPlayNumber(row.sound);
        const bool stepBefore = TaskStepDone(table.task, row.step);
        if (use.held.empty()) {
          Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
        } else {
          Hold(use.held);
        }
        ClickPicture(piece);
        EXPECT_EQ(vignette->PiecePlaced(static_cast<int32_t>(id)), use.accepted);
        // No clock step comes between the click and this check, so a placed piece must show fully
        // at once, without fading in.
        EXPECT_EQ(piece->Transform()->Alpha(), use.accepted ? 1.0f : 0.0f);
        EXPECT_EQ(vignette->m_glintManager->IsGlintGroupActive(piece->Name()), !use.accepted);
        EXPECT_EQ(TaskStepDone(table.task, row.step), stepBefore || use.accepted);
        EXPECT_EQ(SoundPlayNumber(row.sound) != soundBefore, use.accepted);
        if (use.accepted) {
          EXPECT_FALSE(Has(row.item)) << "the piece is used up; debug takes nothing";
          EXPECT_EQ(piece->m_CursorID, 0);
          // A second press with nothing held answers that it is there; the right item
          // again is a wrong item and goes back.
          Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
          ClickPicture(piece);
          EXPECT_EQ(TipShown(), stem + "Placed");
          Hold(row.item);
          ClickPicture(piece);
          EXPECT_EQ(TipShown(), (table.fixedTips ? bookStem : stem) + "WrongTool");
          EXPECT_EQ(CursorItem(), "");
          EXPECT_TRUE(Has(row.item));
        } else if (use.held.empty()) {
          EXPECT_EQ(TipShown(), stem + "Needed");
        } else {
          EXPECT_EQ(TipShown(), (table.fixedTips ? bookStem : stem) + "WrongTool");
          EXPECT_EQ(CursorItem(), "") << "the item goes back";
          EXPECT_TRUE(Has(use.held));
        }
        EXPECT_TRUE(DialogsQueued().empty()) << "one piece does not finish a book";
        // The page is closed and given time to finish before its host goes away and the next pass
        // builds another.
        host.Close(book.name);
        ContentClock::Step(500);
      }
    }
  }
}

TEST_F(SeasonBooksWorld, RecordsKeepTheirSizesAndOrder) {
  const struct {
    int32_t kind;
    size_t size;
  } rows[] = {{ECRFallBook, 15}, {ECRSpringBook, 16}, {ECRWinterBook, 14}, {ECRSummerBook, 15}};
  // Each size is the 11-byte base and one byte per piece: 14 for winter's three pieces, 15 for the
  // four of autumn and summer, and 16 for spring with its sketch flag.
  for (const auto& row : rows) EXPECT_EQ(RecordBytes(Record(row.kind)).size(), row.size) << row.kind;
  auto& spring = dynamic_cast<TCRSpringBookSaveState&>(Record(ECRSpringBook));
  spring.SetFlowerPlaced(1, true);
  spring.m_SketchTaken = true;
  // The four flower flags come first, in index order, and the sketch flag last, so flower 1 and
  // the sketch give 00 01 00 00 01.
  EXPECT_EQ(RecordBytes(spring), HexBytes(std::string(kFreshVignetteBase) + " 00 01 00 00 01"));
  spring.SetFlowerPlaced(9, true);
  EXPECT_FALSE(spring.GetFlowerPlaced(9)) << "an index past the pieces is no piece";
}

TEST_F(SeasonBooksWorld, TheAutumnAndSpringBooksCompleteAtTheSketchClickAndGiveTheBookByTheirDialog) {
  const struct {
    const TBook& book;
    const char* sketchItem;
    const char* sound;
    const char* step;
  } rows[] = {{kBooks[0], "TOOL_CRHalfAcornSketch", "SFX_AcornAppear", "PICK_UP_ACORN_SKETCH"},
              {kBooks[1], "TOOL_CRHalfCarrotSketch", "SFX_CarrotAppear", "PICK_UP_CARROT_SKETCH"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.book.name);
    const TSeasonBookTable& table = row.book.table();
    // All but the last piece are in place, "1110" for four pieces, so one click on the last
    // outline finishes the page.
    SetRecord(row.book, std::string(table.pieces.size() - 1, '1') + "0");
    Profile().m_InventoryManager->ClearInventory();
    {
      VignetteHost host(row.book.kind);
      auto* vignette = host.As<TSeasonBookVignette>(row.book.name);
      ASSERT_NE(vignette, nullptr);
      ASSERT_NE(vignette->m_sketch, nullptr);
      EXPECT_FALSE(vignette->m_sketch->Transform()->Visible()) << "no sketch while a piece is missing";
      Open(host, row.book.name);
      Hold("debug");
      ClickPicture(vignette->m_pieces.back());
      // The hand is emptied so that the later click on the sketch is made with nothing held.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      EXPECT_TRUE(vignette->m_sketch->Transform()->Visible());
      EXPECT_GE(SoundPlayNumber(row.sound), 0);
      // At 2 a second, 600 milliseconds would reach 1.2, so the fade has ended and alpha must have
      // stopped at 1.
      ContentClock::Step(600);
      EXPECT_FLOAT_EQ(vignette->m_sketch->Transform()->Alpha(), 1.0f) << "faded in at 2 a second";
      EXPECT_FALSE(Record(row.book.kind).m_Completed) << "not before the sketch is taken";
      EXPECT_TRUE(DialogsQueued().empty());
      ContentMouse::ClickNode(vignette->m_sketch);
      EXPECT_TRUE(Has(row.sketchItem));
      EXPECT_TRUE(Record(row.book.kind).m_Completed) << "completed at the sketch click";
      EXPECT_TRUE(TaskStepDone(table.task, row.step));
      if (row.book.kind == ECRSpringBook) {
        EXPECT_TRUE(dynamic_cast<TCRSpringBookSaveState&>(Record(ECRSpringBook)).m_SketchTaken);
      }
      const std::string book = std::string("TOOL_CR") + table.book + "Book";
      // An entry is the dialog's label, the kind of the vignette it belongs to, and the item that
      // is in the inventory once it closes.
      EXPECT_EQ(DialogsQueued(), (std::vector<TQueuedDialog>{{book + "_Received", row.book.kind, book}}));
      ClickDialogsAway();
      EXPECT_TRUE(Has(book));
      EXPECT_FALSE(host.IsOpen(row.book.name)) << "its dialog closes the book";
    }
    // The host's block has ended, so this asks about a new build: a completed book is no longer
    // built from the profile.
    EXPECT_FALSE(FactoryBuilds(row.book.kind, Profile().m_VignetteSaveStateManager.get()));
  }
}

TEST_F(SeasonBooksWorld, TheWinterAndSummerBooksQueueTheirDialogAndCompleteOnlyWhenItCloses) {
  for (const TBook& book : {kBooks[2], kBooks[3]}) {
    SCOPED_TRACE(book.name);
    const TSeasonBookTable& table = book.table();
    // Here the first piece is the one left out, "011" for winter, so finishing does not depend on
    // the last outline being the one clicked.
    SetRecord(book, "0" + std::string(table.pieces.size() - 1, '1'));
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host(book.kind);
    auto* vignette = host.As<TSeasonBookVignette>(book.name);
    ASSERT_NE(vignette, nullptr);
    EXPECT_EQ(vignette->m_sketch, nullptr);
    Open(host, book.name);
    Hold(table.pieces[0].item);
    ClickPicture(vignette->m_pieces[0]);
    const std::string item = std::string("TOOL_CR") + table.book + "Book";
    EXPECT_EQ(DialogsQueued(), (std::vector<TQueuedDialog>{{item + "_Received", book.kind, item}}));
    // Placing the last piece only queues the dialog; the record must stay open until it closes, or
    // a lost dialog would leave the book finished but never given.
    EXPECT_FALSE(Record(book.kind).m_Completed);
    // A dialog that names the book but carries another label leaves it alone.
    vignette->OnDialogClosed("SOME_OTHER_LABEL");
    EXPECT_TRUE(host.IsOpen(book.name));
    EXPECT_FALSE(Record(book.kind).m_Completed);
    ClickDialogsAway();
    EXPECT_TRUE(Record(book.kind).m_Completed);
    EXPECT_FALSE(Record(book.kind).m_ShowSparkle);
    EXPECT_TRUE(Has(item));
    EXPECT_FALSE(host.IsOpen(book.name));
  }
}

TEST_F(SeasonBooksWorld, AFinishedPageIsRestoredWithoutSoundAndAWinterPageWithItsDialogLostQueuesItWhenOpened) {
  // Autumn: every piece placed shows the sketch at once, silently.
  SetRecord(kBooks[0], "1111");
  {
    VignetteHost host(ECRFallBook);
    auto* fall = host.As<TSeasonBookVignette>("CRFallBook");
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(fall->m_sketch->Transform()->Visible());
    EXPECT_FLOAT_EQ(fall->m_sketch->Transform()->Alpha(), 1.0f);
    for (TSeasonBookPiece* piece : fall->m_pieces) EXPECT_EQ(piece->Transform()->Alpha(), 1.0f);
    // -1 is the number of a sound that has not been played; the sketch test above expects 0 or
    // more once it has.
    EXPECT_EQ(SoundPlayNumber("SFX_AcornAppear"), -1);
  }
  // Winter: building queues nothing; opening queues the dialog once, not again while it
  // is still queued.
  SetRecord(kBooks[2], "111");
  VignetteHost host(ECRWinterBook);
  auto* winter = host.As<TSeasonBookVignette>("CRWinterBook");
  ASSERT_NE(winter, nullptr);
  EXPECT_TRUE(DialogsQueued().empty());
  const std::vector<TQueuedDialog> expected = {{"TOOL_CRWinterBook_Received", ECRWinterBook, "TOOL_CRWinterBook"}};
  Open(host, "CRWinterBook");
  EXPECT_EQ(DialogsQueued(), expected);
  host.Close("CRWinterBook");
  ContentClock::Step(500);
  // The dialog from the first opening is still waiting, so comparing with a list of one entry
  // catches a second copy.
  Open(host, "CRWinterBook");
  EXPECT_EQ(DialogsQueued(), expected);
  ClickDialogsAway();
  EXPECT_TRUE(Has("TOOL_CRWinterBook"));
  EXPECT_TRUE(Record(ECRWinterBook).m_Completed);
}

TEST_F(SeasonBooksWorld, TheAutumnBooksDialogSurvivesASaveAndAReloadAndStillGivesTheBook) {
  SetRecord(kBooks[0], "1111");
  {
    VignetteHost host(ECRFallBook);
    auto* fall = host.As<TSeasonBookVignette>("CRFallBook");
    ASSERT_NE(fall, nullptr);
    Open(host, "CRFallBook");
    ContentMouse::ClickNode(fall->m_sketch);
    ContentClock::Step(400);
    ASSERT_TRUE(Dialogs().IsDialogUp());
    EXPECT_EQ(Dialogs().GetCurrentDialogDisplayedString(), "TOOL_CRFallBook_Received");
    // Saved with the dialog still up: the sketch is taken and the record completed, but the book
    // itself has not been given yet.
    ASSERT_TRUE(Profile().SaveProfile());
  }
  // The dialogs and the inventory are emptied first, so whatever is found after the load came from
  // the saved profile.
  Dialogs().ClearDialog();
  Profile().m_InventoryManager->ClearInventory();
  // LoadProfile returns true for a fault, so false is the good result here.
  ASSERT_FALSE(Profile().LoadProfile(profileName, false)) << "the load reports no fault";
  EXPECT_TRUE(Record(ECRFallBook).m_Completed);
  EXPECT_EQ(DialogsQueued(),
            (std::vector<TQueuedDialog>{{"TOOL_CRFallBook_Received", ECRFallBook, "TOOL_CRFallBook"}}));
  // The host's block ended before the reload, so the book is given by the dialog alone, with no
  // page of it open.
  Dialogs().ShowDialog();
  ClickDialogsAway();
  EXPECT_TRUE(Has("TOOL_CRFallBook"));
}

// Every tip an outline can show has a text in the sample's labels: a missing one would put
// the key itself on the screen.
TEST(SeasonBookTips, EveryOutlinesTipsHaveTheirTexts) {
  // A set, because a book with fixed tips yields the same three keys for every piece. The stems
  // are put together as in the outline test above, and the two must change together.
  std::set<std::string> keys;
  for (const TBook& book : kBooks) {
    const TSeasonBookTable& table = book.table();
    const std::string bookStem = std::string("PUZZLE_CR") + table.book + "Book_";
    for (const TSeasonBookPieceRow& row : table.pieces) {
      const std::string stem = table.fixedTips ? bookStem + "Flower" : bookStem + row.word + "_";
      keys.insert(stem + "Placed");
      keys.insert(stem + "Needed");
      keys.insert((table.fixedTips ? bookStem : stem) + "WrongTool");
    }
  }
  SampleLabels labels;
  for (const std::string& key : keys) EXPECT_TRUE(labels.HasText(key)) << key << " has no text";
}

}  // namespace
}  // namespace content_test
