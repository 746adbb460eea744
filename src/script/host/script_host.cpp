#include "script/host/script_host.h"

#include <clocale>
#include <deque>
#include <functional>
#include <locale>
#include <unordered_set>
#include <utility>

#include "platform/logger.h"
#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/compiler/messages.h"
#include "script/vm/exec.h"
#include "script/vm/host_bridge.h"
#include "script/vm/stdlib.h"

// The executer is defined before the compiler, so that at process exit (without
// UnitiailizeCompiler) they are freed in the shut-down order too: compiler first.
std::unique_ptr<TScExec> ScriptExecuter;
std::unique_ptr<TScPascalCompiler> ScriptCompiler;
std::string CompileErrorText;
std::string RunErrorText;
int32_t CurrentItem = -1;
TScriptHostHooks ScriptHostHooks;

namespace {
// More queued runs than this after one outermost run means scripts keep raising
// each other's events without end; the rest are dropped with a log line.
constexpr size_t kMaxQueuedRuns = 1000;

int gRunDepth = 0;
int32_t gRunItem = -1;  // the current item of the running script
std::deque<std::pair<int32_t, std::function<void()>>> gQueue;
// Load failures already logged: item name + container, so a broken script does
// not write a line at every one of its events.
std::unordered_set<std::string> gLoggedLoadFailures;

void RunNow(int32_t Item, const std::function<void()>& Run) {
  CurrentItem = Item;
  gRunItem = Item;
  ++gRunDepth;
  struct TDepthGuard {
    ~TDepthGuard() { --gRunDepth; }
  } guard;
  Run();
}

// Every number written or read as text in this process uses a point.
void SetDecimalSeparatorPoint() {
  std::locale::global(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
  std::setlocale(LC_NUMERIC, "C");
}


bool DeclareStandardLibrary(TScPascalCompiler* Sender) {
  RegisterStandardLibrary_C(Sender);
  return true;
}
// The standard library is declared once by the compiler and shared by its compiles.
const TScSharedUnit kStandardLibraryUnit{&DeclareStandardLibrary};

bool StandardLibraryOnly(TScPascalCompiler* Sender, const std::string& Name) {
  if (Name != "SYSTEM") return false;
  return Sender->UseSharedDeclarations(kStandardLibraryUnit);
}
}  // namespace

void InitializeCompiler() {
  UnitiailizeCompiler();
  SetDecimalSeparatorPoint();
  ScForgetHostCallFailures();
  ScriptCompiler = std::make_unique<TScPascalCompiler>();
  if (ScriptHostHooks.OnUses) {
    ScriptCompiler->FOnUses = ScriptHostHooks.OnUses;
  } else {
    ScriptCompiler->FOnUses = StandardLibraryOnly;
  }
  ScriptCompiler->FOnExportCheck = ScriptOnExportCheck;
  ScriptExecuter = std::make_unique<TScExec>();
  // The host-call hook itself is the script API's to set (with its dispatcher).
  if (ScriptHostHooks.RegisterFunctions) {
    ScriptHostHooks.RegisterFunctions(ScriptExecuter.get());
  } else {
    RegisterStandardLibrary_R(ScriptExecuter.get());
  }
}

void UnitiailizeCompiler() {
  ScriptCompiler.reset();
  ScriptExecuter.reset();
  gQueue.clear();
  gLoggedLoadFailures.clear();
}

bool ScriptOnExportCheck(TScPascalCompiler*, TScProcedure* Proc, const std::string&) {
  Proc->FExport = 1;
  return true;
}

void GetLineNumber(uint32_t Position, const std::string& Text, int32_t& Line, int32_t& Column) {
  Line = 1;
  Column = 1;
  const size_t n = Position < Text.size() ? Position : Text.size();
  for (size_t i = 0; i < n; ++i) {
    if (Text[i] == '\r') {
      ++Line;
      Column = 1;
    } else if (Text[i] != '\n') {
      ++Column;
    }
  }
}

void CompileScript(const std::string& Source, std::string& Container) {
  CompileErrorText.clear();
  if (ScriptCompiler == nullptr) return;
  if (ScriptCompiler->Compile(Source)) {
    ScriptCompiler->GetOutput(Container);
    return;
  }
  for (uint32_t i = 0; i < ScriptCompiler->GetMsgCount(); ++i) {
    const TScPascalCompilerMessage* m = ScriptCompiler->GetMsg(i);
    int32_t line, column;
    GetLineNumber(m->Position, Source, line, column);
    CompileErrorText += ScMessageToString(*m) + " at Line " + std::to_string(line) + " char(" +
                        std::to_string(column) + ")";
  }
}

bool ScriptHostIsRunning() { return gRunDepth > 0; }

std::string ScriptHostItemName() {
  if (!ScriptHostHooks.ItemName) return std::string();
  return ScriptHostHooks.ItemName(CurrentItem).substr(0, 32);
}

void ScriptHostRunOrQueue(int32_t Item, const std::function<void()>& Run) {
  if (gRunDepth > 0) {
    gQueue.emplace_back(Item, Run);
    CurrentItem = gRunItem;  // the running script goes on acting on its own item
    return;
  }
  RunNow(Item, Run);
  size_t ran = 0;
  while (!gQueue.empty()) {
    if (++ran > kMaxQueuedRuns) {
      LogError("Script events keep raising each other: " + std::to_string(gQueue.size()) +
                   " queued script runs dropped",
               "ScriptHost");
      gQueue.clear();
      break;
    }
    std::pair<int32_t, std::function<void()>> next = std::move(gQueue.front());
    gQueue.pop_front();
    RunNow(next.first, next.second);
  }
}

bool ScriptHostLoad(const std::string& Container, const std::string& Prefix) {
  if (Container.empty() || ScriptExecuter == nullptr) return false;
  if (ScriptExecuter->LoadData(Container)) return true;
  const std::string item = ScriptHostItemName();
  if (gLoggedLoadFailures.insert(item + '\0' + Container).second) {
    LogError(Prefix + item + "]:" +
                 TScErrorToString(ScriptExecuter->ExceptionCode(), ScriptExecuter->ExceptionString()),
             "ScriptHost");
  }
  return false;
}

void ScriptHostReportRun(const std::string& Prefix) {
  if (ScriptExecuter == nullptr || ScriptExecuter->ExceptionCode() == ErNoError) {
    RunErrorText.clear();
    return;
  }
  RunErrorText = TScErrorToString(ScriptExecuter->ExceptionCode(), ScriptExecuter->ExceptionString()) + " in " +
                 std::to_string(ScriptExecuter->ExceptionProcNo()) + " at char " +
                 std::to_string(ScriptExecuter->ExceptionPos());
  LogError(Prefix + ScriptHostItemName() + "]:" + RunErrorText, "ScriptHost");
}

void ExecuteScript(const std::string& Container) {
  if (Container.empty()) return;
  auto run = [](const std::string& C) {
    static const std::string kPrefix = "ExecuteScript[item=";
    if (!ScriptHostLoad(C, kPrefix)) return;
    ScriptExecuter->RunScript();
    ScriptHostReportRun(kPrefix);
  };
  if (ScriptHostIsRunning()) {
    std::string copy = Container;
    ScriptHostRunOrQueue(CurrentItem, [run, copy] { run(copy); });
  } else {
    ScriptHostRunOrQueue(CurrentItem, [&] { run(Container); });
  }
}
