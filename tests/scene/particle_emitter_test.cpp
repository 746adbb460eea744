// Particle emitters, their shapes and their groups: emission timing, stages, sprite-sheet
// cells, the 3-D sign rules, the start positions of every shape kind, and groups placed
// by their nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "../platform/render_test_support.h"
#include "particle_file_builder.h"
#include "platform/binary_codec.h"
#include "platform/factorials.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/random.h"
#include "platform/render/sprite_store.h"
#include "scene/animation/curve_functions.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/particles/emitter_shapes.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_emitter_group.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"

namespace {

// Particles of the pool and rate that live ttl milliseconds in stage 1.
EmitterPlan Plan(int32_t pool, float pps, float ttl) {
  // Equal minimum and maximum leave the random draw a single value, so a test can count on the
  // exact time to live.
  EmitterPlan plan;
  plan.pool = pool;
  plan.pps = pps;
  plan.stages[1].ttlMin = plan.stages[1].ttlMax = ttl;
  return plan;
}

// Counts the flags in the pool and checks the emitter's own counter against them. A mismatch fails
// the test, but the scanned count is still returned.
int Active(const TParticleEmitter& e) {
  int n = 0;
  for (const auto& p : e.m_Particles) n += p->m_Active ? 1 : 0;
  EXPECT_EQ(n, e.m_NumActiveParticles);
  return n;
}

class ParticleEmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed before the test body makes checks on random draws give the same result on each
    // run.
    RandSeed(7);
    InitFactorialArray();
  }
  TestLog log;
};

// --- emission timing ---------------------------------------------------------------------

TEST_F(ParticleEmitterTest, TheFirstParticleComesWhenTheAccumulatorReachesOnePeriod) {
  // Ten particles per second make a period of 100 ms. Six updates of 16 ms reach 96 ms, which is
  // still short; the seventh reaches 112 ms, pays one period and leaves 12 ms.
  EmitterPlan plan;
  plan.pps = 10;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  for (int frame = 1; frame <= 6; ++frame) {
    e->Update(16);
    ASSERT_EQ(Active(*e), 0) << "frame " << frame;
  }
  e->Update(16);  // 112 ms
  EXPECT_EQ(Active(*e), 1);
  EXPECT_NEAR(e->m_ElaspedTimeLeft, 12.0f, 1e-3) << "the remainder is kept";
}

TEST_F(ParticleEmitterTest, AFullPoolCapsTheAccumulatorAtHalfASecond) {
  // The period is 10 ms, so the first 100 ms ask for ten particles while the pool holds five. The
  // particles' life of 250 ms spans several updates, so the second update finds no free slot.
  EmitterPlan plan = Plan(5, 100, 250);
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  e->Update(100);
  EXPECT_EQ(Active(*e), 5);
  EXPECT_NEAR(e->m_ElaspedTimeLeft, 250.0f, 1e-3) << "five unserved: 10 ms x 5 x 5";
  e->Update(100);
  EXPECT_EQ(Active(*e), 5);
  EXPECT_FLOAT_EQ(e->m_ElaspedTimeLeft, 500.0f);
  // The update of birth already counts against the life, so this third one leaves 250 - 3 x 100 =
  // -50 ms. The particles are still active then; the next update is the one that ends them.
  e->Update(100);
  // Emission comes before the particles' own update, so the slots freed when their 250 ms
  // are over are filled one update later.
  e->Update(100);
  EXPECT_EQ(Active(*e), 0);
  e->Update(100);
  EXPECT_EQ(Active(*e), 5);
}

TEST_F(ParticleEmitterTest, ANonLoopingEmitterPausesAfterItsDurationAndStopsAfterItsLastParticle) {
  EmitterPlan plan;
  plan.looping = false;
  plan.duration = 1000;
  plan.pps = 10;
  plan.pool = 20;
  plan.stages[1].ttlMin = plan.stages[1].ttlMax = 300;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  // Nine updates use 900 of the 1,000 ms, so the emitter must not have paused yet.
  for (int i = 0; i < 9; ++i) e->Update(100);
  EXPECT_FALSE(e->m_IsPaused);
  e->Update(100);  // the duration runs out here; this update still emits
  EXPECT_TRUE(e->m_IsPaused);
  // Paused and running are separate states: emission has ended, but the emitter must go on
  // updating so that the living particles can finish.
  EXPECT_TRUE(e->m_IsRunning);
  const int lastBorn = e->m_NumActiveParticles;
  EXPECT_GT(lastBorn, 0);
  int updates = 0;
  // The limit of 20 updates turns a particle that never dies into a failed check below instead of
  // an endless loop.
  while (e->m_NumActiveParticles > 0 && updates < 20) {
    e->Update(100);
    ++updates;
  }
  EXPECT_TRUE(e->m_IsRunning) << "stops at the first update after the last particle died";
  e->Update(100);
  EXPECT_FALSE(e->m_IsRunning);
}

TEST_F(ParticleEmitterTest, StartingPreRunsTheStartDurationInSteps) {
  EmitterPlan plan;
  plan.pps = 1;  // one particle per 1,000 ms: the accumulator shows the time run
  plan.startDuration = 100;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  // Three steps of 33 ms give only 99 ms, short of the 100 asked for, so a fourth runs and the
  // total overshoots to 132 ms.
  EXPECT_FLOAT_EQ(e->m_ElaspedTimeLeft, 132.0f) << "four updates of 33 ms";
  // The position and the remaining duration are moved away from their starting values so that the
  // second start has something visible to reset.
  e->SetEmitterPosition(50, 0, 0);
  e->m_EmitterDurationTimeLeft = 3;
  e->StartEmitter();  // running: only the duration and the old position are reset
  EXPECT_FLOAT_EQ(e->m_ElaspedTimeLeft, 132.0f);
  EXPECT_FLOAT_EQ(e->m_EmitterDurationTimeLeft, 1000.0f);
  EXPECT_FLOAT_EQ(e->m_OldPosition.m_X, 50.0f);
  e->StopEmitter();
  EXPECT_FALSE(e->m_IsRunning);
  EXPECT_FLOAT_EQ(e->m_ElaspedTimeLeft, 0.0f);
}

TEST_F(ParticleEmitterTest, ASeededRunRepeatsItself) {
  EmitterPlan plan;
  plan.arc = 180;
  plan.pps = 50;
  plan.stages[0].velMin = 10;
  plan.stages[0].velMax = 90;
  plan.shapeKind = TCircleEmitterShapeType;
  plan.shapeBytes = ParticleBytes().F32(40).F32(0).Vec(0, 0, 0).str();
  auto run = [&] {
    // The seed is set inside the lambda, before the emitter is made, so both runs draw the same
    // sequence from the start.
    RandSeed(99);
    auto e = MakeEmitter(plan);
    e->StartEmitter();
    for (int i = 0; i < 10; ++i) e->Update(16);
    std::vector<float> xs;
    // Reads the whole pool, including slots that are not active, so the two lists have equal
    // length and line up slot by slot.
    for (const auto& p : e->m_Particles) xs.push_back(p->m_Transform.m_Position.m_X);
    return xs;
  };
  EXPECT_EQ(run(), run());
}

// --- stages --------------------------------------------------------------------------------

TEST_F(ParticleEmitterTest, AParticleWhoseLastStageEndsFreesItsSlotForTheNextSpawn) {
  EmitterPlan plan = Plan(1, 1000, 50);
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  e->Update(16);
  ASSERT_EQ(Active(*e), 1);
  // The address is kept to show later that the pool reuses its particle object and does not put a
  // new one in the slot.
  TParticle* slot = e->m_Particles[0].get();
  for (int i = 0; i < 3; ++i) e->Update(16);  // time to live 50 - 16 x 4 < 0
  // Running out of time does not free the slot by itself: at 50 - 64 = -14 ms the particle still
  // counts as active until the next update.
  EXPECT_EQ(Active(*e), 1);
  e->Update(16);  // ends at the start of this update, then the slot is reborn
  EXPECT_EQ(e->m_Particles[0].get(), slot);
  EXPECT_EQ(slot->m_StageIndex, 1);
}

TEST_F(ParticleEmitterTest, StagesMoveValuesToTheirTargetsOrKeepThem) {
  EmitterPlan plan;
  plan.pool = 1;
  plan.pps = 1000;
  // Alpha goes from 1 to 0.5 in 100 ms, a change of -0.05 for each update of 10 ms.
  plan.stages[0].alphaMin = plan.stages[0].alphaMax = 1;
  plan.stages[1].alphaMin = plan.stages[1].alphaMax = 0.5f;
  plan.stages[1].ttlMin = plan.stages[1].ttlMax = 100;
  plan.stages.push_back(StagePlan{});
  plan.stages[2].alphaMin = plan.stages[2].alphaMax = 0;
  // The flag overrides the target of 0 set above. Without it the alpha would be falling from 0.5
  // during stage 2, and the last check would fail.
  plan.stages[2].useExistingAlpha = true;
  plan.stages[2].ttlMin = plan.stages[2].ttlMax = 100;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  e->Update(10);
  TParticle& p = *e->m_Particles[0];
  for (int i = 0; i < 10; ++i) e->Update(10);
  EXPECT_NEAR(p.m_Transform.m_Alpha, 0.5f, 1e-4) << "stage 1 reaches its target";
  for (int i = 0; i < 5; ++i) e->Update(10);
  EXPECT_EQ(p.m_StageIndex, 2);
  EXPECT_NEAR(p.m_Transform.m_Alpha, 0.5f, 1e-4) << "stage 2 keeps the alpha reached";
}

TEST_F(ParticleEmitterTest, AStageOfNoTimeEndsAtTheNextUpdateWithoutChanges) {
  // A rate of change is the distance to the target divided by the stage's time. With a time of 0
  // that division would give infinity or NaN, so the rates must stay 0 although the targets differ
  // from the birth values.
  EmitterPlan plan = Plan(1, 1000, 0);
  plan.stages[1].alphaMin = plan.stages[1].alphaMax = 0;
  plan.stages[1].rotMin = plan.stages[1].rotMax = 90;
  plan.stages.push_back(StagePlan{});
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  e->Update(16);
  TParticle& p = *e->m_Particles[0];
  ASSERT_TRUE(p.m_Active);
  EXPECT_EQ(p.m_AlphaChange, 0.0f);
  EXPECT_EQ(p.m_RotationChange, 0.0f);
  EXPECT_FLOAT_EQ(p.m_Transform.m_Alpha, 1.0f);
  e->Update(16);
  EXPECT_EQ(p.m_StageIndex, 2);
  // A NaN or an infinity that slipped in during the empty stage would stay in the values through
  // later additions, so the check comes after the change of stage.
  EXPECT_TRUE(std::isfinite(p.m_Transform.m_Alpha));
  EXPECT_TRUE(std::isfinite(p.m_Transform.m_Rotation));
}

TEST_F(ParticleEmitterTest, ColoursAlphaAndLightnessStayWithinZeroAndOne) {
  EmitterPlan plan = Plan(4, 1000, 100);
  // The targets lie well outside the range on purpose, so the moving values have to be held at the
  // limit on their way.
  plan.stages[1].alphaMin = plan.stages[1].alphaMax = 3;
  plan.stages[1].lightMin = plan.stages[1].lightMax = -2;
  plan.stages[1].redMin = plan.stages[1].redMax = 4;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  // This runs 96 of the stage's 100 ms. Unlimited, an alpha starting at 1 would be near 1 + 2 x
  // 0.96 = 2.92 by now.
  for (int i = 0; i < 6; ++i) e->Update(16);
  for (const auto& p : e->m_Particles) {
    if (!p->m_Active) continue;
    EXPECT_LE(p->m_Transform.m_Alpha, 1.0f);
    EXPECT_GE(p->m_Transform.m_Lightness, 0.0f);
    EXPECT_LE(p->m_Transform.m_Red, 1.0f);
  }
}

TEST_F(ParticleEmitterTest, RandomStartCellsAndANonLoopingSheetStopsOnItsLastCell) {
  EmitterPlan plan;
  plan.pool = 60;
  plan.pps = 1000;
  plan.frames = 4;
  plan.framesX = 2;
  plan.framesY = 2;
  plan.randomStart = true;
  // A cell lasts 1,000 ms, far longer than the 60 ms run before the first check, so the cells seen
  // there are the ones drawn at birth.
  plan.delayMin = plan.delayMax = 1000;
  plan.stages[1].ttlMin = plan.stages[1].ttlMax = 20000;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  for (int i = 0; i < 6; ++i) e->Update(10);
  std::set<int32_t> cells;
  for (const auto& p : e->m_Particles) {
    if (p->m_Active) cells.insert(p->m_CurrentFrame);
  }
  EXPECT_EQ(cells, (std::set<int32_t>{0, 1, 2, 3}));
  // Pausing keeps any slot that is still free from receiving a new particle on an earlier cell.
  e->PauseEmitter();
  // These 10,000 ms cover ten cell delays, while three steps suffice to get from cell 0 to cell 3.
  // They also stay below the 20,000 ms life, so there are still particles to check.
  for (int i = 0; i < 20; ++i) e->Update(500);
  for (const auto& p : e->m_Particles) {
    if (p->m_Active) {
      EXPECT_EQ(p->m_CurrentFrame, 3);
    }
  }
}

TEST_F(ParticleEmitterTest, A3DEmitterTurnsGravityAndTheBirthVelocityUpsideDown) {
  EmitterPlan plan;
  plan.pool = 1;
  plan.pps = 1000;
  plan.gravY = 1;
  plan.gravity = 100;
  plan.outY = -1;
  plan.stages[0].velMin = plan.stages[0].velMax = 10;
  for (bool attached : {false, true}) {
    SCOPED_TRACE(attached);
    auto e = MakeEmitter(plan);
    // Set before the first birth, because the sign rule also enters the velocity a particle is
    // born with.
    e->m_AttachedTo3DObject = attached;
    e->StartEmitter();
    // One millisecond is exactly one period at 1,000 per second. Gravity adds 100 x 0.001 = 0.1,
    // so -10 becomes -9.9; attached, both signs turn and 10 becomes 9.9.
    e->Update(1);
    TParticle& p = *e->m_Particles[0];
    // Born pointing up (the stored output direction), then 1 ms of gravity.
    EXPECT_NEAR(p.m_Velocity.m_Y, attached ? 9.9f : -9.9f, 1e-4);
    // Taking the difference from here separates the pull of gravity from the birth velocity.
    const float before = p.m_Velocity.m_Y;
    e->Update(100);
    EXPECT_NEAR(p.m_Velocity.m_Y - before, attached ? -10.0f : 10.0f, 1e-3) << "gravity (0, 1, 0) x 100 for 0.1 s";
    EXPECT_FLOAT_EQ(e->UpDirection().m_Y, attached ? 1.0f : -1.0f);
  }
}

TEST_F(ParticleEmitterTest, AnEmitterWithAnEmptyPoolRunsAndFreesCleanly) {
  EmitterPlan plan;
  plan.pool = 0;
  plan.pps = 100;
  auto e = MakeEmitter(plan);
  e->StartEmitter();
  // Ten particles fall due and none finds a slot, so the accumulator reaches its limit in a single
  // update. The emitter is freed at the end of the scope, which covers the other half of the test.
  e->Update(100);
  EXPECT_EQ(e->m_NumActiveParticles, 0);
  EXPECT_FLOAT_EQ(e->m_ElaspedTimeLeft, 500.0f);
}

// --- shapes --------------------------------------------------------------------------------

TEST_F(ParticleEmitterTest, PointLineAndCircleStartPositions) {
  TPointEmitterShape point(TVec3(10, 0, 0));
  TLineEmitterShape line(TVec3(0, 0, 0), TVec3(100, 0, 0), 0);
  TLineEmitterShape thick(TVec3(0, 0, 0), TVec3(100, 0, 0), 5);
  // An inner radius of 0 fills the disc, while equal radii, as in the ring below, leave just the
  // circle line.
  TCircleEmitterShape disc(50, 0);
  TCircleEmitterShape ring(30, 30, TVec3(5, 5, 0));
  const TVec3 scale(2, 3, 1);
  // The ring keeps a reference, so this vector must stay alive for as long as positions are drawn
  // from the ring.
  ring.SetItemScale(scale);
  for (int i = 0; i < 500; ++i) {
    const TVec3 p = point.GetParticlePosition(false, 1);
    ASSERT_TRUE(p.Equals(10, 0, 0, 1e-6f));
    const TVec3 l = line.GetParticlePosition(false, 1);
    ASSERT_EQ(l.m_Y, 0.0f);
    ASSERT_GE(l.m_X, 0.0f);
    ASSERT_LT(l.m_X, 100.0f);
    // With a radius, a point of the segment moved by 5 in some direction.
    const TVec3 t = thick.GetParticlePosition(false, 1);
    ASSERT_LE(std::fabs(t.m_Y), 5.0f + 1e-4f) << t.ToString();
    ASSERT_TRUE(t.m_X >= -5.0f - 1e-4f && t.m_X < 105.0f) << t.ToString();
    // Points beyond an end show that the offset also works along the line; the remaining y part
    // shows that the line was not merely made longer.
    if (t.m_X < 0 || t.m_X > 100) {
      ASSERT_GT(std::fabs(t.m_Y), 0.0f);
    }
    const TVec3 d = disc.GetParticlePosition(false, 1);
    ASSERT_LE(d.GetLength(), 50.0f + 1e-3f);
    // The centre follows the emitter's item scale, held by reference.
    const TVec3 r = ring.GetParticlePosition(false, 1);
    // The scale moves the centre from (5, 5) to (5 x 2, 5 x 3) = (10, 15), but the radius stays
    // 30.
    ASSERT_NEAR(r.GetDistance(TVec3(10, 15, 0)), 30.0f, 1e-3);
  }
}

TEST_F(ParticleEmitterTest, RectanglePositionsNeverFallInsideTheInnerRectangle) {
  TRectangleEmitterShape frame(TVec3(-100, -50, 0), TVec3(100, 50, 0), TVec3(-80, -30, 0), TVec3(80, 30, 0), 0);
  int top = 0, side = 0;
  for (int i = 0; i < 4000; ++i) {
    const TVec3 p = frame.GetParticlePosition(false, 1);
    ASSERT_FALSE(p.m_X > -80 && p.m_X < 80 && p.m_Y > -30 && p.m_Y < 30) << p.ToString();
    ASSERT_TRUE(p.m_X >= -100 && p.m_X <= 100 && p.m_Y >= -50 && p.m_Y <= 50) << p.ToString();
    (std::fabs(p.m_Y) >= 30 ? top : side)++;
  }
  EXPECT_GT(top, 1000);
  // By area the side strips hold 2,400 of the frame's 10,400 square units, which would give them
  // about 923 of 4,000 draws. The bound of 1,000 therefore needs the sides to be chosen more often
  // than an even spread would.
  EXPECT_GT(side, 1000);
}

class ImageShape : public ParticleEmitterTest {
 protected:
  // A w x h sprite in memory, white with the given blue bytes set.
  TSprite& Image(int w, int h, std::vector<std::pair<int, uint8_t>> blues) {
    CreateSprite(sprite);
    ReserveSprite(w, h, sprite);
    for (int i = 0; i < w * h; ++i) sprite.ColorData[3 * i] = sprite.ColorData[3 * i + 1] = sprite.ColorData[3 * i + 2] = 255;
    // The key is a pixel index counted row by row, and blue is the first of a pixel's three bytes.
    // A blue of 0 gives the pixel a weight of 255, and a blue of 255 gives it none.
    for (auto [k, blue] : blues) sprite.ColorData[3 * k] = blue;
    return sprite;
  }
  TSprite sprite;
};

TEST_F(ImageShape, AnAllWhiteImageCannotEmit) {
  TImageEmitterShape shape("", TVec3(0, 0, 0), TVec3(1, 1, 1), 0);
  shape.SetImage(&Image(4, 3, {}), true);
  EXPECT_FALSE(shape.m_canEmit);
  EXPECT_EQ(shape.m_RandomLimit, 0);
  // The tables cover all 4 x 3 pixels even when their weights add up to nothing.
  EXPECT_EQ(shape.m_ArrayLength, 12);
  EXPECT_EQ(sprite.ColorData, nullptr) << "the pixels were freed as asked";
}

TEST_F(ImageShape, ASingleBlackPixelEmitsInsideItsCell) {
  TImageEmitterShape shape("", TVec3(0, 0, 0), TVec3(1, 1, 1), 0);
  EXPECT_TRUE(shape.GetParticlePosition(false, 1).Equals(0, 0, 0, 1e-6f)) << "no data yet";
  // Pixel 6 of a 4 x 3 image: column 2, row 1; cells of 10 x 20 units; centre pixel (1, 1).
  shape.m_Scale.SetVec(10, 20, 1);
  shape.m_Center.SetVec(1, 1, 0);
  shape.SetImage(&Image(4, 3, {{6, 0}}), true);
  ASSERT_TRUE(shape.m_canEmit);
  EXPECT_EQ(shape.m_RandomLimit, 255);
  int inCell = 0;
  for (int i = 0; i < 2000; ++i) {
    const TVec3 p = shape.GetParticlePosition(false, 1);
    // Column 2 less centre 1, times 10, starts the cell at x = 10; row 1 less centre 1, times 20,
    // starts it at y = 0. The position is then drawn within that cell.
    const bool cell = p.m_X >= 10 && p.m_X < 20 && p.m_Y >= 0 && p.m_Y < 20;
    // A target of 0 (one draw in 255) ends the search at the first pixel.
    const bool first = p.m_X >= -10 && p.m_X < 0 && p.m_Y >= -20 && p.m_Y < 0;
    ASSERT_TRUE(cell || first) << p.ToString();
    inCell += cell ? 1 : 0;
    // Attached to a 3-D node the rows run upwards.
    const TVec3 up = shape.GetParticlePosition(true, 1);
    // The same two cells with y negated: row 1 covers -20 to 0 and row 0 covers 0 to 20, with the
    // open and closed ends swapped.
    ASSERT_TRUE((up.m_Y > -20 && up.m_Y <= 0) || (up.m_Y > 0 && up.m_Y <= 20)) << up.ToString();
  }
  // About 2,000 / 255, or 8, draws should land on the first pixel, so this bound leaves wide room.
  EXPECT_GT(inCell, 1900);
  shape.ClearImageData();
  EXPECT_EQ(shape.m_ArrayLength, 0);
  // The flag alone does not say that tables exist: a cleared shape still reports that it can emit,
  // and its positions fall back to the origin.
  EXPECT_TRUE(shape.m_canEmit) << "clearing the tables keeps the flag";
  EXPECT_TRUE(shape.GetParticlePosition(false, 1).Equals(0, 0, 0, 1e-6f));
}

// The running sums are signed 32-bit: a dark image of more than 2^31 / 255 pixels wraps
// them (as the stored tables always did) without leaving the image.
TEST_F(ImageShape, TheWeightsOfAHugeDarkImageWrapTheirSums) {
  // These are 8,441,856 pixels; times 255 that is 2,152,673,280, just above the signed maximum of
  // 2,147,483,647, so the sum wraps to -2,142,294,016.
  const int w = 4096, h = 2061;
  CreateSprite(sprite);
  ASSERT_TRUE(ReserveSprite(w, h, sprite));
  std::fill(sprite.ColorData, sprite.ColorData + 3 * static_cast<size_t>(w) * h, uint8_t{0});
  TImageEmitterShape shape("", TVec3(0, 0, 0), TVec3(1, 1, 1), 0);
  shape.SetImage(&sprite, true);
  EXPECT_EQ(shape.m_ArrayLength, w * h);
  // The expected value is multiplied as unsigned, where wrapping is defined, and converted to
  // signed only at the end.
  EXPECT_EQ(shape.m_RandomLimit, static_cast<int32_t>(static_cast<uint32_t>(w) * h * 255u));
  EXPECT_LT(shape.m_RandomLimit, 0);
  EXPECT_TRUE(shape.m_canEmit);
  for (int i = 0; i < 200; ++i) {
    const TVec3 p = shape.GetParticlePosition(false, 1);
    // With wrapped sums the spread over the pixels is not checked, only that the search ends on a
    // pixel of the image.
    ASSERT_TRUE(p.m_X >= 0 && p.m_X < w && p.m_Y >= 0 && p.m_Y < h) << p.ToString();
  }
}

TEST_F(ParticleEmitterTest, CurveShapesCloneAndFollowTheirCurve) {
  auto bezier = std::make_unique<TBezierFunction>();
  bezier->AddNode(0, 0, 0);
  bezier->AddNode(100, 0, 0);
  // The shape takes over the curve, so the local pointer is empty from here on.
  TBezierEmitterShape twoPoints(std::move(bezier), 0, 90);
  std::unique_ptr<TBaseEmitterShape> copy = twoPoints.Clone();
  ASSERT_NE(copy, nullptr) << "a curve of two points still clones";
  for (int i = 0; i < 200; ++i) {
    // The straight curve turned by 90 degrees runs down the y axis.
    const TVec3 p = copy->GetParticlePosition(false, 1);
    // A quarter turn takes (x, 0) to (0, x), so the curve's range of 0 to 100 reappears in y.
    ASSERT_NEAR(p.m_X, 0.0f, 1e-3);
    ASSERT_GE(p.m_Y, -1e-3f);
    ASSERT_LE(p.m_Y, 100.0f + 1e-3f);
  }
}

TEST(EmitterShapeOutline, CircleSegments) {
  struct Row {
    float radius;
    int32_t segments;
  } rows[] = {{10, 15}, {100, 31}, {1, 0}, {40, 12}};
  // The count does not simply grow with the radius: 40 gives 12 segments where 10 gives 15. A
  // radius of 1 gives 0, a result that cannot be used as a divisor.
  for (const Row& r : rows) EXPECT_EQ(CircleOutlineSegments(r.radius), r.segments) << r.radius;
}

// --- groups --------------------------------------------------------------------------------

class EmitterGroupTest : public ParticleEmitterTest {
 protected:
  void SetUp() override {
    ParticleEmitterTest::SetUp();
    // The global pointer is set for the length of one test. Nodes and groups local to a test body
    // are destroyed before TearDown clears it, so their emitters are still freed while the engine
    // is in place.
    ActiveParticleEngine = &engine;
  }
  void TearDown() override { ActiveParticleEngine = nullptr; }
  TParticleEmitter* Live(const std::string& name) {
    // Ownership leaves the unique_ptr here: the engine just registers the emitter under its name,
    // and the group that receives it frees it.
    TParticleEmitter* e = MakeEmitter(EmitterPlan{}).release();
    e->m_EmitterID = name;
    EXPECT_EQ(engine.AddEmitter(name, e), e);
    return e;
  }
  TParticleEngine engine;
};

TEST_F(EmitterGroupTest, AGroupPlacesItsEmittersInTheNodesTurnedAndScaledFrame) {
  TParticleEmitterGroup group(Live("Fire"), false, false);
  group.m_EmitterPositionOffset.SetVec(10, 0, 0);
  group.m_EmitterRotationOffset = 5;
  // The offset (10, 0) is scaled to (20, 0), turned by 90 degrees to (0, 20) and added to (300,
  // 200), giving (300, 220). The rotation is 90 + 5 = 95.
  group.Update(TVec3(300, 200, 0), TVec3(2, 2, 1), 90, 16);
  const TParticleEmitter& e = *group.GetEmitter(0);
  EXPECT_NEAR(e.m_Position.m_X, 300.0f, 1e-4);
  EXPECT_NEAR(e.m_Position.m_Y, 220.0f, 1e-4);
  EXPECT_TRUE(e.m_ItemScale.Equals(2, 2, 1, 1e-6f));
  EXPECT_FLOAT_EQ(e.m_Rotation, 95.0f);
  // Without inheritance the node's 90 degrees drop out of the emitter's rotation and its own
  // offset of 5 remains.
  group.m_InheritRotationForOutput = false;
  group.Update(TVec3(300, 200, 0), TVec3(2, 2, 1), 90, 16);
  EXPECT_FLOAT_EQ(e.m_Rotation, 5.0f);
  EXPECT_EQ(group.GetEmitter(1), nullptr);
  EXPECT_EQ(group.GetEmitter(-1), nullptr);
}

TEST_F(EmitterGroupTest, ANodeHandsItsGroupsTheWorldPositionOfItsAnchorPoint) {
  TBaseSceneNode node(TVec3(100, 50, 0), nullptr);
  node.Transform()->m_Rotation = 90;
  node.Transform()->m_Scale.SetVec(2, 2, 1);
  TParticleEmitterGroup* group = node.AddParticleEmitter(Live("Node"), TVec3(10, 0, 0), true, true, false);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(node.GetNumParticleEmitterGroups(), 1);
  // The cast selects the overload that takes an emitter. A null emitter yields no group.
  EXPECT_EQ(node.AddParticleEmitter(static_cast<TParticleEmitter*>(nullptr), false, false, false), nullptr);
  TMatrix base;
  TMatrixStack stack{&base};
  // The update works out the node's world transform and hands it to the group, so it has to run
  // before the position is read: (10, 0) becomes (0, 20), and with (100, 50) that is (100, 70).
  node.Update(stack, nullptr, 16);
  const TParticleEmitter& e = *group->GetEmitter(0);
  EXPECT_NEAR(e.m_Position.m_X, 100.0f, 1e-3);
  EXPECT_NEAR(e.m_Position.m_Y, 70.0f, 1e-3);
  node.StartParticleEmitterGroup();
  EXPECT_TRUE(e.m_IsRunning);
  node.StopParticleEmitterGroup(5);  // past the list: nothing
  EXPECT_TRUE(e.m_IsRunning);
  node.StopParticleEmitterGroup(0);
  EXPECT_FALSE(e.m_IsRunning);
}

TEST_F(EmitterGroupTest, ANodeClonesItsGroupsAndEachGroupFreesExactlyItsOwnEmitters) {
  // Held by a plain pointer so that the test can delete the original last and watch the names
  // disappear one at a time.
  auto* node = new TBaseSceneNode(TVec3(0, 0, 0), nullptr);
  node->AddParticleEmitter(Live("Sparks"), false, false, false);
  std::unique_ptr<TBaseSceneNode> first = node->Clone();
  // The second clone asks for the same name as the first. The engine refuses and logs it, but the
  // clone still gets a working emitter that is not registered.
  std::unique_ptr<TBaseSceneNode> second = node->Clone();
  TParticleEmitter* firstCopy = first->GetParticleEmitterGroup(0)->GetEmitter(0);
  TParticleEmitter* secondCopy = second->GetParticleEmitterGroup(0)->GetEmitter(0);
  EXPECT_EQ(firstCopy->m_EmitterID, "Sparks Clone");
  EXPECT_EQ(secondCopy->m_EmitterID, "Sparks Clone");
  EXPECT_EQ(engine.GetEmitter("Sparks Clone"), firstCopy);
  EXPECT_TRUE(log.Has("Error Adding Emitter: Emitter Name \"Sparks Clone\" Already Taken")) << log.Text();

  // The refused clone is freed by its group; the name stays the first copy's.
  second.reset();
  // Removal has to compare the emitter and not just its name; otherwise freeing the refused clone
  // would take the first clone's entry away.
  EXPECT_EQ(engine.GetEmitter("Sparks Clone"), firstCopy);
  first.reset();
  EXPECT_EQ(engine.GetEmitter("Sparks Clone"), nullptr);
  EXPECT_NE(engine.GetEmitter("Sparks"), nullptr);
  delete node;
  EXPECT_EQ(engine.GetEmitter("Sparks"), nullptr);
}

TEST_F(EmitterGroupTest, ANodeClonesABaseEmitterByName) {
  TempDir dir;
  WriteWholeFile(dir / "p.dat", ParticleFile(7, {EmitterPlan{}}));
  // The content root is global, so it is set just for the load and put back before the nodes are
  // used.
  SetContentRoot(dir.path());
  engine.LoadDatFile("p.dat");
  SetContentRoot("");
  TBaseSceneNode node;
  // The first name picks the loaded base emitter, and the copy is registered under the second. The
  // last argument starts it at once.
  TParticleEmitterGroup* group = node.AddParticleEmitter("Spark", "Lamp", nullptr, false, false, true);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetEmitter(0), engine.GetEmitter("Lamp"));
  EXPECT_TRUE(group->GetEmitter(0)->m_IsRunning) << "started";
  EXPECT_EQ(node.AddParticleEmitter("Nothing", "Lamp2", nullptr, false, false, false), nullptr);
  // Clearing the groups also frees their emitters, so the name must be gone from the engine
  // afterwards.
  node.ClearParticleEmitterGroups();
  EXPECT_EQ(node.GetNumParticleEmitterGroups(), 0);
  EXPECT_EQ(engine.GetEmitter("Lamp"), nullptr);
}

}  // namespace
