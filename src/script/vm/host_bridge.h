#pragma once
// The path of a host call: a host function is declared to the compiler from its
// prototype text (RegisterHostFunctionC), registered with the executer under its
// upper-case name (RegisterHostFunctionR), bound by name when a container is
// loaded (TScExec::ImportProc), and at run time every call of it reaches one hook
// with the name, the parameter cells in declaration order and the result cell.
//
// A host call never stops a script: a registration without handler, a hook that is
// not set and a hook that throws all leave the result cell as it was and the
// script goes on. A hook that throws is logged with the function's name and the
// error, once per name. A host function that is not registered at all is noticed
// when its container is loaded.
#include <functional>
#include <string>

#include "script/vm/exec.h"

class TScPascalCompiler;
struct TScRegProc;

// The host-call hook: Name is the upper-case host function name, Params the
// parameter cells in declaration order (entry 0 the first declared parameter; a
// var parameter's entry is the script's own variable), Res the cell that receives
// a function's result, null for a procedure. The game points it at its dispatcher
// at start-up.
using TScHostCallHook = std::function<void(const std::string& Name, const TScVariantList& Params, TScVariant* Res)>;
extern TScHostCallHook ScHostCallHook;

// Declares a host function from its prototype text for the running compile and
// gives it its import declaration (1 or 0 for "has a result", then 1 per var and 0
// per value parameter); null when the prototype cannot be read.
TScRegProc* RegisterHostFunctionC(TScPascalCompiler* Compiler, const std::string& Proto);
// The import declaration of a compiled declaration string ("-1" as the result word
// means none; a parameter whose name carries "!" is a var parameter).
std::string ScImportDeclOf(const std::string& Decl);

// Registers Name (used exactly as given, at most 255 characters: it must be the
// upper-case form the compiler writes) with the run-time procedure p1 and Handler
// as Ext1. Null when the name is registered already (the first registration stays).
// The calling convention is not used.
TProcRec* RegisterHostFunctionR(TScExec* Exec, void* Handler, const std::string& Name, int CallingConvention = 0);

// The run-time procedure of every host function: builds the parameter list from
// the stack after the procedure's import declaration and hands the call to
// CallFunction. False only for a record without import declaration, a stack too
// short for it, or a fault while the list is built.
bool p1(TScExec* Caller, TScProcRec* Proc, TScVariantList& Globals, TScVariantList& Stack);
// Calls the hook once with (Name, Params, Res) when Ext1 (the handler) is set. A
// fault inside is caught and logged as "Host function " + Name + " failed: " + the
// error, the first time for that name. True when the hook ran to its end.
bool CallFunction(const std::string& Name, TScExec* Caller, const TScVariantList& Params, TScVariant* Res, void* Ext1);
// Forgets which names were logged as failing (a new start-up logs them again).
void ScForgetHostCallFailures();
