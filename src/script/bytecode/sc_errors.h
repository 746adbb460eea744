#pragma once
// Run-time error codes of the script virtual machine; the container reader
// reports its failures with the same codes.
#include <cstdint>
#include <string>

enum TScError : uint8_t {
  ErNoError = 0,
  erCannotImport = 1,
  erInvalidType = 2,
  ErInternalError = 3,
  erInvalidHeader = 4,
  erInvalidOpcode = 5,
  erInvalidOpcodeParameter = 6,
  erNoMainProc = 7,
  erOutOfGlobalVarsRange = 8,
  erOutOfProcRange = 9,
  ErOutOfRange = 10,
  erOutOfStackRange = 11,
  ErTypeMismatch = 12,
  erUnexpectedEof = 13,
  erVersionError = 14,  // never raised: a wrong build number is erInvalidHeader
  ErDivideByZero = 15,
  ErMathError = 16,
  erCouldNotCallProc = 17,
  erOutofRecordRange = 18,
  erOutOfMemory = 19,
  erException = 20,
  erNullPointerException = 21,
  erNullVariantError = 22,
  erCustomError = 23,
};

// Text of an error code (taken modulo 128) with its parameter text.
std::string TScErrorToString(uint8_t Code, const std::string& Param);
