#pragma once
// Tearing the renderer down and building it again: with new settings (window mode), with
// the current settings after a failure (counting the restores, so that the main loop can
// give up after too many in a short time), and when the game core switches between the
// software and the hardware back ends. Every registered sprite is uploaded again.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/render/renderer.h"

// The clock of the restores: milliseconds (SDL ticks) and a wait. Tests replace both so
// that the restore counting and the retry delays need no real time.
extern std::function<uint32_t()> RendererTicks;
extern std::function<void(uint32_t)> RendererSleep;

// The game core's work sprites, disposed before a restore re-creates the renderer and made
// again after it. Set by the game core; empty hooks do nothing.
extern std::function<void()> DisposeWorkSpritesHook;
extern std::function<void()> CreateWorkSpritesHook;
// Set by the renderer restore after the work sprites are re-created; cleared at the end
// of every rendered frame.
extern bool RendererRestored;

// Attempts of the set-up in a settings change: the first and 21 retries, one second apart.
constexpr int32_t RendererSetUpAttempts = 22;

// Re-creates window and back end with these settings and uploads every sprite again.
// False when a change is already running, or when every attempt of the set-up failed
// (there is then no back end to draw to).
bool ChangeRendererSettings(int32_t width, int32_t height, int32_t windowX, int32_t windowY, int32_t hostWindow,
                            bool fullScreen, const std::string& title, TRendererType renderer);
// Counts the restore (+1 within 10 s of the last one, reset to 0 after more than 15 s) and
// re-creates the renderer with the current settings. False when nothing was re-created:
// a settings change is running, or the set-up failed every time.
bool RestoreRenderer();
// The render-target failure path: restores with the counter raised to 10,000,000, so that
// one more failure within 15 s ends the game. The back end stays as it was.
void SwitchToSoftwareRenderer();
// Selects Direct3D 9 and restores (OpenGL is taken where Direct3D 9 cannot be loaded).
void SwitchToHardwareRenderer();
int32_t GetRestoreCount();
