#include "script/vm/host_bridge.h"

#include <exception>
#include <unordered_set>

#include "platform/logger.h"
#include "script/compiler/compiler.h"
#include "script/support/sc_lists.h"

TScHostCallHook ScHostCallHook;

namespace {
// Names whose failure is logged already: a script may call a failing function
// every frame.
std::unordered_set<std::string> gFailedHostCalls;

void ReportHostCallFailure(const std::string& Name, const std::string& Error) {
  if (!gFailedHostCalls.insert(Name).second) return;
  LogError("Host function " + Name + " failed: " + Error, "ScriptHost");
}
}  // namespace

void ScForgetHostCallFailures() { gFailedHostCalls.clear(); }

std::string ScImportDeclOf(const std::string& Decl) {
  // Words: the result type, then a name ("@X" or "!X") and a type number per
  // parameter. Read in place: hosts declare hundreds of functions per compile.
  std::string out;
  size_t i = 0, word = 0;
  while (i < Decl.size()) {
    while (i < Decl.size() && Decl[i] == ' ') ++i;
    const size_t start = i;
    while (i < Decl.size() && Decl[i] != ' ') ++i;
    if (i == start) continue;
    if (word == 0) out += static_cast<char>(Decl.compare(start, i - start, "-1") != 0 ? 1 : 0);
    else if (word % 2 == 1) out += static_cast<char>(Decl[start] == '!' ? 1 : 0);
    ++word;
  }
  if (word == 0) out += static_cast<char>(0);
  return out;
}

TScRegProc* RegisterHostFunctionC(TScPascalCompiler* Compiler, const std::string& Proto) {
  TScRegProc* rp = Compiler->AddFunction(Proto);
  if (rp == nullptr) return nullptr;
  rp->ImportDecl = ScImportDeclOf(rp->Decl);
  rp->FExportName = true;
  return rp;
}

TProcRec* RegisterHostFunctionR(TScExec* Exec, void* Handler, const std::string& Name, int) {
  return Exec->RegisterFunctionName(Name.substr(0, 255), p1, Handler, nullptr);
}

bool CallFunction(const std::string& Name, TScExec*, const TScVariantList& Params, TScVariant* Res, void* Ext1) {
  if (Ext1 == nullptr || !ScHostCallHook) return false;
  // A failing host call does not stop the script: it goes on with the result as
  // it was. The failure is logged, once per function.
  try {
    ScHostCallHook(Name, Params, Res);
  } catch (const std::exception& e) {
    ReportHostCallFailure(Name, e.what());
    return false;
  } catch (...) {
    ReportHostCallFailure(Name, "unknown exception");
    return false;
  }
  return true;
}

bool p1(TScExec* Caller, TScProcRec* Proc, TScVariantList&, TScVariantList& Stack) {
  const std::string& decl = Proc->ExportDecl;
  if (decl.empty()) return false;
  const bool hasResult = decl[0] == 1;
  const size_t k = decl.size() - 1;
  const size_t needed = k + (hasResult ? 1 : 0);
  if (Stack.size() < needed) return false;
  try {
    const size_t top = Stack.size() - 1;
    TScVariant* res = hasResult ? Stack[top] : nullptr;
    const size_t first = hasResult ? top - 1 : top;  // the first parameter is nearest the top
    TScVariantList params;
    params.reserve(k);
    for (size_t j = 0; j < k; ++j) params.push_back(Stack[first - j]);
    CallFunction(Proc->Name, Caller, params, res, Proc->Ext1);
  } catch (...) {
    return false;
  }
  return true;
}
