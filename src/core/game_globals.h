#pragma once
// Globals that the game core owns and the lower layers read. The game core sets them
// during start-up and per frame; the platform layer and the scene graph only read them
// (or set the few flags noted below).
#include <cstdint>
#include <string>

class TBaseSceneNode;

// The game id; the log writer and the storage folders are named after it.
extern std::string GameIdString;

// The engine's frame time in milliseconds (at most 500, 0 while the window is inactive).
extern float FrameElapsedTime;
// The main loop runs while this holds; closing the window clears it.
extern bool GameRunning;
// The game clock in milliseconds, stored once per frame by the main loop.
extern float GameClock;

// The configured resolution in pixels, from the settings or the command line.
extern int32_t ConfiguredScreenWidth;
extern int32_t ConfiguredScreenHeight;

// Set by the renderer restore after the work sprites are re-created; cleared at the end
// of every rendered frame.
extern bool RendererRestored;
// The Intel GMA work-around, switched on by the Direct3D 9 set-up.
extern bool IntelGMAWorkaround;
// Installation settings read before the renderer's set-up.
extern bool EnableIntelGMAFix;
extern bool UseIntelGMAFix;
// Whether the screen saver was active when the program started.
extern bool ScreenSaverWasActive;

// Language codes: the installation default ("EN" until properties.ini says otherwise)
// and the one in use.
extern std::string CurrentLanguageCode;
extern std::string DefaultLanguageCode;

// The program folder.
extern std::string BaseFolder;

// The most mixer channels seen in use at once (shown by the developer overlay).
extern int32_t MaxChannelsInUse;
// The loading screen's progress in percent.
extern int32_t LoadingPercentage;

// The file name of the current screen set (empty while none is loaded); warnings about
// script requests that cannot be served name it.
extern std::string CurrentScreenSetFileName;

// Window and renderer settings of the player (GameSettings.ini or the command line),
// handed to the renderer's set-up by the main block.
extern bool ConfiguredFullScreen;
extern int32_t ConfiguredWindowX;
extern int32_t ConfiguredWindowY;
// The renderer word: "SOFTWARE", "OPENGL" or "DIRECT3D".
extern std::string ConfiguredRenderer;

// The two root nodes, created by the engine's initialisation: the scene root with its
// ten layer nodes (two of them the cursor layers), and the overlay root, which is not
// its child and is rendered after the cursor. Null until they exist.
extern TBaseSceneNode* SceneRoot;
extern TBaseSceneNode* OverlayRoot;

// Screen sets and levels.
// The process-wide level number (the chapter being played); the profile stores it.
extern int32_t CurrentLevelNumber;
// Set when a screen set is read; the world raises "ONSCREENSETLOAD" on its next update
// and clears it at the end of that update.
extern bool ScreenSetLoadPending;
// Set when a screen set was read: the next scene render precaches the scene's images
// and clears it.
extern bool ScenePrecacheRequested;
