/*
 * Carries one script call to its C++ handler and back. The table indexes its rows by name once,
 * then serves compiler, executer and dispatch from the same rows. Dispatch wraps the arguments and
 * the result cell in a short-lived THostCall, through which the handler reads and writes.
 */
#include "script/api/host_call.h"

#include <stdexcept>

#include "platform/logger.h"
#include "script/vm/host_bridge.h"
#include "script/vm/variant.h"

const TScVariant& THostCall::Arg(size_t I) const {
  // A null entry counts as missing, just like a position past the end. The message counts from
  // one: I = 0 reports "argument 1 missing".
  if (I >= FParams.size() || FParams[I] == nullptr) {
    throw std::out_of_range("argument " + std::to_string(I + 1) + " missing");
  }
  return *FParams[I];
}

// These readers pick the field by the kind asked for and don't check what kind the cell holds, so
// a row's prototype and its C++ parameters must agree.
std::string THostCall::String(size_t I) const { return Arg(I).tstring; }
int32_t THostCall::Integer(size_t I) const { return Arg(I).ts32; }
float THostCall::Single(size_t I) const { return Arg(I).tsingle; }
uint8_t THostCall::Byte(size_t I) const { return Arg(I).tu8; }
bool THostCall::Boolean(size_t I) const { return Arg(I).tu8 != 0; }

void THostCall::SetString(const std::string& V) {
  if (FRes != nullptr) FRes->tstring = V;
}
void THostCall::SetInteger(int32_t V) {
  if (FRes != nullptr) FRes->ts32 = V;
}
void THostCall::SetSingle(float V) {
  if (FRes != nullptr) FRes->tsingle = V;
}
void THostCall::SetByte(uint8_t V) {
  if (FRes != nullptr) FRes->tu8 = V;
}
void THostCall::SetBoolean(bool V) {
  if (FRes != nullptr) FRes->tu8 = V ? 255 : 0;
}

THostFunctionTable::THostFunctionTable(std::span<const THostFunction> Rows) : FRows(Rows) {
  for (const THostFunction& row : FRows) {
    // Key and value both point into the caller's rows, with no copy made, so the array behind the
    // span must outlive the table.
    if (row.Handler != nullptr) FByName.emplace(row.Name, &row);  // the first row of a name stays
  }
}

void THostFunctionTable::Declare(TScPascalCompiler* Compiler) const {
  for (const THostFunction& row : FRows) RegisterHostFunctionC(Compiler, row.Prototype);
}

void THostFunctionTable::Register(TScExec* Exec) const {
  for (const THostFunction& row : FRows) {
    // The row itself is registered along with its name, so its address must stay valid while the
    // executer can use it. The cast only fits the parameter type: the rows are const and must not
    // be written through this pointer.
    if (row.Handler != nullptr) RegisterHostFunctionR(Exec, const_cast<THostFunction*>(&row), row.Name);
  }
}

const THostFunction* THostFunctionTable::Find(const std::string& Name) const {
  auto it = FByName.find(Name);
  return it != FByName.end() ? it->second : nullptr;
}

void THostFunctionTable::Dispatch(const std::string& Name, const std::vector<TScVariant*>& Params,
                                  TScVariant* Res) const {
  const THostFunction* row = Find(Name);
  if (row == nullptr) return;
  // The call object keeps references to Name and Params, so a handler must not hold on to it after
  // returning.
  THostCall call(Name, Params, Res);
  row->Handler(call);
}
