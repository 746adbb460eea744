// Items flying to the toolbar: where a flight aims, how the row makes room, re-aiming,
// arrival into the strip, the trail that frees the flight, merged copies, freed items
// and the tutorial's cue. The animation engine is stepped in fixed frames.
#include <gtest/gtest.h>

#include "scene/animation/path_anims.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "scene/particle_file_builder.h"
#include "strip_fixture.h"

namespace {

// Adds a flight manager and a particle engine to the strip fixture, with one trail template and a
// recorder for item paths. The code under test reaches both through the globals
// ActiveItemAnimationManager and ActiveParticleEngine, so a test that replaces either object must
// set its global again. The expected positions follow from the strip: slot 0 shows at x 415, y
// 738, and each further slot 56 to the right.
class FlightTest : public StripTest {
 protected:
  void SetUp() override {
    StripTest::SetUp();
    // The template has to be on disk, under the type name that flights ask for, before the engine
    // loads it; without it a flight gets no emitter.
    EmitterPlan trail;
    trail.type = "flyingItemTrail";
    trail.pps = 20;
    trail.stages = {StagePlan{}, StagePlan{}};  // each particle lives a second or two
    WriteWholeFile(dir_ / "data/particles/trail.dat", ParticleFile(7, {trail}));
    particles_ = std::make_unique<TParticleEngine>();
    particles_->LoadDatFile("data\\particles\\trail.dat");
    ActiveParticleEngine = particles_.get();
    flights_ = std::make_unique<TItemFoundAnimManager>(&layer_);
    ActiveItemAnimationManager = flights_.get();
    // Keeps each path request as text, such as "TUTORIAL_MANAGER on LockUIBar", so that a test can
    // compare the whole list.
    UIBarHooks.SetItemPath = [this](const std::string& item, const std::string& path) {
      calls_.push_back(item + " on " + path);
    };
  }
  // The order matters: freeing an item also ends its flight and trail, so the inventory is emptied
  // while the flight manager and the engine still exist. The flight manager goes before the engine
  // that runs its trails, and the globals are cleared before the engine is destroyed.
  void TearDown() override {
    inventory_.ClearInventory();
    flights_.reset();
    ActiveItemAnimationManager = nullptr;
    ActiveParticleEngine = nullptr;
    particles_.reset();
    StripTest::TearDown();
  }
  // A new item of the name, given and flown from (500, 300).
  TInventoryItem* Find(const std::string& name) {
    TInventoryItem* item = GiveItem(inventory_, name);
    flights_->AddInventoryItemAnimation(item, 500, 300, false);
    return item;
  }
  // Flights are numbered in the order they started. An arrived flight is no longer in this list,
  // so the index fits only those still travelling.
  TInventoryItemFoundAnimation* Flight(size_t i) const { return flights_->AnimatingItems().at(i); }
  float AimX(size_t i) const { return Flight(i)->m_LinePathAnim->m_Destination.m_X; }
  // Counts scene nodes instead of list entries, so 0 shows that the flights have really left the
  // scene.
  size_t FlightNodes() const { return flights_->m_ItemFoundRoot->Children().size(); }

  std::unique_ptr<TParticleEngine> particles_;
};

// Nine items fill the window, so a tenth scrolls the row by one. Its slot 9 would show at 415 +
// 504 = 919; less the 56 of the scroll, the aim is 863.
TEST_F(FlightTest, ANewItemWithAFullWindowPagesOneSlotAndFliesToTheLastPlace) {
  Fill(9);
  TInventoryItem* item = Find("TOOL_New");
  EXPECT_EQ(Strip().LeftMostItemIndex(), 1);
  EXPECT_FLOAT_EQ(AimX(0), 415.0f + 56 * 9 - 56);
  EXPECT_FLOAT_EQ(Flight(0)->m_LinePathAnim->m_Destination.m_Y, 738.0f);
  EXPECT_EQ(item->IconImage()->GetParent(), Flight(0)) << "the icon flies with the flight";
  EXPECT_FLOAT_EQ(Flight(0)->m_LinePathAnim->m_PixelsPerSec, 800.0f);
  // About 0.71 s for the 569 units from (500, 300).
  RunUntil(650);
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 1) << "still on its way";
  RunUntil(800);
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 0);
  EXPECT_EQ(SlotNames().back(), "TOOL_New");
  EXPECT_EQ(item->IconImage()->GetParent(), SlotOf("TOOL_New")) << "the strip took the icon over";
  EXPECT_FLOAT_EQ(RowX(), -56.0f);
  // The trail emits no more and dies out; then the flight is freed.
  ASSERT_EQ(flights_->ItemsWaitingForEmitter().size(), 1u);
  EXPECT_TRUE(flights_->ItemsWaitingForEmitter()[0]->m_particleEmitter->m_IsPaused) << "emits no more";
  // Arrival at about 711 ms plus a particle life of at most two seconds ends near 2711, so by 3000
  // the trail is dead.
  RunUntil(3000);
  EXPECT_TRUE(flights_->ItemsWaitingForEmitter().empty());
  EXPECT_EQ(FlightNodes(), 0u);
  EXPECT_EQ(particles_->GetEmitter("TOOL_New Item Trail 0"), nullptr) << "the trail went with the flight";
}

// The second item scrolls the row once more while the first is still in the air. The first
// flight's aim must move by the same 56, from 863 to 807, or both would land on one place.
TEST_F(FlightTest, ASecondQuickItemReAimsTheFirstOneSlotLeft) {
  Fill(9);
  Find("TOOL_A");
  Find("TOOL_B");
  EXPECT_EQ(Strip().LeftMostItemIndex(), 2);
  EXPECT_FLOAT_EQ(AimX(1), 863.0f);
  EXPECT_FLOAT_EQ(AimX(0), 863.0f - 56);
  RunUntil(1500);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8", "TOOL_A",
                                                   "TOOL_B"}));
  // Where they landed is where their slots show once the row has scrolled.
  EXPECT_FLOAT_EQ(SlotOf("TOOL_A")->Transform()->m_Position.m_X + RowX(), 807.0f);
  // TOOL_B is slot 10 in a row scrolled by two: 415 + 560 - 112 = 863.
  EXPECT_FLOAT_EQ(SlotOf("TOOL_B")->Transform()->m_Position.m_X + RowX(), 863.0f);
}

// Slots 0 to 2 are taken, so the aims are 583 and 639. The second one has to count the item that
// is still flying.
TEST_F(FlightTest, FlightsWithRoomInTheWindowAimAtTheNextFreeSlots) {
  Fill(3);
  Find("TOOL_A");
  Find("TOOL_B");
  EXPECT_EQ(Strip().LeftMostItemIndex(), 0) << "nothing to page";
  EXPECT_FLOAT_EQ(AimX(0), 415.0f + 56 * 3);
  EXPECT_FLOAT_EQ(AimX(1), 415.0f + 56 * 4);
}

TEST_F(FlightTest, AMergedCopyFliesToItsSlotAddsNoSlotAndIsFreedWithItsFlight) {
  Fill(2);
  TInventoryItem* held = Slotted("TOOL_Key");
  auto copy = std::make_unique<TInventoryItem>("TOOL_Key");
  // AddItem answers true for a stacked copy and leaves it with the caller. The raw pointer names
  // the copy for the flight, whoever owns it.
  TInventoryItem* flying = copy.get();
  ASSERT_TRUE(inventory_.AddItem(copy)) << "stacked";
  flights_->AddInventoryItemAnimation(flying, 100, 100, true);
  EXPECT_FLOAT_EQ(AimX(0), 415.0f + 56 * 2) << "to the slot of its name";
  // Ownership passes to the flight manager, so the copy outlives this scope and dies with its
  // flight.
  EXPECT_TRUE(flights_->TakeOverItem(copy));
  EXPECT_EQ(copy, nullptr);
  RunUntil(1000);  // 768 units from (100, 100) to (527, 738)
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "TOOL_Key"}));
  EXPECT_EQ(held->NumItems(), 2);
  EXPECT_TRUE(SlotOf("TOOL_Key")->m_ItemCount->Transform()->m_Visible) << "the new total shows";
  ASSERT_EQ(flights_->ItemsWaitingForEmitter().size(), 1u);
  EXPECT_FALSE(flights_->ItemsWaitingForEmitter()[0]->InventoryItem()->IconImage()->Transform()->m_Visible)
      << "the copy's icon hides on arrival";
  RunUntil(4000);
  EXPECT_EQ(FlightNodes(), 0u) << "the flight and its copy are gone (the sanitiser build checks the copy)";
  EXPECT_EQ(held->IconImage()->GetParent(), SlotOf("TOOL_Key"));
}

TEST_F(FlightTest, AFreedItemsFlightDisappearsWithItsTrail) {
  Fill(2);
  TInventoryItem* item = Find("TOOL_Gone");
  Find("TOOL_Stays");
  ASSERT_NE(particles_->GetEmitter("TOOL_Gone Item Trail 0"), nullptr);
  // The flight points at the item, so it must go at once, trail included, and not wait for
  // arrival.
  inventory_.RemoveItem(item, true);
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 1);
  EXPECT_EQ(flights_->GetAnimatingItem("TOOL_Gone"), nullptr);
  EXPECT_EQ(particles_->GetEmitter("TOOL_Gone Item Trail 0"), nullptr);
  RunUntil(1500);
  EXPECT_EQ(SlotNames(), (std::vector<std::string>{"I0", "I1", "TOOL_Stays"}));
}

// The freed copy has the same name as the flying item. Its end must therefore be matched to a
// flight by object and not by name, or the held item would lose its flight.
TEST_F(FlightTest, AMergedCopyFreedWithoutAFlightLeavesTheHeldItemsFlight) {
  TInventoryItem* item = Find("TOOL_Key");
  {
    auto copy = std::make_unique<TInventoryItem>("TOOL_Key");
    ASSERT_TRUE(inventory_.AddItem(copy));
  }  // freed here, as the world's inventory helper does without a flight
  EXPECT_TRUE(flights_->IsItemAnimating(item));
  RunUntil(1500);
  EXPECT_EQ(SlotNames(), std::vector<std::string>{"TOOL_Key"});
}

// The names are compared with case, as the lower-case stone shows.
TEST_F(FlightTest, OnlyTheTutorialsThreeItemsCueTheLockOnArrival) {
  for (const auto& [name, cue] : std::vector<std::pair<std::string, bool>>{{"TOOL_U1LargeStone", true},
                                                                          {"TOOL_U1SketchRope", true},
                                                                          {"TOOL_CDMusicNote", true},
                                                                          {"TOOL_u1largestone", false},
                                                                          {"TOOL_Quill", false}}) {
    calls_.clear();
    Find(name);
    EXPECT_TRUE(calls_.empty()) << "not before arrival";
    // Counted from now_ because the clock runs on through the loop, as does the strip, which gains
    // a slot each round.
    RunUntil(now_ + 1500);
    EXPECT_EQ(calls_, cue ? std::vector<std::string>{"TUTORIAL_MANAGER on LockUIBar"} : std::vector<std::string>{})
        << name;
  }
}

TEST_F(FlightTest, TrailsTakeTheFirstFreeNumberOfTheirItemsName) {
  Find("TOOL_Key");
  auto second = std::make_unique<TInventoryItem>("TOOL_Key");
  flights_->AddInventoryItemAnimation(second.get(), 0, 0, false);
  EXPECT_EQ(Flight(0)->m_particleEmitter, particles_->GetEmitter("TOOL_Key Item Trail 0"));
  EXPECT_EQ(Flight(1)->m_particleEmitter, particles_->GetEmitter("TOOL_Key Item Trail 1"));
  EXPECT_TRUE(Flight(0)->m_particleEmitter->m_IsRunning);
  // Freeing the second item ends its flight too, so Flight(1) is not valid after this.
  second.reset();
  EXPECT_EQ(flights_->GetNumItemsAnimating(), 1);
}

TEST_F(FlightTest, WithoutTheTrailTemplateAFlightIsFreedOnArrival) {
  // Cleared first, so the global never points at the old engine while the assignment destroys it.
  ActiveParticleEngine = nullptr;
  particles_ = std::make_unique<TParticleEngine>();  // no templates at all
  ActiveParticleEngine = particles_.get();
  TInventoryItem* item = Find("TOOL_Bare");
  EXPECT_EQ(Flight(0)->m_particleEmitter, nullptr);
  RunUntil(1500);
  EXPECT_EQ(FlightNodes(), 0u);
  // With no emitter there is nothing to wait for, so the flight skips the waiting list.
  EXPECT_TRUE(flights_->ItemsWaitingForEmitter().empty());
  EXPECT_EQ(item->IconImage()->GetParent(), SlotOf("TOOL_Bare"));
  const std::string log = ReadWholeFile(Logger->LogFileName());
  EXPECT_NE(log.find("\"flyingItemTrail\" Does Not Exist"), std::string::npos) << log;
}

TEST_F(FlightTest, AnItemOnlyCountsAsAnimatingWhileItTravels) {
  TInventoryItem* item = Find("TOOL_Key");
  TInventoryItem* other = GiveItem(inventory_, "TOOL_Other");
  EXPECT_TRUE(flights_->IsItemAnimating(item));
  EXPECT_FALSE(flights_->IsItemAnimating(other));
  EXPECT_FALSE(flights_->IsItemAnimating(nullptr));
  RunUntil(700);  // 446 units from (500, 300) to (415, 738)
  EXPECT_FALSE(flights_->IsItemAnimating(item)) << "arrived, only waiting for its trail";
  ASSERT_EQ(flights_->ItemsWaitingForEmitter().size(), 1u);
  // The lookup by name also covers flights that wait for their trail, unlike IsItemAnimating.
  EXPECT_EQ(flights_->GetAnimatingItem("TOOL_Key"), flights_->ItemsWaitingForEmitter()[0]);
}

}  // namespace
