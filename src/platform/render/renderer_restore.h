#pragma once
// Re-creating the renderer: with new settings (window mode changes) or with the current
// ones after a failure, counting the restores.
//
// LEAST FORM. The window and back end are really torn down and re-created and the
// restores counted in their time windows; re-uploading the sprite table's textures
// (there is no sprite table yet), the game core's work sprites and the back-end switches
// come with the restore unit proper, which replaces this file.
#include <cstdint>
#include <string>

#include "platform/render/renderer.h"

// False only when a change is already running.
bool ChangeRendererSettings(int32_t width, int32_t height, int32_t windowX, int32_t windowY, int32_t hostWindow,
                            bool fullScreen, const std::string& title, TRendererType renderer);
// Counts the restore (within 10 s of the previous: +1; after more than 15 s: reset to 0)
// and re-creates the renderer with the current settings.
void RestoreRenderer();
int32_t GetRestoreCount();
