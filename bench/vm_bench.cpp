// Benchmark of the script virtual machine against Lua 5.4 (run by hand; built with
// -DENGINE_BENCH=ON). Four tasks, each with a container from the test assembler
// shaped the way the compiler writes its code (temporaries for "x := x + y",
// FOR loops with a boolean temporary, calls with pushed parameter cells):
//   event      load-and-run cycle of a small event procedure (100000 cycles)
//   loop       a 10-million-step integer loop
//   recursion  recursive calls: fib(30)
//   strings    20000 texts of 100 characters built by 50 appends each
// and the same tasks in bench/lua/*.lua run by the lua5.4 interpreter
// (scripts/setup-bench.sh installs it). Prints the best of five rounds.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "../tests/script/vm_asm.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/exec.h"

using namespace scasm;

namespace {

enum : uint32_t { tU8, tS32, tString, tBool, tU32 };

Container Make() {
  Container c;
  c.Type(btU8);
  c.Type(btS32);
  c.Type(btString);
  c.Type(btU8);  // Boolean
  c.Type(btU32);
  return c;
}

// "x := x op y" as the compiler writes it: through a temporary of x's type.
void CalcInto(Code& k, uint32_t type, uint8_t op, const Op& x, const Op& y, int32_t tempSlot) {
  k.PushType(type).Assign(V(Loc(tempSlot)), x).Calc(op, V(Loc(tempSlot)), y).Assign(x, V(Loc(tempSlot))).Pop();
}
void CalcIntoGlobal(Code& k, uint32_t type, uint8_t op, uint32_t g, const Op& y, int32_t tempSlot) {
  CalcInto(k, type, op, V(g), y, tempSlot);
}

// FOR v := 1 TO n DO body, with the boolean temporary at slot b.
void ForLoop(Code& k, uint32_t v, int32_t n, int32_t b, const std::function<void(Code&)>& body) {
  Code::Label top = k.NewLabel(), out = k.NewLabel();
  k.Assign(V(v), K(tS32, btS32, 1)).PushType(tBool);
  k.Bind(top).Compare(scLessEqual, V(Loc(b)), V(v), K(tS32, btS32, n)).JumpIfFalse(out, V(Loc(b)));
  body(k);
  k.Calc(scAdd, V(v), K(tS32, btS32, 1)).Goto(top).Bind(out).Pop();
}

bool NoOp(TScExec*, TScProcRec*, TScVariantList&, TScVariantList&) { return true; }
bool KeywordProc(TScExec*, TScProcRec*, TScVariantList&, TScVariantList& Stack) {
  Stack.back()->ts32 = 3;
  return true;
}

// An item script with a few globals, host calls and three event procedures.
std::string EventContainer() {
  Container c = Make();
  uint32_t count = c.Var(tS32), name = c.Var(tString), visits = c.Var(tS32), lastPath = c.Var(tString),
           flags = c.Var(tS32);
  uint32_t playSound = c.Host("PLAYSOUND", std::string("\x00\x00", 2));
  uint32_t keyword = c.Host("GETITEMKEYWORD", std::string("\x01\x00", 2));
  uint32_t visible = c.Host("SETITEMVISIBLE", std::string("\x00\x00\x00", 3));
  uint32_t tip = c.Host("SHOWTIP", std::string("\x00\x00", 2));
  {  // ONCLICK(held, lens)
    Code k;
    Code::Label other = k.NewLabel(), end = k.NewLabel();
    k.PushType(tS32).Compare(scEqual, V(Loc(1)), V(Loc(-1)), KStr(tString, "TOOL_KEY")).SetFlag(V(Loc(1)), 1).Pop();
    k.JumpOnFlag(other).PushType(tString).Assign(V(Loc(1)), KStr(tString, "unlock")).Call(playSound).Pop().Goto(end);
    k.Bind(other).PushType(tString).Assign(V(Loc(1)), KStr(tString, "locked")).Call(tip).Pop().Bind(end).Ret();
    c.Proc(k, "ONCLICK");
  }
  {  // ONMOUSEOVER(held, lens)
    Code k;
    Code::Label l1 = k.NewLabel(), l2 = k.NewLabel(), l3 = k.NewLabel();
    k.PushType(tS32).Compare(scEqual, V(Loc(1)), V(Loc(-1)), KStr(tString, "TOOL_KEY")).SetFlag(V(Loc(1)), 1).Pop();
    k.JumpOnFlag(l1);
    CalcIntoGlobal(k, tS32, scAdd, count, K(tS32, btS32, 1), 1);
    k.Bind(l1);
    k.PushType(tS32).Compare(scNotEqual, V(Loc(1)), V(Loc(-2)), KStr(tString, "")).SetFlag(V(Loc(1)), 1).Pop();
    k.JumpOnFlag(l2).Assign(V(name), V(Loc(-2))).Calc(scAdd, V(name), KStr(tString, "_view")).Bind(l2);
    CalcIntoGlobal(k, tS32, scAdd, visits, K(tS32, btS32, 1), 1);
    // if GetItemKeyword('door') >= 0 then SetItemVisible('door', 1)
    k.PushType(tS32).PushType(tS32).PushType(tString).Assign(V(Loc(3)), KStr(tString, "door"));
    k.PushVar(V(Loc(2))).Call(keyword).Pop().Pop();
    k.Compare(scGreaterEqual, V(Loc(1)), V(Loc(2)), K(tS32, btS32, 0)).Pop().SetFlag(V(Loc(1)), 1).Pop();
    k.JumpOnFlag(l3).PushType(tU8).Assign(V(Loc(1)), K(tU8, btU8, 1)).PushType(tString);
    k.Assign(V(Loc(2)), KStr(tString, "door")).Call(visible).Pop().Pop().Bind(l3).Ret();
    c.Proc(k, "ONMOUSEOVER");
  }
  {  // ONPATHEND(path)
    Code k;
    k.Assign(V(lastPath), V(Loc(-1)));
    CalcIntoGlobal(k, tS32, scAdd, flags, K(tS32, btS32, 1), 1);
    k.Ret();
    c.Proc(k, "ONPATHEND");
  }
  return c.Build();
}

std::string LoopContainer() {
  Container c = Make();
  uint32_t i = c.Var(tS32), s = c.Var(tS32);
  Code k;
  ForLoop(k, i, 10000000, 1, [&](Code& b) { CalcInto(b, tS32, scAdd, V(s), V(i), 2); });
  k.Ret();
  c.Main(k);
  return c.Build();
}

// function FIB(n: integer): integer; result at -1, n at -2.
std::string FibContainer() {
  Container c = Make();
  Code f;
  Code::Label other = f.NewLabel(), end = f.NewLabel();
  f.PushType(tS32).Compare(scLess, V(Loc(1)), V(Loc(-2)), K(tS32, btS32, 2)).SetFlag(V(Loc(1)), 1).Pop();
  f.JumpOnFlag(other).Assign(V(Loc(-1)), V(Loc(-2))).Goto(end);
  f.Bind(other);
  // result := fib(n - 1) (straight into the result) + fib(n - 2) (through a temporary)
  f.PushType(tS32).Assign(V(Loc(1)), V(Loc(-2))).Calc(scSubtract, V(Loc(1)), K(tS32, btS32, 1));
  f.PushVar(V(Loc(-1))).Call(0).Pop().Pop();
  f.PushType(tS32).PushType(tS32).Assign(V(Loc(2)), V(Loc(-2))).Calc(scSubtract, V(Loc(2)), K(tS32, btS32, 2));
  f.PushVar(V(Loc(1))).Call(0).Pop().Pop();
  f.Calc(scAdd, V(Loc(-1)), V(Loc(1))).Pop();
  f.Bind(end).Ret();
  c.Proc(f, "FIB");
  return c.Build();
}

std::string StringContainer() {
  Container c = Make();
  uint32_t i = c.Var(tS32), k2 = c.Var(tS32), s = c.Var(tString);
  Code k;
  ForLoop(k, i, 20000, 1, [&](Code& outer) {
    outer.Assign(V(s), KStr(tString, ""));
    ForLoop(outer, k2, 50, 2, [&](Code& inner) { CalcInto(inner, tString, scAdd, V(s), KStr(tString, "ab"), 3); });
  });
  k.Ret();
  c.Main(k);
  return c.Build();
}

double Best(int rounds, const std::function<void()>& task) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    task();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
  }
  return best;
}

void Check(TScExec& exec, const char* what) {
  if (exec.ExceptionCode() != ErNoError) {
    std::fprintf(stderr, "%s: %s\n", what, TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()).c_str());
    std::exit(1);
  }
}

// Runs bench/lua/<name>.lua and reads the best time it prints.
double LuaMs(const std::string& name) {
  std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "lua" / (name + ".lua");
  std::string cmd = "lua5.4 '" + script.string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  double ms = -1;
  if (std::fscanf(p, "%lf", &ms) != 1) ms = -1;
  pclose(p);
  return ms;
}

}  // namespace

int main() {
  TScExec exec;
  exec.MaxInstructions = UINT64_MAX;  // the loop task runs 90 million instructions
  exec.RegisterFunctionName("PLAYSOUND", NoOp, nullptr, nullptr);
  exec.RegisterFunctionName("GETITEMKEYWORD", KeywordProc, nullptr, nullptr);
  exec.RegisterFunctionName("SETITEMVISIBLE", NoOp, nullptr, nullptr);
  exec.RegisterFunctionName("SHOWTIP", NoOp, nullptr, nullptr);

  struct Row {
    const char* name;
    double vm;
  };
  Row rows[4];

  const std::string event = EventContainer();
  rows[0] = {"event", Best(5, [&] {
               for (int n = 0; n < 100000; ++n) {
                 exec.LoadData(event);
                 TScTypeRec* text = exec.FindType2(btString);
                 TScVariant* held = CreateVariant(exec.Pool(), text);
                 TScVariant* lens = CreateVariant(exec.Pool(), text);
                 held->tstring = "TOOL_KEY";
                 lens->tstring = "normal";
                 exec.RunProc({lens, held}, exec.GetProc("ONMOUSEOVER"));
                 DisposeVariant(exec.Pool(), held);
                 DisposeVariant(exec.Pool(), lens);
               }
             })};
  Check(exec, "event");

  const std::string loop = LoopContainer();
  exec.FCallCleanup = false;
  rows[1] = {"loop", Best(5, [&] {
               exec.LoadData(loop);
               exec.RunScript();
             })};
  Check(exec, "loop");
  std::printf("loop check: %d\n", exec.GetGlobalVar(1)->ts32);

  const std::string fib = FibContainer();
  exec.LoadData(fib);
  TScVariant* n = CreateVariant(exec.Pool(), exec.GetTypeNo(tS32));
  TScVariant* res = CreateVariant(exec.Pool(), exec.GetTypeNo(tS32));
  rows[2] = {"recursion", Best(5, [&] {
               n->ts32 = 30;
               exec.RunProc({n, res}, exec.GetProc("FIB"));
             })};
  Check(exec, "recursion");
  std::printf("fib(30) check: %d\n", res->ts32);
  DisposeVariant(exec.Pool(), n);
  DisposeVariant(exec.Pool(), res);

  const std::string strings = StringContainer();
  rows[3] = {"strings", Best(5, [&] {
               exec.LoadData(strings);
               exec.RunScript();
             })};
  Check(exec, "strings");
  std::printf("strings check: %zu\n", exec.GetGlobalVar(2)->tstring.size());

  std::printf("%-10s %10s %10s %7s\n", "task", "vm ms", "lua ms", "ratio");
  for (const Row& r : rows) {
    double lua = LuaMs(r.name);
    std::printf("%-10s %10.1f %10.1f %7.2f\n", r.name, r.vm, lua, lua > 0 ? r.vm / lua : 0.0);
  }
  return 0;
}
