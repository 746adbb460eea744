// Benchmark of the script compiler (run by hand; built with -DENGINE_BENCH=ON).
// Compiles generated scripts of 10,000 to 200,000 lines (procedures with
// parameters, locals, assignments, IF, WHILE and standard-library calls, one
// global variable per procedure), an empty script and a small script, with the
// game's uses hook, and prints the time per compile, lines per second and the
// time per line. The same generated programs in Lua are handed to Lua 5.4's
// `load` by bench/lua/compile.lua (scripts/setup-bench.sh installs lua5.4).
// Times are processor time, the best of several rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/api/host_functions.h"
#include "script/compiler/compiler.h"
#include "script/compiler/tokenizer.h"

namespace {

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr int kLinesPerProc = 10;

// A script of about Lines lines: one global and one procedure per 10 lines.
std::string PascalSource(int Lines) {
  const int procs = Lines / kLinesPerProc;
  std::string s;
  s.reserve(static_cast<size_t>(Lines) * 40);
  for (int i = 0; i < procs; ++i) {
    const std::string n = std::to_string(i);
    s += "var G" + n + ": Integer;\n";
    s += "procedure P" + n + "(A: Integer; var S: string);\n";
    s += "var L, K: Integer;\n";
    s += "begin\n";
    s += "  L := A * 2 + G" + n + ";\n";
    s += "  if L > 10 then S := S + IntToStr(L) else S := 'x';\n";
    s += "  while L > 0 do L := L - 3;\n";
    s += "  K := Length(S) + L;\n";
    s += "  G" + n + " := K;\n";
    s += "end;\n";
  }
  s += "begin\nend.\n";
  return s;
}

// A script of about Lines lines in kLongProcs procedures of equal length, so
// each procedure's body grows with the script: the shape that shows costs
// growing with a procedure's length. Each procedure has a local per 20 lines of
// body and a label per 50, placed in the body with a backward goto to each, next
// to loops, IFs and library calls.
constexpr int kLongProcs = 20;
struct TLongShape {
  int body, locals, labels;
  explicit TLongShape(int Lines)
      : body(std::max(Lines / kLongProcs - 8, 50)), locals(body / 20), labels((body - 1) / 50 + 1) {}
};

std::string LongProcSource(int Lines) {
  const TLongShape k(Lines);
  std::string s;
  s.reserve(static_cast<size_t>(Lines) * 40);
  for (int i = 0; i < kLongProcs; ++i) {
    const std::string n = std::to_string(i);
    s += "var G" + n + ": Integer;\n";
    s += "procedure P" + n + "(A: Integer; var S: string);\n";
    s += "var L, K";
    for (int v = 0; v < k.locals; ++v) s += ", V" + std::to_string(v);
    s += ": Integer;\nlabel X0";
    for (int l = 1; l < k.labels; ++l) s += ", X" + std::to_string(l);
    s += ";\nbegin\n";
    for (int j = 0; j < k.body; ++j) {
      const std::string v = "V" + std::to_string(j % k.locals);
      const std::string label = "X" + std::to_string(j / 50);
      switch (j % 50 == 0 ? 9 : j % 50 == 25 ? 8 : j % 7) {
        case 9: s += label + ": L := A * 2 + G" + n + ";\n"; break;
        case 8: s += "  if L > 1000000 then goto " + label + ";\n"; break;
        case 0: s += "  L := A * 2 + G" + n + ";\n"; break;
        case 1: s += "  if L > 10 then S := S + IntToStr(L) else S := 'x';\n"; break;
        case 2: s += "  while L > 0 do L := L - 3;\n"; break;
        case 3: s += "  K := Length(S) + L;\n"; break;
        case 4: s += "  " + v + " := K + L;\n"; break;
        case 5: s += "  L := " + v + " - A;\n"; break;
        default: s += "  G" + n + " := K;\n"; break;
      }
    }
    s += "end;\n";
  }
  s += "begin\nend.\n";
  return s;
}

// The same in Lua, which allows 200 locals a function: the locals past 200 are
// the function's first 200 again.
std::string LongProcLuaSource(int Lines) {
  const TLongShape k(Lines);
  const int locals = std::min(k.locals, 190);
  std::string s;
  for (int i = 0; i < kLongProcs; ++i) {
    const std::string n = std::to_string(i);
    s += "G" + n + " = 0\n";
    s += "function P" + n + "(A, S)\n";
    s += "  local L, K = 0, 0\n";
    for (int v = 0; v < locals; ++v) s += "  local V" + std::to_string(v) + " = 0\n";
    for (int j = 0; j < k.body; ++j) {
      const std::string v = "V" + std::to_string(j % locals);
      const std::string label = "X" + std::to_string(j / 50);
      switch (j % 50 == 0 ? 9 : j % 50 == 25 ? 8 : j % 7) {
        case 9: s += "  ::" + label + ":: L = A * 2 + G" + n + "\n"; break;
        case 8: s += "  if L > 1000000 then goto " + label + " end\n"; break;
        case 0: s += "  L = A * 2 + G" + n + "\n"; break;
        case 1: s += "  if L > 10 then S = S .. tostring(L) else S = 'x' end\n"; break;
        case 2: s += "  while L > 0 do L = L - 3 end\n"; break;
        case 3: s += "  K = #S + L\n"; break;
        case 4: s += "  " + v + " = K + L\n"; break;
        case 5: s += "  L = " + v + " - A\n"; break;
        default: s += "  G" + n + " = K\n"; break;
      }
    }
    s += "  return S\n";
    s += "end\n";
  }
  return s;
}

int CountLines(const std::string& Source) {
  int n = 0;
  for (char c : Source) n += c == '\n';
  return n;
}

std::string LuaSource(int Lines) {
  const int procs = Lines / kLinesPerProc;
  std::string s;
  for (int i = 0; i < procs; ++i) {
    const std::string n = std::to_string(i);
    s += "G" + n + " = 0\n";
    s += "function P" + n + "(A, S)\n";
    s += "  local L, K\n";
    s += "  L = A * 2 + G" + n + "\n";
    s += "  if L > 10 then S = S .. tostring(L) else S = 'x' end\n";
    s += "  while L > 0 do L = L - 3 end\n";
    s += "  K = #S + L\n";
    s += "  G" + n + " = K\n";
    s += "  return S\n";
    s += "end\n";
  }
  return s;
}

// One assignment whose right side is a chain of Terms operands joined by + and -.
std::string ChainSource(int Terms) {
  std::string s = "var a, b, x: Integer;\nbegin\n  x := a";
  s.reserve(static_cast<size_t>(Terms) * 4 + 64);
  for (int i = 1; i < Terms; ++i) s += i % 2 != 0 ? " + b" : " - a";
  s += ";\nend.\n";
  return s;
}

const char* const kSmallSource = R"(
var
  Count: Integer;
  Name: string;

procedure OnClick(Held: string; Lens: string); export;
begin
  if Held = 'TOOL_KEY' then Count := Count + 1 else Name := Lens + '_view';
end;

begin
end.
)";

// Best time of one compile of Source, in seconds, over Rounds rounds of Reps compiles.
double TimeCompile(TScPascalCompiler& C, const std::string& Source, bool ExpectOk, int Rounds, int Reps) {
  double best = 1e30;
  for (int r = 0; r < Rounds; ++r) {
    const double t0 = CpuSeconds();
    for (int i = 0; i < Reps; ++i) {
      if (C.Compile(Source) != ExpectOk) {
        std::fprintf(stderr, "compile gave an unexpected result\n");
        std::exit(1);
      }
    }
    const double t = (CpuSeconds() - t0) / Reps;
    if (t < best) best = t;
  }
  return best;
}

// Milliseconds that Lua's load takes for the file, or a negative value when lua5.4 is missing.
double LuaLoadMs(const std::string& Source) {
  const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path() / "lua";
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "compile_bench_source.lua";
  std::ofstream(file) << Source;
  const std::string cmd = "cd '" + dir.string() + "' && lua5.4 compile.lua '" + file.string() + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  double ms = -1;
  if (std::fscanf(p, "%lf", &ms) != 1) ms = -1;
  pclose(p);
  std::filesystem::remove(file);
  return ms;
}

// The best of three tokenizations of the text with one parser, in seconds; negative when
// the text does not tokenize.
double BestTokenizeSeconds(TScPascalParser& Parser, const std::string& Source) {
  TScParserError error;
  double best = 1e30;
  for (int r = 0; r < 3; ++r) {
    const double t0 = CpuSeconds();
    if (!Parser.SetText(Source, error)) return -1;
    best = std::min(best, CpuSeconds() - t0);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  TScPascalCompiler c;
  c.FOnUses = ScriptOnUses;

  // "empty N": N compiles of the empty script; "small N": N compiles of the
  // small script; "chain N": one compile of a chain of N operands; "lines N":
  // one compile of the generated script of N lines; "long N": one compile of
  // the script of N lines in 20 long procedures; nothing else, for
  // instruction counts (valgrind --tool=callgrind).
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode == "file") {
    // "file PATH": the best of three compiles of a script file, for shapes of one's own.
    std::ifstream in(argv[2], std::ios::binary);
    const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool ok = c.Compile(src);
    const double t = TimeCompile(c, src, ok, 3, 1);
    std::printf("%s: %d lines, %s, %u messages, %.2f ms, %.0f lines/s\n", argv[2], CountLines(src),
                ok ? "compiled" : "not compiled", c.GetMsgCount(), t * 1e3, CountLines(src) / t);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "repeat") {
    // "repeat PATH N": N compiles of a script file, for a profiler.
    std::ifstream in(argv[2], std::ios::binary);
    const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int n = std::atoi(argv[3]);
    for (int i = 0; i < n; ++i) c.Compile(src);
    std::printf("%s: %d compiles, %u messages\n", argv[2], n, c.GetMsgCount());
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "print") {
    // "print lines N" / "print long N": writes the generated script to standard
    // output, to time the same text with "file PATH" in another build.
    const std::string shape = argv[2];
    const int n = std::atoi(argv[3]);
    const std::string src = shape == "long" ? LongProcSource(n) : shape == "chain" ? ChainSource(n) : PascalSource(n);
    std::fwrite(src.data(), 1, src.size(), stdout);
    return 0;
  }
  if (mode == "tokens") {
    // "tokens N": the tokenizer alone on the script of N lines in 20 long
    // procedures, three times with one parser; prints the best time.
    const std::string src = LongProcSource(std::atoi(argv[2]));
    TScPascalParser parser;
    const double best = BestTokenizeSeconds(parser, src);
    if (best < 0) return 1;
    std::printf("tokens %s: %u tokens, %d lines, %.2f ms\n", argv[2], parser.FTokens.Count(), CountLines(src),
                best * 1e3);
    return 0;
  }
  if (mode == "empty" || mode == "small" || mode == "chain" || mode == "lines" || mode == "long") {
    const int n = std::atoi(argv[2]);
    if (mode == "empty") {
      for (int i = 0; i < n; ++i) c.Compile("");
    } else if (mode == "small") {
      for (int i = 0; i < n; ++i) c.Compile(kSmallSource);
    } else if (mode == "chain") {
      c.Compile(ChainSource(n));
    } else if (mode == "long") {
      c.Compile(LongProcSource(n));
    } else {
      c.Compile(PascalSource(n));
    }
    std::printf("%s %d, %u messages\n", argv[1], n, c.GetMsgCount());
    for (uint32_t i = 0; i < c.GetMsgCount() && i < 3; ++i)
      std::printf("  type %d code %d at %u: %s\n", static_cast<int>(c.GetMsg(i)->MessageType), c.GetMsg(i)->Code,
                  c.GetMsg(i)->Position, c.GetMsg(i)->Param.c_str());
    return 0;
  }

  const double empty = TimeCompile(c, "", false, 5, 20000);
  const double small = TimeCompile(c, kSmallSource, true, 5, 20000);
  std::printf("empty script        %8.2f us per compile\n", empty * 1e6);
  std::printf("small script        %8.2f us per compile\n", small * 1e6);
  double firstTerm = 0;
  for (int terms : {1000, 2000, 4000, 8000}) {
    const double t = TimeCompile(c, ChainSource(terms), true, 3, 2);
    if (firstTerm == 0) firstTerm = t / terms;
    std::printf("chain of %5d operands %8.2f ms  (x%.2f of the 1,000-operand time per operand)\n", terms, t * 1e3,
                t / terms / firstTerm);
  }
  std::printf("%8s %10s %12s %12s %12s\n", "lines", "ms", "lines/s", "ns/line", "lua load ms");
  double first = 0;
  for (int lines : {10000, 50000, 100000, 200000}) {
    const std::string src = PascalSource(lines);
    const int actual = lines + 2;
    const double t = TimeCompile(c, src, true, 3, 1);
    const double perLine = t / actual;
    if (first == 0) first = perLine;
    const double lua = LuaLoadMs(LuaSource(lines));
    std::printf("%8d %10.2f %12.0f %12.1f %12.2f   (x%.2f of the 10,000-line time per line)\n", actual, t * 1e3,
                actual / t, perLine * 1e9, lua, perLine / first);
  }
  // The tokenizer alone on the long procedures: its time per line must not grow either.
  double firstTokens = 0;
  for (int lines : {10000, 200000}) {
    const std::string src = LongProcSource(lines);
    TScPascalParser parser;
    const double best = BestTokenizeSeconds(parser, src);
    if (best < 0) return 1;
    const double perLine = best / CountLines(src);
    if (firstTokens == 0) firstTokens = perLine;
    std::printf("tokenizer, %6d lines in 20 procedures: %8.2f ms (x%.2f of the 10,000-line time per line)\n",
                CountLines(src), best * 1e3, perLine / firstTokens);
  }
  std::printf("20 long procedures\n%8s %10s %12s %12s %12s\n", "lines", "ms", "lines/s", "ns/line", "lua load ms");
  first = 0;
  for (int lines : {10000, 50000, 100000, 200000}) {
    const std::string src = LongProcSource(lines);
    const int actual = CountLines(src);
    const double t = TimeCompile(c, src, true, 3, 1);
    const double perLine = t / actual;
    if (first == 0) first = perLine;
    const double lua = LuaLoadMs(LongProcLuaSource(lines));
    std::printf("%8d %10.2f %12.0f %12.1f %12.2f   (x%.2f of the 10,000-line time per line)\n", actual, t * 1e3,
                actual / t, perLine * 1e9, lua, perLine / first);
  }
  return 0;
}
