#pragma once
// The compile-time half of the prelude that the script fixture programs rely on
// (tests/fixtures/script): their array and record types and the two output
// procedures. Whoever runs the programs registers the procedures' bodies.
#include "script/compiler/compiler.h"

inline void DeclareFixturePrelude(TScPascalCompiler* C) {
  C->AddTypeS("TINTARRAY", "array of Longint");
  C->AddTypeS("TSTRARRAY", "array of string");
  C->AddTypeS("TCELL", "record Row: Longint; Col: Longint; Tag: string; end");
  C->AddTypeS("TCELLARRAY", "array of TCell");
  C->AddFunction("procedure WriteInt(I: Longint);");
  C->AddFunction("procedure WriteStr(S: string);");
}
