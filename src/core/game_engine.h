#pragma once
// The one engine object, through which every part of the game reaches the managers.
//
// This is its least form: it carries the manager fields that the platform layer reads,
// as non-owning pointers set by whoever creates the managers. The game core grows it
// into the owner of every manager, with its initialisation, frame update and render.
#include <vector>

class TSoundManager;
class TTimerManager;
class TCleanUpManager;
class TMatrix;
class TMouseHandler;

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
};

// The engine object; null until the engine has been created.
extern TGameEngine* GameEngine;
