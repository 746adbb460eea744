#pragma once
// A small assembler for the virtual machine's tests and benchmark: builds
// instruction blocks with the bytecode writers (with forward labels for jumps)
// and containers with ScWriteContainer.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "script/bytecode/base_types.h"
#include "script/bytecode/container.h"
#include "script/bytecode/instruction.h"
#include "script/bytecode/opcodes.h"

namespace scasm {

// Variable addresses.
inline uint32_t Glob(uint32_t No) { return No; }
// Stack slot relative to the frame base: 1, 2, ... the procedure's own cells;
// -1, -2, ... what the caller pushed (a function's result at -1, then its
// parameters; a procedure's first parameter at -1).
inline uint32_t Loc(int32_t K) { return kScFrameBaseAddress + static_cast<uint32_t>(K); }

struct Op {
  uint8_t Kind = okVariable;
  uint32_t Param = 0;
  uint32_t Extra = 0;
  uint8_t Base = 0;    // constants: the base type of Param's type
  std::string Value;   // constants: the inline bytes (text without its length)
};

inline Op V(uint32_t Address) { return Op{okVariable, Address, 0, 0, {}}; }
inline Op El(uint32_t Address, uint32_t Element) { return Op{okElement, Address, Element, 0, {}}; }
inline Op ElVar(uint32_t Address, uint32_t IndexAddress) { return Op{okElementByVar, Address, IndexAddress, 0, {}}; }

template <class T>
std::string RawBytes(T v, int Width = sizeof(T)) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));
  return s.substr(0, Width);
}
// Integer constant of TypeNo whose base type is Base (width from the base type).
inline Op K(uint32_t TypeNo, uint8_t Base, int64_t Value) {
  return Op{okConstant, TypeNo, 0, Base, RawBytes<int64_t>(Value, ScInlineConstantWidth(Base))};
}
inline Op KSingle(uint32_t TypeNo, float Value) { return Op{okConstant, TypeNo, 0, btSingle, RawBytes(Value)}; }
inline Op KDouble(uint32_t TypeNo, double Value) { return Op{okConstant, TypeNo, 0, btDouble, RawBytes(Value)}; }
inline Op KExtended(uint32_t TypeNo, long double Value) {
  return Op{okConstant, TypeNo, 0, btExtended, ScExtendedToBytes(Value)};
}
inline Op KStr(uint32_t TypeNo, const std::string& Text) { return Op{okConstant, TypeNo, 0, btString, Text}; }

class Code {
 public:
  using Label = int;

  Label NewLabel() {
    labels_.push_back(-1);
    return static_cast<Label>(labels_.size() - 1);
  }
  Code& Bind(Label L) {
    labels_[L] = static_cast<int64_t>(s_.size());
    return *this;
  }
  uint32_t Size() const { return static_cast<uint32_t>(s_.size()); }

  Code& Assign(const Op& D, const Op& S) { return U8(opAssign).O(D).O(S); }
  Code& Calc(uint8_t Operator, const Op& D, const Op& S) { return U8(opCalculate).U8(Operator).O(D).O(S); }
  Code& Push(const Op& A) { return U8(opPush).O(A); }
  Code& PushVar(const Op& A) { return U8(opPushVar).O(A); }
  Code& Pop() { return U8(opPop); }
  Code& Call(uint32_t ProcNo) { return U8(opCall).U32(ProcNo); }
  Code& Goto(Label L) { return U8(opGoto).Jump(L); }
  Code& JumpIfTrue(Label L, const Op& Cond) { return U8(opJumpIfTrue).Jump(L, &Cond); }
  Code& JumpIfFalse(Label L, const Op& Cond) { return U8(opJumpIfFalse).Jump(L, &Cond); }
  Code& Ret() { return U8(opReturn); }
  Code& SetStackType(uint32_t TypeNo, uint32_t Offset) { return U8(opSetStackType).U32(TypeNo).U32(Offset); }
  Code& PushType(uint32_t TypeNo) { return U8(opPushType).U32(TypeNo); }
  Code& Compare(uint8_t Cmp, const Op& D, const Op& L, const Op& R) { return U8(opCompare).U8(Cmp).O(D).O(L).O(R); }
  Code& CallVar(const Op& A) { return U8(opCallVar).O(A); }
  Code& SetPointer(const Op& P, const Op& Target) { return U8(opSetPointer).O(P).O(Target); }
  Code& Not(const Op& A) { return U8(opBooleanNot).O(A); }
  Code& Negate(const Op& A) { return U8(opNegate).O(A); }
  Code& SetFlag(const Op& A, uint8_t Mode) { return U8(opSetFlag).O(A).U8(Mode); }
  Code& JumpOnFlag(Label L) { return U8(opJumpOnFlag).Jump(L); }

  Code& U8(uint8_t v) {
    ScWriteU8(s_, v);
    return *this;
  }
  Code& U32(uint32_t v) {
    ScWriteU32(s_, v);
    return *this;
  }
  Code& Raw(const std::string& bytes) {
    s_ += bytes;
    return *this;
  }
  Code& O(const Op& A) {
    switch (A.Kind) {
      case okVariable: ScWriteOperandVariable(s_, A.Param); break;
      case okConstant: ScWriteOperandConstant(s_, A.Param, A.Base, A.Value); break;
      case okElement: ScWriteOperandElement(s_, A.Param, A.Extra); break;
      default: ScWriteOperandElementByVar(s_, A.Param, A.Extra); break;
    }
    return *this;
  }

  // The block with every jump offset patched (relative to the end of its instruction).
  std::string Bytes() const {
    std::string out = s_;
    for (const Fixup& f : fixups_) {
      int32_t offset = static_cast<int32_t>(labels_[f.label] - static_cast<int64_t>(f.end));
      uint32_t u = static_cast<uint32_t>(offset);
      for (int i = 0; i < 4; ++i) out[f.at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return out;
  }

 private:
  struct Fixup {
    size_t at;
    size_t end;
    Label label;
  };
  Code& Jump(Label L, const Op* Cond = nullptr) {
    size_t at = s_.size();
    ScWriteI32(s_, 0);
    if (Cond != nullptr) O(*Cond);
    fixups_.push_back(Fixup{at, s_.size(), L});
    return *this;
  }

  std::string s_;
  std::vector<int64_t> labels_;
  std::vector<Fixup> fixups_;
};

// Builds a container table by table.
class Container {
 public:
  uint32_t Type(uint8_t Base, const std::string& ExportName = {}) {
    TScContainerType t;
    t.BaseType = Base;
    t.Exported = !ExportName.empty();
    t.ExportName = ExportName;
    c_.Types.push_back(t);
    return static_cast<uint32_t>(c_.Types.size() - 1);
  }
  uint32_t Record(const std::vector<uint32_t>& Fields) {
    TScContainerType t;
    t.BaseType = btRecord;
    t.Fields = Fields;
    c_.Types.push_back(t);
    return static_cast<uint32_t>(c_.Types.size() - 1);
  }
  uint32_t Array(uint32_t Element) {
    TScContainerType t;
    t.BaseType = btArray;
    t.ElementType = Element;
    c_.Types.push_back(t);
    return static_cast<uint32_t>(c_.Types.size() - 1);
  }
  // A script procedure, exported under Name when it is not empty.
  uint32_t Proc(const Code& Block, const std::string& Name = {}) { return Proc(Block.Bytes(), Name); }
  uint32_t Proc(const std::string& Block, const std::string& Name = {}) {
    TScContainerProc p;
    p.Flags = Name.empty() ? 0 : kScProcExported;
    p.Name = Name;
    p.Code = Block;
    c_.Procs.push_back(p);
    return static_cast<uint32_t>(c_.Procs.size() - 1);
  }
  // A script procedure slot to be filled later (for procedures that call each other).
  void SetProc(uint32_t No, const Code& Block) { c_.Procs[No].Code = Block.Bytes(); }
  // The main block.
  uint32_t Main(const Code& Block) { return Main(Block.Bytes()); }
  uint32_t Main(const std::string& Block) {
    uint32_t no = Proc(Block, "!MAIN");
    c_.MainProc = no;
    return no;
  }
  // A host procedure with its import declaration (flags 3), or a library one (flags 1).
  uint32_t Host(const std::string& Name, const std::string& Decl = {}) {
    TScContainerProc p;
    p.Flags = Decl.empty() ? kScProcHost : (kScProcHost | kScProcExported);
    p.Name = Name;
    p.Decl = Decl;
    c_.Procs.push_back(p);
    return static_cast<uint32_t>(c_.Procs.size() - 1);
  }
  uint32_t Var(uint32_t TypeNo, const std::string& ExportName = {}) {
    TScContainerVar v;
    v.Type = TypeNo;
    v.Flags = ExportName.empty() ? 0 : 1;
    v.ExportName = ExportName;
    c_.Vars.push_back(v);
    return static_cast<uint32_t>(c_.Vars.size() - 1);
  }
  std::string Build() const { return ScWriteContainer(c_); }
  TScContainer& Raw() { return c_; }

 private:
  TScContainer c_;
};

// A hand-made main block whose loop jumps into the middle of an instruction:
// the text of an assignment that never runs holds a whole comparison f := (s =
// K), K a text constant of Length characters that ends where the assignment
// ends, and the loop runs that comparison (s is empty: the comparison itself
// reads nothing) and counts its rounds in n, Rounds times (0: for ever).
inline std::string MiddleReadContainer(uint32_t Length, int32_t Rounds) {
  Container k;
  const uint32_t tInt = k.Type(btS32);
  const uint32_t tStr = k.Type(btString);
  const uint32_t n = k.Var(tInt);
  const uint32_t s = k.Var(tStr);
  const uint32_t f = k.Var(tInt);
  const uint32_t u = k.Var(tStr);
  Code hidden;
  hidden.Compare(scEqual, V(f), V(s), KStr(tStr, std::string(Length, 'k')));
  Code code;
  const Code::Label middle = code.NewLabel();
  code.Assign(V(f), K(tInt, btS32, 7));
  code.Goto(middle);
  code.U8(opAssign).O(V(u)).U8(okConstant).U32(tStr).U32(hidden.Size());
  code.Bind(middle).Raw(hidden.Bytes());
  code.Calc(scAdd, V(n), K(tInt, btS32, 1));
  if (Rounds > 0) {
    code.Compare(scLess, V(f), V(n), K(tInt, btS32, Rounds));
    code.JumpIfTrue(middle, V(f));
  } else {
    code.Goto(middle);
  }
  code.Ret();
  k.Main(code);
  return k.Build();
}

}  // namespace scasm
