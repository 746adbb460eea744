#pragma once
// The sprite store: loading images into sprite records and freeing them.
//
// LEAST FORM. LoadSprite really decodes a PNG or JPEG image (loose file or data archive)
// into the sprite's colour and alpha planes; nothing is uploaded to the back end and no
// sprite table exists yet, so nothing can draw these sprites until the sprite store
// proper replaces this file (with the same operations).
#include <string>

#include "platform/render/sprite.h"

// Makes the record empty (no planes, no size, texture and frame-buffer names -1).
void CreateSprite(TSprite& sprite);
// Decodes the image into the planes. True unless an error was raised: a missing or
// undecodable image answers true with the record left empty (logged).
bool LoadSprite(const std::string& fileName, const std::string& alphaFileName, TSprite& sprite);
// Frees the planes; false (no textures exist to release).
bool DisposeSprite(TSprite& sprite);
