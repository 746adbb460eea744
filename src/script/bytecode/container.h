#pragma once
// The bytecode container of one compiled script: a byte string holding the
// script's types, its procedures (its own and the host and library procedures it
// calls), its global variables and the instruction blocks of its procedures.
// Containers never leave memory; the compiler writes one after a successful
// compile and the VM reads it back before every run.
//
// Layout (little-endian, no alignment, nothing between the sections):
//   header (28 bytes): u32 magic "SCRB", u32 build (16; 12..16 read), u32 type
//     count, u32 procedure count, u32 variable count, u32 main procedure
//     (0xFFFFFFFF: none), u32 reserved (0);
//   types: u8 kind (base type in bits 0..6, bit 7: an export name follows);
//     a record adds u32 field count (>= 1) and one u32 type number per field; an
//     array adds u32 element type number (an earlier type); with bit 7, u32
//     length and the export name;
//   procedures: u8 flags (bit 0 host, bit 1 exported / import declaration);
//     script: u32 absolute offset and u32 length of its block, with bit 1 u32 +
//     export name and u32 + export declaration; host: u8 + name, with flags 3
//     u32 + import declaration;
//   variables: u32 type number, u8 flags, with bit 0 u32 + export name;
//   code: the blocks of the script procedures in table order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint32_t kScMagic = 0x42524353u;  // the bytes "SCRB"
constexpr uint32_t kScBuildNumber = 16;
constexpr uint32_t kScMinBuildNumber = 12;
constexpr uint32_t kScHeaderSize = 28;
constexpr uint32_t kScNoMainProc = 0xFFFFFFFFu;
// Export texts longer than this are refused by the reader.
constexpr uint32_t kScMaxExportTextLength = 0x40000000u;
// Reader limits against damaged containers: flattened record fields over all
// types, and value cells the global variables would need (error erOutOfMemory).
constexpr uint32_t kScMaxFlatFields = 1u << 20;
constexpr uint32_t kScMaxGlobalCells = 1u << 20;

// Procedure flags.
constexpr uint8_t kScProcHost = 1;      // host or library procedure
constexpr uint8_t kScProcExported = 2;  // script: exported; host: an import declaration follows

struct TScContainerType {
  uint8_t BaseType = 0;             // machine base type code (TScBaseType)
  bool Exported = false;            // bit 7 of the kind byte
  std::string ExportName;
  std::vector<uint32_t> Fields;     // record: the field type numbers as declared
  uint32_t ElementType = 0;         // array: element type number
  // Filled by the reader for a record: the leaf field types, nested records
  // replaced in place by their own flattened fields. Element numbers of records
  // in instructions count these.
  std::vector<uint32_t> FlatFields;
};

struct TScContainerProc {
  uint8_t Flags = 0;  // kScProcHost, kScProcExported
  // Host: the name (at most 255 bytes). Script: the export name (with kScProcExported).
  std::string Name;
  // Host with flags 3: the import declaration (one byte for "returns a result",
  // then 1 per var parameter and 0 per value parameter). Script with
  // kScProcExported: the export declaration (empty when exported by name only).
  std::string Decl;
  std::string Code;  // script: the instruction block
  bool IsHost() const { return (Flags & kScProcHost) != 0; }
};

struct TScContainerVar {
  uint32_t Type = 0;
  uint8_t Flags = 0;  // bit 0: an export name follows
  std::string ExportName;
};

struct TScContainer {
  std::vector<TScContainerType> Types;
  std::vector<TScContainerProc> Procs;
  std::vector<TScContainerVar> Vars;
  uint32_t MainProc = kScNoMainProc;
};

// Writes C byte for byte. Blocks are appended after the variable table in
// procedure order and their offset and length patched into their entries.
// A host name longer than 255 bytes is cut to 255 (its length is one byte).
// ProcEntryOffsets, when given, receives the offset of each procedure's entry.
std::string ScWriteContainer(const TScContainer& C, std::vector<uint32_t>* ProcEntryOffsets = nullptr);

// The first problem the reader found.
struct TScLoadError {
  uint8_t Code = 0;     // TScError
  std::string Param;    // erCannotImport: the name, or the import declaration when the name is empty
  uint32_t Offset = 0;  // container offset where the problem was found (diagnostics only)
};

// Binds host procedure ProcNo while the container is read; false refuses the
// container with erCannotImport. An empty function accepts every procedure.
using TScBindProc = std::function<bool(uint32_t ProcNo, const TScContainerProc& P)>;

// Reads and checks a container. Every count, length, offset and type number is
// checked against the container's size and its tables before anything is
// allocated or indexed. True when the whole container passed every check; false
// with the first problem in Err (codes erCannotImport, erInvalidType,
// erInvalidHeader, erNoMainProc, ErTypeMismatch for an array element type that is
// not an earlier type, erUnexpectedEof, erOutOfMemory), Out then being empty.
bool ScReadContainer(const std::string& Data, TScContainer& Out, TScLoadError& Err, const TScBindProc& Bind = {});
