// The particle engine: particle files read record by record, the loading percentage,
// the errors for wrong versions, duplicates and broken records, live clones by name,
// and a loop of damaged files that must never crash.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "../platform/render_test_support.h"
#include "particle_file_builder.h"
#include "platform/binary_codec.h"
#include "platform/factorials.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/random.h"
#include "sanitizer_build.h"
#include "scene/particles/emitter_shapes.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"

namespace {

class ParticleEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir.path());
    InitFactorialArray();
  }
  void TearDown() override { SetContentRoot(""); }
  // Writes the bytes as a content file and returns its content name.
  std::string File(const std::string& name, const std::string& bytes) {
    WriteWholeFile(dir / ("data/particles/" + name), bytes);
    return "data\\particles\\" + name;
  }
  void List(const std::string& ini) { WriteWholeFile(dir / "data/particles/ParticleFiles.ini", ini); }
  size_t Count(const std::string& line) const {
    const std::string text = log.Text();
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }

  TestLog log;
  TempDir dir;
};

TEST_F(ParticleEngineTest, AVersion7FileWithTwoEmittersLoadsEveryFieldInItsStoredOrder) {
  EmitterPlan a;
  a.type = "Smoke";
  a.pool = 40;
  a.startDuration = 250;
  a.sprite = "data\\Art\\smoke.png";
  a.additive = true;
  a.posX = 12;
  a.posY = -7;
  a.arc = 30;
  a.gravX = 0.5f;
  a.gravY = 1;
  a.gravity = 98;
  a.duration = 1500;
  a.looping = false;
  a.pps = 25;
  a.shapeKind = TCircleEmitterShapeType;
  a.shapeBytes = ParticleBytes().F32(50).F32(20).Vec(3, 4, 0).str();
  a.stages[0].redMin = 0.1f;
  a.stages[0].redMax = 0.2f;
  a.stages[0].blueMin = 0.3f;
  a.stages[0].blueMax = 0.4f;
  a.stages[0].greenMin = 0.5f;
  a.stages[0].greenMax = 0.6f;
  a.stages[1].useExistingAlpha = true;
  a.stages.push_back(StagePlan{});
  a.stages[2].ttlMin = 300;
  a.frames = 4;
  a.framesX = 2;
  a.framesY = 2;
  a.cellW = 16;
  a.cellH = 24;
  a.loopAnimation = true;
  EmitterPlan b;
  b.type = "Dust";
  b.shapeKind = TRectangleEmitterShapeType;
  b.shapeBytes = ParticleBytes().Vec(-10, -5, 0).Vec(10, 5, 0).Vec(-8, -3, 0).Vec(8, 3, 0).F32(45).str();
  b.randomStart = true;
  TParticleEngine engine;
  engine.LoadDatFile(File("two.dat", ParticleFile(7, {a, b})));

  ASSERT_EQ(engine.GetNumBaseEmitters(), 2);
  const TParticleEmitter* smoke = engine.GetBaseEmitter("Smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->m_NumMaxParticles, 40);
  EXPECT_TRUE(smoke->m_Particles.empty()) << "a base emitter holds no particles";
  EXPECT_EQ(smoke->m_Sprite.ColorData, nullptr) << "a base emitter loads no image";
  EXPECT_FLOAT_EQ(smoke->m_StartDuration, 250);
  EXPECT_EQ(smoke->m_SpritePath, "data\\Art\\smoke.png");
  EXPECT_TRUE(smoke->m_AdditiveBlend);
  EXPECT_FLOAT_EQ(smoke->m_Position.m_X, 12);
  EXPECT_FLOAT_EQ(smoke->m_OldPosition.m_Y, -7);
  EXPECT_FLOAT_EQ(smoke->m_OutputArc, 30);
  EXPECT_FLOAT_EQ(smoke->m_GravityDirection.m_X, 0.5f);
  EXPECT_FLOAT_EQ(smoke->m_GravityAcceleration, 98);
  EXPECT_FLOAT_EQ(smoke->m_EmitterDuration, 1500);
  EXPECT_FLOAT_EQ(smoke->m_EmitterDurationTimeLeft, 1500);
  EXPECT_FALSE(smoke->m_IsLooping);
  EXPECT_FLOAT_EQ(smoke->m_ParticlesPerSec, 25);
  EXPECT_TRUE(smoke->m_IsPaused);
  EXPECT_FALSE(smoke->m_IsRunning);
  ASSERT_EQ(smoke->m_EmitterShape->GetType(), TCircleEmitterShapeType);
  const auto& circle = static_cast<const TCircleEmitterShape&>(*smoke->m_EmitterShape);
  EXPECT_FLOAT_EQ(circle.m_OuterRadius, 50);
  EXPECT_FLOAT_EQ(circle.m_InnerRadius, 20);
  EXPECT_FLOAT_EQ(circle.m_Center.m_Y, 4);
  ASSERT_EQ(smoke->m_NumStages, 3);
  ASSERT_EQ(smoke->m_Stages.size(), 3u);
  // The colour minimum comes first in each pair of the stored stage.
  const TParticleStage& s0 = *smoke->m_Stages[0];
  EXPECT_FLOAT_EQ(s0.m_MinRedTint, 0.1f);
  EXPECT_FLOAT_EQ(s0.m_MaxRedTint, 0.2f);
  EXPECT_FLOAT_EQ(s0.m_MinBlueTint, 0.3f);
  EXPECT_FLOAT_EQ(s0.m_MaxBlueTint, 0.4f);
  EXPECT_FLOAT_EQ(s0.m_MinGreenTint, 0.5f);
  EXPECT_FLOAT_EQ(s0.m_MaxGreenTint, 0.6f);
  EXPECT_TRUE(smoke->m_Stages[1]->m_UseExistingAlpha);
  EXPECT_FALSE(smoke->m_Stages[1]->m_UseExistingLightness);
  EXPECT_FLOAT_EQ(smoke->m_Stages[2]->m_MinTimeToLive, 300);
  EXPECT_EQ(smoke->m_NumFrames, 4);
  EXPECT_EQ(smoke->m_NumFramesX, 2);
  EXPECT_FLOAT_EQ(smoke->m_CellHeight, 24);
  EXPECT_TRUE(smoke->m_LoopAnimation);
  EXPECT_FALSE(smoke->m_RandomStartAnimationFrame);

  const TParticleEmitter* dust = engine.GetBaseEmitter("dust");
  ASSERT_NE(dust, nullptr) << "types are looked up without regard to case";
  ASSERT_EQ(dust->m_EmitterShape->GetType(), TRectangleEmitterShapeType);
  const auto& rect = static_cast<const TRectangleEmitterShape&>(*dust->m_EmitterShape);
  EXPECT_FLOAT_EQ(rect.m_InnerMax.m_X, 8);
  EXPECT_FLOAT_EQ(rect.m_Rotation, 45);
  EXPECT_TRUE(dust->m_RandomStartAnimationFrame);
}

TEST_F(ParticleEngineTest, TheListEndsAtTheFirstMissingSectionAndWrongVersionsAreLoggedTwice) {
  EmitterPlan a, b, c, d;
  a.type = "A";
  b.type = "B";
  c.type = "C";
  d.type = "D";
  File("a.dat", ParticleFile(7, {a}));
  File("b.dat", ParticleFile(7, {b}));
  File("old.dat", ParticleFile(6, {c, c}));
  File("d.dat", ParticleFile(7, {d}));
  List("[Particle File 0]\r\nFilePath=data\\particles\\a.dat\r\n"
       "[Particle File 1]\r\nFilePath=data\\particles\\b.dat\r\n"
       "[Particle File 2]\r\nFilePath=data\\particles\\old.dat\r\n"
       "[Particle File 3]\r\nFilePath=\r\n"
       "[Particle File 5]\r\nFilePath=data\\particles\\d.dat\r\n");
  std::atomic<int32_t> percentage{0};
  TParticleEngine engine(true, &percentage);

  EXPECT_EQ(engine.GetNumBaseEmitters(), 2);
  EXPECT_NE(engine.GetBaseEmitter("A"), nullptr);
  EXPECT_NE(engine.GetBaseEmitter("B"), nullptr);
  EXPECT_EQ(engine.GetBaseEmitter("D"), nullptr) << "section 4 is missing, so section 5 is never read";
  EXPECT_EQ(engine.m_TotalEmitterCount, 2);
  // Once when counting, once when decoding.
  EXPECT_EQ(Count("Error Decoding Emitter: Invalid Particle Format 6"), 2u) << log.Text();
}

TEST_F(ParticleEngineTest, ADuplicateTypeInAnyLetterCaseReplacesTheEarlierOneWithAnError) {
  EmitterPlan first, second;
  first.type = "Glow";
  first.pool = 3;
  second.type = "GLOW";
  second.pool = 9;
  TParticleEngine engine;
  engine.LoadDatFile(File("dup.dat", ParticleFile(7, {first, second})));

  EXPECT_EQ(engine.GetNumBaseEmitters(), 1);
  ASSERT_NE(engine.GetBaseEmitter("glow"), nullptr);
  EXPECT_EQ(engine.GetBaseEmitter("glow")->m_NumMaxParticles, 9);
  EXPECT_TRUE(log.Has("Error Decoding Emitter: Duplicate Emitter Type \"GLOW\"")) << log.Text();
}

TEST_F(ParticleEngineTest, TheLoadingPercentageMovesBySixtyPointsOverAllRecords) {
  EmitterPlan e1, e2, e3, e4;
  e1.type = "1";
  e2.type = "2";
  e3.type = "3";
  e4.type = "4";
  const std::string three = File("three.dat", ParticleFile(7, {e1, e2, e3}));
  const std::string one = File("one.dat", ParticleFile(7, {e4}));
  const std::string none = File("none.dat", ParticleFile(7, {}));
  std::atomic<int32_t> percentage{5};
  TParticleEngine engine(false, &percentage);
  engine.m_TotalEmitterCount = engine.GetNumEmitters(three) + engine.GetNumEmitters(one);
  ASSERT_EQ(engine.m_TotalEmitterCount, 4);

  engine.LoadDatFile(three);  // 5, 20, 35
  EXPECT_EQ(percentage.load(), 35);
  engine.LoadDatFile(one);  // stays at its own start
  EXPECT_EQ(percentage.load(), 35);
  engine.LoadDatFile(none);  // a file without records adds 60 of its own
  EXPECT_EQ(percentage.load(), 95);
}

TEST_F(ParticleEngineTest, BrokenRecordsAreRefusedWithTheInvalidFormatErrorAndEndTheirFile) {
  struct Case {
    const char* what;
    EmitterPlan broken;
  };
  std::vector<Case> cases;
  {
    EmitterPlan e;
    e.stages = {StagePlan{}};
    cases.push_back({"one stage", e});
  }
  {
    EmitterPlan e;
    e.shapeKind = 7;
    cases.push_back({"shape kind 7", e});
  }
  {
    EmitterPlan e;
    e.pool = -4;
    cases.push_back({"negative pool", e});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Restart();
    EmitterPlan before, after;
    before.type = "Before";
    after.type = "After";
    c.broken.type = "Broken";
    TParticleEngine engine;
    engine.LoadDatFile(File("broken.dat", ParticleFile(7, {before, c.broken, after})));
    EXPECT_NE(engine.GetBaseEmitter("Before"), nullptr);
    EXPECT_EQ(engine.GetBaseEmitter("Broken"), nullptr);
    EXPECT_EQ(engine.GetBaseEmitter("After"), nullptr) << "nothing after a broken record can be located";
    EXPECT_TRUE(log.Has("Error Decoding Emitter: Invalid Particle Format 7")) << log.Text();
  }
}

// A stored pool or start duration beyond its limit would make every live copy allocate
// one particle per slot, or starting it update for ever: the record is refused, with the
// file and the emitter named, before anything is made for it; values at the limits load.
TEST_F(ParticleEngineTest, PoolsAndStartDurationsBeyondTheirLimitsAreRefused) {
  struct Row {
    const char* what;
    int32_t pool;
    float startDuration;
    const char* logged;  // empty: loads
  };
  const Row rows[] = {
      {"pool of 2^31 - 1", 2147483647, 0, "emitter \"Broken\": a pool of 2147483647 particles, beyond the limit of 10000"},
      {"pool one past the limit", kMaxParticlePool + 1, 0, "a pool of 10001 particles, beyond the limit of 10000"},
      {"start duration of 1e12 ms", 8, 1e12f, "emitter \"Broken\": a start duration of"},
      {"infinite start duration", 8, std::numeric_limits<float>::infinity(), "a start duration of inf ms"},
      {"pool and start duration at their limits", kMaxParticlePool, kMaxStartDuration, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    log.Restart();
    EmitterPlan before, broken;
    before.type = "Before";
    broken.type = "Broken";
    broken.pool = r.pool;
    broken.startDuration = r.startDuration;
    TParticleEngine engine;
    const auto t0 = std::chrono::steady_clock::now();
    engine.LoadDatFile(File("limits.dat", ParticleFile(7, {before, broken})));
    EXPECT_NE(engine.GetBaseEmitter("Before"), nullptr);
    if (*r.logged != 0) {
      EXPECT_EQ(engine.GetBaseEmitter("Broken"), nullptr);
      EXPECT_TRUE(log.Has(r.logged)) << log.Text();
      EXPECT_TRUE(log.Has("limits.dat")) << log.Text();
    } else {
      const TParticleEmitter* base = engine.GetBaseEmitter("Broken");
      ASSERT_NE(base, nullptr) << log.Text();
      TParticleEmitter* live = engine.AddEmitter("Live", "Broken", true, false);
      ASSERT_NE(live, nullptr);
      EXPECT_EQ(live->m_Particles.size(), static_cast<size_t>(kMaxParticlePool));
      live->StartEmitter();
      EXPECT_TRUE(live->m_IsRunning);
    }
    // Ten seconds is far beyond a load at the limits and far short of a start that runs
    // for ever; ThreadSanitizer's build runs several times slower.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
              ENGINE_TEST_TSAN ? 60.0 : 10.0);
  }
}

TEST_F(ParticleEngineTest, ZeroCellsPerRowReadAsOneAndTheKindIsTheLowByte) {
  EmitterPlan e;
  e.framesX = 0;
  e.shapeKind = 0x100 | TLineEmitterShapeType;
  e.shapeBytes = ParticleBytes().Vec(0, 0, 0).Vec(10, 0, 0).F32(0).str();
  TParticleEngine engine;
  engine.LoadDatFile(File("cells.dat", ParticleFile(7, {e})));
  const TParticleEmitter* base = engine.GetBaseEmitter("Spark");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->m_NumFramesX, 1);
  EXPECT_EQ(base->m_EmitterShape->GetType(), TLineEmitterShapeType);
}

// A file cut short raises the end-of-file error; one that cannot be opened raises its own
// cause, not a read past an end it never had.
TEST_F(ParticleEngineTest, AFileCutShortOrMissingRaisesItsCause) {
  EmitterPlan e;
  const std::string whole = ParticleFile(7, {e});
  const std::string cut = File("cut.dat", whole.substr(0, whole.size() - 3));
  File("there.dat", whole);
  struct Row {
    std::string name;
    bool counted;  // whether counting, which reads only the head, fails as well
    std::string cause;
  };
  const Row rows[] = {
      {cut, false, "Error reading out of EOF"},
      {"data\\particles\\missing.dat", true, "the file is missing"},
      {"data\\particles\\..\\particles\\there.dat", true,
       "refused: its name climbs out of the game's folders with \"..\""},
  };
  TParticleEngine engine;
  for (const Row& row : rows) {
    for (const bool counting : {false, true}) {
      if (counting && !row.counted) continue;
      try {
        if (counting) {
          engine.GetNumEmitters(row.name);
        } else {
          engine.LoadDatFile(row.name);
        }
        ADD_FAILURE() << row.name << " raised nothing";
      } catch (const EEngineError& error) {
        EXPECT_EQ(std::string(error.what()), row.cause) << row.name << (counting ? " counted" : " loaded");
      }
    }
  }
}

// The announced counts are only summed for the loading percentage: counts out of range
// wrap like the 32-bit total they are; the short files are then named and skipped.
TEST_F(ParticleEngineTest, AnnouncedCountsBeyondTheTotalsRangeWrap) {
  const std::string huge = ParticleBytes().I32(7).I32(INT32_MAX).str();
  File("a.dat", huge);
  File("b.dat", huge);
  File("c.dat", ParticleBytes().I32(7).I32(3).str());
  List("[Particle File 0]\nFilePath=data\\particles\\a.dat\n"
       "[Particle File 1]\nFilePath=data\\particles\\b.dat\n"
       "[Particle File 2]\nFilePath=data\\particles\\c.dat\n");
  TParticleEngine engine;
  EXPECT_NO_THROW(engine.LoadAllDatFiles());
  EXPECT_EQ(engine.m_TotalEmitterCount, 1) << "2 x (2^31 - 1) + 3 wraps to 1";
  EXPECT_EQ(engine.GetNumBaseEmitters(), 0);
  for (const char* name : {"a.dat", "b.dat", "c.dat"})
    EXPECT_EQ(Count(std::string("Particle file \"data\\particles\\") + name + "\" cannot be read"), 1u) << name;
}

// The start-up reads every listed file; one that is cut short, missing, or outside the
// game's folders (by an absolute path or by climbing out with "..") is named in the log
// with its cause and skipped, and the others' emitters load. A file
// cut inside its records adds none of them, not the ones before the cut.
TEST_F(ParticleEngineTest, UnreadableListedFilesAreNamedAndSkipped) {
  TempDir outside;  // another program's data
  EmitterPlan good, early, late;
  good.type = "Good";
  early.type = "Early";
  late.type = "Late";
  File("good.dat", ParticleFile(7, {good}));
  const std::string whole = ParticleFile(7, {early, late});
  File("cut.dat", whole.substr(0, whole.size() - 3));
  WriteWholeFile(outside / "secret.dat", ParticleFile(7, {late}));
  WriteWholeFile(outside / "escape.dat", ParticleFile(7, {late}));
  // From the content root to the other program's folder beside it.
  const std::string climb = "..\\" + std::filesystem::path(outside.path()).filename().string() + "\\escape.dat";
  List("[Particle File 0]\nFilePath=data\\particles\\cut.dat\n"
       "[Particle File 1]\nFilePath=data\\particles\\missing.dat\n"
       "[Particle File 2]\nFilePath=" + outside.path() + "/secret.dat\n"
       "[Particle File 3]\nFilePath=" + climb + "\n"
       "[Particle File 4]\nFilePath=data\\particles\\good.dat\n"
       "[Particle File 5]\nFilePath=" + outside.path() + "/nothing.dat\n");
  TParticleEngine engine;
  ASSERT_NO_THROW(engine.LoadAllDatFiles());
  EXPECT_NE(engine.GetBaseEmitter("Good"), nullptr);
  EXPECT_EQ(engine.GetBaseEmitter("Early"), nullptr) << "the cut file adds none of its records";
  EXPECT_EQ(engine.GetBaseEmitter("Late"), nullptr) << "the file outside the game's folders is not read";
  EXPECT_EQ(engine.GetNumBaseEmitters(), 1);
  // Each named with its cause: a missing file is missing, a refused one says why.
  const std::pair<std::string, std::string> causes[] = {
      {"data\\particles\\cut.dat", "Error reading out of EOF"},
      {"data\\particles\\missing.dat", "the file is missing"},
      // There, but outside the game's folders: refused, and the reason said.
      {outside.path() + "/secret.dat",
       "refused: the file lies outside the game's folders, and only files inside them are read"},
      {outside.path() + "/nothing.dat", "the file is missing"},  // looked for in the game's folder too
      {climb, "refused: its name climbs out of the game's folders with \"..\""},
  };
  for (const auto& [name, cause] : causes)
    EXPECT_EQ(Count("Particle file \"" + name + "\" cannot be read (" + cause + "); its emitters are skipped"), 1u)
        << name << "\n" << log.Text();
}

TEST_F(ParticleEngineTest, LiveClonesAreRegisteredByNameOnce) {
  EmitterPlan e;
  e.pool = 6;
  TParticleEngine engine;
  engine.LoadDatFile(File("one.dat", ParticleFile(7, {e})));

  TParticleEmitter* live = engine.AddEmitter("Torch1", "spark", true, true);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->m_EmitterID, "Torch1");
  EXPECT_EQ(live->m_Particles.size(), 6u);
  for (const auto& slot : live->m_Particles) ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(live->m_AttachedTo3DObject);
  EXPECT_EQ(engine.GetBaseEmitter("Spark")->m_UseCount, 1);
  EXPECT_EQ(engine.GetEmitter("TORCH1"), live);

  EXPECT_EQ(engine.AddEmitter("torch1", "Spark", true, false), nullptr);
  EXPECT_TRUE(log.Has("Error Adding Emitter: Emitter Name \"torch1\" Already Taken")) << log.Text();
  EXPECT_EQ(engine.GetEmitter("Torch1"), live);
  EXPECT_TRUE(live->m_AttachedTo3DObject) << "the existing emitter is untouched";
  EXPECT_EQ(engine.AddEmitter("Torch2", "Nothing", true, false), nullptr);
  EXPECT_TRUE(log.Has("Error Adding Emitter: Base Emitter \"Nothing\" Does Not Exist"));

  engine.StartEmitter("torch1");
  EXPECT_TRUE(live->m_IsRunning);
  engine.SetEmitterPosition("Torch1", 40, 50);
  EXPECT_FLOAT_EQ(live->m_Position.m_Y, 50);
  engine.UpdateEmitter("Torch1", 250);
  EXPECT_EQ(engine.GetNumActiveParticles(), 2);
  engine.DeleteEmitter("TORCH1");
  EXPECT_EQ(engine.GetEmitter("Torch1"), nullptr);
  EXPECT_EQ(engine.GetNumActiveParticles(), 0);
  engine.StartEmitter("Torch1");  // no emitter: nothing
}

// Clones registered from a second thread while this one looks emitters up and steps them.
TEST_F(ParticleEngineTest, TheLiveTableTakesRegistrationsFromAnotherThread) {
  EmitterPlan e;
  TParticleEngine engine;
  engine.LoadDatFile(File("one.dat", ParticleFile(7, {e})));
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) engine.AddEmitter("E" + std::to_string(i), "Spark", true, false);
    done = true;
  });
  int found = 0;
  while (!done) {
    for (int i = 0; i < 200; i += 17) {
      if (engine.GetEmitter("E" + std::to_string(i)) != nullptr) ++found;
      engine.UpdateEmitter("E" + std::to_string(i), 16);
    }
    engine.GetNumActiveParticles();
  }
  loader.join();
  for (int i = 0; i < 200; ++i) ASSERT_NE(engine.GetEmitter("E" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(engine.GetBaseEmitter("Spark")->m_UseCount, 200);
}

// Damaged files end in a logged refusal or the end-of-file error, never in a crash (run
// it in the sanitizer build).
TEST_F(ParticleEngineTest, TruncatedAndBitFlippedFilesNeverCrash) {
  EmitterPlan a;
  a.shapeKind = TBezierEmitterShapeType;
  a.shapeBytes = ParticleBytes().F32(2).I32(3).Vec(0, 0, 0).Vec(5, 5, 0).Vec(10, 0, 0).F32(0).str();
  EmitterPlan b;
  b.type = "Seg";
  ParticleBytes seg;
  seg.I32(2).Vec(0, 0, 0).Vec(10, 0, 0).F32(10);
  for (int i = 0; i < 255; ++i) seg.F32(i == 0 ? 10.0f : 0.0f);
  seg.F32(0).F32(0);
  b.shapeKind = TLineSegmentEmitterShapeType;
  b.shapeBytes = seg.str();
  EmitterPlan c;
  c.type = "Img";
  c.shapeKind = TImageEmitterShapeType;
  c.shapeBytes = ParticleBytes().Name("data\\none.png").Vec(0, 0, 0).Vec(1, 1, 1).F32(0).str();
  const std::string whole = ParticleFile(7, {a, b, c});
  RandSeed(31);
  int refused = 0;
  int loaded = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = whole;
    if (round % 2 == 0) {
      bytes.resize(static_cast<size_t>(Random(static_cast<int32_t>(whole.size()))));
    } else {
      for (int flips = 0; flips < 1 + round % 5; ++flips) {
        const size_t at = static_cast<size_t>(Random(static_cast<int32_t>(bytes.size())));
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << Random(8)));
      }
    }
    const std::string name = File("fuzz.dat", bytes);
    TParticleEngine engine;
    try {
      engine.LoadDatFile(name);
      ++loaded;
    } catch (const EEngineError&) {
      ++refused;
    }
    // Whatever was decoded can be cloned and run.
    for (const char* type : {"Spark", "Seg", "Img"}) {
      // Flipped sizes and rates can ask for any amount of memory or time.
      const TParticleEmitter* base = engine.GetBaseEmitter(type);
      if (base == nullptr || base->m_NumMaxParticles > 100 || !(base->m_ParticlesPerSec < 1000) ||
          !(base->m_StartDuration < 1000)) {
        continue;
      }
      TParticleEmitter* live = engine.AddEmitter(std::string(type) + "Live", type, true, false);
      ASSERT_NE(live, nullptr);
      live->StartEmitter();
      for (int f = 0; f < 3; ++f) live->Update(16);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace

namespace {

// The sample game's particle file, written by the sample tool, loads as the game reads it.
TEST(SampleParticles, TheSampleListNamesAWorkingSparkEmitter) {
  TestLog log;
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  InitFactorialArray();
  {
    std::atomic<int32_t> percentage{1};
    TParticleEngine engine(true, &percentage);
    const TParticleEmitter* base = engine.GetBaseEmitter("LampSparks");
    ASSERT_NE(base, nullptr) << log.Text();
    EXPECT_EQ(base->m_NumMaxParticles, 120);
    EXPECT_EQ(base->m_EmitterShape->GetType(), TCircleEmitterShapeType);
    EXPECT_EQ(percentage.load(), 1);
    TParticleEmitter* live = engine.AddEmitter("Lamp", "LampSparks", true, false);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->m_Sprite.Width, 16) << "the white image is loaded for the live copy";
    live->StartEmitter();
    for (int i = 0; i < 30; ++i) live->Update(33);
    EXPECT_GT(engine.GetNumActiveParticles(), 20);
  }
  SetContentRoot("");
}

// The effects the close-ups and levels clone by a fixed name are in the sample (a missing
// one leaves the effect out with an error in the log); a burst ends by itself, so that what
// waits for it goes on.
TEST(SampleParticles, TheEffectsTheCloseUpsAndLevelsNameAreThere) {
  TestLog log;
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  InitFactorialArray();
  {
    TParticleEngine engine(true);
    std::vector<std::string> names = {"Skip", "Flamebreath", "Tower_candleligh_Large", "FrogVignette_BoilingBubbles",
                                      "FrogVignette_ChestBubbles", "FrogVignette_ChestWake", "FrogVignette_splash",
                                      "FrogsReset", "PhoenixForce", "TPHelmBubble", "Tab_reveal", "Violin_handopen",
                                      "WCHummingBird"};
    for (int i = 0; i < 4; ++i)
      for (const char* stem : {"TPShellTrail", "TPSignalPulse", "TPTuberFailBubble"})
        names.push_back(stem + std::to_string(i));
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ASSERT_NE(engine.GetBaseEmitter(name), nullptr) << log.Text();
      EXPECT_NE(engine.AddEmitter("Live " + name, name, true, false), nullptr);
    }
    for (const char* burst : {"Skip", "FrogVignette_splash", "Tab_reveal", "Violin_handopen"}) {
      SCOPED_TRACE(burst);
      EXPECT_FALSE(engine.GetBaseEmitter(burst)->m_IsLooping);
    }
  }
  SetContentRoot("");
}

}  // namespace
