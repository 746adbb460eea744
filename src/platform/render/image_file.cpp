#include "platform/render/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/logger.h"

namespace {

constexpr char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The largest picture the engine takes. Its textures are at most 8192 texels on a side,
// and a damaged header (a few bytes of a TGA, say) can declare tens of millions of pixels
// that would then be converted and copied one by one for nothing.
constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;

// Why a decoded surface cannot be read pixel by pixel, or null when it can.
const char* SurfaceFault(const SDL_Surface* s) {
  if (s->format == nullptr) return "no pixel format";
  const int bytes = s->format->BytesPerPixel;
  if (bytes < 1 || bytes > 4) return "a pixel size outside 1 to 4 bytes";
  if (s->w < 0 || s->h < 0) return "a negative size";
  if (s->w > kMaxPictureSide || s->h > kMaxPictureSide || int64_t{s->w} * s->h > kMaxPicturePixels)
    return "a size beyond 8192 pixels on a side or 4096 x 4096 pixels in all";
  if (s->w > 0 && s->h > 0) {
    if (s->pixels == nullptr) return "no pixels";
    if (static_cast<int64_t>(s->pitch) < static_cast<int64_t>(s->w) * bytes) return "rows shorter than its width";
  }
  return nullptr;
}

}  // namespace

bool PngChunksFitFile(const std::string& bytes) {
  if (bytes.size() < sizeof kPngSignature || bytes.compare(0, sizeof kPngSignature, kPngSignature, sizeof kPngSignature) != 0)
    return true;
  // Each chunk: length (4 bytes, big-endian), type (4), data (length), check sum (4). The
  // image library reads a chunk's length bytes whatever the file holds, and a length
  // past the end keeps it reading nothing for ever.
  uint64_t at = sizeof kPngSignature;
  while (at + 8 <= bytes.size()) {
    const uint64_t length = BigEndian32(bytes, static_cast<size_t>(at));
    const bool end = bytes.compare(static_cast<size_t>(at) + 4, 4, "IEND") == 0;
    if (at + 12 + length > bytes.size()) return false;
    if (end) return true;
    at += 12 + length;
  }
  return false;  // ends inside a chunk header, or before the end chunk
}

SDL_Surface* LoadImageFile(const std::string& path, const std::string& name) {
  if (path.empty()) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!PngChunksFitFile(bytes)) {
    LogError("Damaged picture refused: " + name + " (its PNG chunks do not fit in the file)", "LoadImageFile");
    return nullptr;
  }
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return nullptr;
  // As IMG_Load does: the file's extension names the format the library tries first (a
  // format without a signature, such as TGA, is recognised by it alone).
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  std::string extension;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = path.substr(dot + 1);
  SDL_Surface* surface = IMG_LoadTyped_RW(source, 1, extension.empty() ? nullptr : extension.data());
  if (surface == nullptr) return nullptr;
  if (const char* fault = SurfaceFault(surface)) {
    LogError("Damaged picture refused: " + name + " (the decoded image has " + fault + ")", "LoadImageFile");
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}
