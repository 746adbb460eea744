// opSetPointer aimed through the pointer it re-aims: the machine drops the
// pointer's old target before it reads the new one, so a pointer reached
// through itself (p := @p^.field, or an index read from p) finds no target and
// the run stops with error 21 at that instruction. The compiler never writes
// this (it alternates two pointers), but a container may hold it, and both
// loops must end it alike: the byte loop and the step loop, whose runs of
// temporaries take set-pointer steps, stopped at every budget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "vm_asm.h"
#include "vm_snapshot.h"

namespace vm_set_pointer_test {
namespace {

using namespace scasm;

enum : uint32_t { tS32, tU32, tString, tPtr, tRec, tTypeCount };

int gLines = 0;
void CountLine(TScExec*) { ++gLines; }

struct Row {
  const char* what;
  // Builds the main block into Code; sets Stop to the start of the
  // instruction the byte loop stops at (-1: the block ends normally).
  std::function<void(Code&, int32_t& Stop)> build;
  uint8_t error;  // the byte loop's error there
  int32_t field;  // the global record's S32 field after a normal end
};

Container Make(uint32_t& Rec, uint32_t& Ptr) {
  Container c;
  c.Type(btS32);
  c.Type(btU32);
  c.Type(btString);
  c.Type(btPointer);
  c.Record({tS32, tString});
  Rec = c.Var(tRec);
  Ptr = c.Var(tPtr);
  c.Var(tU32);  // an index of 1, set by the rows that read it
  return c;
}

// Main block run twice on one executer (a block decoded on its second use
// runs in the step loop the second time), each run's end as text.
std::string RunWay(const std::string& Data, bool Bytes, uint32_t Decode, uint64_t Budget) {
  TScExec exec;
  exec.FOnRunLine = Bytes ? CountLine : nullptr;
  exec.DecodeAfterUses = Decode;
  exec.MaxInstructions = Budget;
  exec.FCallCleanup = false;
  EXPECT_TRUE(exec.LoadData(Data));
  std::string out;
  for (int run = 0; run < 2; ++run) {
    exec.RunScript();
    out += vm_snapshot::Snapshot(exec) + "\n";
  }
  exec.Clear();
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);
  return out;
}

const Row kRows[] = {
    {"a pushed pointer re-aimed at a field of its own target",
     [](Code& k, int32_t& stop) {
       k.PushType(tPtr).SetPointer(V(Loc(1)), V(Glob(0)));
       stop = static_cast<int32_t>(k.Size());
       k.SetPointer(V(Loc(1)), El(Loc(1), 0)).Assign(V(Loc(1)), K(tS32, btS32, 7)).Pop().Ret();
     },
     erNullPointerException, 0},
    {"a pushed pointer re-aimed at an element of its own target by a computed index",
     [](Code& k, int32_t& stop) {
       k.PushType(tPtr).SetPointer(V(Loc(1)), V(Glob(0))).PushType(tU32).Assign(V(Loc(2)), K(tU32, btU32, 1));
       stop = static_cast<int32_t>(k.Size());
       k.SetPointer(V(Loc(1)), ElVar(Loc(1), Loc(2))).Pop().Assign(V(Loc(1)), KStr(tString, "x")).Pop().Ret();
     },
     erNullPointerException, 0},
    {"a pushed pointer re-aimed at an element indexed by the pointer itself",
     [](Code& k, int32_t& stop) {
       k.Assign(V(Glob(2)), K(tU32, btU32, 1)).PushType(tPtr).SetPointer(V(Loc(1)), V(Glob(2)));
       stop = static_cast<int32_t>(k.Size());
       k.SetPointer(V(Loc(1)), ElVar(Glob(0), Loc(1))).Assign(V(Loc(1)), KStr(tString, "y")).Pop().Ret();
     },
     ErTypeMismatch, 0},
    {"a global pointer re-aimed at a field of its own target",
     [](Code& k, int32_t& stop) {
       k.SetPointer(V(Glob(1)), V(Glob(0)));
       stop = static_cast<int32_t>(k.Size());
       k.SetPointer(V(Glob(1)), El(Glob(1), 0)).Assign(V(Glob(1)), K(tS32, btS32, 8)).Ret();
     },
     erNullPointerException, 0},
    // The compiler's own shape: the field is reached through a second pointer.
    {"a field reached through a second pointer",
     [](Code& k, int32_t& stop) {
       stop = -1;
       k.PushType(tPtr)
           .SetPointer(V(Loc(1)), V(Glob(0)))
           .PushType(tPtr)
           .SetPointer(V(Loc(2)), El(Loc(1), 0))
           .Assign(V(Loc(2)), K(tS32, btS32, 9))
           .Pop()
           .Pop()
           .Ret();
     },
     ErNoError, 9},
};

// The byte loop stops each self-aimed step at that instruction, with error 21
// where the new target is reached through the pointer (a pointer as an index
// is refused as a type), and ends the last row normally; the step loop, with the block decoded at its
// first or second use, ends every row alike, stopped at every budget too.
TEST(VmSetPointer, APointerReachedThroughItselfStopsAlikeInBothLoops) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    uint32_t rec, ptr;
    Container c = Make(rec, ptr);
    Code k;
    int32_t stop = -1;
    row.build(k, stop);
    c.Main(k);
    const std::string data = c.Build();

    TScExec exec;
    exec.FOnRunLine = CountLine;
    exec.FCallCleanup = false;
    ASSERT_TRUE(exec.LoadData(data));
    gLines = 0;
    ASSERT_TRUE(exec.RunScript());
    const uint64_t count = static_cast<uint64_t>(gLines);
    if (stop >= 0) {
      // At the set-pointer step: the error's position lies within its 15 bytes
      // (the opcode, a variable operand and an element operand).
      EXPECT_EQ(exec.ExceptionCode(), row.error) << TScErrorToString(exec.ExceptionCode(), exec.ExceptionString());
      EXPECT_EQ(exec.ExceptionProcNo(), 0);
      EXPECT_GT(exec.ExceptionPos(), stop);
      EXPECT_LE(exec.ExceptionPos(), stop + 15);
    } else {
      EXPECT_EQ(exec.ExceptionCode(), ErNoError);
      EXPECT_EQ(exec.GetGlobalVar(rec)->trecord->Items[0]->ts32, row.field);
    }
    exec.Clear();

    for (uint64_t budget = 1; budget <= count + 1; ++budget) {
      const uint64_t b = budget > count ? kScMaxInstructions : budget;
      SCOPED_TRACE(b);
      const std::string bytes = RunWay(data, true, 2, b);
      for (uint32_t decode : {1u, 2u}) EXPECT_EQ(RunWay(data, false, decode, b), bytes) << "decoded after " << decode;
    }
  }
}

}  // namespace
}  // namespace vm_set_pointer_test
