// Benchmark of the script library's costly routines (run by hand; built with
// -DENGINE_BENCH=ON):
// - Pos on "aaa...ab" texts of the sizes given (default 64 KB to 16 MB), for a
//   pattern of half the text's length ending in "b", where a search that
//   compares the pattern anew at every place takes length times length;
// - how long a script that loops on one costly routine, or on one of the
//   executer's own costly works (long texts and large values copied, joined,
//   compared or made), runs under the game's instruction budget before the
//   budget stops it.
// - how long a loop comparing a text with a long folded text constant runs
//   under the same budget, in the step loop and in the byte loop (an observer
//   set), for constants of 2^k characters (default k = 16, 20, 24: 64 KiB, 1 MiB,
//   16 MiB).
// Times are wall-clock, the best of three runs (the constant loops: one run).
// With "pos" only the searches run (a build whose routines are not charged
// never ends the loops); with "consts" only the constant loops.
//   bench_script_work_bench [pos] [text sizes...]
//   bench_script_work_bench consts [k...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"

namespace {

std::string Compile(const std::string& Source) {
  TScPascalCompiler c;
  c.FOnUses = [](TScPascalCompiler* C, const std::string&) { return RegisterStandardLibrary_C(C); };
  std::string out;
  if (!c.Compile(Source) || !c.GetOutput(out)) {
    std::fprintf(stderr, "does not compile: %s\n", Source.c_str());
    std::exit(1);
  }
  return out;
}

// Best of Runs runs of the main block; Exec keeps the last run's globals.
double Run(TScExec& Exec, const std::string& Container, int Runs = 3) {
  double best = 1e30;
  for (int r = 0; r < Runs; ++r) {
    Exec.LoadData(Container);
    const auto t0 = std::chrono::steady_clock::now();
    Exec.RunScript();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void Observe(TScExec*) {}

// `if s = C` in a loop under the game's budget, C a folded constant of 2^K
// characters (each constant of the chain the one before joined to itself), s
// of 300 characters and of one, in the step loop and in the byte loop.
void ConstantLoops(const std::vector<long>& Powers) {
  TScExec exec;
  RegisterStandardLibrary_R(&exec);
  exec.FCallCleanup = false;
  std::printf("A loop comparing a text with a folded text constant under the budget of %llu instructions\n",
              static_cast<unsigned long long>(exec.MaxInstructions));
  for (long k : Powers) {
    std::string chain = "const C0 = 'x';\n";
    for (long i = 1; i <= k; ++i)
      chain += "C" + std::to_string(i) + " = C" + std::to_string(i - 1) + " + C" + std::to_string(i - 1) + ";\n";
    for (int length : {300, 1}) {
      const std::string source = chain + "var n, p: Integer; s: string;\nbegin s := StringOfChar('a', " +
                                 std::to_string(length) + "); while n >= 0 do begin if s = C" + std::to_string(k) +
                                 " then p := p + 1; n := n + 1; end; end.";
      const std::string container = Compile(source);
      for (bool bytes : {false, true}) {
        exec.FOnRunLine = bytes ? Observe : nullptr;
        const double t = Run(exec, container, 1);
        std::printf("  s of %3d = C of %9ld characters, %-10s %8.3f s, %d rounds, %s\n", length, 1L << k,
                    bytes ? "byte loop:" : "step loop:", t, exec.GetGlobalVar(0)->ts32,
                    exec.ExceptionCode() == ErNoError ? "no error" : exec.ExceptionString().c_str());
      }
      exec.FOnRunLine = nullptr;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  bool loopsToo = true;
  if (argc > 1 && std::string(argv[1]) == "consts") {
    std::vector<long> powers;
    for (int i = 2; i < argc; ++i) powers.push_back(std::atol(argv[i]));
    if (powers.empty()) powers = {16, 20, 24};
    ConstantLoops(powers);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "pos") loopsToo = false;
    else sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {65536, 262144, 1048576, 4194304, 16777000};
  TScExec exec;
  RegisterStandardLibrary_R(&exec);
  exec.FCallCleanup = false;
  std::printf("Pos on 'aaa...ab', pattern half as long (text built by the script, included)\n");
  for (long n : sizes) {
    const std::string k = Compile("var p: Integer; s, t: string; begin s := StringOfChar('a', " + std::to_string(n) +
                                  ") + 'b'; t := StringOfChar('a', " + std::to_string(n / 2) +
                                  ") + 'b'; p := Pos(t, s); end.");
    const double s = Run(exec, k);
    std::printf("  %9ld characters: %9.4f s (found at %d)\n", n, s, exec.GetGlobalVar(0)->ts32);
  }
  if (!loopsToo) return 0;
  struct Loop {
    const char* what;
    const char* setup;
    const char* body;
  };
  const Loop loops[] = {
      {"SetArrayLength to 1,000,000 and back", "", "SetArrayLength(a, 1000000); SetArrayLength(a, 0);"},
      {"Pos, 4 MB 'aaa...ab'", "s := StringOfChar('a', 4194304) + 'b'; t := StringOfChar('a', 2097152) + 'b';",
       "p := Pos(t, s);"},
      {"Copy of 16 MB", "s := StringOfChar('a', 16000000);", "t := Copy(s, 1, 16000000);"},
      {"Uppercase of 16 MB", "s := StringOfChar('a', 16000000);", "t := Uppercase(s);"},
      {"Trim of 16 MB of spaces", "s := StringOfChar(' ', 16000000) + '1';", "t := Trim(s);"},
  };
  std::printf("A loop on one routine under the budget of %llu instructions\n",
              static_cast<unsigned long long>(exec.MaxInstructions));
  const std::string globals = "var n, p: Integer; a: array of Integer; s, t: string;\n";
  auto runLoop = [&](const char* What, const std::string& Decls, const char* Setup, const char* Body) {
    const std::string k =
        Compile(globals + Decls + "begin " + Setup + " while n >= 0 do begin " + Body + " n := n + 1; end; end.");
    const double s = Run(exec, k);
    std::printf("  %-44s %7.3f s, %d rounds, %s\n", What, s, exec.GetGlobalVar(0)->ts32,
                exec.ExceptionCode() == ErNoError ? "no error" : exec.ExceptionString().c_str());
  };
  for (const Loop& l : loops) runLoop(l.what, "", l.setup, l.body);
  // The executer's own work (a build that does not charge it never ends these
  // loops). R<k>: a chain of record types, 2^(k+1) leaf fields.
  std::string chain = "type R0 = record a: Integer; b: Integer; end;\n";
  for (int k = 1; k <= 18; ++k) {
    const std::string prev = "R" + std::to_string(k - 1);
    chain += "R" + std::to_string(k) + " = record a: " + prev + "; b: " + prev + "; end;\n";
  }
  std::printf("A loop on the executer's own work under the same budget\n");
  runLoop("t := s, 16 MB", "", "s := StringOfChar('a', 16000000);", "t := s;");
  runLoop("t := s + s, 2 x 8 MB", "", "s := StringOfChar('a', 8000000);", "t := s + s;");
  runLoop("s = t and s < t, equal 16 MB", "", "s := StringOfChar('a', 16000000); t := s + '';",
          "if s = t then p := p + 1; if s < t then p := p + 1;");
  runLoop("Length(s), 16 MB by value", "", "s := StringOfChar('a', 16000000);", "p := p + Length(s);");
  runLoop("h := g; h := e, 1,000,000 + 1,000 cells", "var g, e, h: array of Integer;\n",
          "SetArrayLength(g, 1000000); SetArrayLength(e, 1000);", "h := g; h := e;");
  runLoop("P(g), 1,000,000 cells by value",
          "type TA = array of Integer;\nvar g: TA;\nprocedure PassArray(x: TA);\nbegin\nend;\n",
          "SetArrayLength(g, 1000000);", "PassArray(g);");
  runLoop("a local record of 524,288 cells", chain + "procedure Q;\nvar r: R18;\nbegin\nend;\n", "", "Q;");
  runLoop("SetArrayLength, 320 records of 4,096 cells", chain + "var ra: array of R11;\n", "",
          "SetArrayLength(ra, 320); SetArrayLength(ra, 0);");
  runLoop("SetArrayLength, 1 record of 524,288 cells", chain + "var ra: array of R18;\n", "",
          "SetArrayLength(ra, 1); SetArrayLength(ra, 0);");
  ConstantLoops({16, 20, 24});
  return 0;
}
