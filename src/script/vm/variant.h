#pragma once
// Value cells of the script virtual machine: the run-time type records, the cell
// TScVariant with its lifetime rules (creation, reference counting, release,
// re-typing), the conversions that assignment and arithmetic use, and the
// stack-slot accessors that library procedures read and write their parameters
// with. Cells come from the paged pool of cell_pool.h.
#include <cstdint>
#include <string>
#include <vector>

#include "script/bytecode/base_types.h"

struct TScTypeRec;
struct TScVariant;
struct TScProcRec;
class TScVariantMemoryManager;

using TScVariantList = std::vector<TScVariant*>;

// Longest text a script may build; a longer result stops the run with
// erOutOfMemory instead of exhausting memory.
constexpr uint32_t kScMaxStringLength = 16u * 1024u * 1024u;
// Most elements a script array may have; library procedures that size arrays
// refuse larger lengths with erOutOfMemory.
constexpr uint32_t kScMaxArrayLength = 1u << 20;

// One loaded type. Records and arrays point at their component types directly, so
// creating a cell never looks a type number up again.
struct TScTypeRec {
  uint8_t BaseType = 0;            // TScBaseType
  // Record: the flattened field types (leaf fields of nested records in place).
  std::vector<TScTypeRec*> Ext;
  // Array: the element type.
  TScTypeRec* ElementType = nullptr;
  // Record or array whose fields or elements are all plain numbers (set when
  // loaded): a value of it owns nothing beyond its cells.
  bool PlainItems = false;
  std::string ExportName;
  uint32_t ExportNameHash = 0;
};

// Where a return-address cell sends the run back to. ProcNo is null for a
// return into the host (RunProc). Step is the step loop's guess of the step at
// Position (checked before use; 0xFFFFFFFF for none).
struct TReturnAddressValue {
  TScProcRec* ProcNo;
  uint32_t Position;
  uint32_t StackBase;
  uint32_t Step;
};

// The elements of a record (always all its fields) or of a non-empty array.
struct TValueRecord {
  std::vector<TScVariant*> Items;
  uint32_t FieldCount() const { return static_cast<uint32_t>(Items.size()); }
};

// Modes of a ResourcePointer's release procedure.
enum TScVariantFreeMode : uint8_t {
  vrfFree = 0,       // the cell is being released: P is the cell, Dest null
  vrfDuplicate = 1,  // an assignment: P is the source, Dest the destination
};
using TScResourceFreeProc = void (*)(TScVariantFreeMode Mode, TScVariant* P, TScVariant* Dest);

// The value cell. FType null: a cell without type (a Variant's empty nested cell).
struct TScVariant {
  TScTypeRec* FType = nullptr;
  // Extra holders: pushing by reference and pointing at the cell add one each;
  // DisposeVariant drops one and frees the cell only at 0.
  uint32_t RefCount = 0;
  union {
    uint64_t tRaw[3];  // zeroes the whole value on creation
    uint8_t tu8;
    int8_t tS8;
    uint16_t tu16;
    int16_t ts16;
    uint32_t tu32;
    int32_t ts32;
    float tsingle;
    double tdouble;
    long double textended;
    int64_t ts64;
    TReturnAddressValue treturnaddress;
    TValueRecord* trecord;   // Record
    TValueRecord* tArray;    // Array: null while empty
    TScVariant* tPointer;    // Pointer: the referenced cell, or null
    TScVariant* tvariant;    // Variant: the nested cell (never null while the cell lives)
    struct {
      void* tResourceP1;
      void* tResourceP2;
      TScResourceFreeProc tResourceFreeProc;
    } res;
  };
  std::string tstring;  // String and PChar text

  TScVariant() : tRaw{0, 0, 0} {}
  uint8_t BaseType() const { return FType != nullptr ? FType->BaseType : 0xFF; }
};

// Cell operations. A null cell or type is answered with null / ignored.
// A new cell of the type with a zero value; null when Type is null or the pool
// (or a record field) cannot give a cell.
TScVariant* CreateVariant(TScVariantMemoryManager* MM, TScTypeRec* Type);
// Drops one reference, or releases the contents and returns the cell to the pool.
void DisposeVariant(TScVariantMemoryManager* MM, TScVariant* P);
// Releases the contents and gives the cell Type and its zero value. False (and the
// cell released) when a record's fields cannot be made.
bool ChangeVariantType(TScVariantMemoryManager* MM, TScVariant* P, TScTypeRec* Type);
// Releases the cells of the list, the last first, and empties it.
void FreePScVariantList(TScVariantMemoryManager* MM, TScVariantList& List);

// Readers (OK is cleared when the source type is not accepted; set otherwise).
uint32_t GetUInt(const TScVariant* P, bool& OK);
int32_t GetInt(const TScVariant* P, bool& OK);
int64_t GetInt64(const TScVariant* P, bool& OK);
long double GetReal(const TScVariant* P, bool& OK);
// Appends the text form to Out (U8 and S8 as one character, String, PChar).
bool AppendString(const TScVariant* P, std::string& Out);
std::string GetString(const TScVariant* P, bool& OK);

// Assignment with conversion, by the destination's base type. Answers ErNoError
// or the error code (ErTypeMismatch, erOutOfMemory).
uint8_t SetVariantValue(TScVariantMemoryManager* MM, TScVariant* Dest, const TScVariant* Src);
// Dest := Dest op Src (operator codes of opcodes.h). ErNoError or the error code.
uint8_t DoCalc(TScVariant* Dest, const TScVariant* Src, uint8_t Op);
// Dest := (Left cmp Right) as 1 or 0. ErNoError or the error code.
uint8_t DoBooleanCalc(TScVariant* Dest, const TScVariant* Left, const TScVariant* Right, uint8_t Cmp);

// Stack-slot access for library procedures; an index without a cell does nothing.
uint32_t ScStackGetInt(const TScVariantList& Stack, uint32_t Index);
void ScStackSetInt(TScVariantList& Stack, uint32_t Index, int32_t V);
// Only a String cell is read; otherwise S stays as it was.
void ScStackGetString(const TScVariantList& Stack, uint32_t Index, std::string& S);
void ScStackSetString(TScVariantList& Stack, uint32_t Index, const std::string& S);
long double ScStackGetReal(const TScVariantList& Stack, uint32_t Index);
void ScStackSetReal(TScVariantList& Stack, uint32_t Index, long double V);
