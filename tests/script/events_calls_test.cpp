// The 17 event calls: each runs its procedure with its parameters in order; every
// call starts from zeroed globals; errors are logged with the event and the item;
// an event raised from inside a host call waits until the running script returns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "script/bytecode/opcodes.h"
#include "script/host/script_events.h"

using namespace scasm;

namespace {

using EventsTest = ScriptHostFixture;

TEST_F(EventsTest, EachCallerRunsItsProcedureWithItsParametersInOrder) {
  struct Row {
    const char* Proc;
    std::function<void(const std::string&)> Raise;
    std::vector<std::string> Expected;
  };
  const std::vector<Row> rows = {
      {"ONPATHNODEREACH", [](const std::string& c) { ExecuteOnPathNode(c, "walk", 3); }, {"walk", "3"}},
      {"ONANIMATIONFRAME", [](const std::string& c) { ExecuteOnAnimationFrame(c, "blink", 7); }, {"blink", "7"}},
      {"ONPATHEND", [](const std::string& c) { ExecuteOnPathEnd(c, "walk"); }, {"walk"}},
      {"ONPATHSTART", [](const std::string& c) { ExecuteOnPathStart(c, "run"); }, {"run"}},
      {"ONPHOTO", [](const std::string& c) { ExecuteOnPhoto(c, "TOOL_Key", "lens1"); }, {"TOOL_Key", "lens1"}},
      {"ONPHOTOFLASH", [](const std::string& c) { ExecuteOnPhotoFlash(c, "", "lens2"); }, {"", "lens2"}},
      {"ONMOUSEOVER", [](const std::string& c) { ExecuteOnMouseOver(c, "held", "l"); }, {"held", "l"}},
      {"ONMOUSEOVERLOST", [](const std::string& c) { ExecuteOnMouseOverLost(c, "a", "b"); }, {"a", "b"}},
      {"ONDIALOGCLICK", [](const std::string& c) { ExecuteOnDialogClick(c, "dlg_intro"); }, {"dlg_intro"}},
      {"ONCUTSCENECOMPLETED", [](const std::string& c) { ExecuteOnCutsceneCompleted(c); }, {}},
      {"ONVIDEOCOMPLETED", [](const std::string& c) { ExecuteOnVideoCompleted(c); }, {}},
      {"ONVIGNETTECLOSED", [](const std::string& c) { ExecuteOnVignetteClosed(c, "VIG_Chest"); }, {"VIG_Chest"}},
      {"ONPLAYERSHOWSCREEN", [](const std::string& c) { ExecuteOnPlayerShowScreen(c); }, {}},
      {"ONSCREENSETLOAD", [](const std::string& c) { ExecuteOnScreenSetLoad(c); }, {}},
      {"ONSCREENSETUNLOAD", [](const std::string& c) { ExecuteOnScreenSetUnload(c); }, {}},
      {"ONPLAYEREXITSCREEN", [](const std::string& c) { ExecuteOnPlayerExitScreen(c); }, {}},
      {"ONHINT", [](const std::string& c) { ExecuteHintOverride(c, "Door", 4, 2); }, {"Door", "4", "2"}},
  };
  ASSERT_EQ(rows.size(), 17u);
  SetItems({{"Door", ""}});
  CurrentItem = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Proc);
    const std::string container = EchoContainer(r.Proc, static_cast<uint32_t>(r.Expected.size()));
    // Another event's call of the same script runs nothing.
    for (const Row& other : rows) {
      if (other.Proc != r.Proc) other.Raise(container);
    }
    EXPECT_TRUE(seen.empty());
    r.Raise(container);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Params, r.Expected);
    EXPECT_EQ(seen[0].Item, 0);
    seen.clear();
  }
  EXPECT_TRUE(LogLines("[item=").empty());
}

TEST_F(EventsTest, EveryCallStartsWithZeroedGlobals) {
  Container c;
  c.Type(btS32);
  c.Type(btString);
  const uint32_t seen1 = c.Host("SEEN1", std::string(2, '\0'));
  const uint32_t g = c.Var(kS32);
  Code body;
  body.Push(V(Glob(g))).Call(seen1).Pop();
  body.Assign(V(Glob(g)), K(kS32, btS32, 5));
  body.Ret();
  c.Proc(body, "ONPHOTO");
  c.Proc(body, "ONMOUSEOVER");
  c.Main(Code().Assign(V(Glob(g)), K(kS32, btS32, 9)).Ret());
  const std::string container = c.Build();
  SetItems({{"Lamp", container}});
  CurrentItem = 0;
  ExecuteOnPhoto(container, "", "");
  ExecuteOnPhoto(container, "", "");
  ExecuteOnMouseOver(container, "", "");
  ASSERT_EQ(seen.size(), 3u);
  for (const TSeenCall& s : seen) EXPECT_EQ(s.Params, std::vector<std::string>{"0"});  // the main block never ran
}

TEST_F(EventsTest, ARunTimeErrorIsLoggedWithTheEventAndTheItem) {
  Container c;
  c.Type(btS32);
  c.Type(btString);
  const uint32_t g = c.Var(kS32);
  Code body;
  body.Assign(V(Glob(g)), K(kS32, btS32, 1));
  const uint32_t at = body.Size() + 16;  // the end of the division: opcode, operator, operands of 5 and 9 bytes
  body.Calc(scDivide, V(Glob(g)), K(kS32, btS32, 0));
  body.Ret();
  c.Main(Code().Ret());
  const uint32_t proc = c.Proc(body, "ONPHOTO");
  const std::string container = c.Build();
  SetItems({{"Cupboard", container}, {"ItemWithAVeryLongNameOfMoreThan32Chars", container}});
  CurrentItem = 0;
  ExecuteOnPhoto(container, "", "");
  EXPECT_EQ(RunErrorText, "divide by Zero in " + std::to_string(proc) + " at char " + std::to_string(at));
  std::vector<std::string> lines = LogLines("ExecuteOnPhoto[item=");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ExecuteOnPhoto[item=Cupboard]:divide by Zero in " + std::to_string(proc) + " at char " +
                          std::to_string(at)),
            std::string::npos)
      << lines[0];
  // The item's name is cut to 32 characters.
  CurrentItem = 1;
  ExecuteOnPhoto(container, "", "");
  EXPECT_EQ(LogLines("ExecuteOnPhoto[item=ItemWithAVeryLongNameOfMoreThan3]:divide").size(), 1u);
  // A clean run empties the error text.
  ExecuteOnMouseOver(container, "", "");
  EXPECT_TRUE(RunErrorText.empty());
}

TEST_F(EventsTest, ContainersThatRunNothing) {
  SetItems({{"Shelf", ""}});
  CurrentItem = 0;
  // No script, and a script without event procedures: nothing runs, nothing is logged.
  ExecuteOnPhoto("", "", "");
  Container plain;
  plain.Type(btS32);
  plain.Type(btString);
  plain.Main(Code().Ret());
  ExecuteOnPhoto(plain.Build(), "", "");
  // A text parameter in a script that has no String type: nothing runs.
  Container noText;
  noText.Type(btS32);
  noText.Host("SEEN0", std::string(1, '\0'));
  noText.Proc(Code().Call(0).Ret(), "ONPATHEND");
  noText.Main(Code().Ret());
  ExecuteOnPathEnd(noText.Build(), "walk");
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(Log().find("[item=") == std::string::npos) << Log();

  // A container that does not load (an unregistered host function) is logged with
  // the item named, once, however often its events are raised.
  Container broken;
  broken.Type(btS32);
  broken.Type(btString);
  broken.Host("ADDITEMTOPLAYERINVENTORYWITHPHOTO", std::string(2, '\0'));
  broken.Proc(Code().Ret(), "ONPHOTO");
  broken.Main(Code().Ret());
  const std::string b = broken.Build();
  ExecuteOnPhoto(b, "", "");
  ExecuteOnPhoto(b, "", "");
  std::vector<std::string> lines = LogLines("ExecuteOnPhoto[item=Shelf]:Cannot Import ADDITEMTOPLAYERINVENTORYWITHPHOTO");
  EXPECT_EQ(lines.size(), 1u) << Log();
}

TEST_F(EventsTest, AnEventRaisedInsideAHostCallRunsAfterTheCallerReturns) {
  // Item 0's ONPHOTO: SEEN1("before"); SEEN1("raise"); SEEN1("after").
  Container a;
  a.Type(btS32);
  a.Type(btString);
  const uint32_t seen1 = a.Host("SEEN1", std::string(2, '\0'));
  Code body;
  for (const char* step : {"before", "raise", "after"}) body.Push(KStr(kStr, step)).Call(seen1).Pop();
  body.Ret();
  a.Proc(body, "ONPHOTO");
  a.Main(Code().Ret());
  const std::string containerA = a.Build();
  // Item 1's ONDIALOGCLICK echoes its label.
  const std::string containerB = EchoContainer("ONDIALOGCLICK", 1);
  SetItems({{"Phone", containerA}, {"Parrot", containerB}});
  OnCall = [&](const TSeenCall& s) {
    if (s.Params[0] != "raise") return;
    // What hiding a persistent dialog does: set the dialog's item, raise its click.
    CurrentItem = 1;
    ExecuteOnDialogClick(Script(1), "dlg_done");
    EXPECT_TRUE(ScriptHostIsRunning());
  };
  CurrentItem = 0;
  ExecuteOnPhoto(containerA, "", "");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].Params, std::vector<std::string>{"before"});
  EXPECT_EQ(seen[1].Params, std::vector<std::string>{"raise"});
  EXPECT_EQ(seen[2].Params, std::vector<std::string>{"after"});
  EXPECT_EQ(seen[2].Item, 0);  // the running script goes on with its own item
  EXPECT_EQ(seen[3].Params, std::vector<std::string>{"dlg_done"});
  EXPECT_EQ(seen[3].Item, 1);
  EXPECT_FALSE(ScriptHostIsRunning());
  EXPECT_TRUE(LogLines("[item=").empty()) << Log();
}

}  // namespace
