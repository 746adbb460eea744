#pragma once
// The script host: the game's one compiler and one executer, set up at program
// start and released at shut-down; compiling an item's script into a container
// with readable messages (line and column), and running a container's main block
// with its run-time error logged with the item named.
//
// One executer serves every script, so a script run must never be started while
// another one runs in it (a host call can lead straight back into an event call).
// Such a run is queued and starts as soon as the running script has returned; see
// ScriptHostRunOrQueue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TScPascalCompiler;
class TScExec;
struct TScProcedure;

// The one compiler and the one executer; null before InitializeCompiler and after
// UnitiailizeCompiler.
extern std::unique_ptr<TScPascalCompiler> ScriptCompiler;
extern std::unique_ptr<TScExec> ScriptExecuter;
// The messages of the last failed compile; empty after a successful one.
extern std::string CompileErrorText;
// The error of the last run; empty when it had none.
extern std::string RunErrorText;

// The index of the scene item whose script runs. The world sets it before every
// compile, run and event call of an item script and does not reset it afterwards;
// the host names the item in its log lines by it, and host functions without an
// item argument act on that item. -1 while none was set.
extern int32_t CurrentItem;

// What the layers above the script engine hand it. The script engine is a leaf
// that must not include the game: the script API installs these before
// InitializeCompiler (see InstallScriptApi).
struct TScriptHostHooks {
  // The compiler's unit hook. Unset: the unit "SYSTEM" declares the standard
  // library alone.
  std::function<bool(TScPascalCompiler* Sender, const std::string& Name)> OnUses;
  // Registers the run-time names on the new executer. Unset: the standard library
  // alone.
  std::function<void(TScExec* Exec)> RegisterFunctions;
  // The name of scene item Item as the world keeps it; unset, log lines name no item.
  std::function<std::string(int32_t Item)> ItemName;
};
extern TScriptHostHooks ScriptHostHooks;

// Start-up, before the rest of the program starts: sets the process-wide decimal
// separator to "." (every conversion between numbers and text uses a point),
// creates the compiler with its unit hook and export check, creates the executer
// and registers the standard library and the host functions on it (through
// ScriptHostHooks). Releases an earlier set-up first.
void InitializeCompiler();
// Frees the compiler, then the executer (shut-down, after the engine is freed).
void UnitiailizeCompiler();

// Compiles one item script. Success: Container receives the container and
// CompileErrorText is empty. Failure: Container stays as it was, and
// CompileErrorText holds every message, each followed by " at Line ", its line,
// " char(", its column and ")", with no separator between messages.
void CompileScript(const std::string& Source, std::string& Container);
// Loads the container and runs its main block. An empty container does nothing; a
// container that does not load is logged with the item named; a run-time error is
// logged as "ExecuteScript[item=" + item + "]:" + RunErrorText.
void ExecuteScript(const std::string& Container);

// The export check: marks every script procedure for export by name and answers true.
bool ScriptOnExportCheck(TScPascalCompiler* Sender, TScProcedure* Proc, const std::string& Decl);

// Line and column (both from 1) of character Position of Text: a CR starts a new
// line, an LF counts for nothing, every other character is one column.
void GetLineNumber(uint32_t Position, const std::string& Text, int32_t& Line, int32_t& Column);

// --- The one-run-at-a-time rule, shared with the event calls ---
// True while a script runs in the executer.
bool ScriptHostIsRunning();
// Runs Run at once when no script runs, else queues it. Item is the current item
// the run belongs to: a queued run restores the running script's current item at
// once and sets Item again just before it starts. After the outermost run, the
// queued runs start one after another, in the order they were raised.
void ScriptHostRunOrQueue(int32_t Item, const std::function<void()>& Run);
// The log part that names the current item: its name, at most 32 characters.
std::string ScriptHostItemName();
// Loads Container into the executer for a run. False when there is nothing to run:
// an empty container, or one that does not load, which is logged (once per item
// and container) as Prefix + item + "]:" + the load error.
bool ScriptHostLoad(const std::string& Container, const std::string& Prefix);
// After a run: fills RunErrorText from the executer's error record and logs it as
// Prefix + item + "]:" + RunErrorText, or empties it when the run had no error.
void ScriptHostReportRun(const std::string& Prefix);
