#pragma once
// Decoding picture files (PNG, JPEG and whatever else the image library knows) into SDL
// surfaces, with the checks that keep a damaged file from hanging the library or from
// coming out as a surface that the readers of its pixels would overrun.
#include <cstdint>
#include <string>

struct SDL_Surface;

// Decodes the file at path (a host path). Null, with an error logged that names name,
// when the file is missing or undecodable, when its header declares a size beyond the
// limits below (refused before decoding), when it is a PNG whose chunks do not fit in
// the file or that ends before its end chunk, or when the decoded surface has a pixel
// size outside 1 to 4 bytes, rows shorter than its width, no pixels, or a size beyond
// 8192 pixels on a side or 4096 x 4096 pixels in all. The caller frees
// the surface.
SDL_Surface* LoadImageFile(const std::string& path, const std::string& name);

// Whether bytes hold a PNG whose chunk list stays inside them up to its end chunk; true
// for anything that is not a PNG (other formats are left to the library).
bool PngChunksFitFile(const std::string& bytes);

// The width and height that the header of a PNG (IHDR), JPEG (first frame header), BMP or,
// for the extension "tga", TGA file declares; false when bytes hold none of these or end
// before the size. Nothing is decoded.
bool DeclaredPictureSize(const std::string& bytes, const std::string& extension, int64_t& width, int64_t& height);
