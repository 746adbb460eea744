#pragma once
// The instruction set of the script virtual machine, declared once.
//
// SC_OPCODE_LIST and SC_OPERAND_KIND_LIST are expanded wherever a list of
// opcodes or operand kinds is needed (the enum below, the name and layout tables,
// the VM's dispatch, the disassembler), so the compiler, the VM and the tools
// cannot drift apart.
//
// Encoding: one opcode byte, then the operands in the order the layout string
// gives, little-endian, no length field and no alignment. Layout letters:
//   b  u8 sub-code (calculation operator, comparison or flag mode)
//   u  u32 number (procedure number, type number, slot offset)
//   i  i32 jump offset, relative to the end of the whole instruction
//   o  operand: u8 kind, u32 parameter, then kind-specific bytes (SC_OPERAND_KIND_LIST)
#include <cstdint>

//        name             code  layout
#define SC_OPCODE_LIST(X)                                                                         \
  X(opAssign,        0,  "oo")   /* destination, source */                                      \
  X(opCalculate,     1,  "boo")  /* operator, destination, source: dest := dest op source */    \
  X(opPush,          2,  "o")    /* the operand's value is copied into a new stack cell */      \
  X(opPushVar,       3,  "o")    /* the variable itself is pushed, shared */                    \
  X(opPop,           4,  "")                                                                    \
  X(opCall,          5,  "u")    /* procedure number */                                         \
  X(opGoto,          6,  "i")                                                                   \
  X(opJumpIfTrue,    7,  "io")   /* offset, condition */                                        \
  X(opJumpIfFalse,   8,  "io")   /* offset, condition */                                        \
  X(opReturn,        9,  "")                                                                    \
  X(opSetStackType,  10, "uu")   /* type number, slot offset from the frame base */             \
  X(opPushType,      11, "u")    /* type number */                                              \
  X(opCompare,       12, "booo") /* comparison, destination, left, right */                     \
  X(opCallVar,       13, "o")    /* operand holding a procedure number */                       \
  X(opSetPointer,    14, "oo")   /* pointer, target */                                          \
  X(opBooleanNot,    15, "o")                                                                   \
  X(opNegate,        16, "o")                                                                   \
  X(opSetFlag,       17, "ob")   /* operand, mode (0: flag := operand <> 0; else operand = 0) */ \
  X(opJumpOnFlag,    18, "i")

enum TScOpcode : uint8_t {
#define SC_DECLARE_OPCODE(name, code, layout) name = code,
  SC_OPCODE_LIST(SC_DECLARE_OPCODE)
#undef SC_DECLARE_OPCODE
};

// Opcodes from kScOpcodeCount up are invalid.
constexpr uint32_t kScOpcodeCount = 19;

// Operand kinds; the layout gives what follows the kind byte and the u32 parameter
// ("v": the inline value of a constant, its width taken from the type's base type).
//        name              code layout  parameter
#define SC_OPERAND_KIND_LIST(X)                                                          \
  X(okVariable,       0,  "")   /* variable address */                                  \
  X(okConstant,       1,  "v")  /* type number, then the value inline */                \
  X(okElement,        2,  "u")  /* record/array address, then element number */         \
  X(okElementByVar,   3,  "u")  /* record/array address, then index variable address */

enum TScOperandKind : uint8_t {
#define SC_DECLARE_OPERAND_KIND(name, code, layout) name = code,
  SC_OPERAND_KIND_LIST(SC_DECLARE_OPERAND_KIND)
#undef SC_DECLARE_OPERAND_KIND
};

// Operand kinds from kScOperandKindCount up are invalid.
constexpr uint32_t kScOperandKindCount = 4;

// Operators of opCalculate.
enum TScCalcOperator : uint8_t {
  scAdd = 0,  // also string concatenation
  scSubtract = 1,
  scMultiply = 2,
  scDivide = 3,  // div and / alike
  scMod = 4,
  scShl = 5,
  scShr = 6,
  scAnd = 7,
  scOr = 8,
  scXor = 9,
};

// Comparisons of opCompare.
enum TScCompareOperator : uint8_t {
  scGreaterEqual = 0,
  scLessEqual = 1,
  scGreater = 2,
  scLess = 3,
  scNotEqual = 4,
  scEqual = 5,
};

// Variable addresses: below kScFirstStackAddress a global variable number; from it
// up a stack slot at frame base + (address - kScFrameBaseAddress), in 32-bit
// wrap-around arithmetic (0x60000000 is the return-address slot itself,
// 0x60000001 up the callee's locals and temporaries, 0x5FFFFFFF down the cells
// the caller pushed: a function's result, then the parameters).
constexpr uint32_t kScFirstStackAddress = 0x40000000u;
constexpr uint32_t kScFrameBaseAddress = 0x60000000u;

// Name of an opcode ("opAssign" ...), or nullptr for an invalid one.
const char* ScOpcodeName(uint8_t Opcode);
// Operand layout of an opcode (see above), or nullptr for an invalid one.
const char* ScOpcodeLayout(uint8_t Opcode);
// Name of an operand kind ("okVariable" ...), or nullptr for an invalid one.
const char* ScOperandKindName(uint8_t Kind);
