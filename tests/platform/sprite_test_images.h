/*
 * Builds picture files in memory from a callback that gives the colour of a pixel. EncodePng lays
 * out the raw rows, wraps them with ZlibStored and frames the parts with Chunk, which adds length
 * and check sum; EncodeJpeg turns the colours into full-range YUV and has libavcodec encode a
 * single frame. Both return the bytes as a string, ready to be written, archived or altered. The
 * check sum table is filled on first use without a lock, so encode pictures before starting
 * threads.
 */
#pragma once
// Test images written by the tests themselves: a small PNG writer (stored deflate blocks,
// every colour type the loader meets) and a JPEG writer on FFmpeg's MJPEG encoder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace sprite_images {

// Opaque black by default.
struct TRgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

using PixelFn = std::function<TRgba(int x, int y)>;

inline uint32_t Crc32(const std::string& bytes) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : bytes) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

inline void PutBE32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void Chunk(std::string& png, const char* type, const std::string& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  // The check sum covers type and data but not the length, so even the empty IEND chunk has four
  // bytes to sum.
  const std::string body = std::string(type, 4) + data;
  png += body;
  PutBE32(png, Crc32(body));
}

// A zlib stream of stored (uncompressed) blocks.
inline std::string ZlibStored(const std::string& raw) {
  std::string out("\x78\x01", 2);
  size_t pos = 0;
  // A stored block holds at most 65535 bytes: the 3,146,752 raw bytes of a 1024 x 1024 RGB picture
  // make 49 blocks. The body runs at least once, so empty input still gets its final block.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    // The length is repeated as its complement, which a decoder compares.
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the uncompressed bytes, which closes the stream.
  uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(out, (b << 16) | a);
  return out;
}

// colourType: 0 grey, 2 RGB, 3 paletted (palette and transparency entries given), 6 RGBA.
// For grey and paletted images pixel() returns the grey value or index in r.
inline std::string EncodePng(int w, int h, int colourType, const PixelFn& pixel,
                             const std::vector<TRgba>& palette = {}, int transparentEntries = 0) {
  const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
  std::string raw;
  raw.reserve(static_cast<size_t>(h) * (1 + static_cast<size_t>(w) * channels));
  for (int y = 0; y < h; ++y) {
    // Filter type 0: the bytes of the row follow unchanged.
    raw += '\0';
    for (int x = 0; x < w; ++x) {
      const TRgba p = pixel(x, y);
      raw += static_cast<char>(p.r);
      if (channels >= 3) {
        raw += static_cast<char>(p.g);
        raw += static_cast<char>(p.b);
      }
      if (channels == 4) raw += static_cast<char>(p.a);
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBE32(header, static_cast<uint32_t>(w));
  PutBE32(header, static_cast<uint32_t>(h));
  header += static_cast<char>(8);
  header += static_cast<char>(colourType);
  header += std::string(3, '\0');
  Chunk(png, "IHDR", header);
  if (colourType == 3) {
    std::string plte, trns;
    for (size_t i = 0; i < palette.size(); ++i) {
      plte += static_cast<char>(palette[i].r);
      plte += static_cast<char>(palette[i].g);
      plte += static_cast<char>(palette[i].b);
      // Entries beyond this list count as opaque, so a short one is enough. The chunk must stand
      // between PLTE and IDAT.
      if (static_cast<int>(i) < transparentEntries) trns += static_cast<char>(palette[i].a);
    }
    Chunk(png, "PLTE", plte);
    if (!trns.empty()) Chunk(png, "tRNS", trns);
  }
  Chunk(png, "IDAT", ZlibStored(raw));
  Chunk(png, "IEND", "");
  return png;
}

// A baseline JPEG at the highest quality, 4:4:4 (flat areas come back within a step or two).
inline std::string EncodeJpeg(int w, int h, const PixelFn& pixel) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  // An empty string means failure, here as well as when opening or encoding fails below.
  if (codec == nullptr) return {};
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = w;
  c->height = h;
  c->pix_fmt = AV_PIX_FMT_YUVJ444P;
  c->time_base = {1, 25};
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->qmin = 1;
  c->qmax = 1;
  c->global_quality = FF_QP2LAMBDA;
  std::string out;
  if (avcodec_open2(c, codec, nullptr) == 0) {
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const TRgba p = pixel(x, y);
        const double r = p.r, g = p.g, b = p.b;
        // Rounds to the nearest step and clamps: 40, 80, 120 becomes Y 73, Cb 155, Cr 105.
        auto clip = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
        // Rows are linesize bytes apart, which may be more than the width.
        f->data[0][y * f->linesize[0] + x] = clip(0.299 * r + 0.587 * g + 0.114 * b);
        f->data[1][y * f->linesize[1] + x] = clip(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
        f->data[2][y * f->linesize[2] + x] = clip(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
      }
    }
    f->pts = 0;
    f->quality = c->global_quality;
    AVPacket* packet = av_packet_alloc();
    // The null frame ends the input, so an encoder that holds frames back gives out its packet.
    if (avcodec_send_frame(c, f) == 0 && avcodec_send_frame(c, nullptr) == 0 &&
        avcodec_receive_packet(c, packet) == 0)
      out.assign(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
    av_packet_free(&packet);
    av_frame_free(&f);
  }
  avcodec_free_context(&c);
  return out;
}

}  // namespace sprite_images
