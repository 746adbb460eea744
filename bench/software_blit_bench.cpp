// Software blit benchmark, run by hand (built with -DENGINE_BENCH=ON):
//   build-bench/bench_software_blit_bench [iterations]
//
// Blends a 1,024 x 768 sprite with per-pixel alpha over a 1,024 x 768 picture with the
// engine's software blit (normal mode, white tint, full opacity) and with SDL 1.2's own
// SDL_BlitSurface on the same pixels (a 32-bit source with per-pixel alpha onto a 24-bit
// picture, the software back end's format; a 32-bit picture too, for comparison), and
// prints the rates in pixels per second and their ratio. Before timing it checks the
// engine's pixels against a plain per-pixel evaluation of d + floor((s - d) * a / 256).
// Then opaque 1:1 blits of a 64 x 64 sprite tiled over the picture, against SDL's copy
// between two 24-bit surfaces; checked first against the same tiles blended per pixel.
// Last, opaque 1:1 copies of a full screen, of 200 x 150 and of 64 x 64 sprites against
// memcpy of the same rows.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/software_frame.h"
#include "platform/render/software_raster.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_store.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Per-pixel alpha as in painted artwork: mostly opaque or empty, with soft edges between.
uint8_t RandomAlpha(uint32_t& state) {
  const uint32_t r = NextRandom(state) % 100;
  if (r < 40) return 255;
  if (r < 60) return 0;
  return static_cast<uint8_t>(NextRandom(state) & 0xFF);
}

// Division by 256 rounding toward minus infinity, written out without shifts.
int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
double Rate(int iterations, double pixelsPerCall, F call) {
  call();  // warm the caches
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) call();
  return pixelsPerCall * iterations / Seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 200;

  TSprite source;
  CreateSprite(source);
  ReserveSprite(kWidth, kHeight, source);
  uint32_t seed = 12345;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    for (int c = 0; c < 3; ++c) source.ColorData[3 * i + c] = static_cast<uint8_t>(NextRandom(seed));
    source.AlphaData[i] = RandomAlpha(seed);
  }
  TSprite picture;
  CreateSprite(picture);
  ReserveSprite(kWidth, kHeight, picture);
  for (int i = 0; i < kWidth * kHeight * 3; ++i) picture.ColorData[i] = static_cast<uint8_t>(NextRandom(seed));
  const std::vector<uint8_t> background(picture.ColorData, picture.ColorData + kWidth * kHeight * 3);

  RendererType = tSoftware;
  SetRenderTarget(picture, false, true);
  RenderRectLeft = 0;
  RenderRectTop = 0;
  RenderRectRight = kWidth;
  RenderRectBottom = kHeight;
  auto engineBlit = [&] { RenderSprite_Software(0, 0, 1, 1, 0, 0, 1, 1, 1.0f, 255, 255, 255, &source); };

  // The whole-picture rectangle starts one column left of the picture: picture column c
  // shows texel c + 1, and columns 0 .. 1,022 are drawn.
  constexpr int kColumns = kWidth - 1;
  engineBlit();
  long wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const int s = y * kWidth + x + 1, d = y * kWidth + x;
      const int a = source.AlphaData[s];
      for (int c = 0; c < 3; ++c) {
        const int sv = source.ColorData[3 * s + c], dv = background[3 * d + c];
        const int expected = a == 0 ? dv : a == 255 ? sv : dv + FloorDiv256((sv - dv) * a);
        if (picture.ColorData[3 * d + c] != expected) ++wrong;
      }
    }
  }

  // SDL: the same source pixels as a 32-bit surface with per-pixel alpha, blitted from
  // column 1 to column 0 so that the same pairs of pixels meet.
  SDL_Surface* sdlSource = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, kWidth, kHeight, 32, 0x00FF0000u,
                                                0x0000FF00u, 0x000000FFu, 0xFF000000u);
  SDL_Surface* sdl24 = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_Surface* sdl32 = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  if (sdlSource == nullptr || sdl24 == nullptr || sdl32 == nullptr) {
    std::fprintf(stderr, "SDL surfaces could not be made: %s\n", SDL_GetError());
    return 1;
  }
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(sdlSource->pixels) + y * sdlSource->pitch;
    auto* row24 = reinterpret_cast<uint8_t*>(sdl24->pixels) + y * sdl24->pitch;
    auto* row32 = reinterpret_cast<uint8_t*>(sdl32->pixels) + y * sdl32->pitch;
    for (int x = 0; x < kWidth; ++x) {
      const int i = y * kWidth + x;
      for (int c = 0; c < 3; ++c) {
        row[4 * x + c] = source.ColorData[3 * i + c];
        row24[3 * x + c] = background[3 * i + c];
        row32[4 * x + c] = background[3 * i + c];
      }
      row[4 * x + 3] = source.AlphaData[i];
    }
  }
  SDL_SetAlpha(sdlSource, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
  SDL_Rect from = {1, 0, kColumns, kHeight};
  auto sdlBlit = [&](SDL_Surface* to) {
    SDL_Rect at = {0, 0, 0, 0};
    SDL_BlitSurface(sdlSource, &from, to, &at);
  };

  const double pixels = static_cast<double>(kColumns) * kHeight;
  const double engine = Rate(iterations, pixels, engineBlit);
  const double sdl = Rate(iterations, pixels, [&] { sdlBlit(sdl24); });
  const double sdlTo32 = Rate(iterations, pixels, [&] { sdlBlit(sdl32); });

  std::printf("software blit, %d x %d sprite with per-pixel alpha over a %d x %d picture, %d runs\n", kWidth,
              kHeight, kWidth, kHeight, iterations);
  std::printf("engine pixels exact: %s (%ld bytes differ)\n", wrong == 0 ? "yes" : "NO", wrong);
  std::printf("engine RenderSprite_Software (24-bit picture): %8.1f Mpixel/s\n", engine / 1e6);
  std::printf("SDL_BlitSurface (24-bit picture):              %8.1f Mpixel/s\n", sdl / 1e6);
  std::printf("SDL_BlitSurface (32-bit picture, reference):   %8.1f Mpixel/s\n", sdlTo32 / 1e6);
  std::printf("ratio engine / SDL (24-bit):                    %8.2f\n", engine / sdl);
  std::printf("ratio engine / SDL (32-bit):                    %8.2f\n", engine / sdlTo32);

  // Opaque 1:1 blits: a 64 x 64 sprite tiled over the picture (16 x 12 tiles a run),
  // with alpha above 1 and a white tint (the opaque copy), against SDL's blit between
  // two 24-bit surfaces without alpha or colour key (its plain copy).
  constexpr int kTile = 64, kTilesX = kWidth / kTile, kTilesY = kHeight / kTile;
  TSprite tile;
  CreateSprite(tile);
  ReserveSprite(kTile, kTile, tile);
  for (int i = 0; i < kTile * kTile; ++i) {
    for (int c = 0; c < 3; ++c) tile.ColorData[3 * i + c] = static_cast<uint8_t>(NextRandom(seed));
    tile.AlphaData[i] = 255;
  }
  auto engineTiles = [&](float alpha) {
    for (int ty = 0; ty < kTilesY; ++ty)
      for (int tx = 0; tx < kTilesX; ++tx)
        RenderSprite_Software(static_cast<float>(tx * kTile) / kWidth, static_cast<float>(ty * kTile) / kHeight,
                              static_cast<float>(kTile) / kWidth, static_cast<float>(kTile) / kHeight, 0, 0, 1, 1,
                              alpha, 255, 255, 255, &tile);
  };
  // The same tiles in the normal mode (every texel fully opaque) go through the
  // per-pixel blend: the copies must give the same bytes.
  std::copy(background.begin(), background.end(), picture.ColorData);
  engineTiles(1.0f);
  const std::vector<uint8_t> blended(picture.ColorData, picture.ColorData + kWidth * kHeight * 3);
  std::copy(background.begin(), background.end(), picture.ColorData);
  engineTiles(2.0f);
  long wrongOpaque = 0;
  for (int i = 0; i < kWidth * kHeight * 3; ++i) wrongOpaque += picture.ColorData[i] != blended[i] ? 1 : 0;

  SDL_Surface* sdlTile = SDL_CreateRGBSurface(SDL_SWSURFACE, kTile, kTile, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  if (sdlTile == nullptr) return 1;
  for (int y = 0; y < kTile; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(sdlTile->pixels) + y * sdlTile->pitch;
    std::copy(tile.ColorData + 3 * y * kTile, tile.ColorData + 3 * (y + 1) * kTile, row);
  }
  auto sdlTiles = [&] {
    for (int ty = 0; ty < kTilesY; ++ty)
      for (int tx = 0; tx < kTilesX; ++tx) {
        SDL_Rect at = {static_cast<Sint16>(tx * kTile), static_cast<Sint16>(ty * kTile), 0, 0};
        SDL_BlitSurface(sdlTile, nullptr, sdl24, &at);
      }
  };
  const double tilePixels = static_cast<double>(kTile) * kTile * kTilesX * kTilesY;
  const int tileRuns = iterations * 5;
  const double engineOpaque = Rate(tileRuns, tilePixels, [&] { engineTiles(2.0f); });
  const double sdlOpaque = Rate(tileRuns, tilePixels, sdlTiles);
  std::printf("\nopaque 1:1 blit, %d x %d sprite tiled %d x %d over the picture, %d runs\n", kTile, kTile, kTilesX,
              kTilesY, tileRuns);
  std::printf("engine copies equal the per-pixel blend: %s (%ld bytes differ)\n", wrongOpaque == 0 ? "yes" : "NO",
              wrongOpaque);
  std::printf("engine RenderSprite_Software, opaque:          %8.1f Mpixel/s\n", engineOpaque / 1e6);
  std::printf("SDL_BlitSurface 24-bit to 24-bit:              %8.1f Mpixel/s\n", sdlOpaque / 1e6);
  std::printf("ratio engine / SDL (opaque):                    %8.2f\n", engineOpaque / sdlOpaque);

  // Opaque 1:1 copies of same-format rows against memcpy of the same rows: a sprite of
  // each size tiled over the picture (one tile at full screen), drawn in the opaque mode;
  // memcpy copies each tile row's bytes from the sprite row's start to the picture row the
  // engine writes. Five rounds, engine and memcpy in turns; the ratio of their best and of
  // their median times. Checked first against the same tiles blended per pixel.
  struct CopySize {
    int w, h;
  };
  const CopySize copySizes[] = {{kWidth, kHeight}, {200, 150}, {64, 64}};
  std::printf("\nopaque 1:1 copy against memcpy per row (5 rounds in turns; best / median)\n");
  bool copiesExact = true;
  for (const CopySize& cs : copySizes) {
    TSprite sprite;
    CreateSprite(sprite);
    ReserveSprite(cs.w, cs.h, sprite);
    for (int i = 0; i < cs.w * cs.h; ++i) {
      for (int c = 0; c < 3; ++c) sprite.ColorData[3 * i + c] = static_cast<uint8_t>(NextRandom(seed));
      sprite.AlphaData[i] = 255;
    }
    const int tilesX = kWidth / cs.w, tilesY = kHeight / cs.h;
    auto drawTiles = [&](float alpha) {
      for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx)
          RenderSprite_Software(static_cast<float>(tx * cs.w) / kWidth, static_cast<float>(ty * cs.h) / kHeight,
                                static_cast<float>(cs.w) / kWidth, static_cast<float>(cs.h) / kHeight, 0, 0, 1, 1,
                                alpha, 255, 255, 255, &sprite);
    };
    std::copy(background.begin(), background.end(), picture.ColorData);
    drawTiles(1.0f);
    const std::vector<uint8_t> viaBlend(picture.ColorData, picture.ColorData + kWidth * kHeight * 3);
    std::copy(background.begin(), background.end(), picture.ColorData);
    drawTiles(2.0f);
    long differ = 0;
    for (int i = 0; i < kWidth * kHeight * 3; ++i) differ += picture.ColorData[i] != viaBlend[i] ? 1 : 0;
    copiesExact = copiesExact && differ == 0;
    // The rows and columns the engine wrote: what memcpy is given.
    struct Span {
      int y, x, n, row;
    };
    std::vector<Span> spans;
    for (int ty = 0; ty < tilesY; ++ty)
      for (int tx = 0; tx < tilesX; ++tx)
        for (int r = 0; r < cs.h; ++r) {
          const int y = ty * cs.h + r;
          int x0 = -1, x1 = -1;
          for (int x = tx * cs.w; x < std::min(kWidth, (tx + 1) * cs.w); ++x) {
            const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
            if (std::equal(picture.ColorData + at, picture.ColorData + at + 3, background.begin() + at)) continue;
            if (x0 < 0) x0 = x;
            x1 = x;
          }
          if (x0 >= 0) spans.push_back({y, x0, x1 - x0 + 1, r});
        }
    long bytes = 0;
    for (const Span& sp : spans) bytes += 3L * sp.n;
    auto copyRows = [&] {
      for (const Span& sp : spans)
        std::memcpy(picture.ColorData + (static_cast<size_t>(sp.y) * kWidth + sp.x) * 3,
                    sprite.ColorData + static_cast<size_t>(sp.row) * cs.w * 3, 3 * static_cast<size_t>(sp.n));
    };
    const int reps = std::max(1, static_cast<int>(iterations * 2.0 * kWidth * kHeight * 3 / 5 / std::max(1L, bytes)));
    std::vector<double> engineTimes, memcpyTimes;
    auto timed = [&](auto call) {
      call();
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < reps; ++i) call();
      return Seconds(std::chrono::steady_clock::now() - start);
    };
    for (int round = 0; round < 5; ++round) {
      engineTimes.push_back(timed([&] { drawTiles(2.0f); }));
      memcpyTimes.push_back(timed(copyRows));
    }
    std::sort(engineTimes.begin(), engineTimes.end());
    std::sort(memcpyTimes.begin(), memcpyTimes.end());
    const double mpix = static_cast<double>(bytes) / 3 * reps / 1e6;
    std::printf("%4d x %-4d (%d tiles, %d runs): engine %8.1f / %8.1f Mpixel/s, memcpy %8.1f / %8.1f Mpixel/s, "
                "engine / memcpy %5.0f %% / %5.0f %%, pixels exact: %s\n",
                cs.w, cs.h, tilesX * tilesY, reps, mpix / engineTimes[0], mpix / engineTimes[2],
                mpix / memcpyTimes[0], mpix / memcpyTimes[2], 100 * memcpyTimes[0] / engineTimes[0],
                100 * memcpyTimes[2] / engineTimes[2], differ == 0 ? "yes" : "NO");
    DisposeSprite(sprite);
  }

  SDL_FreeSurface(sdlTile);
  DisposeSprite(tile);
  SDL_FreeSurface(sdlSource);
  SDL_FreeSurface(sdl24);
  SDL_FreeSurface(sdl32);
  StopRenderTarget(true);
  DisposeSprite(picture);
  DisposeSprite(source);
  return wrong == 0 && wrongOpaque == 0 && copiesExact ? 0 : 2;
}
