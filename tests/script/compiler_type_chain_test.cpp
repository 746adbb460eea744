// Long chains of named types, each naming the one before: a record whose only
// field is the previous type, an array of it, a procedural type taking it, or
// the three kinds in turn. A script from content can make such a chain as long
// as its text; the compiler enters every type of it in its used list (the types
// a type names first) without running out of stack, and the machine makes,
// copies and frees variables of the last type in both of its loops.
#include <gtest/gtest.h>

#include <string>

#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"
#include "vm_snapshot.h"

namespace compiler_type_chain_test {
namespace {

int gLines = 0;
void CountLine(TScExec*) { ++gLines; }

std::string Repeat(const std::string& S, int N) {
  std::string r;
  r.reserve(S.size() * static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) r += S;
  return r;
}

std::string T(int K) { return "T" + std::to_string(K); }

struct Chain {
  const char* what;
  // The declaration of link K > 0, which names link K - 1.
  std::string (*link)(int K);
  // What the main block does with X and Y, variables of the last link N - 1.
  std::string (*body)(int N);
  // The globals at the end, as vm_snapshot writes them (nullptr: not checked).
  const char* globals;
  // The chain long enough for the stack (the kinds alone are short: the last
  // chain walks all three kinds as far).
  int links;
};

const Chain kChains[] = {
    {"records",
     [](int k) { return T(k) + " = record a: " + T(k - 1) + "; end;\n"; },
     [](int n) { return "  X" + Repeat(".a", n) + " := 7;\n  Y := X;\n  Y" + Repeat(".a", n) + " := Y" +
                        Repeat(".a", n) + " + 1;\n"; },
     "| [7/0 ] [8/0 ]", 100000},
    {"arrays",
     [](int k) { return T(k) + " = array of " + T(k - 1) + ";\n"; },
     [](int) { return std::string("  SetArrayLength(X, 3);\n  Y := X;\n  SetArrayLength(X, 0);\n"); },
     "| [] [[] [] [] ]", 3},
    {"procedural types",
     [](int k) { return T(k) + " = procedure(A: " + T(k - 1) + ");\n"; },
     [](int) { return std::string("  X := Y;\n"); },
     nullptr, 3},
    {"records, arrays and procedural types in turn",
     [](int k) {
       switch (k % 3) {
         case 0: return T(k) + " = record a: Integer; b: " + T(k - 1) + "; end;\n";
         case 1: return T(k) + " = array of " + T(k - 1) + ";\n";
         default: return T(k) + " = procedure(A: " + T(k - 1) + "; var B: " + T(k - 1) + ");\n";
       }
     },
     [](int) { return std::string("  X := Y;\n"); },
     nullptr, 100000},
};

std::string Source(const Chain& C, int N) {
  std::string s = "type\n  T0 = record a: Integer; end;\n";
  s.reserve(static_cast<size_t>(N) * 48);
  for (int k = 1; k < N; ++k) s += "  " + C.link(k);
  s += "var\n  X, Y: " + T(N - 1) + ";\nbegin\n" + C.body(N) + "end.\n";
  return s;
}

// The main block in the byte loop alone and in the step loop (its block
// decoded at its first use), each run's end as text; globals kept.
std::string RunMain(const std::string& Data, bool Bytes) {
  TScExec exec;
  RegisterStandardLibrary_R(&exec);
  exec.FOnRunLine = Bytes ? CountLine : nullptr;
  exec.DecodeAfterUses = 1;
  exec.FCallCleanup = false;
  EXPECT_TRUE(exec.LoadData(Data)) << TScErrorToString(exec.ExceptionCode(), exec.ExceptionString());
  exec.RunScript();
  EXPECT_EQ(exec.ExceptionCode(), ErNoError) << TScErrorToString(exec.ExceptionCode(), exec.ExceptionString());
  std::string out = vm_snapshot::Snapshot(exec);
  exec.Clear();
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);
  return out;
}

// A chain of 100,000 records, and one of the three kinds in turn, compiles
// into a container that loads and runs the same in both loops; a short chain
// of each kind too.
TEST(ScTypeChains, LongChainsOfNamedTypesCompileAndRun) {
  for (const Chain& chain : kChains) {
    for (int links : {3, chain.links}) {
      SCOPED_TRACE(std::string(chain.what) + " x" + std::to_string(links));
      TScPascalCompiler c;
      c.FOnUses = [](TScPascalCompiler* C, const std::string&) { return RegisterStandardLibrary_C(C); };
      const bool ok = c.Compile(Source(chain, links));
      std::string data;
      ASSERT_TRUE(ok && c.GetOutput(data)) << (c.GetMsgCount() > 0 ? c.GetMsg(0)->Param : std::string());
      const std::string bytes = RunMain(data, true);
      EXPECT_EQ(RunMain(data, false), bytes);
      if (chain.globals != nullptr) {
        EXPECT_NE(bytes.find(chain.globals), std::string::npos) << bytes;
      }
    }
  }
}

}  // namespace
}  // namespace compiler_type_chain_test
