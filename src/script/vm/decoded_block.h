#pragma once
// The decoded form of a script procedure's instruction block, for the step loop
// (exec_steps.cpp). A block is decoded once per load, when its procedure turns
// out to run more than once; every instruction becomes one step, with its
// operands resolved (a global's number checked, a stack address turned into a
// frame offset, a constant built into a cell), its jump targets turned into step
// numbers and its byte positions kept, so that the step loop needs no byte of
// the block again. Internal to src/script/vm.
//
// A step runs its common case directly. Anything else (a type it does not
// handle, a failed check, an error) goes to the byte loop for that one
// instruction, before the step has changed anything, so results, errors and
// positions are the byte loop's own. Instructions the decoder does not take
// (element operands, rare opcodes, damaged bytes) are such byte steps always.
//
// A step whose integer case has run once with certain operand types turns into
// the integer kind for exactly those types (the types are kept in its operands),
// which checks them by identity and goes back to the general kind for anything
// else.
//
// Where the compiler's fixed sequences start, a step covers the whole sequence
// (Count instructions, charged to the instruction budget together); the steps of
// the single instructions behind it stay in place for jumps into the sequence
// and for its fallback, which runs its first instruction and goes on with the
// next step.
#include <cstdint>
#include <vector>

#include "script/vm/variant.h"

namespace scvm {

// What a step does.
enum TStepOp : uint8_t {
  soByte,          // run the instruction by the byte loop
  soAssign,        // A := B
  soCalc,          // A := A op B
  soCompare,       // A := B cmp C
  soCompareJump,   // A := B cmp C, then jump on A (Sub2: 1 jump if true, 0 if false)
  soTest,          // fused flag test: flag := (B cmp C) per mode Sub2, jump when set
  soCalcVia,       // fused "x := x op y" through a temporary: A := A op B
  soPush,          // push a copy of A
  soPushVar,       // push A itself
  soPushType,      // push a new cell of type T
  soPop,
  soCall,          // call procedure Target
  soReturn,
  soGoto,
  soJumpIf,        // jump when A is non-zero (Sub2 1) or zero (Sub2 0)
  soJumpOnFlag,
  soSetFlag,       // flag := A <> 0 (Sub2 0) or A = 0
  soCallCalc,      // fused call with a computed parameter: push a new cell of type
                   // T holding A op B, push C itself, call procedure Target
  soPopN,          // Sub2 (2 to 8) pops in a row
  // Kinds a step takes while it runs (see below): the integer case of soCalc,
  // soCalcVia, soCompareJump and soTest for the operand types in A.T, B.T, C.T.
  soAddI, soSubI, soCalcViaAddI, soCalcViaSubI, soCompareJumpI, soTestI,
  // The step of a FOR loop (an soCalc marked by Sub2 1) together with the loop's
  // test that follows it, once that test is an soCompareJumpI on the variable:
  // A := A op B, then the test's result cell (frame offset Temp, type T) :=
  // A cmp C, jumping to Target or going on with Alt. Next stays the test.
  soForStepI,
  soForStepConstI,  // soForStepI with constants for the step and the bound, their
                    // values in B.N and C.N (the step negated when subtracted)
  // A straight run of instructions (see TMicro) run as one step: Count
  // instructions, micro-ops Target .. Target + Alt - 1, its temporaries from frame
  // offset Temp up (Width of them at most), then a jump per Sub2: 0 none (go on
  // with Next), 1 on the flag (to step A.N, else Next), 2 always (to step A.N).
  // A conditional jump inside the run that is taken leaves it early.
  soSeq,
  // Kinds for reals, taken like the integer kinds: soCalcVia on two Doubles,
  // soCompareJump of a real with a real or an Integer (types in A.T, B.T, C.T).
  soCalcViaD,
  soCompareJumpR,
  // soCalcViaD whose next step is an soCompareJumpR on its own variable (a
  // WHILE loop's `t := t + dt`, its jump back and its test): the test runs
  // without a dispatch of its own, still paying its own instructions.
  soWhileStepD,
  // A parameter pushed with its value: opPushType T; opAssign [t] B (t the
  // new cell, frame offset Temp), and with Sub2 1 an opCalculate Sub [t] C
  // behind them on 32-bit integers. For B of type T itself, a plain scalar
  // (else the byte loop runs the push).
  soPushCopy,
  // The step of a FOR loop (an soAddI or soSubI marked by Sub2 1) whose test
  // is a run (an soSeq at Next, such as a bound computed anew every round):
  // A := A op B for the types in A.T and B.T, then the run is paid and entered
  // as its own dispatch would enter it, without that dispatch. Other types go
  // back to soCalc.
  soForStepSeqI,
  // A call of a script procedure with its parameters pushed by the steps
  // before it: Width parameters (TCallArg, Args), each a new zero cell (a
  // function's result), a new cell holding a value or the result of a 32-bit
  // integer calculation, or a variable pushed itself; then the call of
  // procedure Target. Everything is checked before anything is pushed, so a
  // case it does not take runs the first instruction by the byte loop.
  // With Sub2 1 the first pushed cell is at frame offset Temp (the value
  // parameters are assigned there), which is checked too.
  soCallArgs,
  // soCallCalc behind the push of a function's zero result cell (opPushType,
  // type in C.T, frame offset Temp - 1) that it hands the function as C, the
  // shape of a call inside an expression (`Fib(N - 1) + Fib(N - 2)`): the
  // result cell pushed first, then as soCallCalc. The soCallCalc step stays
  // in place behind it for a fallback.
  soCallCalcR,
  soStepCount      // number of step kinds
};

// Where an operand's cell is.
enum TOperandPlace : uint8_t {
  opGlobal,  // the global variable N
  opFrame,   // the stack slot frame base + N (32-bit wrap-around)
  opConst,   // the constant cell K
};

struct TOperandRef {
  uint8_t Place = opConst;
  uint32_t N = 0;
  // Global and constant: where the cell pointer is (the global's entry in the
  // executer's list, which does not move while the container is loaded, or the
  // block's entry for the constant cell).
  TScVariant* const* P = nullptr;
  // Global and constant: the cell's type when the block was decoded; any place,
  // once the step has turned into an integer kind: the type it was made for.
  TScTypeRec* T = nullptr;
};

struct TMicro;

// One parameter of an soCallArgs step.
enum TCallArgKind : uint8_t {
  caZero,  // opPushType T: a new zero cell
  caCopy,  // opPushType T; opAssign [t] Src: a new cell holding Src (of type T)
  caCalc,  // caCopy, then opCalculate Sub [t] Y: 32-bit integers of type T
  caRef,   // opPushVar Src: the variable itself
};

struct TCallArg {
  uint8_t Kind = caZero;
  uint8_t Sub = 0;
  TScTypeRec* T = nullptr;
  TOperandRef Src, Y;
};

// Most parameters an soCallArgs step pushes.
constexpr uint32_t kCallArgsMax = 8;

// 128 bytes with the alignment, so that a step number becomes an address by a
// shift.
struct alignas(64) TStep {
  uint8_t Op = soByte;
  uint8_t Sub = 0;     // operator or comparison
  uint8_t Sub2 = 0;    // flag mode, jump sense or count of pops
  uint8_t Count = 1;   // instructions the step covers
  // Comparisons: bit k is the result when the left side is below (k = 0), equal
  // to (1) or above (2) the right side; JumpMask likewise for the jump taken.
  uint8_t Mask = 0;
  uint8_t JumpMask = 0;
  uint8_t Width = 0;   // soCompareJumpI: bytes of the result cell (1, 2 or 4)
  uint32_t Pos = 0;    // byte position of its (first) instruction
  uint32_t End = 0;    // byte position after its first instruction
  uint32_t Next = 0;   // step to go on with
  uint32_t Target = 0; // step a taken jump goes to, or the procedure of a call
  uint32_t Temp = 0;   // frame offset of the temporary a fused sequence pushes
  uint32_t Alt = 0;    // soForStepI: the step after the test when it does not jump
  TScTypeRec* T = nullptr;  // the type of soPushType and of a fused temporary
  TOperandRef A, B, C;
  // Step Next itself, set once the block's steps are complete: the step loop
  // goes on with it without working out its address.
  const TStep* NextStep = nullptr;
  // A run never turns into a call and a call never into a run, so the two
  // share their place.
  union {
    // soSeq: its first micro-op (TDecodedBlock::Micro[Target]), set once the
    // block's micro-ops are complete.
    const TMicro* Run = nullptr;
    // soCallArgs: its parameters (TDecodedBlock::Args), set once they are
    // complete.
    const TCallArg* Args;
  };
};

// Operand of a micro-op. Besides the places of TOperandRef it can be one of the
// sequence's own temporaries (mTemp) or an element of a record or array (mElem:
// the base variable's place in BasePlace with its N and P, the element number in
// Idx or in the variable at IdxPlace with Idx or IdxP).
// The places before mFrame hold their cell pointer at a fixed place (P).
enum TMicroPlace : uint8_t { mGlobal, mConst, mTemp, mFrame, mElem };

struct TMicroRef {
  uint8_t Place = mConst;
  uint8_t BasePlace = mGlobal;
  uint8_t IdxPlace = mConst;
  uint32_t N = 0;
  uint32_t Idx = 0;
  TScVariant* const* P = nullptr;
  TScVariant* const* IdxP = nullptr;
};

// What a micro-op does.
enum TMicroOp : uint8_t {
  muPushType,  // temporary Depth := a new zero cell of type T
  muAssign,    // A := B
  muCalc,      // A := A op B (Sub)
  muCompare,   // A := B cmp C (Sub)
  muSetFlag,   // flag := A <> 0 (Sub 0) or A = 0
  muSetPointer,  // temporary A points at B
  // Fused micro-ops: each stands for the Skip micro-ops that follow it, which
  // stay in place. It writes nothing but temporaries that are not alive before
  // it, so where it meets anything but its common case it simply goes on with
  // the first of those micro-ops, which then run one by one.
  muElemPtr,     // the element pointer idiom: temporary A.N (type T) points at
                 // element A (an mElem whose index is temporary A.N + 1, of type
                 // T2), that index being B, or B op C when Sub2 is 1, or B + K
                 // (K the word of a constant added, or its negation subtracted)
                 // when Sub2 is 2
  muPushPointer, // a new pointer temporary A.N (type T) pointing at B
  // Typed kinds: a muAssign, muCalc or muCompare whose fast case has run with
  // certain operand value types turns into the kind for exactly those types
  // (kept in T for A, T2 for B, T3 for C), which checks them by identity and
  // runs the general micro-op again for anything else.
  muAssignT,     // A := B, one plain scalar type
  muCalcI,       // A := A op B, 32-bit integers of one base type (a zero divisor
                 // runs the general micro-op)
  muCalcR,       // A := A op B, A real, B real or a 32-bit signed integer
  muCompareI,    // A := B cmp C, B and C 32-bit signed integers
  muCompareR,    // A := B cmp C, B real, C real or a 32-bit signed integer
  // A fused muElemPtr followed by the field pointer idiom on its pointer
  // (`a[i].F`): temporary A.N as muElemPtr leaves it, and the temporary above
  // it (type T3, where the index was) pointing at field Field of the element.
  muElemField,
  // opPushType T; opAssign of a value to the new temporary: temporary Depth :=
  // a new cell of type T holding B, when B's type is T itself (else the two
  // micro-ops it stands for run).
  muPushAssign,
  // Typed kinds of muCalcR and muCompareR for two Doubles (a Double result).
  muCalcD,
  muCompareD,
  // Fused micro-ops for whole expressions, in front of the micro-ops they
  // stand for (Skip of them), like muElemPtr. Each reads all its operands
  // and checks every case first, computes into locals and writes only when
  // all of it is the common case; else it goes on with those micro-ops.
  //
  // opPushType T; opAssign t A; opCalculate op t B; [opCalculate op2 t C;
  // [opCalculate op3 t E]]: temporary Depth := A op B (op2 C (op3 E)) for
  // 32-bit integers (T, A, B, C and E of T's base type, S32 or U32; any
  // operator, a zero divisor left to the micro-ops). Field: the number of
  // calculations (1 to 3); the third one's operator is kept in Mask.
  muIntChain,
  // A comparison into a temporary (Sub) followed by opSetFlag on it (mode
  // Sub2): both, for the operand pairs FastCompare takes.
  muCompareFlag,
  // A Double expression stored into D through temporaries of type T
  // (Double): Field 1: D := A op B; 2: D := (A op B) op2 C; 3: D := A op (B
  // op2 C). Every operation in long double, rounded once to double, as the
  // micro-ops compute it; A, B, C and D must be Doubles.
  muExprD,
  // Conditional jumps inside a run, at no temporary: taken, they leave the run
  // for step Field; else the run goes on. muJumpIf: on a U8..S32 variable A
  // (Sub 1: jump when it is not zero, 0: when it is zero); muJumpOnFlag: on
  // the flag.
  muJumpIf,
  muJumpOnFlag,
  // A muElemPtr of an index variable (Sub2 0 or 2) followed by an assignment
  // or by a comparison with its flag that reads its pointer as one operand and
  // drops it after: the element read or written directly, without the pointer
  // and index temporaries. The element's base is the operand the pointer took
  // (an mElem whose index is ignored), its index operand is D, added K and cut
  // to T2's width as muElemPtr computes it. muElemAssign: A := B, Field 1 when
  // A is the element, 2 when B is. muElemCompareFlag: as muCompareFlag, Field
  // 1 when B is the element, 2 when C is. Both stand for the muElemPtr and
  // what follows it (Skip), and check everything before they write.
  muElemAssign,
  muElemCompareFlag,
  // Two comparisons joined by a logical operator, the code of a test such as
  // `(a < b) and (c < d)`: opCompare x l r; opPushType t; opCompare t l2 r2;
  // opCalculate op x t (Sub: and, or, xor); opPop, and with Field 1 the
  // opJumpIfTrue/opJumpIfFalse on x behind them. It stands in front of those
  // micro-ops (Skip of them) and reads them for its operands; x is written
  // only after both comparisons have read theirs, t never (it is popped).
  muCompareLogic,
  // Its typed kind, once it has run on four Integer operands of one type (T2)
  // into an x of type T, the second comparison reading no element: the
  // operands checked by identity, anything else runs muCompareLogic again.
  muCompareLogicI,
  // opPushType t; opCompare t l r; opSetFlag t; opPop: the flag of a test
  // such as `if a[j] = key`, for the operand pairs FastCompare takes (Sub
  // the comparison, Sub2 the flag's mode, B and C the operands); the popped
  // temporary is never written. Else the micro-ops it stands for run.
  muPushCompareFlag,
  // A muIntChain with the opAssign D t behind it (t popped right after): the
  // result goes straight to D when D is of type T, else to t, and the store
  // runs as its own micro-op.
  muIntChainStore,
  // A muElemField of an index variable (Sub2 0 or 2 there) followed by one
  // micro-op that reads its field pointer as one whole operand, with both
  // pointers popped right after it: the field read or written directly,
  // without the pointer and index temporaries. C is the element's base (an
  // mElem whose index is ignored), D its index operand, added K and cut to
  // T2's width as muElemPtr computes it, Field the field's number. The
  // micro-op it takes the place of, per Sub2: 1 A := field; 2 field := B;
  // 3 A := A op field (Sub); 4 field := field op B; 5 A := field cmp B and
  // 6 A := B cmp field (Sub the comparison). It stands for the muElemField
  // and what follows it (Skip), and checks everything before it writes.
  muFieldUse,
  // An integer chain of 32-bit signed integers (as muIntChain: opPushType u;
  // opAssign u A; opCalculate op u B; [opCalculate op2 u C]) compared with
  // operand E into D (opCompare, Sub of K, u on the side given by Field), u
  // popped right after, the test of a loop bound or of an IF such as `(i +
  // j) mod 3 = 0` or `j <= n - 2 - i`. Field bits: 0-1 the chain's
  // calculations (1 or 2); kChainLeft u is the comparison's left side;
  // kChainFlag an opSetFlag on D follows (mode in bit kChainFlagNot);
  // kChainTemp D is a temporary pushed just before the chain and popped
  // after the flag, so it is never written; kChainJump an opJumpIfTrue or
  // opJumpIfFalse on D follows, the last micro-op it stands for. D must be a
  // plain 8- to 32-bit integer cell, E of base S32; anything else, and a zero
  // divisor, goes on with the micro-ops it stands for (Skip), nothing written.
  muIntChainCompare,
  // Typed kinds of muElemAssign and muElemCompareFlag, once they have run on
  // an array cell itself (no pointer between, its type kept in T3) at an
  // index of base S32, with values of type T (a plain scalar; S32 for the
  // comparison): every cell checked by identity, anything else runs the
  // general kind again.
  muElemAssignI,
  muElemCompareFlagI,
  // A muAssignT whose value B is an element of an array cell itself (its type
  // kept in T3) at a constant or an S32 variable: the array and the element
  // checked by identity, anything else runs the general micro-op again.
  muAssignElemT,
  // Typed kind of muIntChainCompare, once it has run with its operands (A, B,
  // C of a two-step chain, E) all at fixed places and of one S32 type (kept in
  // T3), and its result either the popped temporary or a cell at a fixed
  // place or in the frame (its type kept in T2): every cell
  // checked by identity, the operators and the comparison read from Mask
  // (additions and subtractions computed without a branch), anything else
  // runs the general kind again.
  muIntChainCompareI,
  // Typed kind of muFieldUse for its two copies (Sub2 1 and 2), once it has
  // run with its base an array cell itself (its type kept in T3) at an index
  // of base S32 and a field of type T (a plain scalar): the array, the
  // element (of T3's element type), the field and the other operand checked
  // by identity; anything else runs the general kind again.
  muFieldUseI,
  // Typed kind of muPushCompareFlag, once it has run on two texts of one
  // String type (T), each a variable or an element of an array cell itself
  // (its type kept in T3) at a constant or an S32 variable: every cell checked
  // by identity, anything else runs the general kind again.
  muPushCompareFlagS,
  // muElemAssignI and muElemCompareFlagI whose other operand is an element of
  // the same global array at the same global index variable (`a[j] > a[j +
  // 1]`, `a[j] := a[j + 1]`): the array, its bounds and the index read once
  // for both elements, each checked as the typed kind checks it; anything else
  // runs the general kind again.
  muElemAssignP,
  muElemCompareFlagP,
  // muIntChainCompareI, muElemAssignP and muElemCompareFlagP with operands in
  // the frame (a procedure's locals and parameters): the chain's operands,
  // and the pair's array and index variable (both in the frame), may be
  // stack slots; a slot outside the stack runs the general kind again, its
  // cell is checked by identity as a fixed place's is.
  muIntChainCompareIL,
  muElemAssignPL,
  muElemCompareFlagPL,
  muCount        // number of micro-op kinds
};

// One instruction of a sequence step. The temporaries the run pushes and pops
// live in the executer's own cells, not on the stack, while the run goes well;
// a micro-op that meets anything but its common case hands its instruction to
// the byte loop after the temporaries alive at that point (Depth of them) have
// become real stack cells, so the byte loop finds what it would have built
// itself. Index: the instruction's number within the sequence.
struct TMicro {
  uint8_t Op = muAssign;
  uint8_t Sub = 0;
  uint8_t Depth = 0;
  uint8_t Index = 0;
  uint8_t Sub2 = 0;
  uint8_t Skip = 0;  // fused micro-ops: how many micro-ops they stand for
  // muIntChainCompareI: bits 0-2 the comparison's result per order (below,
  // equal, above; as TStep::Mask), bit 3 the first calculation subtracts, bit
  // 4 the second does, bit 5 the first is another operator than these two,
  // bit 6 the second is (else they add); muIntChainCompare: kChainTyped once
  // it has tried to turn typed.
  uint8_t Mask = 0;
  TScTypeRec* T = nullptr;
  TScTypeRec* T2 = nullptr;
  TScTypeRec* T3 = nullptr;  // typed kinds; muElemField: the field pointer's type
  uint32_t Field = 0;        // muElemField: the field's number; muIntChain, muExprD: the shape
  uint32_t K = 0;            // muElemPtr, muElemField: see there
  TMicroRef A, B, C;
  TMicroRef D;               // muExprD: the destination; muElemAssign, muElemCompareFlag: the index
  TMicroRef E;               // muIntChainCompare: the other side of the comparison
};

// The bits of a muIntChainCompare's Field above its count of calculations.
// muElemCompareFlag's Field bit for the push of its result temporary taken in
// (it stands in front of that opPushType; the temporary, popped right after
// the flag, is never written).
constexpr uint32_t kElemResultTemp = 4;
constexpr uint32_t kChainLeft = 4, kChainFlag = 8, kChainFlagNot = 16, kChainTemp = 32, kChainJump = 64;
// muIntChainCompareIL: which of its operands A, B, C and E are stack slots of
// the frame (the others are at fixed places).
constexpr uint32_t kChainFrameA = 256, kChainFrameB = 512, kChainFrameC = 1024, kChainFrameE = 2048;
constexpr uint8_t kChainTyped = 0x80;

// Most temporaries a sequence step keeps in the executer's cells.
constexpr uint32_t kSeqTemps = 16;

static_assert(sizeof(TStep) == 128, "a step number becomes an address by a shift");

struct TDecodedBlock {
  // One step per instruction in block order, then one byte step at the end of
  // the decoded part (running past the last instruction, or the instruction
  // the decoder could not read).
  std::vector<TStep> Steps;
  // The constant cells the steps point at; reserved before decoding, never
  // reallocated while steps point into it.
  std::vector<TScVariant> Consts;
  // A pointer to each constant cell, for TOperandRef::P; reserved alike.
  std::vector<TScVariant*> ConstRefs;
  // The micro-ops of the sequence steps.
  std::vector<TMicro> Micro;
  // The parameters of the soCallArgs steps.
  std::vector<TCallArg> Args;

  // The step that starts at byte position Pos, or kNone.
  uint32_t StepAt(uint32_t Pos) const;
};

}  // namespace scvm
