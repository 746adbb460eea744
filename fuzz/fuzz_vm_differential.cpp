// The VM's two instruction loops against each other: any text compiled as an item
// script, the way the game compiles one; a container that compiles is run three ways:
// in the byte loop alone (an observer on every instruction keeps the run there), and in
// the step loop with the blocks decoded at their first use and by default (at their
// second). Each way runs the main block, then every exported procedure without
// parameters, once under the full budget and once stopped part of the way, where the
// input's hash falls within the byte loop's instruction count. After each run the error
// record with its procedure and position, the status, the stack and every global must be
// what the byte loop leaves. The main block also runs alone on a fresh executer, as the
// game's first run of a main block does: its stack has never held a cell (no storage
// yet), which the shared executer's stack, grown by earlier runs, never shows again.
// An input that begins with a container's magic is taken as a container as it stands
// (one the executer refuses is skipped): bytecode the compiler does not write, kept where
// it once set the two loops apart.
#include <cstdint>
#include <cstring>
#include <string>

#include "../tests/script/vm_snapshot.h"
#include "fuzz_script.h"
#include "fuzz_support.h"
#include "script/bytecode/container.h"

namespace {

constexpr uint64_t kBudget = 20000;

uint64_t gLines = 0;
void CountLine(TScExec*) { ++gLines; }

// Loads Container and runs it one way under Budget (each run its own); the state
// after each run, as text.
std::string RunAll(TScExec* exec, const std::string& container, bool bytes, uint32_t decode, uint64_t budget) {
  FUZZ_CHECK(exec->LoadData(container), "the executer refuses a compiled container: code %d",
             exec->ExceptionCode());
  exec->FOnRunLine = bytes ? CountLine : nullptr;
  exec->DecodeAfterUses = decode;
  exec->MaxInstructions = budget;
  exec->FCallCleanup = false;
  std::string out;
  if (exec->MainProc() != kScNoMainProc) {
    exec->RunScript();
    out += "main " + vm_snapshot::Snapshot(*exec) + "\n";
  }
  for (uint32_t no = 0; no < exec->ProcCount() && no < 16; ++no) {
    const TScProcRec* proc = exec->GetProcRec(no);
    if (proc == nullptr || proc->ExternalProc || proc->ExportName.empty()) continue;
    if (!proc->ExportDecl.empty()) continue;  // declared with parameters
    exec->RunProc(TScVariantList(), no);
    out += proc->ExportName + " " + vm_snapshot::Snapshot(*exec) + "\n";
  }
  exec->FOnRunLine = nullptr;
  exec->Clear();
  return out;
}

// The main block run on a new executer registered as the game's is, one way.
std::string RunMainFresh(const std::string& container, bool bytes, uint32_t decode, uint64_t budget) {
  TScExec exec;
  RegisterFunctions(&exec);
  fuzz::RegisterScriptHelpers(&exec);
  FUZZ_CHECK(exec.LoadData(container), "a new executer refuses a compiled container: code %d", exec.ExceptionCode());
  if (exec.MainProc() == kScNoMainProc) return std::string();
  exec.FOnRunLine = bytes ? CountLine : nullptr;
  exec.DecodeAfterUses = decode;
  exec.MaxInstructions = budget;
  exec.FCallCleanup = false;
  // The shared executer's byte-loop count alone chooses where the runs are stopped.
  const uint64_t lines = gLines;
  exec.RunScript();
  gLines = lines;
  return "main " + vm_snapshot::Snapshot(exec) + "\n";
}

void Compare(TScExec* exec, const std::string& container, uint64_t budget) {
  const std::string bytes = RunAll(exec, container, true, 2, budget);
  for (uint32_t decode : {1u, 2u}) {
    const std::string steps = RunAll(exec, container, false, decode, budget);
    FUZZ_CHECK(steps == bytes, "the step loop (blocks decoded after %u uses, budget %llu) ends otherwise than the "
               "byte loop\n--- byte loop\n%s--- step loop\n%s", decode, static_cast<unsigned long long>(budget),
               bytes.c_str(), steps.c_str());
  }
  const std::string fresh = RunMainFresh(container, true, 2, budget);
  for (uint32_t decode : {0u, 1u, 2u}) {
    const std::string steps = RunMainFresh(container, false, decode, budget);
    FUZZ_CHECK(steps == fresh, "on a new executer the step loop (blocks decoded after %u uses, budget %llu) ends "
               "the main block otherwise than the byte loop\n--- byte loop\n%s--- step loop\n%s", decode,
               static_cast<unsigned long long>(budget), fresh.c_str(), steps.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartScripts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::string container;
  TScExec* exec = ScriptExecuter.get();
  uint32_t magic = 0;
  if (size >= sizeof magic) std::memcpy(&magic, data, sizeof magic);
  if (magic == kScMagic) {
    if (!exec->LoadData(source)) return 0;
    container = source;
  } else {
    CompileScript(source, container);
    if (!CompileErrorText.empty() || container.empty()) return 0;
  }
  gLines = 0;
  Compare(exec, container, kBudget);
  // The byte loop's count of instructions (and of its observer's first call per run)
  // bounds the stop: somewhere inside the runs, as the input's hash chooses.
  const uint64_t count = gLines < kBudget ? gLines : kBudget;
  if (count > 1) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    Compare(exec, container, 1 + hash % (count - 1));
  }
  return 0;
}
