#pragma once
// Tools for the people who build the content, switched on by DebugMode in properties.ini:
// keyboard shortcuts that toggle diagnostic displays, cheat through tasks, take
// screenshots and write profile snapshots, and the text overlay with frame, memory,
// mouse, renderer, level-cache, task and sound figures. A player's installation never
// sees any of it. Main thread only.
//
// The overlay's switch is the engine's debug info (TDebugInfo::display); the other
// switches live here and start off.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGameEngine;
class TProfile;

// The music manager writes its state on screen.
extern bool MusicDebugDisplay;
// Scene items draw their current hit volumes.
extern bool HitVolumesDisplay;
// The answer of the last snapshot prompt.
extern std::string SnapshotAnswer;

// What the snapshot key needs from the profile's save files. Unset, the key only logs
// that snapshots cannot be written.
struct TSnapshotHooks {
  // The profile's story stage, offered as the snapshot number.
  std::function<int32_t(TProfile&)> ProgressionID;
  // Writes the profile's snapshot under that number.
  std::function<void(TProfile&, int32_t)> SaveSnapshot;
};
extern TSnapshotHooks SnapshotHooks;

// Whether the keys act in this frame: DebugMode on, outside non-interactive mode, no
// location move and no screen-set change under way.
bool DeveloperKeysActive();

// The key table, evaluated once per frame after the frame input state. Letter keys act
// in the frame their letter is released while a Ctrl key is held; the back-quote needs
// no Ctrl; F10, 0 and a middle click clear the script debug text every frame.
void ProcessDeveloperKeys();

// A modal text entry drawn in its own loop: the caption, the prompt and the text being
// typed (starting as defaultText). Return confirms and answers the text; Escape, or the
// window being closed, cancels and answers "". Backspace removes the last character.
std::string PromptText(const std::string& caption, const std::string& prompt, const std::string& defaultText);

// The snapshot key's work for the current profile: asks for the number, then saves the
// profile, zeroes its skip, cut-scene and hint counters and writes the snapshot. The
// answer is parsed before anything changes: an empty answer does nothing, one that is
// not a number only logs.
void WriteSnapshot(TGameEngine& engine);

// The file of the task screenshot: the system temporary folder's "SmartGuide/", the task
// label, "-", the step label and ".bmp"; every character of the labels that is not a
// letter, digit, "-", "_" or "." becomes "_", so the name stays inside its folder.
std::string SmartGuideScreenShotName(const std::string& taskLabel, const std::string& stepLabel);

// value with at most `decimals` decimals, trailing zeros and a trailing "." dropped,
// "." as separator (the overlay's "0.##" and "0.####").
std::string FormatDecimals(double value, int32_t decimals);

// The figures the overlay shows, gathered once per overlay frame.
struct TDebugOverlayFigures {
  int32_t fps = 0;
  int32_t vramBytes = 0;
  int32_t uiVRAM = 0, lensVRAM = 0, particleVRAM = 0;
  std::string device;
  int32_t emitters = 0;
  int32_t particles = 0;
  float mouseX = 0.0f, mouseY = 0.0f;
  int32_t mouseScroll = 0;
  float stretchX = 1.0f, stretchY = 1.0f;
  int32_t outputWidth = 0;
  std::string loadingStatus;
  int32_t cachedLevels = 0;
  uint64_t memoryBytes = 0;
  bool leftHeld = false, previousLeftHeld = false, leftClick = false, itemHeld = false;
  int32_t screenWidth = 0, screenHeight = 0;
  int32_t desktopWidth = 0, desktopHeight = 0;
  std::string userDebugValue;
  std::string screenSetName, screenSetFileName;
  bool hasTask = false;
  std::string taskLabel;
  bool hasStep = false;
  std::string stepLabel;
  float elapsedMs = 0.0f;
  int32_t channelsInUse = 0;
  int32_t maxChannels = 0;
};

// Reads the figures; the channels playing come from the mixer, and the largest number
// seen (MaxChannelsInUse) is raised to them.
TDebugOverlayFigures GatherDebugOverlayFigures(TGameEngine& engine);

// One overlay line: its height in 600ths of the screen and its text.
struct TDebugOverlayLine {
  int32_t y;
  std::string text;
};
// The overlay's lines in drawing order.
std::vector<TDebugOverlayLine> DebugOverlayLines(const TDebugOverlayFigures& figures);

// Draws the overlay (when shown) and the music debug display (when shown and the music
// manager exists) into the frame being rendered.
void RenderDebugInfo(TGameEngine& engine);
