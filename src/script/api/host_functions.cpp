#include "script/api/host_functions.h"

#include "script/vm/stdlib.h"

bool ScriptOnUses(TScPascalCompiler* Sender, const std::string& Name) {
  if (Name != "SYSTEM") return false;
  RegisterStandardLibrary_C(Sender);
  return true;
}

void RegisterFunctions(TScExec* Exec) { RegisterStandardLibrary_R(Exec); }
