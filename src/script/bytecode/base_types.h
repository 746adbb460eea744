#pragma once
// Base type codes shared by the compiler, the bytecode and the virtual machine.
// Codes 0 to 17 are machine types (they appear in containers and run-time values);
// codes from 128 up exist only inside the compiler and are mapped to a machine
// type when types are written out.
#include <cstdint>
#include <string>

enum TScBaseType : uint8_t {
  btReturnAddress = 0,    // procedure, position, frame base (never in a container)
  btU8 = 1,               // unsigned 8-bit; also Boolean and Char
  btS8 = 2,
  btU16 = 3,
  btS16 = 4,
  btU32 = 5,              // also enumerations and procedure variables
  btS32 = 6,
  btSingle = 7,
  btDouble = 8,
  btExtended = 9,         // 80-bit x87 extended, 10 bytes in a container
  btString = 10,          // 8-bit string
  btRecord = 11,
  btArray = 12,           // dynamic array, initially empty
  btPointer = 13,         // machine only
  btPChar = 14,           // machine only: the compiler's STRING with Ext = 1
  btResourcePointer = 15, // machine only
  btVariant = 16,
  btS64 = 17,
  // Compiler only:
  btClass = 128,          // never produced: the host declares no classes
  btEnum = 129,           // written out as btU32
  btProc = 130,           // procedural type, written out as btU32
  btChar = 254,           // written out as btU8
  btTypeCopy = 255,       // alias of another type, never written out
};

// Highest machine base type code.
constexpr uint8_t kScLastMachineBaseType = btS64;

// Width of an inline constant of a machine base type in a container or a
// compiler constant value: 1, 2, 4, 8 or 10 bytes; 0 for String and PChar (a u32
// length and the bytes follow); -1 for a type that has no inline form.
inline int ScInlineConstantWidth(uint8_t BaseType) {
  switch (BaseType) {
    case btU8: case btS8: return 1;
    case btU16: case btS16: return 2;
    case btU32: case btS32: case btSingle: return 4;
    case btDouble: case btS64: return 8;
    case btExtended: return 10;
    case btString: case btPChar: return 0;
    default: return -1;
  }
}

// Predicates over base codes (compiler numbering).
inline bool IsIntType(uint8_t B) { return (B >= btU8 && B <= btS32) || B == btS64; }
inline bool IsRealType(uint8_t B) { return B >= btSingle && B <= btExtended; }
inline bool IsIntRealType(uint8_t B) { return (B >= btU8 && B <= btExtended) || B == btS64; }

// Extended values are 10 bytes wherever they are stored (containers, constant
// values): the 80-bit x87 format, little-endian, which is long double here.
constexpr int kScExtendedSize = 10;
std::string ScExtendedToBytes(long double V);
// Reads 10 bytes at P.
long double ScExtendedFromBytes(const char* P);
