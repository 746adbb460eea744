#pragma once
// Particle files for the tests, written byte by byte in the stored order (independently
// of the engine's reader), with small defaults that give a working emitter.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/particles/particle_emitter.h"
#include "test_support.h"

class ParticleBytes {
 public:
  ParticleBytes& I32(int32_t v) { return Raw(&v, 4); }
  ParticleBytes& F32(float v) { return Raw(&v, 4); }
  ParticleBytes& Bool(bool v) {
    bytes_.push_back(v ? 1 : 0);
    return *this;
  }
  ParticleBytes& Vec(float x, float y, float z) { return F32(x).F32(y).F32(z); }
  // A 256-byte name buffer: length byte, characters, zeros.
  ParticleBytes& Name(const std::string& s) {
    bytes_.push_back(static_cast<char>(s.size()));
    bytes_ += s;
    bytes_.append(255 - s.size(), '\0');
    return *this;
  }
  ParticleBytes& Append(const std::string& more) {
    bytes_ += more;
    return *this;
  }
  const std::string& str() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  ParticleBytes& Raw(const void* p, size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string bytes_;
};

// One stage's values; every range is min..max, the colour channels as (min, max).
struct StagePlan {
  float ttlMin = 1000, ttlMax = 1000;
  float velMin = 0, velMax = 0;
  float turnMin = 0, turnMax = 0;
  float accDirMin = 0, accDirMax = 0;
  float accMin = 0, accMax = 0;
  float rotMin = 0, rotMax = 0;
  float scaleMin = 1, scaleMax = 1;
  float alphaMin = 1, alphaMax = 1;
  float redMin = 1, redMax = 1, blueMin = 1, blueMax = 1, greenMin = 1, greenMax = 1;
  float lightMin = 1, lightMax = 1;
  float pull = 0;
  bool useExistingAlpha = false;
};

inline std::string StageRecord(const StagePlan& s) {
  ParticleBytes b;
  b.F32(s.ttlMin).F32(s.ttlMax).F32(s.velMin).F32(s.velMax).F32(s.turnMin).F32(s.turnMax);
  b.F32(s.accDirMin).F32(s.accDirMax).F32(s.accMin).F32(s.accMax);
  b.Vec(0, 0, 0).Vec(0, 0, 0).Vec(0, 0, 0).Vec(0, 0, 0);  // anchor, pivot
  b.F32(s.rotMin).F32(s.rotMax);
  b.Vec(s.scaleMin, s.scaleMin, 1).Vec(s.scaleMax, s.scaleMax, 1).Bool(false);
  b.Vec(0, 0, 0).Vec(0, 0, 0);  // shear
  b.F32(0).F32(0).F32(s.alphaMin).F32(s.alphaMax);
  b.F32(s.redMin).F32(s.redMax).F32(s.blueMin).F32(s.blueMax).F32(s.greenMin).F32(s.greenMax);
  b.Bool(false).F32(s.lightMin).F32(s.lightMax).F32(s.pull);
  // ScaleX, ScaleY, AnchorX, AnchorY, Rotation, VelocityDirectionChange, PivotX, PivotY,
  // RedTint, BlueTint, GreenTint, ShearX, ShearY, Alpha, Lightness, AccelerationSpeed,
  // AccelerationDirection.
  for (int i = 0; i < 17; ++i) b.Bool(i == 13 ? s.useExistingAlpha : false);
  return b.str();
}

struct EmitterPlan {
  std::string type = "Spark";
  int32_t pool = 8;
  float startDuration = 0;
  std::string sprite;
  bool additive = false;
  float posX = 0, posY = 0;
  float outX = 0, outY = -1;
  float arc = 0;
  float gravX = 0, gravY = 0, gravity = 0;
  float duration = 1000;
  bool looping = true;
  float pps = 10;
  int32_t shapeKind = 0;
  std::string shapeBytes = ParticleBytes().Vec(0, 0, 0).str();  // a point at the origin
  std::vector<StagePlan> stages = {StagePlan{}, StagePlan{}};
  int32_t numStagesStored = -1;  // -1: the number of stages given
  int32_t frames = 1, framesX = 1, framesY = 1;
  float cellW = 8, cellH = 8;
  float delayMin = 50, delayMax = 50;
  bool loopAnimation = false, randomStart = false;
};

inline std::string EmitterRecord(const EmitterPlan& e) {
  ParticleBytes b;
  b.Name(e.type).I32(e.pool).F32(e.startDuration).Name(e.sprite).Bool(e.additive);
  b.Vec(e.posX, e.posY, 0).F32(0).Vec(e.outX, e.outY, 0).F32(e.arc);
  b.F32(0).Vec(e.gravX, e.gravY, 0).F32(e.gravity).F32(e.duration).Bool(e.looping).F32(e.pps);
  b.Bool(false).Bool(false);
  b.I32(e.shapeKind).Append(e.shapeBytes);
  b.I32(e.numStagesStored >= 0 ? e.numStagesStored : static_cast<int32_t>(e.stages.size()));
  for (const StagePlan& s : e.stages) b.Append(StageRecord(s));
  b.I32(e.frames).I32(e.framesX).I32(e.framesY);
  b.F32(e.cellW).F32(e.cellH).F32(e.delayMin).F32(e.delayMax);
  b.Bool(e.loopAnimation).Bool(e.randomStart);
  return b.str();
}

inline std::string ParticleFile(int32_t version, const std::vector<EmitterPlan>& emitters) {
  ParticleBytes b;
  b.I32(version).I32(static_cast<int32_t>(emitters.size()));
  for (const EmitterPlan& e : emitters) b.Append(EmitterRecord(e));
  return b.str();
}

// A live emitter decoded from the record (as a base, then cloned, as the engine does);
// its image is looked for under the content root given.
inline std::unique_ptr<TParticleEmitter> MakeEmitter(const EmitterPlan& plan, const std::string& contentRoot = "") {
  TempDir dir;
  WriteWholeFile(dir / "one.dat", EmitterRecord(plan));
  SetContentRoot(dir.path());
  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead("one.dat", handle, size);
  TBinaryReader in(handle, position, size);
  TParticleEmitter base(in, true);
  CloseFichier(handle);
  SetContentRoot(contentRoot);
  std::unique_ptr<TParticleEmitter> live = base.Clone();
  SetContentRoot("");
  return live;
}
