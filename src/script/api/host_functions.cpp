#include "script/api/host_functions.h"

#include <array>

#include "core/world.h"
#include "script/api/debug_api.h"
#include "script/api/host_call.h"
#include "script/host/script_host.h"
#include "script/vm/host_bridge.h"
#include "script/vm/stdlib.h"

namespace {

const std::array kHostFunctions = {
    HostRow<&DebugLog>("DEBUGLOG", "procedure DebugLog(messageText : string);"),
    HostRow<&PlaySoundEvent>("PLAYSOUNDEVENT", "procedure PlaySoundEvent(vEventID : string);"),
    HostRow<&SetUserDebugValue>("SETUSERDEBUGVALUE", "procedure SetUserDebugValue(vVal : string);"),
};

}  // namespace

const THostFunctionTable& GameHostFunctions() {
  static const THostFunctionTable table(kHostFunctions);
  return table;
}

bool ScriptOnUses(TScPascalCompiler* Sender, const std::string& Name) {
  if (Name != "SYSTEM") return false;
  RegisterStandardLibrary_C(Sender);
  GameHostFunctions().Declare(Sender);
  return true;
}

void RegisterFunctions(TScExec* Exec) {
  RegisterStandardLibrary_R(Exec);
  GameHostFunctions().Register(Exec);
}

void PROCESS_FUNCTION(const std::string& Name, const std::vector<TScVariant*>& Params, TScVariant* Res) {
  GameHostFunctions().Dispatch(Name, Params, Res);
}

void InstallScriptApi() {
  ScriptHostHooks.OnUses = ScriptOnUses;
  ScriptHostHooks.RegisterFunctions = RegisterFunctions;
  ScriptHostHooks.ItemName = GetItemName;
  ScHostCallHook = PROCESS_FUNCTION;
}
