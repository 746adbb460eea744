#include "script/compiler/data_model.h"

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
