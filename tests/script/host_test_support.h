#pragma once
// A fixture for the script host and the event calls: the game's one compiler and
// executer set up as at start-up, a log in a temporary folder, and test host
// functions "SEEN0" to "SEEN3" (procedures of 0 to 3 value parameters) whose calls
// the hook records, so an assembled or compiled script can show what it received.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/level_cache.h"
#include "core/world.h"
#include "platform/logger.h"
#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/host/script_host.h"
#include "script/vm/exec.h"
#include "script/vm/host_bridge.h"
#include "vm_asm.h"

struct TSeenCall {
  std::string Name;
  std::vector<std::string> Params;  // integers in decimal, texts as they are
  int32_t Item;                     // the current item during the call
};

class ScriptHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log lies in the per-user folder: a private one per test keeps parallel test
    // programs from writing into each other's log.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger(dir / "hosttest");
    InstallScriptApi();
    InitializeCompiler();
    for (const char* name : {"SEEN0", "SEEN1", "SEEN2", "SEEN3"})
      RegisterHostFunctionR(ScriptExecuter.get(), &handler, name);
    ScHostCallHook = [this](const std::string& Name, const TScVariantList& Params, TScVariant*) {
      TSeenCall s{Name, {}, CurrentItem};
      for (TScVariant* p : Params) {
        uint8_t b = p->BaseType();
        s.Params.push_back(b == btString ? p->tstring : std::to_string(b == btU8 ? p->tu8 : p->ts32));
      }
      seen.push_back(s);
      if (OnCall) OnCall(s);
    };
  }
  void TearDown() override {
    ScHostCallHook = nullptr;
    ScriptHostHooks = TScriptHostHooks{};
    UnitiailizeCompiler();
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
    currentLevelDisplay = nullptr;
    CurrentScreenSet.item.clear();
    CurrentScreenSet.nbItems = 0;
    CurrentItem = -1;
  }

  // Scripts compile with the game's unit "SYSTEM" plus the test procedure Seen1(text);
  // host calls reach the game's dispatcher, and the Seen1 calls are recorded as well.
  void UseGameHostFunctions() {
    ScriptCompiler->FOnUses = [](TScPascalCompiler* C, const std::string& Name) {
      if (!ScriptOnUses(C, Name)) return false;
      RegisterHostFunctionC(C, "procedure Seen1(A: string);");
      return true;
    };
    TScHostCallHook record = ScHostCallHook;
    ScHostCallHook = [record](const std::string& Name, const TScVariantList& Params, TScVariant* Res) {
      PROCESS_FUNCTION(Name, Params, Res);
      if (Name == "SEEN1") record(Name, Params, Res);
    };
  }

  std::string Log() const { return Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : std::string(); }
  // The log lines that contain Part.
  std::vector<std::string> LogLines(const std::string& Part) const {
    std::vector<std::string> out;
    std::istringstream in(Log());
    std::string line;
    while (std::getline(in, line))
      if (line.find(Part) != std::string::npos) out.push_back(line);
    return out;
  }
  // The screen set's items carry the given names (it grows to hold them all).
  void NameItems(const std::vector<std::pair<std::string, std::string>>& Items) {
    if (CurrentScreenSet.item.size() < Items.size()) CurrentScreenSet.item.resize(Items.size());
    for (size_t i = 0; i < Items.size(); ++i) CurrentScreenSet.item[i].key.key = Items[i].first;
    CurrentScreenSet.nbItems = std::max(CurrentScreenSet.nbItems, static_cast<int32_t>(Items.size()));
  }
  // Makes a current level display of these items (containers as given); items the
  // screen set lacks are added to it under their names.
  void SetItems(const std::vector<std::pair<std::string, std::string>>& Items) {
    NameItems(Items);
    display = std::make_unique<TLevelDisplayStuff>();
    display->nbItems = static_cast<int32_t>(Items.size());
    for (const auto& item : Items) display->item.push_back(TItemDisplayEntry{item.second});
    currentLevelDisplay = display.get();
  }
  // The level load's compile step on these items (sources as given) for level LevelName.
  void LoadLevelScripts(const std::string& LevelName, const std::vector<std::pair<std::string, std::string>>& Items) {
    NameItems(Items);
    for (size_t i = 0; i < Items.size(); ++i) {
      TScriptCode& code = CurrentScreenSet.item[i].source;
      code.script.assign(Items[i].second.begin(), Items[i].second.end());
      code.size = static_cast<int32_t>(code.script.size());
    }
    display = std::make_unique<TLevelDisplayStuff>();
    display->levelFilename = LevelName;
    currentLevelDisplay = display.get();
    CompileLevelItemScripts(*display);
  }
  // The compiled script of item Index of the current level display.
  std::string& Script(size_t Index) { return display->item.at(Index).script; }

  TempDir dir;
  std::unique_ptr<TLevelDisplayStuff> display;
  int handler = 0;
  std::vector<TSeenCall> seen;
  std::function<void(const TSeenCall&)> OnCall;
};

// Container types of the assembled event scripts.
enum : uint32_t { kS32 = 0, kStr = 1 };

// A container whose exported procedure Proc (of ParamCount parameters) hands its
// parameters, first to last, to SEEN<ParamCount>.
inline std::string EchoContainer(const std::string& Proc, uint32_t ParamCount) {
  using namespace scasm;
  Container c;
  c.Type(btS32);
  c.Type(btString);
  const uint32_t seen = c.Host("SEEN" + std::to_string(ParamCount), std::string(ParamCount + 1, '\0'));
  Code body;
  // A procedure's parameter k sits at -1 - k; the last one is pushed first.
  for (uint32_t k = ParamCount; k > 0; --k) body.Push(V(Loc(-static_cast<int32_t>(k))));
  body.Call(seen);
  for (uint32_t k = 0; k < ParamCount; ++k) body.Pop();
  body.Ret();
  c.Proc(body, Proc);
  c.Main(Code().Ret());
  return c.Build();
}
