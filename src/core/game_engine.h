#pragma once
// The one engine object, through which every part of the game reaches the managers.
//
// This is its least form: it carries the manager fields as non-owning pointers set by
// whoever creates the managers. The game core grows it into the owner of every manager,
// with its initialisation, frame update and render.
//
// The layers below the game core never see this object: whoever creates a manager also
// hands it to that layer's own pointer (ActiveAnimationEngine, ActiveTimerManager,
// ActiveCleanUpManager), and start-up installs the callbacks through which they reach
// the rest (InstallLayerCallbacks).
#include <vector>

class TSoundManager;
class TTimerManager;
class TCleanUpManager;
class TMatrix;
class TMouseHandler;
class TAnimationEngine;

class TGameEngine {
 public:
  // Named sound events and sounds; none until the sound services exist.
  TSoundManager* m_SoundManager = nullptr;
  // The one timer manager: timers unregister themselves from it when freed.
  TTimerManager* m_TimerManager = nullptr;
  // The one clean-up manager: objects queued there are freed at the next update.
  TCleanUpManager* m_CleanUpManager = nullptr;

  // Scene graph: the one mouse handler (it also keeps itself in the global
  // MouseHandler), and the matrix stack handed to the roots' Update, whose first entry is
  // the base matrix.
  TMouseHandler* m_MouseHandler = nullptr;
  std::vector<TMatrix*> m_MatrixStack;

  // The one animation scheduler; animations queue their starts and stops in it.
  TAnimationEngine* m_AnimationEngine = nullptr;
};

// The engine object; null until the engine has been created.
extern TGameEngine* GameEngine;
