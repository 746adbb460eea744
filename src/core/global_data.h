#pragma once
// The images the whole game shares (black, white and line pictures, the scene's render
// target, the two forms of every mouse cursor) and the start values of the game's
// process-wide state. The loading thread's start-up job calls InitGlobalData, then
// InitGameData; shut-down calls KillGameData; a video-mode change drops and rebuilds the
// work sprites around it.
#include <cstdint>
#include <string>

#include "platform/render/sprite.h"

struct TFont;

// One cursor shape, by kind (0..17): the item's and the scene node's cursor numbers and
// the argument of the cursor drawing.
constexpr int32_t CursorKindCount = 18;
struct TCursorKind {
  const char* name;
  // Below "data\Art\cursors\" (the localised folder for the exit-painting kind).
  const char* file;
  int32_t width, height, hotspotX, hotspotY;
  int32_t frames;  // of the software set; a set of several frames reads folder\<i>.png
  int32_t frameDelay;  // ms per frame of the software set
};
extern const TCursorKind CursorKinds[CursorKindCount];
constexpr int32_t CursorKindTalk = 1;
constexpr int32_t CursorKindHand = 14;
constexpr int32_t CursorKindExitPainting = 15;
constexpr int32_t CursorKindPointer = 16;

// A cursor the game draws itself.
constexpr int32_t MaxCursorFrames = 16;
struct TCursorSet {
  int32_t nbFrames = 0;
  int32_t frameDelay = 0;  // ms per frame
  TSprite frame[MaxCursorFrames];
};
extern TCursorSet CursorSets[CursorKindCount];

extern TSprite BlackSprite;
extern TSprite WhiteSprite;
// The line image is the platform's LineSprite (draw_line.h).
// 1024 x 768, the scene is rendered into it.
extern TSprite SceneRenderTarget;
// The font bank's "panelFont"; null when the bank has none.
extern TFont* PanelFont;
// No cursor is drawn while it is off; the global data turns it on.
extern bool CursorDrawingEnabled;

// The host-independent content name of a cursor kind's image (the system cursor's, which
// is also the one-frame software set's).
std::string CursorImageName(int32_t kind);

void InitGlobalData();
void InitGameData();
// The start values of the state that only the main thread touches and its loading frame
// reads while the start-up job runs: the engine's frame time, the transitions, the
// cut-scene flag and the loaded screen-set file. The main thread sets them once the
// start-up job has ended, before the game is initialised.
void InitMainThreadStartValues();
void KillGameData();
void CreateWorkSprites();
void DisposeWorkSprites();
// Resets the count of live particles; nothing else.
void ClearParticles();
// (Re)loads the exit-painting cursor of the current language in both forms.
void LoadExitPaintingCursor();
