// The vignette, dialog and tip functions of the script API, called from item scripts on
// a small world: the dialogs they queue in the real dialog manager (and whom a click
// reaches), the requests the vignette manager gets, the vignette records of the profile,
// and the tips of the real top banner drawn with a seeded random source.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app_main.h"
#include "core/save_state_registries.h"
#include "core/world.h"
#include "game_api_fixture.h"
#include "platform/random.h"
#include "script/api/dialog_api.h"
#include "services/dialog_display.h"
#include "services/ui_bar.h"
#include "scene/nodes/text_scene_node.h"

namespace {

class ApiDialogTest : public GameApiTest {
 protected:
  void TearDown() override {
    // One test installs the program's own callbacks; the toolbar's would otherwise
    // answer the next test's questions (difficulty, task list) from this world.
    DialogHooks = TDialogHooks();
    UIBarHooks = TUIBarHooks();
    // A global that outlives the fixture; the vignette test sets it to true.
    NonInteractive = false;
    GameApiTest::TearDown();
  }
  // The newest dialog in the queue. Calling back() on an empty queue is undefined, so something
  // must have been queued first.
  const TDialog& Last() { return *Dialogs().DialogQueue().back(); }
  // Narrows the UTF-16 text unit by unit, which is right for the plain ASCII texts used here.
  std::string Banner() const {
    const std::u16string& text = engine.m_TopBar->text->m_Text;
    return std::string(text.begin(), text.end());
  }
};

// One script statement, the labels its dialog should hold in order, and further checks on that
// dialog.
struct DialogRow {
  const char* statement;
  std::vector<std::string> labels;
  std::function<void(const TDialog&)> check;
};

TEST_F(ApiDialogTest, EachDialogCallQueuesItsDialogForTheCurrentItem) {
  // Hello has a layout record that puts it at (300, 200); Bye has none and falls back to (512,
  // 384). Empty labels in a series are dropped and the rest close up, so a gap before TIP_Look
  // leaves no blank page.
  const std::vector<DialogRow> rows = {
      {"ShowDialog('Hello', 'data\\Art\\owl.png');", {"Hello"},
       [](const TDialog& d) {
         // "Hello_INFO" exists: its layout is applied without being asked for.
         EXPECT_FLOAT_EQ(d.m_XPos, 300.0f);
         EXPECT_FLOAT_EQ(d.m_YPos, 200.0f);
         // The index of the item whose script made the call, here the 1 given to RunBlock below.
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
         EXPECT_TRUE(d.ItemToAdd().empty());
         EXPECT_FALSE(d.m_IsPersistant);
       }},
      {"ShowDialog('Bye', '');", {"Bye"},
       [](const TDialog& d) {
         EXPECT_FLOAT_EQ(d.m_XPos, 512.0f);
         EXPECT_FLOAT_EQ(d.m_YPos, 384.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowDialogInfo('Bye', 'Hello_INFO', '');", {"Bye"},
       [](const TDialog& d) {
         // Bye gets the position of Hello's record because the call names that record.
         EXPECT_FLOAT_EQ(d.m_XPos, 300.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowDialogDetailed('Hello', '', 100, 50, 400);", {"Hello"},
       [](const TDialog& d) {
         // The position in the call wins over Hello's own layout record.
         EXPECT_FLOAT_EQ(d.m_XPos, 100.0f);
         EXPECT_FLOAT_EQ(d.m_YPos, 50.0f);
         EXPECT_FLOAT_EQ(d.m_MaxTextWidth, 400.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowDialogSeries('', 'Hello', '', 'Bye', '', '', '', '', '', '', 'TIP_Look');", {"Hello", "Bye", "TIP_Look"},
       [](const TDialog& d) {
         // A series keeps the default position even though its first label has a layout record.
         EXPECT_FLOAT_EQ(d.m_XPos, 512.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowDialogSeries('', 'Hello', '', 'Bye', '', '', '', '', '', '', '');", {"Hello", "Bye"},
       [](const TDialog&) {}},
      {"ShowDialogSeriesDetailed('', -1, 60, 300, 'Hello', 'Bye', '', '', '', '', '', '', '', '');", {"Hello", "Bye"},
       [](const TDialog& d) {
         EXPECT_FLOAT_EQ(d.m_XPos, -1.0f) << "taken as given";
         EXPECT_FLOAT_EQ(d.m_YPos, 60.0f);
         EXPECT_FLOAT_EQ(d.m_MaxTextWidth, 300.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowInventoryDialog('Hello', '', 'TOOL_Key');", {"Hello"},
       [](const TDialog& d) {
         EXPECT_EQ(d.ItemToAdd(), "TOOL_Key");
         EXPECT_FLOAT_EQ(d.m_XPos, 300.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowInventoryDialogInfo('Bye', 'Hello_INFO', '', 'TOOL_Key');", {"Bye"},
       [](const TDialog& d) {
         EXPECT_EQ(d.ItemToAdd(), "TOOL_Key");
         EXPECT_FLOAT_EQ(d.m_YPos, 200.0f);
         EXPECT_EQ(d.m_ScriptItemTriggered, 1);
       }},
      {"ShowPersistantDialog('Bye');", {"Bye"},
       [](const TDialog& d) {
         EXPECT_TRUE(d.m_IsPersistant);
         // A persistent dialog reports to no item, even when an item's script opened it.
         EXPECT_EQ(d.m_ScriptItemTriggered, -1);
       }},
  };
  for (const DialogRow& row : rows) {
    SCOPED_TRACE(row.statement);
    // Empties the queue so that the size of 1 below counts this row's dialog alone.
    Dialogs().ClearDialog();
    RunBlock(1, row.statement);
    // A series is also one dialog, holding several labels. The assert must come before Last(),
    // which needs an entry.
    ASSERT_EQ(Dialogs().DialogQueue().size(), 1u);
    EXPECT_EQ(Last().DialogLabels(), row.labels);
    EXPECT_TRUE(Dialogs().IsDialogUp());
    row.check(Last());
  }
  // Game code outside an event: the dialog reports to the item of the latest event.
  Dialogs().ClearDialog();
  // Called straight from C++, with no script running. The rows above ran on item 1, so the dialog
  // still reports there.
  ShowDialog("Bye", "");
  EXPECT_EQ(Last().m_ScriptItemTriggered, 1);
  // A second dialog waits behind the first.
  RunBlock(2, "ShowDialog('Hello', '');");
  ASSERT_EQ(Dialogs().DialogQueue().size(), 2u);
  // Queueing does not replace the dialog on display, and the waiting one keeps its own item, 2.
  EXPECT_EQ(Dialogs().GetCurrentDialogDisplayedString(), "Bye");
  EXPECT_EQ(Last().m_ScriptItemTriggered, 2);
}

TEST_F(ApiDialogTest, HidingADialogRunsItsClickOnlyAfterTheCallingScriptHasReturned) {
  InstallLayerCallbacks();
  // Marks item 2 as handling the click event that the script below defines.
  CurrentScreenSet.item[2].handleEvent[EVT_ONDIALOGCLICK] = true;
  Run(2,
      "procedure OnDialogClick(DialogLabel: string);\r\nbegin\r\n"
      "  Seen1('clicked ' + DialogLabel + ' as ' + GetName());\r\nend;\r\n\r\n"
      "begin\r\n  ShowDialog('Hello', '');\r\nend.\r\n");
  ASSERT_TRUE(Dialogs().IsDialogUp());
  // While the box fades in and waits, a hide is ignored.
  Step(200);
  // Only 200 ms have passed, so the hide must neither run the click handler nor move the label
  // index.
  EXPECT_TRUE(RunBlock(0, "HidePersistantDialog();").empty());
  EXPECT_EQ(Dialogs().DialogDisplay().CurrentDialog()->m_CurrentDialogLabelIndex, 1);
  Step(1200);
  // Item 0, Lamp, asks for the hide, but the click belongs to item 2, Chest, which opened the
  // dialog. The order of the lines is the point: a handler run inside the call would log before
  // 'after the hide'.
  EXPECT_EQ(RunBlock(0, "HidePersistantDialog(); Seen1('after the hide ' + GetName());"),
            (std::vector<std::string>{"after the hide Lamp", "clicked Hello as Chest"}));
  Step(400);
  EXPECT_TRUE(Dialogs().DialogQueue().empty()) << "faded out and freed";
}

TEST_F(ApiDialogTest, AvatarPicturesOutsideTheGameDataAreRefusedButTheDialogIsShown) {
  struct Row {
    const char* statement;
    const char* function;
  } const rows[] = {
      {"ShowDialog('Hello', '..\\..\\secret.png');", "ShowDialog:"},
      {"ShowDialogInfo('Hello', 'Bye', '/home/x.png');", "ShowDialogInfo:"},
      {"ShowDialogSeries('C:\\x.png', 'Hello', '', '', '', '', '', '', '', '', '');", "ShowDialogSeries:"},
      {"ShowInventoryDialog('Hello', 'data/../../x.png', 'TOOL_Key');", "ShowInventoryDialog:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statement);
    Dialogs().ClearDialog();
    RunBlock(0, row.statement);
    ASSERT_EQ(Dialogs().DialogQueue().size(), 1u);
    // A refused picture costs the dialog only its picture; the label is still queued.
    EXPECT_EQ(Last().GetFirstDialogLabel(), "Hello");
    // The log keeps growing over the rows. The colon in the search text keeps 'ShowDialog:' from
    // also matching the lines of ShowDialogInfo or ShowDialogSeries.
    const std::vector<std::string> lines = LogLines(row.function);
    ASSERT_EQ(lines.size(), 1u) << Log();
    EXPECT_NE(lines[0].find("** ERROR **"), std::string::npos);
    EXPECT_NE(lines[0].find("avatar picture"), std::string::npos);
  }
  EXPECT_EQ(LogLines("refused").size(), 4u);
  // A leading backslash before data is accepted, so the count of refusals stays at four.
  RunBlock(0, "ShowDialog('Bye', '\\data\\Art\\owl.png');");
  EXPECT_EQ(LogLines("refused").size(), 4u) << "the content root's own form passes";
}

// Vignette names must match in case, and an unmatched name goes to the manager as kind 64.
// Triggers ignore case: an item name gives its index, scenegraph gives -2, and an unknown or empty
// trigger gives -1.
TEST_F(ApiDialogTest, VignettesAreNamedExactlyAndTheTriggerIsAnItemTheLevelOrNobody) {
  struct Row {
    const char* name;
    const char* trigger;
    int32_t kind;
    int32_t opener;
  } const rows[] = {
      {"U1ScarfVignette", "scenegraph", 6, -2}, {"U1ScarfVignette", "SceneGraph", 6, -2},
      {"u1scarfvignette", "Door", 64, 1},      {"ScarfVignette", "CHEST", 64, 2},
      {"Kite", "nobody", 26, -1},              {"EPirateCardNote", "", 38, -1},
      {"NoVignette", "scenegraph", 64, -2},    {"LBookcaseNote2", "lamp", 63, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " / " + row.trigger);
    // Set again for each row, so that finding it false afterwards proves this launch cleared it.
    NonInteractive = true;
    // Item 2 makes the call, yet the opener comes from the trigger argument: Door is recorded as
    // 1.
    RunBlock(2, std::string("LaunchVignette('") + row.name + "', '" + row.trigger + "');");
    ASSERT_FALSE(vignettes->opened.empty());
    EXPECT_EQ(vignettes->opened.back(), std::make_pair(row.kind, row.opener));
    EXPECT_FALSE(NonInteractive) << "opening ends the non-interactive mode, even when nothing opens";
  }
  RunBlock(0, "CloseVignette('LNet'); CloseVignette('lnet');");
  // Closing matches names in the same exact way, so 'lnet' arrives as kind 64.
  EXPECT_EQ(vignettes->closed, (std::vector<std::pair<int32_t, bool>>{{39, false}, {64, false}}));
}

TEST_F(ApiDialogTest, VignetteStateComesFromTheProfilesRecords) {
  TVignetteSaveStateManager& records = *Profile().m_VignetteSaveStateManager;
  // Record 6 belongs to U1ScarfVignette and 26 to Kite, the same numbers that launching uses. The
  // two get opposite flags so that a mix-up would show.
  records.GetSaveState(6)->m_Completed = true;
  records.GetSaveState(6)->m_ShowSparkle = false;
  records.GetSaveState(26)->m_Completed = false;
  records.GetSaveState(26)->m_ShowSparkle = true;
  const std::string script =
      "procedure Both(N: string);\r\nbegin\r\n"
      "  if GetVignetteCompleted(N) then Seen1(N + ' done') else Seen1(N + ' open');\r\n"
      "  if GetVignetteShowSparkle(N) then Seen1(N + ' sparkles');\r\nend;\r\n\r\n"
      "begin\r\n  Both('U1ScarfVignette'); Both('u1scarfvignette'); Both('Kite'); Both('AlcoveNote');"
      " Both('NoVignette');\r\nend.\r\n";
  // The lower-case name reads as open although record 6 is completed, because it matches no
  // vignette. AlcoveNote's record was not touched and shows the defaults.
  EXPECT_EQ(Run(0, script), (std::vector<std::string>{"U1ScarfVignette done", "u1scarfvignette open", "Kite open",
                                                      "Kite sparkles", "AlcoveNote open", "NoVignette open"}));
  // With no profile both questions answer no, so Kite loses its sparkle line.
  engine.m_ProfileEngine->currProfile.reset();
  EXPECT_EQ(Run(0, script), (std::vector<std::string>{"U1ScarfVignette open", "u1scarfvignette open", "Kite open",
                                                      "AlcoveNote open", "NoVignette open"}));
}

TEST_F(ApiDialogTest, ATipIsSometimesThePlayersOwnLineDrawnFromTheSeededSource) {
  // A player with a label of their own: each tip draws Rand(0, 10), and below 4 the
  // player's line is shown instead.
  Profile().name = "Ann";
  RandSeed(9);
  std::vector<std::string> shown;
  for (int i = 0; i < 30; ++i) {
    RunBlock(0, "ShowTip('TIP_Look');");
    shown.push_back(Banner());
  }
  // Replays the same random sequence to predict the tips. This holds only while running the script
  // block draws no other random numbers.
  RandSeed(9);
  std::vector<std::string> expected;
  int own = 0;
  for (int i = 0; i < 30; ++i) {
    // Random(11) gives 0 to 10, so 0, 1, 2 and 3 pick the player's line, 4 chances in 11.
    const bool mine = Random(11) < 4;
    own += mine ? 1 : 0;
    expected.push_back(mine ? "Ann, you again!" : "Look around");
  }
  EXPECT_EQ(shown, expected);
  // Makes sure the seed produced both lines; otherwise the comparison would prove little.
  EXPECT_GT(own, 0);
  EXPECT_LT(own, 30);

  // About 4 in 11 over many tips.
  int mine = 0;
  for (int i = 0; i < 1100; ++i) {
    ShowTip("TIP_Look");
    mine += Banner() == "Ann, you again!" ? 1 : 0;
  }
  // 1100 * 4 / 11 = 400. The standard deviation is about 16, so 70 allows for more than four of
  // them.
  EXPECT_NEAR(mine, 400, 70);

  // Without such a label every tip is the tip, and no number is drawn.
  Profile().name = "Bob";
  RandSeed(5);
  for (int i = 0; i < 20; ++i) {
    RunBlock(0, "ShowTip('TIP_Look');");
    EXPECT_EQ(Banner(), "Look around");
  }
  // If the 20 tips drew nothing, this is the first number after seeding with 5, and seeding again
  // must give the same one.
  const int32_t next = Random(1000);
  RandSeed(5);
  EXPECT_EQ(next, Random(1000));
  // A tip label without a text shows its key.
  RunBlock(0, "ShowTip('TIP_Missing');");
  EXPECT_EQ(Banner(), "TIP_Missing");
}

}  // namespace
