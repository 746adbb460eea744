/*
 * Holds the state of one script compile: messages, symbol tables and the finished output.
 * CreateTables starts with fresh tables, lookups and Add methods work on them, MakeOutput writes
 * them to a container, and FreeTables drops them while messages and output stay until Clear. Types
 * sit in two lists with separate numbering: the available list takes what is declared, the used
 * list takes what the output refers to, and AT2UT converts a number from the first to the second.
 * Mixing the two kinds of number picks the wrong type without any error. A failed lookup answers
 * kScNoType.
 */
#include "script/compiler/compiler.h"

#include <string>
#include <utility>

#include "script/bytecode/container.h"

namespace {
// Deletes the elements as well as the list, then clears the caller's pointer through the
// reference, so a second call returns at once. A null slot does no harm because deleting null does
// nothing; FreeTables relies on this for the records it moves out of the table.
template <class T>
void DeleteAll(TScList<T>*& list) {
  if (list == nullptr) return;
  for (uint32_t i = 0; i < list->Count(); ++i) delete list->GetItem(i);
  delete list;
  list = nullptr;
}

// A compile-time base code as the machine knows it.
uint8_t MachineBaseType(const TScType* t) {
  switch (t->BaseType) {
    case btChar: return btU8;
    case btEnum: return btU32;
    case btProc: return btU32;
    // One compile-time string type stands for two machine types: Ext of 1 selects btPChar, any
    // other Ext keeps btString.
    case btString: return t->Ext == 1 ? static_cast<uint8_t>(btPChar) : static_cast<uint8_t>(btString);
    default: return t->BaseType;
  }
}
}  // namespace

TScPascalCompiler::TScPascalCompiler()
    : FParser(new TScPascalParser()), FMessages(new TScList<TScPascalCompilerMessage>()), FAutoFreeList(new TScList<TScAutoFreeObject>()) {}

TScPascalCompiler::~TScPascalCompiler() {
  // Clear has to run first, as it still uses the parser and both lists deleted below.
  Clear();
  FreeTables();
  delete FAutoFreeList;
  delete FMessages;
  delete FParser;
}

// Empties messages, output and auto-free objects but leaves the symbol tables alone. The lists are
// walked by hand because their elements must be deleted before the list forgets them.
void TScPascalCompiler::Clear() {
  FDebugOutput.clear();
  FOutput.clear();
  FParser->Clear();
  for (uint32_t i = 0; i < FMessages->Count(); ++i) delete FMessages->ItemAs<TScPascalCompilerMessage>(i);
  FMessages->Clear();
  // Newest first, so an object goes before those added ahead of it. Counting from Count down to 1
  // and indexing with i - 1 keeps the unsigned counter from wrapping on an empty list.
  for (uint32_t i = FAutoFreeList->Count(); i > 0; --i) delete FAutoFreeList->ItemAs<TScAutoFreeObject>(i - 1);
  FAutoFreeList->Clear();
}

void TScPascalCompiler::CreateTables() {
  // Dropping the old tables first avoids a leak when a compile follows another, and also resets
  // the name indexes, which would otherwise describe the previous lists.
  FreeTables();
  FRegProcs = new TScList<TScRegProc>();
  FConstants = new TScList<TScConstant>();
  FProcs = new TScList<TScProcBase>();
  FAvailableTypes = new TScList<TScType>();
  FUsedTypes = new TScList<TScType>();
  FVars = new TScList<TScVar>();
  FShapeCursor = 0;
}

namespace {
const std::string& ProcName(const TScProcBase* P) {
  // The casts are unchecked, so Internal must agree with the real class of the record. A host
  // function has its name in the registered record behind RP.
  return P->Internal ? static_cast<const TScProcedure*>(P)->Name : static_cast<const TScUsedRegProc*>(P)->RP->Name;
}
}  // namespace

// Expects a name already in upper case, the form AddType stores; FindType does the folding for
// callers that have the name as written.
uint32_t TScPascalCompiler::FindAvailableType(const std::string& UpperName) const {
  if (FAvailableTypes == nullptr) return kScNoType;
  return FTypeIndex.Find(UpperName, false, FAvailableTypes->Count(),
                         [this](uint32_t I) -> const std::string& { return FAvailableTypes->GetItem(I)->Name; });
}

uint32_t TScPascalCompiler::FindProcedure(const std::string& UpperName) const {
  if (FProcs == nullptr) return kScNoType;
  return FProcIndex.Find(UpperName, false, FProcs->Count(),
                         [this](uint32_t I) -> const std::string& { return ProcName(FProcs->GetItem(I)); });
}

uint32_t TScPascalCompiler::FindRegProc(const std::string& UpperName) const {
  if (FRegProcs == nullptr) return kScNoType;
  return FRegProcIndex.Find(UpperName, false, FRegProcs->Count(),
                            [this](uint32_t I) -> const std::string& { return FRegProcs->GetItem(I)->Name; });
}

uint32_t TScPascalCompiler::FindGlobal(const std::string& UpperName) const {
  if (FVars == nullptr) return kScNoType;
  return FVarIndex.Find(UpperName, false, FVars->Count(),
                        [this](uint32_t I) -> const std::string& { return FVars->GetItem(I)->Name; });
}

uint32_t TScPascalCompiler::FindConstant(const std::string& UpperName) const {
  if (FConstants == nullptr) return kScNoType;
  return FConstIndex.Find(UpperName, true, FConstants->Count(),
                          [this](uint32_t I) -> const std::string& { return FConstants->GetItem(I)->Name; });
}

// Each kind of nesting has its own counter. A refused entry leaves the counter as it was, so a
// level needs giving back only after a true result.
bool TScPascalCompiler::EnterNesting(TNestingKind Kind, uint32_t Position) {
  if (FNesting[Kind] >= kScMaxNesting) {
    // MakeError stamps the parser's current token; the caller's position replaces it, so the
    // message points at the construct that nests.
    MakeError("", ecCustomError, "Nesting deeper than " + IntToStr(kScMaxNesting) + " levels")->Position = Position;
    return false;
  }
  ++FNesting[Kind];
  return true;
}

bool TScPascalCompiler::CompileTooLarge(uint32_t Position) {
  // The result is false in every case, so a caller can report the error and fail in one return
  // statement.
  MakeError("", ecCustomError,
            "Script larger than " + std::to_string(kScMaxCompileBytes) + " bytes of code and constants")
      ->Position = Position;
  return false;
}

void TScPascalCompiler::RecoverFromException() {
  // Puts the compiler back into a state where a new compile can start. Messages survive, while the
  // emptied output makes GetOutput return false.
  FDeclaringShared = false;
  // The tables go before the sets below, because they can still point to shared records that
  // belong to those sets.
  FreeTables();
  FUnitSet.reset();
  FStandardSet.reset();
  FParamTypes = TParamTypes{};
  FOutput.clear();
}

void TScPascalCompiler::FreeTables() {
  for (uint32_t& n : FNesting) n = 0;
  FConstantBytes = 0;
  FFinishedCode = 0;
  FCodeOverflow = false;
  // What points into the tables goes with them (a compile that an exception
  // ended leaves it behind).
  FCurrProc = nullptr;
  FCurrProcNo = 0;
  FJumpCheckProc = nullptr;
  FJumpCheckBlocks.clear();
  FLoopTempBase = 0;
  FTypeWalk.clear();
  FSpineList.clear();
  FOutregList.clear();
  FTypeIndex.Reset();
  FProcIndex.Reset();
  FRegProcIndex.Reset();
  FVarIndex.Reset();
  FConstIndex.Reset();
  // The shared records are the sets'; the tables free only their own.
  ReleaseDeclarations();
  // Declared host functions go back to their prototype texts: hosts declare
  // the same texts on every compile, and a record kept saves its allocations.
  for (uint32_t i = 0; FRegProcs != nullptr && i < FRegProcs->Count(); ++i) {
    TScRegProc* rp = FRegProcs->GetItem(i);
    // A prototype text keeps one spare record. If two records share a Home, the first becomes the
    // spare and the second stays in the table for DeleteAll to delete.
    if (rp != nullptr && rp->Home != nullptr && rp->Home->Spare == nullptr) {
      rp->Home->Spare.reset(rp);
      // The spare now owns the record; without clearing the slot, DeleteAll would delete it a
      // second time.
      FRegProcs->SetItem(i, nullptr);
    }
  }
  DeleteAll(FRegProcs);
  DeleteAll(FConstants);
  DeleteAll(FProcs);
  DeleteAll(FAvailableTypes);
  delete FUsedTypes;  // shares the types of the available list
  FUsedTypes = nullptr;
  DeleteAll(FVars);
  delete FContinueOffsets;
  FContinueOffsets = nullptr;
  delete FBreakOffsets;
  FBreakOffsets = nullptr;
}

bool TScPascalCompiler::GetOutput(std::string& Output) const {
  // Without output the caller's string is left untouched.
  if (FOutput.empty()) return false;
  Output = FOutput;
  return true;
}

TScPascalCompilerMessage* TScPascalCompiler::GetMsg(uint32_t I) const {
  return FMessages->ItemAs<TScPascalCompilerMessage>(I);
}

TScPascalCompilerMessage* TScPascalCompiler::AddMessage(TScPascalCompilerMessageType Type, uint8_t Code,
                                                        const std::string& ModuleName, const std::string& Param) {
  // The list keeps the message until Clear deletes it. The returned pointer lets callers adjust
  // fields, as EnterNesting does with Position. Code can be read only together with MessageType,
  // since errors and hints are separate enumerations.
  auto* m = new TScPascalCompilerMessage;
  m->ModuleName = ModuleName;
  m->Param = Param;
  m->Position = FParser->GetCurrTokenPos();
  m->MessageType = Type;
  m->Code = Code;
  FMessages->Add(m);
  return m;
}

TScPascalCompilerMessage* TScPascalCompiler::MakeError(const std::string& ModuleName, TScPascalCompilerError E,
                                                       const std::string& Param) {
  return AddMessage(ptError, E, ModuleName, Param);
}

TScPascalCompilerMessage* TScPascalCompiler::MakeHint(const std::string& ModuleName, TScPascalCompilerHint E,
                                                      const std::string& Param) {
  return AddMessage(ptHint, E, ModuleName, Param);
}

TScType* TScPascalCompiler::AddType(const std::string& Name, uint8_t BaseType) {
  // The tables are created and freed together, so FProcs stands for all of them here. A null
  // result means there is no compile to add to.
  if (FProcs == nullptr) return nullptr;
  auto* t = new TScType;
  t->Name = FastUpperCase(Name);
  // The hash is taken from the folded name, so the two must change together. Duplicates are not
  // checked here.
  t->NameHash = MakeHash(t->Name);
  t->BaseType = BaseType;
  t->TypeSize = 1;
  t->DeclarePosition = kScNoPosition;
  FAvailableTypes->Add(t);
  return t;
}

TScConstant* TScPascalCompiler::AddConstant(const std::string& Name, uint32_t FType) {
  if (FProcs == nullptr || FType == kScNoType) return nullptr;
  auto* c = new TScConstant;
  c->Name = FastUpperCase(Name);
  c->NameHash = MakeHash(c->Name);
  c->Value.FType = FType;
  FConstants->Add(c);
  return c;
}

uint32_t TScPascalCompiler::FindType(const std::string& Name) const {
  if (FAvailableTypes == nullptr) return kScNoType;
  // The result numbers the available list; pass it through AT2UT before using it as a used type
  // number.
  return FindAvailableType(FastUpperCase(Name));
}

TScType* TScPascalCompiler::GetTypeCopyLink(TScType* T) {
  // An alias may name another alias; follow the chain to the real type.
  while (T != nullptr && T->BaseType == btTypeCopy) T = T->AliasOf();
  return T;
}

uint32_t TScPascalCompiler::UsedIndexOf(const TScType* T) const {
  // Compares identity, not structure: two equal-looking types remain two entries. The cost grows
  // with the used list.
  for (uint32_t i = 0; i < FUsedTypes->Count(); ++i)
    if (FUsedTypes->GetItem(i) == T) return i;
  return kScNoType;
}

// A type enters the used list after the types it names (its fields, its element
// type, the types of its procedural declaration), each converted in order and in
// place. The walk keeps its own list of the types under way instead of
// recursing: a script can name each of many types in the next one, and the chain
// is as long as the script.
uint32_t TScPascalCompiler::AT2UT(uint32_t N) {
  if (N == kScNoType || FAvailableTypes == nullptr) return kScNoType;
  // Aliases are resolved first, so an alias and its target share one used number.
  TScType* t = GetTypeCopyLink(FAvailableTypes->ItemAs<TScType>(N));
  if (t == nullptr) return kScNoType;
  if (t->Used) {
    const uint32_t i = UsedIndexOf(t);
    if (i != kScNoType) return i;
  }
  std::vector<TTypeWalk>& walk = FTypeWalk;
  // The walk list is a member, so this call works above whatever is already there and is finished
  // when the list shrinks back to this size.
  const size_t bottom = walk.size();
  auto begin = [&walk](TScType* T) {
    // Growing the vector can move its entries, so no reference to an entry may be held across
    // begin; the loop therefore asks for walk.back() again each time.
    TTypeWalk& w = walk.emplace_back();
    w.T = T;
    if (T->BaseType == btProc && T->ProcType() != nullptr) w.Rest = T->ProcType()->ProcDef;
  };
  begin(t);
  // Take a record R with two fields of type X, neither type used yet and the used list empty. X is
  // pushed above R, has no inner types, enters as 0, and 0 goes into the first field. The second
  // field finds X used and gets 0 directly. R then enters as 1.
  for (;;) {
    // The next inner reference of the newest type under way: a used type, one
    // without a type, or one to walk first.
    uint32_t inner;
    if (TakeInnerType(walk.back(), inner)) {
      TScType* it = inner == kScNoType ? nullptr : GetTypeCopyLink(FAvailableTypes->ItemAs<TScType>(inner));
      uint32_t used = kScNoType;
      if (it != nullptr && it->Used) used = UsedIndexOf(it);
      if (it == nullptr || used != kScNoType) {
        PutInnerType(walk.back(), used);
        continue;
      }
      begin(it);
      continue;
    }
    // Every inner reference converted: the type itself is entered.
    TTypeWalk& done = walk.back();
    // The declaration is replaced in one go once its last word is converted; until then Rest and
    // Out hold the unread and the rewritten part.
    if (done.T->BaseType == btProc && done.T->ProcType() != nullptr) done.T->ProcType()->ProcDef = std::move(done.Out);
    done.T->Used = true;
    FUsedTypes->Add(done.T);
    const uint32_t used = FUsedTypes->Count() - 1;
    walk.pop_back();
    if (walk.size() == bottom) return used;
    // The type below is the one that asked for this inner type, so its pending reference receives
    // the new number.
    PutInnerType(walk.back(), used);
  }
}

// Hands out the next inner reference of W as an available type number, or returns false when none
// is left. Each true result must be answered by PutInnerType before the next call, because the
// cursor has already moved on.
bool TScPascalCompiler::TakeInnerType(TTypeWalk& W, uint32_t& N) {
  TScType* t = W.T;
  if (t->BaseType == btRecord && t->RecordSubVals != nullptr) {
    if (W.Next >= t->RecordSubVals->Count()) return false;
    N = t->Field(W.Next++)->FType;
    return true;
  }
  if (t->BaseType == btArray) {
    // An array has a single inner reference, its element type in Ext.
    if (W.Next++ > 0) return false;
    N = static_cast<uint32_t>(t->Ext);
    return true;
  }
  if (t->BaseType != btProc || t->ProcType() == nullptr) return false;
  // The declaration: the result word, then a mode and a type word per
  // parameter; "-1" (no result) stays as it is.
  for (;;) {
    std::string word;
    // With the declaration "-1 m 4", the first pass copies "-1" and loops. The second appends " m
    // " and returns 4; if that becomes used type 2, PutInnerType completes "-1 m 2". The next call
    // finds Rest empty and returns false.
    if (W.Next++ == 0) {
      word = GRFW(W.Rest);
    } else {
      if (W.Rest.empty()) return false;
      const std::string mode = GRFW(W.Rest);
      word = GRFW(W.Rest);
      W.Out += ' ' + mode + ' ';
    }
    if (word != "-1") {
      N = static_cast<uint32_t>(StrToInt(word));
      return true;
    }
    W.Out += word;
  }
}

void TScPascalCompiler::PutInnerType(TTypeWalk& W, uint32_t Used) {
  TScType* t = W.T;
  // Next was advanced when the reference was taken, hence the field before it.
  if (t->BaseType == btRecord) t->Field(W.Next - 1)->FType = Used;
  else if (t->BaseType == btArray) t->Ext = Used;
  else W.Out += IntToStr(static_cast<int32_t>(Used));
}

// Rewrites a declaration from available to used type numbers, leaving modes and the "-1" result
// alone. It must run once per declaration: a second run would read used numbers as available ones.
// AT2UT can extend the used list on the way.
void TScPascalCompiler::ReplaceTypes(std::string& Decl) {
  auto convert = [this](const std::string& word) {
    if (word == "-1") return word;
    return IntToStr(static_cast<int32_t>(AT2UT(static_cast<uint32_t>(StrToInt(word)))));
  };
  std::string rest = Decl;
  std::string out = convert(GRFW(rest));
  while (!rest.empty()) {
    std::string mode = GRFW(rest);
    std::string type = GRFW(rest);
    out += ' ' + mode + ' ' + convert(type);
  }
  Decl = out;
}

uint32_t TScPascalCompiler::GetType(uint8_t BaseType) {
  if (FUsedTypes == nullptr) return kScNoType;
  for (uint32_t i = 0; i < FUsedTypes->Count(); ++i) {
    const TScType* t = FUsedTypes->ItemAs<TScType>(i);
    // A nonzero Ext marks a variant, such as a string that becomes btPChar, so it does not count
    // as the plain base type.
    if (t->BaseType == BaseType && t->Ext == 0) return i;
  }
  for (uint32_t i = 0; i < FAvailableTypes->Count(); ++i) {
    TScType* t = FAvailableTypes->ItemAs<TScType>(i);
    if (t->BaseType == BaseType && t->Ext == 0) {
      // Taken over as it is, without being marked used.
      FUsedTypes->Add(t);
      return FUsedTypes->Count() - 1;
    }
  }
  // No plain type of this base exists, so a nameless one is made. It goes into both lists: the
  // available list for deletion, the used list for its number.
  auto* t = new TScType;
  t->BaseType = BaseType;
  t->TypeSize = 1;
  t->DeclarePosition = kScNoPosition;
  t->Used = true;
  FAvailableTypes->Add(t);
  FUsedTypes->Add(t);
  return FUsedTypes->Count() - 1;
}

// Picks the first btU8 type, so the order of the list decides which one is returned. The index
// belongs to the list named by Which. Asking for the used list may add an entry from the available
// list, but unlike GetType this never creates a type.
uint32_t TScPascalCompiler::GetBooleanType(TScTypeList Which) {
  if (FAvailableTypes == nullptr) return kScNoType;
  TScList<TScType>* list = Which == tlAvailable ? FAvailableTypes : FUsedTypes;
  for (uint32_t i = 0; i < list->Count(); ++i)
    if (list->ItemAs<TScType>(i)->BaseType == btU8) return i;
  if (Which == tlAvailable) return kScNoType;
  for (uint32_t i = 0; i < FAvailableTypes->Count(); ++i) {
    TScType* t = FAvailableTypes->ItemAs<TScType>(i);
    if (t->BaseType == btU8) {
      FUsedTypes->Add(t);
      return FUsedTypes->Count() - 1;
    }
  }
  return kScNoType;
}

// Expects used type numbers, so ReplaceTypes must come first. If used type 2 is named INTEGER, "-1
// m 2" becomes "0 mINTEGER": a missing result turns into "0" and the mode shrinks to its first
// character. An unknown number yields an empty name.
std::string TScPascalCompiler::MakeDecl(const std::string& Decl) const {
  auto typeName = [this](const std::string& word) -> std::string {
    const TScType* t = FUsedTypes != nullptr ? FUsedTypes->ItemAs<TScType>(static_cast<uint32_t>(StrToInt(word)))
                                             : nullptr;
    return t != nullptr ? t->Name : std::string();
  };
  std::string rest = Decl;
  std::string result = GRFW(rest);
  std::string out = result == "-1" ? std::string("0") : typeName(result);
  while (!rest.empty()) {
    std::string mode = GRFW(rest);
    std::string type = GRFW(rest);
    out += ' ';
    if (!mode.empty()) out += mode[0];
    out += typeName(type);
  }
  return out;
}

// The compact form for the container keeps type numbers instead of names: "-1 m 2" becomes "-1
// m2".
std::string TScPascalCompiler::MakeExportDecl(const std::string& Decl) const {
  std::string rest = Decl;
  std::string out = GRFW(rest);
  while (!rest.empty()) {
    std::string mode = GRFW(rest);
    std::string type = GRFW(rest);
    out += ' ';
    if (!mode.empty()) out += mode[0];
    out += type;
  }
  return out;
}

bool TScPascalCompiler::CheckExports() {
  // With no callback there is nothing to object, so the check passes.
  if (!FOnExportCheck || FProcs == nullptr) return true;
  for (uint32_t i = 0; i < FProcs->Count(); ++i) {
    TScProcBase* p = FProcs->ItemAs<TScProcBase>(i);
    if (!p->Internal) continue;
    auto* proc = static_cast<TScProcedure*>(p);
    // The first refusal ends the check, and no message is added here.
    if (!FOnExportCheck(this, proc, MakeDecl(proc->Decl))) return false;
  }
  return true;
}

void TScPascalCompiler::MakeOutput() {
  // Entries are written in list order with none skipped, because type, procedure and variable
  // numbers are positions in these lists.
  TScContainer c;
  for (uint32_t i = 0; i < FUsedTypes->Count(); ++i) {
    const TScType* t = FUsedTypes->ItemAs<TScType>(i);
    TScContainerType ct;
    ct.BaseType = MachineBaseType(t);
    ct.Exported = t->FExport;
    if (t->FExport) ct.ExportName = t->Name;
    // Field and element types must already be used numbers, as AT2UT leaves them, since they are
    // copied unchanged.
    if (t->BaseType == btRecord && t->RecordSubVals != nullptr)
      for (uint32_t f = 0; f < t->RecordSubVals->Count(); ++f) ct.Fields.push_back(t->Field(f)->FType);
    if (t->BaseType == btArray) ct.ElementType = static_cast<uint32_t>(t->Ext);
    c.Types.push_back(std::move(ct));
  }
  for (uint32_t i = 0; i < FProcs->Count(); ++i) {
    TScProcBase* p = FProcs->ItemAs<TScProcBase>(i);
    TScContainerProc cp;
    if (p->Internal) {
      auto* proc = static_cast<TScProcedure*>(p);
      // FExport works in steps: 0 writes neither name nor declaration, 1 writes the name, 2 and
      // above add the declaration.
      if (proc->FExport != 0) {
        cp.Flags = kScProcExported;
        cp.Name = proc->Name;
        if (proc->FExport >= 2) cp.Decl = MakeExportDecl(proc->Decl);
      }
      // The code moves into the output (the procedure keeps none): a large
      // script's code is copied once, into the container, instead of twice.
      cp.Code = std::move(proc->Data);
      // The first procedure with this name becomes the entry point; without one, MainProc keeps
      // kScNoMainProc.
      if (c.MainProc == kScNoMainProc && proc->Name == "!MAIN") c.MainProc = i;
    } else {
      const TScRegProc* rp = static_cast<const TScUsedRegProc*>(p)->RP;
      // An import declaration travels with the host function, and the name is then written only if
      // FExportName asks for it. Without a declaration the name is always written.
      if (!rp->ImportDecl.empty()) {
        cp.Flags = kScProcHost | kScProcExported;
        if (rp->FExportName) cp.Name = rp->Name;
        cp.Decl = rp->ImportDecl;
      } else {
        cp.Flags = kScProcHost;
        cp.Name = rp->Name;
      }
    }
    c.Procs.push_back(std::move(cp));
  }
  for (uint32_t i = 0; i < FVars->Count(); ++i) {
    const TScVar* v = FVars->ItemAs<TScVar>(i);
    TScContainerVar cv;
    cv.Type = v->FType;
    if (!v->exportname.empty()) {
      cv.Flags = 1;
      cv.ExportName = v->exportname;
    }
    c.Vars.push_back(std::move(cv));
  }
  std::vector<uint32_t> entryOffsets;
  FOutput = ScWriteContainer(c, &entryOffsets);
  // Offsets come back in procedure order, so index i matches FProcs. Host functions have no code
  // position to record and are passed over.
  for (uint32_t i = 0; i < FProcs->Count() && i < entryOffsets.size(); ++i) {
    TScProcBase* p = FProcs->ItemAs<TScProcBase>(i);
    if (p->Internal) static_cast<TScProcedure*>(p)->OutputDeclPosition = entryOffsets[i];
  }
}
