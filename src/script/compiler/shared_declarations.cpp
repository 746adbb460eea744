// Declarations made once by a compiler and shared by its compiles: the
// predefined ones and a shared unit's (the standard library and the game's host
// table). Every compile used to declare them anew, which cost far more than
// compiling a small script.
#include <algorithm>

#include "script/compiler/compiler.h"

TScDeclarationSet::~TScDeclarationSet() {
  for (size_t i = OwnRegProcsFrom; i < RegProcs.size(); ++i) delete RegProcs[i];
  for (size_t i = OwnConstantsFrom; i < Constants.size(); ++i) delete Constants[i];
  for (size_t i = OwnTypesFrom; i < Types.size(); ++i) delete Types[i];
}

namespace {
template <class T>
bool NoneMissing(const TScList<T>* L) {
  return std::find(L->begin(), L->end(), nullptr) == L->end();
}

}  // namespace

std::unique_ptr<TScDeclarationSet> TScPascalCompiler::CaptureDeclarations(const TScDeclarationSet* Base,
                                                                          uint32_t Messages) {
  // Only declarations proper are shared: nothing that a compile would report,
  // number or emit.
  if (FProcs->Count() != 0 || FVars->Count() != 0 || FUsedTypes->Count() != 0 || FMessages->Count() != Messages)
    return nullptr;
  if (!NoneMissing(FAvailableTypes) || !NoneMissing(FConstants) || !NoneMissing(FRegProcs)) return nullptr;
  for (const TScType* t : *FAvailableTypes)
    if (t->Used) return nullptr;
  auto set = std::make_unique<TScDeclarationSet>();
  set->Types = FAvailableTypes->Items();
  set->Constants = FConstants->Items();
  set->RegProcs = FRegProcs->Items();
  // The set owns no record until it is complete: the tables still own them if
  // making it runs out of memory.
  set->OwnTypesFrom = static_cast<uint32_t>(set->Types.size());
  set->OwnConstantsFrom = static_cast<uint32_t>(set->Constants.size());
  set->OwnRegProcsFrom = static_cast<uint32_t>(set->RegProcs.size());
  set->Images.resize(set->Types.size());
  for (size_t i = 0; i < set->Types.size(); ++i) {
    const TScType* t = set->Types[i];
    TScDeclarationSet::TTypeImage& image = set->Images[i];
    image.Ext = t->Ext;
    if (t->BaseType == btRecord && t->RecordSubVals != nullptr)
      for (const TScRecordType* f : *t->RecordSubVals) image.FieldTypes.push_back(f->FType);
    if (t->BaseType == btProc && t->ProcType() != nullptr) image.ProcDef = t->ProcType()->ProcDef;
  }
  const auto& types = set->Types;
  const auto& constants = set->Constants;
  const auto& regProcs = set->RegProcs;
  set->TypeIndex.TakeIn(static_cast<uint32_t>(types.size()),
                        [&](uint32_t I) -> const std::string& { return types[I]->Name; });
  set->ConstIndex.TakeIn(static_cast<uint32_t>(constants.size()),
                         [&](uint32_t I) -> const std::string& { return constants[I]->Name; });
  set->RegProcIndex.TakeIn(static_cast<uint32_t>(regProcs.size()),
                           [&](uint32_t I) -> const std::string& { return regProcs[I]->Name; });
  set->OwnTypesFrom = Base != nullptr ? static_cast<uint32_t>(Base->Types.size()) : 0;
  set->OwnConstantsFrom = Base != nullptr ? static_cast<uint32_t>(Base->Constants.size()) : 0;
  set->OwnRegProcsFrom = Base != nullptr ? static_cast<uint32_t>(Base->RegProcs.size()) : 0;
  return set;
}

void TScPascalCompiler::AttachDeclarations(const TScDeclarationSet& Set) {
  // Attached first: should a list run out of memory here, every table still
  // begins with records of the set (or of the set it extends), and freeing the
  // tables takes them out before it frees what the tables own.
  FAttached = &Set;
  FAvailableTypes->Assign(Set.Types);
  FConstants->Assign(Set.Constants);
  FRegProcs->Assign(Set.RegProcs);
  FTypeIndex.Attach(&Set.TypeIndex, static_cast<uint32_t>(Set.Types.size()));
  FConstIndex.Attach(&Set.ConstIndex, static_cast<uint32_t>(Set.Constants.size()));
  FRegProcIndex.Attach(&Set.RegProcIndex, static_cast<uint32_t>(Set.RegProcs.size()));
}

void TScPascalCompiler::ReleaseDeclarations() {
  if (FAttached == nullptr) return;
  const TScDeclarationSet& set = *FAttached;
  FAttached = nullptr;
  // Only entering a type in the used list changes it (AT2UT), and it marks the
  // type used as it does.
  for (size_t i = 0; i < set.Types.size(); ++i) {
    TScType* t = set.Types[i];
    if (!t->Used) continue;
    const TScDeclarationSet::TTypeImage& image = set.Images[i];
    t->Used = false;
    t->Ext = image.Ext;
    if (t->BaseType == btRecord && t->RecordSubVals != nullptr)
      for (uint32_t f = 0; f < t->RecordSubVals->Count() && f < image.FieldTypes.size(); ++f)
        t->Field(f)->FType = image.FieldTypes[f];
    if (t->BaseType == btProc && t->ProcType() != nullptr) t->ProcType()->ProcDef = image.ProcDef;
  }
  for (uint32_t i : FCopiedRegProcs) {
    TScRegProc* own = FRegProcs->GetItem(i);
    if (own != set.RegProcs[i]) delete own;
  }
  FCopiedRegProcs.clear();
  FAvailableTypes->DeleteFirst(static_cast<uint32_t>(set.Types.size()));
  FConstants->DeleteFirst(static_cast<uint32_t>(set.Constants.size()));
  FRegProcs->DeleteFirst(static_cast<uint32_t>(set.RegProcs.size()));
}

namespace {
// The tables hold exactly Set's records and nothing was compiled yet.
bool TablesHoldOnly(const TScPascalCompiler& C, const TScDeclarationSet& Set) {
  return C.FAvailableTypes->Count() == Set.Types.size() && C.FConstants->Count() == Set.Constants.size() &&
         C.FRegProcs->Count() == Set.RegProcs.size() && C.FProcs->Count() == 0 && C.FVars->Count() == 0 &&
         C.FUsedTypes->Count() == 0;
}
}  // namespace

void TScPascalCompiler::UseStandardDeclarations() {
  if (FProcs == nullptr) return;
  const bool empty = FAttached == nullptr && FAvailableTypes->Count() == 0 && FConstants->Count() == 0 &&
                     FRegProcs->Count() == 0 && FProcs->Count() == 0 && FVars->Count() == 0 &&
                     FUsedTypes->Count() == 0;
  if (!empty) {
    DefineStandardTypes();
    return;
  }
  if (FStandardSet == nullptr) {
    const uint32_t messages = FMessages->Count();
    DefineStandardTypes();
    FStandardSet = CaptureDeclarations(nullptr, messages);
    // Not shareable (it always is): the records stay this compile's.
    if (FStandardSet == nullptr) return;
  }
  AttachDeclarations(*FStandardSet);
}

bool TScPascalCompiler::UseSharedDeclarations(const TScSharedUnit& Unit) {
  const bool atStart = FProcs != nullptr && !FDeclaringShared && FStandardSet != nullptr &&
                       FAttached == FStandardSet.get() && TablesHoldOnly(*this, *FStandardSet);
  if (!atStart) return Unit.Declare(this);
  if (FUnitSet != nullptr && FUnitSet->Unit == &Unit) {
    AttachDeclarations(*FUnitSet);
    return FUnitSet->Result;
  }
  const uint32_t messages = FMessages->Count();
  FDeclaringShared = true;
  const bool result = Unit.Declare(this);
  FDeclaringShared = false;
  std::unique_ptr<TScDeclarationSet> set = CaptureDeclarations(FStandardSet.get(), messages);
  if (set != nullptr) {
    set->Unit = &Unit;
    set->Result = result;
    // No table holds the records of the set dropped here: this compile's tables
    // began with the predefined set alone.
    FUnitSet = std::move(set);
    AttachDeclarations(*FUnitSet);
  }
  return result;
}
