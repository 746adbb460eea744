#include "platform/render/software_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define RASTER_VECTORS 1
#endif

#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/software_frame.h"
#include "platform/render/sprite.h"

#if defined(RASTER_VECTORS)
namespace {
int BestVectors();
}
int SoftwareRasterVectors = BestVectors();
#else
int SoftwareRasterVectors = 0;
#endif

namespace {

enum class EPixelMode { Opaque, TintedAdditive, Tinted, Additive, Normal };

// Halves go to the even neighbour, as everywhere in the engine. The conversion
// instruction rounds in the current mode, as nearbyint does, without a library call
// (the filtering filler rounds nine times a pixel).
inline int32_t Round(double v) {
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  return static_cast<int32_t>(std::nearbyint(v));
#endif
}
inline int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// Where drawing goes and what limits it, read once per call.
struct TTarget {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  uint8_t* alpha = nullptr;  // set only while a sprite target keeps its alpha
  int32_t width = 0, height = 0;
  int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

bool OpenTarget(TTarget& t) {
  t.pixels = FramePixels;
  t.pitch = FramePitch;
  t.alpha = SoftwareTarget ? FrameAlpha : nullptr;
  t.width = TargetWidth;
  t.height = TargetHeight;
  t.clipLeft = RenderRectLeft;
  t.clipTop = RenderRectTop;
  t.clipRight = RenderRectRight;
  t.clipBottom = RenderRectBottom;
  return t.pixels != nullptr && t.width > 0 && t.height > 0;
}

bool HasPixels(const TSprite* s) {
  return s != nullptr && s->ColorData != nullptr && s->AlphaData != nullptr && s->Width > 0 && s->Height > 0;
}

bool IsWhite(uint8_t r, uint8_t g, uint8_t b) { return r == 255 && g == 255 && b == 255; }

EPixelMode BlendMode(uint8_t r, uint8_t g, uint8_t b, float alpha) {
  const bool white = IsWhite(r, g, b);
  if (!white && alpha < 0) return EPixelMode::TintedAdditive;
  if (!white) return EPixelMode::Tinted;
  if (alpha < 0) return EPixelMode::Additive;
  return EPixelMode::Normal;
}

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// One pixel of the normal and tinted modes; a is the effective alpha, 0..255. mask selects
// the colour bytes written (blue, green, red in bits 0, 1, 2).
template <bool AllChannels>
inline void PutNormal(uint8_t* d, uint8_t* da, int32_t s0, int32_t s1, int32_t s2, int32_t a, unsigned mask) {
  if (da != nullptr) *da = static_cast<uint8_t>(a);
  if (a <= 0) return;
  if (a == 255) {
    if (AllChannels || (mask & 1)) d[0] = static_cast<uint8_t>(s0);
    if (AllChannels || (mask & 2)) d[1] = static_cast<uint8_t>(s1);
    if (AllChannels || (mask & 4)) d[2] = static_cast<uint8_t>(s2);
    return;
  }
  // The shift floors negative differences, so the result never passes the source.
  if (AllChannels || (mask & 1)) d[0] = static_cast<uint8_t>(d[0] + (((s0 - d[0]) * a) >> 8));
  if (AllChannels || (mask & 2)) d[1] = static_cast<uint8_t>(d[1] + (((s1 - d[1]) * a) >> 8));
  if (AllChannels || (mask & 4)) d[2] = static_cast<uint8_t>(d[2] + (((s2 - d[2]) * a) >> 8));
}

inline void PutAdditive(uint8_t* d, uint8_t* da, int32_t s0, int32_t s1, int32_t s2, int32_t a) {
  if (da != nullptr) *da = static_cast<uint8_t>(std::min(255, *da + std::max(a, 0)));
  if (a <= 0) return;
  if (a == 255) {
    d[0] = static_cast<uint8_t>(std::min(255, d[0] + s0));
    d[1] = static_cast<uint8_t>(std::min(255, d[1] + s1));
    d[2] = static_cast<uint8_t>(std::min(255, d[2] + s2));
    return;
  }
  d[0] = static_cast<uint8_t>(std::min(255, d[0] + s0 * a / 256));
  d[1] = static_cast<uint8_t>(std::min(255, d[1] + s1 * a / 256));
  d[2] = static_cast<uint8_t>(std::min(255, d[2] + s2 * a / 256));
}

// Blends one texel (colour bytes c, alpha byte ta) into a pixel with the transparency t, in
// the mode M. Additive modes scale the texel alpha; the others subtract from it.
struct TTint {
  int32_t b = 255, g = 255, r = 255;
};

template <EPixelMode M, bool AllChannels>
inline void BlendTexel(uint8_t* d, uint8_t* da, const uint8_t* c, int32_t ta, int32_t t, const TTint& tint,
                       unsigned mask) {
  if constexpr (M == EPixelMode::Opaque) {
    d[0] = c[0];
    d[1] = c[1];
    d[2] = c[2];
    if (da != nullptr) *da = 255;
  } else if constexpr (M == EPixelMode::Normal) {
    PutNormal<AllChannels>(d, da, c[0], c[1], c[2], Clamp255(ta - t), mask);
  } else if constexpr (M == EPixelMode::Tinted) {
    PutNormal<true>(d, da, (c[0] * tint.b) >> 8, (c[1] * tint.g) >> 8, (c[2] * tint.r) >> 8, Clamp255(ta - t), mask);
  } else if constexpr (M == EPixelMode::Additive) {
    PutAdditive(d, da, c[0], c[1], c[2], ta * (256 - t) / 256);
  } else {
    PutAdditive(d, da, (c[0] * tint.b) >> 8, (c[1] * tint.g) >> 8, (c[2] * tint.r) >> 8, ta * (256 - t) / 256);
  }
}

// One row of the blit: columns xs..xe of target row y from source row r; u in 16.16.
template <EPixelMode M, bool AllChannels, bool Limit>
void BlitRow(const TTarget& t, const TSprite& s, int32_t y, int32_t xs, int32_t xe, int32_t r, int64_t u, int64_t stepU,
             int32_t transparency, const TTint& tint, unsigned mask) {
  uint8_t* d = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(xs) * 3;
  uint8_t* da = t.alpha != nullptr ? t.alpha + static_cast<ptrdiff_t>(y) * t.width + xs : nullptr;
  const uint8_t* colourRow = s.ColorData + static_cast<size_t>(r) * s.Width * 3;
  const uint8_t* alphaRow = s.AlphaData + static_cast<size_t>(r) * s.Width;
  const int64_t last = s.Width - 1;
  for (int32_t x = xs; x <= xe; ++x) {
    int64_t column = u >> 16;
    if constexpr (Limit) column = column < 0 ? 0 : (column > last ? last : column);
    BlendTexel<M, AllChannels>(d, da, colourRow + column * 3, alphaRow[column], transparency, tint, mask);
    d += 3;
    if (da != nullptr) ++da;
    u += stepU;
  }
}

// Blends bytes: each becomes d + floor((s - d) * a / 256) = (d * (256 - a) + s * a) / 256, with
// a from 0 to 256 per byte (256 standing for a full alpha of 255: the source is copied, and
// 0 leaves the byte as it was). Neither sum exceeds 255 x 256, so 16-bit lanes hold them.
void BlendBytes(uint8_t* d, const uint8_t* s, const uint16_t* a, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  for (; i + 16 <= n; i += 16) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 8));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, a0)),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), a0)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, a1)),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), a1)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = static_cast<uint8_t>((d[i] * (256 - a[i]) + s[i] * a[i]) >> 8);
}

// The normal and tinted modes with every colour channel written work on whole rows:
// the (tinted) source bytes, the per-byte weights and the alpha plane's bytes of a row
// are gathered once and blended in one pass. Every row of a call steps through the same
// columns, and rows drawn from one source row (a sprite scaled up) share what was
// gathered; at 1:1 without a tint the source row is blended as it stands.
struct TRowGather {
  std::vector<uint8_t> source;
  std::vector<uint16_t> weight;  // one slot more than the row needs: see GatherRow
  std::vector<uint8_t> plane;
  std::vector<uint8_t> alphas;     // the texel alphas of a gathered row (the SSSE3 rows)
  std::vector<uint32_t> columns;   // the texel column of each pixel of a row (the same)
  // Per texel alpha, for the call's transparency: the effective alpha (the alpha
  // plane's byte) and the three colour bytes' weights (the fourth lane is zero).
  uint8_t planeOf[256];
  uint64_t weightsOf[256];
  int32_t tablesFor = 1 << 30;  // the transparency the tables hold; none at first
  void SetTransparency(int32_t transparency) {
    if (transparency == tablesFor) return;
    tablesFor = transparency;
    for (int32_t ta = 0; ta < 256; ++ta) {
      const int32_t a = Clamp255(ta - transparency);
      const uint64_t w = static_cast<uint64_t>(a == 255 ? 256 : a);
      planeOf[ta] = static_cast<uint8_t>(a);
      weightsOf[ta] = w | w << 16 | w << 32;
    }
  }
};

template <bool Tinted, bool Limit>
void GatherRow(TRowGather& g, const TSprite& s, int32_t n, int32_t r, int64_t u, int64_t stepU, const TTint& tint,
               bool colours) {
  const uint8_t* colourRow = s.ColorData + static_cast<size_t>(r) * s.Width * 3;
  const uint8_t* alphaRow = s.AlphaData + static_cast<size_t>(r) * s.Width;
  const int64_t last = s.Width - 1;
  uint8_t* source = g.source.data();
  uint16_t* weight = g.weight.data();
  uint8_t* plane = g.plane.data();
  for (int32_t i = 0; i < n; ++i) {
    int64_t column = u >> 16;
    if constexpr (Limit) column = column < 0 ? 0 : (column > last ? last : column);
    u += stepU;
    const uint8_t ta = alphaRow[column];
    plane[i] = g.planeOf[ta];
    // Four lanes written, three kept: the next pixel's weights overwrite the fourth.
    std::memcpy(weight + 3 * i, &g.weightsOf[ta], sizeof(uint64_t));
    if (!colours) continue;
    const uint8_t* c = colourRow + column * 3;
    if constexpr (Tinted) {
      source[3 * i] = static_cast<uint8_t>((c[0] * tint.b) >> 8);
      source[3 * i + 1] = static_cast<uint8_t>((c[1] * tint.g) >> 8);
      source[3 * i + 2] = static_cast<uint8_t>((c[2] * tint.r) >> 8);
    } else {
      source[3 * i] = c[0];
      source[3 * i + 1] = c[1];
      source[3 * i + 2] = c[2];
    }
  }
}

#if defined(RASTER_VECTORS)
// The pixels of a row past its last whole sixteen, one by one, with the arithmetic of the
// vector rows below.
template <bool Tinted>
void BlendDirectTail(uint8_t* d, uint8_t* plane, const uint8_t* colours, const uint8_t* alphas, int32_t i, int32_t n,
                     int32_t transparency, const uint16_t (&tint)[3][16]) {
  for (; i < n; ++i) {
    const int32_t a = std::max(alphas[i] - transparency, 0);
    const int32_t w = a == 255 ? 256 : a;
    if (plane != nullptr) plane[i] = static_cast<uint8_t>(a);
    for (int c = 0; c < 3; ++c) {
      const int32_t sc = Tinted ? (colours[3 * i + c] * tint[0][c]) >> 8 : colours[3 * i + c];
      d[3 * i + c] = static_cast<uint8_t>((d[3 * i + c] * (256 - w) + sc * w) >> 8);
    }
  }
}

// A row of the normal and tinted modes from consecutive texels, in one pass, sixteen
// pixels (48 bytes) at a time: the effective alphas are the texel alphas less the
// transparency (0..255, a saturating byte subtraction), spread to the three bytes of
// each pixel by a shuffle, and blended as BlendBytes does (a full 255 weighs 256); a
// tinted texel byte is (c * tint) >> 8 first. tint holds each 16 bytes' multipliers.
template <bool Tinted>
__attribute__((target("ssse3"))) void BlendDirectSsse3(uint8_t* d, uint8_t* plane, const uint8_t* colours,
                                                        const uint8_t* alphas, int32_t n, int32_t transparency,
                                                        const uint16_t (&tint)[3][16]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi16(255);
  const __m128i less = _mm_set1_epi8(static_cast<char>(transparency));
  // Byte j of the k-th 16 bytes of sixteen pixels belongs to pixel (16k + j) / 3.
  const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                             _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                             _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
  __m128i tintLo[3], tintHi[3];
  for (int k = 0; k < 3; ++k) {
    tintLo[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tint[k]));
    tintHi[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tint[k] + 8));
  }
  // A weight of 255 becomes 256: subtracting the all-ones of the comparison adds one.
  const auto weight = [&](__m128i a) { return _mm_sub_epi16(a, _mm_cmpeq_epi16(a, opaque)); };
  const auto blend = [&](__m128i dv, __m128i sv, __m128i w) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(full, w)), _mm_mullo_epi16(sv, w)), 8);
  };
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alphas + i)), less);
    if (plane != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(plane + i), a);
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
      const __m128i e = _mm_shuffle_epi8(a, spread[k]);
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + 3 * i + 16 * k));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 3 * i + 16 * k));
      __m128i sLo = _mm_unpacklo_epi8(sv, zero), sHi = _mm_unpackhi_epi8(sv, zero);
      if constexpr (Tinted) {
        sLo = _mm_srli_epi16(_mm_mullo_epi16(sLo, tintLo[k]), 8);
        sHi = _mm_srli_epi16(_mm_mullo_epi16(sHi, tintHi[k]), 8);
      }
      const __m128i lo = blend(_mm_unpacklo_epi8(dv, zero), sLo, weight(_mm_unpacklo_epi8(e, zero)));
      const __m128i hi = blend(_mm_unpackhi_epi8(dv, zero), sHi, weight(_mm_unpackhi_epi8(e, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * i + 16 * k), _mm_packus_epi16(lo, hi));
    }
  }
  BlendDirectTail<Tinted>(d, plane, colours, alphas, i, n, transparency, tint);
}

int BestVectors() {
  __builtin_cpu_init();  // runs among the static initialisers, maybe before libgcc's
  return __builtin_cpu_supports("ssse3") ? 1 : 0;
}
#endif

template <bool Tinted>
void BlendRows(const TTarget& t, const TSprite& s, int32_t ys, int32_t ye, int32_t xs, int32_t xe, int32_t dy0,
               int32_t dh, int32_t srcY0, int32_t srcH, int64_t u0, int64_t stepU, bool inside, int32_t transparency,
               const TTint& tint) {
  static TRowGather gather;  // main thread only; keeps its storage between calls
  const int32_t n = xe - xs + 1;
  if (gather.plane.size() < static_cast<size_t>(n)) {
    gather.source.resize(3 * static_cast<size_t>(n) + 1);  // a spare byte: see the gathered rows
    gather.weight.resize(3 * static_cast<size_t>(n) + 1);
    gather.plane.resize(static_cast<size_t>(n));
  }
#if defined(RASTER_VECTORS)
  if (transparency >= 0 && transparency <= 255 && SoftwareRasterVectors >= 1) {
    // The tint's multipliers in the order of the bytes of each 16 (blue, green, red, ...);
    // without a tint 256, which keeps each byte.
    uint16_t factors[3][16];
    const uint16_t channel[3] = {static_cast<uint16_t>(Tinted ? tint.b : 256),
                                 static_cast<uint16_t>(Tinted ? tint.g : 256),
                                 static_cast<uint16_t>(Tinted ? tint.r : 256)};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 16; ++j) factors[k][j] = channel[(16 * k + j) % 3];
    // At 1:1 the row's texels are read where they stand. Otherwise the texels at the
    // call's columns (held to the sprite's edge) are gathered into a row of their own,
    // once per source row, and blended as a 1:1 row.
    const bool direct = inside && stepU == 65536;
    const int64_t first = u0 >> 16;
    if (!direct) {
      if (gather.columns.size() < static_cast<size_t>(n)) {
        gather.columns.resize(static_cast<size_t>(n));
        gather.alphas.resize(static_cast<size_t>(n));
      }
      const int64_t last = s.Width - 1;
      int64_t u = u0;
      for (int32_t i = 0; i < n; ++i, u += stepU)
        gather.columns[i] = static_cast<uint32_t>(std::clamp<int64_t>(u >> 16, 0, last));
    }
    int64_t gathered = -1;
    for (int32_t y = ys; y <= ye; ++y) {
      const int64_t r = static_cast<int64_t>(y - dy0) * srcH / dh + srcY0;
      if (r < 0 || r >= s.Height) continue;
      const uint8_t* colours;
      const uint8_t* alphas;
      if (direct) {
        const size_t texel = static_cast<size_t>(r) * s.Width + static_cast<size_t>(first);
        colours = s.ColorData + 3 * texel;
        alphas = s.AlphaData + texel;
      } else {
        if (r != gathered) {
          const uint8_t* colourRow = s.ColorData + static_cast<size_t>(r) * s.Width * 3;
          const uint8_t* alphaRow = s.AlphaData + static_cast<size_t>(r) * s.Width;
          const uint32_t* column = gather.columns.data();
          uint8_t* c = gather.source.data();
          uint8_t* a = gather.alphas.data();
          if (r + 1 < s.Height) {
            // Four bytes moved a texel, the fourth (the next texel's, or the next row's
            // first) overwritten by the next pixel or left in the spare slot: a row
            // below this one keeps the read inside the sprite.
            for (int32_t i = 0; i < n; ++i) {
              const uint32_t at = column[i];
              uint32_t texel;
              std::memcpy(&texel, colourRow + 3 * static_cast<size_t>(at), sizeof texel);
              const uint8_t ta = alphaRow[at];
              std::memcpy(c + 3 * static_cast<size_t>(i), &texel, sizeof texel);
              a[i] = ta;
            }
          } else {
            // Each texel read into locals first: a byte store may alias anything, which
            // would have every column and pointer read again after it.
            for (int32_t i = 0; i < n; ++i) {
              const uint32_t at = column[i];
              const uint8_t* texel = colourRow + 3 * static_cast<size_t>(at);
              const uint8_t b0 = texel[0], b1 = texel[1], b2 = texel[2], ta = alphaRow[at];
              c[3 * i] = b0;
              c[3 * i + 1] = b1;
              c[3 * i + 2] = b2;
              a[i] = ta;
            }
          }
          gathered = r;
        }
        colours = gather.source.data();
        alphas = gather.alphas.data();
      }
      BlendDirectSsse3<Tinted>(t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(xs) * 3,
                       t.alpha != nullptr ? t.alpha + static_cast<ptrdiff_t>(y) * t.width + xs : nullptr, colours,
                       alphas, n, transparency, factors);
    }
    return;
  }
#endif
  gather.SetTransparency(transparency);
  // At 1:1 without a tint the columns are consecutive texels of the row: no copy.
  const bool direct = !Tinted && inside && stepU == 65536;
  const int64_t first = u0 >> 16;
  int64_t gathered = -1;
  for (int32_t y = ys; y <= ye; ++y) {
    const int64_t r = static_cast<int64_t>(y - dy0) * srcH / dh + srcY0;
    if (r < 0 || r >= s.Height) continue;
    const int32_t row = static_cast<int32_t>(r);
    if (r != gathered) {
      if (inside) GatherRow<Tinted, false>(gather, s, n, row, u0, stepU, tint, !direct);
      else GatherRow<Tinted, true>(gather, s, n, row, u0, stepU, tint, !direct);
      gathered = r;
    }
    uint8_t* d = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(xs) * 3;
    const uint8_t* source =
        direct ? s.ColorData + (static_cast<size_t>(row) * s.Width + static_cast<size_t>(first)) * 3
               : gather.source.data();
    BlendBytes(d, source, gather.weight.data(), 3 * n);
    if (t.alpha != nullptr) std::memcpy(t.alpha + static_cast<ptrdiff_t>(y) * t.width + xs, gather.plane.data(), n);
  }
}

// The opaque blit's row at scale 1:1: columns xs..xe of target row y are texels
// first, first + 1, ... of source row r, copied with full alpha.
void CopyRow(const TTarget& t, const TSprite& s, int32_t y, int32_t xs, int32_t xe, int32_t r, int64_t first) {
  const size_t n = static_cast<size_t>(xe - xs + 1);
  uint8_t* d = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(xs) * 3;
  std::memcpy(d, s.ColorData + (static_cast<size_t>(r) * s.Width + static_cast<size_t>(first)) * 3, 3 * n);
  if (t.alpha != nullptr) std::memset(t.alpha + static_cast<ptrdiff_t>(y) * t.width + xs, 255, n);
}

template <EPixelMode M, bool AllChannels>
void BlitRows(const TTarget& t, const TSprite& s, int32_t ys, int32_t ye, int32_t xs, int32_t xe, int32_t dx0,
              int32_t dw, int32_t dy0, int32_t dh, int32_t srcX0, int32_t srcY0, int32_t srcW, int32_t srcH,
              int32_t transparency, const TTint& tint, unsigned mask) {
  const int64_t stepU = static_cast<int64_t>(srcW) * 65536 / dw;
  const int64_t u0 = (static_cast<int64_t>(xs - dx0) * 65536 / dw) * srcW + static_cast<int64_t>(srcX0) * 65536;
  // u is linear along the row: when both ends fall inside the sprite, every column does.
  // A mirrored blit starts one texel beyond its edge; those columns are held to the edge.
  const int64_t first = u0 >> 16, lastColumn = (u0 + stepU * (xe - xs)) >> 16;
  const bool inside = first >= 0 && first < s.Width && lastColumn >= 0 && lastColumn < s.Width;
  constexpr bool wholeRows = (M == EPixelMode::Normal && AllChannels) || M == EPixelMode::Tinted;
  if constexpr (wholeRows) {
    BlendRows<M == EPixelMode::Tinted>(t, s, ys, ye, xs, xe, dy0, dh, srcY0, srcH, u0, stepU, inside, transparency,
                                       tint);
    return;
  }
  if constexpr (M == EPixelMode::Opaque) {
    // At scale 1:1 both ways row y shows source row y - dy0 + srcY0: no division per row,
    // which cost small sprites as much as their copies.
    if (inside && stepU == 65536 && srcH == dh) {
      for (int32_t y = ys; y <= ye; ++y) {
        const int64_t r = static_cast<int64_t>(y) - dy0 + srcY0;
        if (r >= 0 && r < s.Height) CopyRow(t, s, y, xs, xe, static_cast<int32_t>(r), first);
      }
      return;
    }
  }
  for (int32_t y = ys; y <= ye; ++y) {
    const int64_t r = static_cast<int64_t>(y - dy0) * srcH / dh + srcY0;
    if (r < 0 || r >= s.Height) continue;
    const int32_t row = static_cast<int32_t>(r);
    if constexpr (M == EPixelMode::Opaque) {
      // At scale 1:1 the columns are consecutive texels (a whole step per column,
      // whatever the fraction of u0): the row is one copy.
      if (inside && stepU == 65536) {
        CopyRow(t, s, y, xs, xe, row, first);
        continue;
      }
    }
    if (inside) {
      BlitRow<M, AllChannels, false>(t, s, y, xs, xe, row, u0, stepU, transparency, tint, mask);
    } else {
      BlitRow<M, AllChannels, true>(t, s, y, xs, xe, row, u0, stepU, transparency, tint, mask);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Triangles

struct TCorner {
  float X, Y, U, V, T;
};

TCorner MakeCorner(const TTarget& t, const TSprite& s, float x, float y, float u, float v, float alpha) {
  return {static_cast<float>(t.width * static_cast<double>(x)), static_cast<float>(t.height * static_cast<double>(y)),
          static_cast<float>(s.Width * static_cast<double>(u)), static_cast<float>(s.Height * static_cast<double>(v)),
          static_cast<float>((1.0 - std::fabs(static_cast<double>(alpha))) * 256.0)};
}

// An edge from corner a to corner b, with what every row's point on it needs: a's values
// and b's less a's, in double precision (the same sums each row would make).
struct TEdge {
  double aY = 0, dY = 0;
  double X = 0, T = 0, U = 0, V = 0;
  double dX = 0, dT = 0, dU = 0, dV = 0;
  bool level = false;  // both ends round to one row: the edge stands for corner a
};

TEdge MakeEdge(const TCorner& a, const TCorner& b) {
  TEdge e;
  e.aY = a.Y;
  e.dY = static_cast<double>(b.Y) - a.Y;
  e.X = a.X, e.T = a.T, e.U = a.U, e.V = a.V;
  e.dX = static_cast<double>(b.X) - a.X;
  e.dT = static_cast<double>(b.T) - a.T;
  e.dU = static_cast<double>(b.U) - a.U;
  e.dV = static_cast<double>(b.V) - a.V;
  e.level = Round(a.Y) == Round(b.Y);
  return e;
}

// The three corners sorted by Y, the rows to fill and the middle row; false when the
// triangle is skipped. Edges: corner 1 to 2, 2 to 3 and 1 to 3.
struct TTriangleRows {
  TCorner c[3];
  TEdge e[3];
  int32_t yS = 0, yE = 0, yM = 0;
  bool translucent = false;
};

bool PrepareTriangle(const TTarget& t, const TSprite& s, const float (&corner)[3][5], TTriangleRows& out) {
  for (int i = 0; i < 3; ++i) {
    out.c[i] = MakeCorner(t, s, corner[i][0], corner[i][1], corner[i][2], corner[i][3], corner[i][4]);
    if (std::fabs(corner[i][4]) < 1 || corner[i][4] < 0) out.translucent = true;
  }
  if (out.c[1].Y < out.c[0].Y) std::swap(out.c[0], out.c[1]);
  if (out.c[2].Y < out.c[0].Y) std::swap(out.c[0], out.c[2]);
  if (out.c[2].Y < out.c[1].Y) std::swap(out.c[1], out.c[2]);
  out.yS = Round(out.c[0].Y);
  if (out.yS > t.clipBottom) return false;
  if (out.yS < t.clipTop) out.yS = t.clipTop;
  out.yE = Round(out.c[2].Y);
  if (out.yE < t.clipTop) return false;
  if (out.yE > t.clipBottom) out.yE = t.clipBottom;
  if (out.yE <= out.yS) return false;
  out.yM = Round(out.c[1].Y);
  out.e[0] = MakeEdge(out.c[0], out.c[1]);
  out.e[1] = MakeEdge(out.c[1], out.c[2]);
  out.e[2] = MakeEdge(out.c[0], out.c[2]);
  // Rows outside the target are never written.
  out.yS = std::max(out.yS, 0);
  out.yE = std::min(out.yE, t.height - 1);
  return true;
}

// A point of an edge at row y, as floats.
struct TEdgePoint {
  double X, T, U, V;
};

inline TEdgePoint EdgeAt(const TEdge& e, int32_t y) {
  if (e.level) return {e.X, e.T, e.U, e.V};
  double f = (y - e.aY) / e.dY;
  f = std::clamp(f, 0.0, 1.0);
  return {e.X + f * e.dX, e.T + f * e.dT, e.U + f * e.dU, e.V + f * e.dV};
}

// The edge points of row y: the short edge (corner 1 to 2 down to the middle row, then 2 to
// 3) and the long edge (1 to 3), left one first.
inline void RowEdges(const TTriangleRows& tri, int32_t y, TEdgePoint& left, TEdgePoint& right) {
  left = EdgeAt(tri.e[y <= tri.yM ? 0 : 1], y);
  right = EdgeAt(tri.e[2], y);
  if (right.X < left.X) std::swap(left, right);
}

template <EPixelMode M>
void FlatRows(const TTarget& t, const TSprite& s, const TTriangleRows& tri, const TTint& tint) {
  const int64_t maxU = static_cast<int64_t>(s.Width - 1) * 65536, maxV = static_cast<int64_t>(s.Height - 1) * 65536;
  for (int32_t y = tri.yS; y <= tri.yE; ++y) {
    const TEdgePoint shortEdge = EdgeAt(tri.e[y <= tri.yM ? 0 : 1], y);
    const TEdgePoint longEdge = EdgeAt(tri.e[2], y);
    // The flat filler works on whole numbers: each edge value is rounded.
    int32_t a[4] = {Round(shortEdge.X), Round(shortEdge.T), Round(shortEdge.U), Round(shortEdge.V)};
    int32_t b[4] = {Round(longEdge.X), Round(longEdge.T), Round(longEdge.U), Round(longEdge.V)};
    const int32_t* left = a;
    const int32_t* right = b;
    if (b[0] < a[0]) std::swap(left, right);
    if (right[0] < t.clipLeft || left[0] > t.clipRight || left[0] == right[0]) continue;
    int32_t xs = std::max(left[0], t.clipLeft);
    int32_t xe = std::min(right[0], t.clipRight);
    if (tri.translucent) --xe;
    xs = std::max(xs, 0);
    xe = std::min(xe, t.width - 1);
    const int64_t span = right[0] - left[0];
    const int64_t dT = static_cast<int64_t>(right[1] - left[1]) * 65536 / span;
    const int64_t dU = static_cast<int64_t>(right[2] - left[2]) * 65536 / span;
    const int64_t dV = static_cast<int64_t>(right[3] - left[3]) * 65536 / span;
    int64_t T = static_cast<int64_t>(left[1]) * 65536 + (xs - left[0]) * dT;
    int64_t U = static_cast<int64_t>(left[2]) * 65536 + (xs - left[0]) * dU;
    int64_t V = static_cast<int64_t>(left[3]) * 65536 + (xs - left[0]) * dV;
    uint8_t* d = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(xs) * 3;
    uint8_t* da = t.alpha != nullptr ? t.alpha + static_cast<ptrdiff_t>(y) * t.width + xs : nullptr;
    for (int32_t x = xs; x <= xe; ++x) {
      if (U >= 0 && U <= maxU && V >= 0 && V <= maxV) {
        const size_t index = static_cast<size_t>(V >> 16) * s.Width + static_cast<size_t>(U >> 16);
        BlendTexel<M, true>(d, da, s.ColorData + index * 3, s.AlphaData[index], static_cast<int32_t>(T >> 16), tint,
                            7);
      }
      U += dU;
      V += dV;
      T += dT;
      d += 3;
      if (da != nullptr) ++da;
    }
  }
}

// The filtering filler's sample (getSourcePixel), inline for the row loops.
struct TSample {
  int32_t b, g, r, a;
};
inline TSample SampleAt(const TSprite& s, float x, float y, float t) {
  x = std::clamp(x, 0.0f, static_cast<float>(s.Width - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(s.Height - 1));
  const size_t index = static_cast<size_t>(Round(y)) * s.Width + static_cast<size_t>(Round(x));
  const uint8_t* c = s.ColorData + 3 * index;
  return {c[0], c[1], c[2], Clamp255(s.AlphaData[index] - Round(t))};
}

// The 1-2-1 mix of three samples, tinted, blended into one pixel.
template <bool Additive, bool Tinted>
inline void PutFiltered(uint8_t* d, uint8_t* da, const TSample& m, const TSample& p, const TSample& n,
                        const TTint& tint) {
  int32_t cb = (2 * m.b + p.b + n.b) / 4;
  int32_t cg = (2 * m.g + p.g + n.g) / 4;
  int32_t cr = (2 * m.r + p.r + n.r) / 4;
  const int32_t ea = (2 * m.a + p.a + n.a) / 4;
  if constexpr (Tinted) {
    cb = (cb * tint.b) >> 8;
    cg = (cg * tint.g) >> 8;
    cr = (cr * tint.r) >> 8;
  }
  if constexpr (Additive) PutAdditive(d, da, cb, cg, cr, ea);
  else PutNormal<true>(d, da, cb, cg, cr, ea, 7);
}

template <bool Additive, bool Tinted>
void FilteringRowsIn(const TTarget& t, const TSprite& s, const TTriangleRows& tri, const TTint& tint) {
  const float maxU = static_cast<float>(s.Width - 1), maxV = static_cast<float>(s.Height - 1);
  for (int32_t y = tri.yS; y <= tri.yE; ++y) {
    TEdgePoint le, re;
    RowEdges(tri, y, le, re);
    // The filtering filler keeps the edge values as they are, in single precision.
    const float lX = static_cast<float>(le.X), lT = static_cast<float>(le.T), lU = static_cast<float>(le.U),
                lV = static_cast<float>(le.V);
    const float rX = static_cast<float>(re.X), rT = static_cast<float>(re.T), rU = static_cast<float>(re.U),
                rV = static_cast<float>(re.V);
    if (rX < t.clipLeft || lX > t.clipRight || lX == rX) continue;
    int32_t xs = std::max(Round(lX), t.clipLeft);
    int32_t xe = std::min(Round(rX), t.clipRight);
    if (tri.translucent) --xe;
    xs = std::max(xs, 0);
    xe = std::min(xe, t.width - 1);
    const float span = rX - lX;
    const float dT = (rT - lT) / span;
    const float dU = (rU - lU) / span;
    const float dV = (rV - lV) / span;
    float T = lT + (xs - lX) * dT;
    float U = lU + (xs - lX) * dU;
    float V = lV + (xs - lX) * dV;
    uint8_t* d = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(xs) * 3;
    uint8_t* da = t.alpha != nullptr ? t.alpha + static_cast<ptrdiff_t>(y) * t.width + xs : nullptr;
    if (dV == 0 && dT == 0) {
      // A row of an axis-aligned quad of one alpha (a particle, in most frames): V and T
      // stay as they are along the row (adding a zero step changes neither), so the
      // three samples share one texel row and one alpha offset; only the columns move.
      if (!(V >= 0 && V <= maxV)) continue;
      const float vc = std::clamp(V, 0.0f, maxV);
      const size_t rowStart = static_cast<size_t>(Round(vc)) * s.Width;
      const uint8_t* colours = s.ColorData + 3 * rowStart;
      const uint8_t* alphas = s.AlphaData + rowStart;
      const int32_t offset = Round(T);
      const float halfU = dU / 2;
      auto sample = [&](float u) -> TSample {
        const size_t column = static_cast<size_t>(Round(std::clamp(u, 0.0f, maxU)));
        const uint8_t* c = colours + 3 * column;
        return {c[0], c[1], c[2], Clamp255(alphas[column] - offset)};
      };
      for (int32_t x = xs; x <= xe; ++x) {
        if (U >= 0 && U <= maxU)
          PutFiltered<Additive, Tinted>(d, da, sample(U), sample(U + halfU), sample(U - halfU), tint);
        U += dU;
        d += 3;
        if (da != nullptr) ++da;
      }
      continue;
    }
#if defined(__SSE2__)
    // A turned row: the three samples' columns, rows and alpha offsets side by side in
    // the lanes of three vectors (the middle, half a step on, half a step back), limited
    // and rounded together. Each lane is the same single-precision sum and the same
    // limit as SampleAt's; the conversion rounds in the current mode as Round does.
    const __m128 zero = _mm_setzero_ps(), highU = _mm_set1_ps(maxU), highV = _mm_set1_ps(maxV);
    const __m128 halfU = _mm_setr_ps(0, dU / 2, -(dU / 2), 0), halfV = _mm_setr_ps(0, dV / 2, -(dV / 2), 0),
                 halfT = _mm_setr_ps(0, dT / 2, -(dT / 2), 0);
    // Columns and rows of a sprite under 32,768 texels a side fit 16-bit halves.
    const bool narrow = s.Width < 32768 && s.Height < 32768;
    const __m128i rowStep = _mm_set1_epi32(narrow ? static_cast<int32_t>(1u | static_cast<uint32_t>(s.Width) << 16) : 0);
    for (int32_t x = xs; x <= xe; ++x) {
      if (U >= 0 && U <= maxU && V >= 0 && V <= maxV) {
        alignas(16) int32_t texel[4], offset[4];
        const __m128i column =
            _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_set1_ps(U), halfU), zero), highU));
        const __m128i row = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_set1_ps(V), halfV), zero), highV));
        if (narrow) {
          // column + row * width in one multiply-add of 16-bit halves.
          _mm_store_si128(reinterpret_cast<__m128i*>(texel),
                          _mm_madd_epi16(_mm_or_si128(column, _mm_slli_epi32(row, 16)), rowStep));
        } else {
          alignas(16) int32_t c[4], r[4];
          _mm_store_si128(reinterpret_cast<__m128i*>(c), column);
          _mm_store_si128(reinterpret_cast<__m128i*>(r), row);
          for (int k = 0; k < 3; ++k) texel[k] = r[k] * s.Width + c[k];
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(offset), _mm_cvtps_epi32(_mm_add_ps(_mm_set1_ps(T), halfT)));
        const auto sample = [&](int k) -> TSample {
          const size_t index = static_cast<size_t>(texel[k]);
          const uint8_t* c = s.ColorData + 3 * index;
          return {c[0], c[1], c[2], Clamp255(s.AlphaData[index] - offset[k])};
        };
        PutFiltered<Additive, Tinted>(d, da, sample(0), sample(1), sample(2), tint);
      }
#else
    for (int32_t x = xs; x <= xe; ++x) {
      if (U >= 0 && U <= maxU && V >= 0 && V <= maxV) {
        PutFiltered<Additive, Tinted>(d, da, SampleAt(s, U, V, T), SampleAt(s, U + dU / 2, V + dV / 2, T + dT / 2),
                                      SampleAt(s, U - dU / 2, V - dV / 2, T - dT / 2), tint);
      }
#endif
      U += dU;
      V += dV;
      T += dT;
      d += 3;
      if (da != nullptr) ++da;
    }
  }
}

void FilteringRows(const TTarget& t, const TSprite& s, const TTriangleRows& tri, EPixelMode mode, const TTint& tint) {
  switch (mode) {
    case EPixelMode::TintedAdditive: FilteringRowsIn<true, true>(t, s, tri, tint); break;
    case EPixelMode::Additive: FilteringRowsIn<true, false>(t, s, tri, tint); break;
    case EPixelMode::Tinted: FilteringRowsIn<false, true>(t, s, tri, tint); break;
    default: FilteringRowsIn<false, false>(t, s, tri, tint); break;
  }
}

}  // namespace

void RenderSprite_Software(float x, float y, float w, float h, float srcX, float srcY, float srcW, float srcH,
                           float alpha, uint8_t red, uint8_t green, uint8_t blue, const TSprite* sprite) {
  TTarget t;
  if (!OpenTarget(t) || !HasPixels(sprite)) return;
  const TSprite& s = *sprite;
  // The letter-box: columns of the visible picture.
  x = static_cast<float>(static_cast<double>(PictureWidth) * x + PictureLeft);
  w = static_cast<float>(static_cast<double>(PictureWidth) * w);
  const int32_t srcX0 = Round(static_cast<double>(s.Width) * srcX);
  const int32_t srcY0 = Round(static_cast<double>(s.Height) * srcY);
  const int32_t srcW0 = Round(static_cast<double>(s.Width) * srcW);
  const int32_t srcH0 = Round(static_cast<double>(s.Height) * srcH);

  const int32_t W = t.width, H = t.height;
  const int32_t dx0 = Trunc(static_cast<double>(W) * x) - 1;
  const int32_t dw = Trunc(static_cast<double>(W) * w);
  int32_t dy0 = Round(static_cast<double>(H) * y);
  const int32_t dh = Round(static_cast<double>(H) * h + 0.5);
  if (dy0 + dh > Round((static_cast<double>(y) + h) * H)) --dy0;
  if (dw <= 0 || dh <= 0) return;

  const int32_t transparency = Round((1.0 - std::fabs(static_cast<double>(alpha))) * 255.0);
  EPixelMode mode = BlendMode(red, green, blue, alpha);
  if (IsWhite(red, green, blue) && (alpha > 1 || (s.NoAlphaMode && transparency == 0))) mode = EPixelMode::Opaque;

  if (dx0 >= t.clipRight || dx0 + dw < t.clipLeft) return;
  const int32_t xs = std::max({dx0, t.clipLeft, 0});
  const int32_t xe = std::min({dx0 + dw - 1, t.clipRight, W - 1});
  if (dy0 >= t.clipBottom || dy0 + dh < t.clipTop) return;
  const int32_t ys = std::max({dy0, t.clipTop, 0});
  const int32_t ye = std::min({dy0 + dh - 1, t.clipBottom, H - 1});
  if (xs > xe || ys > ye) return;

  TTint tint;
  tint.b = blue;
  tint.g = green;
  tint.r = red;
  const unsigned mask = (ChannelBlue ? 1u : 0u) | (ChannelGreen ? 2u : 0u) | (ChannelRed ? 4u : 0u);
  const auto rows = [&](auto blit) {
    blit(t, s, ys, ye, xs, xe, dx0, dw, dy0, dh, srcX0, srcY0, srcW0, srcH0, transparency, tint, mask);
  };
  switch (mode) {
    case EPixelMode::Opaque: rows(BlitRows<EPixelMode::Opaque, true>); break;
    case EPixelMode::TintedAdditive: rows(BlitRows<EPixelMode::TintedAdditive, true>); break;
    case EPixelMode::Tinted: rows(BlitRows<EPixelMode::Tinted, true>); break;
    case EPixelMode::Additive: rows(BlitRows<EPixelMode::Additive, true>); break;
    case EPixelMode::Normal:
      // Colour channels switched off by the video filter keep their bytes.
      if (mask == 7) rows(BlitRows<EPixelMode::Normal, true>);
      else rows(BlitRows<EPixelMode::Normal, false>);
      break;
  }
}

void TextureMapTriangleFlat(float x1, float y1, float u1, float v1, float alpha1, float x2, float y2, float u2,
                            float v2, float alpha2, float x3, float y3, float u3, float v3, float alpha3, uint8_t red,
                            uint8_t green, uint8_t blue, const TSprite* sprite) {
  TTarget t;
  if (!OpenTarget(t) || !HasPixels(sprite)) return;
  const EPixelMode mode = BlendMode(red, green, blue, alpha1);
  const float corners[3][5] = {{x1, y1, u1, v1, alpha1}, {x2, y2, u2, v2, alpha2}, {x3, y3, u3, v3, alpha3}};
  TTriangleRows tri;
  if (!PrepareTriangle(t, *sprite, corners, tri)) return;
  TTint tint;
  tint.b = blue;
  tint.g = green;
  tint.r = red;
  switch (mode) {
    case EPixelMode::TintedAdditive: FlatRows<EPixelMode::TintedAdditive>(t, *sprite, tri, tint); break;
    case EPixelMode::Tinted: FlatRows<EPixelMode::Tinted>(t, *sprite, tri, tint); break;
    case EPixelMode::Additive: FlatRows<EPixelMode::Additive>(t, *sprite, tri, tint); break;
    default: FlatRows<EPixelMode::Normal>(t, *sprite, tri, tint); break;
  }
}

void TextureMapTriangleFlatFiltering(float x1, float y1, float u1, float v1, float alpha1, float x2, float y2,
                                     float u2, float v2, float alpha2, float x3, float y3, float u3, float v3,
                                     float alpha3, uint8_t red, uint8_t green, uint8_t blue, const TSprite* sprite) {
  TTarget t;
  if (!OpenTarget(t) || !HasPixels(sprite)) return;
  const EPixelMode mode = BlendMode(red, green, blue, alpha1);
  const float corners[3][5] = {{x1, y1, u1, v1, alpha1}, {x2, y2, u2, v2, alpha2}, {x3, y3, u3, v3, alpha3}};
  TTriangleRows tri;
  if (!PrepareTriangle(t, *sprite, corners, tri)) return;
  TTint tint;
  tint.b = blue;
  tint.g = green;
  tint.r = red;
  FilteringRows(t, *sprite, tri, mode, tint);
}

void getSourcePixel(const TSprite& s, float x, float y, float t, uint16_t& blue, uint16_t& green, uint16_t& red,
                    int32_t& alpha) {
  const TSample p = SampleAt(s, x, y, t);
  blue = static_cast<uint16_t>(p.b);
  green = static_cast<uint16_t>(p.g);
  red = static_cast<uint16_t>(p.r);
  alpha = p.a;
}
