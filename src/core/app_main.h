#pragma once
// The program's life: start-up in a fixed order, the main loop (one frame per pass, with
// focus handling, the quit keys, Alt+Enter and a per-frame exception guard) and the
// ordered shut-down, each step logged.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TSprite;
struct TFont;

// The program folder: the current folder when the process started.
extern std::string ProgramFolder;
// The command line's words (argument 1 on), kept for the screens that act on the level
// tool words.
extern std::vector<std::string> CommandLineWords;
// Whether system cursors can be built; the cursor set clears it when one cannot.
extern bool SystemCursorsUsable;
// The window lost focus and the game paused for it.
extern bool PausedByFocusLoss;

// Start-up assets, freed at process end.
extern TSprite LoadingCursor;
extern TFont StartupFont;
constexpr int32_t MaxSplashImages = 10;
extern TSprite SplashImages[MaxSplashImages];
extern int32_t SplashImageCount;
extern TSprite PauseBackground;
// (Re)loads the pause background of the current language.
void LoadPauseBackground();

// The single-instance lock's name.
extern const char* const SingleInstanceName;

// Told the new full-screen flag after Alt+Enter switched the mode, so that an open options
// screen marks its full-screen box; installed with the layer callbacks.
extern std::function<void(bool fullScreen)> FullScreenToggledHook;
// Runs the program; the process's exit code.
int RunApplication(int argc, char** argv);

// Connects the lower layers to the higher ones they must reach at run time: the scene
// graph's sound-event listeners play through the sound services, the sound services name
// the game core's current screen set, and the sound output's sample volume reaches the
// engine's sound manager. Start-up calls it first; calling it again changes nothing.
void InstallLayerCallbacks();
// Builds the tables the engine reads from the first frame on (the factorial table of the
// Bezier curves, the animation decoders of stored animation streams). Start-up calls it
// before anything is evaluated or loaded.
void InitializeEngineTables();

// Applies the command line's window, renderer and resolution words (upper-cased) to the
// options read from GameSettings.ini.
void ApplyCommandLine(const std::vector<std::string>& words);
// The renderer word as start-up keeps it: one of "SOFTWARE", "OPENGL", "DIRECT3D7" and
// "DIRECT3D"; any other word becomes "DIRECT3D".
std::string NormalizeRendererWord(const std::string& word);

// The main loop's focus handling, once per change of focus. Losing it pauses the videos
// and the sounds and mutes the music, keeping its volume; regaining it resumes them,
// restores that volume and the gamma, and makes the click that gave focus back do nothing.
void PauseForFocus();
void ResumeAfterFocus();
// Silences running sound fades when the window loses focus: each fade runs one 16 ms
// step, then its sound's volume becomes 0.
void FloorFaderVolume();
class TGameEngine;
// Escape in a game frame: a held item goes back; an up dialog closes as if pressed;
// with neither, the pause menu opens. Both of the first two may happen at once.
void ProcessEscapeKey(TGameEngine& engine);
// With quit true, the main loop ends after the current pass.
void ProcessExceptions(bool quit);
