#pragma once
// The executer's state as text, to compare two runs of one script: the error
// record, the status, the stack and the live cells, then every global down to
// the elements of records and arrays and the bits of the reals. The VM's
// sequence tests and the differential fuzz target both hold the byte loop and
// the step loop to it.
#include <cstdio>
#include <cstring>
#include <string>

#include "script/bytecode/base_types.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/variant.h"

namespace vm_snapshot {

// The first Size bytes of V, the highest first, in hexadecimal.
template <class T>
std::string Bits(const T& V, size_t Size) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &V, sizeof(T));
  std::string out;
  char hex[3];
  for (size_t i = Size; i > 0; --i) {
    std::snprintf(hex, sizeof hex, "%02x", b[i - 1]);
    out += hex;
  }
  return out;
}

inline void Describe(const TScVariant* V, std::string& Out) {
  bool ok;
  switch (V->BaseType()) {
    case btString: case btPChar: Out += "'" + V->tstring + "'"; break;
    case btSingle: Out += "s" + Bits(V->tsingle, 4); break;
    case btDouble: Out += "d" + Bits(V->tdouble, 8); break;
    case btExtended: Out += "e" + Bits(V->textended, 10); break;
    case btRecord:
    case btArray:
      Out += "[";
      if (V->trecord != nullptr) {
        for (const TScVariant* item : V->trecord->Items) {
          Describe(item, Out);
          Out += " ";
        }
      }
      Out += "]";
      break;
    case btPointer: case btVariant: case btResourcePointer: Out += "*"; break;
    default: Out += std::to_string(GetInt64(V, ok)) + "/" + std::to_string(V->RefCount); break;
  }
}

inline std::string Snapshot(TScExec& E) {
  std::string out = std::to_string(E.ExceptionCode()) + "@" + std::to_string(E.ExceptionProcNo()) + ":" +
                    std::to_string(E.ExceptionPos()) + " status " + std::to_string(E.Status()) + " stack " +
                    std::to_string(E.Stack().size()) + " cells " + std::to_string(E.Pool()->LiveCells()) + " |";
  for (uint32_t i = 0; i < E.GlobalVarCount(); ++i) {
    out += " ";
    Describe(E.GetGlobalVar(i), out);
  }
  for (const TScVariant* s : E.Stack()) {
    out += " s:";
    if (s->FType != E.ReturnAddressType()) Describe(s, out);
  }
  return out;
}

}  // namespace vm_snapshot
