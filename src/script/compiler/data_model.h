#pragma once
// The records the script compiler builds while it compiles one script: types
// with their base codes, procedures (script and host), variables, constants,
// constant values, expression value nodes and compiler messages.
//
// Two type numberings exist side by side. The available-type list holds every
// type the compilation knows (predefined, host, script, anonymous); declarations,
// constants and host prototypes refer to types by their index there. The
// used-type list holds only the types that code, variables or parameters refer
// to; its indexes are the type numbers written to the bytecode.
//
// Declaration strings (TScProcedure::Decl, TScRegProc::Decl,
// TScProceduralType::ProcDef) are words separated by single spaces: the result
// type number or "-1" for a procedure, then per parameter its mode character
// ('@' value, '!' var) glued to its upper-case name, and its type number, e.g.
// "6 @A 6 !S 10".
//
// Records live in typed TScList tables and are owned by the table's owner (the
// compiler), which deletes them; each record's destructor frees what it owns.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/bytecode/base_types.h"
#include "script/support/sc_lists.h"

// AddressSanitizer builds, by GCC (which names them with __SANITIZE_ADDRESS__)
// or by clang (which answers __has_feature), keep no freed records below.
#if defined(__SANITIZE_ADDRESS__)
#define SC_SANITIZED_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SC_SANITIZED_ALLOCATION 1
#endif
#endif

// Expression nodes, operands and constant values are made and freed by the
// hundred thousand while a long script compiles. Freed ones of each type are
// kept (per thread, up to a bound) for the next of their type instead of going
// back to the heap each time. Sanitizer builds allocate each one anew, so that a
// use after free is still caught.
template <class T>
struct TScRecycler {
#if defined(SC_SANITIZED_ALLOCATION)
  static void* New(size_t Size) { return ::operator new(Size); }
  static void Delete(void* P) { ::operator delete(P); }
#else
  static void* New(size_t Size) {
    TFreeList& list = Free();
    if (Size != sizeof(T) || list.Head == nullptr) return ::operator new(Size);
    TFreeSlot* slot = list.Head;
    list.Head = slot->Next;
    --list.Count;
    return slot;
  }
  static void Delete(void* P) {
    TFreeList& list = Free();
    if (P == nullptr) return;
    if (list.Count >= kKept) {
      ::operator delete(P);
      return;
    }
    auto* slot = static_cast<TFreeSlot*>(P);
    slot->Next = list.Head;
    list.Head = slot;
    ++list.Count;
  }

 private:
  static constexpr size_t kKept = 4096;
  struct TFreeSlot {
    TFreeSlot* Next;
  };
  static_assert(sizeof(T) >= sizeof(TFreeSlot));
  struct TFreeList {
    TFreeSlot* Head = nullptr;
    size_t Count = 0;
    ~TFreeList() {
      while (Head != nullptr) {
        TFreeSlot* next = Head->Next;
        ::operator delete(Head);
        Head = next;
      }
    }
  };
  static TFreeList& Free() {
    thread_local TFreeList list;
    return list;
  }
#endif
};

// The lists that expression nodes own (an expression's items, a call's
// arguments, a variable's selector steps, an array constructor's items) come
// and go as often as the nodes, each with its slot array. Freed lists are kept
// per thread, emptied but with their slot arrays, for the next list of their
// type; a list that a long expression made large goes back to the heap. Sanitizer
// builds allocate each list anew, like the nodes.
template <class T>
struct TScListRecycler {
  static constexpr uint32_t kFreshCapacity = 4;
#if defined(SC_SANITIZED_ALLOCATION)
  static TScList<T>* New() {
    auto* l = new TScList<T>;
    l->Reserve(kFreshCapacity);
    return l;
  }
  static void Delete(TScList<T>* L) { delete L; }
#else
  static TScList<T>* New() {
    TKept& kept = Kept();
    if (kept.Lists.empty()) {
      auto* l = new TScList<T>;
      l->Reserve(kFreshCapacity);
      return l;
    }
    TScList<T>* l = kept.Lists.back();
    kept.Lists.pop_back();
    return l;
  }
  static void Delete(TScList<T>* L) {
    if (L == nullptr) return;
    TKept& kept = Kept();
    if (kept.Lists.size() >= kKept || L->Capacity() > kMaxCapacity) {
      delete L;
      return;
    }
    L->Clear();
    kept.Lists.push_back(L);
  }

 private:
  static constexpr size_t kKept = 1024;
  static constexpr uint32_t kMaxCapacity = 64;
  struct TKept {
    std::vector<TScList<T>*> Lists;
    ~TKept() {
      for (TScList<T>* l : Lists) delete l;
    }
  };
  static TKept& Kept() {
    thread_local TKept kept;
    return kept;
  }
#endif
};

// A new empty list for a value node, and its disposal (the caller has disposed
// the items); see TScListRecycler.
template <class T>
TScList<T>* NewNodeList() {
  return TScListRecycler<T>::New();
}
template <class T>
void FreeNodeList(TScList<T>* L) {
  TScListRecycler<T>::Delete(L);
}

// Gives a record type the recycling allocation above.
#define SC_RECYCLED(T)                                                         \
  static void* operator new(size_t Size) { return TScRecycler<T>::New(Size); } \
  static void operator delete(void* P) { TScRecycler<T>::Delete(P); }

constexpr uint32_t kScNoType = 0xFFFFFFFFu;          // "no type" / not found
constexpr uint32_t kScNoPosition = 0xFFFFFFFFu;      // predefined and internal declarations
constexpr uint32_t kScUnplacedLabel = 0xFFFFFFFFu;   // label offset while not placed

// Variable addresses in value nodes and operands.
constexpr uint32_t kScResultAddress = 0x5FFFFFFFu;   // a function's result
constexpr uint32_t kScStackBaseAddress = 0x60000000u;

struct TScProceduralType {
  std::string ProcDef;  // declaration string of the signature
};

// One record field.
struct TScRecordType {
  uint32_t FieldNameHash = 0;
  std::string FieldName;         // upper case
  uint32_t RealFieldOffset = 0;  // slot index inside the record: sum of TypeSize of the fields before
  uint32_t FType = 0;            // available numbering until the record is used, used numbering after
};

// One declared or used type.
struct TScType {
  TScType() = default;
  ~TScType();
  TScType(const TScType&) = delete;
  TScType& operator=(const TScType&) = delete;

  uint32_t NameHash = 0;
  std::string Name;                 // upper case; empty for anonymous types
  uint8_t BaseType = 0;             // TScBaseType
  uint32_t DeclarePosition = kScNoPosition;
  bool Used = false;                // entered in the used-type list
  uint32_t TypeSize = 1;            // value slots: 1, sum of the fields for a record, 0 for an alias
  TScList<TScRecordType>* RecordSubVals = nullptr; // record fields, owned
  bool FExport = false;             // the name is written to the output
  // Meaning by base type: btTypeCopy the aliased TScType*; btArray the element
  // type number (available numbering while unused, used numbering after);
  // btEnum the highest ordinal; btProc a TScProceduralType* (owned); btString
  // 0 for STRING and 1 for PCHAR; otherwise 0.
  uintptr_t Ext = 0;

  TScType* AliasOf() const { return reinterpret_cast<TScType*>(Ext); }
  TScProceduralType* ProcType() const { return reinterpret_cast<TScProceduralType*>(Ext); }
  TScRecordType* Field(uint32_t I) const {
    return RecordSubVals != nullptr ? RecordSubVals->GetItem(I) : nullptr;
  }
};

// Local variable or stack temporary of a script procedure.
struct TScProcVar {
  SC_RECYCLED(TScProcVar)
  uint32_t NameHash = 0;
  std::string VarName;  // empty for temporaries
  uint32_t VarType = 0; // used numbering
  bool Used = false;
  bool CurrentlyUsed = false;
  uint32_t DeclarePosition = 0;
};

// Procedure-list entries begin with Internal, which tells the two kinds apart:
// TScProcedure (true) and TScUsedRegProc (false).
struct TScProcBase {
  explicit TScProcBase(bool internal) : Internal(internal) {}
  virtual ~TScProcBase() = default;
  bool Internal;
};

// One script procedure; the main block is named "!MAIN".
struct TScProcedure : TScProcBase {
  TScProcedure();
  ~TScProcedure() override;

  std::string Data;               // the procedure's bytecode
  uint32_t NameHash = 0;
  std::string Name;               // upper case
  std::string Decl = "-1";        // declaration string (used numbering)
  TScList<TScProcVar> ProcVars;   // owned, in stack order
  bool Used = false;              // called somewhere
  uint32_t DeclarePosition = 0;   // source offset of the name
  uint32_t OutputDeclPosition = 0;// offset of the procedure's entry in the output
  bool ResUsed = false;           // the function result was assigned or read
  uint8_t FExport = 0;            // 1: EXPORT in the header; 2: address taken with '@'
  // Per label: 4 bytes code offset (kScUnplacedLabel while unplaced), 4 bytes
  // MakeHash of the name, then the upper-case name.
  TScStringList FLabels;
  TScStringList FGotos;           // gotos waiting for their label

  // The first local variable named Name (upper case, hash MakeHash(Name)), or -1.
  // A long procedure asks this for every identifier: the names are found through
  // an index that follows ProcVars (temporaries, which have no name, come and go
  // at its end).
  int32_t FindLocal(const std::string& Name, uint32_t Hash);
  // The first label named Name, or -1; found through an index that follows FLabels.
  int32_t FindLabel(const std::string& Name, uint32_t Hash);
  // Records that the label Label was placed at the code offset At, and a goto
  // to Label, so that a block of code can be checked for jumps across its
  // border by looking only at what lies inside it.
  void NoteLabelPlaced(uint32_t Label, uint32_t At) { PlacedLabels.push_back({At, Label}); }
  void NoteGoto(uint32_t Label) {
    if (GotosPerLabel.size() <= Label) GotosPerLabel.resize(Label + 1, 0);
    ++GotosPerLabel[Label];
  }
  // True when a goto inside the code offsets Start..End jumps to a label outside
  // them (or to one not placed yet), or a goto outside them jumps to a label inside.
  bool JumpsAcross(uint32_t Start, uint32_t End) const;
  // Frees the locals, labels, gotos and their indexes once the body is compiled
  // and checked: a compile of many procedures then reuses that memory while it
  // is still in the processor's caches instead of freeing it all, cold, at the end.
  void ReleaseBodyTables();

 private:
  std::unordered_map<std::string, uint32_t> FLocalIndex;
  uint32_t FNamedEnd = 0;  // one past the last named ProcVars entry in the index
  const TScProcVar* FNamedLast = nullptr;
  std::string FNamedLastName;
  std::unordered_map<std::string, uint32_t> FLabelIndex;
  uint32_t FLabelIndexed = 0;
  std::vector<std::pair<uint32_t, uint32_t>> PlacedLabels;  // (offset, label), in code order
  std::vector<uint32_t> GotosPerLabel;
};

// One host function declared by prototype.
struct TScPrototypeShape;

struct TScRegProc {
  uint32_t NameHash = 0;
  std::string Name;         // upper case
  std::string Decl;         // available numbering until first use, then used numbering
  bool FExportName = true;  // the output writer writes the name
  // One byte "returns a result" (1/0), then per parameter 1 for var and 0 for
  // value; empty for the standard library.
  std::string ImportDecl;
  // The prototype text it was declared from; the record goes back to it when
  // the tables are freed, for the next compile that declares the same text.
  TScPrototypeShape* Home = nullptr;
};

// Procedure-list entry of a host function the script calls.
struct TScUsedRegProc : TScProcBase {
  TScUsedRegProc() : TScProcBase(false) {}
  TScRegProc* RP = nullptr;  // owned by the registered-procedure list
};

// One global variable.
struct TScVar {
  uint32_t NameHash = 0;
  std::string Name;
  uint32_t FType = 0;             // used numbering
  bool Used = false;
  uint32_t DeclarePosition = 0;   // offset of the token after the declared type
  std::string exportname;         // written to the output when not empty
};

// A constant value: little-endian bytes of its type's width (1 byte for base
// codes 1, 2, 254; 2 for 3, 4; 4 for 5, 6, 129, 7; 8 for 8, 17; 10 for 9 (x87
// extended); the characters themselves for 10).
struct TScRVariant {
  SC_RECYCLED(TScRVariant)
  uint32_t FType = 0;  // available numbering for declared constants, used for literals
  std::string Value;
};

// Width of a constant value of a compiler base code, as TScRVariant lists it;
// 0 for strings (their length is the text's), -1 for codes without a constant form.
int ScConstantValueWidth(uint8_t BaseType);

struct TScConstant {
  uint32_t NameHash = 0;
  std::string Name;
  TScRVariant Value;
};

// Value-node kinds (TScValue::FType).
enum TScValueKind : uint8_t {
  vkVariable = 0,
  vkConstant = 1,
  vkPushedVariable = 2,     // by-reference variable
  vkCall = 3,
  vkExpression = 4,
  vkStackSlot = 5,          // a temporary
  vkPreparedCopy = 6,       // a computed temporary standing for Replaced
  vkClassProc = 7,          // 7..10 class method calls: never produced (no host classes)
  vkClassMethod = 8,
  vkClassProcCall = 9,
  vkClassPropertyCall = 10,
  vkVarProcCall = 11,       // call through a procedural variable
  vkProcAddress = 12,
  vkArrayConstructor = 13,
  vkReleasedStackSlot = 14, // released-on-use stack slot
  vkNil = 15,
  vkCast = 16,
};

// Modifier bits (TScValue::Modifiers).
constexpr uint8_t kScModNot = 1;
constexpr uint8_t kScModMinus = 2;
constexpr uint8_t kScModIgnoreTypes = 4;
constexpr uint8_t kScModOverrideType = 8;
constexpr uint8_t kScModBorrowed = 128;  // DisposePValue leaves the node untouched

struct TScValue;

// One selector step on a variable.
struct TScRecField {
  SC_RECYCLED(TScRecField)
  uint8_t FKind = 0;   // 0 record field, 1 constant index, 2 computed index, 3 prepared element pointer
  uint32_t FType = 0;  // type of the selected part
  uint32_t RecFieldNo = 0;               // kind 0: slot in the flattened record
  uint32_t ArrayFieldNo = 0;             // kind 1
  TScValue* ReadArrayFieldNoFrom = nullptr;  // kind 2: the index value, owned
  TScValue* ResultRec = nullptr;         // kind 3: the pointer temporary
};

// One argument of a call value, in declaration order.
struct TScArgument {
  SC_RECYCLED(TScArgument)
  TScValue* Value = nullptr;  // owned; for a var parameter a pushed variable value
  // Stack slot once the call is emitted; the emitter releases it and resets the
  // member (DisposePValue frees a slot still set).
  TScValue* Slot = nullptr;
  uint32_t ExpectedType = 0;  // type of the stack temporary; 0xFFFFFFFF (-1) for an untyped var parameter
};

// One item of an expression list.
struct TCalc_Item {
  SC_RECYCLED(TCalc_Item)
  bool C = false;              // true: operator
  TScValue* OutRec = nullptr;  // operand, owned
  uint8_t calcCmd = 0;         // operator 0..15
};

// One node of an expression or one operand. Only the members of its kind are set.
struct TScValue {
  SC_RECYCLED(TScValue)
  uint8_t FType = 0;          // TScValueKind
  uint8_t Modifiers = 0;
  uint32_t FNewTypeNo = 0;    // type used with kScModOverrideType
  uint32_t DPos = 0;          // source offset
  // Kinds 0, 2, 5, 14 (variable family) and 6: address and selector steps.
  // Addresses: below $40000000 a global; kScResultAddress the result;
  // $60000000 - 1 - k parameter k of a procedure, $60000000 - 2 - k of a
  // function; $60000001 + i local variable or temporary i.
  uint32_t Address = 0;
  TScList<TScRecField>* RecField = nullptr;  // owned, or nullptr
  TScRVariant* FData = nullptr;     // 1: owned
  TScList<TScArgument>* Parameters = nullptr;  // 3: owned
  uint32_t ProcNo = 0;              // 3
  TScList<TCalc_Item>* SubItems = nullptr;     // 4: owned
  uint32_t frestype = 0;            // 4: result type (used numbering)
  // 6: the value the temporary replaces, owned; code that puts it back in place
  // clears this member before disposing the temporary.
  TScValue* Replaced = nullptr;
  TScList<TScArgument>* _Parameters = nullptr; // 11: owned
  TScValue* _ProcNo = nullptr;      // 11: the procedural variable's value, owned
  uint32_t VProcNo = 0;             // 12
  TScList<TScValue>* ArrayItems = nullptr;     // 13: owned
  uint32_t NewTypeNo = 0;           // 16
  TScValue* Input = nullptr;        // 16: owned
};

// Frees a value and what it owns, by kind; a value with kScModBorrowed is left untouched.
void DisposePValue(TScValue* V);

// The kind of statement block being compiled.
enum TSubOptType : uint8_t { tMainBegin, tProcBegin, tSubBegin, tOneLiner, tifOneliner, tRepeat };

enum TScPascalCompilerMessageType : uint8_t { ptWarning = 0, ptError = 1, ptHint = 2 };

enum TScPascalCompilerError : uint8_t {
  ecUnknownIdentifier = 0, ecIdentifierExpected, ecCommentError, ecStringError, ecCharError,
  ecSyntaxError, ecUnexpectedEndOfFile, ecSemicolonExpected, ecBeginExpected, ecPeriodExpected,
  ecDuplicateIdentifier = 10, ecColonExpected, ecUnknownType, ecCloseRoundExpected, ecTypeMismatch,
  ecInternalError, ecAssignmentExpected, ecThenExpected, ecDoExpected, ecNoResult,
  ecOpenRoundExpected = 20, ecCommaExpected, ecToExpected, ecIsExpected, ecOfExpected,
  ecCloseBlockExpected, ecVariableExpected, ecStringExpected, ecEndExpected, ecUnSetLabel,
  ecNotInLoop = 30, ecInvalidJump, ecOpenBlockExpected, ecWriteOnlyProperty, ecReadOnlyProperty,
  ecClassTypeExpected, ecCustomError, ecDivideByZero, ecMathError = 38,
};

enum TScPascalCompilerHint : uint8_t { ehVariableNotUsed = 0, ehFunctionNotUsed = 1, ehCustomHint = 2 };

enum TScPascalCompilerWarning : uint8_t { ewCustomWarning = 0 };

struct TScPascalCompilerMessage {
  std::string ModuleName;  // always empty in this program
  std::string Param;
  uint32_t Position = 0;   // source offset
  TScPascalCompilerMessageType MessageType = ptError;
  // The code, read by MessageType: a TScPascalCompilerError, TScPascalCompilerWarning
  // or TScPascalCompilerHint.
  uint8_t Code = 0;
  TScPascalCompilerError Error() const { return static_cast<TScPascalCompilerError>(Code); }
  TScPascalCompilerWarning Warning() const { return static_cast<TScPascalCompilerWarning>(Code); }
  TScPascalCompilerHint Hint() const { return static_cast<TScPascalCompilerHint>(Code); }
};
