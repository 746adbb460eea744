#pragma once
// TScPascalCompiler: compiles one script source into one bytecode container.
// The game keeps one compiler for its whole run and compiles every item script
// with it, one at a time; it holds no locks.
//
// This header holds the compiler's state and its table operations (type
// numbering, declaration strings, messages, output). The declaration readers,
// the expression and statement compilers and the compile driver extend the class
// with their own members.
//
// The tables FRegProcs, FConstants, FProcs, FAvailableTypes, FUsedTypes and FVars
// exist only while a compilation runs (CreateTables / FreeTables); outside a
// compilation they are nullptr and declaring types, constants or host functions
// does nothing. Messages and the output survive until the next Clear.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/compiler/data_model.h"
#include "script/compiler/tokenizer.h"
#include "script/support/sc_lists.h"

class TScPascalCompiler;

// Deepest nesting of one kind (parentheses, statements, type expressions,
// parentheses in constants) that a script may use.
constexpr uint32_t kScMaxNesting = 256;

// Most bytes one compile may make: the code of its procedures together with every
// copy of a constant's value it makes (a named constant used in an expression or
// another constant, and what folding adds to a text), and no container larger.
// Item scripts compile to a few kilobytes and the longest scripts the tests and
// benchmarks compile to a few megabytes; a text constant as long as the machine
// allows (16 MiB) still fits with a few uses. Past it the compile fails instead
// of taking the memory, and the time to copy it, that a few lines of doubling
// constants would ask for.
constexpr uint64_t kScMaxCompileBytes = uint64_t{128} << 20;

// Base of the objects handed to FAutoFreeList (freed at Clear, last first).
struct TScAutoFreeObject {
  virtual ~TScAutoFreeObject() = default;
};

// Export check: asked about every script procedure before output, with its
// declaration in MakeDecl form. It may mark the procedure for export by setting
// its FExport (1: by name only; 2: with its MakeExportDecl declaration). The
// first false answer fails the compilation without a message.
using TScOnExportCheck = std::function<bool(TScPascalCompiler* Sender, TScProcedure* Proc, const std::string& Decl)>;
// Uses handler: called once per compilation with "SYSTEM".
using TScOnUses = std::function<bool(TScPascalCompiler* Sender, const std::string& Name)>;
// The three hooks below are never set by the game.
using TScOnExternalProc = std::function<bool(TScPascalCompiler* Sender, const std::string& Decl,
                                             const std::string& FExternal)>;
using TScOnUseVariable = std::function<void(TScPascalCompiler* Sender, uint32_t VarType, uint32_t VarNo,
                                            uint32_t ProcNo, uint32_t Position, const std::string& SubItem)>;
using TScOnWriteLine = std::function<void(TScPascalCompiler* Sender, uint32_t Position)>;

// Positions of names in one append-only table of the compiler, so that finding a
// declaration costs the same however many there are. The index follows its table
// lazily: a lookup first takes in the entries appended since the last one, so a
// host may still rename what it has just declared (as the hidden ASSIGNED
// function is renamed) before the script's first lookup. A hit whose entry no
// longer carries the name makes the index start again.
//
// An index may rest on a base: a complete index of the first entries of a table
// that begins with the same entries (the declarations shared by every compile).
// It then takes in only the entries after those, and a lookup asks both; the base
// is never changed, so every compile can rest on it.
class TScNameIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  void Reset() {
    Clear();
    FIndexed = 0;
    FBase = nullptr;
  }
  // Rests on Base, which has taken in the table's first BaseCount entries.
  void Attach(const TScNameIndex* Base, uint32_t BaseCount) {
    Clear();
    FBase = Base;
    FIndexed = BaseCount;
  }
  // Takes in the entries below Count.
  template <class NameOfFn>
  void TakeIn(uint32_t Count, NameOfFn NameOf) {
    for (; FIndexed < Count; ++FIndexed) {
      const std::string& n = NameOf(FIndexed);
      if (n.empty()) continue;
      Insert(n, HashOf(n), FIndexed);
    }
  }
  // The lowest (or, with Last, the highest) position below Count whose name
  // NameOf(I) is Name; kNone when there is none. Empty names are never found.
  template <class NameOfFn>
  uint32_t Find(const std::string& Name, bool Last, uint32_t Count, NameOfFn NameOf) {
    const uint32_t h = HashOf(Name);
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (Count < FIndexed || attempt == 1) Reset();
      TakeIn(Count, NameOf);
      const TSlot* own = Lookup(Name, h);
      const TSlot* base = FBase != nullptr ? FBase->Lookup(Name, h) : nullptr;
      if (own == nullptr && base == nullptr) return kNone;
      // The base holds the lower positions.
      const uint32_t at = Last ? (own != nullptr ? own->Last : base->Last) : (base != nullptr ? base->First : own->First);
      if (NameOf(at) == Name) return at;
    }
    return kNone;
  }

 private:
  // An open-addressing table (linear probing, at most half full) of the names'
  // hashes: one hash per lookup serves the own table and the base, and a probe
  // reads neighbouring slots instead of following list nodes. A slot is 16
  // bytes and the names are kept apart, in the order taken in, and read only
  // when the hash matches: the table of tens of thousands of procedures or
  // globals stays small enough for the processor's caches, where most lookups
  // (a library function looked for among the script's procedures) end in an
  // empty slot.
  struct TSlot {
    uint32_t Hash = 0;
    uint32_t First = kNone;  // kNone: the slot is free
    uint32_t Last = kNone;
    uint32_t NameNo = 0;     // the name in FNames
  };
  static uint32_t HashOf(const std::string& Name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : Name) h = (h ^ c) * 16777619u;
    return h;
  }
  const TSlot* Lookup(const std::string& Name, uint32_t H) const {
    if (FCount == 0) return nullptr;
    const size_t mask = FSlots.size() - 1;
    for (size_t i = H & mask;; i = (i + 1) & mask) {
      const TSlot& s = FSlots[i];
      if (s.First == kNone) return nullptr;
      if (s.Hash == H && FNames[s.NameNo] == Name) return &s;
    }
  }
  void Insert(const std::string& Name, uint32_t H, uint32_t At) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    const size_t mask = FSlots.size() - 1;
    for (size_t i = H & mask;; i = (i + 1) & mask) {
      TSlot& s = FSlots[i];
      if (s.First == kNone) {
        s.Hash = H;
        s.First = At;
        s.Last = At;
        s.NameNo = static_cast<uint32_t>(FNames.size());
        FNames.push_back(Name);
        ++FCount;
        return;
      }
      if (s.Hash == H && FNames[s.NameNo] == Name) {
        s.Last = At;
        return;
      }
    }
  }
  void Grow() {
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.resize(old.empty() ? 16 : old.size() * 2);
    const size_t mask = FSlots.size() - 1;
    for (const TSlot& o : old) {
      if (o.First == kNone) continue;
      size_t i = o.Hash & mask;
      while (FSlots[i].First != kNone) i = (i + 1) & mask;
      FSlots[i] = o;
    }
  }
  void Clear() {
    if (FCount == 0) return;
    // A table that a long script made large is given back rather than walked
    // on every later compile.
    if (FSlots.size() > kKeptSlots) {
      std::vector<TSlot>().swap(FSlots);
      std::vector<std::string>().swap(FNames);
    } else {
      for (TSlot& s : FSlots) s.First = kNone;
      FNames.clear();
    }
    FCount = 0;
  }
  static constexpr size_t kKeptSlots = 1024;
  std::vector<TSlot> FSlots;
  std::vector<std::string> FNames;  // one per slot in use
  size_t FCount = 0;
  uint32_t FIndexed = 0;
  const TScNameIndex* FBase = nullptr;
};

// Declarations that a uses handler makes the same way on every compile (the
// standard library, the game's host table). The handler hands them to
// UseSharedDeclarations as one unit object that lives as long as the process (a
// static): its address names the declarations. Declare must depend on nothing
// that changes while the process runs; a host whose declarations change gives
// each form its own unit.
struct TScSharedUnit {
  bool (*Declare)(TScPascalCompiler* Compiler);
};

// Declarations made once by a compiler and shared by its compiles: the
// predefined types, TRUE, FALSE and !ASSIGNED, or those followed by what a shared
// unit declared. A compile's tables begin with the set's records (the same
// pointers) and add their own after them; the records stay the set's. The only
// records a compile changes are types it enters in its used list (their used
// flag and the numbers inside them), which are put back as they were made when
// its tables are freed, and host functions it calls, which it copies first.
struct TScDeclarationSet {
  TScDeclarationSet() = default;
  ~TScDeclarationSet();
  TScDeclarationSet(const TScDeclarationSet&) = delete;
  TScDeclarationSet& operator=(const TScDeclarationSet&) = delete;

  const TScSharedUnit* Unit = nullptr;  // nullptr: the predefined declarations alone
  bool Result = true;                   // the unit's answer when it declared
  std::vector<TScType*> Types;
  std::vector<TScConstant*> Constants;
  std::vector<TScRegProc*> RegProcs;
  // The records before these positions belong to the set this one extends.
  uint32_t OwnTypesFrom = 0;
  uint32_t OwnConstantsFrom = 0;
  uint32_t OwnRegProcsFrom = 0;
  // Per type, what entering it in the used list changes, as it was made.
  struct TTypeImage {
    uintptr_t Ext = 0;
    std::vector<uint32_t> FieldTypes;
    std::string ProcDef;
  };
  std::vector<TTypeImage> Images;
  TScNameIndex TypeIndex, ConstIndex, RegProcIndex;
};

// A host prototype text as read once: its name, its parameter groups and its
// result with the types still named.
struct TScPrototypeShape {
  struct TGroup {
    char Mode = '@';
    std::vector<std::string> Names;
    std::string TypeName;
  };
  bool Valid = false;              // the text reads as a prototype up to its types
  bool IsFunction = false;
  bool BrokenAfterGroups = false;  // the text goes wrong after the groups read
  std::string Name;
  std::vector<TGroup> Groups;
  std::string ResultTypeName;
  // Its place in the order hosts declare their texts (see FShapeOrder).
  size_t Order = 0;
  uint32_t NameHash = 0;
  // The declaration string built last time, for the type numbers it was built
  // with: hosts declare the same texts against the same types on every compile.
  std::vector<uint32_t> LastTypes;
  std::string LastDecl;
  bool HasLastDecl = false;
  // The record of the last compile that declared this text, kept with its
  // strings' storage for the next one.
  std::unique_ptr<TScRegProc> Spare;
};

// Which type list GetBooleanType answers from.
enum TScTypeList : uint8_t { tlAvailable, tlUsed };

class TScPascalCompiler {
 public:
  TScPascalCompiler();
  ~TScPascalCompiler();
  TScPascalCompiler(const TScPascalCompiler&) = delete;
  TScPascalCompiler& operator=(const TScPascalCompiler&) = delete;

  // Empties the debug output and the output, clears the parser's tokens, disposes
  // every message and frees every auto-free object (last first).
  void Clear();

  // Creates the empty compile-time tables; FreeTables frees them with every record.
  void CreateTables();
  void FreeTables();

  // False when the output is empty; otherwise Output receives it.
  bool GetOutput(std::string& Output) const;
  uint32_t GetMsgCount() const { return FMessages->Count(); }
  // Message I, or nullptr when out of range.
  TScPascalCompilerMessage* GetMsg(uint32_t I) const;
  // Append an error or hint at the current token's offset and return it (the
  // caller may change its Position).
  TScPascalCompilerMessage* MakeError(const std::string& ModuleName, TScPascalCompilerError E,
                                      const std::string& Param);
  TScPascalCompilerMessage* MakeHint(const std::string& ModuleName, TScPascalCompilerHint E,
                                     const std::string& Param);

  // Appends a named type to the available list; nullptr outside a compilation.
  TScType* AddType(const std::string& Name, uint8_t BaseType);
  // Appends a constant of an available type for the caller to fill Value.Value;
  // nullptr outside a compilation or for kScNoType.
  TScConstant* AddConstant(const std::string& Name, uint32_t FType);
  // Available index of the type of that name (hash, then name), or kScNoType;
  // aliases are answered as they are.
  uint32_t FindType(const std::string& Name) const;

  // Available number -> used number (enters the type once, converting its inner references).
  uint32_t AT2UT(uint32_t N);
  // Used number of a plain type of the base code (see the data model notes).
  uint32_t GetType(uint8_t BaseType);
  // T itself, or the type an alias stands for.
  static TScType* GetTypeCopyLink(TScType* T);
  // Number of the boolean result type in the given list.
  uint32_t GetBooleanType(TScTypeList Which);
  // Rewrites the type numbers of a declaration string from available to used numbering.
  void ReplaceTypes(std::string& Decl);

  // "0" or the result type's name, then " " + mode + type name per parameter (used list).
  std::string MakeDecl(const std::string& Decl) const;
  // Result word as it is, then " " + mode + type number per parameter.
  std::string MakeExportDecl(const std::string& Decl) const;

  // Asks FOnExportCheck about every script procedure; true without a handler.
  bool CheckExports();
  // Writes the container of the compiled script into FOutput. Each script
  // procedure's code moves into it: its Data is empty afterwards.
  void MakeOutput();

  // Declarations, constants and the compile driver.
  //
  // Compiles one script source: true when the container was produced (GetOutput
  // then yields it); false after the first error. The messages of both outcomes
  // stay readable until the next compilation; the tables are always freed.
  // Running out of memory is such an error ("Out of memory"); any other
  // exception goes on to the caller, with the compiler left in order for the
  // next compilation.
  bool Compile(const std::string& Text);
  // Declares a host function from its prototype text ("function F(A: Longint):
  // string;") for the current compilation; nullptr, without a message, when the
  // text cannot be read or no compilation runs.
  TScRegProc* AddFunction(const std::string& Proto);
  // Declares a named host type from a type text (the right-hand side of a TYPE
  // declaration); nullptr, without a message, when the text cannot be read.
  TScType* AddTypeS(const std::string& Name, const std::string& Decl);
  // The predefined types (available numbers 0..17), TRUE and FALSE, and the
  // hidden host function !ASSIGNED.
  void DefineStandardTypes();
  // What Compile does instead: the tables begin with the records of the
  // predefined declarations, made by DefineStandardTypes at the first compile and
  // shared by every later one (see TScDeclarationSet).
  void UseStandardDeclarations();
  // For a uses handler, before it declares anything else: declares what Unit
  // declares and answers what Unit.Declare answered. The first compile that asks
  // for Unit runs Unit.Declare and keeps the records it made; the compiles after
  // it begin with those records instead of declaring them again. Asked after
  // other declarations of the compile (or while the compiler keeps another
  // unit's records and this compile's tables are not at their start), it runs
  // Unit.Declare as any handler would. The kept records are dropped for another
  // unit's; a declaration that leaves a message, a used type, a procedure or a
  // variable behind is not kept either.
  bool UseSharedDeclarations(const TScSharedUnit& Unit);
  // Block readers, called with the cursor on TYPE, VAR, CONST, PROCEDURE or
  // FUNCTION, LABEL; true on success with the cursor after the block, false after
  // the first error (then a message is recorded). DoVarBlock declares globals
  // when Proc is nullptr and locals of Proc otherwise; ProcessLabel declares
  // labels of Proc (the main block's labels belong to "!MAIN").
  bool DoTypeBlock();
  bool DoVarBlock(TScProcedure* Proc);
  bool DoConstBlock();
  bool ProcessFunction();
  bool ProcessLabel(TScProcedure* Proc);
  // Reads one type expression from Parser (FParser or a private tokenizer) and
  // answers its available number, or kScNoType after an error. Name is the
  // declared name, empty inside other declarations.
  uint32_t ReadType(const std::string& Name, TScPascalParser* Parser);
  // Reads one constant expression up to Terminator (or ; , ) ] ELSE END TO) and
  // folds it; a new value in available numbering, or nullptr after an error. The
  // cursor is left on the token that ended the expression.
  TScRVariant* ReadConstant(TScPasToken Terminator);
  // Folds Left := Left Cmd Right (operator codes 0..15: + - * / MOD SHL SHR
  // AND OR XOR >= <= > < <> =). Types is the list whose numbering both values
  // carry (FAvailableTypes or FUsedTypes). A type mismatch, a text longer than
  // the machine's longest (kScMaxStringLength) and a compile past its size are
  // reported at Position (the right operand's offset), other faults at the
  // current token.
  bool PreCalc(TScList<TScType>* Types, TScRVariant* Left, TScRVariant* Right, uint8_t Cmd, uint32_t Position);
  // Global duplicate rule: RESULT, an available type, a script procedure, a host
  // function the script has already called, a global variable or a constant.
  bool IsDuplicate(const std::string& Name) const;
  // The statement compiler's entry points: the block compiler and the goto
  // resolver of a finished procedure.
  bool ProcessSub(TSubOptType FType, uint32_t ProcNo, TScProcedure* Proc);
  bool ProcessLabelForwards(TScProcedure* Proc);

  void* FID = nullptr;
  TScOnExportCheck FOnExportCheck;
  TScList<TScRegProc>* FRegProcs = nullptr;
  TScList<TScConstant>* FConstants = nullptr;
  TScList<TScProcBase>* FProcs = nullptr;  // TScProcedure, TScUsedRegProc; index = procedure number
  TScList<TScType>* FAvailableTypes = nullptr; // owns every type
  TScList<TScType>* FUsedTypes = nullptr;      // not owning
  TScList<TScVar>* FVars = nullptr;
  std::string FOutput;
  TScPascalParser* FParser;
  TScList<TScPascalCompilerMessage>* FMessages;
  TScOnUses FOnUses;
  bool FIsUnit = false;
  bool FAllowNoBegin = false;
  bool FAllowNoEnd = false;
  bool FAllowUnit = false;
  std::string FDebugOutput;
  TScOnExternalProc FOnExternalProc;
  TScOnUseVariable FOnUseVariable;
  TScOnWriteLine FOnWriteLine;
  // Fix-ups of the innermost loop: the position just after each placeholder; nullptr outside loops.
  std::vector<uint32_t>* FContinueOffsets = nullptr;
  std::vector<uint32_t>* FBreakOffsets = nullptr;
  TScList<TScAutoFreeObject>* FAutoFreeList;

  // Positions by name in the tables above, for the lookups and duplicate checks.
  // FindProcedure: a script procedure or a host function already called.
  uint32_t FindAvailableType(const std::string& UpperName) const;
  uint32_t FindProcedure(const std::string& UpperName) const;
  uint32_t FindRegProc(const std::string& UpperName) const;
  uint32_t FindGlobal(const std::string& UpperName) const;
  // The newest constant of that name.
  uint32_t FindConstant(const std::string& UpperName) const;

 private:
  TScPascalCompilerMessage* AddMessage(TScPascalCompilerMessageType Type, uint8_t Code,
                                       const std::string& ModuleName, const std::string& Param);

  // Expressions, statements and code emission
 public:
  // Byte writers: append to the code of the procedure being compiled.
  void WriteCommand(uint8_t B);
  void WriteByte(uint8_t B);
  void WriteData(const void* Data, uint32_t Len);
  void WriteLong(uint32_t L);
  // Type number, then the value (a string with its u32 length in front).
  void WriteVariant(const TScRVariant& V);
  // Writes V as one operand; a constant only when AllowData. False when V has no operand form.
  bool WriteOutRec(TScValue* V, bool AllowData);
  // Makes V writeable by WriteOutRec, emitting the code that computes it into
  // temporaries. A prepared value is replaced by a prepared copy (kind 6) whose
  // Replaced holds the original untouched; FArrType is the array type an array
  // constructor is built in, or kScNoType.
  bool PreWriteOutRec(TScValue*& V, uint32_t FArrType);
  // Releases what PreWriteOutRec allocated and gives back the original value.
  void AfterWriteOutRec(TScValue*& V);

  // Stack temporaries: AllocStackReg emits opPushType, AllocStackReg2 emits
  // nothing; DisposeStackReg releases the newest temporary and emits opPop.
  TScValue* AllocStackReg(uint32_t FType);
  TScValue* AllocStackReg2(uint32_t FType);
  void DisposeStackReg(TScValue* V);

  // Used type number of a value, or kScNoType.
  uint32_t GetTypeNo(TScValue* V);
  // Procedure number of a script procedure or host function; a host function
  // gets its number at its first lookup. kScNoType when unknown.
  uint32_t FindProc(const std::string& Name);
  // Index of the field of that upper-case name in a record's field list, or kScNoType.
  static uint32_t FindSubR(const std::string& Name, TScList<TScRecordType>* Fields);
  // Reads a call through the procedural value V when the current token is '^'.
  bool CheckProcCall(TScValue*& V);
  static bool SameReg(TScValue* X1, TScValue* X2);
  bool CheckCompatType(TScValue* Dest, TScValue* Src);
  bool CheckCompatProc(uint32_t ProcType, uint32_t ProcNo);
  // Literal readers on the current token (used numbering); they advance the cursor.
  TScValue* ReadIntegerLiteral();
  TScValue* ReadRealLiteral();
  TScValue* ReadStringLiteral();

  // Expression reader.
  TScValue* calc(TScPasToken EndOn);
  uint32_t GetResultType(TScValue* Left, TScValue* Right, uint8_t Cmd);
  void ApplyModifiers(TScValue* V);

  // Identifiers: Mode 0 any value, 1 variable only, 2 statement start.
  TScValue* GetIdentifier(uint8_t Mode);
  TScValue* ReadParameters(uint32_t ProcNo, TScValue* Self);
  TScValue* ReadVarParameters(TScValue* ProcVar);
  bool IsVarInCompatible(uint32_t A, uint32_t B);

  // Code generation.
  bool WriteCalculation(TScValue* Value, TScValue* Dest);
  bool ProcessFunction(uint8_t ResModifiers, uint32_t ProcNo, TScList<TScArgument>* Params, TScValue* ResultRegister);
  bool ProcessVarFunction(uint8_t ResModifiers, TScValue* ProcVar, TScList<TScArgument>* Params, TScValue* ResultRegister);
  bool CheckOutreg(TScValue* Where, TScValue* Dest);
  bool MakeNil(uint32_t Position, TScValue* Dest);

  TScProcedure* FCurrProc = nullptr;  // the procedure whose code is being written
  uint32_t FCurrProcNo = 0;

 private:
  TScType* UsedType(uint32_t N) const;
  uint8_t UsedBase(uint32_t N) const;
  uint32_t ParamType(const std::string& Decl, uint32_t Address) const;
  // The parameters of the declaration read last, as ParamType and the
  // identifier lookup read them: every name and every operand naming a
  // parameter asks, and the procedure being compiled keeps one declaration for
  // many of them. Names are those of the declaration's words that are longer
  // than their mode character (a shorter word names nothing).
  struct TParamTypes {
    std::string Decl;
    bool Valid = false;
    bool IsFunction = false;
    uint32_t Result = kScNoType;
    std::vector<uint32_t> Types;
    std::vector<std::string_view> Names;  // into Decl; empty for a word without a name
  };
  mutable TParamTypes FParamTypes;
  const TParamTypes& ParamsOf(const std::string& Decl) const;
  const std::string& ProcDecl(uint32_t ProcNo) const;
  TScValue* NewConstant(uint32_t Type, const std::string& Bytes, uint32_t Pos);
  bool IsBaseCompatible(uint32_t D, uint32_t S, bool Cast);
  void WriteModifierOps(uint8_t Modifiers, TScValue* Dest);
  bool WriteOp1(uint8_t Opcode, TScValue* Dest);
  void InternalError(const char* Code);
  bool PrepareElementPointer(TScValue*& V);
  TScValue* ReadOperand();
  TScValue* SortItems(TScList<TCalc_Item>* Items);
  TScValue* ReadExpression(TScPasToken EndOn);
  bool ProcessBlock(TSubOptType FType, uint32_t ProcNo, TScProcedure* Proc);
  uint32_t ReadTypeExpression(const std::string& Name, TScPascalParser* Parser);
  TScRVariant* ReadConstantExpression(TScPasToken Terminator);
  TScValue* ReadCast(uint32_t AvailType, uint32_t Pos);
  bool CheckFurther(TScValue*& V);
  TScValue* ReadStringElement(TScValue* V);
  TScValue* ReadArgumentList(const std::string& Decl, uint32_t Pos);
  bool WriteExpression(TScValue* Node, TScValue* Dest);
  bool WriteExpressionSteps(TScValue* Node, TScValue* Dest);
  bool WriteArithmeticSteps(TScValue* Node, TScValue* Dest);
  bool CheckCalculable(uint8_t Cmd, TScValue* Dest, uint32_t Position);
  bool WriteCompareStep(TScValue* Node, uint8_t Cmd, TScValue* Left, TScValue* Right, TScValue* Dest, bool First);
  bool EmitCall(uint8_t ResModifiers, const std::string& Decl, uint32_t ProcNo, TScValue* ProcVar,
                TScList<TScArgument>* Params, TScValue* ResultRegister);
  bool ProcessIdentifier();
  bool ProcessIf();
  bool ProcessWhile();
  bool ProcessRepeat();
  bool ProcessFor();
  bool ProcessCase();
  bool ProcessGoto();
  int32_t FindLabel(const std::string& Name) const;
  bool ProcessLabelDef();
  uint32_t WriteJumpPlaceholder(uint8_t Opcode);
  void PatchJump(uint32_t After, uint32_t Target, uint32_t Extra);
  struct TLoopState {
    std::vector<uint32_t>* Break;
    std::vector<uint32_t>* Continue;
    uint32_t TempBase;
  };
  TLoopState BeginLoop();
  void EndLoop(const TLoopState& Saved, uint32_t BreakTarget, uint32_t ContinueTarget);
  bool HasInvalidJumps(uint32_t Start, uint32_t End);
  bool CheckJumpBlock(TScProcedure* Proc, uint32_t Start, uint32_t End);

  // The shared declarations: the predefined ones, the last shared unit's, and
  // the set the running compile's tables begin with (nullptr: none).
  std::unique_ptr<TScDeclarationSet> FStandardSet;
  std::unique_ptr<TScDeclarationSet> FUnitSet;
  const TScDeclarationSet* FAttached = nullptr;
  bool FDeclaringShared = false;  // a shared unit is declaring (it cannot ask for another)
  // Positions in FRegProcs where this compile put its own copy of a set record.
  std::vector<uint32_t> FCopiedRegProcs;
  // Takes the records of the running compile's tables as a set (the records
  // from Base's counts on become the set's); nullptr when they cannot be shared.
  std::unique_ptr<TScDeclarationSet> CaptureDeclarations(const TScDeclarationSet* Base, uint32_t Messages);
  // The tables, which hold exactly the records of a set this one extends (or
  // none), begin with Set's records from now on.
  void AttachDeclarations(const TScDeclarationSet& Set);
  // Puts the shared types back as they were made and takes the set's records
  // out of the tables, before the tables free what they own: what follows the
  // set's records, and the compile's copies in their place.
  void ReleaseDeclarations();

  // Host prototype texts already read, by their exact text.
  std::unordered_map<std::string, TScPrototypeShape> FPrototypeShapes;
  // The texts in the order they were first declared, and where the declarations
  // of this compile stand in that order: a host that declares the same texts in
  // the same order finds each one by one comparison, without hashing it.
  std::vector<std::pair<const std::string, TScPrototypeShape>*> FShapeOrder;
  size_t FShapeCursor = 0;
  // Host type texts already tokenized, by their exact text (nullptr: the text
  // does not tokenize), at most kMaxTypeTexts of them.
  static constexpr size_t kMaxTypeTexts = 256;
  std::unordered_map<std::string, std::unique_ptr<TScPascalParser>> FTypeTextTokens;

  // Nesting of expressions, statements, type expressions and constant
  // expressions: each reader counts its own depth and refuses to go deeper than
  // kScMaxNesting, so that a script from content cannot exhaust the stack.
 public:
  enum TNestingKind : uint8_t { nkExpression, nkStatement, nkType, nkConstant, nkKinds };
  // True when one more level of Kind is allowed (the caller must then call
  // LeaveNesting); otherwise an error at Position and false.
  bool EnterNesting(TNestingKind Kind, uint32_t Position);
  void LeaveNesting(TNestingKind Kind) { --FNesting[Kind]; }

  // The compile's size (kScMaxCompileBytes). ChargeConstantBytes counts Bytes
  // of a constant's value about to be copied or added to; it and
  // WithinCompileLimit answer false, after an error (at Position, or at the
  // current token), once the code and the values made pass the limit.
  // WriteVariant leaves out a constant that would pass it and the statement
  // compiler fails before the next statement; the driver asks again about the
  // container it wrote.
  bool ChargeConstantBytes(uint64_t Bytes, uint32_t Position) {
    FConstantBytes += Bytes;
    return CompileBytes() <= kScMaxCompileBytes || CompileTooLarge(Position);
  }
  bool WithinCompileLimit() {
    return (!FCodeOverflow && CompileBytes() <= kScMaxCompileBytes && FOutput.size() <= kScMaxCompileBytes) ||
           CompileTooLarge(FParser->GetCurrTokenPos());
  }

 private:
  uint64_t CompileBytes() const {
    return FConstantBytes + FFinishedCode + (FCurrProc != nullptr ? FCurrProc->Data.size() : 0);
  }
  bool CompileTooLarge(uint32_t Position);
  // Puts the compiler back in order after an exception left a compile half
  // done: the tables freed, and the shared declarations dropped (a shared type
  // may be half entered in the used list), to be made again by the next compile.
  void RecoverFromException();

  uint32_t FNesting[nkKinds] = {};
  // Bytes of constant values copied or folded, and of the code of the
  // procedures already compiled, in this compile; FCodeOverflow once a
  // constant was left out of the code.
  uint64_t FConstantBytes = 0;
  uint64_t FFinishedCode = 0;
  bool FCodeOverflow = false;
  // Work lists of the code generator's walks over value trees, kept between calls.
  std::vector<TScValue*> FSpineList;
  std::vector<TScValue*> FOutregList;

  // One type under way in AT2UT: its inner references taken so far and, for a
  // procedural type, its declaration still to convert and converted.
  struct TTypeWalk {
    TScType* T = nullptr;
    uint32_t Next = 0;
    std::string Rest, Out;
  };
  // The types under way, kept between calls.
  std::vector<TTypeWalk> FTypeWalk;
  // The next inner reference of W's type (available numbering) into N; false
  // when there is none left.
  static bool TakeInnerType(TTypeWalk& W, uint32_t& N);
  // Stores the used number of the reference TakeInnerType gave last.
  static void PutInnerType(TTypeWalk& W, uint32_t Used);
  // T's place in the used list, or kScNoType.
  uint32_t UsedIndexOf(const TScType* T) const;

  mutable TScNameIndex FTypeIndex, FProcIndex, FRegProcIndex, FVarIndex, FConstIndex;

  // Code ranges of the loops and CASE statements of the procedure being
  // compiled, checked again once all of its gotos are known: 4 bytes start and
  // 4 bytes end per block, like the label and goto records.
  std::string FJumpCheckBlocks;
  TScProcedure* FJumpCheckProc = nullptr;  // the procedure those blocks belong to
  // Stack temporaries alive when the innermost loop's body began: BREAK and
  // CONTINUE pop those allocated since (by a CASE around them) before they jump.
  uint32_t FLoopTempBase = 0;
};
