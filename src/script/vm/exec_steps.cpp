// The step loop of the executer and the decoder of its blocks (see
// decoded_block.h), and the driver that moves a run between the step loop and
// the byte loop of exec.cpp.

// GCC's global common subexpression elimination hoists loads and address
// computations across the computed-goto dispatch, where every step kind then
// pays for values only some of them use (GCC's own manual advises against it
// for computed gotos): 3 - 6 % fewer instructions in the step loop without it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-gcse")
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"
#include "script/vm/decoded_block.h"
#include "script/vm/exec.h"
#include "script/vm/exec_internal.h"

using namespace scvm;

namespace {

inline uint32_t Word(const uint8_t* P) {
  uint32_t v;
  std::memcpy(&v, P, 4);
  return v;
}

// Reads instructions for the decoder. Each read checks what is left first.
struct TReader {
  const uint8_t* Code;
  uint32_t Len;
  uint32_t Pos;
  bool U8(uint8_t& v) {
    if (Pos >= Len) return false;
    v = Code[Pos++];
    return true;
  }
  bool U32(uint32_t& v) {
    if (Len - Pos < 4) return false;
    v = Word(Code + Pos);
    Pos += 4;
    return true;
  }
};

inline bool IsVariableRef(const TOperandRef& r) { return r.Place == opGlobal || r.Place == opFrame; }
inline bool SameVariable(const TOperandRef& a, const TOperandRef& b) {
  return IsVariableRef(a) && a.Place == b.Place && a.N == b.N;
}
}  // namespace

uint32_t TDecodedBlock::StepAt(uint32_t Pos) const {
  auto it = std::lower_bound(Steps.begin(), Steps.end(), Pos,
                             [](const TStep& s, uint32_t p) { return s.Pos < p; });
  if (it == Steps.end() || it->Pos != Pos) return kNone;
  return static_cast<uint32_t>(it - Steps.begin());
}

// ---------------------------------------------------------------- decoding

namespace {
// What the decoder needs of the loaded container.
struct TDecodeEnv {
  std::vector<TScTypeRec>* Types;
  TScVariantList* Globals;
  uint32_t ProcCount;
  TDecodedBlock* Block;
  TScVariant* const* TempRefs;  // the executer's pointers to its sequence temporaries

  void Constant(TOperandRef& Ref, TScVariant& K) {
    Block->ConstRefs.push_back(&K);
    Ref.Place = opConst;
    Ref.P = &Block->ConstRefs.back();
    Ref.T = K.FType;
  }
};

// Reads one operand. False when its bytes cannot be read (the length of the
// instruction is then unknown); Simple tells whether the step loop can take it
// (a global within range, a stack slot or a constant).
bool ReadOperand(TDecodeEnv& env, TReader& r, TOperandRef& Ref, bool& Simple) {
  uint8_t kind;
  uint32_t param;
  if (!r.U8(kind) || !r.U32(param)) return false;
  switch (kind) {
    case okVariable:
      if (param < kScFirstStackAddress) {
        Ref.Place = opGlobal;
        Ref.N = param;
        if (param < env.Globals->size()) {
          Ref.P = env.Globals->data() + param;
          Ref.T = (*env.Globals)[param]->FType;
        } else {
          Simple = false;
        }
      } else {
        Ref.Place = opFrame;
        Ref.N = param - kScFrameBaseAddress;
      }
      return true;
    case okConstant: {
      // The steps point into the constant cells: never let the list move.
      if (param >= env.Types->size() || env.Block->Consts.size() == env.Block->Consts.capacity()) return false;
      TScVariant& k = env.Block->Consts.emplace_back();
      if (ReadInlineConstant(r.Code, r.Len, r.Pos, &(*env.Types)[param], k) != ErNoError) {
        env.Block->Consts.pop_back();
        return false;
      }
      env.Constant(Ref, k);
      return true;
    }
    case okElement:
    case okElementByVar: {
      uint32_t extra;
      Simple = false;
      return r.U32(extra);
    }
    default:
      return false;
  }
}

// Decodes the instruction at r.Pos into St (Op soByte when the step loop does
// not take it). A jump's target is left in St.Target as a byte position. False
// when the instruction cannot be read; r.Pos is then undefined.
bool DecodeInstruction(TDecodeEnv& env, TReader& r, TStep& St, bool& Jumps) {
  uint8_t op;
  Jumps = false;
  if (!r.U8(op)) return false;
  bool simple = true;
  uint8_t sub = 0;
  uint32_t number = 0;
  St.Op = soByte;
  switch (op) {
    case opAssign:
      if (!ReadOperand(env, r, St.A, simple) || !ReadOperand(env, r, St.B, simple)) return false;
      if (simple && IsVariableRef(St.A)) St.Op = soAssign;
      break;
    case opCalculate:
      if (!r.U8(sub) || !ReadOperand(env, r, St.A, simple) || !ReadOperand(env, r, St.B, simple)) return false;
      St.Sub = sub;
      if (simple && IsVariableRef(St.A)) St.Op = soCalc;
      break;
    case opPush:
      if (!ReadOperand(env, r, St.A, simple)) return false;
      if (simple) St.Op = soPush;
      break;
    case opPushVar:
      if (!ReadOperand(env, r, St.A, simple)) return false;
      if (simple && IsVariableRef(St.A)) St.Op = soPushVar;
      break;
    case opPop:
      St.Op = soPop;
      break;
    case opCall:
      if (!r.U32(number)) return false;
      if (number < env.ProcCount) {
        St.Op = soCall;
        St.Target = number;
      }
      break;
    case opGoto:
      if (!r.U32(number)) return false;
      St.Op = soGoto;
      St.Target = r.Pos + number;
      Jumps = true;
      break;
    case opJumpIfTrue:
    case opJumpIfFalse:
      if (!r.U32(number) || !ReadOperand(env, r, St.A, simple)) return false;
      if (simple && IsVariableRef(St.A)) {
        St.Op = soJumpIf;
        St.Sub2 = op == opJumpIfTrue ? 1 : 0;
        St.Target = r.Pos + number;
        Jumps = true;
      }
      break;
    case opReturn:
      St.Op = soReturn;
      break;
    case opSetStackType:
      if (!r.U32(number) || !r.U32(number)) return false;
      break;
    case opPushType:
      if (!r.U32(number)) return false;
      if (number < env.Types->size()) {
        St.Op = soPushType;
        St.T = &(*env.Types)[number];
      }
      break;
    case opCompare:
      if (!r.U8(sub) || !ReadOperand(env, r, St.A, simple) || !ReadOperand(env, r, St.B, simple) ||
          !ReadOperand(env, r, St.C, simple))
        return false;
      St.Sub = sub;
      if (simple && IsVariableRef(St.A)) St.Op = soCompare;
      break;
    case opCallVar:
    case opBooleanNot:
    case opNegate:
      if (!ReadOperand(env, r, St.A, simple)) return false;
      break;
    case opSetPointer:
      if (!ReadOperand(env, r, St.A, simple) || !ReadOperand(env, r, St.B, simple)) return false;
      break;
    case opSetFlag:
      if (!ReadOperand(env, r, St.A, simple) || !r.U8(sub)) return false;
      if (simple && IsVariableRef(St.A)) {
        St.Op = soSetFlag;
        St.Sub2 = sub;
      }
      break;
    case opJumpOnFlag:
      if (!r.U32(number)) return false;
      St.Op = soJumpOnFlag;
      St.Target = r.Pos + number;
      Jumps = true;
      break;
    default:
      return false;
  }
  return true;
}

// The comparison mask of comparison Cmp (scGreaterEqual .. scEqual).
uint8_t CompareMask(uint8_t Cmp) {
  static const uint8_t kMasks[] = {0b110, 0b011, 0b100, 0b001, 0b101, 0b010};
  return kMasks[Cmp];
}

// Step kinds that always go on with their Next step, so a jump after them can be
// taken in the same step.
bool FallsThrough(uint8_t Op) {
  switch (Op) {
    case soAssign: case soCalc: case soCompare: case soCalcVia: case soPush: case soPushVar: case soPushType:
    case soPop: case soPopN: case soSetFlag:
      return true;
    default:
      return false;
  }
}
}  // namespace

// ---------------------------------------------------------------- sequences
//
// Straight runs of instructions become one soSeq step each (see TMicro): the
// temporaries a run pushes and pops again, element operands and opSetPointer,
// which the single steps leave to the byte loop, and the expression code of an
// assignment or a test. A run starts at a step that is not a fused step of its
// own, takes push-type, pop, assign, calculate, compare, set-flag and
// set-pointer instructions, may end with a goto or a jump on the flag, and is
// cut back to the last point where all its temporaries are popped again.

namespace {
// One operand as it stands in the bytes.
struct TRawOperand {
  uint8_t Kind = 0;
  uint32_t Param = 0;
  uint32_t Extra = 0;
  TScVariant* const* K = nullptr;  // a constant's cell
};

bool ReadRaw(TDecodeEnv& env, TReader& r, TRawOperand& o) {
  if (!r.U8(o.Kind) || !r.U32(o.Param)) return false;
  switch (o.Kind) {
    case okVariable:
      return true;
    case okConstant: {
      TDecodedBlock& b = *env.Block;
      if (o.Param >= env.Types->size() || b.Consts.size() == b.Consts.capacity() ||
          b.ConstRefs.size() == b.ConstRefs.capacity())
        return false;
      TScVariant& k = b.Consts.emplace_back();
      if (ReadInlineConstant(r.Code, r.Len, r.Pos, &(*env.Types)[o.Param], k) != ErNoError) {
        b.Consts.pop_back();
        return false;
      }
      b.ConstRefs.push_back(&k);
      o.K = &b.ConstRefs.back();
      return true;
    }
    case okElement:
    case okElementByVar:
      return r.U32(o.Extra);
    default:
      return false;
  }
}

// The decoder's view of a run being built.
struct TSeqBuild {
  int64_t H0 = -1;      // frame offset of the first temporary, once known
  uint32_t Depth = 0;   // temporaries alive
  uint8_t TempType[kSeqTemps] = {};

  // Where variable address Param is. False for a stack slot above the alive
  // temporaries.
  bool Var(const TDecodeEnv& env, uint32_t Param, uint8_t& Place, uint32_t& N, TScVariant* const*& P) const {
    if (Param < kScFirstStackAddress) {
      if (Param >= env.Globals->size()) return false;
      Place = mGlobal;
      N = Param;
      P = env.Globals->data() + Param;
      return true;
    }
    const uint32_t off = Param - kScFrameBaseAddress;
    if (H0 >= 0 && static_cast<int32_t>(off) >= H0) {
      if (off - H0 >= Depth) return false;
      Place = mTemp;
      N = static_cast<uint32_t>(off - H0);
      P = env.TempRefs + N;
      return true;
    }
    Place = mFrame;
    N = off;
    return true;
  }

  bool Map(const TDecodeEnv& env, const TRawOperand& o, TMicroRef& R) const {
    if (o.Kind == okConstant) {
      R.Place = mConst;
      R.P = o.K;
      return true;
    }
    if (o.Kind == okVariable) return Var(env, o.Param, R.Place, R.N, R.P);
    if (!Var(env, o.Param, R.BasePlace, R.N, R.P)) return false;
    R.Place = mElem;
    if (o.Kind == okElement) {
      R.IdxPlace = mConst;
      R.Idx = o.Extra;
      return true;
    }
    uint8_t place;
    uint32_t n;
    TScVariant* const* p = nullptr;
    if (!Var(env, o.Extra, place, n, p)) return false;
    R.IdxPlace = place;
    R.Idx = n;
    R.IdxP = p;
    return true;
  }

  // The first instruction after the opening pushes writes to the newest
  // temporary: its frame offset tells where the temporaries start.
  bool Anchor(const TRawOperand& Dest) {
    if (H0 >= 0 || Depth == 0) return true;
    if (Dest.Kind != okVariable || Dest.Param < kScFirstStackAddress) return false;
    const int64_t off = static_cast<int32_t>(Dest.Param - kScFrameBaseAddress);
    H0 = off - static_cast<int64_t>(Depth) + 1;
    return H0 >= 0;
  }
};

// Steps a run does not start at and stops before: the fused steps of the
// compiler's own sequences and the step of a FOR loop, which run faster alone.
bool KeepsOwnStep(const TStep& S) {
  switch (S.Op) {
    case soCalcVia: case soTest: case soCompareJump: case soCallCalc: case soCallArgs: case soCallCalcR:
      return true;
    case soCalc:
      return S.Sub2 != 0;
    default:
      return false;
  }
}

bool StartsSeq(const TStep& S) {
  switch (S.Op) {
    case soByte: case soPushType: case soAssign: case soCompare: case soSetFlag:
      return true;
    case soCalc:
      return S.Sub2 == 0;
    default:
      return false;
  }
}

// Decodes the instruction of step St into the run; false when the run cannot
// take it. Term is set for the jump that ends a run.
bool SeqInstruction(TDecodeEnv& env, const uint8_t* Code, const TStep& St, uint32_t Index, TSeqBuild& B,
                    uint8_t& Term) {
  TReader r{Code, St.End, St.Pos};
  uint8_t op;
  if (!r.U8(op)) return false;
  TMicro m;
  m.Depth = static_cast<uint8_t>(B.Depth);
  m.Index = static_cast<uint8_t>(Index);
  TRawOperand o1, o2, o3;
  switch (op) {
    case opPushType: {
      uint32_t t;
      if (!r.U32(t) || t >= env.Types->size() || B.Depth >= kSeqTemps) return false;
      TScTypeRec* type = &(*env.Types)[t];
      if (!IsPlainScalar(type->BaseType) && type->BaseType != btPointer) return false;
      m.Op = muPushType;
      m.T = type;
      B.TempType[B.Depth++] = type->BaseType;
      break;
    }
    case opPop:
      if (B.Depth == 0) return false;
      --B.Depth;
      return r.Pos == St.End;
    case opAssign:
      if (!ReadRaw(env, r, o1) || !ReadRaw(env, r, o2) || o1.Kind == okConstant || !B.Anchor(o1) ||
          !B.Map(env, o1, m.A) || !B.Map(env, o2, m.B))
        return false;
      m.Op = muAssign;
      break;
    case opCalculate:
      if (!r.U8(m.Sub) || m.Sub > scXor || !ReadRaw(env, r, o1) || !ReadRaw(env, r, o2) ||
          o1.Kind == okConstant || !B.Anchor(o1) || !B.Map(env, o1, m.A) || !B.Map(env, o2, m.B))
        return false;
      m.Op = muCalc;
      break;
    case opCompare:
      if (!r.U8(m.Sub) || m.Sub > scEqual || !ReadRaw(env, r, o1) || !ReadRaw(env, r, o2) || !ReadRaw(env, r, o3) ||
          o1.Kind == okConstant || !B.Anchor(o1) || !B.Map(env, o1, m.A) || !B.Map(env, o2, m.B) ||
          !B.Map(env, o3, m.C))
        return false;
      m.Op = muCompare;
      break;
    case opSetFlag:
      if (!ReadRaw(env, r, o1) || !r.U8(m.Sub) || o1.Kind == okConstant || !B.Anchor(o1) || !B.Map(env, o1, m.A))
        return false;
      m.Op = muSetFlag;
      break;
    case opSetPointer:
      // Only a temporary pointer of the run, aimed at a variable or element that
      // is not reached through the pointer itself: the byte loop drops the old
      // target before it reads the new one.
      if (!ReadRaw(env, r, o1) || !ReadRaw(env, r, o2) || o1.Kind != okVariable || o2.Kind == okConstant ||
          !B.Anchor(o1) || !B.Map(env, o1, m.A) || !B.Map(env, o2, m.B) || m.A.Place != mTemp ||
          B.TempType[m.A.N] != btPointer || m.B.Place == mTemp ||
          (m.B.Place == mElem && ((m.B.BasePlace == mTemp && m.B.N == m.A.N) ||
                                  (m.B.IdxPlace == mTemp && m.B.Idx == m.A.N))))
        return false;
      m.Op = muSetPointer;
      break;
    case opGoto:
      if (B.Depth != 0 || St.Op != soGoto) return false;
      Term = 2;
      return true;
    // Conditional jumps: the run goes on behind them (see BuildSequences for
    // the one that ends a run).
    case opJumpOnFlag:
      if (B.Depth != 0 || St.Op != soJumpOnFlag) return false;
      r.Pos = St.End;
      m.Op = muJumpOnFlag;
      m.Field = St.Target;
      break;
    case opJumpIfTrue:
    case opJumpIfFalse: {
      uint32_t skip;
      if (B.Depth != 0 || St.Op != soJumpIf || !r.U32(skip) || !ReadRaw(env, r, o1) || o1.Kind != okVariable ||
          !B.Map(env, o1, m.A))
        return false;
      m.Op = muJumpIf;
      m.Sub = St.Sub2;
      m.Field = St.Target;
      break;
    }
    default:
      return false;
  }
  if (r.Pos != St.End) return false;
  env.Block->Micro.push_back(m);
  return true;
}

// Whether operand R reads temporary N (itself, as an element's base or as its
// index).
bool ReadsTemp(const TMicroRef& R, uint32_t N) {
  if (R.Place == mTemp) return R.N == N;
  if (R.Place != mElem) return false;
  return (R.BasePlace == mTemp && R.N == N) || (R.IdxPlace == mTemp && R.Idx == N);
}

// Whether operand R reads a temporary from N up.
bool ReadsTempFrom(const TMicroRef& R, uint32_t N) {
  if (R.Place == mTemp) return R.N >= N;
  if (R.Place != mElem) return false;
  return (R.BasePlace == mTemp && R.N >= N) || (R.IdxPlace == mTemp && R.Idx >= N);
}

// Whether micro-op M is opAssign or opCalculate (Op) into temporary N at depth
// N + 1 with an operand that reads no temporary from N up.
bool IntoTemp(const TMicro& M, uint8_t Op, uint32_t N) {
  return M.Op == Op && M.Depth == N + 1 && M.A.Place == mTemp && M.A.N == N && !ReadsTempFrom(M.B, N);
}

// The fused expression micro-op (muIntChain, muExprD) that stands for the
// micro-ops of Run from K on, when they have one of its shapes; Skip is 0
// otherwise.
TMicro FuseExpression(const std::vector<TMicro>& Run, size_t K) {
  TMicro f;
  const size_t n = Run.size();
  const TMicro& m0 = Run[K];
  const uint32_t d = m0.Depth;
  if (m0.Op != muPushType || K + 2 >= n || !IntoTemp(Run[K + 1], muAssign, d)) return f;
  f.Depth = m0.Depth;
  f.Index = m0.Index;
  f.T = m0.T;
  f.A = Run[K + 1].B;
  const uint8_t tb = m0.T->BaseType;
  // The micro-op after a Double expression's store must not find its
  // temporaries alive: they are never written.
  auto doneAt = [&](size_t J) { return J == n || Run[J].Depth <= d; };
  auto storeAt = [&](size_t J) {
    return J < n && Run[J].Op == muAssign && Run[J].Depth == d + 1 && Run[J].B.Place == mTemp && Run[J].B.N == d &&
           Run[J].A.Place != mTemp && !ReadsTempFrom(Run[J].A, d) && doneAt(J + 1);
  };
  if (tb == btS32 || tb == btU32) {
    if (!IntoTemp(Run[K + 2], muCalc, d)) return f;
    f.Op = muIntChain;
    f.Sub = Run[K + 2].Sub;
    f.B = Run[K + 2].B;
    f.Field = 1;
    if (K + 3 < n && IntoTemp(Run[K + 3], muCalc, d)) {
      f.Sub2 = Run[K + 3].Sub;
      f.C = Run[K + 3].B;
      f.Field = 2;
      if (K + 4 < n && IntoTemp(Run[K + 4], muCalc, d)) {
        f.Mask = Run[K + 4].Sub;
        f.E = Run[K + 4].B;
        f.Field = 3;
      }
    }
    f.Skip = static_cast<uint8_t>(2 + f.Field);
    // ... opAssign D t, the temporary popped behind it: stored into D directly.
    if (storeAt(K + f.Skip)) {
      f.Op = muIntChainStore;
      f.D = Run[K + f.Skip].A;
      ++f.Skip;
    }
    return f;
  }
  if (tb != btDouble) return f;
  f.Op = muExprD;
  // D := A op (B op2 C): opPushType; opAssign t A; opPushType; opAssign t2 B;
  // opCalculate op2 t2 C; opCalculate op t t2; opAssign D t.
  if (K + 6 < n && Run[K + 2].Op == muPushType && Run[K + 2].T == m0.T && Run[K + 2].Depth == d + 1 &&
      IntoTemp(Run[K + 3], muAssign, d + 1) && !ReadsTempFrom(Run[K + 3].B, d) &&
      IntoTemp(Run[K + 4], muCalc, d + 1) &&
      !ReadsTempFrom(Run[K + 4].B, d) && Run[K + 5].Op == muCalc && Run[K + 5].Depth == d + 2 &&
      Run[K + 5].A.Place == mTemp && Run[K + 5].A.N == d && Run[K + 5].B.Place == mTemp &&
      Run[K + 5].B.N == d + 1 && storeAt(K + 6)) {
    f.Field = 3;
    f.Sub = Run[K + 5].Sub;
    f.B = Run[K + 3].B;
    f.Sub2 = Run[K + 4].Sub;
    f.C = Run[K + 4].B;
    f.D = Run[K + 6].A;
    f.Skip = 7;
    return f;
  }
  // D := A op B [op2 C]: opPushType; opAssign t A; opCalculate op t B;
  // [opCalculate op2 t C;] opAssign D t.
  if (!IntoTemp(Run[K + 2], muCalc, d)) return f;
  f.Sub = Run[K + 2].Sub;
  f.B = Run[K + 2].B;
  size_t j = K + 3;
  if (j < n && IntoTemp(Run[j], muCalc, d)) {
    f.Sub2 = Run[j].Sub;
    f.C = Run[j].B;
    ++j;
  }
  if (!storeAt(j)) return f;
  f.Field = j == K + 3 ? 1 : 2;
  f.D = Run[j].A;
  f.Skip = static_cast<uint8_t>(j + 1 - K);
  return f;
}

// The muElemAssign or muElemCompareFlag for element pointer F (a muElemPtr
// whose micro-ops end before Run[J]) and the micro-ops from Run[J] on; Skip is
// 0 when they do not have its shape.
TMicro FuseElemUse(const std::vector<TMicro>& Run, size_t J, const TMicro& F) {
  TMicro u;
  const size_t n = Run.size();
  const uint32_t p = F.Depth;  // the pointer temporary
  if (J >= n || Run[J].Depth != p + 1) return u;
  const TMicro& x = Run[J];
  auto isPtr = [&](const TMicroRef& R) { return R.Place == mTemp && R.N == p; };
  // The pointer is popped by the next micro-op, or the run ends.
  auto popped = [&](size_t K) { return K >= n || Run[K].Depth <= p; };
  // 1 when L is the pointer, 2 when R is (the other reading no temporary from
  // the pointer up), with the element's base in its place; else 0.
  auto pick = [&](const TMicroRef& L, const TMicroRef& R, TMicroRef& OutL, TMicroRef& OutR) -> uint32_t {
    if (isPtr(L) && !ReadsTempFrom(R, p)) {
      OutL = F.A;
      OutR = R;
      return 1;
    }
    if (!isPtr(R) || ReadsTempFrom(L, p)) return 0;
    OutL = L;
    OutR = F.A;
    return 2;
  };
  u.Depth = F.Depth;
  u.Index = F.Index;
  u.T2 = F.T2;
  u.K = F.K;
  u.D = F.B;
  if (x.Op == muAssign) {
    if (!popped(J + 1)) return u;
    u.Field = pick(x.A, x.B, u.A, u.B);
    if (u.Field == 0) return u;
    u.Op = muElemAssign;
    u.Skip = static_cast<uint8_t>(F.Skip + 2);
    return u;
  }
  // opCompare cmp r l r2; (opPop;) opSetFlag r mode, as muCompareFlag.
  if (x.Op != muCompare || x.A.Place != mTemp || x.A.N >= p || J + 1 >= n || Run[J + 1].Op != muSetFlag ||
      Run[J + 1].A.Place != mTemp || Run[J + 1].A.N != x.A.N || !popped(J + 1))
    return u;
  u.A = x.A;
  u.Field = pick(x.B, x.C, u.B, u.C);
  if (u.Field == 0) return u;
  u.Op = muElemCompareFlag;
  u.Sub = x.Sub;
  u.Sub2 = Run[J + 1].Sub;
  u.Skip = static_cast<uint8_t>(F.Skip + 3);
  return u;
}

// The muFieldUse for field pointer F (a muElemField of an index variable whose
// micro-ops end before Run[J]) and the micro-op Run[J]; Skip is 0 when they do
// not have its shape.
TMicro FuseFieldUse(const std::vector<TMicro>& Run, size_t J, const TMicro& F) {
  TMicro u;
  const size_t n = Run.size();
  const uint32_t p = F.Depth;  // the element pointer; the field pointer above it
  if (J >= n || Run[J].Depth != p + 2 || (J + 1 < n && Run[J + 1].Depth > p)) return u;
  const TMicro& x = Run[J];
  auto isField = [&](const TMicroRef& R) { return R.Place == mTemp && R.N == p + 1; };
  auto outside = [&](const TMicroRef& R) { return !ReadsTempFrom(R, p); };
  u.Sub = x.Sub;
  if (x.Op == muAssign && isField(x.B) && outside(x.A)) {
    u.Sub2 = 1;
    u.A = x.A;
  } else if (x.Op == muAssign && isField(x.A) && outside(x.B)) {
    u.Sub2 = 2;
    u.B = x.B;
  } else if (x.Op == muCalc && isField(x.B) && outside(x.A)) {
    u.Sub2 = 3;
    u.A = x.A;
  } else if (x.Op == muCalc && isField(x.A) && outside(x.B)) {
    u.Sub2 = 4;
    u.B = x.B;
  } else if (x.Op == muCompare && outside(x.A) && isField(x.B) && outside(x.C)) {
    u.Sub2 = 5;
    u.A = x.A;
    u.B = x.C;
  } else if (x.Op == muCompare && outside(x.A) && isField(x.C) && outside(x.B)) {
    u.Sub2 = 6;
    u.A = x.A;
    u.B = x.B;
  } else {
    return u;
  }
  u.Op = muFieldUse;
  u.Depth = F.Depth;
  u.Index = F.Index;
  u.T2 = F.T2;
  u.K = F.K;
  u.C = F.A;
  u.D = F.B;
  u.Field = F.Field;
  u.Skip = static_cast<uint8_t>(F.Skip + 2);
  return u;
}

// Whether operands L and R name the same variable (not an element).
bool SameMicroVar(const TMicroRef& L, const TMicroRef& R) {
  return L.Place != mElem && L.Place != mConst && L.Place == R.Place && L.N == R.N;
}

// The muCompareLogic that stands for the micro-ops of Run from K on, when they
// have its shape; Skip is 0 otherwise.
TMicro FuseCompareLogic(const std::vector<TMicro>& Run, size_t K) {
  TMicro f;
  const size_t n = Run.size();
  if (K + 3 >= n) return f;
  const TMicro& c1 = Run[K];
  const TMicro& push = Run[K + 1];
  const TMicro& c2 = Run[K + 2];
  const TMicro& join = Run[K + 3];
  const uint32_t t = push.Depth;  // the second comparison's temporary
  if (c1.Op != muCompare || c1.A.Place == mElem || push.Op != muPushType || push.Depth != c1.Depth ||
      !IsSmallInt(push.T->BaseType) || c2.Op != muCompare || c2.Depth != t + 1 || c2.A.Place != mTemp ||
      c2.A.N != t || ReadsTempFrom(c2.B, t) || ReadsTempFrom(c2.C, t) || join.Op != muCalc ||
      (join.Sub != scAnd && join.Sub != scOr && join.Sub != scXor) || join.Depth != t + 1 ||
      !SameMicroVar(join.A, c1.A) || join.B.Place != mTemp || join.B.N != t)
    return f;
  // The temporary is popped right after the join.
  if (K + 4 < n && Run[K + 4].Depth > t) return f;
  f.Op = muCompareLogic;
  f.Depth = c1.Depth;
  f.Index = c1.Index;
  f.Sub = join.Sub;
  f.Skip = 4;
  if (K + 4 < n && Run[K + 4].Op == muJumpIf && SameMicroVar(Run[K + 4].A, c1.A)) {
    f.Field = 1;
    f.Skip = 5;
  }
  return f;
}

// The muIntChainCompare that stands for the micro-ops of Run from K on, when
// they have its shape; End is set past the last of them, Skip is left 0.
TMicro FuseChainCompare(const std::vector<TMicro>& Run, size_t K, size_t& End) {
  TMicro f;
  const size_t n = Run.size();
  size_t k = K;
  // opPushType t of a small integer right before the chain: the comparison's
  // own result temporary.
  const bool temp = Run[k].Op == muPushType && IsSmallInt(Run[k].T->BaseType) && k + 1 < n &&
                    Run[k + 1].Op == muPushType && Run[k + 1].Depth == Run[k].Depth + 1;
  if (temp) ++k;
  const TMicro chain = FuseExpression(Run, k);
  if (chain.Skip == 0 || chain.Op != muIntChain || chain.T->BaseType != btS32 || chain.Field > 2) return f;
  const uint32_t u = chain.Depth;
  size_t j = k + chain.Skip;
  if (j >= n) return f;
  const TMicro& c = Run[j];
  if (c.Op != muCompare || c.Depth != u + 1) return f;
  const bool left = c.B.Place == mTemp && c.B.N == u;
  const bool right = c.C.Place == mTemp && c.C.N == u;
  if (left == right) return f;
  const TMicroRef& other = left ? c.C : c.B;
  if (ReadsTempFrom(other, u) || ReadsTempFrom(c.A, u)) return f;
  if (temp && (c.A.Place != mTemp || c.A.N + 1 != u)) return f;
  ++j;
  // u is popped right after the comparison.
  if (j < n && Run[j].Depth > u) return f;
  f.Field = chain.Field | (left ? kChainLeft : 0u);
  if (j < n && Run[j].Op == muSetFlag && SameMicroVar(Run[j].A, c.A)) {
    f.Field |= kChainFlag | (Run[j].Sub != 0 ? kChainFlagNot : 0u);
    ++j;
  }
  if (temp) {
    // The result temporary is popped after its flag: it is never read again.
    if ((f.Field & kChainFlag) == 0 || (j < n && Run[j].Depth + 1u > u)) return f;
    f.Field |= kChainTemp;
  } else if ((f.Field & kChainFlag) == 0 && j < n && Run[j].Op == muJumpIf && SameMicroVar(Run[j].A, c.A)) {
    f.Field |= kChainJump;
    ++j;
  }
  f.Op = muIntChainCompare;
  f.Depth = Run[K].Depth;
  f.Index = Run[K].Index;
  f.T = chain.T;
  f.Sub = chain.Sub;
  f.Sub2 = chain.Sub2;
  f.A = chain.A;
  f.B = chain.B;
  f.C = chain.C;
  f.K = c.Sub;
  f.D = c.A;
  f.E = other;
  End = j;
  return f;
}

// Puts the fused micro-ops in front of the idioms they stand for in the run's
// micro-ops from First on (see muElemPtr). Chains: whether a muIntChainCompare
// may be made (not inside the micro-ops one stands for).
void FuseMicro(std::vector<TMicro>& Micro, size_t First, bool Chains = true) {
  std::vector<TMicro> run(Micro.begin() + static_cast<std::ptrdiff_t>(First), Micro.end());
  Micro.resize(First);
  const size_t n = run.size();
  for (size_t k = 0; k < n;) {
    const TMicro& m0 = run[k];
    if (Chains) {
      size_t end = k;
      TMicro cc = FuseChainCompare(run, k, end);
      if (cc.Op == muIntChainCompare) {
        // The micro-ops it stands for keep their own fused forms behind it.
        const size_t at = Micro.size();
        Micro.push_back(cc);
        const size_t from = Micro.size();
        Micro.insert(Micro.end(), run.begin() + static_cast<std::ptrdiff_t>(k),
                     run.begin() + static_cast<std::ptrdiff_t>(end));
        FuseMicro(Micro, from, false);
        Micro[at].Skip = static_cast<uint8_t>(Micro.size() - from);
        k = end;
        continue;
      }
    }
    const TMicro expr = FuseExpression(run, k);
    if (expr.Skip != 0) {
      Micro.push_back(expr);
      Micro.insert(Micro.end(), run.begin() + static_cast<std::ptrdiff_t>(k),
                   run.begin() + static_cast<std::ptrdiff_t>(k + expr.Skip));
      k += expr.Skip;
      continue;
    }
    const TMicro logic = FuseCompareLogic(run, k);
    if (logic.Skip != 0) {
      Micro.push_back(logic);
      Micro.insert(Micro.end(), run.begin() + static_cast<std::ptrdiff_t>(k),
                   run.begin() + static_cast<std::ptrdiff_t>(k + logic.Skip));
      k += logic.Skip;
      continue;
    }
    // opCompare cmp t l r; (opPop;) opSetFlag t mode.
    if (m0.Op == muCompare && m0.A.Place == mTemp && k + 1 < n && run[k + 1].Op == muSetFlag &&
        run[k + 1].A.Place == mTemp && run[k + 1].A.N == m0.A.N) {
      TMicro f = m0;
      f.Op = muCompareFlag;
      f.Sub2 = run[k + 1].Sub;
      f.Skip = 2;
      Micro.push_back(f);
      Micro.push_back(run[k]);
      Micro.push_back(run[k + 1]);
      k += 2;
      continue;
    }
    // opPushType t; opCompare cmp t l r; opSetFlag t mode; opPop.
    if (m0.Op == muPushType && IsSmallInt(m0.T->BaseType) && k + 2 < n) {
      const uint32_t t = m0.Depth;
      const TMicro& c = run[k + 1];
      const TMicro& flag = run[k + 2];
      if (c.Op == muCompare && c.Depth == t + 1 && c.A.Place == mTemp && c.A.N == t && !ReadsTempFrom(c.B, t) &&
          !ReadsTempFrom(c.C, t) && flag.Op == muSetFlag && flag.Depth == t + 1 && flag.A.Place == mTemp &&
          flag.A.N == t && (k + 3 == n || run[k + 3].Depth <= t)) {
        TMicro f;
        f.Op = muPushCompareFlag;
        f.Depth = m0.Depth;
        f.Index = m0.Index;
        f.Sub = c.Sub;
        f.Sub2 = flag.Sub;
        f.B = c.B;
        f.C = c.C;
        f.Skip = 3;
        Micro.push_back(f);
        Micro.insert(Micro.end(), run.begin() + static_cast<std::ptrdiff_t>(k),
                     run.begin() + static_cast<std::ptrdiff_t>(k + 3));
        k += 3;
        continue;
      }
    }
    const bool pointer = m0.Op == muPushType && m0.T->BaseType == btPointer;
    // opPushType ptr; opPushType idx; opAssign idx x; [opCalculate op idx c;]
    // opSetPointer ptr base.[idx]; (opPop)
    if (pointer && k + 3 < n) {
      const uint8_t d = m0.Depth;
      const TMicro& m1 = run[k + 1];
      const TMicro& m2 = run[k + 2];
      size_t j = k + 3;
      const bool calc = run[j].Op == muCalc && run[j].Depth == d + 2 && run[j].A.Place == mTemp &&
                        run[j].A.N == d + 1u && run[j].B.Place == mConst;
      if (calc) ++j;
      if (m1.Op == muPushType && IsSmallInt(m1.T->BaseType) && m1.Depth == d + 1 && m2.Op == muAssign &&
          m2.Depth == d + 2 && m2.A.Place == mTemp && m2.A.N == d + 1u && j < n && run[j].Op == muSetPointer &&
          run[j].Depth == d + 2 && run[j].A.N == d && run[j].B.Place == mElem && run[j].B.IdxPlace == mTemp &&
          run[j].B.Idx == d + 1u) {
        TMicro f;
        f.Op = muElemPtr;
        f.Depth = d;
        f.Index = m0.Index;
        f.Skip = static_cast<uint8_t>(j + 1 - k);
        f.T = m0.T;
        f.T2 = m1.T;
        f.A = run[j].B;
        f.B = m2.B;
        if (calc) {
          f.Sub = run[k + 3].Sub;
          f.Sub2 = 1;
          f.C = run[k + 3].B;
          const TScVariant* c = *f.C.P;
          if ((f.Sub == scAdd || f.Sub == scSubtract) && IsSmallInt(c->FType->BaseType)) {
            f.Sub2 = 2;
            f.K = f.Sub == scAdd ? SmallIntValue(c) : 0u - SmallIntValue(c);
          }
        }
        // ... (opPop;) opPushType ptr2; opSetPointer ptr2 ptr.field: the field of
        // the element, reached through the element pointer.
        if (j + 2 < n && run[j + 1].Op == muPushType && run[j + 1].T->BaseType == btPointer &&
            run[j + 1].Depth == d + 1 && run[j + 2].Op == muSetPointer && run[j + 2].Depth == d + 2 &&
            run[j + 2].A.N == d + 1u && run[j + 2].B.Place == mElem && run[j + 2].B.BasePlace == mTemp &&
            run[j + 2].B.N == d && run[j + 2].B.IdxPlace == mConst) {
          f.Op = muElemField;
          f.T3 = run[j + 1].T;
          f.Field = run[j + 2].B.Idx;
          j += 2;
          f.Skip = static_cast<uint8_t>(j + 1 - k);
        }
        // ... then an assignment, or a comparison and its flag, that reads the
        // pointer as one whole operand, with the pointer popped right after.
        const TMicro direct = f.Sub2 == 1 ? TMicro{}
                              : f.Op == muElemPtr ? FuseElemUse(run, j + 1, f)
                                                  : FuseFieldUse(run, j + 1, f);
        if (direct.Skip != 0) {
          const size_t after = j + direct.Skip - f.Skip;
          TMicro use = direct;
          // opPushType r right before it, r its comparison's result and popped
          // right after the flag: the push is taken in too, r never written.
          if (use.Op == muElemCompareFlag && k > 0 && !Micro.empty() && Micro.size() > First) {
            const TMicro& push = run[k - 1];
            const TMicro& last = Micro.back();
            if (push.Op == muPushType && last.Op == muPushType && last.Index == push.Index &&
                push.Depth == use.A.N && use.A.Place == mTemp && IsSmallInt(push.T->BaseType) &&
                (after == n || run[after].Depth <= push.Depth)) {
              Micro.pop_back();
              use.Field |= kElemResultTemp;
              use.Depth = push.Depth;
              use.Index = push.Index;
              ++use.Skip;
              Micro.push_back(use);
              Micro.push_back(push);
            } else {
              Micro.push_back(use);
            }
          } else {
            Micro.push_back(use);
          }
          Micro.push_back(f);
          Micro.insert(Micro.end(), run.begin() + static_cast<std::ptrdiff_t>(k),
                       run.begin() + static_cast<std::ptrdiff_t>(j + direct.Skip - f.Skip));
          k = j + direct.Skip - f.Skip;
          continue;
        }
        Micro.push_back(f);
        Micro.insert(Micro.end(), run.begin() + static_cast<std::ptrdiff_t>(k),
                     run.begin() + static_cast<std::ptrdiff_t>(j + 1));
        k = j + 1;
        continue;
      }
    }
    // opPushType ptr; opSetPointer ptr target, or opPushType T; opAssign temp value
    uint8_t pair = muCount;
    if (m0.Op == muPushType && k + 1 < n && run[k + 1].Depth == m0.Depth + 1) {
      const TMicro& m1 = run[k + 1];
      if (pointer && m1.Op == muSetPointer && m1.A.N == m0.Depth) pair = muPushPointer;
      else if (IsPlainScalar(m0.T->BaseType) && m1.Op == muAssign && m1.A.Place == mTemp && m1.A.N == m0.Depth &&
               !ReadsTemp(m1.B, m0.Depth))
        pair = muPushAssign;
    }
    if (pair != muCount) {
      TMicro f;
      f.Op = pair;
      f.Depth = m0.Depth;
      f.Index = m0.Index;
      f.Skip = 2;
      f.T = m0.T;
      f.B = run[k + 1].B;
      Micro.push_back(f);
      Micro.push_back(run[k]);
      Micro.push_back(run[k + 1]);
      k += 2;
      continue;
    }
    Micro.push_back(run[k]);
    ++k;
  }
}

// Steps that a jump, a fused jump or a return can go to: a run does not take
// them behind its first step, so that they start their own run.
std::vector<bool> JumpTargets(const std::vector<TStep>& Steps) {
  std::vector<bool> to(Steps.size(), false);
  for (uint32_t i = 0; i < Steps.size(); ++i) {
    const TStep& s = Steps[i];
    switch (s.Op) {
      case soGoto: case soJumpIf: case soJumpOnFlag: case soCompareJump: case soTest:
        if (s.Target < to.size()) to[s.Target] = true;
        break;
      case soCall: case soCallCalc: case soCallArgs: case soCallCalcR:
        if (s.Next < to.size()) to[s.Next] = true;
        break;
      default:
        break;
    }
    if (s.Next != i + s.Count && s.Next < to.size()) to[s.Next] = true;
  }
  return to;
}

// Calls of script procedures whose parameters are pushed by the steps right
// before the call: each step that starts such a push becomes an soCallArgs step
// for the pushes from it on and the call (steps later in the same row do too,
// for a run that enters there after a fallback). Scripts is true for procedure
// numbers of script procedures.
void FuseCalls(std::vector<TStep>& Steps, TDecodedBlock& Block, const std::vector<bool>& Scripts) {
  const uint32_t n = static_cast<uint32_t>(Steps.size()) - 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (Steps[i].Op != soPushType && Steps[i].Op != soPushVar) continue;
    TCallArg args[kCallArgsMax];
    uint32_t k = 0, j = i;
    uint32_t h0 = 0;
    bool anchored = true, anchor = false;
    while (j < n && k < kCallArgsMax) {
      const TStep& st = Steps[j];
      TCallArg& a = args[k];
      if (st.Op == soPushVar) {
        a.Kind = caRef;
        a.Src = st.A;
        ++j;
      } else if (st.Op == soPushType && IsPlainScalar(st.T->BaseType)) {
        a.T = st.T;
        const TStep& a1 = Steps[j + 1];
        if (j + 1 < n && a1.Op == soAssign && a1.A.Place == opFrame) {
          // The value goes to the cell just pushed: its frame offset tells
          // where the first pushed cell is, the same for every parameter.
          const uint32_t h = a1.A.N - k;
          if (anchor && h != h0) anchored = false;
          anchor = true;
          h0 = h;
          a.Kind = caCopy;
          a.Src = a1.B;
          j += 2;
          const TStep& a2 = Steps[j];
          const uint8_t tb = st.T->BaseType;
          if (j < n && a2.Op == soCalc && a2.Sub2 == 0 && SameVariable(a2.A, a1.A) && (tb == btS32 || tb == btU32) &&
              a2.Sub <= scXor) {
            a.Kind = caCalc;
            a.Sub = a2.Sub;
            a.Y = a2.B;
            ++j;
          }
        } else {
          a.Kind = caZero;
          ++j;
        }
      } else {
        break;
      }
      ++k;
    }
    if (!anchored || j >= n || Steps[j].Op != soCall || j - i + 1 > 255 || !Scripts[Steps[j].Target]) continue;
    TStep& s = Steps[i];
    s.Op = soCallArgs;
    s.Count = static_cast<uint8_t>(j - i + 1);
    s.Next = j + 1;
    s.Target = Steps[j].Target;
    s.Width = static_cast<uint8_t>(k);
    s.Sub2 = anchor ? 1 : 0;
    s.Temp = h0;
    s.Alt = static_cast<uint32_t>(Block.Args.size());
    Block.Args.insert(Block.Args.end(), args, args + k);
  }
  for (TStep& s : Steps)
    if (s.Op == soCallArgs) s.Args = Block.Args.data() + s.Alt;
}

void BuildSequences(TDecodeEnv& env, const uint8_t* Code, TDecodedBlock& Block) {
  std::vector<TStep>& steps = Block.Steps;
  const uint32_t n = static_cast<uint32_t>(steps.size()) - 1;
  const std::vector<bool> target = JumpTargets(steps);
  for (uint32_t i = 0; i < n;) {
    if (!StartsSeq(steps[i])) {
      ++i;
      continue;
    }
    TSeqBuild b;
    const size_t first = Block.Micro.size();
    uint32_t taken = 0, depthMax = 0, widthAtEnd = 0;
    size_t microAtEnd = first;
    uint8_t term = 0, termAtEnd = 0;
    for (uint32_t k = 0; i + k < n && k < 255; ++k) {
      const TStep& st = steps[i + k];
      if (k > 0 && (KeepsOwnStep(st) || target[i + k])) break;
      if (!SeqInstruction(env, Code, st, k, b, term)) break;
      depthMax = std::max(depthMax, b.Depth);
      if (b.Depth == 0) {
        taken = k + 1;
        microAtEnd = Block.Micro.size();
        widthAtEnd = depthMax;
        termAtEnd = term;
      }
      if (term != 0) break;
    }
    Block.Micro.resize(microAtEnd);
    // A jump on the flag that ends the run is its final jump.
    if (termAtEnd == 0 && microAtEnd > first && Block.Micro[microAtEnd - 1].Op == muJumpOnFlag) {
      Block.Micro.pop_back();
      --microAtEnd;
      termAtEnd = 1;
    }
    // Worth a step: two micro-ops or more, or one the single steps leave to the
    // byte loop (a single step with its jump runs faster alone).
    const bool worth = microAtEnd > first && (microAtEnd - first >= 2 || steps[i].Op == soByte);
    if (!worth) {
      Block.Micro.resize(first);
      ++i;
      continue;
    }
    FuseMicro(Block.Micro, first);
    microAtEnd = Block.Micro.size();
    TStep& s = steps[i];
    const uint32_t jumpTo = termAtEnd != 0 ? steps[i + taken - 1].Target : 0;
    s.Op = soSeq;
    s.Count = static_cast<uint8_t>(taken);
    s.Next = i + taken;
    s.Sub2 = termAtEnd;
    s.A.N = jumpTo;
    s.Target = static_cast<uint32_t>(first);
    s.Alt = static_cast<uint32_t>(microAtEnd - first);
    s.Temp = widthAtEnd != 0 ? static_cast<uint32_t>(b.H0) : 0;
    s.Width = static_cast<uint8_t>(widthAtEnd);
    i += taken;
  }
  // The micro-ops are complete: each run keeps the address of its first one.
  for (TStep& s : steps)
    if (s.Op == soSeq) s.Run = Block.Micro.data() + s.Target;
}
}  // namespace

void TScExec::DecodeBlock(const TScProcRec& Proc, TDecodedBlock& Block) {
  std::vector<TStep>& steps = Block.Steps;
  steps.clear();
  Block.Consts.clear();
  Block.ConstRefs.clear();
  // A constant operand takes at least six bytes, so this many cells never move
  // (twice: the sequence steps read their constants again).
  Block.Micro.clear();
  Block.Args.clear();
  Block.Consts.reserve(2 * (Proc.Length / 6 + 1));
  Block.ConstRefs.reserve(2 * (Proc.Length / 6 + 1));
  TDecodeEnv env{&FTypes, &FGlobalVars, static_cast<uint32_t>(FProcs.size()), &Block, FSeqTempRefs};
  TReader r{reinterpret_cast<const uint8_t*>(Proc.Data.data()), Proc.Length, 0};
  // Steps whose Target is still a byte position.
  std::vector<uint32_t> jumps;
  while (r.Pos < r.Len) {
    TStep st;
    st.Pos = r.Pos;
    bool jumpsTo;
    if (!DecodeInstruction(env, r, st, jumpsTo)) {
      r.Pos = st.Pos;
      break;
    }
    st.End = r.Pos;
    st.Next = static_cast<uint32_t>(steps.size() + 1);
    if (jumpsTo) jumps.push_back(static_cast<uint32_t>(steps.size()));
    steps.push_back(st);
  }
  // The end of what could be decoded: run by the byte loop, which reports a
  // block without its return or the instruction it could not read.
  TStep last;
  last.Pos = last.End = r.Pos;
  last.Next = static_cast<uint32_t>(steps.size());
  steps.push_back(last);

  for (uint32_t i : jumps) {
    uint32_t to = Block.StepAt(steps[i].Target);
    // A jump into the middle of an instruction or past what was decoded is left
    // to the byte loop, which then runs the rest of the run.
    if (to == kNone || to + 1 == steps.size()) steps[i].Op = soByte;
    else steps[i].Target = to;
  }

  // Comparison masks (see TStep).
  for (TStep& st : steps) {
    if (st.Op == soCompare && st.Sub > scEqual) st.Op = soByte;  // refused by the byte loop
    if (st.Op == soCompare) st.Mask = CompareMask(st.Sub);
  }

  // The compiler's fixed sequences. Each is checked on the single steps, which
  // stay as they are behind the step that takes the sequence; the loop goes
  // forward, so steps i and up are still single when sequence i is checked.
  const uint32_t n = static_cast<uint32_t>(steps.size()) - 1;
  for (uint32_t i = 0; i < n; ++i) {
    TStep& s = steps[i];
    if (s.Op == soPushType && i + 4 < n) {
      const TStep& a1 = steps[i + 1];
      const TStep& a2 = steps[i + 2];
      const TStep& a3 = steps[i + 3];
      const TStep& a4 = steps[i + 4];
      const uint8_t tb = s.T->BaseType;
      // x := x op y: opPushType T; opAssign [t] x; opCalculate op [t] y;
      // opAssign x [t]; opPop.
      if (a1.Op == soAssign && a2.Op == soCalc && a3.Op == soAssign && a4.Op == soPop && a1.A.Place == opFrame &&
          SameVariable(a1.A, a2.A) && SameVariable(a1.A, a3.B) && SameVariable(a1.B, a3.A) &&
          (IsPlainScalar(tb) || tb == btString || tb == btPChar)) {
        TStep f = s;
        f.Op = soCalcVia;
        f.Sub = a2.Sub;
        f.Count = 5;
        f.Next = i + 5;
        f.Temp = a1.A.N;
        f.A = a1.B;
        f.B = a2.B;
        s = f;
        continue;
      }
      // The test of IF, WHILE and REPEAT: opPushType T; opCompare cmp [t] l r;
      // opSetFlag [t] mode; opPop; opJumpOnFlag.
      if (a1.Op == soCompare && a2.Op == soSetFlag && a3.Op == soPop && a4.Op == soJumpOnFlag &&
          a1.A.Place == opFrame && SameVariable(a1.A, a2.A) && IsSmallInt(tb)) {
        TStep f = s;
        f.Op = soTest;
        f.Sub = a1.Sub;
        f.Mask = a1.Mask;
        // The flag is the result (mode 0) or its negation.
        f.JumpMask = a2.Sub2 == 0 ? a1.Mask : static_cast<uint8_t>(~a1.Mask & 7);
        f.Sub2 = a2.Sub2;
        f.Count = 5;
        f.Next = i + 5;
        f.Target = a4.Target;
        f.Temp = a1.A.N;
        f.B = a1.B;
        f.C = a1.C;
        s = f;
        continue;
      }
      // A call with a computed parameter: opPushType T; opAssign [t] x;
      // opCalculate op [t] y; opPushVar r; opCall.
      if (a1.Op == soAssign && a2.Op == soCalc && a3.Op == soPushVar && a4.Op == soCall && a1.A.Place == opFrame &&
          SameVariable(a1.A, a2.A) && (tb == btS32 || tb == btU32) && a2.Sub <= scMultiply) {
        TStep f = s;
        f.Op = soCallCalc;
        f.Sub = a2.Sub;
        f.Count = 5;
        f.Next = i + 5;
        f.Target = a4.Target;
        f.Temp = a1.A.N;
        f.A = a1.B;
        f.B = a2.B;
        f.C = a3.A;
        s = f;
        continue;
      }
    }
    // The test of FOR: opCompare cmp v l r; opJumpIfFalse v.
    if (s.Op == soCompare && i + 1 < n && steps[i + 1].Op == soJumpIf && SameVariable(s.A, steps[i + 1].A)) {
      s.Op = soCompareJump;
      s.Sub2 = steps[i + 1].Sub2;
      s.JumpMask = s.Sub2 != 0 ? s.Mask : static_cast<uint8_t>(~s.Mask & 7);
      s.Count = 2;
      s.Target = steps[i + 1].Target;
      s.Next = i + 2;
      continue;
    }
    // Pops in a row (after a call: the result reference and the parameters).
    if (s.Op == soPop && i + 1 < n && steps[i + 1].Op == soPop) {
      uint32_t k = 1;
      while (i + k < n && steps[i + k].Op == soPop && k < 8) ++k;
      s.Op = soPopN;
      s.Sub2 = static_cast<uint8_t>(k);
      s.Count = static_cast<uint8_t>(k);
      s.Next = i + k;
    }
  }
  // A function's zero result cell pushed right before its call with a computed
  // parameter, the call handed that cell as its result variable.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const TStep& s = steps[i];
    const TStep& c = steps[i + 1];
    if (s.Op != soPushType || !IsPlainScalar(s.T->BaseType) || c.Op != soCallCalc || c.C.Place != opFrame ||
        c.C.N != c.Temp - 1)
      continue;
    TStep f = c;
    f.Op = soCallCalcR;
    f.Pos = s.Pos;
    f.End = s.End;
    f.Count = static_cast<uint8_t>(c.Count + 1);
    f.C.T = s.T;
    steps[i] = f;
  }
  // Calls with their parameters pushed, where the call with a computed
  // parameter above did not take them.
  {
    std::vector<bool> scripts(FProcs.size());
    for (size_t p = 0; p < FProcs.size(); ++p) scripts[p] = !FProcs[p].ExternalProc;
    FuseCalls(steps, Block, scripts);
  }
  // A step followed by a jump takes the jump itself (the step of a FOR loop and
  // its jump back, the THEN branch and its jump over the ELSE).
  for (uint32_t i = 0; i < n; ++i) {
    TStep& s = steps[i];
    if (FallsThrough(s.Op) && s.Next < n && steps[s.Next].Op == soGoto) {
      s.Next = steps[s.Next].Target;
      ++s.Count;
    }
    // The step of a FOR loop: the variable's addition or subtraction followed by
    // the loop's test of the variable, whose result goes to a stack cell.
    if (s.Op == soCalc && (s.Sub == scAdd || s.Sub == scSubtract) && s.Next < n &&
        steps[s.Next].Op == soCompareJump && SameVariable(s.A, steps[s.Next].B) &&
        steps[s.Next].A.Place == opFrame)
      s.Sub2 = 1;
  }
  BuildSequences(env, r.Code, Block);
  // The step of a FOR loop whose test is a run: the variable's addition or
  // subtraction, its jump back taken, followed by a run that starts with the
  // loop variable's comparison with a bound computed anew (an integer chain)
  // and the jump out on it.
  for (uint32_t i = 0; i < n; ++i) {
    TStep& s = steps[i];
    if (s.Op != soCalc || (s.Sub != scAdd && s.Sub != scSubtract) || s.Sub2 != 0 || s.Next >= n ||
        !IsVariableRef(s.A))
      continue;
    const TStep& t = steps[s.Next];
    if (t.Op != soSeq || t.Alt == 0) continue;
    const TMicro& c = Block.Micro[t.Target];
    const uint8_t place = s.A.Place == opGlobal ? mGlobal : mFrame;
    if (c.Op == muIntChainCompare && (c.Field & kChainJump) != 0 && c.E.Place == place && c.E.N == s.A.N)
      s.Sub2 = 1;
  }
  // Parameters pushed with a value, where no run took the push: opPushType T;
  // opAssign [t] x; [opCalculate op [t] y].
  for (uint32_t i = 0; i + 2 < n; ++i) {
    TStep& s = steps[i];
    if (s.Op != soPushType || !IsPlainScalar(s.T->BaseType)) continue;
    const TStep& a1 = steps[i + 1];
    if (a1.Op != soAssign || a1.A.Place != opFrame) continue;
    TStep f = s;
    f.Op = soPushCopy;
    f.Count = 2;
    f.Next = i + 2;
    f.Temp = a1.A.N;
    f.B = a1.B;
    const TStep& a2 = steps[i + 2];
    const uint8_t tb = s.T->BaseType;
    // The calculation must be a single step of its own (not a FOR loop's step).
    if ((a2.Op == soCalc || a2.Op == soAddI || a2.Op == soSubI) && a2.Sub2 == 0 && SameVariable(a2.A, a1.A) &&
        (tb == btS32 || tb == btU32) && a2.B.Place != opFrame) {
      f.Sub = a2.Sub;
      f.Sub2 = 1;
      f.C = a2.B;
      f.Count = 3;
      f.Next = i + 3;
    }
    // A goto behind it is taken in the same step, as after any other step.
    if (f.Next < n && steps[f.Next].Op == soGoto) {
      f.Next = steps[f.Next].Target;
      ++f.Count;
    }
    s = f;
  }
  // The steps are complete and stay where they are.
  for (TStep& st : steps) st.NextStep = steps.data() + st.Next;
}

void TScExec::ReleaseSpareCells() {
  while (FSpareCount > 0) MM->Free(FSpare[--FSpareCount]);
}

TDecodedBlock* TScExec::BlockFor(TScProcRec* Proc, bool Count) {
  if (Proc->Block != nullptr) return Proc->Block;
  // By default a block is decoded on its second use (entry or jump back): a block
  // that runs once, like most event procedures, is cheaper to read from its bytes
  // than to decode first.
  if (Proc->ExternalProc || !Count || ++Proc->Heat < DecodeAfterUses) return nullptr;
  const uint32_t no = Proc->ProcNo;
  if (FBlocks.size() <= no) FBlocks.resize(no + 1);
  if (FBlocks[no] == nullptr) FBlocks[no] = std::make_unique<TDecodedBlock>();
  DecodeBlock(*Proc, *FBlocks[no]);
  Proc->Block = FBlocks[no].get();
  return Proc->Block;
}

// ---------------------------------------------------------------- sequence steps

namespace {
// Where the micro-ops of a run find the stack: its cells, the frame base and
// the height, which the run does not change.
struct TMicroFrame {
  TScVariant* const* Stack;
  uint32_t Base;
  uint32_t Size;
};

SC_VM_INLINE TScVariant* MicroVar(const TMicroFrame& F, uint8_t Place, uint32_t N, TScVariant* const* P) {
  // Globals, constants and the run's temporaries sit at a fixed place.
  if (Place < mFrame) return *P;
  const uint32_t slot = F.Base + N;
  return slot < F.Size ? F.Stack[slot] : nullptr;
}

// Item Index of the record or array in cell B (a pointer followed once); null
// where the byte loop would report an error.
SC_VM_INLINE TScVariant* MicroItem(TScVariant* B, uint32_t Index) {
  if (B->FType->BaseType == btPointer) {
    B = B->tPointer;
    if (B == nullptr || B->FType == nullptr) return nullptr;
  }
  const uint8_t bb = B->FType->BaseType;
  if (bb != btRecord && bb != btArray) return nullptr;
  const TValueRecord* rec = B->trecord;
  if (rec == nullptr || Index >= rec->FieldCount()) return nullptr;
  return rec->Items[Index];
}

// The cell of an operand as a plain read finds it; null where the byte loop
// would report an error or follow a variant.
SC_VM_INLINE TScVariant* MicroCell(const TMicroFrame& F, const TMicroRef& R) {
  if (R.Place != mElem) return MicroVar(F, R.Place, R.N, R.P);
  TScVariant* b = MicroVar(F, R.BasePlace, R.N, R.P);
  if (b == nullptr) return nullptr;
  uint32_t index = R.Idx;
  if (R.IdxPlace != mConst) {
    const TScVariant* iv = MicroVar(F, R.IdxPlace, R.Idx, R.IdxP);
    if (iv == nullptr || iv->FType == nullptr || !IsSmallInt(iv->FType->BaseType)) return nullptr;
    index = SmallIntValue(iv);
  }
  return MicroItem(b, index);
}

// MicroCell where its result is checked: a fixed place always holds a cell
// (globals, constants and temporaries exist while the block is loaded), so only
// the other places need the test.
// A frame slot, the place of a procedure's parameters and locals, is read
// here directly.
#define MICRO_CELL_OR_NULL(F, R, Out)              \
  if ((R).Place < mFrame) {                        \
    Out = *(R).P;                                  \
  } else if ((R).Place == mFrame) {                \
    const uint32_t slot_ = (F).Base + (R).N;       \
    if (slot_ >= (F).Size) return nullptr;         \
    Out = (F).Stack[slot_];                        \
  } else {                                         \
    Out = MicroCell(F, R);                         \
    if (Out == nullptr) return nullptr;            \
  }

// The value cell behind an operand: a pointer is followed once; null for a
// missing target and for a pointer or variant value, which the byte loop takes.
SC_VM_INLINE TScVariant* MicroValue(const TMicroFrame& F, const TMicroRef& R) {
  TScVariant* p;
  MICRO_CELL_OR_NULL(F, R, p);
  if (p->FType->BaseType == btPointer) {
    p = p->tPointer;
    if (p == nullptr || p->FType == nullptr) return nullptr;
  }
  const uint8_t b = p->FType->BaseType;
  return b == btPointer || b == btVariant ? nullptr : p;
}

// The value cell behind an operand when its type is T itself (a pointer
// followed once, as MicroValue does); null for anything else. T is never a
// pointer or variant type, so what MicroValue refuses is refused here too.
SC_VM_INLINE TScVariant* MicroTyped(const TMicroFrame& F, const TMicroRef& R, const TScTypeRec* T) {
  TScVariant* p;
  MICRO_CELL_OR_NULL(F, R, p);
  if (p->FType == T) return p;
  if (p->FType->BaseType != btPointer) return nullptr;
  p = p->tPointer;
  return p != nullptr && p->FType == T ? p : nullptr;
}

// The value cell behind an operand when its base type is B, a plain scalar
// (a pointer followed once, as MicroValue does); null for anything else.
SC_VM_INLINE TScVariant* MicroOfBase(const TMicroFrame& F, const TMicroRef& R, uint8_t B) {
  TScVariant* p;
  MICRO_CELL_OR_NULL(F, R, p);
  const uint8_t b = p->FType->BaseType;
  if (b == B) return p;
  if (b != btPointer) return nullptr;
  p = p->tPointer;
  return p != nullptr && p->FType != nullptr && p->FType->BaseType == B ? p : nullptr;
}

#undef MICRO_CELL_OR_NULL

// V cut to an 8- to 32-bit integer of base type B and read back, as a
// temporary of that type stores and reads it.
SC_VM_INLINE uint32_t CutSmallInt(uint8_t B, uint32_t V) {
  if (B >= btU32) return V;
  switch (B) {
    case btU8: return static_cast<uint8_t>(V);
    case btS8: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(V)));
    case btU16: return static_cast<uint16_t>(V);
    default: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(V)));
  }
}

// The element cell of a muElemAssign or muElemCompareFlag (base R, index M.D
// plus M.K in M.T2's width), where the pointer of the muElemPtr it stands for
// would lead a plain read; null for anything else (an index of another type,
// an index out of range, a pointer or variant element).
SC_VM_INLINE TScVariant* MicroElemByIndex(const TMicroFrame& F, const TMicro& M, const TMicroRef& R) {
  const TScVariant* x = MicroValue(F, M.D);
  if (x == nullptr || !IsSmallInt(x->FType->BaseType)) return nullptr;
  TScVariant* base = MicroVar(F, R.BasePlace, R.N, R.P);
  if (base == nullptr) return nullptr;
  TScVariant* e = MicroItem(base, CutSmallInt(M.T2->BaseType, SmallIntValue(x) + M.K));
  if (e == nullptr || e->FType == nullptr) return nullptr;
  const uint8_t b = e->FType->BaseType;
  return b == btPointer || b == btVariant ? nullptr : e;
}

// The field cell of a muFieldUse (field M.Field of the element of base M.C at
// index M.D plus M.K in M.T2's width), where the field pointer of the
// muElemField it stands for would lead a plain read; null for anything else
// (an index of another type or out of range, no record behind the element, a
// field number past its end, a pointer or variant field).
SC_VM_INLINE TScVariant* MicroFieldByIndex(const TMicroFrame& F, const TMicro& M) {
  const TScVariant* x = MicroValue(F, M.D);
  if (x == nullptr || !IsSmallInt(x->FType->BaseType)) return nullptr;
  TScVariant* base = MicroVar(F, M.C.BasePlace, M.C.N, M.C.P);
  if (base == nullptr) return nullptr;
  TScVariant* e = MicroItem(base, CutSmallInt(M.T2->BaseType, SmallIntValue(x) + M.K));
  if (e == nullptr || e->FType == nullptr) return nullptr;
  const uint8_t eb = e->FType->BaseType;
  if (eb != btRecord && eb != btArray) return nullptr;
  const TValueRecord* rec = e->trecord;
  if (rec == nullptr || M.Field >= rec->FieldCount()) return nullptr;
  TScVariant* c = rec->Items[M.Field];
  if (c == nullptr || c->FType == nullptr) return nullptr;
  const uint8_t b = c->FType->BaseType;
  return b == btPointer || b == btVariant ? nullptr : c;
}

// Turns muIntChainCompare M, which has just run its common case, into its
// typed kind where its shape allows (see muIntChainCompareI): operands at
// fixed places holding values of one S32 type themselves (no pointer between),
// a known comparison, its result the popped temporary or a small integer at a
// fixed place or in the frame. Kept out of the step loop's code: it runs once
// per micro-op, and inlined there it changed how the compiler laid out the
// loop's other kinds (a task that never runs it took 5 - 10 % longer).
#if defined(__GNUC__)
__attribute__((noinline, cold))
#endif
void TypeChainCompare(const TMicroFrame& F, TMicro* M) {
  const bool two = (M->Field & 3) == 2;
  // Tried once: a shape it cannot take stays with the general kind.
  M->Mask = kChainTyped;
  if (M->K > 5) return;
  if (M->A.Place > mFrame || M->B.Place > mFrame || M->E.Place > mFrame || (two && M->C.Place > mFrame)) return;
  const TScVariant* a = MicroVar(F, M->A.Place, M->A.N, M->A.P);
  const TScVariant* b = MicroVar(F, M->B.Place, M->B.N, M->B.P);
  const TScVariant* e = MicroVar(F, M->E.Place, M->E.N, M->E.P);
  const TScVariant* c = two ? MicroVar(F, M->C.Place, M->C.N, M->C.P) : a;
  if (a == nullptr || b == nullptr || c == nullptr || e == nullptr) return;
  TScTypeRec* t = a->FType;
  if (t == nullptr || t->BaseType != btS32 || b->FType != t || e->FType != t || c->FType != t) return;
  // Operands in the frame take the kind that reads stack slots.
  const bool frame =
      M->A.Place == mFrame || M->B.Place == mFrame || M->E.Place == mFrame || (two && M->C.Place == mFrame);
  TScTypeRec* dt = nullptr;
  if ((M->Field & kChainTemp) == 0) {
    // The result cell: at a fixed place, or a stack slot of the frame.
    if (M->D.Place > mFrame) return;
    const TScVariant* d = M->D.Place < mFrame ? *M->D.P : MicroVar(F, mFrame, M->D.N, nullptr);
    if (d == nullptr) return;
    dt = d->FType;
    if (dt == nullptr || !IsSmallInt(dt->BaseType)) return;
  }
  M->T3 = t;
  M->T2 = dt;
  // Per calculation: subtracts (bit 3, 4), or neither adds nor subtracts (bit 5, 6).
  auto bits = [](uint8_t Op, uint32_t Shift) {
    return Op == scAdd ? 0u : Op == scSubtract ? 1u << Shift : 4u << Shift;
  };
  // The comparison's result per order of the chain against E: with the chain
  // on the right, below and above change places.
  uint32_t order = CompareMask(static_cast<uint8_t>(M->K));
  if ((M->Field & kChainLeft) == 0) order = ((order & 1u) << 2) | (order & 2u) | ((order >> 2) & 1u);
  M->Mask = static_cast<uint8_t>(order | bits(M->Sub, 3) |
                                 (two ? bits(M->Sub2, 4) : 0u));
  if (frame) {
    M->Field |= (M->A.Place == mFrame ? kChainFrameA : 0u) | (M->B.Place == mFrame ? kChainFrameB : 0u) |
                (two && M->C.Place == mFrame ? kChainFrameC : 0u) | (M->E.Place == mFrame ? kChainFrameE : 0u);
  }
  M->Op = frame ? muIntChainCompareIL : muIntChainCompareI;
}

// The typed kinds of muElemAssign and muElemCompareFlag (T the value type,
// T3 the array's type): item I of array cell B when B is of type T3 itself
// (no pointer between) and the item of type T; null for anything else. Where
// these find a cell, the general micro-op finds the same one.
SC_VM_INLINE TScVariant* TypedItem(TScVariant* B, const TMicro& M, uint32_t I) {
  if (B == nullptr || B->FType != M.T3) return nullptr;
  const TValueRecord* rec = B->trecord;
  if (rec == nullptr || I >= rec->FieldCount()) return nullptr;
  TScVariant* e = rec->Items[I];
  return e != nullptr && e->FType == M.T ? e : nullptr;
}

// MicroElemByIndex of a typed kind: the index operand of base type S32.
SC_VM_INLINE TScVariant* TypedElemByIndex(const TMicroFrame& F, const TMicro& M, const TMicroRef& R) {
  const TScVariant* x = MicroOfBase(F, M.D, btS32);
  if (x == nullptr) return nullptr;
  return TypedItem(MicroVar(F, R.BasePlace, R.N, R.P), M, CutSmallInt(M.T2->BaseType, x->tu32 + M.K));
}

// MicroValue of a typed kind's other operand: a value of type T, or an
// element of an array of type T3 at a constant or at an S32 variable.
SC_VM_INLINE TScVariant* TypedValue(const TMicroFrame& F, const TMicro& M, const TMicroRef& R) {
  if (R.Place != mElem) return MicroTyped(F, R, M.T);
  uint32_t index = R.Idx;
  if (R.IdxPlace != mConst) {
    const TScVariant* iv = MicroVar(F, R.IdxPlace, R.Idx, R.IdxP);
    if (iv == nullptr || iv->FType == nullptr || iv->FType->BaseType != btS32) return nullptr;
    index = iv->tu32;
  }
  return TypedItem(MicroVar(F, R.BasePlace, R.N, R.P), M, index);
}

// The array type a typed kind of a muElemAssign or muElemCompareFlag is made
// for, its element side being R: the type of the base cell when it is an
// array itself and the index operand of base S32; null otherwise.
SC_VM_INLINE TScTypeRec* ElemArrayType(const TMicroFrame& F, const TMicro& M, const TMicroRef& R) {
  const TScVariant* x = MicroValue(F, M.D);
  if (x == nullptr || x->FType->BaseType != btS32) return nullptr;
  const TScVariant* b = MicroVar(F, R.BasePlace, R.N, R.P);
  return b != nullptr && b->FType->BaseType == btArray ? b->FType : nullptr;
}

// The elements of a pair kind once its array cell B (of type M.T3) and its S32
// index cell X have passed their checks: V at X itself, E at X plus M.K cut to
// M.T2's width, both inside the array and of type M.T.
SC_VM_INLINE bool TypedElemPairOf(const TMicro& M, const TScVariant* b, const TScVariant* x, TScVariant*& V,
                                  TScVariant*& E) {
  const TValueRecord* rec = b->trecord;
  if (rec == nullptr) return false;
  const uint32_t n = rec->FieldCount();
  const uint32_t i = x->tu32, k = CutSmallInt(M.T2->BaseType, x->tu32 + M.K);
  if (i >= n || k >= n) return false;
  TScVariant* v = rec->Items[i];
  TScVariant* e = rec->Items[k];
  if (v == nullptr || e == nullptr || v->FType != M.T || e->FType != M.T) return false;
  V = v;
  E = e;
  return true;
}

// The two elements of a muElemAssignP or muElemCompareFlagP: V the one its
// other operand R names (at the index variable itself), E the one at that
// variable plus M.K cut to M.T2's width (the element side). The array cell,
// the index and each element are checked as TypedValue and TypedElemByIndex
// check them, the array's bounds once for both; false for anything else,
// which the general kind then takes.
SC_VM_INLINE bool TypedElemPair(const TMicro& M, const TMicroRef& R, TScVariant*& V, TScVariant*& E) {
  const TScVariant* b = *R.P;
  const TScVariant* x = *M.D.P;
  if (b->FType != M.T3 || x->FType == nullptr || x->FType->BaseType != btS32) return false;
  return TypedElemPairOf(M, b, x, V, E);
}

// TypedElemPair of a pair in the frame (muElemAssignPL, muElemCompareFlagPL):
// the array and the index variable are stack slots, each checked to lie inside
// the stack.
SC_VM_INLINE bool TypedElemPairInFrame(const TMicroFrame& F, const TMicro& M, const TMicroRef& R, TScVariant*& V,
                                       TScVariant*& E) {
  const uint32_t bs = F.Base + R.N, xs = F.Base + M.D.N;
  if (bs >= F.Size || xs >= F.Size) return false;
  const TScVariant* b = F.Stack[bs];
  const TScVariant* x = F.Stack[xs];
  if (b->FType != M.T3 || x->FType == nullptr || x->FType->BaseType != btS32) return false;
  return TypedElemPairOf(M, b, x, V, E);
}

// Turns a typed muElemAssignI or muElemCompareFlagI M into its pair kind Op
// where its other operand R is an element of the same global array at the
// same global index variable as its element side EL. Kept out of the step
// loop's code: it runs once per micro-op. Not marked cold: in the cold section
// in front of all code it moved the byte loop's code, and the event and text
// tasks took 5 % longer for it.
__attribute__((noinline)) void TypeElemPair(TMicro* M, const TMicroRef& El, const TMicroRef& R, uint8_t Op) {
  if (R.Place != mElem) return;
  if (R.BasePlace == mGlobal && R.IdxPlace == mGlobal) {
    if (El.BasePlace != mGlobal || El.P != R.P || M->D.Place != mGlobal || M->D.P != R.IdxP) return;
    M->Op = Op;
  } else if (R.BasePlace == mFrame && R.IdxPlace == mFrame) {
    // A procedure's local array at a local index variable.
    if (El.BasePlace != mFrame || El.N != R.N || M->D.Place != mFrame || M->D.N != R.Idx) return;
    M->Op = Op == muElemAssignP ? muElemAssignPL : muElemCompareFlagPL;
  }
}

// The field cell of a muFieldUseI: as MicroFieldByIndex, with the array cell,
// the element and the field checked by identity against the kept types (see
// there); null for anything else, which the general kind then takes.
SC_VM_INLINE TScVariant* TypedFieldByIndex(const TMicroFrame& F, const TMicro& M) {
  const TScVariant* x = MicroOfBase(F, M.D, btS32);
  if (x == nullptr) return nullptr;
  const TScVariant* b = MicroVar(F, M.C.BasePlace, M.C.N, M.C.P);
  if (b == nullptr || b->FType != M.T3) return nullptr;
  const TValueRecord* rec = b->trecord;
  const uint32_t i = CutSmallInt(M.T2->BaseType, x->tu32 + M.K);
  if (rec == nullptr || i >= rec->FieldCount()) return nullptr;
  const TScVariant* e = rec->Items[i];
  if (e == nullptr || e->FType != M.T3->ElementType) return nullptr;
  rec = e->trecord;
  if (rec == nullptr || M.Field >= rec->FieldCount()) return nullptr;
  TScVariant* c = rec->Items[M.Field];
  return c != nullptr && c->FType == M.T ? c : nullptr;
}

// Turns muFieldUse M, which has just copied field cell FC, into muFieldUseI
// where its base is an array cell itself indexed by an S32 value. Kept out of
// the step loop's code: it runs once per micro-op.
__attribute__((noinline)) void TypeFieldUse(const TMicroFrame& F, TMicro* M, const TScVariant* FC) {
  TScTypeRec* at = ElemArrayType(F, *M, M->C);
  if (at == nullptr || at->ElementType == nullptr) return;
  M->T = FC->FType;
  M->T3 = at;
  M->Op = muFieldUseI;
}

// The array type of operand R of a typed kind: the type of its base where R
// is an element of an array cell itself at a constant or an S32 variable, null
// for any other element; T for an operand that is no element.
TScTypeRec* TypedOperandArray(const TMicroFrame& F, const TMicroRef& R, TScTypeRec* T) {
  if (R.Place != mElem) return T;
  if (R.IdxPlace != mConst) {
    const TScVariant* iv = MicroVar(F, R.IdxPlace, R.Idx, R.IdxP);
    if (iv == nullptr || iv->FType == nullptr || iv->FType->BaseType != btS32) return nullptr;
  }
  const TScVariant* b = MicroVar(F, R.BasePlace, R.N, R.P);
  return b != nullptr && b->FType != nullptr && b->FType->BaseType == btArray ? b->FType : nullptr;
}

// Turns muPushCompareFlag M, which has just compared two texts of type T,
// into muPushCompareFlagS where its element operands (if any) are elements of
// array cells of one type. Kept out of the step loop's code.
__attribute__((noinline)) void TypePushCompareFlag(const TMicroFrame& F, TMicro* M, TScTypeRec* T) {
  TScTypeRec* lb = TypedOperandArray(F, M->B, T);
  TScTypeRec* rb = TypedOperandArray(F, M->C, T);
  if (lb == nullptr || rb == nullptr) return;
  TScTypeRec* at = lb != T ? lb : rb;
  if ((lb != T && lb != at) || (rb != T && rb != at)) return;
  M->T = T;
  M->T3 = at;
  M->Op = muPushCompareFlagS;
}

// The result cell of an element comparison: none where the result is the
// popped temporary (kElemResultTemp), else the variable A with its base type;
// false where that variable is no small integer (not the common case).
SC_VM_INLINE bool ElemCompareResult(const TMicro& M, TScVariant*& D, uint8_t& Db) {
  if ((M.Field & kElemResultTemp) != 0) return true;
  D = *M.A.P;
  Db = D->FType->BaseType;
  return IsSmallInt(Db);
}

// Whether R is an element whose index variable is cell X.
SC_VM_INLINE bool IndexCellIs(const TMicroFrame& F, const TMicroRef& R, const TScVariant* X) {
  return R.Place == mElem && R.IdxPlace != mConst && MicroVar(F, R.IdxPlace, R.Idx, R.IdxP) == X;
}

SC_VM_INLINE void StoreBool(TScVariant* D, uint8_t B, bool V) {
  if (B <= btS8) D->tu8 = V;
  else if (B <= btS16) D->tu16 = V;
  else D->tu32 = V;
}

inline bool IsTextBase(uint8_t b) { return b == btString || b == btPChar; }
}  // namespace


// ---------------------------------------------------------------- the driver

void TScExec::RunLoop() {
  // The first entry of a run into its procedure counts as a use of it.
  bool count = true;
  while (FStatus == isRunning) {
    if (FOnRunLine != nullptr) {
      RunBytes(brAll);
      return;
    }
    if (BlockFor(FCurrProc, count) == nullptr) {
      RunBytes(brUntilHot);
    } else {
      bool bytes = false;
      RunSteps(bytes);
      if (bytes) {
        RunBytes(brAll);
        return;
      }
    }
    count = false;
  }
  ReleaseSpareCells();
}

// ---------------------------------------------------------------- the step loop
//
// Every step starts by paying its instructions from the budget; when the budget
// cannot pay them all, its first instruction runs by the byte loop, which pays
// or stops the run exactly where the instruction-by-instruction run would.

#if SC_VM_COMPUTED_GOTO
#define ST_DISPATCH() goto* kSteps[s->Op]
#define ST_CASE(name) L_##name:
#else
#define ST_DISPATCH() goto dispatch
#if defined(__GNUC__)
#define ST_LABEL_UNUSED __attribute__((unused))
#else
#define ST_LABEL_UNUSED
#endif
#define ST_CASE(name) \
  case name:          \
  L_##name:           \
  ST_LABEL_UNUSED;
#endif

// Goes on with step No.
#define ST_NEXT(No) ST_GO(steps + (No))

// Goes on with step P (of the same block).
#define ST_GO(P)                             \
  {                                          \
    s = (P);                                 \
    if ((budget -= s->Count) < 0) goto poor; \
    ST_DISPATCH();                           \
  }

// Stack slots are checked before a cell is read, and no address is formed for
// a slot that is not there: the main block's frame base is kNone (one below
// the first cell), a stack that never held a cell has no storage at all, and
// an address formed out of range is undefined even when it is never read.
// The check compares where the slot's cell would lie with the stack's end as
// integers: an index check against the stack's size, without the division
// size() costs (the step loop compared addresses before and was timed so).
#define ST_PLACE(I) \
  (reinterpret_cast<uintptr_t>(FStack.data()) + static_cast<uintptr_t>(I) * sizeof(TScVariant*))
#define ST_END() reinterpret_cast<uintptr_t>(std::to_address(FStack.end()))

// The cell of operand O into Out; a stack slot out of range goes to the byte
// loop (which reports it). O is a field of the step (s->A, s->B, s->C), named
// anew at each use: a reference to it cost an address computation per operand
// as GCC compiled it.
#define ST_CELL(O, Out)                                    \
  {                                                        \
    if ((O).Place != opFrame) {                            \
      Out = *(O).P;                                        \
    } else {                                               \
      const uint32_t slot_ = FCurrStackBase + (O).N;       \
      if (ST_PLACE(slot_) >= ST_END()) goto undo;          \
      Out = FStack.data()[slot_];                          \
    }                                                      \
  }

// Whether K cells may be popped: a procedure may not pop its own return
// address or what its caller pushed (at the frame base and below it); the main
// block (its base kNone, one below the stack's first cell) anything there is.
#define ST_POPS_OK(K) \
  (ST_PLACE(static_cast<uint32_t>(FCurrStackBase + 1)) + (K) * sizeof(TScVariant*) <= ST_END())

// Whether the stack holds exactly the frame base plus T cells (a step's
// temporaries start at frame offset T) with room for K more.
#define ST_HEIGHT_OK(T, K)                                                  \
  (static_cast<uint32_t>(FCurrStackBase + (T)) <= kScMaxStackCells - (K) && \
   ST_PLACE(static_cast<uint32_t>(FCurrStackBase + (T))) == ST_END())

// An error found after all operands of the step's (single) instruction were
// read: reported where the byte loop reports it, and the run pauses there.
#define ST_ERR(Code)                          \
  {                                           \
    FCurrentPosition = s->End;                \
    FBudget = static_cast<uint64_t>(budget + s->Count - 1); \
    CMD_Err(Code);                            \
    return;                                   \
  }

// A cell for a number or a return address: a spare one, or one from the pool
// (null when the pool has none). Type and value are set by the caller.
#define ST_TAKE_CELL(Out) \
  Out = FSpareCount > 0 ? FSpare[--FSpareCount] : MM->Alloc();

// Releases a popped cell: spare when it is a number or return address nobody
// else holds.
#define ST_RELEASE(P)                                                                       \
  {                                                                                         \
    TScVariant* p_ = (P);                                                                   \
    if (p_->RefCount > 0) {                                                                 \
      --p_->RefCount;                                                                       \
    } else if (FSpareCount < kSpareCells && p_->FType != nullptr &&                         \
               (IsPlainScalar(p_->FType->BaseType) || p_->FType == &FReturnAddressType)) {  \
      FSpare[FSpareCount++] = p_;                                                           \
    } else {                                                                                \
      DisposeVariant(MM.get(), p_);                                                         \
    }                                                                                       \
  }

// A cell a reading operand must follow first (a pointer or a variant).
#define ST_INDIRECT(B) ((B) == btPointer || (B) == btVariant)

// 0, 1 or 2 as L is below, equal to or above R: the bit of a comparison mask.
#define ST_ORDER(L, R) (static_cast<uint32_t>((L) >= (R)) + static_cast<uint32_t>((L) > (R)))

// Stores a comparison result into U8..S32 cell D of base type DB.
#define ST_STORE_BOOL(D, DB, V)              \
  {                                          \
    const uint32_t v_ = (V);                 \
    if ((DB) <= btS8) (D)->tu8 = v_;         \
    else if ((DB) <= btS16) (D)->tu16 = v_;  \
    else (D)->tu32 = v_;                     \
  }

// D := D op A for 32-bit integers (operators add, subtract, multiply), wrapping.
#define ST_INT_OP(D, A)                                  \
  {                                                      \
    if (s->Sub == scAdd) (D)->tu32 += (A)->tu32;         \
    else if (s->Sub == scSubtract) (D)->tu32 -= (A)->tu32; \
    else (D)->tu32 *= (A)->tu32;                         \
  }

// The other comparisons of d := a cmp b, by DoBooleanCalc.
#define ST_COMPARE_SLOW()                                                                            \
  {                                                                                                 \
    if (ST_INDIRECT(d->FType->BaseType) || ST_INDIRECT(a->FType->BaseType) || ST_INDIRECT(b->FType->BaseType)) \
      goto undo;                                                                                    \
    if (CompareWork(a, b) > kScFreeWork) goto undo;                                                 \
    const uint8_t err_ = DoBooleanCalc(d, a, b, s->Sub);                                            \
    if (err_ != ErNoError) ST_ERR(err_);                                                            \
  }

void TScExec::RunSteps(bool& Bytes) {
#if SC_VM_COMPUTED_GOTO
  static void* const kSteps[] = {&&L_soByte,     &&L_soAssign,   &&L_soCalc,      &&L_soCompare,  &&L_soCompareJump,
                                 &&L_soTest,     &&L_soCalcVia,  &&L_soPush,      &&L_soPushVar,  &&L_soPushType,
                                 &&L_soPop,      &&L_soCall,     &&L_soReturn,    &&L_soGoto,     &&L_soJumpIf,
                                 &&L_soJumpOnFlag, &&L_soSetFlag, &&L_soCallCalc, &&L_soPopN,
                                 &&L_soAddI,     &&L_soSubI,     &&L_soCalcViaAddI, &&L_soCalcViaSubI,
                                 &&L_soCompareJumpI, &&L_soTestI, &&L_soForStepI, &&L_soForStepConstI, &&L_soSeq,
                                 &&L_soCalcViaD, &&L_soCompareJumpR, &&L_soWhileStepD,
                                 &&L_soPushCopy, &&L_soForStepSeqI, &&L_soCallArgs, &&L_soCallCalcR};
  static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == soStepCount);
#endif
  // Few locals, so that the compiler keeps the step in a register: the
  // procedure, its frame base and the pool are read from the executer.
  const TStep* steps;
  const TStep* s;
  {
    TDecodedBlock* blk = BlockFor(FCurrProc, false);
    const uint32_t ip = blk->StepAt(FCurrentPosition);
    if (ip == kNone) {
      Bytes = true;
      return;
    }
    steps = blk->Steps.data();
    s = steps + ip;
  }
  // The instruction budget of the run, paid by every step: signed, so that
  // paying a step and checking the budget is one subtraction. It is handed
  // back to FBudget wherever the loop is left (the byte loop, host calls,
  // errors, the run's end) and read again where the byte loop hands back.
  // GCC spills it to the stack in this very large function, and every step
  // then reads, changes and writes it back, a chain through memory of some
  // five cycles a step that bounded tight loops; it is held in a callee-saved
  // register instead (preserved across calls by the ABI). Its value and use
  // are those of an ordinary local; only its place is fixed.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
  register int64_t budget asm("r14");
#else
  int64_t budget;
#endif
  budget = FBudget > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(FBudget);
  // e: a new cell soCallCalc and soCallCalcR fill in their shared end.
  TScVariant *a, *b, *d, *e;
  // A FOR step's test: its result cell and the bound.
  TScVariant* forResult;
  int32_t forTo;
  // The procedure a call step calls (procedure Target), set by the step.
  TScProcRec* callee;
  // The sequence runs' state (set at every run; initialised here since the
  // compiler cannot tell which labels the dispatch reaches).
  const TMicro* m = nullptr;
  const TMicro* end = nullptr;
  TMicroFrame f{};
  TScVariantMemoryManager* const mm = MM.get();

  if ((budget -= s->Count) < 0) goto poor;
#if !SC_VM_COMPUTED_GOTO
dispatch:
  switch (s->Op) {
    default:
      goto undo;
#else
  ST_DISPATCH();
  {
#endif
      ST_CASE(soByte) { goto undo; }

      ST_CASE(soAssign) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        TScTypeRec* dt = d->FType;
        if (dt == a->FType && IsPlainScalar(dt->BaseType)) {
          CopyScalar(d, a, dt->BaseType);
          ST_GO(s->NextStep);
        }
        if (dt->BaseType == btPointer || a->FType->BaseType == btPointer) goto undo;
        // Work to pay: the byte loop pays it.
        if (CopyMayPay(a)) goto undo;
        const uint8_t err = SetVariantValue(MM.get(), d, a);
        if (err != ErNoError) ST_ERR(err);
        ST_GO(s->NextStep);
      }

      ST_CASE(soCalc) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        const uint8_t db = d->FType->BaseType;
        const uint8_t ab = a->FType->BaseType;
        if (db == ab && (db == btS32 || db == btU32) && s->Sub <= scMultiply) {
          ST_INT_OP(d, a);
          if (s->Sub != scMultiply) {
            TStep* q = const_cast<TStep*>(s);
            q->A.T = d->FType;
            q->B.T = a->FType;
            q->Op = s->Sub == scAdd ? soAddI : soSubI;
            const TStep* t = steps + s->Next;
            if (s->Sub2 != 0 && t->Op == soCompareJumpI && t->B.T == d->FType) {
              // Takes in the FOR loop's test for the next rounds.
              q->Op = soForStepI;
              q->C = t->C;
              q->T = t->A.T;
              q->Temp = t->A.N;
              q->Mask = t->Mask;
              q->JumpMask = t->JumpMask;
              q->Width = t->Width;
              q->Target = t->Target;
              q->Alt = t->Next;
              q->Count = static_cast<uint8_t>(s->Count + t->Count);
              // Constants keep their type and value (no step writes one), so
              // their values are read here once, into the places' unused
              // numbers.
              if (q->B.Place == opConst && q->C.Place == opConst) {
                q->Op = soForStepConstI;
                q->B.N = q->Sub == scAdd ? (*q->B.P)->tu32 : 0u - (*q->B.P)->tu32;
                q->C.N = (*q->C.P)->tu32;
              }
            } else if (s->Sub2 != 0 && t->Op == soSeq) {
              // The loop's test is a run: entered from here for the next rounds.
              q->Op = soForStepSeqI;
            }
          }
          ST_GO(s->NextStep);
        }
        if (FastCalc(d, a, s->Sub)) ST_GO(s->NextStep);
        if (ST_INDIRECT(db) || ST_INDIRECT(ab) || JoinMayPay(d, a)) goto undo;
        const uint8_t err = DoCalc(d, a, s->Sub);
        if (err != ErNoError) ST_ERR(err);
        ST_GO(s->NextStep);
      }

      ST_CASE(soCompare) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        const uint8_t db = d->FType->BaseType;
        if (a->FType->BaseType == btS32 && b->FType->BaseType == btS32 && IsSmallInt(db)) {
          ST_STORE_BOOL(d, db, (s->Mask >> ST_ORDER(a->ts32, b->ts32)) & 1);
          ST_GO(s->NextStep);
        }
        bool v;
        if (IsSmallInt(db) && FastCompare(a, b, s->Sub, v)) {
          ST_STORE_BOOL(d, db, v);
          ST_GO(s->NextStep);
        }
        ST_COMPARE_SLOW();
        ST_GO(s->NextStep);
      }

      ST_CASE(soCompareJump) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        // The jump refuses a result cell of another type than U8..S32.
        const uint8_t db = d->FType->BaseType;
        if (!IsSmallInt(db)) goto undo;
        if (a->FType->BaseType == btS32 && b->FType->BaseType == btS32) {
          const uint32_t order = ST_ORDER(a->ts32, b->ts32);
          ST_STORE_BOOL(d, db, (s->Mask >> order) & 1);
          TStep* q = const_cast<TStep*>(s);
          q->A.T = d->FType;
          q->B.T = a->FType;
          q->C.T = b->FType;
          q->Width = db <= btS8 ? 1 : db <= btS16 ? 2 : 4;
          q->Op = soCompareJumpI;
          if ((s->JumpMask >> order) & 1) ST_NEXT(s->Target);
          ST_GO(s->NextStep);
        }
        bool v;
        if (FastCompare(a, b, s->Sub, v)) {
          ST_STORE_BOOL(d, db, v);
          if (IsRealBase(a->FType->BaseType)) {
            TStep* q = const_cast<TStep*>(s);
            q->A.T = d->FType;
            q->B.T = a->FType;
            q->C.T = b->FType;
            q->Op = soCompareJumpR;
          }
          if (v == (s->Sub2 != 0)) ST_NEXT(s->Target);
          ST_GO(s->NextStep);
        }
        ST_COMPARE_SLOW();
        if ((SmallIntValue(d) != 0) == (s->Sub2 != 0)) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soTest) {
        // The temporary the sequence pushes would be at frame offset Temp.
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        if (a->FType->BaseType == btS32 && b->FType->BaseType == btS32) {
          const uint32_t order = ST_ORDER(a->ts32, b->ts32);
          TStep* q = const_cast<TStep*>(s);
          q->B.T = a->FType;
          q->C.T = b->FType;
          q->Op = soTestI;
          FJumpFlag = (s->JumpMask >> order) & 1;
          if (FJumpFlag) ST_NEXT(s->Target);
          ST_GO(s->NextStep);
        }
        bool v;
        if (FastCompare(a, b, s->Sub, v)) {
          FJumpFlag = s->Sub2 == 0 ? v : !v;
          if (FJumpFlag) ST_NEXT(s->Target);
          ST_GO(s->NextStep);
        }
        if (ST_INDIRECT(a->FType->BaseType) || ST_INDIRECT(b->FType->BaseType) || CompareWork(a, b) > kScFreeWork)
          goto undo;
        {
          TScVariant cell;  // stands for the temporary: same type, starts at zero
          cell.FType = s->T;
          if (DoBooleanCalc(&cell, a, b, s->Sub) != ErNoError) goto undo;
          v = SmallIntValue(&cell) != 0;
        }
        FJumpFlag = s->Sub2 == 0 ? v : !v;
        if (FJumpFlag) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soCalcVia) {
        // The temporary the sequence pushes would be at frame offset Temp.
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->A, d);
        if (d->FType != s->T) goto undo;
        ST_CELL(s->B, a);
        const uint8_t db = s->T->BaseType;
        const uint8_t ab = a->FType->BaseType;
        if (db == ab && (db == btS32 || db == btU32) && s->Sub <= scMultiply) {
          ST_INT_OP(d, a);
          if (s->Sub != scMultiply) {
            TStep* q = const_cast<TStep*>(s);
            q->B.T = a->FType;
            q->Op = s->Sub == scAdd ? soCalcViaAddI : soCalcViaSubI;
          }
          ST_GO(s->NextStep);
        }
        if (FastCalc(d, a, s->Sub)) {
          if (db == btDouble && ab == btDouble) {
            TStep* q = const_cast<TStep*>(s);
            q->B.T = a->FType;
            q->Op = soCalcViaD;
          }
          ST_GO(s->NextStep);
        }
        // The join is the largest of the three texts the instructions copy or
        // make (x into the temporary, the join, the temporary back into x).
        if (ST_INDIRECT(ab) || JoinMayPay(d, a)) goto undo;
        // DoCalc changes its destination only when it succeeds.
        if (DoCalc(d, a, s->Sub) != ErNoError) goto undo;
        ST_GO(s->NextStep);
      }

      ST_CASE(soCallCalc) {
        // Pushes the parameter, the result reference and (for a script
        // procedure) the return address.
        if (!ST_HEIGHT_OK(s->Temp, 3)) goto undo;
        ST_CELL(s->A, a);
        ST_CELL(s->B, b);
        ST_CELL(s->C, d);
        if (a->FType != s->T || b->FType->BaseType != s->T->BaseType || d->FType->BaseType == btPointer) goto undo;
        callee = &FProcs[s->Target];
        if (!callee->ExternalProc && FCallDepth >= kScMaxCallDepth) goto undo;
        ST_TAKE_CELL(e);
        if (e == nullptr) goto undo;
        goto callCalc;
      }

      ST_CASE(soCallCalcR) {
        // As soCallCalc, after pushing the result cell it hands over as C.
        if (!ST_HEIGHT_OK(s->Temp - 1, 4)) goto undo;
        ST_CELL(s->A, a);
        ST_CELL(s->B, b);
        if (a->FType != s->T || b->FType->BaseType != s->T->BaseType) goto undo;
        callee = &FProcs[s->Target];
        if (!callee->ExternalProc && FCallDepth >= kScMaxCallDepth) goto undo;
        ST_TAKE_CELL(d);
        if (d == nullptr) goto undo;
        ST_TAKE_CELL(e);
        if (e == nullptr) {
          // The first cell came from the spares or, with none left, from the
          // pool: either way there is room for it among them.
          FSpare[FSpareCount++] = d;
          goto undo;
        }
        d->FType = s->C.T;
        d->tRaw[0] = d->tRaw[1] = d->tRaw[2] = 0;
        FStack.push_back(d);
      }
      callCalc: {
        // The end of both: new cell e := A op B pushed, then the reference to
        // the result cell d.
        e->FType = s->T;
        e->tRaw[0] = a->tRaw[0];
        e->tRaw[1] = e->tRaw[2] = 0;
        ST_INT_OP(e, b);
        FStack.push_back(e);
        ++d->RefCount;
        FStack.push_back(d);
        goto callee_call;
      }

      ST_CASE(soCallArgs) {
        // The parameters are pushed one by one as they are checked; a case the
        // step does not take pops them again (references given back, new cells
        // to the spares), so it has changed nothing when the byte loop runs
        // its first instruction.
        const uint32_t size0 = static_cast<uint32_t>(FStack.size());
        const uint32_t base = FCurrStackBase;
        const uint32_t count = s->Width;
        if ((s->Sub2 != 0 && base + s->Temp != size0) || size0 + count + 1 > kScMaxStackCells ||
            FCallDepth >= kScMaxCallDepth)
          goto undo;
        const TCallArg* c = s->Args;
        const TCallArg* const last = c + count;
        for (; c != last; ++c) {
          TScVariant* v = nullptr;
          if (c->Kind != caZero) {
            if (c->Src.Place != opFrame) {
              v = *c->Src.P;
            } else {
              // A variable may be a cell pushed before it here; a value not.
              const uint32_t slot = base + c->Src.N;
              if (slot >= (c->Kind == caRef ? FStack.size() : size0)) goto callArgsBack;
              v = FStack[slot];
            }
            if (c->Kind == caRef) {
              if (v->FType->BaseType == btPointer) goto callArgsBack;
              ++v->RefCount;
              FStack.push_back(v);
              continue;
            }
            if (v->FType != c->T) goto callArgsBack;
          }
          TScVariant* cell;
          if (c->Kind == caCalc) {
            const TScVariant* y;
            if (c->Y.Place != opFrame) {
              y = *c->Y.P;
            } else {
              const uint32_t slot = base + c->Y.N;
              if (slot >= size0) goto callArgsBack;
              y = FStack[slot];
            }
            if (y->FType != c->T) goto callArgsBack;
            uint32_t x = v->tu32;
            if (!CalcInt32(x, y->tu32, c->Sub, c->T->BaseType == btU32)) goto callArgsBack;
            ST_TAKE_CELL(cell);
            if (cell == nullptr) goto callArgsBack;
            cell->FType = c->T;
            cell->tRaw[0] = x;
            cell->tRaw[1] = cell->tRaw[2] = 0;
          } else {
            ST_TAKE_CELL(cell);
            if (cell == nullptr) goto callArgsBack;
            cell->FType = c->T;
            cell->tRaw[0] = cell->tRaw[1] = cell->tRaw[2] = 0;
            if (v != nullptr) CopyScalar(cell, v, c->T->BaseType);
          }
          FStack.push_back(cell);
        }
        goto call;
      callArgsBack:
        while (FStack.size() > size0) {
          ST_RELEASE(FStack.back());
          FStack.pop_back();
        }
        goto undo;
      }

      ST_CASE(soSeq) {
        // Its temporaries would start at frame offset Temp.
        if (s->Width != 0 && !ST_HEIGHT_OK(s->Temp, s->Width)) goto undo;
        // The run's micro-ops (see TMicro); on success to seq_done, else to
        // seq_stop with m at the micro-op that stopped it.
        {
          static_assert(sizeof(FSeqTemps) / sizeof(FSeqTemps[0]) == kSeqTemps);
          m = s->Run;
          end = m + s->Alt;
          f = TMicroFrame{FStack.data(), FCurrStackBase, static_cast<uint32_t>(FStack.size())};
        seq_enter:;
#if SC_VM_COMPUTED_GOTO
          static void* const kMicro[] = {&&L_muPushType, &&L_muAssign,  &&L_muCalc,      &&L_muCompare,
                                         &&L_muSetFlag,  &&L_muSetPointer, &&L_muElemPtr, &&L_muPushPointer,
                                         &&L_muAssignT,  &&L_muCalcI,   &&L_muCalcR,     &&L_muCompareI,
                                         &&L_muCompareR, &&L_muElemField, &&L_muPushAssign, &&L_muCalcD,
                                         &&L_muCompareD, &&L_muIntChain, &&L_muCompareFlag, &&L_muExprD,
                                         &&L_muJumpIf, &&L_muJumpOnFlag, &&L_muElemAssign,
                                         &&L_muElemCompareFlag, &&L_muCompareLogic, &&L_muCompareLogicI,
                                         &&L_muPushCompareFlag, &&L_muIntChainStore, &&L_muFieldUse,
                                         &&L_muIntChainCompare, &&L_muElemAssignI, &&L_muElemCompareFlagI,
                                         &&L_muAssignElemT, &&L_muIntChainCompareI, &&L_muFieldUseI,
                                         &&L_muPushCompareFlagS, &&L_muElemAssignP,
                                         &&L_muElemCompareFlagP, &&L_muIntChainCompareIL,
                                         &&L_muElemAssignPL, &&L_muElemCompareFlagPL};
          static_assert(sizeof(kMicro) / sizeof(kMicro[0]) == muCount);
          // The fetch is repeated at the end of every micro-op, as in the step loop.
#define MU_CASE(name) L_##name:
#define MU_NEXT()                 \
          do {                            \
            if (++m == end) goto seq_done;   \
            goto* kMicro[m->Op];          \
          } while (0)
          if (m == end) goto seq_done;
          goto* kMicro[m->Op];
          {
            {
#else
#define MU_CASE(name) case name:
#define MU_NEXT() continue
          for (; m != end; ++m) {
            switch (m->Op) {
#endif
              MU_CASE(muPushType) {
                TScVariant& t = FSeqTemps[m->Depth];
                t.FType = m->T;
                t.tRaw[0] = t.tRaw[1] = t.tRaw[2] = 0;
                MU_NEXT();
              }
              MU_CASE(muAssign)
              assign_general: {
                TScVariant* d = MicroValue(f, m->A);
                if (d == nullptr) goto fallback;
                const TScVariant* a = MicroValue(f, m->B);
                if (a == nullptr) goto fallback;
                const uint8_t db = d->FType->BaseType, ab = a->FType->BaseType;
                if (d->FType == a->FType && IsPlainScalar(db)) {
                  CopyScalar(d, a, db);
                  if (m->Op == muAssign) {
                    TMicro* q = const_cast<TMicro*>(m);
                    q->T = d->FType;
                    q->Op = muAssignT;
                    if (m->B.Place == mElem) {
                      // An element read from an array cell itself.
                      const TScVariant* base = MicroVar(f, m->B.BasePlace, m->B.N, m->B.P);
                      if (base != nullptr && base->FType->BaseType == btArray) {
                        q->T3 = base->FType;
                        q->Op = muAssignElemT;
                      }
                    }
                  }
                  MU_NEXT();
                }
                // Between 8- to 32-bit integers SetVariantValue keeps the low bits.
                if (IsSmallInt(db) && IsSmallInt(ab)) {
                  StoreSmallInt(d, db, SmallIntValue(a));
                  MU_NEXT();
                }
                // Conversions between numbers, and texts: SetVariantValue leaves the
                // destination as it was when it refuses.
                if (!((IsPlainScalar(db) && IsPlainScalar(ab)) ||
                      (IsTextBase(db) && (IsTextBase(ab) || ab == btU8 || ab == btS8))))
                  goto fallback;
                if (CopyMayPay(a)) goto fallback;
                if (SetVariantValue(mm, d, a) != ErNoError) goto fallback;
                MU_NEXT();
              }
              MU_CASE(muCalc)
              calc_general: {
                TScVariant* d = MicroValue(f, m->A);
                if (d == nullptr) goto fallback;
                const TScVariant* a = MicroValue(f, m->B);
                if (a == nullptr) goto fallback;
                if (FastCalc(d, a, m->Sub)) {
                  if (m->Op == muCalc) {
                    const uint8_t db = d->FType->BaseType, ab = a->FType->BaseType;
                    uint8_t typed = muCalc;
                    if (db == ab && (db == btS32 || db == btU32) && m->Sub <= scXor)
                      typed = muCalcI;
                    else if (db == btDouble && ab == btDouble) typed = muCalcD;
                    else if (IsRealBase(db) && (IsRealBase(ab) || ab == btS32)) typed = muCalcR;
                    if (typed != muCalc) {
                      TMicro* q = const_cast<TMicro*>(m);
                      q->T = d->FType;
                      q->T2 = a->FType;
                      q->Op = typed;
                    }
                  }
                  MU_NEXT();
                }
                const uint8_t db = d->FType->BaseType;
                if (!IsPlainScalar(db) && !IsTextBase(db)) goto fallback;
                if (JoinMayPay(d, a)) goto fallback;
                // DoCalc changes its destination only when it succeeds.
                if (DoCalc(d, a, m->Sub) != ErNoError) goto fallback;
                MU_NEXT();
              }
              MU_CASE(muCompare)
              compare_general: {
                TScVariant* d = MicroValue(f, m->A);
                if (d == nullptr) goto fallback;
                const TScVariant* l = MicroValue(f, m->B);
                if (l == nullptr) goto fallback;
                const TScVariant* r = MicroValue(f, m->C);
                if (r == nullptr) goto fallback;
                const uint8_t db = d->FType->BaseType;
                if (!IsSmallInt(db)) goto fallback;
                bool v;
                if (FastCompare(l, r, m->Sub, v)) {
                  StoreBool(d, db, v);
                  // The typed kinds are for numbers: two S32, or a real against a real
                  // or an S32 (texts stay with this general kind).
                  if (m->Op == muCompare && !IsTextBase(l->FType->BaseType)) {
                    TMicro* q = const_cast<TMicro*>(m);
                    q->T = d->FType;
                    q->T2 = l->FType;
                    q->T3 = r->FType;
                    const uint8_t lb = l->FType->BaseType, rb = r->FType->BaseType;
                    q->Op = lb == btS32 && rb == btS32         ? muCompareI
                            : lb == btDouble && rb == btDouble ? muCompareD
                                                               : muCompareR;
                  }
                  MU_NEXT();
                }
                if (CompareWork(l, r) > kScFreeWork) goto fallback;
                // DoBooleanCalc writes its destination only when it succeeds.
                if (DoBooleanCalc(d, l, r, m->Sub) != ErNoError) goto fallback;
                MU_NEXT();
              }
              MU_CASE(muSetFlag) {
                const TScVariant* a = MicroValue(f, m->A);
                if (a == nullptr || !IsSmallInt(a->FType->BaseType)) goto fallback;
                FJumpFlag = m->Sub == 0 ? SmallIntValue(a) != 0 : SmallIntValue(a) == 0;
                MU_NEXT();
              }
              MU_CASE(muSetPointer) {
                TScVariant* target = MicroCell(f, m->B);
                if (target == nullptr) goto fallback;
                // The run's own pointers hold no reference: nothing the run does can
                // release a cell (it assigns numbers and texts only).
                FSeqTemps[m->A.N].tPointer = target;
                MU_NEXT();
              }
              MU_CASE(muElemPtr)
              MU_CASE(muElemField) {
                // In the order of the micro-ops it stands for; anything else than
                // their common case goes on with them (nothing alive is changed yet).
                TScVariant& p = FSeqTemps[m->Depth];
                TScVariant& ix = FSeqTemps[m->Depth + 1];
                p.FType = m->T;
                p.tRaw[0] = p.tRaw[1] = p.tRaw[2] = 0;
                ix.FType = m->T2;
                ix.tRaw[0] = ix.tRaw[1] = ix.tRaw[2] = 0;
                const TScVariant* x = MicroValue(f, m->B);
                if (x == nullptr || !IsSmallInt(x->FType->BaseType)) MU_NEXT();
                // Adding a constant and cutting to the index's width commute, so the
                // index is the same as the calculation's on the width-cut value.
                StoreSmallInt(&ix, m->T2->BaseType, SmallIntValue(x) + m->K);
                if (m->Sub2 == 1 && !FastCalc(&ix, *m->C.P, m->Sub)) MU_NEXT();
                TScVariant* base = MicroVar(f, m->A.BasePlace, m->A.N, m->A.P);
                if (base == nullptr) MU_NEXT();
                TScVariant* target = MicroItem(base, SmallIntValue(&ix));
                if (target == nullptr) MU_NEXT();
                if (m->Op == muElemField) {
                  // What muPushPointer finds through the element pointer; the field
                  // pointer takes the index's place, popped by then.
                  if (target->FType == nullptr) MU_NEXT();
                  const uint8_t tb = target->FType->BaseType;
                  if (tb != btRecord && tb != btArray) MU_NEXT();
                  const TValueRecord* rec = target->trecord;
                  if (rec == nullptr || m->Field >= rec->FieldCount()) MU_NEXT();
                  ix.FType = m->T3;
                  ix.tRaw[0] = ix.tRaw[1] = ix.tRaw[2] = 0;
                  ix.tPointer = rec->Items[m->Field];
                }
                p.tPointer = target;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muAssignT) {
                TScVariant* d = MicroTyped(f, m->A, m->T);
                if (d == nullptr) goto assign_general;
                const TScVariant* a = MicroTyped(f, m->B, m->T);
                if (a == nullptr) goto assign_general;
                CopyScalar(d, a, m->T->BaseType);
                MU_NEXT();
              }
              MU_CASE(muAssignElemT) {
                TScVariant* d = MicroTyped(f, m->A, m->T);
                if (d == nullptr) goto assign_general;
                const TScVariant* a = TypedValue(f, *m, m->B);
                if (a == nullptr) goto assign_general;
                CopyScalar(d, a, m->T->BaseType);
                MU_NEXT();
              }
              MU_CASE(muCalcI)
              MU_CASE(muCalcR) {
                TScVariant* d = MicroTyped(f, m->A, m->T);
                if (d == nullptr) goto calc_general;
                const TScVariant* a = MicroTyped(f, m->B, m->T2);
                if (a == nullptr) goto calc_general;
                if (m->Op == muCalcR) {
                  if (!CalcReal(d, m->T->BaseType, RealValue(a, m->T2->BaseType), m->Sub)) goto calc_general;
                  MU_NEXT();
                }
                if (m->Sub == scDivide || m->Sub == scMod) {
                  // A zero divisor goes to the general kind, which leaves it to the byte loop.
                  uint32_t x = d->tu32;
                  if (!CalcInt32(x, a->tu32, m->Sub, m->T->BaseType == btU32)) goto calc_general;
                  d->tu32 = x;
                  MU_NEXT();
                }
                CalcWord(d->tu32, a->tu32, m->Sub);
                MU_NEXT();
              }
              MU_CASE(muCompareI)
              MU_CASE(muCompareR) {
                TScVariant* d = MicroTyped(f, m->A, m->T);
                if (d == nullptr) goto compare_general;
                const TScVariant* l = MicroTyped(f, m->B, m->T2);
                if (l == nullptr) goto compare_general;
                const TScVariant* r = MicroTyped(f, m->C, m->T3);
                if (r == nullptr) goto compare_general;
                StoreBool(d, m->T->BaseType,
                          m->Op == muCompareI
                              ? CompareS32(m->Sub, l->ts32, r->ts32)
                              : CompareReal(m->Sub, RealValue(l, m->T2->BaseType), RealValue(r, m->T3->BaseType)));
                MU_NEXT();
              }
              MU_CASE(muPushAssign) {
                TScVariant& t = FSeqTemps[m->Depth];
                t.FType = m->T;
                t.tRaw[0] = t.tRaw[1] = t.tRaw[2] = 0;
                const TScVariant* a = MicroTyped(f, m->B, m->T);
                if (a == nullptr) MU_NEXT();
                CopyScalar(&t, a, m->T->BaseType);
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muCalcD) {
                TScVariant* d = MicroTyped(f, m->A, m->T);
                if (d == nullptr) goto calc_general;
                const TScVariant* a = MicroTyped(f, m->B, m->T2);
                if (a == nullptr) goto calc_general;
                // In long double alone, not by CalcDouble: one operation on a
                // cell waits for the cell's store and load either way, so the
                // double result's shorter wait gains nothing here, while its
                // check costs instructions (slower as measured).
                if (!CalcReal(d, btDouble, a->tdouble, m->Sub)) goto calc_general;
                MU_NEXT();
              }
              MU_CASE(muCompareD) {
                TScVariant* d = MicroTyped(f, m->A, m->T);
                if (d == nullptr) goto compare_general;
                const TScVariant* l = MicroTyped(f, m->B, m->T2);
                if (l == nullptr) goto compare_general;
                const TScVariant* r = MicroTyped(f, m->C, m->T3);
                if (r == nullptr) goto compare_general;
                // Two Doubles compare alike in their own width and in long double.
                StoreBool(d, m->T->BaseType, CompareReal(m->Sub, l->tdouble, r->tdouble));
                MU_NEXT();
              }
              MU_CASE(muIntChain) {
                const uint8_t tb = m->T->BaseType;
                const TScVariant* a = MicroOfBase(f, m->A, tb);
                if (a == nullptr) MU_NEXT();
                const TScVariant* b = MicroOfBase(f, m->B, tb);
                if (b == nullptr) MU_NEXT();
                uint32_t x = a->tu32;
                if (!CalcInt32(x, b->tu32, m->Sub, tb == btU32)) MU_NEXT();
                if (m->Field >= 2) {
                  const TScVariant* c = MicroOfBase(f, m->C, tb);
                  if (c == nullptr || !CalcInt32(x, c->tu32, m->Sub2, tb == btU32)) MU_NEXT();
                  if (m->Field == 3) {
                    c = MicroOfBase(f, m->E, tb);
                    if (c == nullptr || !CalcInt32(x, c->tu32, m->Mask, tb == btU32)) MU_NEXT();
                  }
                }
                TScVariant& t = FSeqTemps[m->Depth];
                t.FType = m->T;
                t.tRaw[0] = t.tRaw[1] = t.tRaw[2] = 0;
                t.tu32 = x;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muIntChainStore) {
                const uint8_t tb = m->T->BaseType;
                const TScVariant* a = MicroOfBase(f, m->A, tb);
                if (a == nullptr) MU_NEXT();
                const TScVariant* b = MicroOfBase(f, m->B, tb);
                if (b == nullptr) MU_NEXT();
                uint32_t x = a->tu32;
                if (!CalcInt32(x, b->tu32, m->Sub, tb == btU32)) MU_NEXT();
                if (m->Field >= 2) {
                  const TScVariant* c = MicroOfBase(f, m->C, tb);
                  if (c == nullptr || !CalcInt32(x, c->tu32, m->Sub2, tb == btU32)) MU_NEXT();
                  if (m->Field == 3) {
                    c = MicroOfBase(f, m->E, tb);
                    if (c == nullptr || !CalcInt32(x, c->tu32, m->Mask, tb == btU32)) MU_NEXT();
                  }
                }
                // The store's common case: a destination of the temporary's own type.
                TScVariant* dst = MicroTyped(f, m->D, m->T);
                if (dst != nullptr) {
                  dst->tu32 = x;
                  m += m->Skip;
                  MU_NEXT();
                }
                TScVariant& t = FSeqTemps[m->Depth];
                t.FType = m->T;
                t.tRaw[0] = t.tRaw[1] = t.tRaw[2] = 0;
                t.tu32 = x;
                // Any other destination: the store runs as its own micro-op.
                m += m->Skip - 1;
                MU_NEXT();
              }
              MU_CASE(muIntChainCompare)
              chain_compare_general: {
                const TScVariant* a = MicroOfBase(f, m->A, btS32);
                if (a == nullptr) MU_NEXT();
                const TScVariant* b = MicroOfBase(f, m->B, btS32);
                if (b == nullptr) MU_NEXT();
                uint32_t x = a->tu32;
                if (!CalcInt32(x, b->tu32, m->Sub, false)) MU_NEXT();
                if ((m->Field & 3) == 2) {
                  const TScVariant* c = MicroOfBase(f, m->C, btS32);
                  if (c == nullptr || !CalcInt32(x, c->tu32, m->Sub2, false)) MU_NEXT();
                }
                const TScVariant* o = MicroOfBase(f, m->E, btS32);
                if (o == nullptr) MU_NEXT();
                const int32_t sx = static_cast<int32_t>(x);
                const bool v = (m->Field & kChainLeft) != 0 ? CompareS32(static_cast<uint8_t>(m->K), sx, o->ts32)
                                                             : CompareS32(static_cast<uint8_t>(m->K), o->ts32, sx);
                if ((m->Field & kChainTemp) == 0) {
                  // The comparison's result cell itself, as the jump on it reads it.
                  TScVariant* d = MicroCell(f, m->D);
                  if (d == nullptr) MU_NEXT();
                  const uint8_t db = d->FType->BaseType;
                  if (!IsSmallInt(db)) MU_NEXT();
                  StoreBool(d, db, v);
                }
                if (m->Op == muIntChainCompare && m->Mask == 0) TypeChainCompare(f, const_cast<TMicro*>(m));
                const uint32_t shape = m->Field;
                if ((shape & kChainFlag) != 0) FJumpFlag = (shape & kChainFlagNot) == 0 ? v : !v;
                m += m->Skip;
                // With kChainJump, m is the jump on the result now.
                if ((shape & kChainJump) != 0 && v == (m->Sub != 0)) {
                  FSeqExit = true;
                  goto seq_stop;
                }
                MU_NEXT();
              }
              MU_CASE(muIntChainCompareI) {
                // Nothing is written before every cell has passed its check.
                const TScVariant* a = *m->A.P;
                const TScVariant* b = *m->B.P;
                const TScVariant* o = *m->E.P;
                const TScTypeRec* t = m->T3;
                if (a->FType != t || b->FType != t || o->FType != t) goto chain_compare_general;
                const uint32_t mask = m->Mask;
                // An addition or subtraction without a branch (y negated by its
                // two's complement where it subtracts); the other operators as
                // the general kind computes them, a zero divisor left to it.
                uint32_t x = a->tu32;
                if ((mask & 32u) == 0) {
                  const uint32_t neg = 0u - ((mask >> 3) & 1u);
                  x += (b->tu32 ^ neg) - neg;
                } else if (!CalcInt32(x, b->tu32, m->Sub, false)) {
                  goto chain_compare_general;
                }
                const uint32_t shape = m->Field;
                if ((shape & 3) == 2) {
                  const TScVariant* c = *m->C.P;
                  if (c->FType != t) goto chain_compare_general;
                  if ((mask & 64u) == 0) {
                    const uint32_t neg = 0u - ((mask >> 4) & 1u);
                    x += (c->tu32 ^ neg) - neg;
                  } else if (!CalcInt32(x, c->tu32, m->Sub2, false)) {
                    goto chain_compare_general;
                  }
                }
                const int32_t sx = static_cast<int32_t>(x);
                // Mask is turned around where the chain is the right side.
                const bool v = ((mask >> ST_ORDER(sx, o->ts32)) & 1u) != 0;
                if ((shape & kChainTemp) == 0) {
                  TScVariant* d = MicroVar(f, m->D.Place, m->D.N, m->D.P);
                  if (d == nullptr || d->FType != m->T2) goto chain_compare_general;
                  StoreBool(d, m->T2->BaseType, v);
                }
                if ((shape & kChainFlag) != 0) FJumpFlag = (shape & kChainFlagNot) == 0 ? v : !v;
                m += m->Skip;
                if ((shape & kChainJump) != 0 && v == (m->Sub != 0)) {
                  FSeqExit = true;
                  goto seq_stop;
                }
                MU_NEXT();
              }
              MU_CASE(muCompareFlag) {
                TScVariant* d = *m->A.P;
                const uint8_t db = d->FType->BaseType;
                if (!IsSmallInt(db)) MU_NEXT();
                const TScVariant* l = MicroValue(f, m->B);
                if (l == nullptr) MU_NEXT();
                const TScVariant* r = MicroValue(f, m->C);
                if (r == nullptr) MU_NEXT();
                bool v;
                if (!FastCompare(l, r, m->Sub, v)) MU_NEXT();
                StoreBool(d, db, v);
                FJumpFlag = m->Sub2 == 0 ? v : !v;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muExprD) {
                const TScVariant* a = MicroTyped(f, m->A, m->T);
                if (a == nullptr) MU_NEXT();
                const TScVariant* b = MicroTyped(f, m->B, m->T);
                if (b == nullptr) MU_NEXT();
                double x = a->tdouble;
                if (m->Field == 3) {
                  const TScVariant* c = MicroTyped(f, m->C, m->T);
                  if (c == nullptr) MU_NEXT();
                  double y = b->tdouble;
                  if (!CalcDouble(y, c->tdouble, m->Sub2) || !CalcDouble(x, y, m->Sub)) MU_NEXT();
                } else {
                  if (!CalcDouble(x, b->tdouble, m->Sub)) MU_NEXT();
                  if (m->Field == 2) {
                    const TScVariant* c = MicroTyped(f, m->C, m->T);
                    if (c == nullptr || !CalcDouble(x, c->tdouble, m->Sub2)) MU_NEXT();
                  }
                }
                TScVariant* dst = MicroTyped(f, m->D, m->T);
                if (dst == nullptr) MU_NEXT();
                dst->tdouble = x;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemAssign)
              elem_assign_general: {
                TScVariant* d;
                const TScVariant* a;
                if (m->Field == 1) {
                  d = MicroElemByIndex(f, *m, m->A);
                  if (d == nullptr) MU_NEXT();
                  a = MicroValue(f, m->B);
                } else {
                  d = MicroValue(f, m->A);
                  if (d == nullptr) MU_NEXT();
                  a = MicroElemByIndex(f, *m, m->B);
                }
                // muAssign's first case; anything else goes on with the pointer.
                if (a == nullptr || d->FType != a->FType || !IsPlainScalar(d->FType->BaseType)) MU_NEXT();
                CopyScalar(d, a, d->FType->BaseType);
                if (m->Op == muElemAssign) {
                  TScTypeRec* at = ElemArrayType(f, *m, m->Field == 1 ? m->A : m->B);
                  if (at != nullptr) {
                    TMicro* q = const_cast<TMicro*>(m);
                    q->T = d->FType;
                    q->T3 = at;
                    q->Op = muElemAssignI;
                    TypeElemPair(q, m->Field == 1 ? m->A : m->B, m->Field == 1 ? m->B : m->A, muElemAssignP);
                  }
                }
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemAssignI) {
                TScVariant* d;
                const TScVariant* a;
                if (m->Field == 1) {
                  d = TypedElemByIndex(f, *m, m->A);
                  a = TypedValue(f, *m, m->B);
                } else {
                  d = TypedValue(f, *m, m->A);
                  a = TypedElemByIndex(f, *m, m->B);
                }
                if (d == nullptr || a == nullptr) goto elem_assign_general;
                CopyScalar(d, a, m->T->BaseType);
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemCompareFlag)
              elem_compare_general: {
                // With kElemResultTemp the result temporary is not even pushed.
                TScVariant* d = nullptr;
                uint8_t db = 0;
                if (!ElemCompareResult(*m, d, db)) MU_NEXT();
                const uint32_t side = m->Field & 3;
                const TScVariant* l = side == 1 ? MicroElemByIndex(f, *m, m->B) : MicroValue(f, m->B);
                if (l == nullptr) MU_NEXT();
                const TScVariant* r = side == 2 ? MicroElemByIndex(f, *m, m->C) : MicroValue(f, m->C);
                if (r == nullptr) MU_NEXT();
                bool v;
                if (!FastCompare(l, r, m->Sub, v)) MU_NEXT();
                if (d != nullptr) StoreBool(d, db, v);
                FJumpFlag = m->Sub2 == 0 ? v : !v;
                if (m->Op == muElemCompareFlag && l->FType == r->FType && l->FType->BaseType == btS32) {
                  TScTypeRec* at = ElemArrayType(f, *m, side == 1 ? m->B : m->C);
                  if (at != nullptr) {
                    TMicro* q = const_cast<TMicro*>(m);
                    q->T = l->FType;
                    q->T3 = at;
                    q->Op = muElemCompareFlagI;
                    TypeElemPair(q, side == 1 ? m->B : m->C, side == 1 ? m->C : m->B, muElemCompareFlagP);
                  }
                }
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemCompareFlagI) {
                TScVariant* d = nullptr;
                uint8_t db = 0;
                if (!ElemCompareResult(*m, d, db)) goto elem_compare_general;
                const uint32_t side = m->Field & 3;
                const TScVariant* l = side == 1 ? TypedElemByIndex(f, *m, m->B) : TypedValue(f, *m, m->B);
                if (l == nullptr) goto elem_compare_general;
                const TScVariant* r = side == 2 ? TypedElemByIndex(f, *m, m->C) : TypedValue(f, *m, m->C);
                if (r == nullptr) goto elem_compare_general;
                const bool v = CompareS32(m->Sub, l->ts32, r->ts32);
                if (d != nullptr) StoreBool(d, db, v);
                FJumpFlag = m->Sub2 == 0 ? v : !v;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muFieldUse)
              field_use_general: {
                // The first case of the micro-op it takes the place of; anything
                // else goes on with the muElemField, nothing written yet.
                TScVariant* fc = MicroFieldByIndex(f, *m);
                if (fc == nullptr) MU_NEXT();
                const uint8_t fb = fc->FType->BaseType;
                switch (m->Sub2) {
                  case 1:
                  case 2: {
                    TScVariant* d = m->Sub2 == 1 ? MicroValue(f, m->A) : fc;
                    const TScVariant* a = m->Sub2 == 1 ? fc : MicroValue(f, m->B);
                    if (d == nullptr || a == nullptr || d->FType != a->FType || !IsPlainScalar(fb)) MU_NEXT();
                    CopyScalar(d, a, fb);
                    if (m->Op == muFieldUse) TypeFieldUse(f, const_cast<TMicro*>(m), fc);
                    break;
                  }
                  case 3:
                  case 4: {
                    TScVariant* d = m->Sub2 == 3 ? MicroValue(f, m->A) : fc;
                    const TScVariant* a = m->Sub2 == 3 ? fc : MicroValue(f, m->B);
                    if (d == nullptr || a == nullptr || !FastCalc(d, a, m->Sub)) MU_NEXT();
                    break;
                  }
                  default: {
                    TScVariant* d = MicroValue(f, m->A);
                    if (d == nullptr || !IsSmallInt(d->FType->BaseType)) MU_NEXT();
                    const TScVariant* o = MicroValue(f, m->B);
                    if (o == nullptr) MU_NEXT();
                    bool v;
                    if (!(m->Sub2 == 5 ? FastCompare(fc, o, m->Sub, v) : FastCompare(o, fc, m->Sub, v))) MU_NEXT();
                    StoreBool(d, d->FType->BaseType, v);
                    break;
                  }
                }
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muPushCompareFlag)
              push_compare_flag_general: {
                const TScVariant* l = MicroValue(f, m->B);
                if (l == nullptr) MU_NEXT();
                const TScVariant* r = MicroValue(f, m->C);
                if (r == nullptr) MU_NEXT();
                bool v;
                if (!FastCompare(l, r, m->Sub, v)) MU_NEXT();
                if (m->Op == muPushCompareFlag && l->FType == r->FType && l->FType->BaseType == btString)
                  TypePushCompareFlag(f, const_cast<TMicro*>(m), l->FType);
                FJumpFlag = m->Sub2 == 0 ? v : !v;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muCompareLogicI) {
                const TMicro& c1 = m[1];
                const TMicro& c2 = m[3];
                TScVariant* x = MicroCell(f, c1.A);
                if (x == nullptr || x->FType != m->T) goto compare_logic_general;
                const TScVariant* l1 = MicroTyped(f, c1.B, m->T2);
                if (l1 == nullptr) goto compare_logic_general;
                const TScVariant* r1 = MicroTyped(f, c1.C, m->T2);
                if (r1 == nullptr) goto compare_logic_general;
                const TScVariant* l2 = MicroTyped(f, c2.B, m->T2);
                if (l2 == nullptr || l2 == x) goto compare_logic_general;
                const TScVariant* r2 = MicroTyped(f, c2.C, m->T2);
                if (r2 == nullptr || r2 == x) goto compare_logic_general;
                const bool v1 = CompareS32(c1.Sub, l1->ts32, r1->ts32);
                const bool v2 = CompareS32(c2.Sub, l2->ts32, r2->ts32);
                const bool v = m->Sub == scAnd ? v1 && v2 : m->Sub == scOr ? v1 || v2 : v1 != v2;
                StoreBool(x, m->T->BaseType, v);
                if (m->Field == 1 && v == (m[5].Sub != 0)) {
                  m += 5;
                  FSeqExit = true;
                  goto seq_stop;
                }
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muCompareLogic)
              compare_logic_general: {
                // m[1] compares into x, m[3] into the temporary, m[4] joins them,
                // m[5] (Field 1) jumps on x. x is a plain small integer cell here, so
                // the comparison, the join and the jump all find the same cell.
                const TMicro& c1 = m[1];
                const TMicro& c2 = m[3];
                TScVariant* x = MicroCell(f, c1.A);
                if (x == nullptr) MU_NEXT();
                const uint8_t xb = x->FType->BaseType;
                if (!IsSmallInt(xb)) MU_NEXT();
                const TScVariant* l = MicroValue(f, c1.B);
                if (l == nullptr) MU_NEXT();
                const TScVariant* r = MicroValue(f, c1.C);
                if (r == nullptr) MU_NEXT();
                bool v1, v2;
                if (!FastCompare(l, r, c1.Sub, v1)) MU_NEXT();
                const bool int1 = l->FType->BaseType == btS32 && r->FType == l->FType;
                TScTypeRec* it = l->FType;
                // The second comparison must not find x, written before it in the
                // byte loop: neither as a value nor as an element's index.
                if (IndexCellIs(f, c2.B, x) || IndexCellIs(f, c2.C, x)) MU_NEXT();
                l = MicroValue(f, c2.B);
                if (l == nullptr || l == x) MU_NEXT();
                r = MicroValue(f, c2.C);
                if (r == nullptr || r == x) MU_NEXT();
                if (!FastCompare(l, r, c2.Sub, v2)) MU_NEXT();
                if (m->Op == muCompareLogic && int1 && l->FType == it && r->FType == it && c2.B.Place != mElem &&
                    c2.C.Place != mElem) {
                  TMicro* q = const_cast<TMicro*>(m);
                  q->T = x->FType;
                  q->T2 = it;
                  q->Op = muCompareLogicI;
                }
                const bool v = m->Sub == scAnd ? v1 && v2 : m->Sub == scOr ? v1 || v2 : v1 != v2;
                StoreBool(x, xb, v);
                if (m->Field == 1 && v == (m[5].Sub != 0)) {
                  m += 5;
                  FSeqExit = true;
                  goto seq_stop;
                }
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muJumpIf) {
                // As the single step: a cell of another type goes to the byte loop.
                const TScVariant* a = MicroCell(f, m->A);
                if (a == nullptr || !IsSmallInt(a->FType->BaseType)) goto fallback;
                if ((SmallIntValue(a) != 0) == (m->Sub != 0)) {
                  FSeqExit = true;
                  goto seq_stop;
                }
                MU_NEXT();
              }
              MU_CASE(muJumpOnFlag) {
                if (FJumpFlag) {
                  FSeqExit = true;
                  goto seq_stop;
                }
                MU_NEXT();
              }
#if !SC_VM_COMPUTED_GOTO
              default:
#endif
              MU_CASE(muPushPointer) {
                TScVariant& p = FSeqTemps[m->Depth];
                p.FType = m->T;
                p.tRaw[0] = p.tRaw[1] = p.tRaw[2] = 0;
                TScVariant* target = MicroCell(f, m->B);
                if (target == nullptr) MU_NEXT();
                p.tPointer = target;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muFieldUseI) {
                TScVariant* fc = TypedFieldByIndex(f, *m);
                if (fc == nullptr) goto field_use_general;
                TScVariant* o = MicroTyped(f, m->Sub2 == 1 ? m->A : m->B, m->T);
                if (o == nullptr) goto field_use_general;
                if (m->Sub2 == 1) CopyScalar(o, fc, m->T->BaseType);
                else CopyScalar(fc, o, m->T->BaseType);
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muPushCompareFlagS) {
                const TScVariant* l = TypedValue(f, *m, m->B);
                if (l == nullptr) goto push_compare_flag_general;
                const TScVariant* r = TypedValue(f, *m, m->C);
                if (r == nullptr) goto push_compare_flag_general;
                const std::string_view lt(l->tstring), rt(r->tstring);
                if (lt.size() >= kScPaidCompareChars && rt.size() >= kScPaidCompareChars)
                  goto push_compare_flag_general;
                bool v;
                if (m->Sub == scEqual || m->Sub == scNotEqual)
                  v = (lt.size() == rt.size() && SameBytes(lt.data(), rt.data(), lt.size())) == (m->Sub == scEqual);
                else
                  v = CompareReal(m->Sub, lt, rt);
                FJumpFlag = m->Sub2 == 0 ? v : !v;
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemAssignP) {
                TScVariant* v;
                TScVariant* e;
                if (!TypedElemPair(*m, m->Field == 1 ? m->B : m->A, v, e)) goto elem_assign_general;
                if (m->Field == 1) CopyScalar(e, v, m->T->BaseType);
                else CopyScalar(v, e, m->T->BaseType);
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemCompareFlagP) {
                TScVariant* d = nullptr;
                uint8_t db = 0;
                if (!ElemCompareResult(*m, d, db)) goto elem_compare_general;
                const uint32_t side = m->Field & 3;
                TScVariant* v;
                TScVariant* e;
                if (!TypedElemPair(*m, side == 1 ? m->C : m->B, v, e)) goto elem_compare_general;
                const bool r = side == 1 ? CompareS32(m->Sub, e->ts32, v->ts32) : CompareS32(m->Sub, v->ts32, e->ts32);
                if (d != nullptr) StoreBool(d, db, r);
                FJumpFlag = m->Sub2 == 0 ? r : !r;
                m += m->Skip;
                MU_NEXT();
              }
              // The kinds for a procedure's locals, after all others so that
              // the code of the kinds before them keeps its place.
              MU_CASE(muIntChainCompareIL) {
                // As muIntChainCompareI, each operand a fixed place or (its bit
                // in Field) a stack slot, which must lie inside the stack.
                const uint32_t shape = m->Field;
#define CHAIN_CELL(R, Bit, Out)                         \
  if ((shape & (Bit)) == 0) {                           \
    Out = *(R).P;                                       \
  } else {                                              \
    const uint32_t slot_ = f.Base + (R).N;              \
    if (slot_ >= f.Size) goto chain_compare_general;    \
    Out = f.Stack[slot_];                               \
  }
                const TScVariant* a;
                const TScVariant* b;
                const TScVariant* o;
                CHAIN_CELL(m->A, kChainFrameA, a);
                CHAIN_CELL(m->B, kChainFrameB, b);
                CHAIN_CELL(m->E, kChainFrameE, o);
                const TScTypeRec* t = m->T3;
                if (a->FType != t || b->FType != t || o->FType != t) goto chain_compare_general;
                const uint32_t mask = m->Mask;
                uint32_t x = a->tu32;
                if ((mask & 32u) == 0) {
                  const uint32_t neg = 0u - ((mask >> 3) & 1u);
                  x += (b->tu32 ^ neg) - neg;
                } else if (!CalcInt32(x, b->tu32, m->Sub, false)) {
                  goto chain_compare_general;
                }
                if ((shape & 3) == 2) {
                  const TScVariant* c;
                  CHAIN_CELL(m->C, kChainFrameC, c);
#undef CHAIN_CELL
                  if (c->FType != t) goto chain_compare_general;
                  if ((mask & 64u) == 0) {
                    const uint32_t neg = 0u - ((mask >> 4) & 1u);
                    x += (c->tu32 ^ neg) - neg;
                  } else if (!CalcInt32(x, c->tu32, m->Sub2, false)) {
                    goto chain_compare_general;
                  }
                }
                const int32_t sx = static_cast<int32_t>(x);
                const bool v = ((mask >> ST_ORDER(sx, o->ts32)) & 1u) != 0;
                if ((shape & kChainTemp) == 0) {
                  TScVariant* d = MicroVar(f, m->D.Place, m->D.N, m->D.P);
                  if (d == nullptr || d->FType != m->T2) goto chain_compare_general;
                  StoreBool(d, m->T2->BaseType, v);
                }
                if ((shape & kChainFlag) != 0) FJumpFlag = (shape & kChainFlagNot) == 0 ? v : !v;
                m += m->Skip;
                if ((shape & kChainJump) != 0 && v == (m->Sub != 0)) {
                  FSeqExit = true;
                  goto seq_stop;
                }
                MU_NEXT();
              }
              MU_CASE(muElemAssignPL) {
                TScVariant* v;
                TScVariant* e;
                if (!TypedElemPairInFrame(f, *m, m->Field == 1 ? m->B : m->A, v, e)) goto elem_assign_general;
                if (m->Field == 1) CopyScalar(e, v, m->T->BaseType);
                else CopyScalar(v, e, m->T->BaseType);
                m += m->Skip;
                MU_NEXT();
              }
              MU_CASE(muElemCompareFlagPL) {
                TScVariant* d = nullptr;
                uint8_t db = 0;
                if (!ElemCompareResult(*m, d, db)) goto elem_compare_general;
                const uint32_t side = m->Field & 3;
                TScVariant* v;
                TScVariant* e;
                if (!TypedElemPairInFrame(f, *m, side == 1 ? m->C : m->B, v, e)) goto elem_compare_general;
                const bool r = side == 1 ? CompareS32(m->Sub, e->ts32, v->ts32) : CompareS32(m->Sub, v->ts32, e->ts32);
                if (d != nullptr) StoreBool(d, db, r);
                FJumpFlag = m->Sub2 == 0 ? r : !r;
                m += m->Skip;
                MU_NEXT();
              }
            }
          }
#undef MU_CASE
#undef MU_NEXT
          goto seq_done;

        fallback:
          // The temporaries alive before the instruction become the stack cells the
          // byte loop would have pushed, with their values (a pointer holds its
          // reference now).
          for (uint32_t v = 0; v < m->Depth; ++v) {
            const TScVariant& t = FSeqTemps[v];
            TScVariant* cell = mm->Alloc();
            if (cell == nullptr) {
              // Only with the pool exhausted: stop as the push of that cell would have.
              FCurrentPosition = s->Pos;
              CMD_Err(erInvalidType);
              goto seq_stop;
            }
            cell->FType = t.FType;
            cell->tRaw[0] = t.tRaw[0];
            cell->tRaw[1] = t.tRaw[1];
            cell->tRaw[2] = t.tRaw[2];
            if (t.FType->BaseType == btPointer && t.tPointer != nullptr) ++t.tPointer->RefCount;
            FStack.push_back(cell);
          }
          goto seq_stop;
        }
      seq_done:
        if (s->Sub2 == 2 || (s->Sub2 == 1 && FJumpFlag)) ST_NEXT(s->A.N);
        ST_GO(s->NextStep);
      seq_stop:
        if (FSeqExit) {
          // The jump of instruction Index was taken: the instructions behind it
          // are given back.
          FSeqExit = false;
          budget += s->Count - m->Index - 1;
          ST_NEXT(m->Field);
        }
        if (FStatus != isRunning) {
          FBudget = static_cast<uint64_t>(budget + s->Count - m->Index);
          return;
        }
        // Instruction Index of the run by the byte loop; the ones before it are
        // paid, the rest is given back.
        budget += s->Count - m->Index;
        s = steps + (s - steps) + m->Index;
        budget -= s->Count;
        goto undo;
      }

      ST_CASE(soPopN) {
        // As many pops of one cell (see soPop).
        const uint32_t count = s->Sub2;
        if (!ST_POPS_OK(count)) goto undo;
        // Mostly two or three (a call's parameters and result reference),
        // popped without a loop.
        ST_RELEASE(FStack.back());
        FStack.pop_back();
        ST_RELEASE(FStack.back());
        FStack.pop_back();
        for (uint32_t k = 2; k < count; ++k) {
          ST_RELEASE(FStack.back());
          FStack.pop_back();
        }
        ST_GO(s->NextStep);
      }

      ST_CASE(soPushCopy) {
        // The assignment's destination must be the cell pushed (frame offset Temp).
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->B, a);
        if (a->FType != s->T) goto undo;
        uint32_t x = a->tu32;
        if (s->Sub2 != 0) {
          // A constant or a global; a zero divisor and other types go to the byte loop.
          b = *s->C.P;
          if (b->FType != s->T || !CalcInt32(x, b->tu32, s->Sub, s->T->BaseType == btU32)) goto undo;
        }
        TScVariant* cell;
        ST_TAKE_CELL(cell);
        if (cell == nullptr) goto undo;
        cell->FType = s->T;
        cell->tRaw[0] = cell->tRaw[1] = cell->tRaw[2] = 0;
        if (s->Sub2 != 0) cell->tu32 = x;
        else CopyScalar(cell, a, s->T->BaseType);
        FStack.push_back(cell);
        ST_GO(s->NextStep);
      }

      // The integer kinds: the general kind's integer case for the types the
      // step was made for.
      ST_CASE(soAddI) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->A.T || a->FType != s->B.T) goto L_soCalc;
        d->tu32 += a->tu32;
        ST_GO(s->NextStep);
      }

      ST_CASE(soSubI) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->A.T || a->FType != s->B.T) goto L_soCalc;
        d->tu32 -= a->tu32;
        ST_GO(s->NextStep);
      }

      ST_CASE(soForStepSeqI) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->A.T || a->FType != s->B.T) {
          const_cast<TStep*>(s)->Op = soCalc;
          goto L_soCalc;
        }
        if (s->Sub == scAdd) d->tu32 += a->tu32;
        else d->tu32 -= a->tu32;
        // The run of the loop's test (a run keeps its kind), paid as ST_NEXT
        // pays it and entered as soSeq enters it.
        s = s->NextStep;
        if ((budget -= s->Count) < 0) goto poor;
        {
          const uint32_t size = static_cast<uint32_t>(FStack.size());
          if (s->Width != 0 && !ST_HEIGHT_OK(s->Temp, s->Width)) goto undo;
          m = s->Run;
          end = m + s->Alt;
          f = TMicroFrame{FStack.data(), FCurrStackBase, size};
        }
        goto seq_enter;
      }

      // The checks come before the step, which changes the variable; the
      // bound is read after it, as the byte loop's test reads it: a variable
      // bound may be the loop's variable itself (`for i := 1 to i`, or a VAR
      // parameter given the same variable as the loop's). A constant bound
      // never is, so its value read once when the step took its kind holds.
      ST_CASE(soForStepI) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        if (a->FType != s->B.T || b->FType != s->C.T) goto forStepBack;
        {
          const uint32_t slot = FCurrStackBase + s->Temp;
          if (ST_PLACE(slot) >= ST_END()) goto forStepBack;
          forResult = FStack.data()[slot];
        }
        if (d->FType != s->A.T || forResult->FType != s->T) goto forStepBack;
        if (s->Sub == scAdd) d->tu32 += a->tu32;
        else d->tu32 -= a->tu32;
        forTo = b->ts32;
        goto forTest;
      }

      ST_CASE(soForStepConstI) {
        ST_CELL(s->A, d);
        {
          const uint32_t slot = FCurrStackBase + s->Temp;
          if (ST_PLACE(slot) >= ST_END()) goto forStepBack;
          forResult = FStack.data()[slot];
        }
        if (d->FType != s->A.T || forResult->FType != s->T) goto forStepBack;
        d->tu32 += s->B.N;  // a subtracted step is added negated (both wrap)
        forTo = static_cast<int32_t>(s->C.N);
      }
      forTest: {
        const uint32_t order = ST_ORDER(d->ts32, forTo);
        const uint32_t v = (s->Mask >> order) & 1;
        // A Boolean result, and another round rather than the loop's end, are
        // the common case.
        if (s->Width == 1) [[likely]] forResult->tu8 = static_cast<uint8_t>(v);
        else if (s->Width == 2) forResult->tu16 = static_cast<uint16_t>(v);
        else forResult->tu32 = v;
        if ((s->JumpMask >> order) & 1) [[unlikely]] ST_NEXT(s->Target);
        ST_NEXT(s->Alt);
      }
      forStepBack: {
        // Back to the step alone; the test pays for itself again.
        TStep* q = const_cast<TStep*>(s);
        const uint8_t test = steps[s->Next].Count;
        q->Count = static_cast<uint8_t>(s->Count - test);
        budget += test;
        q->Op = soCalc;
        goto L_soCalc;
      }

      ST_CASE(soCalcViaAddI) {
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->T || a->FType != s->B.T) goto L_soCalcVia;
        d->tu32 += a->tu32;
        ST_GO(s->NextStep);
      }

      ST_CASE(soCalcViaSubI) {
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->T || a->FType != s->B.T) goto L_soCalcVia;
        d->tu32 -= a->tu32;
        ST_GO(s->NextStep);
      }

      // The kinds for reals, computed as FastCalc and FastCompare do.
      ST_CASE(soCalcViaD) {
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->T || a->FType != s->B.T || !CalcDouble(d->tdouble, a->tdouble, s->Sub)) goto L_soCalcVia;
        {
          // Takes in a WHILE loop's test on the same variable (the jump back to
          // it is the step's own already).
          const TStep* t = steps + s->Next;
          if (t->Op == soCompareJumpR && SameVariable(t->B, s->A)) const_cast<TStep*>(s)->Op = soWhileStepD;
        }
        ST_GO(s->NextStep);
      }

      ST_CASE(soWhileStepD) {
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        if (d->FType != s->T || a->FType != s->B.T || !CalcDouble(d->tdouble, a->tdouble, s->Sub)) {
          const_cast<TStep*>(s)->Op = soCalcViaD;
          goto L_soCalcVia;
        }
        // The test, paid as ST_NEXT pays it, runs without a dispatch while it
        // keeps its real kind.
        s = s->NextStep;
        if ((budget -= s->Count) < 0) goto poor;
        if (s->Op == soCompareJumpR) goto L_soCompareJumpR;
        ST_DISPATCH();
      }

      ST_CASE(soCompareJumpR) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        if (d->FType != s->A.T || a->FType != s->B.T || b->FType != s->C.T) goto L_soCompareJump;
        const bool v = CompareReal(s->Sub, RealValue(a, s->B.T->BaseType), RealValue(b, s->C.T->BaseType));
        ST_STORE_BOOL(d, s->A.T->BaseType, v);
        if (v == (s->Sub2 != 0)) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soCompareJumpI) {
        ST_CELL(s->A, d);
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        if (d->FType != s->A.T || a->FType != s->B.T || b->FType != s->C.T) goto L_soCompareJump;
        const uint32_t order = ST_ORDER(a->ts32, b->ts32);
        const uint32_t v = (s->Mask >> order) & 1;
        if (s->Width == 1) d->tu8 = static_cast<uint8_t>(v);
        else if (s->Width == 2) d->tu16 = static_cast<uint16_t>(v);
        else d->tu32 = v;
        if ((s->JumpMask >> order) & 1) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soTestI) {
        if (!ST_HEIGHT_OK(s->Temp, 1)) goto undo;
        ST_CELL(s->B, a);
        ST_CELL(s->C, b);
        if (a->FType != s->B.T || b->FType != s->C.T) goto L_soTest;
        FJumpFlag = (s->JumpMask >> ST_ORDER(a->ts32, b->ts32)) & 1;
        if (FJumpFlag) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soPush) {
        ST_CELL(s->A, a);
        const uint8_t ab = a->FType->BaseType;
        if (ST_INDIRECT(ab) || FStack.size() >= kScMaxStackCells) goto undo;
        if (!IsPlainScalar(ab) && CopyMayPay(a)) goto undo;
        TScVariant* cell = NewCell(MM.get(), a->FType);
        if (cell == nullptr) goto undo;
        if (IsPlainScalar(ab)) {
          CopyScalar(cell, a, ab);
        } else {
          const uint8_t err = SetVariantValue(MM.get(), cell, a);
          if (err != ErNoError) {
            DisposeVariant(MM.get(), cell);
            ST_ERR(err);
          }
        }
        FStack.push_back(cell);
        ST_GO(s->NextStep);
      }

      ST_CASE(soPushVar) {
        ST_CELL(s->A, a);
        if (a->FType->BaseType == btPointer || FStack.size() >= kScMaxStackCells) goto undo;
        ++a->RefCount;
        FStack.push_back(a);
        ST_GO(s->NextStep);
      }

      ST_CASE(soPushType) {
        if (FStack.size() >= kScMaxStackCells) goto undo;
        TScVariant* cell;
        if (IsPlainScalar(s->T->BaseType)) {
          ST_TAKE_CELL(cell);
          if (cell == nullptr) goto undo;
          cell->FType = s->T;
          cell->tRaw[0] = cell->tRaw[1] = cell->tRaw[2] = 0;
        } else {
          if (MakeWork(s->T) > kScFreeWork) goto undo;
          cell = NewCell(MM.get(), s->T);
          if (cell == nullptr) goto undo;
        }
        FStack.push_back(cell);
        ST_GO(s->NextStep);
      }

      ST_CASE(soPop) {
        if (!ST_POPS_OK(1)) goto undo;
        ST_RELEASE(FStack.back());
        FStack.pop_back();
        ST_GO(s->NextStep);
      }

      ST_CASE(soCall) {
        if (!FProcs[s->Target].ExternalProc &&
            (FCallDepth >= kScMaxCallDepth || FStack.size() >= kScMaxStackCells))
          goto undo;
      }
      call:
        callee = &FProcs[s->Target];
      callee_call: {
        // The call ending step s: its instruction ends where step Next starts.
        const uint32_t after = s->NextStep->Pos;
        if (callee->ExternalProc) {
          FCurrentPosition = after;
          FBudget = static_cast<uint64_t>(budget);
          const bool ok = callee->ProcPtr != nullptr && callee->ProcPtr(this, callee, FGlobalVars, FStack);
          // What the procedure charged to the budget for its work.
          budget = static_cast<int64_t>(FBudget);
          if (!ok) CMD_Err(erCouldNotCallProc);
          if (FStatus != isRunning) return;
          if (FOnRunLine != nullptr) {
            Bytes = true;
            return;
          }
          ST_GO(s->NextStep);
        }
        TScVariant* ra;
        ST_TAKE_CELL(ra);
        if (ra == nullptr) {
          // Only when the pool is exhausted; let the byte loop report it.
          if (s->Op == soCall) goto undo;
          FCurrentPosition = steps[s->Next - 1].Pos;
          FBudget = static_cast<uint64_t>(budget + 1);
          RunBytes(brSingle);
          return;
        }
        ra->FType = &FReturnAddressType;
        ra->treturnaddress = TReturnAddressValue{FCurrProc, after, FCurrStackBase, s->Next};
        FStack.push_back(ra);
        FCurrStackBase = static_cast<uint32_t>(FStack.size() - 1);
        FCurrProc = callee;
        ++FCallDepth;
        FCurrentPosition = 0;
        TDecodedBlock* blk = callee->Block != nullptr ? callee->Block : BlockFor(callee, true);
        if (blk == nullptr) {
          FBudget = static_cast<uint64_t>(budget);
          return;  // the byte loop runs it until it is worth decoding
        }
        steps = blk->Steps.data();
        ST_NEXT(0);
      }

      ST_CASE(soReturn) {
        const uint32_t base = FCurrStackBase;
        if (ST_PLACE(base) >= ST_END()) {
          // The main block's end (its base kNone).
          FCurrentPosition = s->End;
          FStatus = isLoaded;
          FBudget = static_cast<uint64_t>(budget);
          return;
        }
        TScVariant* ra = FStack.data()[base];
        if (ra->FType != &FReturnAddressType) goto undo;
        const uintptr_t above = ST_PLACE(base + 1);
        while (above < ST_END()) {
          ST_RELEASE(FStack.back());
          FStack.pop_back();
        }
        FStack.pop_back();
        // The caller's state, read field by field (a copy of the whole value
        // costs more) before the cell is released.
        FCurrProc = ra->treturnaddress.ProcNo;
        const uint32_t pos = ra->treturnaddress.Position;
        FCurrentPosition = pos;
        FCurrStackBase = ra->treturnaddress.StackBase;
        uint32_t ip = ra->treturnaddress.Step;
        // A return address owns nothing: unless a script pushed it by reference,
        // it is free for the next call.
        if (ra->RefCount == 0 && FSpareCount < kSpareCells) FSpare[FSpareCount++] = ra;
        else ST_RELEASE(ra);
        if (FCurrProc == nullptr) {
          FStatus = isPaused;  // back to RunProc
          FBudget = static_cast<uint64_t>(budget);
          return;
        }
        if (FCallDepth > 0) --FCallDepth;
        TDecodedBlock* blk = FCurrProc->Block;
        if (blk == nullptr) {
          FBudget = static_cast<uint64_t>(budget);
          return;
        }
        steps = blk->Steps.data();
        // The step the return address names when it is one of this block's
        // (a call the byte loop made names none: kNone), else the step at the
        // position. Checked as the stack's slots are.
        if (reinterpret_cast<uintptr_t>(steps) + static_cast<uintptr_t>(ip) * sizeof(TStep) >=
                reinterpret_cast<uintptr_t>(std::to_address(blk->Steps.end())) ||
            steps[ip].Pos != pos) {
          ip = blk->StepAt(pos);
          if (ip == kNone) {
            FBudget = static_cast<uint64_t>(budget);
            Bytes = true;
            return;
          }
        }
        ST_NEXT(ip);
      }

      ST_CASE(soGoto) { ST_NEXT(s->Target); }

      ST_CASE(soJumpIf) {
        ST_CELL(s->A, a);
        if (!IsSmallInt(a->FType->BaseType)) goto undo;
        if ((SmallIntValue(a) != 0) == (s->Sub2 != 0)) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soJumpOnFlag) {
        if (FJumpFlag) ST_NEXT(s->Target);
        ST_GO(s->NextStep);
      }

      ST_CASE(soSetFlag) {
        ST_CELL(s->A, a);
        if (!IsSmallInt(a->FType->BaseType)) goto undo;
        FJumpFlag = s->Sub2 == 0 ? SmallIntValue(a) != 0 : SmallIntValue(a) == 0;
        ST_GO(s->NextStep);
      }
  }

poor:
  // The budget cannot pay the whole step.
undo:
  // The step has changed nothing: give back what it paid.
  budget += s->Count;
  // The step's first instruction, by the byte loop.
  FBudget = static_cast<uint64_t>(budget);
  FCurrentPosition = s->Pos;
  {
    TScProcRec* const proc = FCurrProc;
    const uint32_t base = FCurrStackBase;
    const uint32_t ip = static_cast<uint32_t>(s - steps);
    RunBytes(brSingle);
    budget = static_cast<int64_t>(FBudget);
    if (FStatus != isRunning) return;
    if (FOnRunLine != nullptr) {
      Bytes = true;
      return;
    }
    if (FCurrProc == proc && ip + 1 < proc->Block->Steps.size() && FCurrentPosition == steps[ip + 1].Pos &&
        FCurrStackBase == base)
      ST_NEXT(ip + 1);
    // The instruction went elsewhere: a jump, a call or a return.
    TDecodedBlock* blk = BlockFor(FCurrProc, FCurrProc != proc);
    if (blk == nullptr) return;
    const uint32_t to = blk->StepAt(FCurrentPosition);
    if (to == kNone) {
      Bytes = true;
      return;
    }
    steps = blk->Steps.data();
    ST_NEXT(to);
  }
}
