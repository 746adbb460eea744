#pragma once
// Script API functions that steer the game as a whole: ending it, the screen shake, the
// user-interface layer, changes of screen set (at once or after a zoom), the way back to
// the title, cut-scenes, the non-interactive mode and the player's level number. Most
// of them only record a request in the screen machine or the world, which carries it
// out on a later frame; the calling script goes on in the old state.
//
// Script-named screen-set and cut-scene files stay inside the game's content: a host
// absolute path or a ".." component is refused with a logged error and nothing happens.
#include <cstdint>
#include <string>

// Ends the game after the current frame: the program then saves and shuts down in its
// usual order, as when the window is closed.
void ExitGame();

// Shakes the scene by up to half the radius (screen pixels) each way for duration ms,
// until StopScreenShake when the duration is negative. A radius of 0 or less does not
// shake: it ends a running shake.
void ShakeScreen(int32_t intensityRadius, int32_t duration);
void StopScreenShake();
// Hide and show the scene root's user-interface layer, which holds the toolbar.
void HideUI();
void ShowUI();
// The toolbar's card button has nothing to show: the call changes nothing.
void ShowCardButton();
// The current profile's level number; 0 without a profile.
int32_t getCurrentLevel();

// Asks for the screen set of that file at the location, after a closing fade of 250 ms.
void GotoScreenSet(const std::string& vFileName, const std::string& vLocation);
// The same with a closing fade of vDuration seconds, while the current location zooms
// onto (vCenterX, vCenterY) of the design screen up to vMaxZoom, eased by the
// transition name (as MoveToLocation reads it). A duration of 0 or less changes at once,
// without a zoom.
void GotoScreenSetWithZoom(const std::string& vFileName, const std::string& vLocation, float vCenterX,
                           float vCenterY, float vMaxZoom, float vDuration, const std::string& vTransitionType);
// Ends the tutorial when it is played, fades to the title screen in 500 ms, fades every
// sound out over 500 ms and frees every loaded vignette.
void launchTitleScreen();

// The cut-scene functions stop the music sequence with a fade, record the cut-scene for
// the cut-scene screen (the scene screen comes after it) and fade to it in 500 ms.
void PlayCutscene(const std::string& filename);
// Also stops the streamed music at once; (vXPos, vYPos) is where the cut-scene is drawn.
void PlayCutsceneWithPos(const std::string& vFileName, float vXPos, float vYPos);
// The named item of the current screen set (-1 for none) hears when the cut-scene ends.
void PlayCutsceneTriggerItem(const std::string& filename, const std::string& ItemIDToTrigger);
// After the cut-scene the screen set of that file opens at the location; the streamed
// music is left alone.
void PlayCutsceneGotoScreenSet(const std::string& vCutsceneFileName, float vXPos, float vYPos,
                               const std::string& vScreenSetFilePath, const std::string& vLocation);

// While the mode is on the world neither hit-tests the items nor raises their mouse
// events; opening a vignette ends it.
void SetNonInteractiveMode(bool value);
bool GetNonInteractiveMode();
