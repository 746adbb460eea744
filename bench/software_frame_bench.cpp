// Software frame benchmark, run by hand (built with -DENGINE_BENCH=ON), under an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench_software_frame_bench [frames] [sample folder]
//
// One frame of the software back end at 1,024 x 768: 200 image sprites (96 x 96 with
// per-pixel alpha; a third at 1:1, a third scaled by 1.5 at 80 % opacity, a third tinted)
// and the sample's spark emitter with a pool of 2,000 live particles (each a quad of two
// filtered triangles), updated by 16 ms and drawn. Prints the processor time of update
// plus drawing per frame (best and median over the frames) and a hash of the last
// frame's pixels: the random source is seeded, so two builds that draw the same pixels
// print the same hash. The sample folder is best given as an absolute path.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/factorials.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/random.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/software_frame.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_store.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSprites = 200, kSpriteSize = 96;
constexpr int32_t kParticles = 2000;

// Processor time of the process, in milliseconds.
double CpuMs() { return static_cast<double>(std::clock()) * 1e3 / CLOCKS_PER_SEC; }

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// FNV-1a over the picture's rows.
uint64_t FrameHash() {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = FramePixels + static_cast<ptrdiff_t>(y) * FramePitch;
    for (int i = 0; i < kWidth * 3; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::string sample = argc > 2 ? argv[2] : "sample";
  InitializeLogger("software_frame_bench");
  SetContentRoot(sample);
  InitFactorialArray();
  RandSeed(87);
  if (!InitializeRenderer(kWidth, kHeight, 0, 0, -1, false, "Software frame", tSoftware) ||
      RendererType != tSoftware) {
    std::fprintf(stderr, "no software window (run under an X server; the log tells more)\n");
    return 1;
  }

  // Painted artwork: an opaque middle, soft edges, empty corners.
  TSprite art;
  CreateSprite(art);
  ReserveSprite(kSpriteSize, kSpriteSize, art);
  uint32_t seed = 4242;
  for (int y = 0; y < kSpriteSize; ++y) {
    for (int x = 0; x < kSpriteSize; ++x) {
      const int i = y * kSpriteSize + x;
      for (int c = 0; c < 3; ++c) art.ColorData[3 * i + c] = static_cast<uint8_t>(NextRandom(seed));
      const int dx = x - kSpriteSize / 2, dy = y - kSpriteSize / 2;
      const int r2 = dx * dx + dy * dy, inner = 30 * 30, outer = 46 * 46;
      art.AlphaData[i] = r2 <= inner ? 255 : r2 >= outer ? 0 : static_cast<uint8_t>(255 * (outer - r2) / (outer - inner));
    }
  }
  struct TPlaced {
    float x, y, scale, alpha;
    uint8_t r, g, b;
  };
  std::vector<TPlaced> placed;
  for (int i = 0; i < kSprites; ++i) {
    TPlaced p{static_cast<float>(NextRandom(seed) % 900) / kWidth, static_cast<float>(NextRandom(seed) % 650) / kHeight,
              1, 1, 255, 255, 255};
    if (i % 3 == 1) {
      p.scale = 1.5f;
      p.alpha = 0.8f;
    } else if (i % 3 == 2) {
      p.r = 255;
      p.g = 200;
      p.b = 120;
    }
    placed.push_back(p);
  }

  TParticleEngine engine(true);
  TParticleEmitter* base = engine.GetBaseEmitter("LampSparks");
  if (base == nullptr) {
    std::fprintf(stderr, "no LampSparks emitter under %s (run scripts/make-sample-images.sh)\n", sample.c_str());
    return 1;
  }
  base->m_NumMaxParticles = kParticles;
  base->m_ParticlesPerSec = 1e6f;
  for (size_t s = 1; s < base->m_Stages.size(); ++s) base->m_Stages[s]->m_MinTimeToLive = 1e9f;
  for (size_t s = 1; s < base->m_Stages.size(); ++s) base->m_Stages[s]->m_MaxTimeToLive = 1e9f;
  TParticleEmitter* e = engine.AddEmitter("Bench", "LampSparks", false, false);
  e->SetEmitterPosition(512, 400, 0);
  e->StartEmitter();
  e->Update(16);

  std::vector<double> times;
  uint64_t hash = 0;
  for (int f = 0; f < frames; ++f) {
    BeginRendering();
    ClearScreen(0.1f, 0.2f, 0.3f, 1);
    const double start = CpuMs();
    for (const TPlaced& p : placed)
      RenderSpriteColoured(p.x, p.y, kSpriteSize * p.scale / kWidth, kSpriteSize * p.scale / kHeight, p.alpha, p.r,
                           p.g, p.b, false, &art);
    e->Update(16);
    e->Render();
    times.push_back(CpuMs() - start);
    if (f == frames - 1) hash = FrameHash();
    EndRendering();
  }
  std::sort(times.begin(), times.end());
  std::printf("live particles: %d, sprites: %d\n", e->m_NumActiveParticles, kSprites);
  std::printf("update + render: best %.3f ms, median %.3f ms (processor time, %d frames)\n", times.front(),
              times[times.size() / 2], frames);
  std::printf("last frame hash: %016llx\n", static_cast<unsigned long long>(hash));
  DisposeSprite(art);
  UnInitializeRenderer();
  return 0;
}
