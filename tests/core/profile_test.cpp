/*
 * Checks how a profile is written to disk, read back, reset and copied to snapshots, mostly by
 * looking at the stored bytes. A typical test fills a profile, calls SaveProfile, then either
 * compares progress.save with an expected list of fields or damages the files and calls
 * LoadProfile, which returns true when the load failed. The file has no field names: a 25-byte
 * header, the task list, a fixed block and six pieces follow one another, so order and sizes are
 * what the tests pin down. Part of the saved state lives outside the profile, in globals and in
 * the engine's dialog manager and toolbar, so a test must clear that state between saving and
 * loading to prove that a value came from the file.
 */
#include "core/profile.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "core/level_file.h"
#include "platform/binary_codec.h"
#include "core/loading_thread.h"
#include "core/new_game.h"
#include "core/save_state_registries.h"
#include "profile_fixture.h"
#include "services/achievements.h"
#include "services/inventory_manager.h"
#include "services/inventory_test_support.h"
#include "services/music_progress.h"
#include "services/tasks.h"

namespace fs = std::filesystem;

namespace {

// Adds an existing folder for the profile "Tester", plus helpers that fill a profile and fetch its
// bytes. The members are public because the damage functions in the tables below reach them
// through a ProfileTest reference, which protected access from a derived test class would not
// allow.
class ProfileTest : public ProfileFixture {
 public:
  void SetUp() override {
    // The base has to run first: it points StorageFolder and the content root at the temporary
    // folder and publishes the engine that Fill and Pieces use.
    ProfileFixture::SetUp();
    fs::create_directories(Folder("Tester"));
  }

  // Each piece as its owner writes it.
  std::string Piece(const std::function<void(int32_t, int32_t&)>& write) { return WrittenBytes(dir, write); }
  // Encodes the six pieces that end progress.save, in file order: four belong to the profile, the
  // last two to the engine. Because the dialogs and the toolbar are live engine state, the result
  // depends on when this is called; take it before clearing the dialogs or changing the lock.
  std::string Pieces(TProfile& p) {
    return Piece([&](int32_t h, int32_t& pos) { p.m_InventoryManager->Encode(h, pos); }) +
           Piece([&](int32_t h, int32_t& pos) { p.m_VignetteSaveStateManager->Encode(h, pos); }) +
           Piece([&](int32_t h, int32_t& pos) { p.m_LevelSceneGraphSaveStateManager->Encode(h, pos); }) +
           Piece([&](int32_t h, int32_t& pos) {
             // The music progress encodes through a writer object instead of a bare handle and
             // position, so this piece wraps the two first.
             TBinaryWriter out(h, pos);
             p.m_musicProgressManager->Encode(out);
           }) +
           Piece([&](int32_t h, int32_t& pos) { engine.m_DialogManager->Encode(h, pos); }) +
           Piece([&](int32_t h, int32_t& pos) { engine.m_UIBar->Encode(h, pos); });
  }
  std::string Progress(const std::string& name = "Tester") { return ReadWholeFile(Folder(name) + "progress.save"); }

  // A profile with a distinct value in every field and something in every piece.
  void Fill(TProfile& p) {
    p.progressionID = 3;
    // The lens, the level number and the location are globals, not members. SaveProfile picks them
    // up from here, and they come back as currLens 2, levelID 2 and currLoc 5. The screen number
    // is not set here: the 4 expected in the file comes from the fixture.
    CurrentLens = "LENS_XRAY";
    CurrentLevelNumber = 2;
    p.currentScreenSetID = 1;
    p.m_LevelsCopied = true;
    CurrentScreenSet.currentLocation = 5;
    p.m_TaskList->CompleteTaskStep("FindKey", "look");
    // Neighbouring flags get opposite values, here and at levelComplete and screensetComplete
    // below, so that two swapped bytes in the file would show.
    p.startCutscenePlayed = true;
    p.endCutscenePlayed = false;
    p.startCutsceneFile = "data\\start.cutscene";
    p.endCutsceneFile = "data\\end.cutscene";
    // The first and last slots catch an offset error at either end of the 256 entries. The text of
    // 255 characters is the longest that a length byte can describe, so slot 255 also tests a
    // completely full string field.
    p.variable[0] = {1.5f, "first"};
    p.variable[255] = {-2.0f, std::string(255, 'z')};
    // This slot has text but keeps the number 0, so the two halves of a variable are checked
    // apart.
    p.variable[7].stringValue = "seven";
    // The name is stored in capitals, so the file holds "DOOR". One named value gets only a number
    // and the other only a text, which again checks both halves separately.
    p.friendlyVariable[p.AddFriendlyVariableID("door")].floatValue = 4.0f;
    p.friendlyVariable[p.AddFriendlyVariableID("note")].stringValue = "hello";
    p.levelComplete = true;
    p.screensetComplete = false;
    p.m_NumHintsUsed = 11;
    p.m_NumSkipsUsed = 12;
    p.m_NumCutscenesSkipped = 13;
    p.m_GameTimePlayed = 1234.5f;
    p.m_NumSmartGuideUsed = 14;
    p.m_MainQuestFinished = true;
    p.m_BonusQuestCutscenePlayed = true;
    p.m_DifficultyMode = 1;
    p.m_hasNoticedHint = true;
    GiveItem(*p.m_InventoryManager, "TOOL_Key");
    GiveItem(*p.m_InventoryManager, "TOOL_Quill");
    p.m_VignetteSaveStateManager->GetSaveState(EBellVignette)->SetCompleted(true);
    p.m_musicProgressManager->SetProgress("StudyTheme", 2, 3);
    p.m_AchievementManager->SetStarFound(4);
    p.m_AchievementManager->GetAchievement("Collector")->m_Completed = true;
    // The first dialog goes up at once, and the second waits in the queue because one is already
    // showing. The saved queue thus holds one dialog of each kind, and they store their text index
    // differently.
    engine.m_DialogManager->ShowDialog("Hello", "");
    engine.m_DialogManager->ShowDialog("Later", "");
    engine.m_UIBar->SetLock(true);
  }
};

// Fields 9 to 27 of a profile filled by Fill, spelled out.
std::vector<StoredField> FilledMiddleFields() {
  // Builds the 256 numbered variables as 4 bytes of float followed by a 256-byte string field, 260
  // bytes each and 66,560 in all. Slots that Fill leaves alone are expected as zero and an empty
  // text, not left out.
  std::string variables;
  for (int i = 0; i < 256; ++i) {
    float value = 0.0f;
    std::string text;
    if (i == 0) value = 1.5f, text = "first";
    if (i == 7) text = "seven";
    if (i == 255) value = -2.0f, text = std::string(255, 'z');
    variables += std::string(reinterpret_cast<const char*>(&value), 4) + Str256(text);
  }
  // A named value takes 134 bytes: a key field of 65, a float of 4 and a text field of 65. Each
  // text field is one length byte, up to 64 characters and zero padding, so "DOOR" becomes the
  // byte 4, four letters and 60 zeros.
  auto named = [](const std::string& key, float value, const std::string& text) {
    std::string key65(65, '\0'), text65(65, '\0');
    key65[0] = static_cast<char>(key.size());
    key65.replace(1, key.size(), key);
    text65[0] = static_cast<char>(text.size());
    text65.replace(1, text.size(), text);
    return key65 + std::string(reinterpret_cast<const char*>(&value), 4) + text65;
  };
  std::string friendly = named("DOOR", 4.0f, "") + named("NOTE", 0.0f, "hello");
  // The table is stored at its full size of 256 entries whatever the count says. Two entries are
  // in use, so 254 empty ones of 134 bytes follow, which brings the table to 34,304 bytes.
  friendly += std::string(254 * 134, '\0');
  const float played = 1234.5f;
  return {{"currentGameScreen", LE32(4)},
          {"startCutscenePlayed", Byte(1)},
          {"endCutscenePlayed", Byte(0)},
          {"startCutsceneFile", Str256("data\\start.cutscene")},
          {"endCutsceneFile", Str256("data\\end.cutscene")},
          {"variable", variables},
          {"nbFriendlyVariables", LE32(2)},
          {"friendlyVariable", friendly},
          {"levelComplete", Byte(1)},
          {"screensetComplete", Byte(0)},
          {"m_NumHintsUsed", LE32(11)},
          {"m_NumSkipsUsed", LE32(12)},
          {"m_NumCutscenesSkipped", LE32(13)},
          {"m_GameTimePlayed", std::string(reinterpret_cast<const char*>(&played), 4)},
          {"m_NumSmartGuideUsed", LE32(14)},
          {"m_MainQuestFinished", Byte(1)},
          {"m_BonusQuestCutscenePlayed", Byte(1)},
          {"m_DifficultyMode", LE32(1)},
          {"m_hasNoticedHint", Byte(1)}};
}

// Checks the outline of the file on an untouched profile, where the expected header is easy to
// read: zeros apart from the version and the lens, which is 1 for the fixture's LENS_NORMAL.
TEST_F(ProfileTest, NewProfileWritesTwentyFiveBytesTheTasksTheFixedBlockThenSixPieces) {
  TProfile p("Tester");
  p.Init(false);
  ASSERT_TRUE(p.SaveProfile());
  const std::string tasks = Piece([&](int32_t h, int32_t& pos) { p.m_TaskList->Encode(h, pos); });
  const std::string bytes = Progress();
  ExpectFields(bytes.substr(0, 25), {{"version", LE32(20100819)},
                                     {"progressionID", LE32(0)},
                                     {"currLens", LE32(1)},
                                     {"levelID", LE32(0)},
                                     {"currentScreenSetID", LE32(0)},
                                     {"m_LevelsCopied", Byte(0)},
                                     {"currLoc", LE32(0)}});
  EXPECT_EQ(bytes.substr(25, tasks.size()), tasks);
  const std::string pieces = Pieces(p);
  // The fixed block's 101,415 bytes are the screen number (4), two flags (2), two file names
  // (512), the variables (66,560), the named-value count (4) and table (34,304), two flags (2),
  // five 4-byte statistics (20), two flags (2), the difficulty (4) and the last flag (1). The task
  // list and the pieces vary in size, so they are measured instead.
  ASSERT_EQ(bytes.size(), 25 + tasks.size() + 101415 + pieces.size());
  // The pieces are located from the end of the file, so this check holds even if something before
  // them has moved.
  EXPECT_EQ(bytes.substr(bytes.size() - pieces.size()), pieces);
  EXPECT_EQ(bytes.back(), '\0') << "toolbar unlocked";
  EXPECT_TRUE(fs::exists(Folder("Tester") + "achievement.save"));
}

// Spells out the whole of progress.save field by field. Most expected bytes are built by hand, so
// an encoder that changes its layout is caught; the tasks, vignettes and dialogs come from their
// own encoders, so for those mainly their place in the file is checked.
TEST_F(ProfileTest, EveryFieldIsStoredInItsPlace) {
  TProfile p("Tester");
  Fill(p);
  ASSERT_TRUE(p.SaveProfile());
  const std::string bytes = Progress();
  const std::string tasks = Piece([&](int32_t h, int32_t& pos) { p.m_TaskList->Encode(h, pos); });
  std::vector<StoredField> fields = {{"version", LE32(20100819)},  {"progressionID", LE32(3)},
                                     {"currLens", LE32(2)},        {"levelID", LE32(2)},
                                     {"currentScreenSetID", LE32(1)}, {"m_LevelsCopied", Byte(1)},
                                     {"currLoc", LE32(5)},         {"tasks", tasks}};
  for (const StoredField& field : FilledMiddleFields()) fields.push_back(field);
  // Each item: name, pieces, uses, uses left, two flags, two empty lists, the icon
  // record (no file, no emitters, 1 asset, 33 ms, no bounce), no cursor record.
  auto item = [](const std::string& name) {
    // An item is stored under its own name twice: once as the item and once more at the start of
    // its icon record. The inventory keeps the order in which Fill gave the items, so the key
    // comes before the quill.
    return Str256(name) + LE32(1) + LE32(1) + LE32(1) + Byte(0) + Byte(1) + LE32(0) + LE32(0) + Str256(name) +
           Str256("") + LE32(0) + LE32(1) + LE32(33) + Byte(0) + Byte(0);
  };
  fields.push_back({"inventory", LE32(2) + item("TOOL_Key") + item("TOOL_Quill")});
  fields.push_back({"vignettes", Piece([&](int32_t h, int32_t& pos) { p.m_VignetteSaveStateManager->Encode(h, pos); })});
  // Of the level records the pirate card's 16 flags, the library alley's two, the
  // gardener's three, the sun and moon door's seven and its gauge, the book bridge's one,
  // the tree room's 1,320 bytes (the thermometer at (133, 268), the dial at -120, "Spring"
  // unfurled, four colour flags set), the toad poster's three flags, the violin door's flag, the graveyard's door
  // flag and slot groups, the second beacon's flags, 48 "Empty" reservoirs and gauge, the
  // undertaker's two flags, the art alley beast's flag, the art alley's six, the theater
  // cart's 349 bytes (stage "Happy"), the iris phoenix's and toad close-up's two flags each,
  // the statue base's twelve (three marionettes placed) and the cell door take bytes, in slot order; the gauges are fresh.
  const std::string gauge("\0\0\0\0\0\x60\x6A\x47\0", 9);
  // The lengths add up to the 1,320 bytes named above: 7 + 1,024 + 12 + 8 + 256 + 4 + 4 + 5. The
  // literal with embedded zeros needs its explicit length of 12, since a plain C string would end
  // at its first zero.
  const std::string treeRoom = std::string(7 + 4 * 256, '\0') + std::string("\0\0\x05\x43\0\0\x86\x43\0\0\xF0\xC2", 12) +
                               std::string(8, '\0') + Str256("Spring") + std::string(4, '\0') + std::string(4, '\1') +
                               std::string(5, '\0');
  // Here 4 + 256 + 5 + 81 + 3 gives the 349 bytes of the cart. The stage is a full 256-byte string
  // field even for a name as short as "Happy".
  const std::string theaterCart = std::string(4, '\0') + Str256("Happy") + std::string(5 + 81 + 3, '\0');
  std::string secondBeacon(6, '\0');
  // An empty reservoir is stored as the word "Empty", not as zeros, so these 48 fields alone take
  // 12,288 bytes.
  for (int i = 0; i < 48; ++i) secondBeacon += Str256("Empty");
  secondBeacon += gauge;
  // Level records carry no name or length, so a reader knows them only by their order. A record
  // that grows, shrinks or moves shifts all that follow it, and this expression has to change with
  // it.
  fields.push_back({"levels", std::string(16, '\0') + Byte(0) + Byte(0) + std::string(3, '\0') +
                                  std::string(7, '\0') + gauge + Byte(0) + treeRoom + secondBeacon +
                                  std::string(3, '\0') + gauge + Byte(0) + std::string(3613, '\0') + gauge +
                                  std::string(2 + 1 + 6, '\0') + theaterCart + std::string(4, '\0') +
                                  std::string(8, '\0') + std::string(3, '\1') + Byte(0) + gauge});
  fields.push_back({"music", LE32(1) + Str256("StudyTheme") + LE32(2) + LE32(3)});
  fields.push_back({"dialogs", Piece([&](int32_t h, int32_t& pos) { engine.m_DialogManager->Encode(h, pos); })});
  fields.push_back({"toolbar lock", Byte(1)});
  ExpectFields(bytes, fields);
  // The dialog up has moved past its first text and stores its index less one; the queued
  // one stores its own.
  const std::string dialogs = fields[fields.size() - 2].bytes;
  // The queue starts with its count. In a dialog with one label the text index comes after the
  // label count (4) and the label (256), so the first index is at offset 264. One stored dialog
  // takes 817 bytes, which puts the second index at 1,081. The first reads 0 because its live
  // index of 1 is stored less one.
  EXPECT_EQ(dialogs.substr(0, 4), LE32(2));
  EXPECT_EQ(dialogs.substr(4 + 4 + 256, 4), LE32(0));
  EXPECT_EQ(dialogs.substr(4 + 817 + 4 + 256, 4), LE32(0));
}

TEST_F(ProfileTest, ARoundTripRestoresEveryFieldAndPiece) {
  std::string savedPieces, savedTasks;
  {
    TProfile saved("Tester");
    Fill(saved);
    ASSERT_TRUE(saved.SaveProfile());
    // Taken while the first dialog is still up and the toolbar is locked. Both are engine state
    // that is cleared before the load, so this could not be collected later.
    savedPieces = Pieces(saved);
    savedTasks = Piece([&](int32_t h, int32_t& pos) { saved.m_TaskList->Encode(h, pos); });
  }
  // Without these two resets the old dialogs and lock would still be in the engine, and the checks
  // below could pass although nothing had been loaded.
  engine.m_DialogManager->ClearDialog();
  engine.m_UIBar->SetLock(false);
  TProfile loaded("");
  ASSERT_FALSE(loaded.LoadProfile("Tester", true));
  EXPECT_EQ(loaded.name, "Tester");
  EXPECT_FALSE(loaded.m_BadVersion);
  EXPECT_EQ(loaded.version, 20100819);
  EXPECT_EQ(loaded.progressionID, 3);
  EXPECT_EQ(loaded.currLens, 2);
  EXPECT_EQ(loaded.levelID, 2);
  EXPECT_EQ(loaded.currentScreenSetID, 1);
  EXPECT_TRUE(loaded.m_LevelsCopied);
  EXPECT_EQ(loaded.currLoc, 5);
  EXPECT_EQ(loaded.currentGameScreen, 4);
  EXPECT_TRUE(loaded.startCutscenePlayed);
  EXPECT_FALSE(loaded.endCutscenePlayed);
  EXPECT_EQ(loaded.startCutsceneFile, "data\\start.cutscene");
  EXPECT_EQ(loaded.endCutsceneFile, "data\\end.cutscene");
  EXPECT_EQ(loaded.variable[0].floatValue, 1.5f);
  EXPECT_EQ(loaded.variable[0].stringValue, "first");
  EXPECT_EQ(loaded.variable[7].stringValue, "seven");
  EXPECT_EQ(loaded.variable[255].stringValue, std::string(255, 'z'));
  EXPECT_EQ(loaded.nbFriendlyVariables, 2);
  EXPECT_EQ(loaded.friendlyVariable[loaded.GetFriendlyVariableID("door")].floatValue, 4.0f);
  // Looks up "NOTE" where Fill used "note", so the restored table is also shown to ignore letter
  // case.
  EXPECT_EQ(loaded.friendlyVariable[loaded.GetFriendlyVariableID("NOTE")].stringValue, "hello");
  EXPECT_TRUE(loaded.levelComplete);
  EXPECT_EQ(loaded.m_NumHintsUsed, 11);
  EXPECT_EQ(loaded.m_NumSkipsUsed, 12);
  EXPECT_EQ(loaded.m_NumCutscenesSkipped, 13);
  EXPECT_EQ(loaded.m_GameTimePlayed, 1234.5f);
  EXPECT_EQ(loaded.m_NumSmartGuideUsed, 14);
  EXPECT_TRUE(loaded.m_MainQuestFinished);
  EXPECT_TRUE(loaded.m_BonusQuestCutscenePlayed);
  EXPECT_EQ(loaded.m_DifficultyMode, 1);
  EXPECT_TRUE(loaded.m_hasNoticedHint);
  EXPECT_TRUE(loaded.m_TaskList->IsTaskStepComplete("FindKey", "look"));
  EXPECT_EQ(Piece([&](int32_t h, int32_t& pos) { loaded.m_TaskList->Encode(h, pos); }), savedTasks);
  // The dialogs come back queued, none shown; re-shown they store as before.
  EXPECT_FALSE(engine.m_DialogManager->IsDialogUp());
  // Loading only queues the dialogs. Showing the first one advances its index again, which the
  // encoder stores less one; only then can the bytes match those taken before the save.
  engine.m_DialogManager->ShowDialog();
  EXPECT_TRUE(engine.m_UIBar->GetLock());
  EXPECT_EQ(Pieces(loaded), savedPieces);
  EXPECT_TRUE(loaded.m_AchievementManager->GetStarFound(4));
  EXPECT_TRUE(loaded.m_AchievementManager->GetAchievement("Collector")->m_Completed);
  EXPECT_FALSE(loaded.m_AchievementManager->GetAchievement("Explorer")->m_Completed);
}

// Damaged, short and old files: what the load reports and what it leaves.
TEST_F(ProfileTest, UnusableFilesReportBad) {
  // One kind of damage with its expected outcome. The field bad is the value LoadProfile returns
  // and also what m_BadVersion must hold, while logged is a text that must be found in the log.
  struct Row {
    const char* what;
    bool checkVersion;
    std::function<void(ProfileTest&)> damage;
    bool bad;
    int32_t progressionID;
    const char* logged;
  };
  const std::vector<Row> rows = {
      {"another version checked", true,
       [](ProfileTest& t) {
         std::string bytes = t.Progress();
         bytes.replace(0, 4, LE32(20100818));
         WriteWholeFile(t.Folder("Tester") + "progress.save", bytes);
       },
       true, 3, "Profile version incorrect. Expecting: 20100819 Recieved: 20100818"},
      {"another version unchecked", false,
       [](ProfileTest& t) {
         std::string bytes = t.Progress();
         bytes.replace(0, 4, LE32(20100818));
         WriteWholeFile(t.Folder("Tester") + "progress.save", bytes);
       },
       false, 3, "Test Profile version"},
      {"cut inside the header", true,
       [](ProfileTest& t) { WriteWholeFile(t.Folder("Tester") + "progress.save", t.Progress().substr(0, 10)); }, true,
       0, "Error reading out of EOF"},
      {"cut before the toolbar byte", true,
       [](ProfileTest& t) {
         const std::string bytes = t.Progress();
         WriteWholeFile(t.Folder("Tester") + "progress.save", bytes.substr(0, bytes.size() - 1));
       },
       true, 0, "Error reading out of EOF"},
      {"missing", true, [](ProfileTest& t) { fs::remove(t.Folder("Tester") + "progress.save"); }, true, 0,
       "Error reading out of EOF"},
      // Only that screen set's copy is restored; the rest of the profile loads.
      {"scene copy one byte longer than stored", true,
       [](ProfileTest& t) {
         t.WriteSceneCopy(t.dir / "data/Attic.level", 90);
         t.WriteSceneCopy(t.Folder("Tester") + "Attic.level", 100, 1);
       },
       false, 3, "profile level [Attic.level] is corrupted, bad file size. Expected=100 Actual=101"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      // Saves afresh for each row, since the damage of the previous row is still on disk. The
      // inner scope ends this profile before another one is loaded.
      TProfile saved("Tester");
      Fill(saved);
      ASSERT_TRUE(saved.SaveProfile());
    }
    // Starts each row with one sound scene copy and none for the other set. This comes before the
    // damage, because the last row writes its own Attic.level.
    WriteSceneCopy(Folder("Tester") + "Study.level", 64);
    fs::remove(Folder("Tester") + "Attic.level");
    row.damage(*this);
    engine.m_DialogManager->ClearDialog();
    TProfile loaded("");
    // No file in this test stores -7, so it works as a marker: if it is still there after the
    // load, the field was not read, whereas a default of 0 would prove nothing.
    loaded.m_NumHintsUsed = -7;
    EXPECT_EQ(loaded.LoadProfile("Tester", row.checkVersion), row.bad);
    EXPECT_EQ(loaded.m_BadVersion, row.bad);
    // This value does not simply follow the other fields. A refused version still leaves 3 here,
    // while running past the end of the file gives 0 even when later fields, such as the 11 hints,
    // were decoded and kept.
    EXPECT_EQ(loaded.progressionID, row.progressionID);
    EXPECT_NE(Log().find(row.logged), std::string::npos) << Log();
    // A failed load must still leave every one of these managers in place, so that code using the
    // profile afterwards finds no null pointer.
    ASSERT_NE(loaded.m_InventoryManager, nullptr);
    ASSERT_NE(loaded.m_VignetteSaveStateManager, nullptr);
    ASSERT_NE(loaded.m_LevelSceneGraphSaveStateManager, nullptr);
    ASSERT_NE(loaded.m_musicProgressManager, nullptr);
    ASSERT_NE(loaded.m_AchievementManager, nullptr);
    if (std::string(row.what) == "cut before the toolbar byte") {
      // What was decoded before the end stays.
      EXPECT_EQ(loaded.m_InventoryManager->m_Inventory.size(), 2u);
      EXPECT_EQ(loaded.m_musicProgressManager->GetTrackDefID("StudyTheme"), 2);
      EXPECT_EQ(loaded.m_NumHintsUsed, 11);
    }
    if (std::string(row.what) == "another version checked") {
      EXPECT_EQ(loaded.m_NumHintsUsed, -7) << "nothing read after the version";
      EXPECT_EQ(loaded.version, 20100818);
    }
    if (!row.bad) {
      EXPECT_EQ(loaded.m_NumHintsUsed, 11);
    }
  }
}

// A copy whose size differs from the size stored in it (cut short, grown, too short to
// hold its size) is replaced by the shipped screen set with a warning; the other copies
// are still checked and the profile loads.
TEST_F(ProfileTest, SceneCopiesOfTheWrongSizeAreRestoredFromTheShippedScreenSet) {
  {
    TProfile saved("Tester");
    saved.Init(false);
    ASSERT_TRUE(saved.SaveProfile());
  }
  // The shipped set is 50 bytes long, a size that none of the damaged copies has, so the
  // comparison below can tell a restored file from one left alone.
  WriteSceneCopy(dir / "data/Study.level", 50);
  const std::string shipped = ReadWholeFile(dir / "data/Study.level");
  struct Row {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  // A consistent copy of 64 bytes: 4 for the size field and 60 of content. The rows make it 67
  // bytes long, cut it to 40, or replace it with 2 bytes, which cannot hold the size field at all.
  const std::string whole = LE32(64) + std::string(60, 'x');
  const std::vector<Row> rows = {
      {"longer", whole + "abc", "Expected=64 Actual=67"},
      {"cut short", whole.substr(0, 40), "Expected=64 Actual=40"},
      {"shorter than its size field", "ab", "Actual=2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteWholeFile(Folder("Tester") + "Study.level", row.bytes);
    // The second copy is consistent and has no shipped counterpart in this test, so it has to come
    // through unchanged. It also shows that a bad first copy does not end the loop over the screen
    // sets.
    WriteSceneCopy(Folder("Tester") + "Attic.level", 80);
    const std::string attic = ReadWholeFile(Folder("Tester") + "Attic.level");
    TProfile loaded("");
    EXPECT_FALSE(loaded.LoadProfile("Tester", true));
    EXPECT_NE(Log().find(row.logged), std::string::npos) << Log();
    EXPECT_NE(Log().find("The profile's copy " + Folder("Tester") + "Study.level cannot be read: restored from"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(Folder("Tester") + "Study.level"), shipped);
    EXPECT_NE(Log().find("Filesize ok for " + Folder("Tester") + "Attic.level"), std::string::npos)
        << "the check goes on";
    EXPECT_EQ(ReadWholeFile(Folder("Tester") + "Attic.level"), attic);
  }
}

// A damaged count in the dialog queue is refused against the file's size at once, before
// anything is made for it.
TEST_F(ProfileTest, ADamagedDialogCountEndsTheLoadAtOnce) {
  {
    TProfile saved("Tester");
    saved.Init(false);
    // Makes sure that the saved queue is empty, because the damage below relies on the file ending
    // in a count of 0 and the toolbar byte.
    engine.m_DialogManager->ClearDialog();
    ASSERT_TRUE(saved.SaveProfile());
  }
  std::string bytes = Progress();
  // The queue (a count of 0) and the toolbar byte end the file: one dialog whose label
  // count claims 100 million labels follows instead.
  ASSERT_EQ(bytes.substr(bytes.size() - 5, 4), LE32(0));
  bytes.resize(bytes.size() - 5);
  // At 256 bytes a label, 100 million labels would need 25.6 GB, yet only 300 bytes follow.
  // Comparing the count with what is left in the file is enough to refuse it.
  bytes += LE32(1) + LE32(100000000) + std::string(300, 'x');
  WriteWholeFile(Folder("Tester") + "progress.save", bytes);
  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  TProfile loaded("");
  EXPECT_TRUE(loaded.LoadProfile("Tester", true));
  const auto took = std::chrono::steady_clock::now() - start;
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(took, std::chrono::seconds(5));  // the unbounded read took about 27 s
  // On Linux ru_maxrss is the highest memory use of the process so far, in kB, so the difference
  // is only what this load added to the peak. The limit is 200 MB.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kB more at the peak";
  EXPECT_NE(Log().find("Error reading out of EOF"), std::string::npos);
  EXPECT_TRUE(engine.m_DialogManager->DialogQueue().empty());
}

// The achievements have a file of their own, so losing it must not make the whole profile bad. The
// load succeeds, and the two achievements defined by the fixture start again without the star that
// Fill had set.
TEST_F(ProfileTest, AMissingOrShortAchievementFileLeavesFreshAchievements) {
  for (const char* damage : {"missing", "short"}) {
    SCOPED_TRACE(damage);
    {
      TProfile saved("Tester");
      Fill(saved);
      ASSERT_TRUE(saved.SaveProfile());
    }
    const std::string path = Folder("Tester") + "achievement.save";
    if (std::string(damage) == "missing") {
      fs::remove(path);
    } else {
      WriteWholeFile(path, ReadWholeFile(path).substr(0, 100));
    }
    TProfile loaded("");
    EXPECT_FALSE(loaded.LoadProfile("Tester", true));
    EXPECT_FALSE(loaded.m_BadVersion);
    ASSERT_NE(loaded.m_AchievementManager, nullptr);
    EXPECT_EQ(loaded.m_AchievementManager->Count(), 2);
    EXPECT_FALSE(loaded.m_AchievementManager->GetStarFound(4));
    EXPECT_NE(Log().find("achievements start anew"), std::string::npos);
  }
}

// A save whose writing fails leaves all three files of the previous save: also when the
// scene copy, written first, was complete and only progress.save failed.
TEST_F(ProfileTest, AFailedSaveLeavesThePreviousThreeFiles) {
  const std::vector<std::string> files = {"Study.level", "progress.save", "achievement.save"};
  struct Row {
    const char* what;
    rlim_t limit;  // the largest file the save may write
  };
  // With a limit of 1 byte even the scene copy fails. With 100,000 the scene copy fits, but
  // progress.save does not: its fixed block alone is 101,415 bytes. The assertions below check
  // both assumptions before the limit is set.
  const std::vector<Row> rows = {{"every write fails", 1}, {"only progress.save is too large", 100000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(Folder("Tester"));
    fs::create_directories(Folder("Tester"));
    TProfile p("Tester");
    p.Init(false);
    CurrentScreen = 2;
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.format = 40;
    p.currentScreenSetID = 0;
    ASSERT_TRUE(p.SaveProfile());
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(ReadWholeFile(Folder("Tester") + file));
    for (const std::string& bytes : before) ASSERT_FALSE(bytes.empty());
    if (row.limit > 1) {
      ASSERT_LT(before[0].size(), row.limit) << "the scene copy fits";
    }
    ASSERT_GT(before[1].size(), row.limit);

    // Changes nearly everything the profile stores, so a file that the failed save had replaced
    // would differ from the bytes kept in before.
    Fill(p);
    CurrentScreenSet.currentLocation = 1;
    // Writes beyond the limit fail (also for root, who may write into read-only folders).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Once the
    // signal is ignored, the write just returns an error that SaveProfile can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights. The limit applies to whatever file the process writes, the log
    // included, so nothing but the save runs under it.
    tiny.rlim_cur = row.limit;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool saved = p.SaveProfile();
    // The limit is lifted before the signal handler returns; in the other order a write in between
    // could still end the process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(ReadWholeFile(Folder("Tester") + files[i]), before[i]) << files[i];
    int entries = 0;
    // Counting the entries finds leftovers under whatever name they have, such as a temporary file
    // or an Attic.level for the screen set that Fill selected.
    for (const auto& entry : fs::directory_iterator(Folder("Tester"))) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, 3) << "nothing left beside the files";
  }
}

TEST_F(ProfileTest, FriendlyVariablesIgnoreLetterCaseAndHoldAtMost256) {
  TProfile p("");
  EXPECT_EQ(p.GetFriendlyVariableID("door"), -1);
  const int32_t door = p.AddFriendlyVariableID("Door_1");
  EXPECT_EQ(door, 0);
  EXPECT_EQ(p.friendlyVariable[0].key, "DOOR_1");
  EXPECT_EQ(p.GetFriendlyVariableID("dOOr_1"), door);
  EXPECT_EQ(p.AddFriendlyVariableID("DOOR_1"), door);
  // Keys are cut to 64 characters, the most that the 65-byte field in the file can hold. The
  // lookup must cut in the same way, or each use of a long name would add another entry.
  const std::string longKey(70, 'k');
  const int32_t cut = p.AddFriendlyVariableID(longKey);
  EXPECT_EQ(p.friendlyVariable[cut].key, std::string(64, 'K'));
  EXPECT_EQ(p.AddFriendlyVariableID(longKey), cut) << "a long key finds its entry again";
  // Two entries exist at this point, so the loop adds "v2" to "v255" and each new index equals i.
  // The table is then full, and a further name gets -1 without displacing an entry.
  for (int i = p.nbFriendlyVariables; i < 256; ++i) EXPECT_EQ(p.AddFriendlyVariableID("v" + std::to_string(i)), i);
  EXPECT_EQ(p.AddFriendlyVariableID("one_more"), -1);
  EXPECT_EQ(p.nbFriendlyVariables, 256);
  EXPECT_EQ(p.GetFriendlyVariableID("one_more"), -1);
}

// Apart from 0, the ids are single bits, but they are not combined: 3 has no name and gives an
// empty string. In the other direction an unknown name falls back to 1, LENS_NORMAL, and the case
// of the letters matters, so "lens_xray" is unknown too.
TEST_F(ProfileTest, LensTable) {
  const std::vector<std::pair<int32_t, std::string>> lenses = {
      {0, "LENS_ORDINARY"}, {1, "LENS_NORMAL"},    {2, "LENS_XRAY"},      {4, "LENS_UNDERWATER"}, {8, "LENS_SLOWMOTION"},
      {16, "LENS_LIGHT"},   {32, "LENS_SPIRIT"},   {64, "LENS_INFRARED"}, {128, "LENS_TELEPHOTO"}};
  for (const auto& [id, name] : lenses) {
    EXPECT_EQ(LensIDToStr(id), name);
    EXPECT_EQ(LensStrToID(name), id);
  }
  EXPECT_EQ(LensIDToStr(3), "");
  EXPECT_EQ(LensIDToStr(-1), "");
  EXPECT_EQ(LensStrToID("lens_xray"), 1);
  EXPECT_EQ(LensStrToID(""), 1);
}

// Only mode 0 locks the toolbar; 1 and even -3 unlock it. The hint flag takes the opposite value
// of the lock. Mode 0 comes a second time at the end to show that both are set back after having
// been changed.
TEST_F(ProfileTest, DifficultyModeSetsTheToolbarLockAndTheHintNudge) {
  TProfile p("");
  for (const auto& [mode, locked] : std::vector<std::pair<int32_t, bool>>{{0, true}, {1, false}, {-3, false}, {0, true}}) {
    p.SetDifficultyMode(mode);
    EXPECT_EQ(p.m_DifficultyMode, mode);
    EXPECT_EQ(engine.m_UIBar->GetLock(), locked) << mode;
    EXPECT_EQ(p.m_hasNoticedHint, !locked) << mode;
  }
}

TEST_F(ProfileTest, ResetIsANewGameThatKeepsTheIdentity) {
  TProfile p("Tester");
  Fill(p);
  p.Loaded = true;
  p.m_BadVersion = true;
  // This pointer is only compared later and not followed, since Reset may already have destroyed
  // the object. The comparison shows that the manager was replaced, not emptied in place.
  TVignetteSaveStateManager* oldVignettes = p.m_VignetteSaveStateManager.get();
  p.Reset();
  EXPECT_EQ(p.progressionID, 0);
  EXPECT_EQ(p.currLens, 1);
  EXPECT_EQ(CurrentLens, "LENS_NORMAL");
  EXPECT_EQ(CurrentLevelNumber, 0);
  EXPECT_FALSE(p.m_TaskList->IsTaskStepComplete("FindKey", "look"));
  EXPECT_EQ(p.variable[0].stringValue, "");
  // A new game's only named values: frogs on the pond's pads 1 and 5.
  EXPECT_EQ(p.nbFriendlyVariables, 2);
  EXPECT_EQ(p.friendlyVariable[0].key, "G_FROGSPLACED1");
  EXPECT_EQ(p.friendlyVariable[0].floatValue, 1.0f);
  EXPECT_EQ(p.friendlyVariable[1].key, "G_FROGSPLACED5");
  EXPECT_EQ(p.friendlyVariable[1].floatValue, 1.0f);
  EXPECT_EQ(p.friendlyVariable[2].key, "");
  EXPECT_EQ(p.m_NumHintsUsed, 0);
  EXPECT_EQ(p.m_GameTimePlayed, 0.0f);
  EXPECT_FALSE(p.m_MainQuestFinished);
  EXPECT_FALSE(p.startCutscenePlayed);
  EXPECT_TRUE(p.m_InventoryManager->m_Inventory.empty());
  EXPECT_EQ(p.m_musicProgressManager->Count(), 0);
  EXPECT_FALSE(engine.m_DialogManager->IsDialogUp());
  EXPECT_TRUE(engine.m_DialogManager->DialogQueue().empty());
  EXPECT_NE(p.m_VignetteSaveStateManager.get(), oldVignettes);
  EXPECT_FALSE(p.m_VignetteSaveStateManager->GetIsComplete(EBellVignette));
  // Kept as they were.
  EXPECT_EQ(p.name, "Tester");
  EXPECT_EQ(p.m_DifficultyMode, 1);
  EXPECT_TRUE(p.m_hasNoticedHint);
  EXPECT_TRUE(p.m_BadVersion);
  EXPECT_TRUE(p.Loaded);
  EXPECT_EQ(p.startCutsceneFile, "data\\start.cutscene");
  EXPECT_TRUE(p.m_AchievementManager->GetStarFound(4)) << "achievements are not part of a new game";
}

// Uses 27 screen sets instead of the fixture's two, so that the progress has many steps. The last
// value published is 87, and the first and last files are compared to catch a loop that misses an
// end.
TEST_F(ProfileTest, CopyLevelsCopiesEveryScreenSetAndStopsShortOfNinety) {
  WorldDefinition.numberOfScreenSets = 27;
  for (int i = 0; i < 27; ++i) {
    WorldDefinition.screenSet[i].filename = "data\\Set" + std::to_string(i) + ".level";
    WriteWholeFile(dir / ("data/Set" + std::to_string(i) + ".level"), "set " + std::to_string(i));
  }
  TProfile p("Tester");
  p.CopyLevels();
  EXPECT_TRUE(p.m_LevelsCopied);
  EXPECT_EQ(LoadingPercentage.load(), 87);
  EXPECT_EQ(ReadWholeFile(Folder("Tester") + "Set26.level"), "set 26");
  EXPECT_EQ(ReadWholeFile(Folder("Tester") + "Set0.level"), "set 0");
}

TEST_F(ProfileTest, DeveloperSnapshotsGoToTheStorageFolderAndArePreferredOnLoad) {
  TProfile p("Tester");
  Fill(p);
  ASSERT_TRUE(p.SaveProfile());
  WriteSceneCopy(Folder("Tester") + "Study.level", 40);
  const std::string progress = Progress();
  const std::string achievements = ReadWholeFile(Folder("Tester") + "achievement.save");

  // Snapshot 0 is not a valid slot: the call must not even create the snapshots folder.
  p.SaveSnapshot(0);
  EXPECT_FALSE(fs::exists(dir / "snapshots"));
  p.SaveSnapshot(2);
  EXPECT_EQ(ReadWholeFile(dir / "snapshots/2/progress.save"), progress);
  EXPECT_EQ(ReadWholeFile(dir / "snapshots/2/achievement.save"), achievements);
  EXPECT_EQ(ReadWholeFile(dir / "snapshots/2/Study.level"), ReadWholeFile(Folder("Tester") + "Study.level"));
  EXPECT_FALSE(fs::exists(dir / "data/snapshots/2")) << "the game's snapshots are never written";

  // A shipped snapshot 2 exists too; the developer one wins.
  WriteWholeFile(dir / "data/snapshots/2/progress.save", "shipped");
  WriteWholeFile(Folder("Tester") + "progress.save", "changed");
  p.LoadSnapshot(2);
  EXPECT_EQ(Progress(), progress);
  // The file just restored holds two items, yet the inventory in memory is empty: loading a
  // snapshot puts files in place and clears the managers, but does not decode the new
  // progress.save into this profile.
  EXPECT_TRUE(p.m_InventoryManager->m_Inventory.empty());
  EXPECT_FALSE(p.m_VignetteSaveStateManager->GetIsComplete(EBellVignette));

  // Snapshot 5 only ships with the game; the profile's achievements stay when it has some.
  WriteWholeFile(dir / "data/snapshots/5/progress.save", "five");
  WriteWholeFile(dir / "data/snapshots/5/achievement.save", "five achievements");
  WriteWholeFile(dir / "data/snapshots/5/Attic.level", "five attic");
  p.LoadSnapshot(5);
  EXPECT_EQ(Progress(), "five");
  EXPECT_EQ(ReadWholeFile(Folder("Tester") + "Attic.level"), "five attic");
  EXPECT_EQ(ReadWholeFile(Folder("Tester") + "achievement.save"), achievements);
  // With the profile's own file gone, the same snapshot now supplies the achievements. Together
  // with the check above this shows that they are filled in when absent and not overwritten.
  fs::remove(Folder("Tester") + "achievement.save");
  p.LoadSnapshot(5);
  EXPECT_EQ(ReadWholeFile(Folder("Tester") + "achievement.save"), "five achievements");
}

}  // namespace
