/*
 * Appends little-endian numbers and operands to a code string, and turns such bytes back into
 * structures and text. Decoding is driven by the opcode's layout string: each letter makes a
 * bounds-checked cursor read one field, and the bytes consumed give the instruction's size. The
 * disassembler steps through a block by that size, so it must start on an instruction boundary. A
 * change to an operand's encoding has to be made in both its writer and DecodeOperand.
 */
#include "script/bytecode/instruction.h"

#include "script/bytecode/base_types.h"
#include "script/bytecode/opcodes.h"

void ScWriteU8(std::string& Code, uint8_t V) { Code.push_back(static_cast<char>(V)); }

// Lowest byte first whatever the host's byte order: 0x60000001 is appended as 01 00 00 60.
void ScWriteU32(std::string& Code, uint32_t V) {
  for (int i = 0; i < 4; ++i) Code.push_back(static_cast<char>((V >> (8 * i)) & 0xFF));
}

void ScWriteI32(std::string& Code, int32_t V) { ScWriteU32(Code, static_cast<uint32_t>(V)); }

void ScWriteOperandVariable(std::string& Code, uint32_t Address) {
  ScWriteU8(Code, okVariable);
  ScWriteU32(Code, Address);
}

// BaseType must be the base type of TypeNo, because the decoder derives the width from the type
// number alone. Value of a fixed-width type must already have exactly that width, as no length is
// stored for it.
void ScWriteOperandConstant(std::string& Code, uint32_t TypeNo, uint8_t BaseType, const std::string& Value) {
  ScWriteU8(Code, okConstant);
  ScWriteU32(Code, TypeNo);
  if (ScInlineConstantWidth(BaseType) == 0) ScWriteU32(Code, static_cast<uint32_t>(Value.size()));
  Code += Value;
}

void ScWriteOperandElement(std::string& Code, uint32_t Address, uint32_t ElementNo) {
  ScWriteU8(Code, okElement);
  ScWriteU32(Code, Address);
  ScWriteU32(Code, ElementNo);
}

void ScWriteOperandElementByVar(std::string& Code, uint32_t Address, uint32_t IndexAddress) {
  ScWriteU8(Code, okElementByVar);
  ScWriteU32(Code, Address);
  ScWriteU32(Code, IndexAddress);
}

namespace {
// Reads forward through a code string it refers to but does not copy, so the string must outlive
// it. A read that fails leaves the position unchanged.
class TCursor {
 public:
  TCursor(const std::string& code, uint32_t pos) : code_(code), pos_(pos) {}
  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<uint8_t>(code_[pos_++]);
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(code_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool Bytes(uint32_t n, std::string& out) {
    if (Left() < n) return false;
    out.assign(code_, pos_, n);
    pos_ += n;
    return true;
  }
  uint32_t Pos() const { return pos_; }

 private:
  // A start position beyond the end counts as nothing left; a plain subtraction would wrap to a
  // huge number and let reads pass.
  uint64_t Left() const { return pos_ <= code_.size() ? code_.size() - pos_ : 0; }
  const std::string& code_;
  uint32_t pos_;
};

// A text constant "AB" of type 3 is 01, 03 00 00 00, 02 00 00 00, 41 42, eleven bytes in all. The
// type number is checked before it indexes baseTypes.
bool DecodeOperand(TCursor& c, const uint8_t* baseTypes, uint32_t typeCount, TScOperand& o) {
  if (!c.U8(o.Kind) || !c.U32(o.Param)) return false;
  switch (o.Kind) {
    case okVariable:
      return true;
    case okElement:
    case okElementByVar:
      return c.U32(o.Extra);
    case okConstant: {
      if (o.Param >= typeCount) return false;
      int width = ScInlineConstantWidth(baseTypes[o.Param]);
      if (width < 0) return false;
      uint32_t n = static_cast<uint32_t>(width);
      // Width 0 marks a text, whose length is stored in front of its characters.
      if (width == 0 && !c.U32(n)) return false;
      return c.Bytes(n, o.Value);
    }
    default:
      return false;
  }
}
}  // namespace

// After a failure Out may hold the fields read so far, so use it only when the result is true.
bool ScDecodeInstruction(const std::string& Code, uint32_t Pos, const uint8_t* BaseTypes, uint32_t TypeCount,
                         TScInstruction& Out) {
  Out = TScInstruction{};
  TCursor c(Code, Pos);
  if (!c.U8(Out.Opcode)) return false;
  const char* layout = ScOpcodeLayout(Out.Opcode);
  if (layout == nullptr) return false;
  uint32_t numbers = 0;
  // No layout in the opcode list has more than two 'u' or three 'o', which is what Numbers and
  // Operands hold; a longer layout needs larger arrays.
  for (const char* l = layout; *l != 0; ++l) {
    switch (*l) {
      case 'b':
        if (!c.U8(Out.SubCode)) return false;
        break;
      case 'u':
        if (!c.U32(Out.Numbers[numbers++])) return false;
        break;
      case 'i': {
        uint32_t v;
        if (!c.U32(v)) return false;
        // Backward jumps are stored in two's complement: FB FF FF FF becomes -5, which makes a
        // five-byte opGoto jump to itself.
        Out.JumpOffset = static_cast<int32_t>(v);
        break;
      }
      case 'o':
        if (!DecodeOperand(c, BaseTypes, TypeCount, Out.Operands[Out.OperandCount++])) return false;
        break;
    }
  }
  Out.Size = c.Pos() - Pos;
  return true;
}

namespace {
std::string Hex(uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s = "$";
  for (int i = 7; i >= 0; --i) s.push_back(digits[(v >> (4 * i)) & 0xF]);
  return s;
}

std::string OperandText(const TScOperand& o) {
  switch (o.Kind) {
    case okVariable: return "[" + Hex(o.Param) + "]";
    case okElement: return "[" + Hex(o.Param) + "]." + std::to_string(o.Extra);
    case okElementByVar: return "[" + Hex(o.Param) + "].[" + Hex(o.Extra) + "]";
    // Constants end up here, since the decoder refuses unknown kinds; type 3 with bytes 41 42
    // prints as const(3:4142).
    default: {
      std::string bytes;
      for (unsigned char ch : o.Value) {
        static const char* digits = "0123456789ABCDEF";
        bytes.push_back(digits[ch >> 4]);
        bytes.push_back(digits[ch & 0xF]);
      }
      return "const(" + std::to_string(o.Param) + ":" + bytes + ")";
    }
  }
}
}  // namespace

std::string ScDisassemble(const std::string& Code, const uint8_t* BaseTypes, uint32_t TypeCount) {
  std::string out;
  uint32_t pos = 0;
  while (pos < Code.size()) {
    TScInstruction ins;
    out += std::to_string(pos) + ": ";
    if (!ScDecodeInstruction(Code, pos, BaseTypes, TypeCount, ins)) {
      out += "invalid\n";
      // Without a length field in the encoding, the start of the next instruction is unknown after
      // a failure.
      break;
    }
    out += ScOpcodeName(ins.Opcode);
    uint32_t numbers = 0, operands = 0;
    for (const char* l = ScOpcodeLayout(ins.Opcode); *l != 0; ++l) {
      out += ' ';
      switch (*l) {
        case 'b': out += std::to_string(ins.SubCode); break;
        case 'u': out += std::to_string(ins.Numbers[numbers++]); break;
        case 'i': out += std::to_string(ins.JumpOffset); break;
        case 'o': out += OperandText(ins.Operands[operands++]); break;
      }
    }
    out += '\n';
    // Size is at least 1 for a decoded instruction, so the loop always advances.
    pos += ins.Size;
  }
  return out;
}
