#include "script/compiler/data_model.h"

#include <algorithm>
#include <vector>

TScType::~TScType() {
  if (RecordSubVals != nullptr) {
    for (uint32_t i = 0; i < RecordSubVals->Count(); ++i) delete RecordSubVals->ItemAs<TScRecordType>(i);
    delete RecordSubVals;
  }
  if (BaseType == btProc) delete ProcType();
}

TScProcedure::TScProcedure() : TScProcBase(true) {}

TScProcedure::~TScProcedure() {
  for (uint32_t i = 0; i < ProcVars.Count(); ++i) delete ProcVars.ItemAs<TScProcVar>(i);
}

void TScProcedure::ReleaseBodyTables() {
  for (uint32_t i = 0; i < ProcVars.Count(); ++i) delete ProcVars.ItemAs<TScProcVar>(i);
  ProcVars.Clear();
  FLabels.Clear();
  FGotos.Clear();
  std::unordered_map<std::string, uint32_t>().swap(FLocalIndex);
  FNamedEnd = 0;
  FNamedLast = nullptr;
  FNamedLastName.clear();
  std::unordered_map<std::string, uint32_t>().swap(FLabelIndex);
  FLabelIndexed = 0;
  std::vector<std::pair<uint32_t, uint32_t>>().swap(PlacedLabels);
  std::vector<uint32_t>().swap(GotosPerLabel);
}

int32_t TScProcedure::FindLocal(const std::string& Name, uint32_t Hash) {
  const uint32_t count = ProcVars.Count();
  auto named = [&](uint32_t i) {
    const TScProcVar* v = ProcVars.ItemAs<TScProcVar>(i);
    return !v->VarName.empty() && v->NameHash == Hash && v->VarName == Name;
  };
  if (count < 16) {
    for (uint32_t i = 0; i < count; ++i)
      if (named(i)) return static_cast<int32_t>(i);
    return -1;
  }
  // The index holds the named entries up to FNamedEnd. Temporaries (no name) come and
  // go behind them and are passed over on every look-up; should the last named entry
  // indexed be gone or changed, the index is made anew.
  if (FNamedEnd > 0) {
    const TScProcVar* last = FNamedEnd <= count ? ProcVars.ItemAs<TScProcVar>(FNamedEnd - 1) : nullptr;
    if (last != FNamedLast || last->VarName != FNamedLastName) {
      FLocalIndex.clear();
      FNamedEnd = 0;
      FNamedLast = nullptr;
    }
  }
  for (uint32_t i = FNamedEnd; i < count; ++i) {
    const TScProcVar* v = ProcVars.ItemAs<TScProcVar>(i);
    if (v->VarName.empty()) continue;
    // The first entry of a name stays its entry.
    FLocalIndex.try_emplace(v->VarName, i);
    FNamedEnd = i + 1;
    FNamedLast = v;
    FNamedLastName = v->VarName;
  }
  // Every named entry is in the index: a name it lacks names no local.
  const auto it = FLocalIndex.find(Name);
  if (it == FLocalIndex.end()) return -1;
  if (it->second < count && named(it->second)) return static_cast<int32_t>(it->second);
  for (uint32_t i = 0; i < count; ++i)
    if (named(i)) return static_cast<int32_t>(i);
  return -1;
}

int ScConstantValueWidth(uint8_t BaseType) {
  switch (BaseType) {
    case btU8: case btS8: case btChar: return 1;
    case btU16: case btS16: return 2;
    case btU32: case btS32: case btEnum: case btSingle: return 4;
    case btDouble: case btS64: return 8;
    case btExtended: return 10;
    case btString: return 0;
    default: return -1;
  }
}

namespace {
// Values still to free: a long operator chain is a tree as deep as it is long,
// so the tree is freed from a list instead of by recursion.
using TDisposeList = std::vector<TScValue*>;

void Take(TScValue* V, TDisposeList& todo) {
  if (V != nullptr) todo.push_back(V);
}

void TakeArguments(TScList<TScArgument>* args, TDisposeList& todo) {
  if (args == nullptr) return;
  for (uint32_t i = 0; i < args->Count(); ++i) {
    TScArgument* a = args->ItemAs<TScArgument>(i);
    Take(a->Value, todo);
    Take(a->Slot, todo);
    delete a;
  }
  FreeNodeList(args);
}

// Frees V itself and moves every value it owns to the list.
void DisposeOne(TScValue* V, TDisposeList& todo) {
  if (V->RecField != nullptr) {
    for (uint32_t i = 0; i < V->RecField->Count(); ++i) {
      TScRecField* f = V->RecField->ItemAs<TScRecField>(i);
      if (f->FKind == 2) Take(f->ReadArrayFieldNoFrom, todo);
      delete f;
    }
    FreeNodeList(V->RecField);
  }
  delete V->FData;
  TakeArguments(V->Parameters, todo);
  if (V->SubItems != nullptr) {
    for (uint32_t i = 0; i < V->SubItems->Count(); ++i) {
      TCalc_Item* item = V->SubItems->ItemAs<TCalc_Item>(i);
      if (!item->C) Take(item->OutRec, todo);
      delete item;
    }
    FreeNodeList(V->SubItems);
  }
  Take(V->Replaced, todo);
  TakeArguments(V->_Parameters, todo);
  Take(V->_ProcNo, todo);
  if (V->ArrayItems != nullptr) {
    for (uint32_t i = 0; i < V->ArrayItems->Count(); ++i) Take(V->ArrayItems->ItemAs<TScValue>(i), todo);
    FreeNodeList(V->ArrayItems);
  }
  Take(V->Input, todo);
  delete V;
}
}  // namespace

void DisposePValue(TScValue* V) {
  TDisposeList todo;  // stays unallocated for a value that owns no other
  for (TScValue* v = V;;) {
    if (v != nullptr && (v->Modifiers & kScModBorrowed) == 0) DisposeOne(v, todo);
    if (todo.empty()) return;
    v = todo.back();
    todo.pop_back();
  }
}

int32_t TScProcedure::FindLabel(const std::string& Name, uint32_t Hash) {
  // A label entry: 4 bytes offset, 4 bytes hash, the name. Labels are only added.
  auto named = [&](uint32_t i) {
    const std::string& l = FLabels.GetItem(i);
    uint32_t h = 0;
    for (size_t k = 0; k < 4 && 4 + k < l.size(); ++k) h |= static_cast<uint32_t>(static_cast<uint8_t>(l[4 + k])) << (8 * k);
    return h == Hash && l.size() >= 8 && l.compare(8, std::string::npos, Name) == 0;
  };
  const uint32_t count = FLabels.Count();
  if (FLabelIndexed > count) {
    FLabelIndex.clear();
    FLabelIndexed = 0;
  }
  for (; FLabelIndexed < count; ++FLabelIndexed) {
    const std::string& l = FLabels.GetItem(FLabelIndexed);
    if (l.size() >= 8) FLabelIndex.try_emplace(l.substr(8), FLabelIndexed);
  }
  // Every label is in the index: a name it lacks names no label.
  const auto it = FLabelIndex.find(Name);
  if (it == FLabelIndex.end()) return -1;
  if (it->second < count && named(it->second)) return static_cast<int32_t>(it->second);
  for (uint32_t i = 0; i < count; ++i)
    if (named(i)) return static_cast<int32_t>(i);
  return -1;
}

bool TScProcedure::JumpsAcross(uint32_t Start, uint32_t End) const {
  auto u32 = [](const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4 && at + k < s.size(); ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + k])) << (8 * k);
    return v;
  };
  auto target = [&](uint32_t label) { return u32(FLabels.GetItem(label), 0); };
  auto inside = [&](uint32_t at) { return at >= Start && at <= End; };
  // Gotos are recorded in code order, each at the offset after its jump: those inside
  // the block are one run of the list.
  const uint32_t gotos = FGotos.Count();
  uint32_t lo = 0, hi = gotos;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (u32(FGotos.GetItem(mid), 0) < Start) lo = mid + 1;
    else hi = mid;
  }
  std::unordered_map<uint32_t, uint32_t> insideGotos;  // label -> gotos to it inside the block
  for (uint32_t g = lo; g < gotos; ++g) {
    const std::string& rec = FGotos.GetItem(g);
    if (!inside(u32(rec, 0))) break;
    const uint32_t label = u32(rec, 4);
    const uint32_t at = target(label);
    if (at == kScUnplacedLabel || !inside(at)) return true;  // out of the block
    ++insideGotos[label];
  }
  // A label inside the block with more gotos than those inside: one comes from outside.
  auto first = std::lower_bound(PlacedLabels.begin(), PlacedLabels.end(), std::make_pair(Start, uint32_t{0}));
  for (auto p = first; p != PlacedLabels.end() && p->first <= End; ++p) {
    if (target(p->second) != p->first) continue;  // placed again elsewhere since
    const uint32_t all = p->second < GotosPerLabel.size() ? GotosPerLabel[p->second] : 0;
    const auto in = insideGotos.find(p->second);
    if (all > (in == insideGotos.end() ? 0 : in->second)) return true;
  }
  return false;
}
