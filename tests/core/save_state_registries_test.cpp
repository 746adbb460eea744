#include "core/save_state_registries.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "core/profile_engine.h"
#include "core/records/library_book_records.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/hash_map.h"
#include "platform/os/content_path.h"
#include "services/achievements.h"
#include "services/tasks.h"
#include "stored_bytes.h"
#include "test_support.h"

namespace {

class SaveStateRegistriesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }

  template <class Registry>
  std::string Encode(const Registry& registry) {
    return WrittenBytes(dir_, [&](int32_t handle, int32_t& position) { registry.Encode(handle, position); });
  }
  // Decodes the bytes into the registry; the position reached.
  template <class Registry>
  int32_t Decode(Registry& registry, const std::string& bytes) {
    return ReadBytes(dir_, bytes, [&](int32_t handle, int32_t& position) { registry.Decode(handle, position); });
  }

  TempDir dir_;
};

const std::vector<int32_t> kKindsWithoutRecord = {ECardGame, EAlcoveNote, ETFFoyerNoteVignette, EDozidaziRoomFish,
                                                  ERailTest};

// A fresh base record: not completed, sparkle on, no charge, 60000 ms to full, not
// charging.
const std::string kFreshBase = std::string("\x00\x01\x00\x00\x00\x00\x00\x60\x6A\x47\x00", 11);

bool HasRecord(int32_t kind) {
  for (int32_t none : kKindsWithoutRecord) {
    if (kind == none) return false;
  }
  return true;
}

// "00 01 6A" -> the three bytes.
std::string HexToBytes(const std::string& text) {
  std::string bytes;
  for (size_t at = 0; at + 1 < text.size(); at += 3) bytes += static_cast<char>(std::stoi(text.substr(at, 2), nullptr, 16));
  return bytes;
}

TEST_F(SaveStateRegistriesTest, NewVignetteSectionIsFiftyNineTaggedRecordsThenTheEndMark) {
  TVignetteSaveStateManager registry;
  std::vector<StoredField> fields;
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind) {
    if (!HasRecord(kind)) continue;
    fields.push_back({"tag " + std::to_string(kind), LE32(kind)});
    fields.push_back({"base " + std::to_string(kind), kFreshBase});
    // The close-ups whose records add flags of their own: one zero byte each.
    const std::map<int32_t, size_t> ownFlags = {{EScarfVignette, 1}, {ELionMouth, 2}, {EU2DragonCarving, 1},
                                                {EFanSchematic, 2}, {ETFRabbinet, 3}, {ETFBridge, 1},
                                                {EU1Popup, 9},
                                                {EFrankJournal, 1}, {ELionEye, 3}, {ETFSketches, 3}, {EBellVignette, 4},
                                                {EKite, 19}, {ECRFallBook, 4}, {ECRSpringBook, 5}, {ECRWinterBook, 3},
                                                {ECRSummerBook, 4},
                                                {EBlueChild, 3}, {EOrangeChild, 2}, {EGreenChild, 3}, {ERedChild, 3},
                                                {EWCSundial, 7}, {EEFBoat, 2},
                                                {ELKeySketch, 1},
                                                {ESIChest, 2}, {ETheaterCartDrawerVignette, 5},
                                                {ECRAttic, 2}, {EPirateCardNote, 1}, {ELNet, 2}, {EBeaconGate, 1},
                                                {ESign, 1}};

    if (ownFlags.count(kind) != 0) fields.push_back({"own flags " + std::to_string(kind), std::string(ownFlags.at(kind), '\0')});
    // The underground puzzles: the pedestals' heights 4, 3, 4, the sockets (empty, disc 0,
    // empty) and five clear flags; the lock's combination 5, -10, 3, -6; the crest's four
    // clear flags.
    const std::map<int32_t, std::string> ownFields = {
        {EPedestalPanic, LE32(4) + LE32(3) + LE32(4) + std::string("\xFF\x00\xFF", 3) + std::string(5, '\0')},
        {EComboLock, LE32(5) + LE32(-10) + LE32(3) + LE32(-6)},
        {EPieWhole, std::string(4, '\0')},
        // The hex aim: the tiles' places 0, 2, 4, 1, 6, 5, 3, then the 7 x 7 links.
        {EHexAim, HexToBytes("00 02 04 01 06 05 03 "
                             "00 01 00 01 00 00 01 01 00 01 00 00 00 01 00 01 00 00 00 01 01 01 00 00 00 01 00 01 "
                             "00 00 00 01 00 01 01 00 00 01 00 01 00 01 01 01 01 01 01 01 00 ")},
        {EFirstBeacon, HexToBytes("00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 00 00 70 C2 00 00 00 00 00 00 70 42 00 00 F0 42 00 00 34 43 00 00 F0 C2")},
        {EMusicStaff, HexToBytes("01 00 00 00 FF FF FF FF FF FF FF FF 01 00 00 00 FF FF FF FF FF FF FF FF 03 00 00 00 FF FF FF FF 02 00 00 00 01 00 00 00 FF FF FF FF 04 00 00 00 FF FF FF FF 02 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF 01 00 00 00 01 00 00 00 01 00 00 00 04 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 02 00 00 00 04 00 00 00 02 00 00 00 03 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")},
        // The frog pond: eight pairs (frog empty, fly circling), then won, turn and dyes.
        {EFrogs, HexToBytes("00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 01 00 00 00 00 00 00 00 00")},
        // The scroll game: no word spelt, not closed after a win.
        {ELBScrolls, HexToBytes("00 00 00 00 00")}};
    if (ownFields.count(kind) != 0) fields.push_back({"own fields " + std::to_string(kind), ownFields.at(kind)});
    // The glyph books: empty names, then the griffin book's answers picked at creation.
    if (kind == ELDGriffinBook) {
      fields.push_back({"griffin names", std::string(6 * 256, '\0')});
      std::string answers;
      for (int32_t slot = 0; slot < 6; ++slot)
        answers += LE32(static_cast<TLDGriffinBookSaveState*>(registry.GetSaveState(kind))->GetIndexAnswers(slot));
      fields.push_back({"griffin answers", answers});
    }
    if (kind == ELDDragonBook) fields.push_back({"dragon names and finished", std::string(4 * 256 + 1, '\0')});
    // The librarian's records hold more than flags (their bytes are the record table's
    // matter): here only their place and length in the section.
    const std::map<int32_t, size_t> wholeFields = {{ELLibrarianEye, 61}, {ELLibrarianDesk, 364}, {ELChalkboard, 16},
                                                  {ECelloPuzzle, 123}, {EStainedGlassWindow, 829},
                                                  {ELBPopup, 22}};
    if (wholeFields.count(kind) != 0) {
      const std::string whole = Encode(*registry.GetSaveState(kind));
      ASSERT_EQ(whole.size(), 11 + wholeFields.at(kind)) << kind;
      fields.push_back({"own fields " + std::to_string(kind), whole.substr(11)});
    }
  }
  fields.push_back({"end mark", LE32(64)});
  ASSERT_EQ(fields.size(), 59u * 2 + 30 + 8 + 3 + 6 + 1);
  ExpectFields(Encode(registry), fields);
}

TEST_F(SaveStateRegistriesTest, RecordClassesSitAtTheirKinds) {
  TVignetteSaveStateManager registry;
  // The exceptions to the naming rule, and two by the rule.
  EXPECT_NE(dynamic_cast<TScarfSaveState*>(registry.GetSaveState(EScarfVignette)), nullptr);
  EXPECT_NE(dynamic_cast<TKBKiteSaveState*>(registry.GetSaveState(EKite)), nullptr);
  EXPECT_NE(dynamic_cast<TPirateCardNoteVignetteSaveState*>(registry.GetSaveState(EPirateCardNote)), nullptr);
  EXPECT_NE(dynamic_cast<TFrogSaveState*>(registry.GetSaveState(EFrogs)), nullptr);
  EXPECT_NE(dynamic_cast<TWindowPuzzleSaveState*>(registry.GetSaveState(EStainedGlassWindow)), nullptr);
  EXPECT_NE(dynamic_cast<TBellVignetteSaveState*>(registry.GetSaveState(EBellVignette)), nullptr);
  EXPECT_NE(dynamic_cast<TLBookcaseNote2SaveState*>(registry.GetSaveState(ELBookcaseNote2)), nullptr);
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind) {
    EXPECT_EQ(registry.GetSaveState(kind) != nullptr, HasRecord(kind)) << kind;
  }
  TLevelSceneGraphSaveStateManager levels;
  EXPECT_NE(dynamic_cast<TDozidazisRoomLevelSaveState*>(levels.GetSaveState(EDozidaziRoom)), nullptr);
  EXPECT_NE(dynamic_cast<TWCSunMoonDoorLevelSaveState*>(levels.GetSaveState(EWindmillCitySunMoonDoor)), nullptr);
  EXPECT_NE(dynamic_cast<TCellDoorSaveState*>(levels.GetSaveState(ECellDoor)), nullptr);
}

TEST_F(SaveStateRegistriesTest, QueriesOfKindsWithoutARecordAnswerFalse) {
  TVignetteSaveStateManager registry;
  for (int32_t kind : {static_cast<int32_t>(ENoVignette), static_cast<int32_t>(ECardGame),
                       static_cast<int32_t>(ERailTest), -1, 65}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(registry.GetSaveState(kind), nullptr);
    EXPECT_FALSE(registry.GetIsComplete(kind));
    EXPECT_FALSE(registry.GetShowSparkle(kind));
  }
  EXPECT_FALSE(registry.GetIsComplete(ESign));
  EXPECT_TRUE(registry.GetShowSparkle(ESign));
  registry.GetSaveState(ESign)->SetCompleted(true);
  EXPECT_TRUE(registry.GetIsComplete(ESign));
  EXPECT_FALSE(registry.GetShowSparkle(ESign));
}

TEST_F(SaveStateRegistriesTest, VignetteRecordsReadBackWhatTheyWrote) {
  TVignetteSaveStateManager saved;
  saved.GetSaveState(EBellVignette)->SetCompleted(true);
  saved.GetSaveState(ELBookcaseNote2)->SetCompleted(true);
  saved.GetSaveState(EFrogs)->m_ShowSparkle = false;
  const std::string bytes = Encode(saved);
  TVignetteSaveStateManager loaded;
  EXPECT_EQ(Decode(loaded, bytes), static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(loaded.GetIsComplete(EBellVignette));
  EXPECT_TRUE(loaded.GetIsComplete(ELBookcaseNote2));
  EXPECT_FALSE(loaded.GetIsComplete(EFrogs));
  EXPECT_FALSE(loaded.GetShowSparkle(EFrogs));
  EXPECT_EQ(Encode(loaded), bytes);
  // A section of fewer records than the registry holds leaves the rest as new.
  TVignetteSaveStateManager partial;
  EXPECT_EQ(Decode(partial, LE32(ESign) + Byte(1) + Byte(0) + kFreshBase.substr(2) + Byte(0) + LE32(64)), 20);
  EXPECT_TRUE(partial.GetIsComplete(ESign));
  EXPECT_FALSE(partial.GetIsComplete(EBellVignette));
}

TEST_F(SaveStateRegistriesTest, TheSkipStateIsNineBytesAfterTheTwoFlags) {
  TVignetteBaseSaveState fresh;
  EXPECT_EQ(Encode(fresh), kFreshBase);
  ASSERT_NE(fresh.SkipTimerSaveState(), nullptr);
  EXPECT_EQ(fresh.SkipTimerSaveState()->CurrSkipTime(), 0.0f);
  EXPECT_EQ(fresh.SkipTimerSaveState()->MaxSkipTime(), 60000.0f);
  EXPECT_FALSE(fresh.SkipTimerSaveState()->SkipActive());
  // The skip state alone, as levels embed it.
  EXPECT_EQ(Encode(*fresh.SkipTimerSaveState()), kFreshBase.substr(2));

  TVignetteBaseSaveState saved;
  saved.SetCompleted(true);
  saved.m_SkipTimerSaveState->m_currSkipTime = 1234.5f;
  saved.m_SkipTimerSaveState->m_maxSkipTime = 100.0f;
  saved.m_SkipTimerSaveState->m_skipActive = true;
  const std::string bytes = Encode(saved);
  ASSERT_EQ(bytes.size(), 11u);
  TVignetteBaseSaveState loaded;
  EXPECT_EQ(Decode(loaded, bytes), 11);
  EXPECT_TRUE(loaded.Completed());
  EXPECT_FALSE(loaded.ShowSparkle());
  EXPECT_EQ(loaded.SkipTimerSaveState()->CurrSkipTime(), 1234.5f);
  EXPECT_EQ(loaded.SkipTimerSaveState()->MaxSkipTime(), 100.0f);
  EXPECT_TRUE(loaded.SkipTimerSaveState()->SkipActive());
  loaded.SetCompleted(false);
  EXPECT_TRUE(loaded.ShowSparkle());
}

TEST_F(SaveStateRegistriesTest, ARecordCutShortFailsTheRead) {
  // Every cut of a record inside the section runs into the end of the file, as the
  // registry reports a short file.
  for (size_t keep : {2u, 6u, 10u}) {
    SCOPED_TRACE(keep);
    TVignetteSaveStateManager registry;
    try {
      Decode(registry, LE32(EBellVignette) + kFreshBase.substr(0, keep));
      FAIL() << "expected the read error";
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), "Error reading out of EOF");
    }
  }
}

TEST_F(SaveStateRegistriesTest, AKindWithoutARecordFailsTheReadBeforeItIsUsed) {
  for (int32_t kind : {static_cast<int32_t>(ECardGame), static_cast<int32_t>(EDozidaziRoomFish), -1, 65,
                       INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(kind);
    TVignetteSaveStateManager registry;
    EXPECT_THROW(Decode(registry, LE32(EKite) + kFreshBase + std::string(19, '\0') + LE32(kind) + kFreshBase + LE32(64)),
                 EBinaryFormatRefused);
  }
  // No end mark: the read runs into the end of the file.
  TVignetteSaveStateManager registry;
  try {
    Decode(registry, LE32(EKite) + kFreshBase + std::string(19, '\0'));
    FAIL() << "expected the read error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Error reading out of EOF");
  }
}

// A level record that writes its slot, to see the order and the empty slots.
class SlotRecord : public TBaseLevelSceneGraphSaveState {
 public:
  explicit SlotRecord(int32_t slot) : m_Slot(slot) {}
  void Encode(int32_t handle, int32_t& position) const override { WriteVariable(m_Slot, handle, position); }
  void Decode(int32_t handle, int32_t& position) override { ReadVariable(m_Read, handle, position, DInteger); }
  int32_t m_Slot;
  int32_t m_Read = -1;
};

TEST_F(SaveStateRegistriesTest, LevelSectionIsTwentyTwoRecordsInSlotOrder) {
  TLevelSceneGraphSaveStateManager registry;
  // The room's and the kite boy's records write nothing at all; then the pirate card's 16 flags
  // (slot 1), the library alley's two (slot 2), the gardener's three (slot 4), the sun and
  // moon door's seven and its gauge (slot 5), the book bridge's one (slot 6), all false,
  // the tree room's fresh 1,320 bytes (slot 7), then the toad poster (slot 10), the
  // violin door's flag (slot 11), the graveyard (slot 12), the undertaker's two flags (slot 13), the second beacon's flags,
  // "Empty" reservoirs and gauge (slot 8), the art alley beast's flag (slot 14), the art
  // alley's six (slot 15), the theater cart's fresh 349 bytes (slot 16), the iris phoenix's
  // and the toad close-up's two flags each (slots 18, 19), the statue base's twelve
  // (slot 24; three marionettes placed) and the cell door (slot 26), the
  // gauges fresh, are the whole section.
  const std::string gauge("\0\0\0\0\0\x60\x6A\x47\0", 9);
  const std::string treeRoom = std::string(7 + 4 * 256, '\0') + std::string("\0\0\x05\x43\0\0\x86\x43\0\0\xF0\xC2", 12) +
                               std::string(8, '\0') + Str256("Spring") + std::string(4, '\0') + std::string(4, '\1') +
                               std::string(5, '\0');
  const std::string theaterCart = std::string(4, '\0') + Str256("Happy") + std::string(5 + 81 + 3, '\0');
  std::string secondBeacon(6, '\0');
  for (int i = 0; i < 48; ++i) secondBeacon += Str256("Empty");
  secondBeacon += gauge;
  EXPECT_EQ(Encode(registry), std::string(16 + 2 + 3 + 7, '\0') + gauge + std::string(1, '\0') + treeRoom + secondBeacon +
                                  std::string(3, '\0') + gauge + std::string(1, '\0') + std::string(3613, '\0') + gauge +
                                  std::string(2 + 1 + 6, '\0') + theaterCart + std::string(4, '\0') +
                                  std::string(8, '\0') + std::string(3, '\1') + std::string(1, '\0') + gauge);
  std::vector<StoredField> fields;
  for (int32_t slot = 0; slot < ENumLevels; ++slot) {
    const bool empty = (slot >= ECh2Beacon && slot <= ECh3Hub) || slot == ELibraryEntrance;
    EXPECT_EQ(registry.GetSaveState(slot) == nullptr, empty) << slot;
    if (empty) continue;
    registry.m_SaveState[static_cast<size_t>(slot)] = std::make_unique<SlotRecord>(slot);
    fields.push_back({"slot " + std::to_string(slot), LE32(slot)});
  }
  ASSERT_EQ(fields.size(), 22u);
  EXPECT_EQ(registry.GetSaveState(ECh2Hub), nullptr);
  EXPECT_EQ(registry.GetSaveState(-1), nullptr);
  EXPECT_EQ(registry.GetSaveState(ENumLevels), nullptr);
  const std::string bytes = Encode(registry);
  ExpectFields(bytes, fields);
  // Reading goes through the same slots in the same order.
  EXPECT_EQ(Decode(registry, bytes), 22 * 4);
  for (int32_t slot : {0, 19, 24, 26}) {
    EXPECT_EQ(static_cast<SlotRecord*>(registry.GetSaveState(slot))->m_Read, slot);
  }
}

TEST_F(SaveStateRegistriesTest, AProfileOwnsItsTasksAchievementsAndRecords) {
  WriteWholeFile(dir_ / "data/Tasks.xml", "<T><Task label=\"One\"><Step label=\"s\"/></Task></T>");
  WriteWholeFile(dir_ / "data/Achievements.xml", "<A><A Name=\"First\"/></A>");
  TProfile named("Ada");
  ASSERT_NE(named.m_TaskList, nullptr);
  EXPECT_EQ(named.m_TaskList->Count(), 1);
  ASSERT_NE(named.m_AchievementManager, nullptr);
  EXPECT_EQ(named.m_AchievementManager->Count(), 1);
  ASSERT_NE(named.m_VignetteSaveStateManager, nullptr);
  EXPECT_NE(named.m_VignetteSaveStateManager->GetSaveState(ESign), nullptr);
  ASSERT_NE(named.m_LevelSceneGraphSaveStateManager, nullptr);
  EXPECT_NE(named.m_LevelSceneGraphSaveStateManager->GetSaveState(ECellDoor), nullptr);
  // A profile without a name reads no tasks.
  TProfile unnamed("");
  EXPECT_EQ(unnamed.m_TaskList->Count(), 0);
  EXPECT_EQ(unnamed.m_AchievementManager->Count(), 1);
}

}  // namespace
