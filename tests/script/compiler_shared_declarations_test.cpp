// Declarations shared between compiles: a compiler declares the predefined
// types and a uses handler's shared unit once and every later compile begins
// with those records. Each compile must still come out exactly as a compile
// that declares everything anew: the same container bytes, the same messages at
// the same positions, whatever was compiled before it, whichever host
// declarations were in use before, and whatever an earlier script declared on
// top of the shared ones.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "compiler_outcome.h"
#include "script/compiler/messages.h"
#include "fixture_prelude.h"
#include "script/api/host_call.h"
#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/vm/stdlib.h"

namespace compiler_shared_declarations_test {
namespace {

using compiler_test::CompileWith;
using compiler_test::TOutcome;

// Everything the game declares, the differential programs' helpers and types,
// and host types whose records a compile renumbers when it uses them (record
// fields, a procedural signature, arrays of them).
bool DeclareWide(TScPascalCompiler* C) {
  RegisterStandardLibrary_C(C);
  GameHostFunctions().Declare(C);
  DeclareFixturePrelude(C);
  C->AddTypeS("THOSTPOINT", "record X: Longint; Y: Longint; Tag: string; end");
  C->AddTypeS("THOSTPATH", "array of THostPoint");
  C->AddTypeS("THOSTSTEP", "procedure(var P: THostPoint; D: Longint)");
  C->AddFunction("function HostDist(var A, B: THostPoint; Scale: Single): Single;");
  C->AddFunction("procedure HostWalk(var Path: THostPath; Step: THostStep);");
  return true;
}
const TScSharedUnit kWideUnit{&DeclareWide};

bool DeclareLibraryOnly(TScPascalCompiler* C) {
  RegisterStandardLibrary_C(C);
  return true;
}
const TScSharedUnit kLibraryUnit{&DeclareLibraryOnly};

// The same handlers, sharing and declaring anew.
bool SharedWide(TScPascalCompiler* C, const std::string&) { return C->UseSharedDeclarations(kWideUnit); }
bool FreshWide(TScPascalCompiler* C, const std::string&) { return DeclareWide(C); }
bool SharedLibrary(TScPascalCompiler* C, const std::string&) { return C->UseSharedDeclarations(kLibraryUnit); }
bool FreshLibrary(TScPascalCompiler* C, const std::string&) { return DeclareLibraryOnly(C); }
bool FreshGame(TScPascalCompiler* C, const std::string&) {
  RegisterStandardLibrary_C(C);
  GameHostFunctions().Declare(C);
  return true;
}
// A handler that adds its own declaration on top of a shared unit, as the
// script-host tests do.
bool SharedWidePlusSeen(TScPascalCompiler* C, const std::string& Name) {
  if (!SharedWide(C, Name)) return false;
  return C->AddFunction("procedure Seen1(A: string);") != nullptr;
}
bool FreshWidePlusSeen(TScPascalCompiler* C, const std::string& Name) {
  if (!FreshWide(C, Name)) return false;
  return C->AddFunction("procedure Seen1(A: string);") != nullptr;
}
// Asking for the shared unit after another declaration: it is declared anew.
bool SeenThenWide(TScPascalCompiler* C, const std::string&) {
  C->AddFunction("procedure Seen1(A: string);");
  return C->UseSharedDeclarations(kWideUnit);
}
bool FreshSeenThenWide(TScPascalCompiler* C, const std::string&) {
  C->AddFunction("procedure Seen1(A: string);");
  return DeclareWide(C);
}

// Scripts that use the shared records in every way a compile can change or
// shadow them: host functions called (their declarations renumbered), shared
// types entered in the used list (record fields, array elements, a procedural
// signature), the shared array type an anonymous `array of Variant` reuses, the
// enumeration's constants, names of uncalled host functions and of a shared
// constant taken by the script, and errors at known positions.
const char* const kScripts[] = {
    "var v: Variant; t: TVarType; a: array of Variant; s: string; n: Integer;\r\n"
    "begin\r\n"
    "  t := VarGetType(v);\r\n"
    "  if n > 2 then s := IntToStr(Length(s)) else s := Copy(s, 1, 2);\r\n"
    "  t := vtString;\r\n"
    "  SetArrayLength(a, 3);\r\n"
    "  n := GetArrayLength(a) + GetDifficulty();\r\n"
    "end.",
    "var p, q: THostPoint; path: THostPath; step: THostStep; dist: Single;\r\n"
    "procedure Move(var Pt: THostPoint; D: Longint); begin Pt.X := Pt.X + D; Pt.Tag := Pt.Tag + 'm'; end;\r\n"
    "begin\r\n"
    "  p.X := 3; q.Y := p.X * 2; dist := HostDist(p, q, 1.5);\r\n"
    "  SetArrayLength(path, 2); path[1].Y := 7; step := @Move; HostWalk(path, step);\r\n"
    "  WriteInt(path[1].Y); WriteStr(q.Tag);\r\n"
    "end.",
    // Takes names the shared unit declares but this script never calls.
    "var IntToStr: Integer; GetDifficulty: string;\r\n"
    "procedure HostDist(A: Integer); begin WriteInt(A); end;\r\n"
    "begin IntToStr := 4; GetDifficulty := 'x'; HostDist(IntToStr); end.",
    "type TMine = array of THostPoint; TKinds = array of TVarType;\r\n"
    "const vtLast = vtRecord; Twice = 2 * 21;\r\n"
    "var m: TMine; k: TKinds; c: TCell;\r\n"
    "begin SetArrayLength(m, 1); m[0].X := Twice; SetArrayLength(k, 1); k[0] := vtLast; c.Tag := 'c'; end.",
    // Errors: a shared constant, a shared type and a shared host function taken
    // as names after the script used them; an unknown name.
    "begin WriteInt(vtNull + 1); end. ",
    "procedure A; var n: Integer; begin n := StrToInt('5'); end;\r\nvar StrToInt: Integer;\r\nbegin A; end.",
    "type vtNull = Integer; begin end.",
    "var THostPoint: Integer; begin end.",
    "procedure P; begin Seen1('a'); end; begin P; end.",
    "begin HostWalk(1, 2); end.",
    "",
};

std::vector<std::string> Corpus() {
  std::vector<std::string> out(std::begin(kScripts), std::end(kScripts));
  for (std::string& text : compiler_test::FixtureScripts()) out.push_back(std::move(text));
  return out;
}

// What a new compiler gives the script with a handler that declares everything on this compile.
TOutcome Reference(const TScOnUses& Fresh, const std::string& Source) {
  TScPascalCompiler fresh;
  fresh.FOnUses = Fresh;
  return CompileWith(fresh, Source);
}

TEST(ScSharedDeclarations, EveryCompileEqualsOneThatDeclaresAnew) {
  const std::vector<std::string> corpus = Corpus();
  ASSERT_GE(corpus.size(), std::size(kScripts) + 20);
  std::vector<TOutcome> reference;
  int compiled = 0;
  for (const std::string& source : corpus) {
    reference.push_back(Reference(FreshWide, source));
    compiled += reference.back().Ok ? 1 : 0;
  }
  // The fixtures compile; the error rows do not.
  EXPECT_GE(compiled, 24);
  EXPECT_TRUE(reference[0].Ok) << reference[0];
  EXPECT_TRUE(reference[1].Ok) << reference[1];
  EXPECT_TRUE(reference[2].Ok) << reference[2];
  EXPECT_TRUE(reference[3].Ok) << reference[3];

  // One compiler compiles the corpus forwards, backwards, and each script twice in a row.
  TScPascalCompiler shared;
  shared.FOnUses = SharedWide;
  for (size_t i = 0; i < corpus.size(); ++i) EXPECT_EQ(CompileWith(shared, corpus[i]), reference[i]) << "forwards " << i;
  for (size_t i = corpus.size(); i-- > 0;) {
    EXPECT_EQ(CompileWith(shared, corpus[i]), reference[i]) << "backwards " << i;
    EXPECT_EQ(CompileWith(shared, corpus[i]), reference[i]) << "again " << i;
  }
  // A new compiler whose first compile makes the shared records.
  for (size_t i = 0; i < std::size(kScripts); ++i) {
    TScPascalCompiler first;
    first.FOnUses = SharedWide;
    EXPECT_EQ(CompileWith(first, corpus[i]), reference[i]) << "first compile " << i;
  }
}

// The host declarations change between compiles of one compiler (tests install
// other tables; a handler may add to a shared unit or ask for it late); each
// compile gives what a new compiler declaring anew gives, and nothing of one
// table or of a script's own declarations shows in a later compile.
TEST(ScSharedDeclarations, HostDeclarationsChangingBetweenCompiles) {
  struct THandlers {
    const char* Name;
    TScOnUses Shared;
    TScOnUses Fresh;
  };
  const THandlers handlers[] = {
      {"game", ScriptOnUses, FreshGame},
      {"wide", SharedWide, FreshWide},
      {"library", SharedLibrary, FreshLibrary},
      {"wide+seen", SharedWidePlusSeen, FreshWidePlusSeen},
      {"seen then wide", SeenThenWide, FreshSeenThenWide},
  };
  const int order[] = {0, 1, 0, 2, 3, 1, 4, 3, 2, 0, 4, 1};
  TScPascalCompiler c;
  int compiledOk = 0;
  for (int h : order) {
    c.FOnUses = handlers[h].Shared;
    for (const char* source : kScripts) {
      const TOutcome expected = Reference(handlers[h].Fresh, source);
      compiledOk += expected.Ok ? 1 : 0;
      EXPECT_EQ(CompileWith(c, source), expected) << handlers[h].Name << ":\n" << source;
    }
  }
  // The tables matter: the same scripts compile under some handlers and not under others.
  EXPECT_GT(compiledOk, 0);
  EXPECT_LT(compiledOk, static_cast<int>(std::size(order) * std::size(kScripts)));
}

int gDeclared = 0;
bool CountedDeclare(TScPascalCompiler* C) {
  ++gDeclared;
  return C->AddFunction("function Counted(A: Longint): Longint;") != nullptr;
}
const TScSharedUnit kCountedUnit{&CountedDeclare};
bool RefusingDeclare(TScPascalCompiler* C) {
  ++gDeclared;
  C->AddFunction("procedure Refused;");
  return false;
}
const TScSharedUnit kRefusingUnit{&RefusingDeclare};
// Leaves a message of its own: cannot be shared, so it declares on every compile.
bool ReportingDeclare(TScPascalCompiler* C) {
  ++gDeclared;
  C->MakeError("", ecCustomError, "from the host");
  return C->AddFunction("function Counted(A: Longint): Longint;") != nullptr;
}
const TScSharedUnit kReportingUnit{&ReportingDeclare};

TEST(ScSharedDeclarations, AUnitDeclaresOnceAndItsAnswerHoldsForEveryCompile) {
  TScPascalCompiler c;
  const char* source = "var n: Longint; begin n := Counted(2); end.";
  auto use = [&c](const TScSharedUnit& Unit) {
    c.FOnUses = [&Unit](TScPascalCompiler* C, const std::string&) { return C->UseSharedDeclarations(Unit); };
  };

  gDeclared = 0;
  use(kCountedUnit);
  std::string first;
  ASSERT_TRUE(c.Compile(source));
  ASSERT_TRUE(c.GetOutput(first));
  for (int i = 0; i < 4; ++i) {
    std::string again;
    ASSERT_TRUE(c.Compile(source));
    ASSERT_TRUE(c.GetOutput(again));
    EXPECT_EQ(again, first);
  }
  EXPECT_EQ(gDeclared, 1);

  // A refusing unit fails every compile without a message, and is asked once.
  gDeclared = 0;
  use(kRefusingUnit);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(c.Compile("begin end."));
    EXPECT_EQ(c.GetMsgCount(), 0u);
  }
  EXPECT_EQ(gDeclared, 1);

  // The compiler keeps one unit's records: coming back to a unit declares it again.
  gDeclared = 0;
  use(kCountedUnit);
  EXPECT_TRUE(c.Compile(source));
  EXPECT_TRUE(c.Compile(source));
  EXPECT_EQ(gDeclared, 1);

  // A unit that reports something declares on every compile, and its message is there every time.
  gDeclared = 0;
  use(kReportingUnit);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(c.Compile(source));
    ASSERT_EQ(c.GetMsgCount(), 1u);
    EXPECT_EQ(c.GetMsg(0)->Param, "from the host");
  }
  EXPECT_EQ(gDeclared, 3);
}

// A unit whose declarations throw half way while gThrowInUnit is set.
bool gThrowInUnit = false;
bool DeclareWideOrThrow(TScPascalCompiler* C) {
  if (gThrowInUnit) {
    RegisterStandardLibrary_C(C);
    throw std::bad_alloc();
  }
  return DeclareWide(C);
}
const TScSharedUnit kThrowingUnit{&DeclareWideOrThrow};

// An exception inside a compile (running out of memory above all) leaves the compiler
// as if the compile had never run: whatever was half made (the tables, the shared
// records, the shared types a script entered in its used list) is put right, and every
// compile after it equals one that declares anew. Running out of memory is a compile
// error of its own; any other exception goes on to the caller.
TEST(ScSharedDeclarations, AnExceptionInsideACompileLeavesTheCompilerInOrder) {
  const std::vector<std::string> corpus = Corpus();
  std::vector<TOutcome> reference;
  for (const std::string& source : corpus) reference.push_back(Reference(FreshWide, source));
  // The script that enters shared record, array and procedural types in its used list.
  const std::string& hostTypes = corpus[1];
  ASSERT_TRUE(reference[1].Ok) << reference[1];

  enum TWhere { kUsesBefore, kUsesAfter, kUnitHalfDeclared, kExportCheck };
  struct TRow {
    const char* Name;
    TWhere Where;
    bool OutOfMemory;  // std::bad_alloc; otherwise std::runtime_error
  } rows[] = {
      {"uses handler, before the shared unit", kUsesBefore, true},
      {"uses handler, after the shared unit", kUsesAfter, true},
      {"the shared unit, half declared", kUnitHalfDeclared, true},
      {"export check, after the types were entered", kExportCheck, true},
      {"uses handler, after the shared unit, another exception", kUsesAfter, false},
      {"export check, another exception", kExportCheck, false},
  };
  for (const TRow& row : rows) {
    for (bool sharedBefore : {false, true}) {
      SCOPED_TRACE(std::string(row.Name) + (sharedBefore ? ", shared records made before" : ", first compile"));
      TScPascalCompiler c;
      c.FOnUses = SharedWide;
      if (sharedBefore) {
        ASSERT_EQ(CompileWith(c, hostTypes), reference[1]);
      }
      auto fail = [&row]() {
        if (row.OutOfMemory) throw std::bad_alloc();
        throw std::runtime_error("from the host");
      };
      switch (row.Where) {
        case kUsesBefore:
          c.FOnUses = [&](TScPascalCompiler*, const std::string&) -> bool {
            fail();
            return false;
          };
          break;
        case kUsesAfter:
          c.FOnUses = [&](TScPascalCompiler* C, const std::string& Name) -> bool {
            SharedWide(C, Name);
            fail();
            return false;
          };
          break;
        case kUnitHalfDeclared:
          gThrowInUnit = true;
          c.FOnUses = [](TScPascalCompiler* C, const std::string&) { return C->UseSharedDeclarations(kThrowingUnit); };
          break;
        case kExportCheck:
          c.FOnExportCheck = [&](TScPascalCompiler*, TScProcedure*, const std::string&) -> bool {
            fail();
            return false;
          };
          break;
      }
      if (row.OutOfMemory) {
        EXPECT_FALSE(c.Compile(hostTypes));
        ASSERT_GE(c.GetMsgCount(), 1u);
        EXPECT_EQ(ScMessageToString(*c.GetMsg(c.GetMsgCount() - 1)), "[Error] : Out of memory");
        std::string output;
        EXPECT_FALSE(c.GetOutput(output));
      } else {
        EXPECT_THROW(c.Compile(hostTypes), std::runtime_error);
      }
      gThrowInUnit = false;
      c.FOnUses = SharedWide;
      c.FOnExportCheck = nullptr;
      for (size_t i = 0; i < std::size(kScripts); ++i) EXPECT_EQ(CompileWith(c, corpus[i]), reference[i]) << i;
      EXPECT_EQ(CompileWith(c, hostTypes), reference[1]) << "again";
    }
  }
}

}  // namespace
}  // namespace compiler_shared_declarations_test
