#include "core/scene_frame.h"

void ManageGameFrame() {}

void RenderGameFrame() {}
