#pragma once
#include <cstdint>

// The video memory that the registered sprites take, as four bytes a pixel: stores it in
// VRAMUsage and returns it. The game core reports it in its log and overlay.
int32_t getVRAMUsage();
