// The standard library against Free Pascal: one program in the common subset of
// the dialect and standard Pascal that calls the library routines both share,
// compiled and run here (through the real declarations, registrations and the
// host-call bridge) and compiled with fpc; the outputs must agree line for line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../test_support.h"
#include "script/compiler/compiler.h"
#include "script/vm/exec.h"
#include "script/vm/host_bridge.h"
#include "script/vm/stdlib.h"

namespace {
namespace fs = std::filesystem;

// Written without a uses clause: the dialect has none; fpc gets one added.
const char* const kProgram = R"PAS(program lib;
var
  s, t: string;
  i: Longint;
  e: Extended;
begin
  WriteStr(Copy('abcdef', 2, 3));
  WriteStr(Copy('abcdef', 5, 10));
  WriteStr('[' + Copy('abcdef', 7, 1) + ']');
  WriteInt(Pos('cd', 'abcdcd'));
  WriteInt(Pos('x', 'abc'));
  s := 'abcdef';
  Delete(s, 2, 2);
  WriteStr(s);
  s := 'abcdef';
  Delete(s, 5, 99);
  WriteStr(s);
  s := 'abc';
  Insert('XY', s, 2);
  WriteStr(s);
  s := 'abc';
  Insert('Z', s, 10);
  WriteStr(s);
  WriteInt(Length('hello'));
  WriteStr(UpperCase('MiXed 1'));
  WriteStr(LowerCase('MiXed 1'));
  WriteStr('[' + Trim('  a b  ') + ']');
  WriteStr(IntToStr(-12345));
  WriteInt(StrToInt(' 42'));
  WriteInt(StrToInt('$1F'));
  WriteInt(StrToInt('-7'));
  WriteInt(Round(2.5));
  WriteInt(Round(3.5));
  WriteInt(Round(-2.5));
  WriteInt(Round(2.4999));
  WriteInt(Trunc(-2.7));
  WriteInt(Trunc(9.99));
  e := Sqrt(2.25);
  WriteInt(Round(e * 100));
  WriteInt(Round(Abs(-3.25) * 4));
  WriteInt(Round(Sin(Pi / 2) * 1000));
  WriteInt(Round(Cos(0) * 1000));
  WriteInt(Round(Pi * 10000));
  WriteStr(StringOfChar('*', 4));
  s := 'abcd';
  SetLength(s, 2);
  WriteStr(s);
  t := '';
  for i := 1 to 3 do t := t + IntToStr(i * i);
  WriteStr(t);
  WriteInt(Round(StrToFloat('1.5E2')));
end.
)PAS";

// Gives the Free Pascal build the two output procedures that the hook provides on our side. Each
// writes one value and a line end, so both outputs have the same form.
const char* const kPrelude = R"PAS(unit prelude;
{$mode objfpc}
interface
procedure WriteInt(I: Longint);
procedure WriteStr(S: string);
implementation
procedure WriteInt(I: Longint); begin writeln(I); end;
procedure WriteStr(S: string); begin writeln(S); end;
end.
)PAS";

// Collects the standard output of a shell command until it ends. The exit status is dropped and a
// failed start gives an empty string, so callers must judge success by the result: the executable
// exists, or the output is not empty.
std::string Capture(const std::string& Command) {
  std::string out;
  FILE* p = popen(Command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(StdlibDifferential, SharedRoutinesAgreeWithFreePascal) {
  // Ours: the library and two output procedures declared from their prototypes.
  TScPascalCompiler comp;
  // The unit name is ignored because the program has no uses clause; everything it calls is
  // declared here. The chain stops at the first declaration that fails and reports false.
  comp.FOnUses = [](TScPascalCompiler* C, const std::string&) {
    return RegisterStandardLibrary_C(C) && RegisterHostFunctionC(C, "procedure WriteInt(I: Longint);") != nullptr &&
           RegisterHostFunctionC(C, "procedure WriteStr(S: string);") != nullptr;
  };
  std::string messages;
  const bool compiled = comp.Compile(kProgram);
  for (uint32_t i = 0; i < comp.GetMsgCount(); ++i)
    messages += std::to_string(comp.GetMsg(i)->Code) + " '" + comp.GetMsg(i)->Param + "' at " +
                std::to_string(comp.GetMsg(i)->Position) + "\n";
  ASSERT_TRUE(compiled) << messages;
  std::string container;
  ASSERT_TRUE(comp.GetOutput(container));
  TScExec exec;
  // Registration has to precede LoadData, since loading binds the imported names to registered
  // procedures.
  RegisterStandardLibrary_R(&exec);
  int handler = 0;
  RegisterHostFunctionR(&exec, &handler, "WRITEINT");
  RegisterHostFunctionR(&exec, &handler, "WRITESTR");
  std::string ours;
  // Both output procedures arrive here and are told apart by name: an integer is turned into
  // decimal text, a string is taken as it is, and each ends its line.
  ScHostCallHook = [&](const std::string& Name, const TScVariantList& Params, TScVariant*) {
    ours += (Name == "WRITEINT" ? std::to_string(Params[0]->ts32) : Params[0]->tstring) + "\n";
  };
  ASSERT_TRUE(exec.LoadData(container));
  ASSERT_TRUE(exec.RunScript());
  // The hook is global and refers to the local variable ours, so it is removed once the run is
  // over.
  ScHostCallHook = nullptr;
  // RunScript can return true although the script stopped on an error, so the exception code is
  // checked as well.
  EXPECT_EQ(exec.ExceptionCode(), 0) << exec.ExceptionString();

  // The skip comes after our own run, so compiling and running the program here is tested even
  // without fpc.
  if (std::system("command -v fpc >/dev/null 2>&1") != 0) GTEST_SKIP() << "Free Pascal (fpc) is not installed";
  TempDir dir;
  WriteWholeFile(dir / "prelude.pas", kPrelude);
  std::string source = kProgram;
  // The clause must follow the program header, so it goes in at the start of the second line.
  // SysUtils supplies routines such as Trim and IntToStr, and prelude the output procedures.
  source.insert(source.find('\n') + 1, "uses SysUtils, prelude;\n");
  WriteWholeFile(dir / "lib.pas", source);
  const std::string exe = dir / "lib";
  // Working in the temporary folder lets fpc find prelude.pas and keeps its output there. The -Sh
  // switch makes string a long string instead of one limited to 255 characters, and 2>&1 brings
  // the diagnostics into the log.
  const std::string log = Capture("cd '" + dir.path() + "' && fpc -Mobjfpc -Sh -o'" + exe + "' lib.pas 2>&1");
  ASSERT_TRUE(fs::exists(exe)) << log;
  const std::string theirs = Capture("'" + exe + "'");
  EXPECT_FALSE(theirs.empty());
  EXPECT_EQ(ours, theirs);
}

}  // namespace
