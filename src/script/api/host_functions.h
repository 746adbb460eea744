#pragma once
// The game's table of host functions and its three uses: the declarations every
// compile makes (ScriptOnUses), the registrations on the game's one executer
// (RegisterFunctions) and the dispatcher every host call reaches
// (PROCESS_FUNCTION). The standard library comes first in the first two.
#include <string>
#include <vector>

class TScPascalCompiler;
class TScExec;
class THostFunctionTable;
struct TScVariant;

// The game's host functions, in declaration order.
const THostFunctionTable& GameHostFunctions();

// The compiler's unit hook: for "SYSTEM" declares the standard library, then the
// host functions, and answers true; for any other name declares nothing and
// answers false.
bool ScriptOnUses(TScPascalCompiler* Sender, const std::string& Name);
// Registers the standard library's run-time names, then the host functions.
void RegisterFunctions(TScExec* Exec);
// The dispatcher: Name is the upper-case host function name, Params the argument
// cells in declaration order, Res the result cell (null for a procedure).
void PROCESS_FUNCTION(const std::string& Name, const std::vector<TScVariant*>& Params, TScVariant* Res);

// Hands the script engine what it needs from the game, before InitializeCompiler:
// the unit hook, the registrations, the dispatcher as the host-call hook, and the
// world's item names for the script host's log lines.
void InstallScriptApi();
