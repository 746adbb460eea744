#include "script/compiler/data_model.h"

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
void DisposeArguments(TScList<TScArgument>* args) {
  if (args == nullptr) return;
  for (uint32_t i = 0; i < args->Count(); ++i) {
    TScArgument* a = args->ItemAs<TScArgument>(i);
    DisposePValue(a->Value);
    DisposePValue(a->Slot);
    delete a;
  }
  FreeNodeList(args);
}

void DisposeValueList(TScList<TScValue>* list) {
  if (list == nullptr) return;
  for (uint32_t i = 0; i < list->Count(); ++i) DisposePValue(list->ItemAs<TScValue>(i));
  FreeNodeList(list);
}
}  // namespace

void DisposePValue(TScValue* V) {
  if (V == nullptr || (V->Modifiers & kScModBorrowed) != 0) return;
  if (V->RecField != nullptr) {
    for (uint32_t i = 0; i < V->RecField->Count(); ++i) {
      TScRecField* f = V->RecField->ItemAs<TScRecField>(i);
      if (f->FKind == 2) DisposePValue(f->ReadArrayFieldNoFrom);
      delete f;
    }
    FreeNodeList(V->RecField);
  }
  delete V->FData;
  DisposeArguments(V->Parameters);
  if (V->SubItems != nullptr) {
    for (uint32_t i = 0; i < V->SubItems->Count(); ++i) {
      TCalc_Item* item = V->SubItems->ItemAs<TCalc_Item>(i);
      if (!item->C) DisposePValue(item->OutRec);
      delete item;
    }
    FreeNodeList(V->SubItems);
  }
  DisposePValue(V->Replaced);
  DisposeArguments(V->_Parameters);
  DisposePValue(V->_ProcNo);
  DisposeValueList(V->ArrayItems);
  DisposePValue(V->Input);
  delete V;
}
