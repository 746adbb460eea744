// Particle benchmark, run by hand (built with -DENGINE_BENCH=ON), under an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench_particles_bench [frames] [sample folder] [scale]
//
// The sample folder is best given as an absolute path. The optional scale multiplies the
// particles' size (1 by default): a tiny scale such as 0.01 keeps every vertex and triangle
// but leaves almost no pixel to fill, which separates the GL's per-triangle cost from its
// pixel fill.
//
// Loads the sample's particle file, widens the spark emitter's pool to 5,000 with a long
// life, and fills it. Then, per frame: Update of the emitter (16 ms) and its Render into
// a 1,024 x 768 OpenGL window (Mesa's software GL under Xvfb), finished with glFinish so
// the drawing time is counted (the frame is presented after the timing). Prints the mean
// and worst times of the update and of update plus drawing, and the mean time of
// issuing the batches before the wait for the GL, and how many pixels the last frame lit.
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/factorials.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"

namespace {

constexpr int32_t kParticles = 5000;

// Pixels of the 1,024 x 768 picture that are not black.
long LitPixels() {
  static std::vector<unsigned char> pixels(1024 * 768 * 4);
  glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  long lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) lit += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
  return lit;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const std::string sample = argc > 2 ? argv[2] : "sample";
  const float scale = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 1.0f;
  InitializeLogger("particles_bench");
  SetContentRoot(sample);
  InitFactorialArray();
  if (!InitializeRenderer(1024, 768, 0, 0, -1, false, "Particles", tOpenGL) || RendererType != tOpenGL) {
    std::fprintf(stderr, "no OpenGL window (run under an X server; the log tells more)\n");
    return 1;
  }
  TParticleEngine engine(true);
  TParticleEmitter* base = engine.GetBaseEmitter("LampSparks");
  if (base == nullptr) {
    std::fprintf(stderr, "no LampSparks emitter under %s (run scripts/make-sample-images.sh)\n", sample.c_str());
    return 1;
  }
  // A pool of 5,000 that fills in one update and whose particles outlive the run.
  base->m_NumMaxParticles = kParticles;
  base->m_ParticlesPerSec = 1e6f;
  for (size_t s = 1; s < base->m_Stages.size(); ++s) base->m_Stages[s]->m_MinTimeToLive = 1e9f;
  for (size_t s = 1; s < base->m_Stages.size(); ++s) base->m_Stages[s]->m_MaxTimeToLive = 1e9f;
  TParticleEmitter* e = engine.AddEmitter("Bench", "LampSparks", false, false);
  e->SetEmitterPosition(512, 600, 0);
  e->SetItemScale(scale, scale, 1);
  e->StartEmitter();
  e->Update(16);
  std::printf("live particles: %d\n", e->m_NumActiveParticles);

  long lit = 0;
  double updateTotal = 0, submitTotal = 0, frameTotal = 0, updateWorst = 0, frameWorst = 0;
  for (int f = 0; f < frames; ++f) {
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
    const auto start = std::chrono::steady_clock::now();
    e->Update(16);
    const auto updated = std::chrono::steady_clock::now();
    e->Render();
    const auto submitted = std::chrono::steady_clock::now();
    glFinish();
    const auto drawn = std::chrono::steady_clock::now();
    if (f == frames - 1) lit = LitPixels();
    const double u = Ms(updated - start);
    const double t = Ms(drawn - start);
    submitTotal += Ms(submitted - updated);
    updateTotal += u;
    frameTotal += t;
    updateWorst = std::max(updateWorst, u);
    frameWorst = std::max(frameWorst, t);
    EndRendering();
  }
  std::printf("live particles after the run: %d\n", e->m_NumActiveParticles);
  std::printf("pixels lit in the last frame: %ld\n", lit);
  std::printf("update: mean %.3f ms, worst %.3f ms\n", updateTotal / frames, updateWorst);
  std::printf("draw calls issued (before glFinish): mean %.3f ms\n", submitTotal / frames);
  std::printf("update + draw: mean %.3f ms, worst %.3f ms\n", frameTotal / frames, frameWorst);
  UnInitializeRenderer();
  return 0;
}
