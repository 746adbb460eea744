#pragma once
// A small world for the emitter, glint and visual functions: real item scripts compiled
// with the game's unit "SYSTEM" and run by the script host with the game's dispatcher;
// a test function Seen1(text) records what a script reports.
#include <string>
#include <vector>

#include "host_test_support.h"

class EffectsScriptFixture : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    DispatchToGameRecordingSeen1();
  }
  // Items of these names (and scripts), compiled into the current level display.
  void MakeItems(const std::vector<std::pair<std::string, std::string>>& items) {
    CurrentScreenSet.item.clear();
    CurrentScreenSet.nbItems = 0;
    LoadLevelScripts("Test", items);
  }
  TItemCoreStuff& Item(size_t i) { return CurrentScreenSet.item.at(i); }
  // Runs the statements as the main block of item Index's script; the texts handed to
  // Seen1.
  std::vector<std::string> Run(int32_t Index, const std::string& Statements, const std::string& Declarations = "") {
    seen.clear();
    CurrentItem = Index;
    std::string container;
    CompileScript(Declarations + "begin\r\n" + Statements + "\r\nend.\r\n", container);
    EXPECT_EQ(CompileErrorText, "") << Statements;
    ExecuteScript(container);
    std::vector<std::string> out;
    for (const TSeenCall& s : seen) out.push_back(s.Params.empty() ? "" : s.Params[0]);
    return out;
  }
};
