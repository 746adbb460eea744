// The emitter functions on a small world: item scripts fill and free their item's ten
// emitter slots, and the particle engine (loaded from a particle file written here) holds
// the emitters they make.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api_effects_support.h"
#include "core/level_file.h"
#include "platform/factorials.h"
#include "platform/os/content_path.h"
#include "platform/utilities.h"
#include "scene/particle_file_builder.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "script/api/emitter_api.h"

namespace {

// Fixture for the emitter functions. SetUp writes one particle file with a single base emitter,
// Spark, at 20 particles a second, and builds an engine from it; item 0 is Lamp and item 1 is
// Door, both with empty scripts. The tests compare two records that can drift apart: the names in
// an item's ten slots, read through Slots, and the emitters the engine really holds, read through
// Live.
class ApiEmittersTest : public EffectsScriptFixture {
 protected:
  void SetUp() override {
    EffectsScriptFixture::SetUp();
    InitFactorialArray();
    EmitterPlan spark;
    spark.type = "Spark";
    spark.pps = 20;
    WriteWholeFile(content / "data/particles/fx.dat", ParticleFile(7, {spark}));
    WriteWholeFile(content / "data/particles/ParticleFiles.ini", "[Particle File 0]\r\nFilePath=data\\particles\\fx.dat\r\n");
    // No separate load call follows, so both files and the content root must be in place before
    // the engine is constructed.
    SetContentRoot(content.path());
    particles = std::make_unique<TParticleEngine>(true);
    ActiveParticleEngine = particles.get();
    // Emitters made by scripts are counted per screen set, so the tests need a named one loaded.
    loadedScreenSetFile = "study.level";
    MakeItems({{"Lamp", ""}, {"Door", ""}});
  }
  void TearDown() override {
    // The global is a plain pointer to the engine that the fixture owns, so it is cleared before
    // that engine is destroyed.
    ActiveParticleEngine = nullptr;
    particles.reset();
    loadedScreenSetFile.clear();
    SetContentRoot("");
    EffectsScriptFixture::TearDown();
  }
  // Null when the engine holds no emitter of that name, whatever the slots say.
  TParticleEmitter* Live(const std::string& name) { return particles->GetEmitter(name); }
  // Copies the slots into a vector, so that one comparison covers all ten and a failure prints
  // them all.
  std::vector<std::string> Slots(size_t item) {
    std::vector<std::string> out(Item(item).m_Emitters.begin(), Item(item).m_Emitters.end());
    return out;
  }

  TempDir content;
  std::unique_ptr<TParticleEngine> particles;
};

// Ten empty strings, because a free slot holds an empty name.
const std::vector<std::string> kNone(10);

// Expected slots with the given ones filled: With({{3, "Smoke"}}) is ten strings of which only
// index 3 is set. Indexes must stay below 10, since the access is unchecked.
std::vector<std::string> With(std::vector<std::pair<size_t, std::string>> filled) {
  std::vector<std::string> slots(10);
  for (auto& [slot, name] : filled) slots[slot] = name;
  return slots;
}

// Each call of the family, run in order from the lamp's script, and what it changed.
TEST_F(ApiEmittersTest, EveryCallReachesTheItemsSlotsOrTheEnginesEmitter) {
  // The rows share one emitter and build on each other: Smoke must be created before it is
  // started, and started before its update can yield particles. Moving or dropping a row changes
  // what the later ones find.
  struct Row {
    const char* statements;
    std::function<void()> check;
  };
  // The reference stays valid only while the items are not rebuilt; MakeItems clears the vector it
  // points into.
  const TItemCoreStuff& lamp = Item(0);
  const std::vector<Row> rows = {
      {"CreateEmitter('Smoke', 'Spark', true, false, true, false, 3);",
       [&] {
         EXPECT_EQ(Slots(0), With({{3, "Smoke"}}));
         EXPECT_EQ(lamp.m_NumEmitters, 1);
         EXPECT_TRUE(lamp.m_RenderEmitterAboveItem[3]);
         EXPECT_FALSE(lamp.m_EmitterInheritItemRotation[3]);
         EXPECT_TRUE(lamp.m_EmitterInheritItemScale[3]);
         EXPECT_FALSE(lamp.m_EmitterInheritItemAlpha[3]);
         ASSERT_NE(Live("Smoke"), nullptr);
         EXPECT_FALSE(Live("Smoke")->m_IsRunning) << "made, not started";
       }},
      {"StartEmitter('Smoke');", [&] { EXPECT_TRUE(Live("Smoke")->m_IsRunning && !Live("Smoke")->m_IsPaused); }},
      {"UpdateEmitter('Smoke');", [&] { EXPECT_EQ(Live("Smoke")->m_NumActiveParticles, 5) << "250 ms at 20 a second"; }},
      {"PauseEmitter('Smoke');", [&] { EXPECT_TRUE(Live("Smoke")->m_IsPaused && Live("Smoke")->m_IsRunning); }},
      {"StopEmitter('Smoke');", [&] { EXPECT_FALSE(Live("Smoke")->m_IsRunning); }},
      {"SetRenderEmitterAboveItem('Smoke', false);", [&] { EXPECT_FALSE(lamp.m_RenderEmitterAboveItem[3]); }},
      {"SetEmitterInheritRotation('Smoke', true);", [&] { EXPECT_TRUE(lamp.m_EmitterInheritItemRotation[3]); }},
      {"SetEmitterInheritScale('Smoke', false);", [&] { EXPECT_FALSE(lamp.m_EmitterInheritItemScale[3]); }},
      {"SetEmitterInheritAlpha('Smoke', true);", [&] { EXPECT_TRUE(lamp.m_EmitterInheritItemAlpha[3]); }},
      {"if DoesEmitterExist('Smoke') then Seen1('yes') else Seen1('no');", [&] { EXPECT_EQ(seen.at(0).Params.at(0), "yes"); }},
      {"DeleteEmitter('Smoke');",
       [&] {
         EXPECT_EQ(Slots(0), kNone);
         EXPECT_EQ(lamp.m_NumEmitters, 0);
         EXPECT_EQ(Live("Smoke"), nullptr);
         // Creation gave this flag false and the SetEmitterInheritAlpha row turned it on, so true
         // here is the kept value and not a reset one.
         EXPECT_TRUE(lamp.m_EmitterInheritItemAlpha[3]) << "the slot's flags stay";
       }},
  };
  // In milliseconds. The update row takes its particle count from this, so it is set before the
  // loop.
  FrameElapsedTime = 250.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statements);
    // The returned texts are dropped; the DoesEmitterExist row reads them from seen, which the
    // next Run clears.
    Run(0, row.statements);
    row.check();
  }
  EXPECT_EQ(Run(0, "if DoesEmitterExist('Smoke') then Seen1('yes') else Seen1('no');"), std::vector<std::string>{"no"});
  EXPECT_EQ(Slots(1), kNone) << "the door was never touched";
}

TEST_F(ApiEmittersTest, SlotBookkeepingFollowsTheFirstMatchingSlot) {
  // The same name and index twice: one emitter, one slot.
  Run(0, "CreateEmitter('A', 'Spark', false, false, false, false, 0);\r\n"
         "CreateEmitter('A', 'Spark', false, false, false, false, 0);");
  EXPECT_EQ(Item(0).m_NumEmitters, 1);
  EXPECT_NE(Live("A"), nullptr);
  EXPECT_EQ(particles->GetNumActiveParticles(), 0);
  // A new name into the occupied slot: the old emitter lives on, untied.
  Run(0, "CreateEmitter('B', 'Spark', false, false, false, false, 0);");
  EXPECT_EQ(Slots(0), With({{0, "B"}}));
  EXPECT_NE(Live("A"), nullptr);
  EXPECT_NE(Live("B"), nullptr);
  // Slots 0 and 5, then the one of slot 0 deleted.
  Run(0, "CreateEmitter('C', 'Spark', false, false, false, false, 5);");
  // B and C count one each. Putting B over A did not raise the count, or this would be 3.
  EXPECT_EQ(Item(0).m_NumEmitters, 2);
  Run(0, "DeleteEmitter('B');");
  EXPECT_EQ(Item(0).m_NumEmitters, 1);
  EXPECT_EQ(Slots(0), With({{5, "C"}}));
  // A name in two slots: the lower slot is freed, the engine's emitter is gone.
  Run(0, "CreateEmitter('C', 'Spark', false, false, false, false, 2);");
  EXPECT_EQ(Slots(0), With({{2, "C"}, {5, "C"}}));
  Run(0, "DeleteEmitter('C');");
  // Slot 5 still names C although the engine no longer has it: a filled slot does not prove a live
  // emitter.
  EXPECT_EQ(Slots(0), With({{5, "C"}}));
  EXPECT_EQ(Live("C"), nullptr);
  // A name no slot holds: the engine's emitter goes all the same.
  Run(1, "DeleteEmitter('A');");
  // A lost its slot to B earlier, and the door never had it in a slot, so only the engine's own
  // lookup by name can have found it.
  EXPECT_EQ(Live("A"), nullptr);
  // The setters change the current item's slots only.
  Run(1, "CreateEmitter('D', 'Spark', false, false, false, false, 5);");
  // Run as the door, whose slot 5 holds D while the lamp's slot 5 holds C. Using the index of the
  // lamp's slot on the door would show in the last check below.
  Run(1, "SetRenderEmitterAboveItem('C', true); SetEmitterInheritAlpha('C', true);");
  EXPECT_FALSE(Item(0).m_RenderEmitterAboveItem[5]);
  EXPECT_FALSE(Item(0).m_EmitterInheritItemAlpha[5]);
  EXPECT_FALSE(Item(1).m_RenderEmitterAboveItem[5]);
}

TEST_F(ApiEmittersTest, RefusedCreatesStillFillTheSlotAndBadIndexesChangeNothing) {
  Run(0, "CreateEmitter('Fog', 'NoSuchType', true, true, true, true, 4);");
  EXPECT_EQ(Slots(0), With({{4, "Fog"}}));
  EXPECT_EQ(Item(0).m_NumEmitters, 1);
  // An unknown base type fails in the engine only: the slot and the count above have already taken
  // the name.
  EXPECT_EQ(Live("Fog"), nullptr);
  EXPECT_EQ(LogLines("Error Adding Emitter: Base Emitter \"NoSuchType\" Does Not Exist").size(), 1u);
  // One past the last slot, one before the first, and the largest int32. Here the engine gets no
  // emitter either, unlike a bad type, which still fills the slot.
  for (const char* index : {"10", "-1", "2147483647"}) {
    SCOPED_TRACE(index);
    Run(0, std::string("CreateEmitter('Wild', 'Spark', true, true, true, true, ") + index + ");");
    EXPECT_EQ(Slots(0), With({{4, "Fog"}}));
    EXPECT_EQ(Live("Wild"), nullptr);
  }
  // No current item: nothing is made.
  Run(7, "CreateEmitter('Stray', 'Spark', true, true, true, true, 0);");
  // The world has only items 0 and 1, so index 7 lies past the end.
  EXPECT_EQ(Live("Stray"), nullptr);
}

TEST_F(ApiEmittersTest, NamesCompareWithLetterCase) {
  Run(0, "CreateEmitter('Smoke', 'Spark', false, false, false, false, 0);");
  const std::vector<std::string> got = Run(0,
      "StartEmitter('SMOKE');\r\n"
      "SetRenderEmitterAboveItem('smoke', true);\r\n"
      "if DoesEmitterExist('smoke') then Seen1('found') else Seen1('none');\r\n"
      "DeleteEmitter('SMOKE');\r\n"
      "if DoesEmitterExist('Smoke') then Seen1('kept') else Seen1('gone');");
  // The first text shows that the lookup misses on case, the second that the delete before it
  // missed too.
  EXPECT_EQ(got, (std::vector<std::string>{"none", "kept"}));
  ASSERT_NE(Live("Smoke"), nullptr);
  EXPECT_FALSE(Live("Smoke")->m_IsRunning);
  EXPECT_FALSE(Item(0).m_RenderEmitterAboveItem[0]);
  EXPECT_EQ(Slots(0), With({{0, "Smoke"}}));
}

TEST_F(ApiEmittersTest, AScreenSetHoldsAtMost64EmittersMadeByScripts) {
  // Each new name into slot 0 leaves the previous emitter alive: the one road by which a
  // script could fill the engine.
  Run(0, "for I := 0 to 69 do CreateEmitter('E' + IntToStr(I), 'Spark', false, false, false, false, 0);",
      "var I: Integer;\r\n");
  // Of the 70 creates, E0 to E63 are the 64 that fit; E64 to E69 are refused, which gives the six
  // log lines expected below.
  EXPECT_NE(Live("E63"), nullptr);
  EXPECT_EQ(Live("E64"), nullptr);
  EXPECT_EQ(Live("E69"), nullptr);
  EXPECT_EQ(Slots(0), With({{0, "E69"}})) << "a refused create still fills the slot";
  EXPECT_EQ(LogLines("64 emitters made by scripts live already in this screen set").size(), 6u);
  // Freeing one makes room for one.
  Run(0, "DeleteEmitter('E0'); CreateEmitter('Again', 'Spark', false, false, false, false, 1);"
         "CreateEmitter('Refused', 'Spark', false, false, false, false, 2);");
  // E0 is in no slot by now, yet deleting it brings the live count from 64 to 63. Again takes it
  // back to 64, and the next create is refused.
  EXPECT_NE(Live("Again"), nullptr);
  EXPECT_EQ(Live("Refused"), nullptr);
  // Another screen set counts its own.
  loadedScreenSetFile = "garden.level";
  Run(1, "CreateEmitter('Garden', 'Spark', false, false, false, false, 0);");
  // The 64 emitters of the first screen set were not removed from the engine, so the limit does
  // not go by the engine's total.
  EXPECT_NE(Live("Garden"), nullptr);
}

}  // namespace
