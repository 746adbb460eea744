#pragma once
// Script API: the scene video (the one global video, tied to the item that last asked
// for it), the warble of an item's picture, the current item's visual, a location's
// main-ground image and the switch of the turning loading symbol.
//
// The scene video: PlayVideo makes the current item the video's trigger item, always,
// and starts the video when none plays; when a video that does not loop stops (at its
// end, by StopVideo, or because it cannot start) the trigger item's
// "ONVIDEOCOMPLETED" runs. Raised from inside a script's host call, that event runs
// once the calling script has returned. The video and audio names stay inside the game
// data: an absolute path or a ".." component is refused with a logged error, and the
// call then changes nothing.
//
// The warble functions find the item by name without regard to case (the last match
// winning); a name that matches no item does nothing. Grid point counts are held to
// kMinWarbleGridPoints..kMaxWarbleGridPoints a side: the drawing divides by count - 1,
// and a script cannot make the grid grow without bound.
//
// Visual and animation names compare exactly. SetMaingroundBackgroundImage ignores a
// location index outside the screen set's locations.
#include <cstdint>
#include <string>

constexpr int32_t kMinWarbleGridPoints = 2;
constexpr int32_t kMaxWarbleGridPoints = 64;

void PlayVideo(const std::string& vVideoPath, const std::string& vAudioPath, float vXPos, float vYPos, bool vLoop);
void PauseVideo();
void StopVideo();
void ResumeVideo();
void SetMaingroundBackgroundImage(int32_t vLocation, const std::string& vVisualName);
void SetShowLoadingScreen(bool vValue);
void StartItemWarble(const std::string& vItemName, int32_t vNumXGridPoints, int32_t vNumYGridPoints,
                     float vXAmplitude, float vYAmplitude, float vXFrequency, float vYFrequency, float vXWaveLength,
                     float vYWaveLength);
void StopItemWarble(const std::string& vItemName);
void SetItemWarbleXAnchor(const std::string& vItemName, int32_t vAnchor);
void SetItemWarbleYAnchor(const std::string& vItemName, int32_t vAnchor);
void SetCurrentVisual(const std::string& vVisualName);
