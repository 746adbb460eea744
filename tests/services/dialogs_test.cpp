// Dialogs: layouts, the queue and its ways of asking, the click gating of the box and
// where a click goes, and the dialogs' piece of the progress file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/render/d3d9_setup.h"
#include "platform/sprite_test_images.h"
#include "scene/animation/appearance_anims.h"
#include "scene/batch_sprite_item.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/warble_scene_node.h"
#include "scene/transform.h"
#include "services/inventory_catalogue.h"
#include "services/inventory_image.h"
#include "stored_bytes.h"

namespace {

// Each row is parsed by the TDialog constructor alone, so no label files, manager or animation
// engine are needed. A field missing from the layout must keep its default: position (512, 384),
// the middle of a 1024 x 768 screen, width -1, and a circle of all zeros.
TEST(DialogLayout, ItemsKeysAndValues) {
  const struct {
    const char* layout;
    float x, y, width, cx, cy, cw, ch;
  } rows[] = {
      {"", 512, 384, -1, 0, 0, 0, 0},
      {"X:300|Y:200|CX:700|CY:380|CWIDTH:250|CHEIGHT:300", 300, 200, -1, 700, 380, 250, 300},
      {"X:-5|Y:-0.5", 512, 384, -1, 0, 0, 0, 0},  // negative positions keep the default
      {"X:0|Y:0", 0, 0, -1, 0, 0, 0, 0},
      {"WIDTH:-1", 512, 384, -1, 0, 0, 0, 0},
      {"width:420|cx:-30", 512, 384, 420, -30, 0, 0, 0},  // keys ignore case; circle values as given
      {"  X:10   Y:20 | WIDTH:30 ", 10, 20, 30, 0, 0, 0, 0},  // white space separates items too
      {"\"X: 100\"|\"Y:\"|\" WIDTH : 64 \"", 100, 384, 64, 0, 0, 0, 0},  // quotes keep an item whole
      {"X|Y:|WIDTH:wide|CX:12px|CY:7", 512, 384, -1, 0, 7, 0, 0},  // known keys without a number
      {"FOO:3|X:7|Z:9", 7, 384, -1, 0, 0, 0, 0},
      {"X:1.5e2|Y:40", 150, 40, -1, 0, 0, 0, 0},
  };
  // The trace names the layout string, since a failed comparison of floats alone would not tell
  // which row it came from.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.layout);
    TDialog dialog("L", "avatar.png", row.layout);
    EXPECT_EQ(dialog.m_XPos, row.x);
    EXPECT_EQ(dialog.m_YPos, row.y);
    EXPECT_EQ(dialog.m_MaxTextWidth, row.width);
    EXPECT_EQ(dialog.m_CharacterCircleXPos, row.cx);
    EXPECT_EQ(dialog.m_CharacterCircleYPos, row.cy);
    EXPECT_EQ(dialog.m_CharacterCircleXScale, row.cw);
    EXPECT_EQ(dialog.m_CharacterCircleYScale, row.ch);
    EXPECT_EQ(dialog.DialogLabels(), std::vector<std::string>{"L"});
    // A dialog fresh from its constructor has no listener: script item -1 and kDialogNoVignette
    // together mean a click is reported to nobody. The ways of asking fill these in afterwards.
    EXPECT_EQ(dialog.m_ScriptItemTriggered, -1);
    EXPECT_EQ(dialog.m_VignetteTriggered, kDialogNoVignette);
    EXPECT_FALSE(dialog.m_IsPersistant);
  }
}

// The empty labels are dropped when the series is built, not skipped while walking, so the ten
// given here become three and the walk needs no special case for gaps.
TEST(DialogLayout, SeriesSkipsEmptyLabelsAndWalksItsTexts) {
  auto dialog = TDialogManager::CreateDialogSeries("", {"A", "", "C", "", "", "", "", "", "", "J"});
  EXPECT_EQ(dialog->DialogLabels(), (std::vector<std::string>{"A", "C", "J"}));
  // No label is current until the first GetNextDialogLabel, which is the call that moves the
  // dialog on. A dialog waiting in the queue is in this state.
  EXPECT_EQ(dialog->GetCurrentDialogLabel(), "");
  EXPECT_EQ(dialog->GetNextDialogLabel(), "A");
  EXPECT_EQ(dialog->GetCurrentDialogLabel(), "A");
  EXPECT_EQ(dialog->GetNextDialogLabel(), "C");
  EXPECT_TRUE(dialog->HasMoreDialogText());
  EXPECT_EQ(dialog->GetNextDialogLabel(), "J");
  EXPECT_FALSE(dialog->HasMoreDialogText());
  // Asking past the end returns an empty string and leaves the position where it was, so the last
  // label "J" stays current.
  EXPECT_EQ(dialog->GetNextDialogLabel(), "");
  EXPECT_EQ(dialog->GetCurrentDialogLabel(), "J");
  EXPECT_EQ(dialog->GetFirstDialogLabel(), "A");
}

TEST_F(DialogTest, WaysOfAskingSetTheirLayoutAndListener) {
  // Every request is appended to the queue, so the back is the dialog just asked for, even though
  // the first one stays on the screen throughout.
  const auto last = [&] { return manager_->DialogQueue().back().get(); };
  manager_->ShowDialog("Placed", "");  // menus: the layout label as found
  // The numbers come from the label "Placed_INFO" in the fixture's label file, found by adding
  // "_INFO" to the dialog's own label.
  EXPECT_EQ(last()->m_XPos, 300);
  EXPECT_EQ(last()->m_CharacterCircleXScale, 250);
  manager_->ShowDialog("Hello", "", 4);  // no "Hello_INFO": no layout
  EXPECT_EQ(last()->m_XPos, 512);
  EXPECT_EQ(last()->m_ScriptItemTriggered, 4);
  // Here the layout label is named outright and used without a suffix: "OtherLayout" holds
  // X:100|Y:50.
  manager_->ShowDialogInfo("Hello", "OtherLayout", "", 2);
  EXPECT_EQ(last()->m_XPos, 100);
  EXPECT_EQ(last()->m_YPos, 50);
  manager_->ShowDialogInfo("Hello", "OtherLayout", "", "Key", 2);
  EXPECT_EQ(last()->ItemToAdd(), "Key");
  // In this form x = -1 means "not given" and keeps the default 512, while y = 90 and width = 200
  // are taken. The series form further down treats -1 differently.
  manager_->ShowDialog("Hello", "", 1, -1, 90, 200);
  EXPECT_EQ(last()->m_XPos, 512);
  EXPECT_EQ(last()->m_YPos, 90);
  EXPECT_EQ(last()->m_MaxTextWidth, 200);
  manager_->ShowDialogForVignette("Placed", "", "Rock", 12);
  EXPECT_EQ(last()->m_VignetteTriggered, 12);
  // The script item has to stay -1 for a vignette dialog, because a script or level listener would
  // win over the vignette when the click is handed out.
  EXPECT_EQ(last()->m_ScriptItemTriggered, -1);
  EXPECT_EQ(last()->m_CharacterCircleXPos, 700);
  manager_->ShowDialog("Placed", "", "Quill", -2);
  EXPECT_EQ(last()->ItemToAdd(), "Quill");
  EXPECT_EQ(last()->m_ScriptItemTriggered, -2);
  manager_->ShowDialogSeries("", 6, -1, -1, 300, {"A", "B"});
  EXPECT_EQ(last()->m_XPos, -1);  // taken as given
  EXPECT_EQ(last()->m_MaxTextWidth, 300);
  manager_->ShowPersistantDialog("Hello");
  EXPECT_TRUE(last()->m_IsPersistant);

  // Nothing is refused: one is up, the rest wait in arrival order.
  ASSERT_EQ(manager_->DialogQueue().size(), 9u);
  EXPECT_TRUE(manager_->IsDialogUp());
  EXPECT_EQ(manager_->GetCurrentDialogDisplayed(), manager_->DialogQueue().front().get());
  EXPECT_EQ(manager_->GetCurrentDialogDisplayedString(), "Placed");
}

// The box becomes clickable after 300 ms of fade-in and 1000 ms of waiting, so at 1300 ms. The
// probes at 0, 200, 600 and 1200 ms fall before that and must leave no trace; the one at 1400 ms
// counts.
TEST_F(DialogTest, ClicksAreTakenOnlyAfterTheFadeInAndASecond) {
  manager_->ShowDialog("Hello", "", 3);
  EXPECT_EQ(ShownText(), "Hello there");
  EXPECT_TRUE(Box().Transform()->Visible());
  for (float at : {0.0f, 200.0f, 600.0f, 1200.0f}) {
    ClickAt(at);
    EXPECT_TRUE(manager_->IsDialogUp()) << at;
    EXPECT_TRUE(calls_.empty()) << at;
  }
  // At 1200 ms the fade-in is long over and the box is fully opaque, which shows that the refusal
  // comes from the waiting time and not from the fade.
  EXPECT_EQ(Box().Transform()->Alpha(), 1.0f);
  ClickAt(1400);
  EXPECT_EQ(calls_, std::vector<std::string>{"script 3 Hello"});
  // It fades out and only then leaves the queue.
  EXPECT_TRUE(manager_->IsDialogUp());
  // The click at 1400 ms starts a fade-out of 300 ms, so the dialog is gone at about 1700 ms; the
  // rest is margin for whole frames.
  RunUntil(1800);
  EXPECT_FALSE(manager_->IsDialogUp());
  EXPECT_FALSE(Box().Transform()->Visible());
  EXPECT_TRUE(manager_->DialogQueue().empty());
  EXPECT_EQ(manager_->GetCurrentDialogDisplayedString(), "");
}

// The click on the first text only turns to the next one; the listener hears of the series once,
// at the last text. It gets "A", the first label, although "C" is on the screen by then. Script
// item -2 sends the report to the level.
TEST_F(DialogTest, ASeriesNeedsAClickPerTextAndReportsItsFirstLabel) {
  manager_->ShowDialogSeries("", -2, {"A", "", "C"});
  std::vector<std::string> texts{ShownText()};
  ClickAt(1400);
  EXPECT_TRUE(calls_.empty());
  RunUntil(1750);  // the text fades out (0.3 s) and the next one in, in the same box
  texts.push_back(ShownText());
  EXPECT_EQ(manager_->GetCurrentDialogDisplayedString(), "C");
  // At 1750 ms the old text has been gone for some 50 ms and the new one has just begun to fade
  // in. Only the text's alpha moves; the box around it stays at 1.
  EXPECT_LT(Box().m_TextNode->Transform()->Alpha(), 0.5f);
  EXPECT_EQ(Box().Transform()->Alpha(), 1.0f);
  ClickAt(1800);  // during the text's fade-in: ignored
  EXPECT_TRUE(calls_.empty());
  // The one-second wait belongs to the box's first appearance. A later text takes a click as soon
  // as its own fade-in is over, so 2100 ms is enough here.
  ClickAt(2100);
  EXPECT_EQ(texts, (std::vector<std::string>{"First words", "Third words"}));
  EXPECT_EQ(calls_, std::vector<std::string>{"level A"});
}

TEST_F(DialogTest, ThreeAskedInOneFrameShowOneAfterAnother) {
  manager_->ShowDialog("A", "");
  manager_->ShowDialog("B", "");
  manager_->ShowDialog("C", "");
  // A click every frame: each dialog takes the first one it may, and the next comes up
  // when its fade-out has ended.
  std::vector<std::pair<std::string, float>> shown{{"A", 0.0f}};
  // The limit of 8000 ms ends the loop if a dialog never closes; three dialogs of about 1600 ms
  // each need roughly 4800 ms.
  while (now_ < 8000 && manager_->IsDialogUp()) {
    ClickAt(now_ + kFrame);
    const std::string up = manager_->GetCurrentDialogDisplayedString();
    // The string is empty when no dialog is up, so an empty one is not recorded as a change.
    if (!up.empty() && up != shown.back().first) {
      shown.emplace_back(up, now_);
      EXPECT_EQ(Box().Transform()->Alpha(), 0.0f) << up << " fades in anew";
    }
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].first, "B");
  EXPECT_EQ(shown[2].first, "C");
  // 0.3 s in, 1 s waiting, 0.3 s out: a frame or two more at each hand-over.
  for (size_t i = 1; i < shown.size(); ++i) {
    // A dialog cannot be shorter than 300 + 1000 + 300 = 1600 ms even when clicked in every frame.
    // The upper bound of 1650 ms allows five frames of 10 ms for noticing the click and handing
    // over.
    EXPECT_GE(shown[i].second - shown[i - 1].second, 1600.0f);
    EXPECT_LE(shown[i].second - shown[i - 1].second, 1600.0f + 5 * kFrame);
  }
  EXPECT_FALSE(manager_->IsDialogUp());
  EXPECT_TRUE(manager_->DialogQueue().empty());
}

// The rows fix the order of choice: -2 goes to the level and 5 to that script item, both ahead of
// vignette 7. The vignette is asked only when the script item is -1, and -3 with no vignette
// reaches nobody. An item is handed over first, and also when there is no listener.
TEST_F(DialogTest, TheClickGoesToExactlyOneListenerAfterTheItem) {
  const struct {
    int32_t scriptItem;
    int32_t vignette;
    const char* item;
    std::vector<std::string> calls;
  } rows[] = {
      {-2, 7, "", {"level Hello"}},
      {5, 7, "Key", {"item Key", "script 5 Hello"}},
      {-1, 7, "", {"vignette 7 Hello"}},
      {-1, kDialogNoVignette, "Rock", {"item Rock"}},
      {-3, kDialogNoVignette, "", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scriptItem);
    // One manager and one list of calls serve all the rows, so what the previous row recorded has
    // to go first.
    calls_.clear();
    auto dialog = std::make_unique<TDialog>("Hello", "", "");
    dialog->m_ScriptItemTriggered = row.scriptItem;
    dialog->m_VignetteTriggered = row.vignette;
    dialog->SetItemToAdd(row.item);
    manager_->ShowDialog(std::move(dialog));
    // The fixture's clock runs on from row to row, so times are counted from here: the second row
    // starts at 1800 ms, clicks at 3200 ms and ends at 3600 ms.
    const float start = now_;
    ClickAt(start + 1400);
    RunUntil(start + 1800);
    EXPECT_EQ(calls_, row.calls);
    // The next row relies on this: with a dialog still up, its own would wait in the queue and
    // miss the click.
    EXPECT_FALSE(manager_->IsDialogUp());
  }
}

TEST_F(DialogTest, TheItemFliesFromBesideTheText) {
  // Without the dialog font the text measures 0 x 0: the box's corner is the centre and
  // the item sits 20 units right of the text.
  manager_->ShowDialog("Hello", "", "Quill", 2);
  ASSERT_NE(Box().ItemToAdd(), nullptr);
  EXPECT_EQ(Box().ItemToAdd()->m_Name, "Quill");
  ClickAt(1400);
  ASSERT_EQ(given_.size(), 1u);
  // Giving the item moves it out of the box and through the hook into given_, so the box no longer
  // holds one and cannot give it twice.
  EXPECT_EQ(Box().ItemToAdd(), nullptr);
  // The flight's start is passed as a fraction of the 1024 x 768 screen. With a text width of 0
  // that is 532 / 1024, about 0.52, across and 384 / 768 = 0.5 down.
  EXPECT_FLOAT_EQ(flightX_, (512.0f + Box().m_TextWidth + 20.0f) / 1024.0f);
  EXPECT_FLOAT_EQ(flightY_, (384.0f + 0.0f) / 768.0f);
}

// The item comes from the catalogue: its picture shows right of the text, leaves the box
// when the item is given, and a name the catalogue does not know gives nothing.
TEST_F(DialogTest, TheCatalogueItemShowsItsPictureAndIsGivenWithIt) {
  WriteWholeFile(dir_ / "data/levels/STUDY.ini",
                 "[ItemToFind 0]\r\nItemName=TOOL_Quill\r\n\r\n[TOOL_Quill Icon]\r\nFilePath=data\\Art\\quill.png\r\n");
  WriteWholeFile(dir_ / "data/Art/quill.png",
                 sprite_images::EncodePng(48, 30, 6, [](int, int) { return sprite_images::TRgba{90, 60, 30, 255}; }));
  TInventoryItemsManager catalogue({InventoryItemFileOf("STUDY")});
  // The hook refers to the catalogue on this test's stack, so items may be asked for only while
  // the test body runs; TearDown puts the default hooks back.
  DialogHooks.CatalogueItem = [&catalogue](const std::string& name) { return catalogue.GetInventoryItem(name); };

  // The name is in lower case on purpose: the catalogue must find "TOOL_Quill" whatever the case
  // of the request.
  manager_->ShowDialog("Hello", "", "tool_quill", 2);
  ASSERT_NE(Box().ItemToAdd(), nullptr);
  EXPECT_EQ(Box().ItemToAdd()->m_Name, "TOOL_Quill") << "the catalogue's item, in its spelling";
  // The raw pointer is kept to compare identity after the click: the very same picture must move
  // on with the item, not a second one loaded for it.
  TInventoryImage* picture = Box().ItemToAdd()->IconImage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetParent(), Box().m_itemToAddRootNode);
  EXPECT_EQ(picture->GetCurrentVisualWidth(), 48);
  // Without the dialog font the text measures 0 x 0: the picture's middle is 20 units
  // and half its width right of the text.
  EXPECT_FLOAT_EQ(Box().m_itemToAddRootNode->Transform()->m_Position.m_X, Box().m_TextWidth + 20.0f + 24.0f);
  // With the 48 unit wide picture the flight starts at 512 + 20 + 24 = 556, at the picture's
  // middle, and not at the 532 of an item without one.
  ClickAt(1400);
  ASSERT_EQ(given_.size(), 1u);
  EXPECT_EQ(given_[0]->m_Name, "TOOL_Quill");
  EXPECT_EQ(given_[0]->IconImage(), picture) << "given with its picture";
  EXPECT_EQ(picture->GetParent(), nullptr) << "the picture left the box";
  EXPECT_FLOAT_EQ(flightX_, (512.0f + Box().m_TextWidth + 20.0f + 24.0f) / 1024.0f);

  // Lets the 300 ms fade-out finish, so that the next dialog comes up at once and its item is
  // looked up now instead of on leaving the queue.
  RunUntil(now_ + 500);
  calls_.clear();
  manager_->ShowDialog("Hello", "", "TOOL_Nothing", 2);
  EXPECT_EQ(Box().ItemToAdd(), nullptr);
  EXPECT_TRUE(Box().m_itemToAddRootNode->Children().empty());
  // An unknown item costs only the gift: the dialog still shows, and its click still reaches
  // script item 2.
  ClickAt(now_ + 1400);
  EXPECT_EQ(given_.size(), 1u) << "nothing given";
  EXPECT_EQ(calls_, std::vector<std::string>{"script 2 Hello"});
}

TEST_F(DialogTest, TakenAwayWithoutItsClickADialogGivesNothing) {
  manager_->ShowDialog("Hello", "", "Quill", 2);
  manager_->ShowDialog("A", "", "Key", 2);
  // At 500 ms the click comes too early and is refused, so the dialog is cleared without ever
  // having been answered.
  ClickAt(500);
  manager_->ClearDialog();
  EXPECT_FALSE(manager_->IsDialogUp());
  EXPECT_FALSE(Box().Transform()->Visible());
  EXPECT_EQ(Box().Transform()->Alpha(), 0.0f);
  EXPECT_TRUE(manager_->DialogQueue().empty());
  EXPECT_EQ(Box().ItemToAdd(), nullptr);
  // Runs well past the time at which the cleared dialog or the waiting one could have reported, in
  // case an animation left running still calls back.
  RunUntil(3000);
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(given_.empty());

  // Cleared while it fades out after its click: given once, nothing shown after.
  manager_->ShowDialog("Hello", "", "Quill", 2);
  manager_->ShowDialog("A", "", "Key", 2);
  ClickAt(now_ + 1400);
  // The item and the report went out with the click itself, so clearing during the fade-out can
  // neither take them back nor repeat them. The waiting "A" is dropped with its "Key".
  manager_->ClearDialog();
  RunUntil(now_ + 3000);
  EXPECT_EQ(calls_, (std::vector<std::string>{"item Quill", "script 2 Hello"}));
  EXPECT_FALSE(manager_->IsDialogUp());
  EXPECT_TRUE(manager_->DialogQueue().empty());
}

TEST_F(DialogTest, PersistentDialogsWaitForCloseAndCallbacksRunOnClosing) {
  int closed = 0;
  manager_->ShowPersistantDialog("Hello");
  manager_->ShowDialog("A", "", [&closed] { ++closed; });
  // The flag belongs to the box and not to the dialog, so it must be switched off for the
  // persistent one and back on when "A" takes its place.
  EXPECT_FALSE(Box().m_IsExecutingMouseEvents);
  RunUntil(1400);
  // Hidden at 1400 ms, the persistent dialog fades out until about 1700 ms. "A" then comes up and
  // is closable from about 3000 ms, which is why closing is tried at 1800 ms and again at 3200 ms.
  manager_->HidePersistantDialog();
  RunUntil(1800);
  EXPECT_EQ(manager_->GetCurrentDialogDisplayedString(), "A");
  EXPECT_TRUE(Box().m_IsExecutingMouseEvents);
  manager_->CloseDialog();  // during the fade-in: ignored like a click
  RunUntil(3200);
  EXPECT_TRUE(manager_->IsDialogUp());
  manager_->CloseDialog();
  // Unlike the listeners told at the click, this callback waits for the end of the fade-out, so it
  // has not run yet.
  EXPECT_EQ(closed, 0);
  RunUntil(3600);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(manager_->IsDialogUp());
}

TEST_F(DialogTest, TutorialLabelsSetTheCursorWhateverTheirCase) {
  // The whole label has to match, not just its beginning: "TUTORIAL_PickupSketches" starts like a
  // known one and still gets cursor 0.
  const struct {
    const char* label;
    int32_t cursor;
  } rows[] = {{"tutorial_pickupsketch", 14}, {"TUTORIAL_PickupRock", 14}, {"Tutorial_PickupNote", 14},
              {"TUTORIAL_PLACESKETCH", 13}, {"TUTORIAL_PickupSketches", 0}, {"Hello", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    manager_->ShowDialog(row.label, "");
    EXPECT_EQ(Box().m_CursorID, row.cursor);
    // Without this the next row's label would wait behind the current dialog, and the box would
    // still show the old cursor.
    manager_->ClearDialog();
  }
}

TEST_F(DialogTest, DarknessLeavesTheCircleLit) {
  // Gives position and size of one dark strip. The sprite's scale is relative to an 8 x 8 picture,
  // so scale times 8 is its size on the screen.
  const auto rect = [](TBatchSpriteItem* item) {
    const TTransform& t = *item->m_Transform;
    return std::vector<float>{t.Position().m_X, t.Position().m_Y, t.m_Scale.m_X * 8, t.m_Scale.m_Y * 8};
  };
  manager_->ShowDialog("Placed", "", 1);
  // The circle at (700, 380) of 250 x 300 spans x 575 to 825 and y 230 to 530. The top and bottom
  // strips take the full width; the side strips fill only the rows between them, so no area is
  // darkened twice. The right one is 1024 - 825 = 199 wide, the bottom one 768 - 530 = 238 high.
  EXPECT_EQ(rect(Box().m_TopDarkness), (std::vector<float>{0, 0, 1024, 230}));
  EXPECT_EQ(rect(Box().m_LeftDarkness), (std::vector<float>{0, 230, 575, 300}));
  EXPECT_EQ(rect(Box().m_RightDarkness), (std::vector<float>{825, 230, 199, 300}));
  EXPECT_EQ(rect(Box().m_BottomDarkness), (std::vector<float>{0, 530, 1024, 238}));
  EXPECT_EQ(Box().m_CharacterCircle->Transform()->Position().m_X, 700);
  EXPECT_EQ(Box().m_CharacterCircle->Transform()->Position().m_Y, 380);
  // The layout's x is the text's centre. Half the width is cut to a whole number, which keeps the
  // text's left edge on a whole unit.
  EXPECT_EQ(Box().m_DialogRoot->Transform()->Position().m_X, 300.0f - std::trunc(Box().m_TextWidth / 2));

  // The default circle darkens everything.
  manager_->ClearDialog();
  manager_->ShowDialog("Hello", "", 1);
  // A circle of size 0 at (0, 0) leaves the top and side strips without area, and the bottom strip
  // alone covers the screen.
  EXPECT_EQ(rect(Box().m_TopDarkness), (std::vector<float>{0, 0, 1024, 0}));
  EXPECT_EQ(rect(Box().m_LeftDarkness), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(rect(Box().m_RightDarkness), (std::vector<float>{0, 0, 1024, 0}));
  EXPECT_EQ(rect(Box().m_BottomDarkness), (std::vector<float>{0, 0, 1024, 768}));

  // Moving the circle re-lays the darkness at once.
  const TVec3 at(100, 100, 0), size(50, 60, 0), box(40, 30, 0);
  manager_->UpdateCurrentDialogInfo(at, &size, &box);
  // The left edge is 100 - 50 / 2 = 75 and the top 100 - 60 / 2 = 70, with the strip as high as
  // the circle, 60. The third argument moves the text, hence x = 40 below.
  EXPECT_EQ(rect(Box().m_LeftDarkness), (std::vector<float>{0, 70, 75, 60}));
  EXPECT_EQ(manager_->GetCurrentDialogDisplayed()->m_XPos, 40);
}

TEST_F(DialogTest, TheWorkAroundModeFadesTheTextWithoutWarble) {
  // The old manager goes first, so that two boxes never hang on the same layer.
  manager_.reset();
  IntelGMAWorkaround = true;
  manager_ = std::make_unique<TDialogManager>(&layer_);
  // The flag is read while the box is built, so it can be reset at once; left on, it would carry
  // over to the second half and to later tests.
  IntelGMAWorkaround = false;
  EXPECT_EQ(Box().m_TextRTT, nullptr);
  EXPECT_EQ(Box().m_TextWarble, nullptr);
  EXPECT_EQ(Box().m_TextNode->GetParent(), Box().m_DialogRoot);
  manager_->ShowDialogSeries("", -1, {"A", "B"});
  ClickAt(1400);
  // 150 ms after the click the first text is half-way through its 300 ms fade-out.
  RunUntil(1550);
  EXPECT_LT(Box().m_TextNode->Transform()->Alpha(), 1.0f);
  RunUntil(2100);
  EXPECT_EQ(ShownText(), "Second words");
  EXPECT_EQ(Box().m_TextNode->Transform()->Alpha(), 1.0f);

  // The usual mode renders the text into a texture shown through a 3 x 3 warble.
  manager_.reset();
  manager_ = std::make_unique<TDialogManager>(&layer_);
  ASSERT_NE(Box().m_TextRTT, nullptr);
  EXPECT_EQ(Box().m_TextNode->GetParent(), Box().m_TextRTT);
  EXPECT_EQ(Box().m_TextWarble->m_NumXGridPoints, 3);
  EXPECT_EQ(Box().m_TextWarble->Transform()->Position().m_X, -15);
}

// --- the progress file piece ----------------------------------------------------------

std::string Float(float f) {
  // Copies the bits instead of converting the value: 512.0f has to appear as 0x44000000, not as
  // the integer 512.
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return LE32(static_cast<int32_t>(bits));
}

// Saves and loads through real files with the same Encode and Decode that the progress file uses,
// so the tests can compare and damage the raw bytes.
class DialogSaveTest : public DialogTest {
 protected:
  std::string Save() {
    const std::string path = dir_ / "piece.save";
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier(path, handle, size);
    manager_->Encode(handle, position);
    CloseFichier(handle);
    return ReadWholeFile(path);
  }
  // Reads the bytes into a fresh manager.
  void Load(const std::string& bytes) {
    const std::string path = dir_ / "load.save";
    WriteWholeFile(path, bytes);
    // Replaced before reading, so after a failed Decode manager_ is the new manager and its queue
    // shows what the failure left behind.
    manager_ = std::make_unique<TDialogManager>(&layer_);
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead(path, handle, size);
    // The handle is closed on failure too, and the exception is passed on unchanged, since the
    // callers check its type.
    try {
      manager_->Decode(handle, position, size);
    } catch (...) {
      CloseFichier(handle);
      throw;
    }
    CloseFichier(handle);
  }
};

TEST_F(DialogSaveTest, SavedDuringTheSecondTextItLoadsShowingThatText) {
  manager_->ShowDialogSeries("", 3, {"A", "B", "C"});
  ClickAt(1400);
  RunUntil(2000);
  ASSERT_EQ(manager_->GetCurrentDialogDisplayedString(), "B");
  manager_->ShowDialog("Placed", "", "Quill", -2);
  const std::string bytes = Save();
  // Each dialog takes 561 fixed bytes and 256 for each label, after a 4 byte count: 4 + 1329 + 817
  // = 2150. The fixed part is 4 + 4 + 256 + 6 x 4 + 256 + 4 x 4 + 1.
  ASSERT_EQ(bytes.size(), 4u + (561 + 3 * 256) + (561 + 256));
  // The stored index is the label to hand out next after loading. "B" is on the screen as the
  // second of three, so 1 is written and the next request gives "B" again rather than "C". A
  // dialog that has not been shown stores 0, not -1.
  ExpectFields(bytes, {
                          {"dialog count", LE32(2)},
                          {"label count", LE32(3)},
                          {"label 1", Str256("A")},
                          {"label 2", Str256("B")},
                          {"label 3", Str256("C")},
                          {"index less one", LE32(1)},
                          {"reserved", std::string(256, '\0')},
                          {"x", Float(512)},
                          {"y", Float(384)},
                          {"width", Float(-1)},
                          {"justification", LE32(0)},
                          {"script item", LE32(3)},
                          {"vignette", LE32(64)},
                          {"item", Str256("")},
                          {"circle x", Float(0)},
                          {"circle y", Float(0)},
                          {"circle width", Float(0)},
                          {"circle height", Float(0)},
                          {"persistent", Byte(0)},
                          {"second label count", LE32(1)},
                          {"second label", Str256("Placed")},
                          {"waiting index", LE32(0)},
                          {"second reserved", std::string(256, '\0')},
                          {"second x", Float(300)},
                          {"second y", Float(200)},
                          {"second width", Float(-1)},
                          {"second justification", LE32(0)},
                          {"second script item", LE32(-2)},
                          {"second vignette", LE32(64)},
                          {"second item", Str256("Quill")},
                          {"second circle x", Float(700)},
                          {"second circle y", Float(380)},
                          {"second circle width", Float(250)},
                          {"second circle height", Float(300)},
                          {"second persistent", Byte(0)},
                      });

  Load(bytes);
  EXPECT_FALSE(manager_->IsDialogUp()) << "loading shows nothing";
  ASSERT_EQ(manager_->DialogQueue().size(), 2u);
  // Without arguments it brings up the front of the queue, which also moves the index on again;
  // that is why a second save can give the same bytes.
  manager_->ShowDialog();
  EXPECT_EQ(ShownText(), "Second words");
  EXPECT_EQ(manager_->GetCurrentDialogDisplayedString(), "B");
  EXPECT_EQ(manager_->DialogQueue()[1]->ItemToAdd(), "Quill");
  EXPECT_EQ(manager_->DialogQueue()[1]->m_CharacterCircleYScale, 300);
  // Saved again unchanged, the same bytes come back.
  EXPECT_EQ(Save(), bytes);
}

TEST_F(DialogSaveTest, DamagedPiecesAreBoundedOrRefused) {
  manager_->ShowDialog("Hello", "", 1);
  manager_->ClearDialog();
  manager_->ShowPersistantDialog("Hello");
  manager_->ClearDialog();
  auto dialog = std::make_unique<TDialog>("Hello", "", "");
  // Put straight into the queue without being shown, so its index is 0 and the file holds exactly
  // one dialog with one label, on which the offsets below depend.
  manager_->m_DialogQueue.push_back(std::move(dialog));
  const std::string good = Save();
  ASSERT_EQ(good.size(), 4u + 561 + 256);
  // The label count follows the dialog count. The index is at 4 + 4 + 256 = 264; after it come 256
  // reserved bytes and five 4 byte fields, which puts the vignette at 264 + 4 + 256 + 20 = 544. A
  // change of the format has to be followed here.
  const size_t labelCount = 4, index = 8 + 256, vignette = index + 4 + 256 + 20;
  // Works on a copy, so each row damages one field of otherwise intact bytes; the field must be
  // four bytes long to keep the size.
  const auto with = [&](size_t at, const std::string& field) { return std::string(good).replace(at, 4, field); };

  enum Outcome { kLoads, kEndOfFile, kRefused };
  // Values that only choose something are brought into range: vignettes 99 and -1 become 64
  // (none), index 7 becomes 1, the number of labels, and -4 becomes 0. A wrong label count shifts
  // everything after it, so it fails: two labels would need 1077 bytes where the file has 821.
  const struct {
    const char* what;
    std::string bytes;
    Outcome outcome;
    int32_t vignetteRead;
    int32_t indexRead;
  } rows[] = {
      {"intact", good, kLoads, 64, 0},
      {"vignette 99", with(vignette, LE32(99)), kLoads, 64, 0},
      {"vignette -1", with(vignette, LE32(-1)), kLoads, 64, 0},
      {"vignette 12", with(vignette, LE32(12)), kLoads, 12, 0},
      {"index past the labels", with(index, LE32(7)), kLoads, 64, 1},
      {"negative index", with(index, LE32(-4)), kLoads, 64, 0},
      {"label count beyond the file", with(labelCount, LE32(0x7fffffff)), kEndOfFile, 0, 0},
      {"label count of two", with(labelCount, LE32(2)), kEndOfFile, 0, 0},
      {"negative label count", with(labelCount, LE32(-1)), kRefused, 0, 0},
      {"cut short", good.substr(0, good.size() - 1), kEndOfFile, 0, 0},
      {"no dialogs at all", LE32(0), kLoads, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    switch (row.outcome) {
      case kLoads: {
        ASSERT_NO_THROW(Load(row.bytes));
        // Four bytes are the dialog count alone, so this is the row without dialogs and there is
        // no front to look at.
        if (row.bytes.size() == 4) {
          EXPECT_TRUE(manager_->DialogQueue().empty());
          break;
        }
        ASSERT_EQ(manager_->DialogQueue().size(), 1u);
        const TDialog& read = *manager_->DialogQueue().front();
        EXPECT_EQ(read.m_VignetteTriggered, row.vignetteRead);
        EXPECT_EQ(read.m_CurrentDialogLabelIndex, row.indexRead);
        EXPECT_EQ(read.DialogLabels(), std::vector<std::string>{"Hello"});
        // An index brought down to 1 leaves no label to hand out, yet showing such a dialog must
        // still work and put it up.
        manager_->ShowDialog();
        EXPECT_TRUE(manager_->IsDialogUp());
        break;
      }
      case kEndOfFile:
        EXPECT_THROW(Load(row.bytes), EEngineError);
        // A dialog that could not be read to its end is not kept, even when only its last byte is
        // missing.
        EXPECT_TRUE(manager_->DialogQueue().empty());
        break;
      case kRefused:
        // A negative count is turned down with an exception type of its own, apart from the
        // running out of bytes above.
        EXPECT_THROW(Load(row.bytes), EBinaryFormatRefused);
        break;
    }
  }
}

}  // namespace
