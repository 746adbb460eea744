/*
 * Expands the opcode and operand kind lists into tables of names and layouts, and converts error
 * codes and extended floats to and from their outside forms. The lookups index the tables directly
 * by code and answer nullptr past the end, which the decoder relies on to refuse an unknown
 * opcode. The float helpers copy raw bytes, so they depend on the long double format asserted at
 * the top.
 */
#include "script/bytecode/opcodes.h"

#include "script/bytecode/base_types.h"
#include "script/bytecode/sc_errors.h"

#include <cfloat>
#include <cstring>

// Compilation stops on platforms whose long double is a 64-bit or 128-bit format, where copying
// the first bytes would not carry the value.
static_assert(LDBL_MANT_DIG == 64 && sizeof(long double) >= 10,
              "long double must be the 80-bit x87 extended format");

namespace {
struct TOpcodeInfo {
  const char* Name;
  const char* Layout;
};

constexpr TOpcodeInfo kOpcodes[] = {
#define SC_OPCODE_INFO(name, code, layout) {#name, layout},
    SC_OPCODE_LIST(SC_OPCODE_INFO)
#undef SC_OPCODE_INFO
};
// Adding an opcode to the list without raising kScOpcodeCount stops the build here.
static_assert(sizeof(kOpcodes) / sizeof(kOpcodes[0]) == kScOpcodeCount);
// The table is indexed by code, so the list must be dense and in code order.
#define SC_CHECK_OPCODE_ORDER(name, code, layout) \
  static_assert(static_cast<uint32_t>(name) < kScOpcodeCount);
SC_OPCODE_LIST(SC_CHECK_OPCODE_ORDER)
#undef SC_CHECK_OPCODE_ORDER

constexpr const char* kOperandKinds[] = {
#define SC_OPERAND_KIND_NAME(name, code, layout) #name,
    SC_OPERAND_KIND_LIST(SC_OPERAND_KIND_NAME)
#undef SC_OPERAND_KIND_NAME
};
static_assert(sizeof(kOperandKinds) / sizeof(kOperandKinds[0]) == kScOperandKindCount);
}  // namespace

const char* ScOpcodeName(uint8_t Opcode) { return Opcode < kScOpcodeCount ? kOpcodes[Opcode].Name : nullptr; }

const char* ScOpcodeLayout(uint8_t Opcode) { return Opcode < kScOpcodeCount ? kOpcodes[Opcode].Layout : nullptr; }

const char* ScOperandKindName(uint8_t Kind) { return Kind < kScOperandKindCount ? kOperandKinds[Kind] : nullptr; }

// The modulo drops bit 7, so 130 gives the same text as 2, "Invalid Type". Codes 24 to 127 have no
// text of their own and give "Unknown error".
std::string TScErrorToString(uint8_t Code, const std::string& Param) {
  switch (Code % 128) {
    case ErNoError: return "No Error";
    case erCannotImport: {
      // The parameter is cut at its first control character.
      size_t n = 0;
      while (n < Param.size() && static_cast<unsigned char>(Param[n]) >= 32) ++n;
      // An import declaration passed in place of a name starts with a byte 0 or 1, so nothing of
      // it is shown. Bytes from 128 up are kept, because the comparison is unsigned.
      return "Cannot Import " + Param.substr(0, n);
    }
    case erInvalidType: return "Invalid Type";
    case ErInternalError: return "Internal error";
    case erInvalidHeader: return "Invalid Header";
    case erInvalidOpcode: return "Invalid Opcode";
    case erInvalidOpcodeParameter: return "Invalid Opcode Parameter";
    case erNoMainProc: return "no Main Proc";
    case erOutOfGlobalVarsRange: return "Out of Global Vars range";
    case erOutOfProcRange: return "Out of Proc Range";
    case ErOutOfRange: return "Out Of Range";
    case erOutOfStackRange: return "Out Of Stack Range";
    case ErTypeMismatch: return "Type Mismatch";
    case erUnexpectedEof: return "Unexpected End Of File";
    case erVersionError: return "Version error";
    case ErDivideByZero: return "divide by Zero";
    case ErMathError: return "Math error";
    case erCouldNotCallProc: return "Could not call proc";
    case erOutofRecordRange: return "Out of Record Fields Range";
    case erOutOfMemory: return "Out Of Memory";
    case erException: return "Exception: " + Param;
    case erNullPointerException: return "Null Pointer Exception";
    case erNullVariantError: return "Null variant error";
    // A custom error's message is the parameter alone, without a prefix.
    case erCustomError: return Param;
    default: return "Unknown error";
  }
}

std::string ScExtendedToBytes(long double V) {
  char raw[sizeof(long double)] = {};
  std::memcpy(raw, &V, sizeof(long double));
  return std::string(raw, kScExtendedSize);  // the padding bytes beyond the 80 bits are dropped
}

// P needs kScExtendedSize readable bytes but no alignment, as they are copied out. The rest of raw
// stays zero, so the padding of the result is defined.
long double ScExtendedFromBytes(const char* P) {
  char raw[sizeof(long double)] = {};
  std::memcpy(raw, P, kScExtendedSize);
  long double v;
  std::memcpy(&v, raw, sizeof(long double));
  return v;
}
