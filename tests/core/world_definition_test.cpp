/*
 * Checks how LoadWorldDefinition fills the global WorldDefinition table from
 * data/WorldDefinition.ini, and which values it gives to keys that are left out. Most tests write
 * a small ini below a temporary content root, load it and compare the fields. One serves the same
 * ini from a scrambled archive, one calls DefaultEventDefinition directly, and the last reads the
 * sample's real data. The table and the content root are process-wide, so a test has to set the
 * root and load before it reads the table, and the root goes back to the empty string afterwards.
 */
#include "core/world_definition.h"

#include <cstdlib>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

// GoogleTest builds a new fixture object for each test, so no ini or archive file carries over
// from one test to the next. The WorldDefinition table does carry over.
class WorldDefinitionTest : public ::testing::Test {
 protected:
  // The directory holds no ini yet: a test that loads without calling Write first gets the
  // missing-file case.
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override {
    // Ends the data source that the archive test opens and does not close itself. It runs after
    // the other tests too, where no archive was opened.
    pck_End();
    SetContentRoot("");
  }
  // Tests that call this several times count on each call replacing the earlier ini completely.
  void Write(const std::string& ini) { WriteWholeFile(dir / "data/WorldDefinition.ini", ini); }
  TempDir dir;
};

// The first section sets the optional keys and the second gives only name and file, so one load
// shows both the values read and their defaults.
TEST_F(WorldDefinitionTest, WorkedExample) {
  Write(
      "[Definition]\r\nnumberOfScreenSets=2\r\n"
      "[ScreenSet 0]\r\nname=Garden\r\nfile=data\\levels\\Garden.level\r\nnbSoundsToPreload=1\r\n"
      "sound0=data\\sfx\\fountain.ogg\r\nmusicSequence=GardenTheme\r\n"
      "[ScreenSet 1]\r\nname=Tower\r\nfile=data\\levels\\Tower.level\r\n");
  LoadWorldDefinition();
  ASSERT_EQ(WorldDefinition.numberOfScreenSets, 2);
  const TScreenSetDefinition& garden = WorldDefinition.screenSet[0];
  EXPECT_EQ(garden.name, "Garden");
  EXPECT_EQ(garden.filename, "data\\levels\\Garden.level");
  EXPECT_EQ(garden.mediaSoundToPreload, std::vector<std::string>{"data\\sfx\\fountain.ogg"});
  EXPECT_TRUE(garden.mediaVideoToPreload.empty());
  // The ini has no eventDefinition key here, so the path is built from the file:
  // data\levels\Garden.level loses its folder and extension, and Garden goes into the events
  // folder with .xml.
  EXPECT_EQ(garden.eventDefinition, "data\\sfx\\eventDefinitions\\Garden.xml");
  EXPECT_EQ(garden.musicSequence, "GardenTheme");
  const TScreenSetDefinition& tower = WorldDefinition.screenSet[1];
  EXPECT_EQ(tower.name, "Tower");
  EXPECT_TRUE(tower.mediaSoundToPreload.empty());
  EXPECT_TRUE(tower.mediaVideoToPreload.empty());
  EXPECT_EQ(tower.eventDefinition, "data\\sfx\\eventDefinitions\\Tower.xml");
  // A missing musicSequence reads as the word INVALID and not as an empty string, so a check for
  // emptiness would not detect it.
  EXPECT_EQ(tower.musicSequence, "INVALID");
}

// The count key fixes a list's length and the number in each key fixes its position. With a count
// of 3 and only sound0 and sound2 given, position 1 stays as an empty string and s2.ogg is not
// moved down.
TEST_F(WorldDefinitionTest, PreloadListsKeepTheirLengthWithGaps) {
  Write(
      "[Definition]\r\nnumberOfScreenSets=1\r\n"
      "[ScreenSet 0]\r\nfile=a.level\r\nnbSoundsToPreload=3\r\nsound0=s0.ogg\r\nsound2=s2.ogg\r\n"
      "nbVideosToPreload=2\r\nvideo1=v1.mp4\r\neventDefinition=custom.xml\r\n");
  LoadWorldDefinition();
  const TScreenSetDefinition& entry = WorldDefinition.screenSet[0];
  EXPECT_EQ(entry.mediaSoundToPreload, (std::vector<std::string>{"s0.ogg", "", "s2.ogg"}));
  EXPECT_EQ(entry.mediaVideoToPreload, (std::vector<std::string>{"", "v1.mp4"}));
  // A given eventDefinition is kept as written; the default for a.level would have been
  // data\sfx\eventDefinitions\a.xml.
  EXPECT_EQ(entry.eventDefinition, "custom.xml");
  EXPECT_EQ(entry.name, "");
}

// A count above its limit empties that list instead of being cut down to the limit, and an error
// is logged. The other list, the rest of the section and the next section must still load.
TEST_F(WorldDefinitionTest, PreloadCountsAboveTheLimitsAreRefused) {
  TempDir logs;
  // The data home and the logger's own path both lie in the temporary directory, so the log goes
  // away with the test.
  setenv("XDG_DATA_HOME", logs.path().c_str(), 1);
  InitializeLogger(logs / "worldtest");
  // The counts are text because they are pasted into the ini as they stand; the sizes are what the
  // lists must hold after the load.
  struct Row {
    std::string sounds, videos;
    size_t soundCount, videoCount;
    bool logged;
  };
  // The first three rows break one limit each, to show that the other list survives. The fourth is
  // one past both limits, and the last is exactly at both, which is still accepted without an
  // error.
  const Row rows[] = {
      {"2147483647", "2", 0, 2, true},  // once std::bad_alloc
      {"20000000", "2", 0, 2, true},    // once 18 s and 630 MB
      {"2", "2147483647", 2, 0, true},
      {std::to_string(MaxSoundsToPreload + 1), std::to_string(MaxVideosToPreload + 1), 0, 0, true},
      {std::to_string(MaxSoundsToPreload), std::to_string(MaxVideosToPreload), size_t(MaxSoundsToPreload),
       size_t(MaxVideosToPreload), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sounds + " sounds, " + r.videos + " videos");
    Write("[Definition]\r\nnumberOfScreenSets=2\r\n[ScreenSet 0]\r\nfile=a.level\r\nnbSoundsToPreload=" + r.sounds +
          "\r\nsound0=s0.ogg\r\nnbVideosToPreload=" + r.videos + "\r\nvideo1=v1.mp4\r\nmusicSequence=M\r\n"
          "[ScreenSet 1]\r\nfile=b.level\r\nnbSoundsToPreload=1\r\nsound0=b.ogg\r\n");
    // The log grows from row to row, so its length before the load is cut off the text read after
    // it. Otherwise the last row, which expects no error, would find the refusals of the earlier
    // rows.
    const std::string before = ReadWholeFile(Logger->LogFileName());
    LoadWorldDefinition();
    const std::string logged = ReadWholeFile(Logger->LogFileName()).substr(before.size());
    ASSERT_EQ(WorldDefinition.numberOfScreenSets, 2);
    const TScreenSetDefinition& entry = WorldDefinition.screenSet[0];
    EXPECT_EQ(entry.mediaSoundToPreload.size(), r.soundCount);
    EXPECT_EQ(entry.mediaVideoToPreload.size(), r.videoCount);
    // A refused list is empty, so it may only be indexed when entries are expected. The video
    // check needs more than one entry because the ini names video1, the second position.
    if (r.soundCount > 0) {
      EXPECT_EQ(entry.mediaSoundToPreload[0], "s0.ogg");
    }
    if (r.videoCount > 1) {
      EXPECT_EQ(entry.mediaVideoToPreload[1], "v1.mp4");
    }
    // The text "[ScreenSet 0] nb" matches the sounds key and the videos key alike, so a refusal of
    // either one counts.
    const bool refused = logged.find("** ERROR **") != std::string::npos &&
                         logged.find("[ScreenSet 0] nb") != std::string::npos &&
                         logged.find("is above the limit") != std::string::npos;
    EXPECT_EQ(refused, r.logged) << logged;
    // The rest of the screen set and the next one are read as usual.
    EXPECT_EQ(entry.musicSequence, "M");
    EXPECT_EQ(WorldDefinition.screenSet[1].mediaSoundToPreload, std::vector<std::string>{"b.ogg"});
  }
  // The logger stops while its directory still exists; logs is removed only when the test returns.
  UninitializeLogger();
  unsetenv("XDG_DATA_HOME");
}

// Folders go with either kind of slash, then the extensions. The longer one has to go first:
// taking .lev out of Garden.level would leave Gardenel. An empty file name still gives a path,
// with nothing before .xml.
TEST_F(WorldDefinitionTest, DefaultEventDefinitions) {
  const std::pair<const char*, const char*> rows[] = {
      {"data\\levels\\Garden.level", "data\\sfx\\eventDefinitions\\Garden.xml"},
      {"Level.lev.lev", "data\\sfx\\eventDefinitions\\Level.xml"},  // every occurrence goes
      {"data/levels/Mixed.LEVEL.level", "data\\sfx\\eventDefinitions\\Mixed.xml"},  // ignoring case
      {"data\\levels\\NoExtension", "data\\sfx\\eventDefinitions\\NoExtension.xml"},
      {"", "data\\sfx\\eventDefinitions\\.xml"},
  };
  for (const auto& [file, expected] : rows) EXPECT_EQ(DefaultEventDefinition(file), expected) << file;
}

TEST_F(WorldDefinitionTest, MissingFileSectionOrCountGiveAnEmptyWorld) {
  // Starts from a count other than 0, so a load that left the table untouched when the file is
  // missing would fail here.
  WorldDefinition.numberOfScreenSets = 5;
  LoadWorldDefinition();
  EXPECT_EQ(WorldDefinition.numberOfScreenSets, 0);
  Write("[Other]\r\nnumberOfScreenSets=4\r\n");
  LoadWorldDefinition();
  EXPECT_EQ(WorldDefinition.numberOfScreenSets, 0);
  // A negative count ends up as 0, so loops that run up to the count do nothing.
  Write("[Definition]\r\nnumberOfScreenSets=-2\r\n");
  LoadWorldDefinition();
  EXPECT_EQ(WorldDefinition.numberOfScreenSets, 0);
}

// Unlike a preload count, too high a number of screen sets is cut to the table's size and the
// first entries are kept.
TEST_F(WorldDefinitionTest, MoreThanTheTableHoldsKeepsTheFirstHundred) {
  std::string ini = "[Definition]\r\nnumberOfScreenSets=101\r\n";
  // Runs to 100 inclusive, so all 101 announced sections exist. S99 is the last one kept and S100
  // is dropped.
  for (int i = 0; i <= 100; ++i) ini += "[ScreenSet " + std::to_string(i) + "]\r\nname=S" + std::to_string(i) + "\r\n";
  Write(ini);
  LoadWorldDefinition();
  ASSERT_EQ(WorldDefinition.numberOfScreenSets, MaxScreenSets);
  EXPECT_EQ(WorldDefinition.screenSet[99].name, "S99");
}

TEST_F(WorldDefinitionTest, ReadFromTheArchiveWhenNoLooseFileExists) {
  // An archive with one entry, scrambled with the key "k".
  const std::string contents = "[Definition]\r\nnumberOfScreenSets=1\r\n[ScreenSet 0]\r\nname=Packed\r\n";
  std::string scrambled = contents;
  // The key is a single character, so each byte is XORed with the same value; doing it again
  // restores the text, and the length does not change.
  for (char& c : scrambled) c = static_cast<char>(c ^ 'k');
  const std::string name = "\\data\\WorldDefinition.ini";
  // Four bytes, lowest first: 15 becomes 0F 00 00 00.
  const auto u32 = [](uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  // The header takes 7 + 4 + 4 = 15 bytes, so the data begins at offset 15 and the entry table at
  // 15 plus the data's size, which is the first number written.
  std::string pak = "BASPACK" + u32(15 + static_cast<uint32_t>(scrambled.size())) + u32(64) + scrambled;
  std::string entry = name;
  // The name field has a fixed width of 255 bytes, filled up with zeros; the data's offset and
  // size follow it. The table itself is not scrambled.
  entry.resize(255, '\0');
  pak += entry + u32(15) + u32(static_cast<uint32_t>(contents.size()));
  WriteWholeFile(dir / "data.pak", pak);
  // The archive is named relative to the content root, the directory it was just written to. Write
  // is not called in this test, as a loose ini would hide the archive.
  ASSERT_TRUE(pck_SetDataSource("data.pak", "k"));
  LoadWorldDefinition();
  ASSERT_EQ(WorldDefinition.numberOfScreenSets, 1);
  EXPECT_EQ(WorldDefinition.screenSet[0].name, "Packed");
}

TEST(WorldDefinitionSample, TheSampleDataDefinesItsScreenSets) {
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  LoadWorldDefinition();
  // Reset straight after the load, because a failing ASSERT below leaves the test at once and
  // would keep the sample as the root for later tests.
  SetContentRoot("");
  ASSERT_EQ(WorldDefinition.numberOfScreenSets, 56);
  EXPECT_EQ(WorldDefinition.screenSet[0].name, "STUDY");  // upper case, as the level launch compares
  EXPECT_EQ(WorldDefinition.screenSet[0].musicSequence, "StudyTheme");
  EXPECT_EQ(WorldDefinition.screenSet[1].eventDefinition, "data\\sfx\\eventDefinitions\\GardenEvents.xml");
  EXPECT_EQ(WorldDefinition.screenSet[2].eventDefinition, "data\\sfx\\eventDefinitions\\Attic.xml");
  // Every file a screen set lists is there once the sample is prepared.
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  // Needs the content root set again, since the listed files are resolved against it. Only EXPECT
  // is used inside, so the reset after the loop is reached even when files are missing.
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i) {
    const TScreenSetDefinition& entry = WorldDefinition.screenSet[i];
    for (const std::vector<std::string>* list : {&entry.mediaSoundToPreload, &entry.mediaVideoToPreload})
      for (const std::string& file : *list) {
        bool exists = false;
        ResolveContentPath(file, &exists);
        EXPECT_TRUE(exists) << entry.name << " lists " << file;
      }
  }
  SetContentRoot("");
  // The content screen sets follow the sample's own.
  EXPECT_EQ(WorldDefinition.screenSet[3].name, "UNDERGROUND2B");
  EXPECT_EQ(WorldDefinition.screenSet[3].filename, "data\\Underground2b.level");
  // The order matters: row i must be screen set 4 + i. The 48 rows cover indices 4 to 51, so a
  // screen set inserted among them in the sample's ini needs a row at the same place here, and the
  // total of 56 has to change as well.
  const std::pair<const char*, const char*> content[] = {{"UNDERGROUND1B", "data\\Underground1b.level"},
                                                         {"LIBRARYBOY", "data\\LibraryBoy.level"},
                                                         {"LIBRARYBASEMENT", "data\\LibraryBasement.level"},
                                                         {"LIBRARYALLEY", "data\\LibraryAlley.level"},
                                                         {"PIRATECARD", "data\\PirateCard.level"},
                                                         {"SHIPWRECK", "data\\Shipwreck.level"},
                                                         {"TOADPOSTER", "data\\ToadPoster.level"},
                                                         {"GRAVEYARD", "data\\Graveyard.level"},
                                                         {"CELLDOOR", "data\\CellDoor.level"},
                                                         {"GARDENER", "data\\WindmillCityGardener.level"},
                                                         {"SUNMOONDOOR", "data\\WindmillCitySunMoonDoor.level"},
                                                         {"UNDERGROUND1", "data\\Underground1.level"},
                                                         {"UNDERGROUND1A", "data\\Underground1a.level"},
                                                         {"UNDERGROUND2", "data\\Underground2.level"},
                                                         {"TOWERFOYER", "data\\TowerFoyer.level"},
                                                         {"TREEROOM", "data\\TreeRoom.level"},
                                                         {"UNDERTAKER_CLOSE", "data\\Undertaker_Close.level"},
                                                         {"BEACON3IRIS", "data\\Beacon3Iris.level"},
                                                         {"TOADCLOSE", "data\\ToadClose.level"},
                                                         {"CH2BEACONVIGNETTE", "data\\Ch2BeaconVignette.level"},
                                                         {"LIBRARYENTRANCE", "data\\LibraryEntrance.level"},
                                                         {"LIBRARIANDESK", "data\\LibrarianDesk.level"},
                                                         {"LIBRARIANEYE", "data\\LibrarianEye.level"},
                                                         {"THEATERCART", "data\\TheaterCart.level"},
                                                         {"U1POPUP", "data\\U1Popup.level"},
                                                         {"TOWERFOYERWALL", "data\\TowerFoyerWall.level"},
                                                         {"SECONDBEACONVIGNETTE", "data\\SecondBeaconVignette.level"},
                                                         {"ARTALLEYBEAST", "data\\ArtAlleyBeast.level"},
                                                         {"CHALKBOARD", "data\\Chalkboard.level"},
                                                         {"ARTALLEY", "data\\ArtAlley.level"},
                                                         {"CHILDRENSROOM", "data\\ChildrensRoom.level"},
                                                         {"VIOLINDOOR", "data\\ViolinDoor.level"},
                                                         {"FROGS", "data\\Frogs.level"},
                                                         {"CRYPTEXT", "data\\CryptExt.level"},
                                                         {"WINDMILLCITY", "data\\WindmillCity.level"},
                                                         {"ENCHANTEDFOREST", "data\\EnchantedForest.level"},
                                                         {"THEATERALLEY", "data\\TheaterAlley.level"},
                                                         {"STAINEDGLASSWINDOW", "data\\StainedGlassWindow.level"},
                                                         {"CRYPTINT", "data\\CryptInt.level"},
                                                         {"LIBRARYPOPUPBOOK", "data\\LibraryPopupBook.level"},
                                                         {"LIBRARIANDESKLONGSHOT", "data\\LibrarianDeskLongshot.level"},
                                                         {"DOLLMAKER_EXT", "data\\Dollmaker_Ext.level"},
                                                         {"CHAPTER2HUB", "data\\Chapter2Hub.level"},
                                                         {"STATUEBASE", "data\\StatueBase.level"},
                                                         {"LIBRARYBASEMENTSTAIRS", "data\\LibraryBasementStairs.level"},
                                                         {"BEACON2BOTTOM", "data\\Beacon2Bottom.level"},
                                                         {"LIBRARYBOTTOM", "data\\LibraryBottom.level"},
                                                         {"CRATTIC", "data\\CRAttic.level"}};
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(content)); ++i) {
    EXPECT_EQ(WorldDefinition.screenSet[4 + i].name, content[i].first);
    EXPECT_EQ(WorldDefinition.screenSet[4 + i].filename, content[i].second);
  }
}

}  // namespace
