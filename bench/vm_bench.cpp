// Benchmark of the script virtual machine against Lua 5.4 (run by hand; built with
// -DENGINE_BENCH=ON). Each task is a Pascal-dialect script compiled by the
// script compiler, the way scenes get their containers:
//   event      load-and-run cycle of a small event procedure (100000 cycles)
//   loop       a 10-million-step integer loop
//   recursion  recursive calls: fib(30)
//   strings    20000 texts of 100 characters built by 50 appends each
//   nested     two nested integer loops (3000 x 3000) with an IF in the body
//   bubble     bubble sort of 3000 integers in an array
//   records    an array of 500 records, fields updated 2000 times over
//   real       a WHILE loop of Double arithmetic (3 million rounds)
//   varparams  a million calls of a procedure with VAR parameters
//   strbuild   200000 texts built with IntToStr, searched with Pos, cut with Copy
//   callmany   a million calls with three VAR and three value parameters
//   recdouble  an array of 1000 records of Double fields, moved 1000 steps
//   lookup     20000 keys made by concatenation, found by linear search among 100
//   calls      a million rounds calling a function and two procedures with
//              value and VAR parameters
//   nestedproc the nested loops with their variables local to a procedure
//   recordsproc the records task with its array and counters local to a procedure
// and the same tasks in bench/lua/*.lua run by the lua5.4 interpreter
// (scripts/setup-bench.sh installs it). Times are processor time; the two sides
// take five turns, task by task, one run each per turn, and the best and the
// median turn of each side are printed with their ratios, so that a shared
// machine's slow spells hit both sides alike. Each task's check value is
// compared with its twin's.
// "vm_bench dump" prints the compiled code of every task instead; "vm_bench only
// loop,real" times only the tasks listed, "vm_bench one TASK" runs one task once
// (for callgrind).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "script/bytecode/container.h"
#include "script/bytecode/instruction.h"
#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"

namespace {

const char* const kEventSource = R"(
var
  Count, Visits, Flags: Integer;
  Name, LastPath: string;

procedure OnClick(Held: string; Lens: string); export;
begin
  if Held = 'TOOL_KEY' then PlaySound('unlock') else ShowTip('locked');
end;

procedure OnMouseOver(Held: string; Lens: string); export;
begin
  if Held <> 'TOOL_KEY' then Count := Count + 1;
  if Lens <> '' then Name := Lens + '_view';
  Visits := Visits + 1;
  if GetItemKeyword('door') >= 0 then SetItemVisible('door', True);
end;

procedure OnPathEnd(Path: string); export;
begin
  LastPath := Path;
  Flags := Flags + 1;
end;

begin
end.
)";

const char* const kLoopSource = R"(
var
  i, s: Integer;
begin
  s := 0;
  for i := 1 to 10000000 do
    s := s + i;
end.
)";

const char* const kFibSource = R"(
var
  r: Integer;

function Fib(N: Integer): Integer;
begin
  if N < 2 then
    Result := N
  else
    Result := Fib(N - 1) + Fib(N - 2);
end;

begin
  r := Fib(30);
end.
)";

const char* const kStringSource = R"(
var
  i, k: Integer;
  s: string;
begin
  for i := 1 to 20000 do
  begin
    s := '';
    for k := 1 to 50 do
      s := s + 'ab';
  end;
end.
)";

// The shapes of everyday scene code, each with its twin in bench/lua/.
const char* const kNestedSource = R"(
var
  i, j, s: Integer;
begin
  s := 0;
  for i := 1 to 3000 do
    for j := 1 to 3000 do
      if (i + j) mod 3 = 0 then s := s + 3 else s := s - 1;
end.
)";

const char* const kBubbleSource = R"(
var
  a: array of Integer;
  i, j, t, n, seed: Integer;
begin
  n := 3000;
  SetArrayLength(a, n);
  seed := 12345;
  for i := 0 to n - 1 do
  begin
    seed := (seed * 1103515245 + 12345) and $7FFFFFFF;
    a[i] := seed mod 100000;
  end;
  for i := 0 to n - 2 do
    for j := 0 to n - 2 - i do
      if a[j] > a[j + 1] then
      begin
        t := a[j];
        a[j] := a[j + 1];
        a[j + 1] := t;
      end;
end.
)";

const char* const kRecordsSource = R"(
type
  TBall = record
    X: Integer;
    Y: Integer;
    VX: Integer;
    VY: Integer;
  end;
var
  balls: array of TBall;
  i, k, sum: Integer;
begin
  SetArrayLength(balls, 500);
  for i := 0 to 499 do
  begin
    balls[i].X := i;
    balls[i].Y := 2 * i;
    balls[i].VX := 1 + i mod 3;
    balls[i].VY := 2 - i mod 5;
  end;
  for k := 1 to 2000 do
    for i := 0 to 499 do
    begin
      balls[i].X := balls[i].X + balls[i].VX;
      balls[i].Y := balls[i].Y + balls[i].VY;
      if balls[i].X > 1000 then balls[i].VX := -3;
      if balls[i].X < 0 then balls[i].VX := 3;
    end;
  sum := 0;
  for i := 0 to 499 do sum := sum + balls[i].X + balls[i].Y;
end.
)";

const char* const kRealSource = R"(
var
  x, y, t, dt: Double;
begin
  x := 1.0;
  y := 0.0;
  t := 0.0;
  dt := 0.001;
  while t < 3000.0 do
  begin
    x := x + y * dt;
    y := y - x * dt;
    t := t + dt;
  end;
end.
)";

const char* const kVarParamsSource = R"(
var
  a, b, i: Integer;

procedure Step(var X: Integer; var Y: Integer; D: Integer);
begin
  X := X + D;
  Y := X - Y;
end;

begin
  a := 0;
  b := 0;
  for i := 1 to 1000000 do
    Step(a, b, 1);
end.
)";

// Calls with three VAR and three value parameters.
const char* const kCallManySource = R"(
var
  a, b, c, i, res: Integer;

procedure Mix(var X: Integer; var Y: Integer; var Z: Integer; P: Integer; Q: Integer; R: Integer);
begin
  X := (X + P) mod 1000;
  Y := (Y + Q + X) mod 1000;
  Z := (Z + R + Y) mod 1000;
end;

begin
  a := 0;
  b := 0;
  c := 0;
  for i := 1 to 1000000 do
    Mix(a, b, c, i mod 7, 2, 1);
  res := a + b + c;
end.
)";

// An array of 1,000 records of Double fields, moved 1,000 steps.
const char* const kRecDoubleSource = R"(
type
  TBody = record
    X: Double;
    Y: Double;
    VX: Double;
    VY: Double;
  end;
var
  bodies: array of TBody;
  i, k: Integer;
  sum: Double;
begin
  SetArrayLength(bodies, 1000);
  for i := 0 to 999 do
  begin
    bodies[i].X := i;
    bodies[i].Y := i * 0.5;
    bodies[i].VX := 1.5;
    bodies[i].VY := -0.25;
  end;
  for k := 1 to 1000 do
    for i := 0 to 999 do
    begin
      bodies[i].X := bodies[i].X + bodies[i].VX * 0.01;
      bodies[i].Y := bodies[i].Y + bodies[i].VY * 0.01;
      bodies[i].VY := bodies[i].VY - 0.001;
    end;
  sum := 0;
  for i := 0 to 999 do sum := sum + bodies[i].X + bodies[i].Y;
end.
)";

// Keys made by concatenation, looked up by linear search among 100 names.
const char* const kLookupSource = R"(
var
  keys: array of string;
  vals: array of Integer;
  i, k, j, found, total: Integer;
  key: string;
begin
  SetArrayLength(keys, 100);
  SetArrayLength(vals, 100);
  for i := 0 to 99 do
  begin
    keys[i] := 'item_' + IntToStr(i);
    vals[i] := i * 3;
  end;
  total := 0;
  for k := 1 to 20000 do
  begin
    key := 'item_' + IntToStr(k mod 100);
    found := -1;
    j := 0;
    while (found < 0) and (j < 100) do
    begin
      if keys[j] = key then found := j;
      j := j + 1;
    end;
    if found >= 0 then total := total + vals[found];
  end;
end.
)";

const char* const kStrBuildSource = R"(
var
  i, k, total: Integer;
  s, t: string;
begin
  total := 0;
  for i := 1 to 200000 do
  begin
    s := 'item' + IntToStr(i) + '_x';
    k := Pos('_', s);
    t := Copy(s, 1, k - 1);
    total := total + Length(t);
  end;
end.
)";

// A loop calling a small function and two small procedures with value and VAR
// parameters.
const char* const kCallsSource = R"(
var
  total, a, b, i, res: Integer;

function Add(X: Integer; Y: Integer): Integer;
begin
  Result := X + Y;
end;

procedure Bump(var X: Integer; D: Integer);
begin
  X := X + D;
end;

procedure Swap(var X: Integer; var Y: Integer);
var
  T: Integer;
begin
  T := X;
  X := Y;
  Y := T;
end;

begin
  total := 0;
  a := 1;
  b := 2;
  for i := 1 to 1000000 do
  begin
    total := Add(total, i) mod 1000;
    Bump(a, i mod 3);
    Swap(a, b);
  end;
  res := total + a + b;
end.
)";

// The nested loops with their variables local to a procedure.
const char* const kNestedProcSource = R"(
var
  res: Integer;

function Run: Integer;
var
  i, j, s: Integer;
begin
  s := 0;
  for i := 1 to 3000 do
    for j := 1 to 3000 do
      if (i + j) mod 3 = 0 then s := s + 3 else s := s - 1;
  Result := s;
end;

begin
  res := Run;
end.
)";

// The records task with the array and the counters local to a procedure.
const char* const kRecordsProcSource = R"(
type
  TBall = record
    X: Integer;
    Y: Integer;
    VX: Integer;
    VY: Integer;
  end;
var
  res: Integer;

function Run: Integer;
var
  balls: array of TBall;
  i, k, sum: Integer;
begin
  SetArrayLength(balls, 500);
  for i := 0 to 499 do
  begin
    balls[i].X := i;
    balls[i].Y := 2 * i;
    balls[i].VX := 1 + i mod 3;
    balls[i].VY := 2 - i mod 5;
  end;
  for k := 1 to 2000 do
    for i := 0 to 499 do
    begin
      balls[i].X := balls[i].X + balls[i].VX;
      balls[i].Y := balls[i].Y + balls[i].VY;
      if balls[i].X > 1000 then balls[i].VX := -3;
      if balls[i].X < 0 then balls[i].VX := 3;
    end;
  sum := 0;
  for i := 0 to 499 do sum := sum + balls[i].X + balls[i].Y;
  Result := sum;
end;

begin
  res := Run;
end.
)";

bool DeclareHost(TScPascalCompiler* C, const std::string&) {
  RegisterStandardLibrary_C(C);
  C->AddFunction("procedure PlaySound(Name: string);");
  C->AddFunction("procedure ShowTip(Text: string);");
  C->AddFunction("function GetItemKeyword(Name: string): Integer;");
  C->AddFunction("procedure SetItemVisible(Name: string; Visible: Boolean);");
  return true;
}

std::string Compile(const char* What, const char* Source) {
  TScPascalCompiler c;
  c.FOnUses = DeclareHost;
  std::string out;
  if (!c.Compile(Source) || !c.GetOutput(out)) {
    std::fprintf(stderr, "%s: compile failed\n", What);
    for (uint32_t i = 0; i < c.GetMsgCount(); ++i) {
      const TScPascalCompilerMessage* m = c.GetMsg(i);
      std::fprintf(stderr, "  message %d '%s' at %u\n", m->Code, m->Param.c_str(), m->Position);
    }
    std::exit(1);
  }
  return out;
}

void Dump(const char* What, const std::string& Data) {
  TScContainer c;
  TScLoadError err;
  if (!ScReadContainer(Data, c, err)) {
    std::printf("%s: unreadable\n", What);
    return;
  }
  std::vector<uint8_t> bases;
  for (const TScContainerType& t : c.Types) bases.push_back(t.BaseType);
  for (size_t i = 0; i < c.Procs.size(); ++i) {
    if (c.Procs[i].IsHost()) continue;
    std::printf("== %s proc %zu %s\n%s", What, i, c.Procs[i].Name.c_str(),
                ScDisassemble(c.Procs[i].Code, bases.data(), static_cast<uint32_t>(bases.size())).c_str());
  }
}

bool NoOp(TScExec*, TScProcRec*, TScVariantList&, TScVariantList&) { return true; }
// GETITEMKEYWORD: the result cell is the top of the stack.
bool KeywordProc(TScExec*, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  Stack.back()->ts32 = 3;
  return true;
}

// Processor time of this process in milliseconds: the Lua scripts measure with
// os.clock(), the same clock, so both sides ignore the time other programs of a
// shared machine take.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double Best(int rounds, const std::function<void()>& task) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = CpuMs();
    task();
    const double ms = CpuMs() - t0;
    if (ms < best) best = ms;
  }
  return best;
}

void Check(TScExec& exec, const char* what) {
  if (exec.ExceptionCode() != ErNoError) {
    std::fprintf(stderr, "%s: %s at %d:%d\n", what,
                 TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()).c_str(), exec.ExceptionProcNo(),
                 exec.ExceptionPos());
    std::exit(1);
  }
}

// Runs bench/lua/<name>.lua for Rounds rounds and reads the best time and the
// check value it prints.
double LuaMs(const std::string& name, int Rounds, std::string& CheckOut) {
  std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "lua" / (name + ".lua");
  std::string cmd = "lua5.4 '" + script.string() + "' " + std::to_string(Rounds);
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  char line[256] = "";
  const bool read = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  double ms = -1;
  int used = 0;
  if (!read || std::sscanf(line, "%lf %n", &ms, &used) < 1) return -1;
  CheckOut = line + used;
  while (!CheckOut.empty() && (CheckOut.back() == '\n' || CheckOut.back() == ' ')) CheckOut.pop_back();
  return ms;
}

// Whether the VM's check value is its twin's: an integer of Lua's compared as
// the VM's 32-bit Integer holds it (the loop task's sum wraps around).
bool SameCheck(const std::string& Vm, const std::string& Lua) {
  if (Vm == Lua) return true;
  char* end = nullptr;
  const long long v = std::strtoll(Lua.c_str(), &end, 10);
  if (Lua.empty() || *end != '\0') return false;
  return Vm == std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

double Min(const std::vector<double>& v) { return v.empty() ? -1 : *std::min_element(v.begin(), v.end()); }

// The value of a task's check variable as the Lua twin prints it.
std::string CheckText(const TScVariant* v) {
  char buf[64];
  switch (v->FType->BaseType) {
    case btString: return std::to_string(v->tstring.size());
    case btDouble: std::snprintf(buf, sizeof buf, "%.6f", v->tdouble); return buf;
    case btArray: {
      // A sorted array: its first and last element.
      if (v->tArray == nullptr) return "empty";
      return std::to_string(v->tArray->Items.front()->ts32) + " " + std::to_string(v->tArray->Items.back()->ts32);
    }
    default: return std::to_string(v->ts32);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The tasks that run a main block; each checks one global after its run.
  struct MainTask {
    const char* name;
    const char* source;
    uint32_t checkVar;
  };
  const MainTask mainTasks[] = {
      {"loop", kLoopSource, 1},          {"recursion", kFibSource, 0},    {"strings", kStringSource, 2},
      {"nested", kNestedSource, 2},      {"bubble", kBubbleSource, 0},    {"records", kRecordsSource, 3},
      {"real", kRealSource, 0},          {"varparams", kVarParamsSource, 1}, {"strbuild", kStrBuildSource, 2},
      {"callmany", kCallManySource, 4},  {"recdouble", kRecDoubleSource, 3}, {"lookup", kLookupSource, 6},
      {"calls", kCallsSource, 4},        {"nestedproc", kNestedProcSource, 0}, {"recordsproc", kRecordsProcSource, 0},
  };
  const std::string event = Compile("event", kEventSource);
  std::vector<std::string> compiled;
  for (const MainTask& t : mainTasks) compiled.push_back(Compile(t.name, t.source));
  const bool vmOnly = argc > 1 && std::strcmp(argv[1], "vm") == 0;
  // "one TASK": only that task, once (for callgrind).
  const char* only = argc > 2 && std::strcmp(argv[1], "one") == 0 ? argv[2] : nullptr;
  const int rounds = only != nullptr ? 1 : 5;
  // "only TASK,TASK,...": those tasks, timed as usual (VM and Lua, five turns).
  const std::string some = argc > 2 && std::strcmp(argv[1], "only") == 0 ? "," + std::string(argv[2]) + "," : "";
  auto want = [&](const char* name) {
    if (!some.empty()) return some.find("," + std::string(name) + ",") != std::string::npos;
    return only == nullptr || std::strcmp(only, name) == 0;
  };
  if (argc > 1 && std::strcmp(argv[1], "dump") == 0) {
    Dump("event", event);
    for (size_t i = 0; i < compiled.size(); ++i) Dump(mainTasks[i].name, compiled[i]);
    return 0;
  }

  TScExec exec;
  exec.MaxInstructions = UINT64_MAX;  // the loop tasks run far more than one event's budget
  RegisterStandardLibrary_R(&exec);
  exec.RegisterFunctionName("PLAYSOUND", NoOp, nullptr, nullptr);
  exec.RegisterFunctionName("SHOWTIP", NoOp, nullptr, nullptr);
  exec.RegisterFunctionName("GETITEMKEYWORD", KeywordProc, nullptr, nullptr);
  exec.RegisterFunctionName("SETITEMVISIBLE", NoOp, nullptr, nullptr);

  struct Row {
    const char* name;
    std::function<double()> vm;
    std::function<std::string()> check;  // the VM's check value; empty where Lua's twin counts otherwise
    std::vector<double> vmMs, luaMs;
    std::string vmCheck, luaCheck;
  };
  std::vector<Row> rows;

  if (want("event")) {
    rows.push_back({"event",
                    [&] {
                      exec.FCallCleanup = true;
                      return Best(rounds, [&] {
                        for (int n = 0; n < 100000; ++n) {
                          exec.LoadData(event);
                          TScTypeRec* text = exec.FindType2(btString);
                          TScVariant* held = CreateVariant(exec.Pool(), text);
                          TScVariant* lens = CreateVariant(exec.Pool(), text);
                          held->tstring = "TOOL_KEY";
                          lens->tstring = "normal";
                          // Parameters listed from the last to the first.
                          exec.RunProc({lens, held}, exec.GetProc("ONMOUSEOVER"));
                          DisposeVariant(exec.Pool(), held);
                          DisposeVariant(exec.Pool(), lens);
                        }
                      });
                    },
                    [&] {
                      Check(exec, "event");
                      std::printf("event check: visits %d name %s\n", exec.GetGlobalVar(1)->ts32,
                                  exec.GetGlobalVar(3)->tstring.c_str());
                      return std::string();
                    },
                    {},
                    {},
                    {},
                    {}});
  }
  // The other tasks read their globals after the run, so they are not reset.
  for (size_t i = 0; i < compiled.size(); ++i) {
    const MainTask& t = mainTasks[i];
    if (!want(t.name)) continue;
    const std::string& data = compiled[i];
    rows.push_back({t.name,
                    [&exec, &data, rounds] {
                      exec.FCallCleanup = false;
                      return Best(rounds, [&] {
                        exec.LoadData(data);
                        exec.RunScript();
                      });
                    },
                    [&exec, &t] {
                      Check(exec, t.name);
                      const std::string text = CheckText(exec.GetGlobalVar(t.checkVar));
                      std::printf("%s check: %s\n", t.name, text.c_str());
                      // The string task's twin sums the lengths of all its texts.
                      return std::strcmp(t.name, "strings") == 0 ? std::string() : text;
                    },
                    {},
                    {},
                    {},
                    {}});
  }

  // Five turns (one with "one"); in each, task by task, one run of the VM and
  // one of its Lua twin, so that a shared machine's slow spells hit both sides
  // alike. Printed: the best and the median turn of each side and their ratios.
  const bool withLua = !vmOnly && only == nullptr;
  const int turns = only != nullptr ? 1 : 5;
  for (int turn = 0; turn < turns; ++turn) {
    for (Row& r : rows) {
      r.vmMs.push_back(r.vm());
      if (turn == 0) r.vmCheck = r.check();
      if (withLua) {
        std::string check;
        const double lua = LuaMs(r.name, 1, check);
        if (lua > 0) r.luaMs.push_back(lua);
        if (turn == 0) r.luaCheck = check;
      }
    }
  }

  std::printf("%-11s %9s %9s %9s %9s %7s %7s  %s\n", "task", "vm min", "vm med", "lua min", "lua med", "min", "median",
              "checks");
  for (const Row& r : rows) {
    const double vmMin = Min(r.vmMs), vmMed = Median(r.vmMs);
    const double luaMin = Min(r.luaMs), luaMed = Median(r.luaMs);
    const char* checks = !withLua ? "" : r.vmCheck.empty() ? "not alike" : SameCheck(r.vmCheck, r.luaCheck) ? "equal" : "DIFFER";
    std::printf("%-11s %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f  %s", r.name, vmMin, vmMed, luaMin, luaMed,
                luaMin > 0 ? vmMin / luaMin : 0.0, luaMed > 0 ? vmMed / luaMed : 0.0, checks);
    if (withLua && !r.vmCheck.empty() && !SameCheck(r.vmCheck, r.luaCheck))
      std::printf(" (vm %s, lua %s)", r.vmCheck.c_str(), r.luaCheck.c_str());
    std::printf("\n");
  }
  return 0;
}
