// The script compiler: any text compiled as an item script, the way the game compiles
// one. A compile either fails with messages or gives a container that the reader takes
// and the game's executer loads; the loaded main block then runs under a small instruction
// budget.
#include <cstdint>
#include <string>

#include "fuzz_script.h"
#include "fuzz_support.h"
#include "script/bytecode/container.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartScripts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::string container;
  CompileScript(source, container);
  if (!CompileErrorText.empty()) {
    FUZZ_CHECK(container.empty(), "a failed compile gave a container");
    return 0;
  }
  FUZZ_CHECK(!container.empty(), "a compile without messages gave no container");
  TScContainer read;
  TScLoadError error;
  FUZZ_CHECK(ScReadContainer(container, read, error), "the reader refuses a compiled container: code %d at %u",
             error.Code, error.Offset);
  FUZZ_CHECK(ScriptExecuter->LoadData(container), "the executer refuses a compiled container: code %d",
             ScriptExecuter->ExceptionCode());
  ScriptExecuter->MaxInstructions = 20000;
  if (ScriptExecuter->MainProc() != kScNoMainProc) ScriptExecuter->RunScript();
  ScriptExecuter->Clear();
  return 0;
}
