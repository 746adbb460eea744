#include "platform/render/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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

uint32_t LittleEndian(const std::string& bytes, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

uint8_t Byte(const std::string& bytes, size_t at) { return static_cast<unsigned char>(bytes[at]); }

bool DeclaredJpegSize(const std::string& bytes, int64_t& width, int64_t& height) {
  // Markers after the start of image: FF, the code, and (except for the stand-alone
  // codes) a two-byte big-endian length that counts itself. The frame header (a start
  // of frame marker) holds precision, height and width; it comes before the scan.
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (Byte(bytes, at) != 0xFF) return false;
    const uint8_t code = Byte(bytes, at + 1);
    if (code == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
      at += 2;
      continue;
    }
    if (code == 0xD9 || code == 0xDA) return false;  // end of image, start of scan
    const size_t length = static_cast<size_t>(Byte(bytes, at + 2)) << 8 | Byte(bytes, at + 3);
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > bytes.size()) return false;
      height = static_cast<int64_t>(Byte(bytes, at + 5)) << 8 | Byte(bytes, at + 6);
      width = static_cast<int64_t>(Byte(bytes, at + 7)) << 8 | Byte(bytes, at + 8);
      return true;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

}  // namespace

bool DeclaredPictureSize(const std::string& bytes, const std::string& extension, int64_t& width, int64_t& height) {
  width = height = 0;
  const size_t n = bytes.size();
  if (n >= 24 && bytes.compare(0, sizeof kPngSignature, kPngSignature, sizeof kPngSignature) == 0) {
    if (bytes.compare(12, 4, "IHDR") != 0) return false;
    width = BigEndian32(bytes, 16);
    height = BigEndian32(bytes, 20);
    return true;
  }
  if (n >= 4 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8) return DeclaredJpegSize(bytes, width, height);
  if (n >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    // File header (14 bytes), then the information header, whose first field is its size:
    // the old 12-byte form holds 16-bit sizes, the later forms 32-bit signed ones (a
    // negative height stores the rows top down).
    if (n < 18) return false;
    if (LittleEndian(bytes, 14, 4) == 12) {
      if (n < 22) return false;
      width = LittleEndian(bytes, 18, 2);
      height = LittleEndian(bytes, 20, 2);
      return true;
    }
    if (n < 26) return false;
    width = static_cast<int32_t>(LittleEndian(bytes, 18, 4));
    height = static_cast<int32_t>(LittleEndian(bytes, 22, 4));
    if (width < 0) width = -width;
    if (height < 0) height = -height;
    return true;
  }
  // TGA has no signature: the image library takes it by the file's extension alone.
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n >= 18 && lower == "tga") {
    width = LittleEndian(bytes, 12, 2);
    height = LittleEndian(bytes, 14, 2);
    return true;
  }
  return false;
}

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
  // As IMG_Load does: the file's extension names the format the library tries first (a
  // format without a signature, such as TGA, is recognised by it alone).
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  std::string extension;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = path.substr(dot + 1);
  // The size its header declares is checked before anything is decoded: a few bytes can
  // declare a picture whose decoding takes seconds and hundreds of megabytes.
  int64_t width = 0, height = 0;
  if (DeclaredPictureSize(bytes, extension, width, height) &&
      (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)) {
    LogError("Damaged picture refused: " + name + " (its header declares " + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels, beyond 8192 pixels on a side or 4096 x 4096 pixels in all)",
             "LoadImageFile");
    return nullptr;
  }
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return nullptr;
  SDL_Surface* surface = IMG_LoadTyped_RW(source, 1, extension.empty() ? nullptr : extension.data());
  if (surface == nullptr) return nullptr;
  if (const char* fault = SurfaceFault(surface)) {
    LogError("Damaged picture refused: " + name + " (the decoded image has " + fault + ")", "LoadImageFile");
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}
