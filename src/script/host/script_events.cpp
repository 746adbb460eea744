/*
 * Turns each world event into a run of one procedure in an item's script. The public callers
 * differ only in the procedure name, log prefix and argument list they give to Raise, which runs
 * RunEvent at once or queues it behind the script already running. RunEvent loads the container
 * into the shared ScriptExecuter, builds the parameter cells, runs the procedure and frees the
 * cells. CurrentItem must be set before a caller is used, because Raise reads it there and passes
 * it on with the run.
 */
#include "script/host/script_events.h"

#include <functional>
#include <memory>
#include <vector>

#include "script/bytecode/base_types.h"
#include "script/host/script_host.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"

namespace {

// One parameter value of an event procedure: a text or an integer.
struct TEventArg {
  // Selects the field that counts; the other one stays empty or 0 and is not read.
  bool IsText;
  std::string Text;
  int32_t Int;
};

TEventArg Text(const std::string& S) { return TEventArg{true, S, 0}; }
TEventArg Int(int32_t I) { return TEventArg{false, std::string(), I}; }

void RunEvent(const char* Procedure, const char* Prefix, const std::string& Container,
              const std::vector<TEventArg>& Args) {
  // Must come first: success also proves that ScriptExecuter is not null, and the type and
  // procedure lookups below search what was just loaded.
  if (!ScriptHostLoad(Container, Prefix)) return;
  TScExec* exec = ScriptExecuter.get();
  TScVariantMemoryManager* mm = exec->Pool();
  // Fresh cells of the container's own types, listed from the last parameter to
  // the first, so that the first ends on top as a script call leaves it.
  TScVariantList params;
  bool ok = true;
  // Counting i down to 1 and indexing with i - 1 keeps the unsigned counter from wrapping. For
  // {PathName, NodeIndex} the integer cell is made first and the text cell ends at the back of
  // params.
  for (size_t i = Args.size(); i > 0 && ok; --i) {
    const TEventArg& a = Args[i - 1];
    TScVariant* cell = CreateVariant(mm, exec->FindType2(a.IsText ? btString : btS32));
    if (cell == nullptr) {
      ok = false;
      break;
    }
    if (a.IsText) cell->tstring = a.Text;
    else cell->ts32 = a.Int;
    params.push_back(cell);
  }
  if (ok) {
    // A script without the procedure gives no number, which RunProc refuses.
    exec->RunProc(params, exec->GetProc(Procedure));
    // Also needed after a run without error, since it then clears RunErrorText.
    ScriptHostReportRun(Prefix);
  }
  // Reached on both paths, so cells made before a failed one are released too.
  FreePScVariantList(mm, params);
}

// Procedure and Prefix are kept as bare pointers in a queued run, so they must outlive this call;
// the string literals passed below do.
void Raise(const char* Procedure, const char* Prefix, const std::string& Container, std::vector<TEventArg> Args) {
  if (ScriptHostIsRunning()) {
    // Queued: the caller's container may change before the run starts.
    auto copy = std::make_shared<const std::string>(Container);
    // The queue stores a copy of the callable; the shared pointer keeps that from copying the
    // container's bytes again.
    ScriptHostRunOrQueue(CurrentItem, [Procedure, Prefix, copy, Args = std::move(Args)] {
      RunEvent(Procedure, Prefix, *copy, Args);
    });
  } else {
    // Capturing by reference works here because with no script running the callable is run before
    // ScriptHostRunOrQueue returns, and is not stored.
    ScriptHostRunOrQueue(CurrentItem, [&] { RunEvent(Procedure, Prefix, Container, Args); });
  }
}

}  // namespace

void ExecuteOnPathNode(const std::string& Container, const std::string& PathName, int32_t NodeIndex) {
  Raise("ONPATHNODEREACH", "ExecuteOnPathNode[item=", Container, {Text(PathName), Int(NodeIndex)});
}

void ExecuteOnAnimationFrame(const std::string& Container, const std::string& AnimationName, int32_t Frame) {
  Raise("ONANIMATIONFRAME", "ExecuteOnAnimationFrame[item=", Container, {Text(AnimationName), Int(Frame)});
}

void ExecuteOnPathEnd(const std::string& Container, const std::string& PathName) {
  Raise("ONPATHEND", "ExecuteOnPathEnd[item=", Container, {Text(PathName)});
}

void ExecuteOnPathStart(const std::string& Container, const std::string& PathName) {
  Raise("ONPATHSTART", "ExecuteOnPathStart[item=", Container, {Text(PathName)});
}

// Both arguments are texts, so swapping them would still find its types and run; their order must
// match the script's parameters.
void ExecuteOnPhoto(const std::string& Container, const std::string& HeldItem, const std::string& Lens) {
  Raise("ONPHOTO", "ExecuteOnPhoto[item=", Container, {Text(HeldItem), Text(Lens)});
}

void ExecuteOnPhotoFlash(const std::string& Container, const std::string& HeldItem, const std::string& Lens) {
  Raise("ONPHOTOFLASH", "ExecuteOnPhotoFlash[item=", Container, {Text(HeldItem), Text(Lens)});
}

void ExecuteOnMouseOver(const std::string& Container, const std::string& HeldItem, const std::string& Lens) {
  Raise("ONMOUSEOVER", "ExecuteOnMouseOver[item=", Container, {Text(HeldItem), Text(Lens)});
}

void ExecuteOnMouseOverLost(const std::string& Container, const std::string& HeldItem, const std::string& Lens) {
  Raise("ONMOUSEOVERLOST", "ExecuteOnMouseOverLost[item=", Container, {Text(HeldItem), Text(Lens)});
}

void ExecuteOnDialogClick(const std::string& Container, const std::string& DialogLabel) {
  Raise("ONDIALOGCLICK", "ExecuteOnDialogClick[item=", Container, {Text(DialogLabel)});
}

// With no arguments the cell loop is skipped and the procedure runs on an empty parameter list.
void ExecuteOnCutsceneCompleted(const std::string& Container) {
  Raise("ONCUTSCENECOMPLETED", "ExecuteOnCutsceneCompleted[item=", Container, {});
}

void ExecuteOnVideoCompleted(const std::string& Container) {
  Raise("ONVIDEOCOMPLETED", "ExecuteOnVideoCompleted[item=", Container, {});
}

void ExecuteOnVignetteClosed(const std::string& Container, const std::string& VignetteName) {
  Raise("ONVIGNETTECLOSED", "ExecuteOnVignetteClosed[item=", Container, {Text(VignetteName)});
}

void ExecuteOnPlayerShowScreen(const std::string& Container) {
  Raise("ONPLAYERSHOWSCREEN", "ExecuteOnPlayerShowScreen[item=", Container, {});
}

void ExecuteOnScreenSetLoad(const std::string& Container) {
  Raise("ONSCREENSETLOAD", "ExecuteOnScreenSetLoad[item=", Container, {});
}

void ExecuteOnScreenSetUnload(const std::string& Container) {
  Raise("ONSCREENSETUNLOAD", "ExecuteOnScreenSetUnload[item=", Container, {});
}

void ExecuteOnPlayerExitScreen(const std::string& Container) {
  Raise("ONPLAYEREXITSCREEN", "ExecuteOnPlayerExitScreen[item=", Container, {});
}

void ExecuteHintOverride(const std::string& Container, const std::string& ItemName, int32_t OrderValue,
                         int32_t CallCount) {
  // Failures are logged under "ExecuteOnHint[item=", not under this function's name.
  Raise("ONHINT", "ExecuteOnHint[item=", Container, {Text(ItemName), Int(OrderValue), Int(CallCount)});
}
