#pragma once
// The table of host functions and its two start-up uses: the declarations every
// compile makes (ScriptOnUses) and the registrations on the game's one executer
// (RegisterFunctions). The standard library comes first in both.
//
// The host functions of the script API join this table with their dispatcher;
// until then the unit "SYSTEM" holds the standard library alone, and a script
// that calls a game function fails to compile with an unknown identifier.
#include <string>

class TScPascalCompiler;
class TScExec;

// The compiler's unit hook: for "SYSTEM" declares the standard library (then the
// host functions) and answers true; for any other name declares nothing and
// answers false.
bool ScriptOnUses(TScPascalCompiler* Sender, const std::string& Name);
// Registers the standard library's run-time names (then the host functions).
void RegisterFunctions(TScExec* Exec);
