#pragma once
// The script set-up of the compiler and VM targets: the game's compiler and executer
// (standard library included), plus the two output procedures and the types that the
// test scripts under tests/fixtures/script use, so that those scripts compile as seeds.
#include <string>

#include "../tests/script/fixture_prelude.h"
#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/host/script_host.h"
#include "script/vm/exec.h"
#include "script/vm/host_bridge.h"

namespace fuzz {

inline bool IgnoreOutput(TScExec*, TScProcRec*, TScVariantList&, TScVariantList&) { return true; }

inline bool DeclareScriptHelpers(TScPascalCompiler* compiler, const std::string& unit) {
  if (!ScriptOnUses(compiler, unit)) return false;
  DeclareFixturePrelude(compiler);
  return true;
}

inline void RegisterScriptHelpers(TScExec* exec) {
  exec->RegisterFunctionName("WRITEINT", IgnoreOutput, nullptr, nullptr);
  exec->RegisterFunctionName("WRITESTR", IgnoreOutput, nullptr, nullptr);
}

// The game's compiler and executer with the helpers; made once. The executer takes
// the game's host functions as the game's does, so a script that calls one loads;
// the calls themselves do nothing here: there is no game behind them, and the
// targets are the compiler and the machine, not the game's functions.
inline void StartScripts() {
  if (ScriptCompiler != nullptr) return;
  InstallScriptApi();
  ScHostCallHook = [](const std::string&, const TScVariantList&, TScVariant*) {};
  InitializeCompiler();
  ScriptCompiler->FOnUses = DeclareScriptHelpers;
  RegisterScriptHelpers(ScriptExecuter.get());
}

}  // namespace fuzz
