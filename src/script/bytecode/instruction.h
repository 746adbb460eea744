#pragma once
// Writing and decoding single instructions of the script bytecode (encoding in
// opcodes.h). The compiler's code emission appends through the writers; the
// decoder serves the disassembler and tools. Both are bounds-checked against the
// block they work on.
#include <cstdint>
#include <string>

// Little-endian appenders.
void ScWriteU8(std::string& Code, uint8_t V);
void ScWriteU32(std::string& Code, uint32_t V);
void ScWriteI32(std::string& Code, int32_t V);

// Operand writers: kind byte, u32 parameter, kind-specific bytes.
void ScWriteOperandVariable(std::string& Code, uint32_t Address);
// Value holds the constant's bytes as they go into the container: 1, 2, 4, 8 or 10
// bytes for a fixed-width base type, the characters for String and PChar (this
// function then writes the u32 length in front of them).
void ScWriteOperandConstant(std::string& Code, uint32_t TypeNo, uint8_t BaseType, const std::string& Value);
void ScWriteOperandElement(std::string& Code, uint32_t Address, uint32_t ElementNo);
void ScWriteOperandElementByVar(std::string& Code, uint32_t Address, uint32_t IndexAddress);

// One decoded operand.
struct TScOperand {
  uint8_t Kind = 0;
  uint32_t Param = 0;      // address, or the type number of a constant
  uint32_t Extra = 0;      // element number or index variable address
  std::string Value;       // a constant's value bytes (without a text's length prefix)
};

// One decoded instruction.
struct TScInstruction {
  uint8_t Opcode = 0;
  uint32_t Size = 0;          // bytes from the opcode to the end of the instruction
  uint8_t SubCode = 0;        // 'b' of the layout
  uint32_t Numbers[2] = {};   // 'u' of the layout, in order
  int32_t JumpOffset = 0;     // 'i' of the layout
  TScOperand Operands[3];     // 'o' of the layout, in order
  uint32_t OperandCount = 0;
};

// Decodes the instruction at Pos of Code. BaseTypes[0..TypeCount) gives the base
// type of each type number of the container, for the width of constants. False
// for an invalid opcode or operand kind, a constant type without an inline form or
// beyond TypeCount, or an instruction that runs past the end of Code.
bool ScDecodeInstruction(const std::string& Code, uint32_t Pos, const uint8_t* BaseTypes, uint32_t TypeCount,
                         TScInstruction& Out);

// One line per instruction: "offset: opName operands"; stops with a line
// "offset: invalid" at the first byte it cannot decode.
std::string ScDisassemble(const std::string& Code, const uint8_t* BaseTypes, uint32_t TypeCount);
