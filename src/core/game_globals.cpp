/*
 * Defines the storage and starting values of globals shared between the game core and the lower
 * layers, with no logic of its own.
 */
#include "core/game_globals.h"

std::string GameIdString = "ScrivelII-CE";

float FrameElapsedTime = 0.0f;
bool GameRunning = false;
float GameClock = 0.0f;

int32_t ConfiguredScreenWidth = 1024;
int32_t ConfiguredScreenHeight = 768;

bool RendererRestored = false;
bool IntelGMAWorkaround = false;
// Holds only until GetStorageFolder runs, which turns it off when properties.ini is missing.
bool EnableIntelGMAFix = true;
bool UseIntelGMAFix = false;
bool ScreenSaverWasActive = false;

std::string CurrentLanguageCode = "EN";
std::string DefaultLanguageCode = "EN";

// While empty, the settings code puts "." in its place, so properties.ini is sought in the working
// directory.
std::string BaseFolder;

int32_t MaxChannelsInUse = 0;
int32_t LoadingPercentage = 0;

std::string CurrentScreenSetFileName;

bool ConfiguredFullScreen = false;
int32_t ConfiguredWindowX = 0;
int32_t ConfiguredWindowY = 0;
std::string ConfiguredRenderer = "DIRECT3D";

TBaseSceneNode* SceneRoot = nullptr;
TBaseSceneNode* OverlayRoot = nullptr;

int32_t CurrentLevelNumber = 0;
bool ScreenSetLoadPending = false;
bool ScenePrecacheRequested = false;
