// The script VM: any bytes loaded as a container and, when the executer takes them, the
// main block and every exported procedure without parameters run under a small
// instruction budget. A container refused has left the executer empty.
#include <cstdint>
#include <string>

#include "fuzz_script.h"
#include "fuzz_support.h"
#include "script/bytecode/container.h"
#include "script/vm/exec.h"
#include "script/vm/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScExec* exec = [] {
    auto* e = new TScExec();
    RegisterFunctions(e);
    fuzz::RegisterScriptHelpers(e);
    return e;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!exec->LoadData(bytes)) {
    FUZZ_CHECK(exec->ProcCount() == 0 && exec->GlobalVarCount() == 0, "a refused container left tables behind");
    return 0;
  }
  exec->MaxInstructions = 20000;
  exec->DecodeAfterUses = 1 + data[0] % 3;
  if (exec->MainProc() != kScNoMainProc) exec->RunScript();
  for (uint32_t no = 0; no < exec->ProcCount() && no < 16; ++no) {
    const TScProcRec* proc = exec->GetProcRec(no);
    if (proc == nullptr || proc->ExternalProc || proc->ExportName.empty()) continue;
    if (!proc->ExportDecl.empty()) continue;  // declared with parameters
    exec->RunProc(TScVariantList(), no);
  }
  exec->Clear();
  return 0;
}
