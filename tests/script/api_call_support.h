#pragma once
// Calls a host function of the game's table by its upper-case name, as the script
// engine's dispatcher does: one argument cell per value in declaration order and a
// result cell.
#include <string>
#include <vector>

#include "script/api/host_functions.h"
#include "script/vm/variant.h"

struct HostArg {
  TScVariant cell;
  HostArg(const char* text) { cell.tstring = text; }
  HostArg(const std::string& text) { cell.tstring = text; }
  HostArg(float value) { cell.tsingle = value; }
  HostArg(int value) { cell.ts32 = value; }
  HostArg(bool value) { cell.tu8 = value ? 1 : 0; }
};

// The result cell starts with a marker value, so a function that leaves it alone shows.
inline TScVariant CallHost(const std::string& name, std::vector<HostArg> args = {}) {
  std::vector<TScVariant*> params;
  for (HostArg& arg : args) params.push_back(&arg.cell);
  TScVariant res;
  res.ts32 = 0x5A5A5A5A;
  res.tstring = "unset";
  PROCESS_FUNCTION(name, params, &res);
  return res;
}
