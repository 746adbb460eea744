// Real item scripts end to end: compiled by the game's compiler (the standard
// library and test host functions declared from their prototypes), kept in the
// level display's script table, and run by the event calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_test_support.h"
#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/host/script_events.h"

namespace {

class EventScriptsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    ScriptCompiler->FOnUses = [](TScPascalCompiler* C, const std::string& Name) {
      if (!ScriptOnUses(C, Name)) return false;
      for (const char* proto : {"procedure Seen1(A: string);", "procedure Seen2(A, B: string);",
                                "procedure Seen3(A, B, C: string);", "procedure RaiseClick(Text: string);"})
        EXPECT_NE(RegisterHostFunctionC(C, proto), nullptr) << proto;
      return true;
    };
    RegisterHostFunctionR(ScriptExecuter.get(), &handler, "RAISECLICK");
  }
};

const char* const kDoor =
    "var Count: Integer;\r\n"
    "\r\n"
    "procedure OnPathNodeReach(Path: string; Node: Integer);\r\n"
    "begin\r\n"
    "  Seen2(Path, IntToStr(Node));\r\n"
    "end;\r\n"
    "\r\n"
    "procedure OnPhoto(Held, Lens: string);\r\n"
    "begin\r\n"
    "  Count := Count + 1;\r\n"
    "  Seen3(Held, Lens, IntToStr(Count));\r\n"
    "  RaiseClick('dlg_' + UpperCase(Held));\r\n"
    "  Seen1('after ' + Copy(Lens, 1, 3));\r\n"
    "end;\r\n"
    "\r\n"
    "procedure OnHint(Name: string; Order, Calls: Integer);\r\n"
    "begin\r\n"
    "  Seen3(Name, IntToStr(Order), IntToStr(Calls));\r\n"
    "end;\r\n"
    "\r\n"
    "procedure OnVideoCompleted;\r\n"
    "var I: Integer;\r\n"
    "begin\r\n"
    "  I := 0;\r\n"
    "  I := 10 div I;\r\n"
    "  Seen1('not reached');\r\n"
    "end;\r\n"
    "\r\n"
    "begin\r\n"
    "end.\r\n";

const char* const kParrot =
    "procedure OnDialogClick(DialogLabel: string);\r\n"
    "begin\r\n"
    "  Seen1('click ' + DialogLabel);\r\n"
    "end;\r\n"
    "\r\n"
    "begin\r\n"
    "end.\r\n";

const char* const kBroken =
    "procedure OnPhoto(Held, Lens: string);\r\n"
    "begin\r\n"
    "  Seen1(Held);\r\n"
    "  Seen9(Lens);\r\n"
    "end;\r\n"
    "begin\r\n"
    "end.\r\n";

TEST_F(EventScriptsTest, CompiledItemScriptsReceiveTheirEvents) {
  LoadLevelScripts("Harbour", {{"Door", kDoor}, {"Parrot", kParrot}, {"Crate", kBroken}});
  ASSERT_FALSE(Script(0).empty()) << Log();
  ASSERT_FALSE(Script(1).empty()) << Log();
  EXPECT_TRUE(Script(2).empty());
  // The compile error names the item, the level, the message, its line and column.
  std::vector<std::string> errors = LogLines("Error compiling script for item ");
  ASSERT_EQ(errors.size(), 1u) << Log();
  EXPECT_NE(errors[0].find("Error compiling script for item Crate in level Harbour:[Error] : "), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find("Harbour:[Error] : Unknown identifier 'SEEN9' at Line 4 char(3)"), std::string::npos)
      << errors[0];

  // The item that raises a dialog click from inside its photo event.
  OnCall = [&](const TSeenCall& s) {
    if (s.Name != "RAISECLICK") return;
    CurrentItem = 1;  // as the dialog display does before the click event
    ExecuteOnDialogClick(Script(1), s.Params[0]);
  };
  const std::string& door = Script(0);
  // The world sets the current item before every event call; nothing resets it after.
  CurrentItem = 0;
  ExecuteOnPathNode(door, "toShore", 4);
  ExecuteOnPhoto(door, "tool_rope", "lensA");
  EXPECT_EQ(CurrentItem, 1);  // the queued click set its item last
  CurrentItem = 0;
  ExecuteOnPhoto(door, "", "lensB");
  CurrentItem = 0;
  ExecuteHintOverride(door, "Door", 12, 3);
  ExecuteOnMouseOver(door, "x", "y");  // Door has no such procedure

  std::vector<std::vector<std::string>> calls;
  for (const TSeenCall& s : seen) {
    std::vector<std::string> row{s.Name, std::to_string(s.Item)};
    row.insert(row.end(), s.Params.begin(), s.Params.end());
    calls.push_back(row);
  }
  const std::vector<std::vector<std::string>> expected = {
      {"SEEN2", "0", "toShore", "4"},
      // Count starts at 0 in every event call.
      {"SEEN3", "0", "tool_rope", "lensA", "1"},
      {"RAISECLICK", "0", "dlg_TOOL_ROPE"},
      {"SEEN1", "0", "after len"},
      // The click raised inside the host call runs after the photo event returned.
      {"SEEN1", "1", "click dlg_TOOL_ROPE"},
      {"SEEN3", "0", "", "lensB", "1"},
      {"RAISECLICK", "0", "dlg_"},
      {"SEEN1", "0", "after len"},
      {"SEEN1", "1", "click dlg_"},
      {"SEEN3", "0", "Door", "12", "3"},
  };
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(LogLines("[item=").empty()) << Log();

  // A run-time error: one line naming the event and the item, the error and where.
  CurrentItem = 0;
  ExecuteOnVideoCompleted(door);
  ASSERT_TRUE(ScriptExecuter->LoadData(door));
  const std::string procNo = std::to_string(ScriptExecuter->GetProc("ONVIDEOCOMPLETED"));
  std::vector<std::string> lines = LogLines("ExecuteOnVideoCompleted[item=");
  ASSERT_EQ(lines.size(), 1u) << Log();
  EXPECT_NE(lines[0].find("ExecuteOnVideoCompleted[item=Door]:divide by Zero in " + procNo + " at char "),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(RunErrorText.rfind("divide by Zero in " + procNo + " at char ", 0), 0u) << RunErrorText;
  EXPECT_EQ(seen.back().Params, (std::vector<std::string>{"Door", "12", "3"}));  // nothing ran after the error
}

}  // namespace
