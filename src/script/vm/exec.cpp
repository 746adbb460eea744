#include "script/vm/exec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/logger.h"
#include "script/bytecode/container.h"
#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/support/sc_lists.h"
#include "script/vm/cell_pool.h"
#include "script/vm/decoded_block.h"
#include "script/vm/exec_internal.h"

static_assert(std::endian::native == std::endian::little, "the instruction decoder reads little-endian words directly");

const char* const kScInstructionLimitText = "Instruction limit exceeded";

namespace {
using scvm::AssignWork;
using scvm::CompareWork;
using scvm::CopyScalar;
using scvm::CopyWork;
using scvm::IsPlainScalar;
using scvm::IsSmallInt;
using scvm::JoinWork;
using scvm::kNone;
using scvm::MakeWork;
using scvm::NewCell;
using scvm::ReleaseCell;
using scvm::SmallIntValue;
using scvm::WorkCharge;
using scvm::WorkLimit;

// Read cursor over the instruction block being executed. Every read checks what
// is left first; Pos never exceeds Len inside an instruction.
struct TCur {
  const uint8_t* Code;
  uint32_t Len;
  uint32_t Pos;
};

inline bool RdU8(TCur& c, uint8_t& v) {
  if (c.Pos >= c.Len) return false;
  v = c.Code[c.Pos++];
  return true;
}

inline bool RdU32(TCur& c, uint32_t& v) {
  if (c.Len - c.Pos < 4) return false;
  std::memcpy(&v, c.Code + c.Pos, 4);
  c.Pos += 4;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- text constants
//
// A text constant is read in place in both loops, so that its read costs the
// same whatever its length: the step loop decodes a block's constants once, and
// the byte loop reads the longer texts of a block from copies it makes at their
// first read. Which constants it keeps does not depend on what ran before: those
// of the instructions a walk from the block's start reads one after the other,
// up to the first instruction it cannot read, exactly the instructions the step
// loop decodes. Their texts lie side by side in the block, so the copies take
// at most the block's size. A constant read anywhere else (only a hand-made
// block jumps into the middle of an instruction, and only the byte loop runs
// what follows such a jump) is copied at that read and pays for the copy from
// the budget first, one instruction per kScTextCharsPerInstruction characters.
namespace scvm {

// Texts of fewer characters are copied at each read: at most 15 characters,
// about what reading a number's value costs (and what std::string keeps in
// the cell itself, so a new constant cell needs no allocation for them).
constexpr uint32_t kScKeptTextChars = 16;

// The operand layout of each opcode (opcodes.h), by its code.
constexpr const char* kLayouts[kScOpcodeCount] = {
#define SC_VM_LAYOUT(name, code, layout) layout,
    SC_OPCODE_LIST(SC_VM_LAYOUT)
#undef SC_VM_LAYOUT
};

struct TBlockTexts {
  // The walk goes only as far as the reads have needed: the instruction at
  // Walked is the next one, unless the walk has met one it cannot read.
  uint32_t Walked = 0;
  bool WalkEnded = false;
  // The kept constants in block order: the position of each one's length word,
  // and its cell (type null until its first read).
  std::vector<uint32_t> Where;
  std::deque<TScVariant> Cells;

  void Reset() {
    Walked = 0;
    WalkEnded = false;
    Where.clear();
    Cells.clear();
  }

  // Moves the walk past the instruction at Walked, noting its text constants of
  // kScKeptTextChars characters or more. False when the instruction cannot be
  // read (the step loop's decoder stops there too).
  bool WalkOne(const uint8_t* Code, uint32_t Len, const std::vector<TScTypeRec>& Types) {
    uint32_t pos = Walked;
    if (pos >= Len || Code[pos] >= kScOpcodeCount) return false;
    const char* layout = kLayouts[Code[pos]];
    ++pos;
    uint32_t found[3];
    uint32_t count = 0;
    for (; *layout != 0; ++layout) {
      if (*layout == 'b') {
        if (pos >= Len) return false;
        ++pos;
        continue;
      }
      if (*layout != 'o') {  // a number or a jump offset
        if (Len - pos < 4) return false;
        pos += 4;
        continue;
      }
      if (Len - pos < 5) return false;
      const uint8_t kind = Code[pos];
      uint32_t param;
      std::memcpy(&param, Code + pos + 1, 4);
      pos += 5;
      if (kind == okVariable) continue;
      if (kind == okElement || kind == okElementByVar) {
        if (Len - pos < 4) return false;
        pos += 4;
        continue;
      }
      if (kind != okConstant || param >= Types.size()) return false;
      const int width = ScInlineConstantWidth(Types[param].BaseType);
      if (width < 0) return false;
      if (width > 0) {
        if (Len - pos < static_cast<uint32_t>(width)) return false;
        pos += static_cast<uint32_t>(width);
        continue;
      }
      uint32_t n;
      if (Len - pos < 4) return false;
      std::memcpy(&n, Code + pos, 4);
      if (Len - pos - 4 < n) return false;
      if (n >= kScKeptTextChars && count < 3) found[count++] = pos;
      pos += 4 + n;
    }
    for (uint32_t i = 0; i < count; ++i) {
      Where.push_back(found[i]);
      Cells.emplace_back();
    }
    Walked = pos;
    return true;
  }

  // The cell kept for the text constant whose length word is at Pos, walking
  // as far as needed; null when Pos is not one the walk reads.
  TScVariant* Find(uint32_t Pos, const uint8_t* Code, uint32_t Len, const std::vector<TScTypeRec>& Types) {
    while (!WalkEnded && Walked <= Pos) {
      if (!WalkOne(Code, Len, Types)) WalkEnded = true;
    }
    auto it = std::lower_bound(Where.begin(), Where.end(), Pos);
    if (it == Where.end() || *it != Pos) return nullptr;
    return &Cells[static_cast<size_t>(it - Where.begin())];
  }
};

}  // namespace scvm

TScExec::TScExec() : MM(std::make_unique<TScVariantMemoryManager>()) {
  FReturnAddressType.BaseType = btReturnAddress;
  for (uint32_t i = 0; i < 16; ++i) FSeqTempRefs[i] = &FSeqTemps[i];
}

TScExec::~TScExec() {
  FInRun = false;
  Clear();
  FSpecialProcList.clear();
  for (auto& r : FRegProcs) {
    if (r->FreeProc != nullptr) r->FreeProc(this, r.get());
  }
  FRegProcs.clear();
  MM.reset();
}

// ---------------------------------------------------------------- registry

TProcRec* TScExec::RegisterFunctionName(const std::string& Name, TScProcPtr ProcPtr, void* Ext1, void* Ext2) {
  if (LookupProc(Name) != nullptr) return nullptr;
  auto r = std::make_unique<TProcRec>();
  r->Name = Name;
  r->Hash = MakeHash(Name);
  r->ProcPtr = ProcPtr;
  r->Ext1 = Ext1;
  r->Ext2 = Ext2;
  FRegProcs.push_back(std::move(r));
  return FRegProcs.back().get();
}

TProcRec* TScExec::LookupProc(const std::string& Name) const {
  uint32_t h = MakeHash(Name);
  for (const auto& r : FRegProcs) {
    if (r->Hash == h && r->Name == Name) return r.get();
  }
  return nullptr;
}

void TScExec::AddSpecialProcImport(TScSpecialProcImport Handler, void* Tag) {
  FSpecialProcList.emplace_back(Handler, Tag);
}

void TScExec::AddResource(void (*Proc)(TScExec*, void*), void* P) { FResources.push_back(TScResource{Proc, P}); }

bool TScExec::ImportProc(const std::string& Name, TScProcRec* Proc) {
  if (Name.empty()) {
    for (auto& [handler, tag] : FSpecialProcList) {
      if (handler != nullptr && handler(this, Proc, tag)) return true;
    }
    return false;
  }
  TProcRec* r = LookupProc(Name);
  if (r == nullptr) return false;
  Proc->ProcPtr = r->ProcPtr;
  Proc->Ext1 = r->Ext1;
  Proc->Ext2 = r->Ext2;
  return true;
}

// ---------------------------------------------------------------- errors

void TScExec::ExceptionProc(int32_t ProcNo, int32_t Position, uint8_t Code, const std::string& Param) {
  if (Code == ErNoError) {
    ExProc = -1;
    ExPos = -1;
    ExEx = ErNoError;
    ExParam.clear();
    return;
  }
  if (ExEx != ErNoError) return;
  ExProc = ProcNo;
  ExPos = Position;
  ExEx = Code;
  ExParam = Param;
}

void TScExec::CMD_Err(uint8_t Code) { CMD_Err2(Code, std::string()); }

void TScExec::CMD_Err2(uint8_t Code, const std::string& Param) {
  int32_t procNo = FCurrProc != nullptr ? static_cast<int32_t>(FCurrProc->ProcNo) : -1;
  ExceptionProc(procNo, static_cast<int32_t>(FCurrentPosition), Code, Param);
  FStatus = isPaused;
}

void TScExec::LimitErr(uint8_t Code, const std::string& Param, const char* What) {
  CMD_Err2(Code, Param);
  int32_t procNo = FCurrProc != nullptr ? static_cast<int32_t>(FCurrProc->ProcNo) : -1;
  LogError(std::string("Script run stopped: ") + What + " in proc " + std::to_string(procNo) + " at char " +
               std::to_string(FCurrentPosition),
           "TScExec");
}

bool TScExec::ChargeWork(uint64_t Instructions) {
  if (!FInRun || FStatus != isRunning) return true;
  if (Instructions <= FBudget) {
    FBudget -= Instructions;
    return true;
  }
  FBudget = 0;
  LimitErr(erCustomError, kScInstructionLimitText, "instruction limit reached");
  return false;
}

uint64_t scvm::ValueWork(const TScVariant* V, uint64_t Limit) {
  switch (V->BaseType()) {
    case btString:
    case btPChar:
      return V->tstring.size() / kScTextCharsPerInstruction;
    case btVariant:
      return kScInstructionsPerCell + (V->tvariant != nullptr ? ValueWork(V->tvariant, Limit) : 0);
    case btRecord:
    case btArray: {
      const TValueRecord* r = V->trecord;
      if (r == nullptr) return 0;
      uint64_t w = static_cast<uint64_t>(r->Items.size()) * kScInstructionsPerCell;
      if (V->FType->PlainItems) return w;
      for (const TScVariant* item : r->Items) {
        if (w > Limit) break;
        if (!IsPlainScalar(item->BaseType())) w += ValueWork(item, Limit - w);
      }
      return w;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- tables

TScTypeRec* TScExec::GetTypeNo(uint32_t No) { return No < FTypes.size() ? &FTypes[No] : nullptr; }

TScTypeRec* TScExec::FindType2(uint8_t BaseType) {
  for (TScTypeRec& t : FTypes) {
    if (t.BaseType == BaseType) return &t;
  }
  return nullptr;
}

uint32_t TScExec::GetProc(const std::string& Name) const {
  uint32_t h = MakeHash(Name);
  for (const TScProcRec& p : FProcs) {
    if (!p.ExternalProc && !p.ExportName.empty() && p.ExportNameHash == h && p.ExportName == Name) return p.ProcNo;
  }
  return kNone;
}

void TScExec::ReleaseStack() {
  FreePScVariantList(MM.get(), FStack);
  FCallDepth = 0;
}

void TScExec::Clear() {
  if (FInRun) return;  // the running block and stack must outlive the run
  for (size_t i = FResources.size(); i > 0; --i) {
    if (FResources[i - 1].Proc != nullptr) FResources[i - 1].Proc(this, FResources[i - 1].P);
  }
  FResources.clear();
  FExportedVars.clear();
  ReleaseStack();
  ReleaseSpareCells();
  FProcs.clear();
  // The decoded blocks belonged to the procedures just released; their memory
  // stays for the next container's.
  for (auto& b : FBlocks) {
    if (b == nullptr) continue;
    b->Consts.clear();
    b->ConstRefs.clear();
  }
  FreePScVariantList(MM.get(), FGlobalVars);
  for (TScVariant& k : FConst) {
    k.FType = nullptr;
    std::string().swap(k.tstring);
  }
  for (auto& t : FBlockTexts) {
    if (t != nullptr && (t->Walked != 0 || t->WalkEnded)) t->Reset();
  }
  FTypes.clear();
  FStatus = isNotLoaded;
  FMainProc = kNone;
  FCurrProc = nullptr;
  FCurrentPosition = 0;
  FCurrStackBase = kNone;
  // A new container's runs do not see the flag the last one's left set.
  FJumpFlag = false;
}

void TScExec::Cleanup() {
  if (FStatus == isNotLoaded) return;
  for (TScVariant*& g : FGlobalVars) {
    TScVariant* fresh = CreateVariant(MM.get(), g->FType);
    if (fresh == nullptr) continue;
    DisposeVariant(MM.get(), g);
    g = fresh;
  }
}

void TScExec::Stop() {
  if (FStatus == isRunning) {
    FStatus = isLoaded;
  } else if (FStatus == isPaused) {
    FStatus = isLoaded;
    ReleaseStack();
  }
}

void TScExec::Pause() {
  if (FStatus == isRunning) FStatus = isPaused;
}

void TScExec::RunLine() {
  if (FOnRunLine != nullptr) FOnRunLine(this);
}

// ---------------------------------------------------------------- loading

bool TScExec::LoadData(const std::string& Data) {
  if (FInRun) return false;
  Clear();
  ExceptionProc(-1, -1, ErNoError, std::string());

  TScContainer c;
  TScLoadError err;
  auto bind = [this](uint32_t ProcNo, const TScContainerProc& P) {
    if (FProcs.size() <= ProcNo) FProcs.resize(ProcNo + 1);
    TScProcRec& r = FProcs[ProcNo];
    r.ExternalProc = true;
    r.Name = P.Name;
    r.ExportDecl = P.Decl;
    r.ProcNo = ProcNo;
    return ImportProc(P.Name, &r);
  };
  if (!ScReadContainer(Data, c, err, bind)) {
    Clear();
    ExceptionProc(-1, static_cast<int32_t>(err.Offset), err.Code, err.Param);
    return false;
  }

  FTypes.resize(c.Types.size());
  for (size_t i = 0; i < c.Types.size(); ++i) {
    TScContainerType& ct = c.Types[i];
    TScTypeRec& t = FTypes[i];
    t.BaseType = ct.BaseType;
    if (ct.BaseType == btRecord) {
      t.Ext.reserve(ct.FlatFields.size());
      for (uint32_t f : ct.FlatFields) t.Ext.push_back(&FTypes[f]);
      // Fields and elements are of types read before (the reader checks it).
      t.PlainItems = true;
      for (const TScTypeRec* f : t.Ext) t.PlainItems = t.PlainItems && IsPlainScalar(f->BaseType);
    } else if (ct.BaseType == btArray) {
      t.ElementType = &FTypes[ct.ElementType];
      t.PlainItems = IsPlainScalar(t.ElementType->BaseType);
    }
    if (ct.Exported) {
      t.ExportName = std::move(ct.ExportName);
      t.ExportNameHash = MakeHash(t.ExportName);
    }
  }

  FProcs.resize(c.Procs.size());
  for (size_t i = 0; i < c.Procs.size(); ++i) {
    TScContainerProc& cp = c.Procs[i];
    TScProcRec& p = FProcs[i];
    p.ProcNo = static_cast<uint32_t>(i);
    if (cp.IsHost()) continue;  // filled while binding
    p.ExternalProc = false;
    p.Data = std::move(cp.Code);
    p.Length = static_cast<uint32_t>(p.Data.size());
    if ((cp.Flags & kScProcExported) != 0) {
      p.ExportName = std::move(cp.Name);
      p.ExportDecl = std::move(cp.Decl);
      p.ExportNameHash = MakeHash(p.ExportName);
    }
  }

  FGlobalVars.reserve(c.Vars.size());
  for (size_t i = 0; i < c.Vars.size(); ++i) {
    TScContainerVar& v = c.Vars[i];
    TScVariant* cell = CreateVariant(MM.get(), &FTypes[v.Type]);
    if (cell == nullptr) {
      Clear();
      ExceptionProc(-1, -1, erInvalidType, std::string());
      return false;
    }
    FGlobalVars.push_back(cell);
    if ((v.Flags & 1) != 0) {
      FExportedVars.push_back(TScExportedVar{v.ExportName, MakeHash(v.ExportName), static_cast<uint32_t>(i)});
    }
  }

  FMainProc = c.MainProc;
  FStatus = isLoaded;
  return true;
}

// ---------------------------------------------------------------- running

bool TScExec::RunScript() {
  if (FInRun) return false;  // not re-entrant: a host call may not start another run
  ExceptionProc(-1, -1, ErNoError, std::string());
  switch (FStatus) {
    case isLoaded:
      if (FMainProc == kNone) return false;
      FStatus = isRunning;
      FCurrProc = &FProcs[FMainProc];
      FCurrStackBase = kNone;
      FCurrentPosition = 0;
      FCallDepth = 0;
      if (FCurrProc->ExternalProc) {
        CMD_Err(erNoMainProc);
        FStatus = isLoaded;
        return true;
      }
      break;
    case isPaused:
      FStatus = isRunning;
      break;
    default:
      return false;
  }
  FInRun = true;
  FBudget = MaxInstructions;
  RunLoop();
  FInRun = false;
  if (FStatus == isLoaded) {
    ReleaseStack();
    if (FCallCleanup) Cleanup();
  }
  return true;
}

bool TScExec::RunProc(const TScVariantList& Params, uint32_t ProcNo) {
  if (FInRun || FStatus == isNotLoaded || ProcNo >= FProcs.size() || FProcs[ProcNo].ExternalProc) return false;
  for (TScVariant* p : Params) {
    if (p == nullptr || p->FType == nullptr) return false;
  }
  if (FStack.size() + Params.size() + 1 > kScMaxStackCells) return false;
  TScVariant* ra = MM->Alloc();
  if (ra == nullptr) return false;

  // The caller's cells hold one extra reference while they are on the stack, so
  // nothing the script does to its stack can release them.
  for (TScVariant* p : Params) {
    ++p->RefCount;
    FStack.push_back(p);
  }
  const size_t height = FStack.size();
  ra->FType = &FReturnAddressType;
  ra->treturnaddress = TReturnAddressValue{nullptr, FCurrentPosition, FCurrStackBase, kNone};
  FStack.push_back(ra);
  FCurrStackBase = static_cast<uint32_t>(height);
  TScProcRec* savedProc = FCurrProc;
  const TScStatus savedStatus = FStatus;
  const uint32_t savedDepth = FCallDepth;
  FCurrProc = &FProcs[ProcNo];
  FCurrentPosition = 0;
  FStatus = isPaused;

  bool result = RunScript();

  if (FStack.size() > height && FStack[height] == ra) {
    while (FStack.size() > height + 1) {
      DisposeVariant(MM.get(), FStack.back());
      FStack.pop_back();
    }
    FStack.pop_back();
    FCurrentPosition = ra->treturnaddress.Position;
    FCurrStackBase = ra->treturnaddress.StackBase;
    DisposeVariant(MM.get(), ra);
  }
  // The parameter cells leave the stack without being released. When a Stop
  // emptied the stack meanwhile, it has dropped their extra reference already.
  const size_t n = Params.size();
  if (FStack.size() >= height) {
    bool intact = true;
    for (size_t i = 0; i < n && intact; ++i) intact = FStack[height - n + i] == Params[i];
    if (intact) {
      FStack.resize(height - n);
      for (TScVariant* p : Params) --p->RefCount;
    }
  }
  FStatus = savedStatus;
  FCurrProc = savedProc;
  FCallDepth = savedDepth;
  return result;
}

// ---------------------------------------------------------------- the byte loop
//
// The byte loop reads every instruction from the block's bytes. It runs
// procedures that are not decoded (yet), the single instructions the step loop
// hands over, and every run with an observer set, which sees each instruction.
//
// Dispatch is hidden behind three macros so that a switch or a computed-goto
// table is a build choice (define SC_VM_SWITCH_DISPATCH for the switch):
//   VM_DISPATCH(op)  jumps to the case of opcode op
//   VM_CASE(name)    starts the case of an opcode of SC_OPCODE_LIST
//   VM_NEXT()        ends a case: fetch the next instruction and dispatch it

// After an instruction (and before the first): leave after one instruction in
// single mode, RunLine, leave when the run no longer runs or has used its
// budget, then read the next opcode.
#define VM_FETCH()                                 \
  do {                                             \
    if (Mode == brSingle && ran) goto leave;       \
    ran = true;                                    \
    if (FOnRunLine != nullptr) {                   \
      FCurrentPosition = c.Pos;                    \
      RunLine();                                   \
    }                                              \
    if (FStatus != isRunning) goto leave;          \
    if (budget == 0) goto outOfBudget;             \
    --budget;                                      \
    if (c.Pos >= c.Len) goto outOfCode;            \
    op = c.Code[c.Pos++];                          \
  } while (0)

#if SC_VM_COMPUTED_GOTO
#define VM_DISPATCH(op)                            \
  if ((op) >= kScOpcodeCount) goto L_invalid;      \
  goto* kDispatch[op];
#define VM_CASE(name) L_##name:
#define VM_INVALID L_invalid:
#define VM_NEXT()                                  \
  do {                                             \
    VM_FETCH();                                    \
    VM_DISPATCH(op)                                \
  } while (0)
#else
#define VM_DISPATCH(op) switch (op)
#define VM_CASE(name) case name:
#define VM_INVALID default:
#define VM_NEXT() continue
#endif

// Pays the instruction's work beyond its own instruction (see kScFreeWork), or
// stops the run with the budget's error at the bytes read so far, before the
// instruction changes anything.
#define VM_PAY(work)                             \
  {                                              \
    const uint64_t w_ = WorkCharge(work);        \
    if (w_ != 0) {                               \
      if (w_ > budget) goto outOfBudget;         \
      budget -= w_;                              \
    }                                            \
  }

// Reports an error at the bytes read so far of the current instruction.
// (A plain block, not do-while: in the switch build VM_NEXT is a continue.)
#define VM_ERR(code)                               \
  {                                                \
    FCurrentPosition = c.Pos;                      \
    CMD_Err(code);                                 \
    VM_NEXT();                                     \
  }

// In brUntilHot mode, after the run has moved to another procedure or jumped
// back: leave for the step loop when the procedure it is in now has a decoded
// block or has become worth one.
#define VM_CHECK_HOT(counts)                                                         \
  if (Mode == brUntilHot && FOnRunLine == nullptr && FCurrProc != nullptr &&         \
      BlockFor(FCurrProc, counts) != nullptr)                                         \
    goto leave;

namespace {
// Everything an operand read needs of the executer, so the reads can be plain
// inline functions over the loop's locals.
struct TOperandEnv {
  TScExec* Exec;
  TScVariantList* Globals;
  TScVariantList* Stack;
  std::vector<TScTypeRec>* Types;
  TScVariant* Const;  // the three constant cells
  uint32_t* Position;
  TScProcRec* const* Proc;  // the procedure running
  std::vector<std::unique_ptr<scvm::TBlockTexts>>* Texts;
  // A text constant read outside the kept ones, its copy not paid yet: its
  // length (0: none) and type. The read answers null without an error, and
  // the loop pays before it copies (READ).
  uint32_t PaidText;
  TScTypeRec* PaidType;
};
}  // namespace

// Operand reads: each yields the cell or, after reporting its error at the bytes
// read so far, null.

struct TScExecOperands {
  static TScVariant* Fail(TScExec* E, uint32_t* Position, const TCur& c, uint8_t Code) {
    *Position = c.Pos;
    E->CMD_Err(Code);
    return nullptr;
  }

  static SC_VM_INLINE TScVariant* VarCell(TOperandEnv& env, TCur& c, uint32_t Address, uint32_t StackBase) {
    if (Address < kScFirstStackAddress) {
      if (Address < env.Globals->size()) return (*env.Globals)[Address];
      return Fail(env.Exec, env.Position, c, erOutOfGlobalVarsRange);
    }
    uint32_t slot = StackBase + (Address - kScFrameBaseAddress);
    if (slot < env.Stack->size()) return (*env.Stack)[slot];
    return Fail(env.Exec, env.Position, c, erOutOfStackRange);
  }

  // Pointer to its target, then Variant to its nested cell.
  static SC_VM_INLINE TScVariant* Follow(TOperandEnv& env, TCur& c, TScVariant* p) {
    if (p->FType->BaseType == btPointer) {
      p = p->tPointer;
      if (p == nullptr) return Fail(env.Exec, env.Position, c, erNullPointerException);
    }
    if (p->FType != nullptr && p->FType->BaseType == btVariant) {
      p = p->tvariant;
      if (p == nullptr) return Fail(env.Exec, env.Position, c, erNullPointerException);
      if (p->FType == nullptr) return Fail(env.Exec, env.Position, c, erNullVariantError);
    }
    return p;
  }

  // A text constant of kScKeptTextChars characters or more, its length word at
  // c.Pos: the cell the byte loop keeps for it, or, read outside the kept
  // ones, null with env.PaidText set and c.Pos past the length word (the copy
  // is made once it is paid). Null with Err set when bytes are missing.
  static __attribute__((noinline)) TScVariant* KeptText(TOperandEnv& env, TCur& c, TScTypeRec* T, uint8_t& Err) {
    uint32_t n;
    std::memcpy(&n, c.Code + c.Pos, 4);
    if (c.Len - c.Pos - 4 < n) {
      c.Pos += 4;
      Err = ErOutOfRange;
      return nullptr;
    }
    Err = ErNoError;
    const uint32_t no = (*env.Proc)->ProcNo;
    if (no >= env.Texts->size()) env.Texts->resize(no + 1);
    std::unique_ptr<scvm::TBlockTexts>& texts = (*env.Texts)[no];
    if (texts == nullptr) texts = std::make_unique<scvm::TBlockTexts>();
    TScVariant* k = texts->Find(c.Pos, c.Code, c.Len, *env.Types);
    if (k == nullptr) {
      c.Pos += 4;
      env.PaidText = n;
      env.PaidType = T;
      return nullptr;
    }
    if (k->FType == nullptr) k->tstring.assign(reinterpret_cast<const char*>(c.Code + c.Pos + 4), n);
    k->FType = T;
    c.Pos += 4 + n;
    return k;
  }

  // The paid copy of the text KeptText left unread, into constant cell Place.
  static TScVariant* PaidCopy(TOperandEnv& env, TCur& c, int Place) {
    TScVariant* k = &env.Const[Place];
    k->tstring.assign(reinterpret_cast<const char*>(c.Code + c.Pos), env.PaidText);
    k->FType = env.PaidType;
    c.Pos += env.PaidText;
    env.PaidText = 0;
    return k;
  }

  // A constant's value into constant cell Place, or a longer text's kept cell;
  // null with Err set when the type has no inline form or the bytes are
  // missing, and without (ErNoError) for a text whose copy is to be paid.
  static SC_VM_INLINE TScVariant* DecodeConstant(TOperandEnv& env, TCur& c, uint32_t TypeNo, int Place, uint8_t& Err) {
    Err = erInvalidType;
    if (TypeNo >= env.Types->size()) return nullptr;
    TScTypeRec* t = &(*env.Types)[TypeNo];
    if (ScInlineConstantWidth(t->BaseType) == 0 && c.Len - c.Pos >= 4) {  // a text
      uint32_t n;
      std::memcpy(&n, c.Code + c.Pos, 4);
      if (n >= scvm::kScKeptTextChars) return KeptText(env, c, t, Err);
    }
    TScVariant* k = &env.Const[Place];
    Err = scvm::ReadInlineConstant(c.Code, c.Len, c.Pos, t, *k);
    return Err == ErNoError ? k : nullptr;
  }

  static SC_VM_INLINE TScVariant* Constant(TOperandEnv& env, TCur& c, uint32_t TypeNo, int Place) {
    uint8_t err;
    TScVariant* k = DecodeConstant(env, c, TypeNo, Place, err);
    return k != nullptr || err == ErNoError ? k : Fail(env.Exec, env.Position, c, err);
  }

  // Reads one operand: Follow selects a following read; Temp is set for a constant.
  static SC_VM_INLINE TScVariant* Read(TOperandEnv& env, TCur& c, uint32_t StackBase, bool FollowIt, bool& Temp, int Place) {
    Temp = false;
    if (c.Len - c.Pos < 5) {
      if (c.Pos < c.Len) ++c.Pos;  // the kind byte was there, its parameter is not
      return Fail(env.Exec, env.Position, c, ErOutOfRange);
    }
    uint8_t kind = c.Code[c.Pos];
    uint32_t param;
    std::memcpy(&param, c.Code + c.Pos + 1, 4);
    c.Pos += 5;
    TScVariant* p;
    if (kind == okVariable) {
      p = VarCell(env, c, param, StackBase);
      if (p == nullptr) return nullptr;
    } else if (kind == okConstant) {
      Temp = true;
      TScVariant* k = Constant(env, c, param, Place);
      if (k == nullptr) Temp = false;
      return k;
    } else if (kind == okElement || kind == okElementByVar) {
      p = VarCell(env, c, param, StackBase);
      if (p == nullptr) return nullptr;
      p = Follow(env, c, p);
      if (p == nullptr) return nullptr;
      uint8_t b = p->FType->BaseType;
      if (b != btRecord && b != btArray) return Fail(env.Exec, env.Position, c, erInvalidType);
      uint32_t index;
      if (!RdU32(c, index)) return Fail(env.Exec, env.Position, c, ErOutOfRange);
      if (kind == okElementByVar) {
        TScVariant* iv = VarCell(env, c, index, StackBase);
        if (iv == nullptr) return nullptr;
        if (iv->FType == nullptr || !IsSmallInt(iv->FType->BaseType))
          return Fail(env.Exec, env.Position, c, ErTypeMismatch);
        index = SmallIntValue(iv);
      }
      TValueRecord* rec = p->trecord;
      if (rec == nullptr || index >= rec->FieldCount()) return Fail(env.Exec, env.Position, c, erOutofRecordRange);
      p = rec->Items[index];
    } else {
      // Only a damaged block holds another kind.
      return Fail(env.Exec, env.Position, c, erInvalidOpcodeParameter);
    }
    if (FollowIt) return Follow(env, c, p);
    return p;
  }
};

void TScExec::RunBytes(TByteRunMode Mode) {
#if SC_VM_COMPUTED_GOTO
  static void* const kDispatch[] = {
#define SC_VM_LABEL(name, code, layout) &&L_##name,
      SC_OPCODE_LIST(SC_VM_LABEL)
#undef SC_VM_LABEL
  };
  static_assert(sizeof(kDispatch) / sizeof(kDispatch[0]) == kScOpcodeCount);
#endif
  using Ops = TScExecOperands;
  TScVariantMemoryManager* mm = MM.get();
  TOperandEnv env{this, &FGlobalVars, &FStack, &FTypes, FConst, &FCurrentPosition, &FCurrProc, &FBlockTexts, 0, nullptr};
  TCur c{reinterpret_cast<const uint8_t*>(FCurrProc->Data.data()), FCurrProc->Length, FCurrentPosition};
  uint64_t budget = FBudget;
  bool ran = false;
  uint8_t op = 0;
  bool t1, t2, t3;
  TScVariant *a, *b, *d;
  uint32_t number;
  uint8_t sub;

// A text constant read outside the kept ones pays for its copy in full before
// it is copied (see TBlockTexts), or stops the run at its length word.
#define READ(var, follow, temp, place)                                  \
  var = Ops::Read(env, c, FCurrStackBase, follow, temp, place);         \
  if (var == nullptr) {                                                 \
    if (env.PaidText == 0) VM_NEXT();                                   \
    const uint64_t w_ = env.PaidText / kScTextCharsPerInstruction;      \
    if (w_ > budget) goto outOfBudget;                                  \
    budget -= w_;                                                       \
    var = Ops::PaidCopy(env, c, place);                                 \
    temp = true;                                                        \
  }
#define READ_WORD(var)                                                  \
  if (!RdU32(c, var)) VM_ERR(ErOutOfRange);

  for (;;) {
    VM_FETCH();
    VM_DISPATCH(op) {
      VM_CASE(opAssign) {
        READ(d, false, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        if (d->FType->BaseType == btPointer) {
          d = d->tPointer;
          if (d == nullptr) VM_ERR(erNullPointerException);
        }
        READ(a, false, t2, 1);
        if (a->FType->BaseType == btPointer) {
          a = a->tPointer;
          if (a == nullptr) VM_ERR(erNullPointerException);
        }
        if (d->FType == a->FType && d->FType != nullptr && IsPlainScalar(d->FType->BaseType)) {
          CopyScalar(d, a, d->FType->BaseType);
        } else {
          VM_PAY(AssignWork(d, a, WorkLimit(budget)));
          uint8_t err = SetVariantValue(mm, d, a);
          if (err != ErNoError) VM_ERR(err);
        }
      }
      VM_NEXT();

      VM_CASE(opCalculate) {
        if (!RdU8(c, sub)) VM_ERR(ErOutOfRange);
        READ(d, true, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        READ(a, true, t2, 1);
        uint8_t db = d->FType->BaseType;
        if (db == a->FType->BaseType && (db == btS32 || db == btU32) && sub <= scMultiply) {
          if (sub == scAdd) d->tu32 += a->tu32;
          else if (sub == scSubtract) d->tu32 -= a->tu32;
          else d->tu32 *= a->tu32;
        } else {
          VM_PAY(JoinWork(d, a));
          uint8_t err = DoCalc(d, a, sub);
          if (err != ErNoError) VM_ERR(err);
        }
      }
      VM_NEXT();

      VM_CASE(opPush) {
        READ(a, true, t1, 0);
        if (FStack.size() >= kScMaxStackCells) {
          FCurrentPosition = c.Pos;
          LimitErr(erOutOfStackRange, std::string(), "stack size limit reached");
          VM_NEXT();
        }
        // The copy, paid before the new cell is made.
        if (!IsPlainScalar(a->FType->BaseType)) VM_PAY(CopyWork(a, WorkLimit(budget)));
        TScVariant* cell = NewCell(mm, a->FType);
        if (cell == nullptr) VM_ERR(erInvalidType);
        if (IsPlainScalar(a->FType->BaseType)) {
          CopyScalar(cell, a, a->FType->BaseType);
        } else {
          uint8_t err = SetVariantValue(mm, cell, a);
          if (err != ErNoError) {
            DisposeVariant(mm, cell);
            VM_ERR(err);
          }
        }
        FStack.push_back(cell);
      }
      VM_NEXT();

      VM_CASE(opPushVar) {
        READ(a, false, t1, 0);
        if (a->FType->BaseType == btPointer) {
          a = a->tPointer;
          if (a == nullptr) VM_ERR(erNullPointerException);
        }
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        if (FStack.size() >= kScMaxStackCells) {
          FCurrentPosition = c.Pos;
          LimitErr(erOutOfStackRange, std::string(), "stack size limit reached");
          VM_NEXT();
        }
        ++a->RefCount;
        FStack.push_back(a);
      }
      VM_NEXT();

      VM_CASE(opPop) {
        // A procedure may not pop its own return address or what its caller pushed.
        if (FStack.empty() || (FCurrStackBase != kNone && FStack.size() - 1 <= FCurrStackBase))
          VM_ERR(erOutOfStackRange);
        ReleaseCell(mm, FStack.back());
        FStack.pop_back();
      }
      VM_NEXT();

      VM_CASE(opCall) {
        READ_WORD(number);
        if (number >= FProcs.size()) VM_ERR(erOutOfProcRange);
        goto doCall;
      }

      VM_CASE(opGoto) {
        READ_WORD(number);
        c.Pos += number;
        if (static_cast<int32_t>(number) < 0) VM_CHECK_HOT(true);
      }
      VM_NEXT();

      VM_CASE(opJumpIfTrue)
      VM_CASE(opJumpIfFalse) {
        const bool jumpIfTrue = op == opJumpIfTrue;
        READ_WORD(number);
        READ(a, true, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        if (!IsSmallInt(a->FType->BaseType)) VM_ERR(erInvalidType);
        if ((SmallIntValue(a) != 0) == jumpIfTrue) {
          c.Pos += number;
          if (static_cast<int32_t>(number) < 0) VM_CHECK_HOT(true);
        }
      }
      VM_NEXT();

      VM_CASE(opReturn) {
        if (FCurrStackBase >= FStack.size()) {
          FCurrentPosition = c.Pos;
          FStatus = isLoaded;
          goto done;
        }
        TScVariant* ra = FStack[FCurrStackBase];
        if (ra->FType != &FReturnAddressType) VM_ERR(ErInternalError);
        while (FStack.size() > FCurrStackBase + 1) {
          ReleaseCell(mm, FStack.back());
          FStack.pop_back();
        }
        FStack.pop_back();
        TReturnAddressValue back = ra->treturnaddress;
        // A return address owns nothing: unless a script pushed it by reference,
        // it goes straight back to the pool.
        if (ra->RefCount == 0) mm->Free(ra);
        else DisposeVariant(mm, ra);
        FCurrProc = back.ProcNo;
        FCurrentPosition = back.Position;
        FCurrStackBase = back.StackBase;
        if (FCurrProc == nullptr) {
          FStatus = isPaused;
          goto done;
        }
        if (FCallDepth > 0) --FCallDepth;
        c.Code = reinterpret_cast<const uint8_t*>(FCurrProc->Data.data());
        c.Len = FCurrProc->Length;
        c.Pos = back.Position;
        VM_CHECK_HOT(false);
      }
      VM_NEXT();

      VM_CASE(opSetStackType) {
        uint32_t offset;
        READ_WORD(number);
        READ_WORD(offset);
        if (number >= FTypes.size()) VM_ERR(erInvalidType);
        uint32_t slot = FCurrStackBase + offset;
        if (slot >= FStack.size()) VM_ERR(erOutOfStackRange);
        if (FStack[slot]->FType == &FReturnAddressType) VM_ERR(erInvalidType);
        if (FCurrStackBase != kNone && slot < FCurrStackBase) VM_ERR(erOutOfStackRange);
        VM_PAY(MakeWork(&FTypes[number]));
        TScVariant* cell = NewCell(mm, &FTypes[number]);
        if (cell == nullptr) VM_ERR(erInvalidType);
        DisposeVariant(mm, FStack[slot]);
        FStack[slot] = cell;
      }
      VM_NEXT();

      VM_CASE(opPushType) {
        if (!RdU32(c, number) || number >= FTypes.size()) VM_ERR(erInvalidType);
        if (FStack.size() >= kScMaxStackCells) {
          FCurrentPosition = c.Pos;
          LimitErr(erOutOfStackRange, std::string(), "stack size limit reached");
          VM_NEXT();
        }
        VM_PAY(MakeWork(&FTypes[number]));
        TScVariant* cell = NewCell(mm, &FTypes[number]);
        if (cell == nullptr) VM_ERR(erInvalidType);
        FStack.push_back(cell);
      }
      VM_NEXT();

      VM_CASE(opCompare) {
        if (!RdU8(c, sub)) VM_ERR(ErOutOfRange);
        READ(d, true, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        READ(a, true, t2, 1);
        READ(b, true, t3, 2);
        uint8_t lb = a->FType->BaseType;
        uint8_t db = d->FType->BaseType;
        if (lb == btS32 && b->FType->BaseType == btS32 && sub <= scEqual && IsSmallInt(db)) {
          const bool v = scvm::CompareS32(sub, a->ts32, b->ts32);
          if (db <= btS8) d->tu8 = v;
          else if (db <= btS16) d->tu16 = v;
          else d->tu32 = v;
        } else {
          VM_PAY(CompareWork(a, b));
          uint8_t err = DoBooleanCalc(d, a, b, sub);
          if (err != ErNoError) VM_ERR(err);
        }
      }
      VM_NEXT();

      VM_CASE(opCallVar) {
        READ(a, true, t1, 0);
        uint8_t ab = a->FType->BaseType;
        if (ab != btU32 && ab != btS32) VM_ERR(ErTypeMismatch);
        number = a->tu32;
        if (number >= FProcs.size() || number == FMainProc) VM_ERR(erOutOfProcRange);
        goto doCall;
      }

      VM_CASE(opSetPointer) {
        READ(d, false, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        if (d->FType->BaseType != btPointer) VM_ERR(erInvalidOpcodeParameter);
        TScVariant* old = d->tPointer;
        d->tPointer = nullptr;
        DisposeVariant(mm, old);
        READ(a, false, t2, 1);
        if (t2) VM_ERR(erInvalidOpcodeParameter);
        ++a->RefCount;
        d->tPointer = a;
      }
      VM_NEXT();

      VM_CASE(opBooleanNot) {
        READ(a, false, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        switch (a->FType->BaseType) {
          case btU8: case btS8: a->tu8 = a->tu8 == 0 ? 1 : 0; break;
          case btU16: case btS16: a->tu16 = a->tu16 == 0 ? 1 : 0; break;
          case btU32: case btS32: a->tu32 = a->tu32 == 0 ? 1 : 0; break;
          default: VM_ERR(ErTypeMismatch);
        }
      }
      VM_NEXT();

      VM_CASE(opNegate) {
        READ(a, false, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        // Two's complement in the value's own width, done unsigned: the most
        // negative value stays itself.
        switch (a->FType->BaseType) {
          case btU8: case btS8: a->tu8 = static_cast<uint8_t>(0u - a->tu8); break;
          case btU16: case btS16: a->tu16 = static_cast<uint16_t>(0u - a->tu16); break;
          case btU32: case btS32: a->tu32 = 0u - a->tu32; break;
          case btSingle: a->tsingle = -a->tsingle; break;
          case btDouble: a->tdouble = -a->tdouble; break;
          case btExtended: a->textended = -a->textended; break;
          default: VM_ERR(ErTypeMismatch);
        }
      }
      VM_NEXT();

      VM_CASE(opSetFlag) {
        READ(a, true, t1, 0);
        if (t1) VM_ERR(erInvalidOpcodeParameter);
        if (!RdU8(c, sub)) VM_ERR(ErOutOfRange);
        if (!IsSmallInt(a->FType->BaseType)) VM_ERR(erInvalidType);
        FJumpFlag = sub == 0 ? SmallIntValue(a) != 0 : SmallIntValue(a) == 0;
      }
      VM_NEXT();

      VM_CASE(opJumpOnFlag) {
        READ_WORD(number);
        if (FJumpFlag) {
          c.Pos += number;
          if (static_cast<int32_t>(number) < 0) VM_CHECK_HOT(true);
        }
      }
      VM_NEXT();

      VM_INVALID { VM_ERR(erInvalidOpcode); }
      VM_NEXT();
    }
#if SC_VM_COMPUTED_GOTO
    // Not reached: every case leaves through VM_NEXT or a jump.
    goto done;
#else
    continue;
#endif

  doCall: {
    TScProcRec* proc = &FProcs[number];
    FCurrentPosition = c.Pos;
    if (proc->ExternalProc) {
      // The procedure may charge its work to the budget.
      FBudget = budget;
      bool ok = proc->ProcPtr != nullptr && proc->ProcPtr(this, proc, FGlobalVars, FStack);
      budget = FBudget;
      if (!ok) CMD_Err(erCouldNotCallProc);
      VM_NEXT();
    }
    if (FCallDepth >= kScMaxCallDepth) {
      LimitErr(erOutOfStackRange, std::string(), "call depth limit reached");
      VM_NEXT();
    }
    if (FStack.size() >= kScMaxStackCells) {
      LimitErr(erOutOfStackRange, std::string(), "stack size limit reached");
      VM_NEXT();
    }
    TScVariant* ra = mm->Alloc();
    if (ra == nullptr) VM_ERR(erOutOfMemory);
    ra->FType = &FReturnAddressType;
    ra->treturnaddress = TReturnAddressValue{FCurrProc, c.Pos, FCurrStackBase, kNone};
    FStack.push_back(ra);
    FCurrStackBase = static_cast<uint32_t>(FStack.size() - 1);
    FCurrProc = proc;
    ++FCallDepth;
    c.Code = reinterpret_cast<const uint8_t*>(proc->Data.data());
    c.Len = proc->Length;
    c.Pos = 0;
    FCurrentPosition = 0;
    VM_CHECK_HOT(true);
  }
    VM_NEXT();
  }

outOfCode:
  // A block must end with opReturn.
  FBudget = budget;
  FCurrentPosition = c.Pos;
  CMD_Err(ErOutOfRange);
  RunLine();
  return;

outOfBudget:
  FBudget = 0;
  FCurrentPosition = c.Pos;
  LimitErr(erCustomError, kScInstructionLimitText, "instruction limit reached");
  return;

leave:
  // Where a paused run resumes, or the step loop goes on.
  FBudget = budget;
  FCurrentPosition = c.Pos;
  return;

done:
  FBudget = budget;
  return;
#undef READ
#undef READ_WORD
}
#undef VM_PAY
