#pragma once
// The sprite store: reserving sprites (zeroed planes, registered in one global table),
// loading PNG and JPEG images from loose files or the data archive with an optional
// separate alpha image, disposing and copying sprites, and the thread-safe mode in which
// uploads asked for on the loading thread wait until the main thread performs them.
//
// The table serves the renderer's re-creation (every registered sprite is uploaded again)
// and the end of the thread-safe mode (every deferred upload is made).
//
// Locks: SpriteLock guards the table, plane allocation, archive look-ups, image decoding
// and SDL surface locking. It is taken before the archive's lock and the log's lock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/render/sprite.h"

constexpr int32_t MaxSprites = 10000;

extern TSprite* SpriteTable[MaxSprites];  // entries 0 .. SpriteCount - 1, in registration order
extern int32_t SpriteCount;
extern std::recursive_mutex SpriteLock;
extern std::atomic<bool> ThreadSafeGfx;

// Makes the record empty (no planes, no size, texture and frame-buffer names -1). Planes it
// held are not released.
void CreateSprite(TSprite& sprite);
// Gives the sprite zeroed planes of the size (kept as they are when the size is the same
// and the sprite has planes) and registers it. False only when the sprite table is full:
// the planes are given but the sprite is not registered (logged).
bool ReserveSprite(int32_t width, int32_t height, TSprite& sprite);
// Decodes the image (and the alpha image, when named) into the planes without uploading.
// A missing PNG is replaced by base + ".jpg" with base + "_a.jpg" as its alpha image.
bool LoadSpriteWithoutRefreshing(const std::string& fileName, const std::string& alphaFileName, TSprite& sprite);
// Loads, then asks for the upload. False when the image is missing, undecodable or
// damaged (the loader has logged it once; the sprite is left as it was) or when an
// error was raised.
bool LoadSprite(const std::string& fileName, const std::string& alphaFileName, TSprite& sprite);
// LoadSprite without an alpha image; when that raises an error, the JPEG pair of the same
// base name. (A missing PNG has had its pair tried by the loader already.)
bool LoadSpritePNGorJPGWithAlpha(const std::string& fileName, TSprite& sprite);
// Uploads now, or only marks the sprite (_mustRefresh) while the thread-safe mode is on.
void RefreshSpriteData(TSprite& sprite);
// Frees planes and textures and unregisters; true when textures were released.
bool DisposeSprite(TSprite& sprite);
// Frees what the flags say and unregisters in every case; true when textures were
// released (never while the thread-safe mode is on).
bool DisposeSpriteDetailed(TSprite& sprite, bool freePixels, bool freeTextures);
// Makes dest a copy of source with textures of its own, uploaded at once.
void CopySprite(const TSprite& source, TSprite& dest);
// The smallest power of two that is at least n and at least 2.
int32_t GetNextPowerOf2(int32_t n);
void StartThreadSafeGfx();
// Leaves the thread-safe mode and makes every deferred upload of a registered sprite.
// Main thread only, after the loading thread has finished.
void StopThreadSafeGfx();
