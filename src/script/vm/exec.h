#pragma once
// The executer: the bytecode virtual machine of the item scripts. It holds the
// tables of one loaded container (types, procedures, global variables), the stack
// of value cells, the error record of the last run and the registry of host and
// library procedures, which are bound by name whenever a container is loaded.
//
// Life of a run: LoadData (Clear + read + build the tables) -> RunScript (the
// main block) or RunProc (one exported procedure with parameter cells). A
// run-time problem never throws: it becomes one code in the error record
// (ExceptionCode / ExceptionString / ExceptionProcNo / ExceptionPos) and pauses
// the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/vm/variant.h"

class TScExec;
struct TProcRec;
namespace scvm {
struct TBlockTexts;
struct TDecodedBlock;
struct TMicro;
struct TStep;
}

// The run-time procedure of a host or library procedure: called by opCall with
// the executer, the procedure record, the global variables and the stack (the
// parameters and the result cell are on top, see the calling convention). True
// on success; false becomes erCouldNotCallProc unless the procedure recorded an
// error of its own first.
using TScProcPtr = bool (*)(TScExec* Caller, TScProcRec* Proc, TScVariantList& Globals, TScVariantList& Stack);
// Called for a registry entry when the registry is released.
using TScFreeProc = void (*)(TScExec* Caller, TProcRec* Proc);
// Resolves a host procedure import that has no name (its import declaration is in
// Proc->ExportDecl); true when it bound Proc.
using TScSpecialProcImport = bool (*)(TScExec* Sender, TScProcRec* Proc, void* Tag);
// Optional observer called before the first instruction of a run and after each.
using TScOnRunLine = void (*)(TScExec* Sender);

enum TScStatus : uint8_t {
  isNotLoaded = 0,  // nothing loaded
  isLoaded = 1,     // a container is loaded and nothing runs
  isRunning = 2,
  isPaused = 3,     // interrupted: by an error, by Pause, or around RunProc
};

// One loaded procedure.
struct TScProcRec {
  bool ExternalProc = false;  // host or library procedure
  // Script procedure: export name, export declaration and name hash. Host
  // procedure: ExportDecl holds the import declaration (result byte, then one byte
  // per parameter, 1 for var).
  std::string ExportName;
  std::string ExportDecl;
  uint32_t ExportNameHash = 0;
  // A script procedure's own copy of its instruction block.
  std::string Data;
  uint32_t Length = 0;
  // Host procedure: bound from the registry at load.
  TScProcPtr ProcPtr = nullptr;
  std::string Name;  // host procedure's name as it stands in the container
  void* Ext1 = nullptr;
  void* Ext2 = nullptr;
  uint32_t ProcNo = 0;  // its number in the loaded container
  // Script procedure: how often runs entered it or jumped back in it; its block
  // is decoded for the step loop once it is used more than once.
  uint32_t Heat = 0;
  // Its decoded block, once decoded (owned by the executer).
  scvm::TDecodedBlock* Block = nullptr;
};

// One registered host or library procedure.
struct TProcRec {
  std::string Name;  // compared exactly
  uint32_t Hash = 0;
  TScProcPtr ProcPtr = nullptr;
  TScFreeProc FreeProc = nullptr;
  void* Ext1 = nullptr;
  void* Ext2 = nullptr;
};

struct TScExportedVar {
  std::string Name;
  uint32_t NameHash = 0;
  uint32_t VarNo = 0;
};

// A resource released by Clear (last first).
struct TScResource {
  void (*Proc)(TScExec* Sender, void* P) = nullptr;
  void* P = nullptr;
};

// Limits of one run. A run that reaches one stops with an error in the record
// and a line in the log, instead of freezing or exhausting the game.
constexpr uint64_t kScMaxInstructions = 50'000'000;  // per RunScript / RunProc
constexpr uint32_t kScMaxCallDepth = 1000;             // nested script calls
constexpr uint32_t kScMaxStackCells = 1u << 18;        // cells on the stack
// Error parameter (code erCustomError) of a run that used up its instructions.
extern const char* const kScInstructionLimitText;
// A built-in whose work grows with its arguments pays that work from the same
// budget (ChargeWork), at about the time an instruction takes (1 - 5 ns on the
// machines of docs/performance.md), so that the budget bounds a run's time and
// not only its count of instructions:
// - text copied, filled, converted or parsed: one instruction per 8 characters
//   (about 0.3 - 1 ns a character through the library's copies);
constexpr uint32_t kScTextCharsPerInstruction = 8;
// - text searched (Pos): one instruction per 2 characters of the text and the
//   pattern (the linear search reads a character in 0.5 - 3 ns);
constexpr uint32_t kScSearchCharsPerInstruction = 2;
// - array cells made or freed: 16 instructions a cell (about 70 ns a cell).
constexpr uint32_t kScInstructionsPerCell = 16;
// The executer's own instructions pay the same way for the values they copy,
// join, compare or make (scvm::AssignWork and its neighbours in
// exec_internal.h): a text one instruction per 8 characters (a comparison per 8
// characters of each text, up to the shorter one's end), a record or array value
// 16 a cell, deep. Freeing is paid with the making: a value's cells are freed at
// most once, and only after some instruction or routine made and paid for them.
// An instruction pays only for its work beyond kScFreeWork instructions, so that
// small values (texts up to 512 characters, values of up to four cells) cost
// what an instruction costs. An instruction whose work the budget cannot pay
// stops the run with the budget's error before it changes anything, at the
// bytes of the instruction read so far.
constexpr uint64_t kScFreeWork = 64;

class TScExec {
 public:
  TScExec();
  virtual ~TScExec();
  TScExec(const TScExec&) = delete;
  TScExec& operator=(const TScExec&) = delete;

  // --- Virtual operations ---
  // Calls FOnRunLine. The loop calls it before the first instruction of a run
  // and after each one while an observer is set, so an instruction costs no
  // virtual call when none is.
  virtual void RunLine();
  // Binds a host procedure of a container being loaded: a registered name copies
  // the registration's ProcPtr, Ext1 and Ext2; an empty name is offered to the
  // special import handlers. False refuses the container (erCannotImport).
  virtual bool ImportProc(const std::string& Name, TScProcRec* Proc);
  // Records an error. Code 0 clears the record; any other code is kept only when
  // the record holds no error yet (the first error of a run wins).
  virtual void ExceptionProc(int32_t ProcNo, int32_t Position, uint8_t Code, const std::string& Param);
  // Clear, then read and check the container and build the tables. False with the
  // reader's error in the record; the executer is then empty. Refused (false)
  // while a run is in progress.
  virtual bool LoadData(const std::string& Data);
  // Releases everything of the loaded container; the registry and the error
  // record stay. Ignored while a run is in progress.
  virtual void Clear();
  // Replaces every global variable by a fresh zero cell of its type.
  virtual void Cleanup();
  virtual void Stop();
  virtual void Pause();

  // --- Running ---
  // Starts the main block (status isLoaded) or resumes (isPaused) and runs until
  // the status leaves isRunning. False without running in any other status or
  // without a main procedure; true otherwise, also after a run-time error.
  bool RunScript();
  // Runs script procedure ProcNo to its end with Params as its parameter cells,
  // pushed in list order (entry 0 deepest, so a caller lists the parameters from
  // the last to the first; a function's result cell goes last). The cells stay
  // the caller's. False for a procedure number that is not a loaded script
  // procedure (0xFFFFFFFF included), when nothing is loaded, during a run, or
  // for a list entry that is not a typed cell.
  bool RunProc(const TScVariantList& Params, uint32_t ProcNo);
  // Number of the first script procedure exported under exactly Name, or
  // 0xFFFFFFFF.
  uint32_t GetProc(const std::string& Name) const;

  // --- Registry ---
  // Adds a host or library procedure; null (and nothing changes) when the name is
  // registered already.
  TProcRec* RegisterFunctionName(const std::string& Name, TScProcPtr ProcPtr, void* Ext1, void* Ext2);
  TProcRec* LookupProc(const std::string& Name) const;
  void AddSpecialProcImport(TScSpecialProcImport Handler, void* Tag);
  void AddResource(void (*Proc)(TScExec*, void*), void* P);

  // Takes Instructions from the budget of the run in progress, for work a
  // built-in does beyond its own instruction (see kScTextCharsPerInstruction).
  // False when the budget cannot pay: the run then stops with the budget's error
  // (as an instruction beyond the budget stops it) and the built-in must leave
  // its work undone and answer true. Outside a run nothing is charged.
  bool ChargeWork(uint64_t Instructions);

  // --- Errors ---
  // Reports an error at the current point (procedure, position) and pauses.
  void CMD_Err(uint8_t Code);
  void CMD_Err2(uint8_t Code, const std::string& Param);
  int32_t ExceptionProcNo() const { return ExProc; }
  int32_t ExceptionPos() const { return ExPos; }
  uint8_t ExceptionCode() const { return ExEx; }
  const std::string& ExceptionString() const { return ExParam; }

  // --- Tables ---
  TScTypeRec* GetTypeNo(uint32_t No);
  TScTypeRec* FindType2(uint8_t BaseType);
  uint32_t TypeCount() const { return static_cast<uint32_t>(FTypes.size()); }
  uint32_t ProcCount() const { return static_cast<uint32_t>(FProcs.size()); }
  TScProcRec* GetProcRec(uint32_t No) { return No < FProcs.size() ? &FProcs[No] : nullptr; }
  uint32_t GlobalVarCount() const { return static_cast<uint32_t>(FGlobalVars.size()); }
  TScVariant* GetGlobalVar(uint32_t No) const { return No < FGlobalVars.size() ? FGlobalVars[No] : nullptr; }
  const std::vector<TScExportedVar>& ExportedVars() const { return FExportedVars; }
  TScVariantList& Stack() { return FStack; }
  TScTypeRec* ReturnAddressType() { return &FReturnAddressType; }
  TScVariantMemoryManager* Pool() { return MM.get(); }

  TScStatus Status() const { return FStatus; }
  uint32_t MainProc() const { return FMainProc; }
  TScProcRec* CurrProc() const { return FCurrProc; }
  uint32_t CurrentPosition() const { return FCurrentPosition; }
  uint32_t CurrStackBase() const { return FCurrStackBase; }

  void* FId = nullptr;
  bool FCallCleanup = true;
  TScOnRunLine FOnRunLine = nullptr;
  // Instruction budget of each RunScript / RunProc (kScMaxInstructions).
  uint64_t MaxInstructions = kScMaxInstructions;
  // Uses (entries and jumps back) after which a procedure's block is decoded
  // for the step loop; 1 decodes every block at its first use.
  uint32_t DecodeAfterUses = 2;

 protected:
  bool FJumpFlag = false;
  std::unique_ptr<TScVariantMemoryManager> MM;
  std::vector<TScResource> FResources;
  std::vector<TScExportedVar> FExportedVars;
  std::vector<TScTypeRec> FTypes;
  std::vector<TScProcRec> FProcs;
  TScVariantList FGlobalVars;
  TScVariantList FStack;
  uint32_t FMainProc = 0xFFFFFFFFu;
  TScStatus FStatus = isNotLoaded;
  TScProcRec* FCurrProc = nullptr;
  uint32_t FCurrentPosition = 0;
  uint32_t FCurrStackBase = 0xFFFFFFFFu;
  std::vector<std::pair<TScSpecialProcImport, void*>> FSpecialProcList;
  std::vector<std::unique_ptr<TProcRec>> FRegProcs;
  int32_t ExProc = -1;
  int32_t ExPos = -1;
  uint8_t ExEx = 0;
  std::string ExParam;

 private:
  // How far the byte loop runs: to the end of the run, one instruction, or
  // until the run enters a procedure whose block is worth decoding.
  enum TByteRunMode : uint8_t { brAll, brSingle, brUntilHot };
  // Runs the current run from FCurrProc / FCurrentPosition until it leaves the
  // running status: by decoded steps where it can, by the byte loop otherwise.
  void RunLoop();
  void RunBytes(TByteRunMode Mode);
  // The step loop; returns when the run stops running or needs the byte loop
  // for the rest of the run (Bytes set).
  void RunSteps(bool& Bytes);
  // The decoded block of a script procedure, decoding it when it is used the
  // second time (Count: count this use); null while it is not worth it.
  scvm::TDecodedBlock* BlockFor(TScProcRec* Proc, bool Count);
  void DecodeBlock(const TScProcRec& Proc, scvm::TDecodedBlock& Block);
  void ReleaseStack();
  // Stops the run at a limit: error record, pause, one log line.
  void LimitErr(uint8_t Code, const std::string& Param, const char* What);

  TScTypeRec FReturnAddressType;
  // Cells of the constant operands of the instruction being executed (one per
  // operand place); never part of the pool, never pushed themselves.
  TScVariant FConst[3];
  // The byte loop's copies of the longer text constants of each script
  // procedure's block, by procedure number (see TBlockTexts in exec.cpp): read
  // in place, so that a read costs the same whatever the text's length. Emptied
  // with the container; the records stay for the next one's.
  std::vector<std::unique_ptr<scvm::TBlockTexts>> FBlockTexts;
  uint32_t FCallDepth = 0;
  bool FInRun = false;
  // Instructions the current run may still execute.
  uint64_t FBudget = 0;
  // Decoded blocks by procedure number; kept across loads so their memory is
  // reused.
  std::vector<std::unique_ptr<scvm::TDecodedBlock>> FBlocks;
  // Cells of numbers and return addresses the step loop released during the
  // current run, kept for its next pushes instead of going back to the pool
  // (a recursion going up and down across a page boundary would otherwise make
  // and free a page each time); all go back to the pool when the run stops.
  static constexpr uint32_t kSpareCells = 64;
  // The temporaries of the sequence step that runs (see TMicro; kSeqTemps).
  TScVariant FSeqTemps[16];
  // A pointer to each of them, so that a micro-op finds a temporary as it finds
  // a global: through a fixed place of a cell pointer.
  TScVariant* FSeqTempRefs[16];
  // Set by a sequence run that stops at a conditional jump it takes (else it
  // stops at a micro-op whose instruction the byte loop must run).
  bool FSeqExit = false;
  TScVariant* FSpare[kSpareCells] = {};
  uint32_t FSpareCount = 0;
  void ReleaseSpareCells();
};
