#pragma once
// The scripts' standard library: string, conversion, math and array functions that
// every script may call without declaring them. Two halves that must agree: the
// declarations a compile makes before the host functions (RegisterStandardLibrary_C)
// and the run-time registrations on the executer (RegisterStandardLibrary_R). A
// library call is a host-procedure call bound by name at load; the library
// procedures read and write the stack themselves (see the calling convention in
// exec.h), never through the host-call hook.
//
// Every conversion between numbers and text here uses "." as the decimal point,
// whatever the process locale says. Routines whose work grows with their
// arguments (texts copied, converted or searched, array cells made or freed)
// pay for it from the run's instruction budget before doing it
// (TScExec::ChargeWork); a budget that cannot pay stops the run there.
#include <cstdint>
#include <string>

#include "script/vm/exec.h"

class TScPascalCompiler;

// Declares the 33 library routines and the TVarType enumeration for the running
// compile. False when one declaration could not be made.
bool RegisterStandardLibrary_C(TScPascalCompiler* Compiler);
// Registers the library's run-time names on the executer (a name registered
// already keeps its first registration).
void RegisterStandardLibrary_R(TScExec* Exec);

// The run-time procedures. DefProc serves most names, told apart by the tag in
// Proc->Ext1; VarProc answers VARGETTYPE; the other two size and measure arrays.
bool DefProc(TScExec* Caller, TScProcRec* Proc, TScVariantList& Globals, TScVariantList& Stack);
bool VarProc(TScExec* Caller, TScProcRec* Proc, TScVariantList& Globals, TScVariantList& Stack);
bool GetArrayLength(TScExec* Caller, TScProcRec* Proc, TScVariantList& Globals, TScVariantList& Stack);
bool SetArrayLength(TScExec* Caller, TScProcRec* Proc, TScVariantList& Globals, TScVariantList& Stack);

// The conversions behind the library, also for the game's own code.
// Signed 32-bit integer of S: leading spaces, an optional sign, then decimal digits
// or a hexadecimal number after "$", "x", "X", "0x" or "0X"; nothing may follow.
// False (Value untouched) for an empty, malformed or overflowing text.
bool ScTryStrToInt(const std::string& S, int32_t& Value);
// Decimal number of S: leading spaces, optional sign, digits, optional "." and
// fraction, optional exponent. False (Value untouched) for any other text.
bool ScTryStrToFloat(const std::string& S, long double& Value);
// Fixed-point text with exactly 12 digits after the point ("2.500000000000").
std::string ScFloatToStr(long double V);
