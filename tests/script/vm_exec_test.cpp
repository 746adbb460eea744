#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/logger.h"
#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"
#include "test_support.h"
#include "vm_asm.h"

using namespace scasm;

namespace vm_exec_test {

namespace {

// Type numbers of the usual container of these tests.
enum : uint32_t { tU8, tS8, tS32, tDouble, tString, tU32, tU16, tS64, tPtr, tVariant, tRec, tArr, tTypeCount };

int gLines = 0;
void CountLine(TScExec*) { ++gLines; }

// The text of every global and the error record, to compare two runs.
std::string Snapshot(TScExec& e) {
  std::string out = std::to_string(e.ExceptionCode()) + "@" + std::to_string(e.ExceptionProcNo()) + ":" +
                    std::to_string(e.ExceptionPos()) + " status " + std::to_string(e.Status()) + " stack " +
                    std::to_string(e.Stack().size()) + " |";
  for (uint32_t i = 0; i < e.GlobalVarCount(); ++i) {
    TScVariant* g = e.GetGlobalVar(i);
    bool ok;
    switch (g->BaseType()) {
      case btString: out += " '" + g->tstring + "'"; break;
      case btDouble: case btSingle: case btExtended: {
        // By value and by bits: the step loop's reals must match to the last bit.
        const long double v = GetReal(g, ok);
        char bits[64];
        std::snprintf(bits, sizeof bits, " %La", v);
        out += bits;
        break;
      }
      case btRecord: case btArray:
        out += " [";
        if (g->trecord != nullptr) {
          for (const TScVariant* item : g->trecord->Items) {
            if (item->BaseType() == btString) out += "'" + item->tstring + "' ";
            else out += std::to_string(GetInt64(item, ok)) + "/" + std::to_string(item->RefCount) + " ";
          }
        }
        out += "]";
        break;
      case btPointer: case btVariant: out += " *"; break;
      default: out += " " + std::to_string(GetInt64(g, ok)); break;
    }
  }
  return out;
}

// Every test runs twice: with the executer's default, where a procedure's block
// is decoded for the step loop on its second use (so code that runs once stays
// in the byte loop), and with every block decoded at its first use.
class VmTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  VmTest() { exec.DecodeAfterUses = GetParam(); }

  // A container with the usual types; globals and procedures are added by the test.
  Container Make() {
    Container c;
    c.Type(btU8);
    c.Type(btS8);
    c.Type(btS32);
    c.Type(btDouble);
    c.Type(btString);
    c.Type(btU32);
    c.Type(btU16);
    c.Type(btS64);
    c.Type(btPointer);
    c.Type(btVariant);
    c.Record({tS32, tString});
    c.Array(tS32);
    return c;
  }
  void Load(const Container& c) { ASSERT_TRUE(exec.LoadData(c.Build())) << TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()); }
  // Loads and runs the main block; the error record tells the rest.
  void Run(const Container& c) {
    Load(c);
    ASSERT_TRUE(exec.RunScript());
  }
  TScVariant* G(uint32_t No) { return exec.GetGlobalVar(No); }
  // Snapshots of the main block run without an observer (decoded blocks run in
  // the step loop) and with one (the whole run stays in the byte loop, which
  // reports each instruction to the observer: gLines counts them).
  std::pair<std::string, std::string> RunWithoutAndWithObserver(const Container& c) {
    exec.FOnRunLine = nullptr;
    Run(c);
    const std::string without = Snapshot(exec);
    gLines = 0;
    exec.FOnRunLine = CountLine;
    Run(c);
    exec.FOnRunLine = nullptr;
    return {without, Snapshot(exec)};
  }
  // A main block built by its row, for ExpectRowsEndAlike.
  struct BlockRow {
    const char* what;
    std::function<void(Container&, Code&)> build;
  };
  // Each row's block ends alike with and without the observer under every
  // budget of Budgets (globals kept after the run), and the observed run
  // reports its instructions.
  void ExpectRowsEndAlike(const std::vector<BlockRow>& Rows, std::initializer_list<uint64_t> Budgets) {
    for (const BlockRow& r : Rows) {
      SCOPED_TRACE(r.what);
      Container c = Make();
      Code k;
      r.build(c, k);
      c.Main(k);
      for (uint64_t budget : Budgets) {
        SCOPED_TRACE(budget);
        exec.FCallCleanup = false;
        exec.MaxInstructions = budget;
        const auto [fused, single] = RunWithoutAndWithObserver(c);
        EXPECT_EQ(fused, single);
        EXPECT_GT(gLines, 0);
      }
    }
    exec.MaxInstructions = kScMaxInstructions;
  }
  TScVariant* Cell(uint32_t TypeNo) { return CreateVariant(exec.Pool(), exec.GetTypeNo(TypeNo)); }
  void ExpectError(uint8_t Code, int32_t ProcNo, int32_t Pos) {
    EXPECT_EQ(exec.ExceptionCode(), Code) << TScErrorToString(exec.ExceptionCode(), exec.ExceptionString());
    EXPECT_EQ(exec.ExceptionProcNo(), ProcNo);
    EXPECT_EQ(exec.ExceptionPos(), Pos);
  }

  TScExec exec;
};

TEST_P(VmTest, MainBlockRunsAndResetsGlobalsAfterwards) {
  Container c = Make();
  uint32_t g = c.Var(tS32);
  c.Main(Code().Assign(V(g), K(tS32, btS32, 5)).Calc(scMultiply, V(g), K(tS32, btS32, 3)).Ret());
  int32_t seen = -1;
  exec.FOnRunLine = nullptr;
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(exec.Status(), isLoaded);
  EXPECT_EQ(G(g)->ts32, 0);  // FCallCleanup: the end of a main block resets every global

  exec.FCallCleanup = false;
  ASSERT_TRUE(exec.RunScript());
  seen = G(g)->ts32;
  EXPECT_EQ(seen, 15);
  EXPECT_TRUE(exec.Stack().empty());
}

TEST_P(VmTest, ArithmeticWrapsInTheDestinationsWidth) {
  Container c = Make();
  uint32_t b = c.Var(tU8), s = c.Var(tS8), w = c.Var(tU16), u = c.Var(tU32), n = c.Var(tS32);
  c.Main(Code()
             .Assign(V(b), K(tU8, btU8, 200))
             .Calc(scAdd, V(b), K(tU8, btU8, 100))      // 44
             .Assign(V(s), K(tS8, btS8, -128))
             .Negate(V(s))                               // stays -128
             .Assign(V(w), K(tU16, btU16, 1))
             .Negate(V(w))                               // 65535
             .Assign(V(u), K(tU32, btU32, 1))
             .Negate(V(u))                               // 0xFFFFFFFF
             .Assign(V(n), K(tS32, btS32, INT32_MIN))
             .Calc(scDivide, V(n), K(tS32, btS32, -1))  // INT32_MIN
             .Ret());
  exec.FCallCleanup = false;
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(G(b)->tu8, 44);
  EXPECT_EQ(G(s)->tS8, -128);
  EXPECT_EQ(G(w)->tu16, 65535);
  EXPECT_EQ(G(u)->tu32, 0xFFFFFFFFu);
  EXPECT_EQ(G(n)->ts32, INT32_MIN);
}

TEST_P(VmTest, DivisionByZeroStopsAtTheInstructionsEndWithTheDestinationUnchanged) {
  struct Row {
    uint32_t type;
    Op init, zero;
  };
  const Row rows[] = {
      {tS32, K(tS32, btS32, 7), K(tS32, btS32, 0)},
      {tU8, K(tU8, btU8, 7), K(tU8, btU8, 0)},
      {tDouble, KDouble(tDouble, 7.0), KDouble(tDouble, 0.0)},
  };
  for (const Row& r : rows) {
    Container c = Make();
    uint32_t g = c.Var(r.type);
    Code code;
    code.Assign(V(g), r.init);
    uint32_t before = code.Size();
    code.Calc(scDivide, V(g), r.zero);
    uint32_t after = code.Size();
    code.Assign(V(g), r.zero).Ret();  // never reached
    c.Main(code);
    Run(c);
    ExpectError(ErDivideByZero, 0, static_cast<int32_t>(after));
    EXPECT_GT(after, before);
    EXPECT_EQ(TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()), "divide by Zero");
    EXPECT_EQ(exec.Status(), isPaused);
    bool ok;
    EXPECT_EQ(GetReal(G(g), ok), 7.0L) << "type " << r.type;
  }
}

TEST_P(VmTest, StructuralErrorsCarryTheirCodeAndPosition) {
  struct Row {
    const char* what;
    std::string block;
    uint8_t code;
    int32_t pos;
    int32_t proc = 0;
  };
  const Row rows[] = {
      {"pop on an empty stack", Code().Pop().Ret().Bytes(), erOutOfStackRange, 1},
      {"a block without return", Code().PushType(tS32).Pop().Bytes(), ErOutOfRange, 6},
      {"invalid opcode", Code().U8(19).Ret().Bytes(), erInvalidOpcode, 1},
      {"invalid operand kind", Code().U8(opPush).U8(9).U32(0).Ret().Bytes(), erInvalidOpcodeParameter, 6},
      {"a constant destination", Code().Assign(K(tS32, btS32, 1), K(tS32, btS32, 2)).Ret().Bytes(),
       erInvalidOpcodeParameter, 10},
      {"a constant condition", Code().U8(opJumpIfFalse).U32(0).O(K(tU8, btU8, 1)).Ret().Bytes(),
       erInvalidOpcodeParameter, 11},
      {"a global beyond the table", Code().Push(V(Glob(5))).Ret().Bytes(), erOutOfGlobalVarsRange, 6},
      {"a stack slot beyond the stack", Code().Push(V(Loc(3))).Ret().Bytes(), erOutOfStackRange, 6},
      {"a constant of a record type", Code().Push(Op{okConstant, tRec, 0, 0, {}}).Ret().Bytes(), erInvalidType, 6},
      {"a truncated constant", Code().U8(opPush).U8(okConstant).U32(tS32).U8(1).Bytes(), ErOutOfRange, 6},
      {"a truncated operand", Code().U8(opPush).U8(okVariable).U8(0).Bytes(), ErOutOfRange, 2},
      // Texts short and long (a long one the byte loop keeps a copy of): the
      // error comes after the length word, and a kept text is no destination.
      {"a truncated text", Code().U8(opPush).U8(okConstant).U32(tString).U32(5).Raw("ab").Bytes(), ErOutOfRange, 10},
      {"a truncated long text",
       Code().U8(opPush).U8(okConstant).U32(tString).U32(100).Raw(std::string(60, 'a')).Bytes(), ErOutOfRange, 10},
      {"a long text as destination",
       Code().Assign(KStr(tString, std::string(40, 't')), KStr(tString, "x")).Ret().Bytes(), erInvalidOpcodeParameter,
       50},
      {"a call beyond the procedures", Code().Call(99).Ret().Bytes(), erOutOfProcRange, 5},
      {"a jump out of the block", Code().U8(opGoto).U32(0x7FFFFFF0).Ret().Bytes(), ErOutOfRange, 0x7FFFFFF5},
      {"an unknown operator", Code().PushType(tS32).Calc(10, V(Loc(1)), K(tS32, btS32, 1)).Ret().Bytes(),
       erInvalidOpcodeParameter, 21},
      {"an unknown comparison",
       Code().PushType(tU8).Compare(6, V(Loc(1)), K(tS32, btS32, 1), K(tS32, btS32, 1)).Ret().Bytes(),
       erInvalidOpcodeParameter, 30},
      {"a string negated", Code().PushType(tString).Negate(V(Loc(1))).Ret().Bytes(), ErTypeMismatch, 11},
      {"an S64 negated", Code().PushType(tS64).Negate(V(Loc(1))).Ret().Bytes(), ErTypeMismatch, 11},
      {"a push of an unknown type", Code().PushType(77).Ret().Bytes(), erInvalidType, 5},
      {"a return address re-typed", Code().Call(1).Ret().Bytes(), erInvalidType, 9, 1},
      {"a null pointer followed", Code().PushType(tPtr).Push(V(Loc(1))).Ret().Bytes(), erNullPointerException, 11},
      {"an empty variant followed", Code().PushType(tVariant).Push(V(Loc(1))).Ret().Bytes(), erNullVariantError, 11},
      {"an element beyond the record", Code().PushType(tRec).Push(El(Loc(1), 2)).Ret().Bytes(), erOutofRecordRange, 15},
      {"an element of an empty array", Code().PushType(tArr).Push(El(Loc(1), 0)).Ret().Bytes(), erOutofRecordRange, 15},
      {"an element of a plain value", Code().PushType(tS32).Push(El(Loc(1), 0)).Ret().Bytes(), erInvalidType, 11},
      {"an index of a string", Code().PushType(tRec).PushType(tString).Push(ElVar(Loc(1), Loc(2))).Ret().Bytes(),
       ErTypeMismatch, 20},
  };
  for (const Row& r : rows) {
    Container c = Make();
    c.Main(r.block);
    // Procedure 1 re-types its own return-address slot.
    c.Proc(Code().SetStackType(tS32, 0).Ret());
    Run(c);
    SCOPED_TRACE(r.what);
    ExpectError(r.code, r.proc, r.pos);
    EXPECT_EQ(exec.Status(), r.code == ErNoError ? isLoaded : isPaused);
  }
}

TEST_P(VmTest, RunProcPassesParametersAndReturnsTheResult) {
  Container c = Make();
  // function SUB(a, b: integer): integer; result at -1, a at -2, b at -3.
  Code sub;
  sub.Assign(V(Loc(-1)), V(Loc(-2))).Calc(scSubtract, V(Loc(-1)), V(Loc(-3))).Ret();
  c.Proc(sub, "SUB");
  // procedure LABEL(s: string; n: integer): first parameter at -1.
  uint32_t g = c.Var(tString);
  c.Proc(Code().Assign(V(g), V(Loc(-1))).Calc(scAdd, V(g), V(Loc(-2))).Ret(), "LABEL");
  exec.FCallCleanup = false;
  Load(c);
  EXPECT_EQ(exec.GetProc("SUB"), 0u);
  EXPECT_EQ(exec.GetProc("sub"), 0xFFFFFFFFu);  // exact names only

  TScVariant* a = Cell(tS32);
  TScVariant* b = Cell(tS32);
  TScVariant* res = Cell(tS32);
  a->ts32 = 10;
  b->ts32 = 3;
  // The list runs from the last parameter to the first, the result last.
  ASSERT_TRUE(exec.RunProc({b, a, res}, exec.GetProc("SUB")));
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(res->ts32, 7);
  EXPECT_EQ(exec.Status(), isLoaded);
  EXPECT_TRUE(exec.Stack().empty());
  EXPECT_EQ(a->RefCount, 0u);

  TScVariant* text = Cell(tString);
  text->tstring = "x";
  TScVariant* n = Cell(tU8);
  n->tu8 = 'y';
  ASSERT_TRUE(exec.RunProc({n, text}, exec.GetProc("LABEL")));
  EXPECT_EQ(G(g)->tstring, "xy");

  // Unknown and host procedures are refused without a trace.
  EXPECT_FALSE(exec.RunProc({}, exec.GetProc("MISSING")));
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  for (TScVariant* p : {a, b, res, text, n}) DisposeVariant(exec.Pool(), p);
}

TEST_P(VmTest, AnErrorInsideRunProcLeavesTheCallersCellsAndAnEmptyStack) {
  Container c = Make();
  // Pushes locals, calls a helper that fails three frames deep.
  uint32_t fail = 1;
  c.Proc(Code().PushType(tS32).PushType(tString).Call(fail).Ret(), "OUTER");
  c.Proc(Code().PushType(tS32).Calc(scMod, V(Loc(1)), K(tS32, btS32, 0)).Ret());
  Load(c);
  TScVariant* p = Cell(tS32);
  ASSERT_TRUE(exec.RunProc({p}, 0));
  ExpectError(ErDivideByZero, 1, 21);
  EXPECT_EQ(exec.Status(), isLoaded);
  EXPECT_TRUE(exec.Stack().empty());
  EXPECT_EQ(p->RefCount, 0u);
  EXPECT_EQ(exec.Pool()->LiveCells(), 1u);  // only the caller's cell
  // The next run starts with a cleared error record.
  c = Make();
  c.Main(Code().Ret());
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(exec.ExceptionProcNo(), -1);
  DisposeVariant(exec.Pool(), p);
}

TEST_P(VmTest, ScriptCallsFollowTheCallingConvention) {
  Container c = Make();
  uint32_t g = c.Var(tS32);
  uint32_t fp = c.Var(tU32);
  // function SQUARE(x: integer): integer
  uint32_t square = 1;
  Code main;
  main.PushType(tS32)                       // Loc(1): x
      .Assign(V(Loc(1)), K(tS32, btS32, 9))
      .PushVar(V(g))                         // the result by reference
      .Call(square)
      .Pop()
      .Pop()
      .Assign(V(fp), K(tU32, btU32, square))  // through a procedure variable
      .PushType(tS32)                        // Loc(1): result temporary, made before the arguments
      .PushType(tS32)                        // Loc(2): x
      .Assign(V(Loc(2)), K(tS32, btS32, -4))
      .PushVar(V(Loc(1)))
      .CallVar(V(fp))
      .Pop()
      .Pop()
      .Calc(scAdd, V(g), V(Loc(1)))
      .Pop()
      .Ret();
  c.Main(main);
  c.Proc(Code().Assign(V(Loc(-1)), V(Loc(-2))).Calc(scMultiply, V(Loc(-1)), V(Loc(-2))).Ret());
  exec.FCallCleanup = false;
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError) << TScErrorToString(exec.ExceptionCode(), exec.ExceptionString());
  EXPECT_EQ(G(g)->ts32, 81 + 16);
  EXPECT_EQ(G(g)->RefCount, 0u);
  EXPECT_EQ(exec.Pool()->LiveCells(), exec.GlobalVarCount());

  // Calling the main block through a procedure variable is refused.
  c = Make();
  uint32_t v = c.Var(tS32);
  c.Main(Code().CallVar(V(v)).Ret());
  Run(c);
  ExpectError(erOutOfProcRange, 0, 6);
}

TEST_P(VmTest, JumpsBranchesAndFlagsSteerTheRun) {
  Container c = Make();
  uint32_t i = c.Var(tS32), sum = c.Var(tS32), flag = c.Var(tU8), odd = c.Var(tS32);
  Code code;
  Code::Label loop = code.NewLabel(), done = code.NewLabel(), skip = code.NewLabel();
  code.PushType(tU8);  // Loc(1): condition
  code.Bind(loop)
      .Compare(scLessEqual, V(Loc(1)), V(i), K(tS32, btS32, 10))
      .JumpIfFalse(done, V(Loc(1)))
      .Calc(scAdd, V(sum), V(i))
      // odd := odd + 1 when i is odd (the flag is set when i and 1 is 0: skip)
      .Assign(V(flag), V(i))
      .Calc(scAnd, V(flag), K(tU8, btU8, 1))
      .SetFlag(V(flag), 1)
      .JumpOnFlag(skip)
      .Calc(scAdd, V(odd), K(tS32, btS32, 1))
      .Bind(skip)
      .Calc(scAdd, V(i), K(tS32, btS32, 1))
      .Goto(loop)
      .Bind(done)
      .Not(V(flag))
      .Pop()
      .Ret();
  c.Main(code);
  exec.FCallCleanup = false;
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(G(sum)->ts32, 55);
  EXPECT_EQ(G(odd)->ts32, 5);
  EXPECT_EQ(G(i)->ts32, 11);
  EXPECT_EQ(G(flag)->tu8, 1);  // 10 and 1 = 0, then the logical not
}

// The jump flag belongs to the loaded container: a container loaded next starts
// with it clear, whatever the last one's run left.
TEST_P(VmTest, ANewContainerStartsWithTheJumpFlagClear) {
  Container setter = Make();
  uint32_t one = setter.Var(tU8);
  setter.Main(Code().Assign(V(one), K(tU8, btU8, 1)).SetFlag(V(one), 0).Ret());
  Run(setter);
  ASSERT_EQ(exec.ExceptionCode(), ErNoError);

  Container reader = Make();
  uint32_t reached = reader.Var(tS32);
  Code k;
  Code::Label skip = k.NewLabel();
  k.JumpOnFlag(skip).Assign(V(reached), K(tS32, btS32, 1)).Bind(skip).Ret();
  reader.Main(k);
  exec.FCallCleanup = false;
  Run(reader);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(G(reached)->ts32, 1);
}

TEST_P(VmTest, PointersRecordsAndArraysReachTheirCells) {
  Container c = Make();
  uint32_t rec = c.Var(tRec), ptr = c.Var(tPtr), idx = c.Var(tS8), out = c.Var(tString), v = c.Var(tVariant);
  Code code;
  code.Assign(El(rec, 0), K(tS32, btS32, 12))
      .Assign(El(rec, 1), KStr(tString, "ab"))
      .SetPointer(V(ptr), El(rec, 1))       // ptr -> rec.field1
      .Calc(scAdd, V(ptr), KStr(tString, "c"))
      .Assign(V(idx), K(tS8, btS8, 1))
      .Assign(V(out), ElVar(rec, idx))
      .Assign(V(v), V(out))                 // the variant takes the String type
      .Calc(scAdd, V(v), KStr(tString, "!"))
      .Assign(V(idx), K(tS8, btS8, -1))
      .Push(ElVar(rec, idx))                // -1 is beyond every record
      .Ret();
  c.Main(code);
  exec.FCallCleanup = false;
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), erOutofRecordRange);
  EXPECT_EQ(G(rec)->trecord->Items[0]->ts32, 12);
  EXPECT_EQ(G(rec)->trecord->Items[1]->tstring, "abc");
  EXPECT_EQ(G(out)->tstring, "abc");
  EXPECT_EQ(G(v)->tvariant->tstring, "abc!");
  EXPECT_EQ(G(rec)->trecord->Items[1]->RefCount, 1u);  // held by the pointer
  // Loading anew releases everything, the pointed-at field included.
  c = Make();
  c.Main(Code().Ret());
  Load(c);
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);
}

TEST_P(VmTest, EndlessLoopStopsWithALoggedError) {
  TempDir dir;
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  InitializeLogger(dir / "vmtest");
  const std::string logName = Logger->LogFileName();

  Container c = Make();
  Code loop;
  Code::Label top = loop.NewLabel();
  loop.Bind(top).Goto(top).Ret();
  c.Main(loop);
  Run(c);  // the default budget
  EXPECT_EQ(exec.ExceptionCode(), erCustomError);
  EXPECT_EQ(TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()), kScInstructionLimitText);
  EXPECT_EQ(exec.Status(), isPaused);

  // Runaway recursion: a procedure that calls itself.
  c = Make();
  c.Main(Code().Call(1).Ret());
  c.Proc(Code().PushType(tS32).Call(1).Ret());
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), erOutOfStackRange);
  EXPECT_EQ(exec.ExceptionProcNo(), 1);
  EXPECT_EQ(exec.Stack().size(), 2u * kScMaxCallDepth);  // a return address and a local per call

  // A loop that only pushes stops at the stack cap.
  c = Make();
  Code pusher;
  Code::Label again = pusher.NewLabel();
  pusher.Bind(again).PushType(tS32).Goto(again);
  c.Main(pusher);
  Run(c);
  EXPECT_EQ(exec.ExceptionCode(), erOutOfStackRange);
  EXPECT_EQ(exec.Stack().size(), kScMaxStackCells);
  UninitializeLogger();

  const std::string log = ReadWholeFile(logName);
  EXPECT_NE(log.find("instruction limit reached in proc 0"), std::string::npos) << log;
  EXPECT_NE(log.find("call depth limit reached in proc 1"), std::string::npos) << log;
  EXPECT_NE(log.find("stack size limit reached in proc 0"), std::string::npos) << log;
}

// Host procedures of the tests: ADDONE(var x) adds 1; FAIL answers false;
// RELOAD tries to load another container while the run is on; HALT stops.
bool AddOne(TScExec*, TScProcRec* Proc, TScVariantList&, TScVariantList& Stack) {
  EXPECT_EQ(Proc->Name, "ADDONE");
  EXPECT_EQ(Proc->ExportDecl, std::string("\x00\x01", 2));
  EXPECT_EQ(Proc->Ext1, reinterpret_cast<void*>(0x11));
  Stack.back()->ts32 += 1;
  return true;
}
bool FailCall(TScExec*, TScProcRec*, TScVariantList&, TScVariantList&) { return false; }
bool Reload(TScExec* E, TScProcRec*, TScVariantList&, TScVariantList&) { return !E->LoadData("junk") && !E->RunScript(); }
bool Halt(TScExec* E, TScProcRec*, TScVariantList&, TScVariantList&) {
  E->Stop();
  return true;
}
bool PauseCall(TScExec* E, TScProcRec*, TScVariantList&, TScVariantList&) {
  E->Pause();
  return true;
}

TEST_P(VmTest, HostProceduresAreBoundByNameAtLoad) {
  ASSERT_NE(exec.RegisterFunctionName("ADDONE", AddOne, reinterpret_cast<void*>(0x11), nullptr), nullptr);
  EXPECT_EQ(exec.RegisterFunctionName("ADDONE", FailCall, nullptr, nullptr), nullptr);  // the first stays
  exec.RegisterFunctionName("FAIL", FailCall, nullptr, nullptr);
  exec.RegisterFunctionName("RELOAD", Reload, nullptr, nullptr);
  exec.RegisterFunctionName("HALT", Halt, nullptr, nullptr);

  Container c = Make();
  uint32_t g = c.Var(tS32);
  uint32_t addOne = c.Host("ADDONE", std::string("\x00\x01", 2));
  uint32_t reload = c.Host("RELOAD");
  uint32_t fail = c.Host("FAIL");
  c.Main(Code().PushVar(V(g)).Call(addOne).Call(addOne).Pop().Call(reload).Call(fail).Ret());
  exec.FCallCleanup = false;
  Run(c);
  EXPECT_EQ(G(g)->ts32, 2);
  ExpectError(erCouldNotCallProc, 3, 27);

  // A procedure that is not registered refuses the whole container.
  c = Make();
  c.Host("NOSUCH");
  c.Main(Code().Ret());
  EXPECT_FALSE(exec.LoadData(c.Build()));
  EXPECT_EQ(exec.ExceptionCode(), erCannotImport);
  EXPECT_EQ(TScErrorToString(exec.ExceptionCode(), exec.ExceptionString()), "Cannot Import NOSUCH");
  EXPECT_EQ(exec.Status(), isNotLoaded);
  EXPECT_FALSE(exec.RunScript());

  // A host call that stops a RunProc run leaves the caller's cells alone.
  c = Make();
  uint32_t halt = c.Host("HALT");
  c.Proc(Code().PushType(tString).Call(halt).PushType(tS32).Ret(), "EVENT");
  Load(c);
  TScVariant* p = Cell(tS32);
  ASSERT_TRUE(exec.RunProc({p}, exec.GetProc("EVENT")));
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_TRUE(exec.Stack().empty());
  EXPECT_EQ(p->RefCount, 0u);
  EXPECT_EQ(exec.Pool()->LiveCells(), 1u);
  DisposeVariant(exec.Pool(), p);

  // A paused main block resumes after the pausing call; Stop ends it.
  exec.RegisterFunctionName("PAUSE", PauseCall, nullptr, nullptr);
  c = Make();
  uint32_t g2 = c.Var(tS32);
  uint32_t pause = c.Host("PAUSE");
  c.Main(Code().Calc(scAdd, V(g2), K(tS32, btS32, 1)).Call(pause).Calc(scAdd, V(g2), K(tS32, btS32, 1)).Call(pause)
             .PushType(tS32).Ret());
  Load(c);
  ASSERT_TRUE(exec.RunScript());
  EXPECT_EQ(exec.Status(), isPaused);
  EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  EXPECT_EQ(G(g2)->ts32, 1);
  ASSERT_TRUE(exec.RunScript());
  EXPECT_EQ(G(g2)->ts32, 2);
  exec.Stop();
  EXPECT_EQ(exec.Status(), isLoaded);
  EXPECT_TRUE(exec.Stack().empty());
}

TEST_P(VmTest, LoaderBuildsTheTables) {
  Container c = Make();
  uint32_t nested = c.Record({tRec, tU8});  // flattened: S32, String, U8
  c.Type(btS32, "MYINT");
  c.Var(nested, "GREC");
  c.Var(tS32);
  c.Main(Code().Ret());
  Load(c);
  EXPECT_EQ(exec.TypeCount(), tTypeCount + 2);
  TScTypeRec* t = exec.GetTypeNo(nested);
  ASSERT_EQ(t->Ext.size(), 3u);
  EXPECT_EQ(t->Ext[2]->BaseType, btU8);
  EXPECT_EQ(exec.GetTypeNo(tArr)->ElementType, exec.GetTypeNo(tS32));
  EXPECT_EQ(exec.GetTypeNo(tTypeCount + 1)->ExportName, "MYINT");
  EXPECT_EQ(exec.FindType2(btS32), exec.GetTypeNo(tS32));
  EXPECT_EQ(exec.FindType2(btPChar), nullptr);
  ASSERT_EQ(exec.ExportedVars().size(), 1u);
  EXPECT_EQ(exec.ExportedVars()[0].Name, "GREC");
  EXPECT_EQ(G(0)->trecord->FieldCount(), 3u);
  EXPECT_EQ(exec.MainProc(), 0u);

  EXPECT_FALSE(exec.LoadData(std::string("SCRB")));
  EXPECT_EQ(exec.ExceptionCode(), erInvalidHeader);
  EXPECT_EQ(exec.Status(), isNotLoaded);
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);

  // A main procedure that is a host procedure: error 7, and the executer stays loaded.
  exec.RegisterFunctionName("HOSTMAIN", FailCall, nullptr, nullptr);
  c = Make();
  c.Raw().MainProc = c.Host("HOSTMAIN");
  Load(c);
  EXPECT_TRUE(exec.RunScript());
  EXPECT_EQ(exec.ExceptionCode(), erNoMainProc);
  EXPECT_EQ(exec.Status(), isLoaded);

  // Without a main procedure the main block does nothing.
  c = Make();
  c.Proc(Code().Ret(), "ONLY");
  Load(c);
  EXPECT_FALSE(exec.RunScript());
  EXPECT_TRUE(exec.RunProc({}, exec.GetProc("ONLY")));
}

// Damaged blocks: random bytes and random mutations of a working block must end
// in an error or a normal end, never in a crash (the sanitizer build checks).
TEST_P(VmTest, DamagedBlocksNeverCrash) {
  std::mt19937 rng(1234);
  Code good;
  Code::Label top = good.NewLabel(), out = good.NewLabel();
  good.PushType(tS32)
      .PushType(tRec)
      .PushType(tPtr)
      .SetPointer(V(Loc(3)), El(Loc(2), 1))
      .Bind(top)
      .Calc(scAdd, V(Loc(1)), K(tS32, btS32, 1))
      .Calc(scAdd, V(Loc(3)), KStr(tString, "z"))
      .Compare(scLess, V(Glob(0)), V(Loc(1)), K(tS32, btS32, 5))
      .JumpIfFalse(out, V(Glob(0)))
      .PushVar(V(Loc(2)))
      .Call(1)
      .Pop()
      .Goto(top)
      .Bind(out)
      .Ret();
  const std::string block = good.Bytes();
  exec.MaxInstructions = 20000;
  for (int round = 0; round < 20000; ++round) {
    std::string a = block, b = Code().Assign(V(Loc(-1)), V(Loc(-2))).Ret().Bytes();
    if (round % 3 == 0) {
      a.resize(rng() % 64);
      for (char& ch : a) ch = static_cast<char>(rng() % (round % 2 ? 24 : 256));
    } else {
      for (int k = 0, n = 1 + rng() % 4; k < n; ++k) a[rng() % a.size()] = static_cast<char>(rng());
      if (rng() % 2) b[rng() % b.size()] = static_cast<char>(rng());
    }
    Container c = Make();
    c.Var(tS32);
    c.Main(a);
    c.Proc(b, "CALLEE");
    Load(c);
    exec.RunScript();
    TScVariant* p = Cell(tS32);
    exec.RunProc({p, p}, 1);
    EXPECT_EQ(p->RefCount, 0u);
    DisposeVariant(exec.Pool(), p);
  }
  exec.Clear();
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);
}

}  // namespace

namespace {

// "x := x op y" the way the compiler writes it, through temporary slot TempSlot.
void CalcVia(Code& k, uint32_t Type, uint8_t Operator, const Op& X, const Op& Y, int32_t TempSlot) {
  k.PushType(Type).Assign(V(Loc(TempSlot)), X).Calc(Operator, V(Loc(TempSlot)), Y).Assign(X, V(Loc(TempSlot))).Pop();
}

}  // namespace

// The loop computes the compiler's "x := x op y" pattern in one step when it can;
// with an observer set every instruction runs on its own. Both must end alike, in
// results, errors, positions and the instruction budget.
TEST_P(VmTest, FusedAssignmentPatternEndsLikeTheSingleInstructions) {
  struct Row {
    const char* what;
    std::function<void(Container&, Code&)> build;
    uint64_t budget;
  };
  const uint64_t all = kScMaxInstructions;
  const Row rows[] = {
      {"a counting loop", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), s = c.Var(tS32);
         Code::Label top = k.NewLabel(), out = k.NewLabel();
         k.PushType(tU8).Bind(top).Compare(scLess, V(Loc(1)), V(i), K(tS32, btS32, 100)).JumpIfFalse(out, V(Loc(1)));
         CalcVia(k, tS32, scAdd, V(s), V(i), 2);
         CalcVia(k, tS32, scMultiply, V(s), K(tS32, btS32, 3), 2);
         k.Calc(scAdd, V(i), K(tS32, btS32, 1)).Goto(top).Bind(out).Pop().Ret();
       }, all},
      {"the budget ends inside the pattern", [](Container& c, Code& k) {
         uint32_t s = c.Var(tS32);
         Code::Label top = k.NewLabel();
         k.Bind(top);
         CalcVia(k, tS32, scAdd, V(s), K(tS32, btS32, 1), 1);
         k.Goto(top);
       }, 1003},
      {"division by zero falls back to the single steps", [](Container& c, Code& k) {
         uint32_t s = c.Var(tS32), z = c.Var(tS32);
         k.Assign(V(s), K(tS32, btS32, 8));
         CalcVia(k, tS32, scDivide, V(s), K(tS32, btS32, 2), 1);
         CalcVia(k, tS32, scMod, V(s), V(z), 1);
         k.Ret();
       }, all},
      {"texts, a text added to itself, a byte and a refused number", [](Container& c, Code& k) {
         uint32_t s = c.Var(tString), n = c.Var(tS32), b = c.Var(tU8);
         k.Assign(V(b), K(tU8, btU8, 'x'));
         CalcVia(k, tString, scAdd, V(s), KStr(tString, "ab"), 1);
         CalcVia(k, tString, scAdd, V(s), V(s), 1);
         CalcVia(k, tString, scAdd, V(s), V(b), 1);
         CalcVia(k, tString, scAdd, V(s), V(n), 1);
         k.Ret();
       }, all},
      {"other types, a pointer and an empty variant as the source", [](Container& c, Code& k) {
         uint32_t d = c.Var(tDouble), w = c.Var(tU16), q = c.Var(tS64), p = c.Var(tPtr), v = c.Var(tVariant);
         k.Assign(V(d), KDouble(tDouble, 1.5)).Assign(V(w), K(tU16, btU16, 65535));
         CalcVia(k, tDouble, scMultiply, V(d), V(d), 1);
         CalcVia(k, tU16, scAdd, V(w), K(tU16, btU16, 2), 1);
         k.SetPointer(V(p), V(w));
         CalcVia(k, tS64, scSubtract, V(q), V(p), 1);
         CalcVia(k, tS64, scAdd, V(q), V(v), 1);
         k.Ret();
       }, all},
      {"near misses: the temporary as source, another type, a local destination", [](Container& c, Code& k) {
         uint32_t s = c.Var(tS32), b = c.Var(tU8);
         k.PushType(tS32).Assign(V(Loc(1)), K(tS32, btS32, 5));
         CalcVia(k, tS32, scAdd, V(Loc(1)), K(tS32, btS32, 4), 2);  // a local x
         CalcVia(k, tS32, scAdd, V(s), V(Loc(2)), 2);              // y is the temporary itself
         CalcVia(k, tS32, scAdd, V(b), K(tS32, btS32, 300), 2);     // x is a byte, T an integer
         k.Assign(V(s), V(Loc(1))).Pop().Ret();
       }, all},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Container c = Make();
    Code k;
    r.build(c, k);
    c.Main(k);
    exec.FCallCleanup = false;
    exec.MaxInstructions = r.budget;
    const auto [fused, single] = RunWithoutAndWithObserver(c);
    EXPECT_EQ(fused, single);
    EXPECT_GT(gLines, 0);
  }
  exec.MaxInstructions = kScMaxInstructions;
}

namespace {
// "IF l cmp r THEN" the way the compiler writes the test: through a temporary of
// type T at slot TempSlot, a flag, and a jump when the flag is set.
void TestVia(Code& k, uint32_t T, uint8_t Cmp, const Op& L, const Op& R, uint8_t Mode, Code::Label To, int32_t TempSlot) {
  k.PushType(T).Compare(Cmp, V(Loc(TempSlot)), L, R).SetFlag(V(Loc(TempSlot)), Mode).Pop().JumpOnFlag(To);
}
}  // namespace

// The other fused sequences: the flag test of IF, WHILE and REPEAT, the compare
// and conditional jump of FOR, and a FOR step followed by its jump back; and
// what the step loop hands to the byte loop or takes back from it: integer steps
// whose cells change type, element operands, procedure variables and calls in a
// loop, jumps into a fused sequence and into the middle of an instruction. Run
// without an observer (decoded blocks run in the step loop) and with one (one
// instruction at a time in the byte loop), with a row of budgets so that the
// budget also ends inside every sequence; results, errors, positions and the
// stack must agree.
TEST_P(VmTest, FusedTestsAndJumpsEndLikeTheSingleInstructions) {
  exec.RegisterFunctionName("SETARRAYLENGTH", SetArrayLength, nullptr, nullptr);
  const std::vector<BlockRow> rows = {
      {"a WHILE loop on an integer test, both modes", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), s = c.Var(tS32);
         Code::Label top = k.NewLabel(), out = k.NewLabel(), skip = k.NewLabel();
         k.Bind(top);
         TestVia(k, tU8, scGreaterEqual, V(i), K(tS32, btS32, 7), 0, out, 1);
         k.Calc(scAdd, V(i), K(tS32, btS32, 1));
         TestVia(k, tS32, scNotEqual, V(i), K(tS32, btS32, 3), 1, skip, 1);
         k.Calc(scAdd, V(s), K(tS32, btS32, 100));
         k.Bind(skip).Calc(scAdd, V(s), V(i)).Goto(top).Bind(out).Ret();
       }},
      {"texts, a byte against a text, a double and every comparison", [](Container& c, Code& k) {
         uint32_t t = c.Var(tString), b = c.Var(tU8), d = c.Var(tDouble), n = c.Var(tS32);
         k.Assign(V(t), KStr(tString, "abc")).Assign(V(b), K(tU8, btU8, 'A')).Assign(V(d), KDouble(tDouble, 2.5));
         for (uint8_t cmp = scGreaterEqual; cmp <= scEqual; ++cmp) {
           Code::Label l1 = k.NewLabel(), l2 = k.NewLabel(), l3 = k.NewLabel();
           TestVia(k, tU8, cmp, V(t), KStr(tString, "abd"), 1, l1, 1);
           k.Calc(scAdd, V(n), K(tS32, btS32, 1)).Bind(l1);
           TestVia(k, tU16, cmp, V(b), KStr(tString, "A"), 0, l2, 1);
           k.Calc(scAdd, V(n), K(tS32, btS32, 10)).Bind(l2);
           TestVia(k, tU32, cmp, V(d), K(tS32, btS32, 2), 1, l3, 1);
           k.Calc(scAdd, V(n), K(tS32, btS32, 100)).Bind(l3);
         }
         k.Ret();
       }},
      {"near misses and refusals: a bad comparison, a refused operand, a text temporary", [](Container& c, Code& k) {
         uint32_t n = c.Var(tS32), t = c.Var(tString);
         Code::Label l1 = k.NewLabel(), l2 = k.NewLabel(), l3 = k.NewLabel();
         TestVia(k, tString, scEqual, V(n), K(tS32, btS32, 0), 0, l1, 1);  // T is no integer type
         k.Bind(l1);
         TestVia(k, tU8, scLess, V(Loc(1)), K(tS32, btS32, 0), 0, l2, 1);  // the temporary itself
         k.Bind(l2);
         TestVia(k, tU8, scEqual, V(n), V(t), 0, l3, 1);  // an integer against a text: error 12
         k.Bind(l3).Ret();
       }},
      {"a comparison code above 5", [](Container& c, Code& k) {
         uint32_t n = c.Var(tS32);
         Code::Label l1 = k.NewLabel();
         TestVia(k, tU8, 6, V(n), K(tS32, btS32, 0), 0, l1, 1);
         k.Bind(l1).Ret();
       }},
      {"a flag jump out of the block", [](Container& c, Code& k) {
         uint32_t n = c.Var(tS32);
         k.PushType(tU8).Compare(scEqual, V(Loc(1)), V(n), K(tS32, btS32, 0)).SetFlag(V(Loc(1)), 0).Pop();
         k.U8(opJumpOnFlag).U32(1000).Ret();
       }},
      {"FOR loops: compare and jump, step and jump back, up and down", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), s = c.Var(tS32), j = c.Var(tU8);
         Code::Label top = k.NewLabel(), out = k.NewLabel(), top2 = k.NewLabel(), out2 = k.NewLabel();
         k.Assign(V(i), K(tS32, btS32, 1)).PushType(tU8);
         k.Bind(top).Compare(scLessEqual, V(Loc(1)), V(i), K(tS32, btS32, 9)).JumpIfFalse(out, V(Loc(1)));
         k.Calc(scAdd, V(s), V(i)).Calc(scAdd, V(i), K(tS32, btS32, 1)).Goto(top).Bind(out);
         k.Assign(V(j), K(tU8, btU8, 5));
         k.Bind(top2).Compare(scLess, V(Loc(1)), V(j), K(tU8, btU8, 2)).JumpIfTrue(out2, V(Loc(1)));
         k.Calc(scMultiply, V(s), K(tS32, btS32, 2)).Calc(scSubtract, V(j), K(tU8, btU8, 1)).Goto(top2).Bind(out2);
         k.Pop().Ret();
       }},
      {"compare and jump on another cell, a jump and a step jump out of the block", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), b = c.Var(tU8), e = c.Var(tU8);
         Code::Label l1 = k.NewLabel();
         k.Assign(V(e), K(tU8, btU8, 1));
         k.Compare(scEqual, V(b), V(i), K(tS32, btS32, 0)).JumpIfFalse(l1, V(e));  // not the compared cell
         k.Calc(scAdd, V(i), K(tS32, btS32, 5)).Bind(l1);
         k.Compare(scEqual, V(b), V(i), K(tS32, btS32, 5)).U8(opJumpIfFalse).U32(7).O(V(b));
         k.Calc(scAdd, V(i), K(tS32, btS32, 1)).U8(opGoto).U32(0x7FFFFFF0u).Ret();
       }},
      {"compare into a text: error 12 before the jump", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), t = c.Var(tString);
         Code::Label l1 = k.NewLabel();
         k.Compare(scEqual, V(t), V(i), K(tS32, btS32, 0)).JumpIfFalse(l1, V(t)).Bind(l1).Ret();
       }},
      {"an integer step and a FOR test whose cells change type", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), d = c.Var(tDouble), w = c.Var(tS32);
         Code::Label top = k.NewLabel(), out = k.NewLabel(), skip = k.NewLabel(), skip2 = k.NewLabel();
         k.Assign(V(i), K(tS32, btS32, 0)).PushType(tS32).PushType(tU8).PushType(tU8);
         k.Bind(top).Compare(scLess, V(Loc(2)), V(i), K(tS32, btS32, 7)).JumpIfFalse(out, V(Loc(2)));
         k.Compare(scEqual, V(Loc(3)), V(i), K(tS32, btS32, 3)).JumpIfFalse(skip, V(Loc(3)));
         k.SetStackType(tDouble, 1).SetStackType(tU16, 2);
         k.Bind(skip).Calc(scAdd, V(Loc(1)), K(tS32, btS32, 2)).Calc(scAdd, V(w), V(i));
         k.Compare(scEqual, V(Loc(3)), V(i), K(tS32, btS32, 5)).JumpIfFalse(skip2, V(Loc(3)));
         k.SetStackType(tS32, 1);
         k.Bind(skip2).Calc(scAdd, V(i), K(tS32, btS32, 1)).Goto(top);
         k.Bind(out).Assign(V(d), V(Loc(1))).Pop().Pop().Pop().Ret();
       }},
      {"elements, a procedure variable and calls in a loop", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), rec = c.Var(tRec), pv = c.Var(tU32), n = c.Var(tS32);
         Code callee;
         callee.Calc(scAdd, V(n), K(tS32, btS32, 10)).Calc(scAdd, El(Glob(rec), 0), V(n)).Ret();
         const uint32_t p = c.Proc(callee, "CALLEE");
         Code::Label top = k.NewLabel(), out = k.NewLabel();
         k.Assign(V(pv), K(tU32, btU32, p)).PushType(tU8);
         k.Bind(top).Compare(scLess, V(Loc(1)), V(i), K(tS32, btS32, 6)).JumpIfFalse(out, V(Loc(1)));
         k.Calc(scAdd, El(Glob(rec), 0), K(tS32, btS32, 1)).CallVar(V(pv)).Call(p);
         k.Calc(scAdd, V(i), K(tS32, btS32, 1)).Goto(top);
         k.Bind(out).Assign(V(n), El(Glob(rec), 0)).Pop().Ret();
       }},
      {"reals in single steps: mixed widths, an integer operand, a NaN test, division by zero", [](Container& c, Code& k) {
         uint32_t d = c.Var(tDouble), b = c.Var(tU8), n = c.Var(tS32), x = c.Var(tDouble);
         const uint32_t tSingle = c.Type(btSingle), tExt = c.Type(btExtended);
         uint32_t f = c.Var(tSingle), e = c.Var(tExt);
         Code::Label l1 = k.NewLabel(), l2 = k.NewLabel();
         k.Assign(V(d), KDouble(tDouble, 0.1)).Assign(V(n), K(tS32, btS32, 3)).Assign(V(f), KSingle(tSingle, 0.7f));
         k.Calc(scMultiply, V(d), KDouble(tDouble, 3.0)).Calc(scAdd, V(d), V(n)).Calc(scDivide, V(f), V(d));
         k.Assign(V(e), KExtended(tExt, 1.0L / 3)).Calc(scSubtract, V(e), V(f)).Calc(scAdd, V(f), V(e));
         k.Compare(scLess, V(b), V(d), V(f)).JumpIfFalse(l1, V(b)).Calc(scAdd, V(n), K(tS32, btS32, 10)).Bind(l1);
         k.Assign(V(x), KDouble(tDouble, 1e308)).Calc(scMultiply, V(x), KDouble(tDouble, 10.0));
         k.Calc(scSubtract, V(x), V(x)).Compare(scGreaterEqual, V(b), V(x), V(d)).JumpIfTrue(l2, V(b));
         k.Calc(scAdd, V(n), K(tS32, btS32, 100)).Bind(l2).Calc(scDivide, V(d), KDouble(tDouble, 0.0)).Ret();
       }},
      {"a run entered again with one cell more below its temporary", [](Container& c, Code& k) {
         uint32_t n = c.Var(tS32), rec = c.Var(tRec);
         Code::Label seq = k.NewLabel(), out = k.NewLabel();
         k.Bind(seq);
         k.PushType(tPtr).SetPointer(V(Loc(1)), El(Glob(rec), 0)).Calc(scAdd, V(Loc(1)), K(tS32, btS32, 2)).Pop();
         k.Calc(scAdd, V(n), K(tS32, btS32, 1));
         TestVia(k, tU8, scGreaterEqual, V(n), K(tS32, btS32, 3), 0, out, 1);
         k.PushType(tS32).Goto(seq);
         k.Bind(out).Ret();
       }},
      {"runs of element, field and pointer operands, then refusals inside a run", [](Container& c, Code& k) {
         uint32_t n = c.Var(tS32), rec = c.Var(tRec), arr = c.Var(tArr), t = c.Var(tString), i = c.Var(tU8);
         const uint32_t setLen = c.Host("SETARRAYLENGTH");
         k.PushType(tS32).Assign(V(Loc(1)), K(tS32, btS32, 4)).PushVar(V(arr)).Call(setLen).Pop().Pop();
         for (int round = 0; round < 3; ++round) {
           // t := field; a[i] := a[i] + field through a pointer; i := i + 1
           k.Assign(V(t), El(Glob(rec), 1)).Calc(scAdd, El(Glob(rec), 1), KStr(tString, "x"));
           k.PushType(tS32).PushType(tPtr).PushType(tS32).Assign(V(Loc(3)), V(i));
           k.SetPointer(V(Loc(2)), ElVar(Glob(arr), Loc(3))).Pop();
           k.Assign(V(Loc(1)), V(Loc(2))).Calc(scAdd, V(Loc(1)), El(Glob(rec), 0)).Calc(scMultiply, V(Loc(1)), K(tS32, btS32, 3));
           k.Assign(V(Loc(2)), V(Loc(1))).Pop().Pop();
           k.Calc(scAdd, El(Glob(rec), 0), K(tS32, btS32, 5)).Calc(scAdd, V(i), K(tU8, btU8, 1));
         }
         // A pointer temporary read before it points anywhere (error 21), then, on
         // the next rounds of the budget row, refusals further on.
         k.PushType(tS32).PushType(tPtr).Assign(V(Loc(1)), ElVar(Glob(arr), Glob(i))).Pop().Pop();
         k.Assign(V(n), El(Glob(arr), 9));                        // past the end: 18
         k.Assign(V(n), ElVar(Glob(arr), Glob(t)));               // a text index: 12
         k.PushType(tPtr).Assign(V(n), V(Loc(1))).Pop().Ret();   // no target: 21
       }},
      {"jumps into a fused sequence and into an instruction", [](Container& c, Code& k) {
         uint32_t i = c.Var(tS32), s = c.Var(tS32), g = c.Var(tS32);
         Code::Label top = k.NewLabel(), done = k.NewLabel(), mid = k.NewLabel(), end = k.NewLabel();
         k.Bind(top);
         k.PushType(tU8).Compare(scGreaterEqual, V(Loc(1)), V(i), K(tS32, btS32, 4));
         k.Bind(mid).SetFlag(V(Loc(1)), 0).Pop().JumpOnFlag(done);
         k.Calc(scAdd, V(i), K(tS32, btS32, 1));
         k.PushType(tS32).Assign(V(Loc(1)), V(s)).Calc(scAdd, V(Loc(1)), V(i)).Assign(V(s), V(Loc(1))).Pop();
         k.Goto(top);
         // Once more into the flag test, from its middle, with the flag's cell set.
         k.Bind(done).PushType(tU8).Compare(scEqual, V(Loc(1)), V(g), K(tS32, btS32, 1)).JumpIfTrue(end, V(Loc(1))).Pop();
         k.Assign(V(g), K(tS32, btS32, 1)).PushType(tU8).Assign(V(Loc(1)), K(tU8, btU8, 1)).Goto(mid);
         // A jump one byte into the next instruction.
         k.Bind(end).Pop().U8(opGoto).U32(1).Assign(V(s), K(tS32, btS32, 99)).Ret();
       }},
  };
  ExpectRowsEndAlike(rows, {kScMaxInstructions, 1, 2, 3, 4, 5, 6, 7, 9, 12, 17, 23});
}

// A compiled-shape recursion (the FIB of the benchmark) gives the same result
// and instruction count fused and unfused; the budget stops it at the same place.
TEST_P(VmTest, FusedRecursionMatchesSingleSteps) {
  Container c = Make();
  uint32_t r = c.Var(tS32);
  Code f;
  Code::Label other = f.NewLabel(), end = f.NewLabel();
  TestVia(f, tU8, scLess, V(Loc(-2)), K(tS32, btS32, 2), 1, other, 1);
  f.Assign(V(Loc(-1)), V(Loc(-2))).Goto(end);
  f.Bind(other);
  f.PushType(tS32).Assign(V(Loc(1)), V(Loc(-2))).Calc(scSubtract, V(Loc(1)), K(tS32, btS32, 1));
  f.PushVar(V(Loc(-1))).Call(1).Pop().Pop();
  f.PushType(tS32).PushType(tS32).Assign(V(Loc(2)), V(Loc(-2))).Calc(scSubtract, V(Loc(2)), K(tS32, btS32, 2));
  f.PushVar(V(Loc(1))).Call(1).Pop().Pop();
  f.Calc(scAdd, V(Loc(-1)), V(Loc(1))).Pop();
  f.Bind(end).Ret();
  Code m;
  m.PushType(tS32).Assign(V(Loc(1)), K(tS32, btS32, 15)).PushVar(V(r)).Call(1).Pop().Pop().Ret();
  c.Main(m);
  c.Proc(f, "FIB");
  for (uint64_t budget : {kScMaxInstructions, uint64_t{5000}, uint64_t{5001}, uint64_t{5002}, uint64_t{5003}}) {
    SCOPED_TRACE(budget);
    exec.FCallCleanup = false;
    exec.MaxInstructions = budget;
    const auto [fused, single] = RunWithoutAndWithObserver(c);
    if (budget == kScMaxInstructions) {
      EXPECT_EQ(G(r)->ts32, 610);
    }
    EXPECT_EQ(fused, single);
  }
  exec.MaxInstructions = kScMaxInstructions;
}

// The edges of a frame, where the step loop checks the stack's height and its
// slots by address: pops that reach a procedure's return address or the
// caller's cells, or run past the bottom of the main block's stack; pops of
// two, three, four and nine cells after a call; parameters read at the bottom
// of the stack and one slot below it; slots past the top read by a single step
// and inside a run. Both loops must end alike under a row of budgets.
TEST_P(VmTest, FrameEdgesEndAlikeInBothLoops) {
  const auto push = [](Code& k, int n) {
    for (int i = 1; i <= n; ++i) k.PushType(tS32).Assign(V(Loc(i)), K(tS32, btS32, i * i + 3));
  };
  const std::vector<BlockRow> rows = {
      {"a procedure pops its own return address", [](Container& c, Code& k) {
         const uint32_t p = c.Proc(Code().Pop().Ret());
         k.Call(p).Ret();
       }},
      {"three pops in a row reach the frame base", [&](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         const uint32_t p = c.Proc(Code().PushType(tS32).PushType(tS32).Calc(scAdd, V(g), K(tS32, btS32, 1)).Pop().Pop().Pop().Ret());
         push(k, 3);
         k.Call(p).Pop().Pop().Pop().Ret();
       }},
      {"the main block pops two, then three cells of two", [](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         k.PushType(tS32).PushType(tS32).Pop().Pop().Calc(scAdd, V(g), K(tS32, btS32, 1));
         k.PushType(tS32).PushType(tS32).Pop().Pop().Pop().Ret();
       }},
      {"pops of two, three, four and nine cells after calls", [&](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         for (int n : {2, 3, 4, 9}) {
           Code body;
           for (int i = 1; i <= n; ++i) body.Calc(scAdd, V(g), V(Loc(-i))).Calc(scMultiply, V(g), K(tS32, btS32, 3));
           const uint32_t p = c.Proc(body.Ret());
           for (int round = 0; round < 2; ++round) {
             push(k, n);
             k.Call(p);
             for (int i = 0; i < n; ++i) k.Pop();
           }
         }
         k.Ret();
       }},
      {"parameters at the bottom of the stack, then one slot below it", [&](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         const uint32_t p = c.Proc(Code()
                                       .Calc(scAdd, V(g), V(Loc(-2)))
                                       .Calc(scAdd, V(g), V(Loc(-1)))
                                       .Calc(scAdd, V(g), V(Loc(-3)))
                                       .Ret());
         push(k, 2);
         k.Call(p).Pop().Pop().Ret();
       }},
      {"a slot past the top read by a single step", [](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         const uint32_t p = c.Proc(Code().PushType(tS32).Assign(V(g), V(Loc(1))).Assign(V(g), V(Loc(2))).Pop().Ret());
         k.Call(p).Call(p).Ret();
       }},
      {"slots past the top and below the stack read inside a run", [&](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         Code body;
         for (int slot : {-1, 3, -4}) {
           body.PushType(tS32).Assign(V(Loc(1)), V(Loc(slot))).Calc(scAdd, V(Loc(1)), K(tS32, btS32, 2));
           body.Assign(V(g), V(Loc(1))).Pop();
         }
         const uint32_t p = c.Proc(body.Ret());
         push(k, 2);
         k.Call(p).Pop().Pop().Ret();
       }},
      {"the main block reads slot 0 and a slot past the top", [](Container& c, Code& k) {
         uint32_t g = c.Var(tS32);
         k.PushType(tS32).Assign(V(g), V(Loc(1))).Assign(V(g), V(Loc(0))).Assign(V(g), V(Loc(2))).Ret();
       }},
  };
  ExpectRowsEndAlike(rows, {kScMaxInstructions, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89});
}

// Damaged blocks, as in DamagedBlocksNeverCrash, end alike in the step loop and
// in the byte loop alone (observer set): same error record, status, stack and
// globals, and the same result of a RunProc afterwards.
TEST_P(VmTest, DamagedBlocksRunAlikeInBothLoops) {
  std::mt19937 rng(4321);
  Code good;
  Code::Label top = good.NewLabel(), out = good.NewLabel();
  good.PushType(tS32)
      .PushType(tU8)
      .Bind(top)
      .PushType(tS32)
      .Assign(V(Loc(3)), V(Glob(0)))
      .Calc(scAdd, V(Loc(3)), V(Loc(1)))
      .Assign(V(Glob(0)), V(Loc(3)))
      .Pop()
      .Calc(scAdd, V(Loc(1)), K(tS32, btS32, 1))
      .Compare(scLess, V(Loc(2)), V(Loc(1)), K(tS32, btS32, 6))
      .JumpIfFalse(out, V(Loc(2)))
      .PushType(tS32)
      .PushType(tS32)
      .Assign(V(Loc(4)), V(Loc(1)))
      .Calc(scSubtract, V(Loc(4)), K(tS32, btS32, 1))
      .PushVar(V(Loc(3)))
      .Call(1)
      .Pop()
      .Pop()
      .Calc(scAdd, V(Glob(1)), V(Loc(3)))
      .Pop()
      .Goto(top)
      .Bind(out)
      .Pop()
      .Pop()
      .Ret();
  Code callee;
  Code::Label leaf = callee.NewLabel();
  callee.PushType(tU8)
      .Compare(scLess, V(Loc(1)), V(Loc(-2)), K(tS32, btS32, 3))
      .SetFlag(V(Loc(1)), 0)
      .Pop()
      .JumpOnFlag(leaf)
      .Assign(V(Loc(-1)), V(Loc(-2)))
      .Calc(scMultiply, V(Loc(-1)), K(tS32, btS32, 2))
      .Ret()
      .Bind(leaf)
      .Assign(V(Loc(-1)), K(tS32, btS32, 7))
      .Ret();
  const std::string mainBlock = good.Bytes(), calleeBlock = callee.Bytes();
  exec.MaxInstructions = 5000;
  exec.FCallCleanup = false;
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    std::string a = mainBlock, b = calleeBlock;
    for (int k = 0, n = 1 + rng() % 8; k < n; ++k) a[rng() % a.size()] = static_cast<char>(rng());
    if (rng() % 4 == 0) a.resize(rng() % a.size());
    if (a.empty()) a = mainBlock;
    if (rng() % 2) b[rng() % b.size()] = static_cast<char>(rng());
    Container c = Make();
    c.Var(tS32);
    c.Var(tS32);
    c.Main(a);
    c.Proc(b, "CALLEE");
    std::string seen[2];
    for (int pass = 0; pass < 2; ++pass) {
      exec.FOnRunLine = pass == 0 ? nullptr : CountLine;
      Load(c);
      exec.RunScript();
      seen[pass] = Snapshot(exec);
      exec.Stop();
      TScVariant* p = Cell(tS32);
      TScVariant* q = Cell(tS32);
      p->ts32 = 5;
      exec.RunProc({p, q}, 1);
      seen[pass] += " proc " + Snapshot(exec) + " " + std::to_string(q->ts32) + " " + std::to_string(p->ts32);
      DisposeVariant(exec.Pool(), p);
      DisposeVariant(exec.Pool(), q);
    }
    EXPECT_EQ(seen[0], seen[1]);
  }
  exec.FOnRunLine = nullptr;
  exec.MaxInstructions = kScMaxInstructions;
  exec.Clear();
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);
}

INSTANTIATE_TEST_SUITE_P(DecodeOnSecondUse, VmTest, ::testing::Values(2u));
INSTANTIATE_TEST_SUITE_P(DecodeAtOnce, VmTest, ::testing::Values(1u));

}  // namespace vm_exec_test
