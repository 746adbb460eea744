#pragma once
// Around the world update: the hand-offs through which a finished level video, a
// closed vignette or an ended cut-scene reaches the script of the item that started
// it; the clock of a playing cut-scene; and the reset of the whole screen set to its
// starting state. Main thread only.
#include <cstdint>
#include <string>

// The item whose script started the playing level video, -1 none.
extern int32_t VideoTriggerItem;
// The item told when the playing cut-scene ends, -1 none.
extern int32_t CutsceneTriggerItem;
// The vignette kind that started the cut-scene under way (64: none); it hears the end.
extern int32_t CutsceneTriggerVignette;
// The fraction of the current cut-scene frame shown (its time / its duration).
extern float CutsceneFrameProgress;

// Each raises its event on the trigger item only when the index lies in the screen set
// and the item handles the event; a valid trigger is forgotten all the same, an index
// outside the items is kept.
void ProcessVideoCompletedEvent();
void ProcessVignetteClosedEvent(int32_t item, const std::string& vignetteName);
// Also restarts the screen set's music.
void ProcessCutsceneCompletedEvent();

// One step of the cut-scene clock (the screens call it once per frame while the window
// is active): Escape skips; a movie ends when its video stops; a slide-show frame ends
// when its time reaches its duration, the next one starting at the ending frame's
// out-transition time. A frame of duration 0 or less ends in its first step.
void UpdateCutsceneFrame();
void UpdateCutsceneVideoFrame();
// At shut-down, a cut-scene still playing ends as if it had run out: it is cleared, its
// trigger item hears it, and the current screen becomes the one the cut-scene leads to,
// so that the profile saved next resumes there and not on a cut-scene that is gone.
// Nothing happens while none plays.
void EndCutsceneForShutDown();

// The global screen set back to its starting state: keyword ids resolved, every item
// script compiled into the current level display (each main block run when runScripts),
// the run-time state of every item reset to its default move, then InitializeScreenSet.
void ResetWorld(bool runScripts);
