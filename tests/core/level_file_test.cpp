/*
 * Checks reading and writing of screen set files byte by byte, against sample bytes that a builder
 * assembles with named marks. Each test works on the global CurrentScreenSet inside a temporary
 * directory that serves as content root, and the fixture resets the reader before and after it.
 * Most tests write a file, perhaps with a count patched at a mark or its end cut off, load it,
 * then look at the globals or save again and compare bytes. Damaged input has two outcomes: a
 * value outside its limits makes the load return false, while data that runs out raises
 * EEngineError.
 */
#include "core/level_file.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "core/loaded_screen_set.h"
#include "platform/hash_map.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "screen_set_samples.h"
#include "test_support.h"

namespace {

// Loads and saves work on global state, so SetUp and TearDown both reset the reader; a test then
// starts from an empty screen set even if the one before it stopped halfway.
class LevelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir.path());
    Reset();
  }
  void TearDown() override {
    Reset();
    // Tests install hooks that capture their local variables by reference. Those variables are
    // gone once the test body ends, so the hooks must be dropped before another load can call
    // them.
    ScreenSetFileHooks = TScreenSetFileHooks();
    SetContentRoot("");
  }
  static void Reset() { ResetScreenSetReader(); }
  // Reads the file even when it was the last one read. The case loops rewrite and load one name
  // repeatedly, and LoadScreenSetFromFile would skip a name it has just read.
  bool Load(const std::string& name) { return ReadScreenSetAfresh(name); }
  // Writes CurrentScreenSet and returns the resulting file's bytes. A failed save is recorded with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Saved(const std::string& name) {
    EXPECT_TRUE(SaveScreenSetToFile(name));
    return ReadWholeFile(dir / name);
  }

  TempDir dir;
};

// Passes only if the read throws EEngineError with exactly this text. An exception of another type
// is not caught here and fails the test by itself.
void ExpectEof(const std::function<void()>& read) {
  try {
    read();
    ADD_FAILURE() << "expected \"Error reading out of EOF\"";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Error reading out of EOF");
  }
}

// The first offset where two byte strings differ, for readable failures.
std::string FirstDifference(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
  }
  // Reached when the shorter string is a prefix of the longer one, so only the lengths can differ:
  // "abc" and "ab" give "sizes 3 and 2".
  return a.size() == b.size() ? "equal" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// "Hit": a circle, refined by a child holding a box; "Alt": no volumes, stored under a
// key that differs from its own name.
void AddSampleHierarchies(TItemCoreStuff& item) {
  item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
  auto* hit = new TBoundingHierarchy(new TBoundingCircle("ring", 10.0f, 20.0f, 0.0f, 5.0f), "Hit");
  hit->AddBoundingHierarchy(
      new TBoundingHierarchy(new TBoundingBox(TVec3(0, 0, 0), TVec3(4, 4, 0), "box"), "HitDetail"));
  item.m_BoundingHierarchy->setValue("Hit", hit);
  item.m_BoundingHierarchy->setValue("Alt", new TBoundingHierarchy("own name"));
}

// A hierarchy's stored form, through its own encoder.
std::string EncodedHierarchy(const TBoundingHierarchy& hierarchy, const std::string& scratch) {
  // The position starts at zero in a file of its own, so the returned bytes can be appended to an
  // expected file at whatever offset the hierarchy belongs.
  int32_t handle = -1, size = 0, pos = 0;
  OpenFichier(scratch, handle, size);
  hierarchy.Encode(handle, pos);
  // The file is closed before it is read back by name, so the read sees everything the encoder
  // wrote.
  CloseFichier(handle);
  return ReadWholeFile(ResolveFileName(scratch));
}

TEST_F(LevelFileTest, WritesExactlyTheLayoutBytes) {
  MakeSampleScreenSet(CurrentScreenSet);
  // The flag selects the layout: false gives the current format, true the previous one, which
  // lacks the item colour.
  const std::string expected = SampleLevelBytes(false).bytes;
  const std::string written = Saved("sample.level");
  EXPECT_EQ(written, expected) << FirstDifference(written, expected);
  // The writer's own changes to the model.
  EXPECT_EQ(CurrentScreenSet.format, 40);
  // Ten is the length of the item's script, "begin end.": five letters, a space and four more
  // characters. The writer brings the stored size in line with the text.
  EXPECT_EQ(CurrentScreenSet.item[0].source.size, 10);
  EXPECT_EQ(CurrentScreenSet.item[0].glowFactor, 0);
  // No temporary file is left beside the target.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(LevelFileTest, BlockSizesFollowTheLayout) {
  const TByteBuilder b = SampleLevelBytes(false);
  // The first visual starts at byte 266, after 4 + 2 + 256 + 4 bytes of header and count, so the
  // distance to the second visual's mark is one block.
  EXPECT_EQ(b.marks.at("visual1") - 266, static_cast<size_t>(kVisualBlockSize));
  // The sample has one location with one hint, so the stretch up to currentLocation is the base
  // block plus a single hint block.
  EXPECT_EQ(b.marks.at("currentLocation") - b.marks.at("location0"),
            static_cast<size_t>(kLocationBlockBaseSize + kLocationHintBlockSize));
  // An item without script, animations, paths and emitters takes the smallest block.
  TLevelCoreStuff& l = CurrentScreenSet;
  // The count and the vector are separate and must be changed together. Everything else in the
  // record is still empty after the reset in SetUp.
  l.nbItems = 1;
  l.item.resize(1);
  const std::string empty = Saved("empty-item.level");
  // These parts add up to 912 bytes, the size of a file with no visuals, locations or items. What
  // remains after subtracting them is the one empty item's block.
  const size_t header = 4 + 2 + 256 + 4 + 4 + 9 * 37 + 37 + 4 + 4 + 256 + 4 + 4;
  EXPECT_EQ(empty.size() - header, static_cast<size_t>(kMinItemBlockSize));
}

TEST_F(LevelFileTest, ReadingBackRestoresEveryStoredField) {
  // The input comes from the builder and not from Saved, so a mistake shared by writer and reader
  // cannot hide itself here.
  WriteWholeFile(dir / "sample.level", SampleLevelBytes(false).bytes);
  int changed = 0;
  ScreenSetFileHooks.OnLevelChanged = [&] { ++changed; };
  ASSERT_TRUE(Load("sample.level"));
  EXPECT_TRUE(ScreenSetLoadPending);
  EXPECT_TRUE(ScenePrecacheRequested);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(GetDynamicLabelFile(), "sample_labels.txt");
  EXPECT_EQ(loadedScreenSetFile, ResolveFileName("sample.level"));
  EXPECT_EQ(CurrentScreenSetFileName, loadedScreenSetFile);

  const TLevelCoreStuff& l = CurrentScreenSet;
  EXPECT_EQ(l.format, 40);
  EXPECT_EQ(l.nbVisuals, 2);
  EXPECT_TRUE(l.visual[1].isMainLayerVisualToLoadOnDemand);
  EXPECT_EQ(l.backgroundLayer[1][2].key, "bg12");
  EXPECT_EQ(l.location[0].adjacentLevelId[99], -1);
  EXPECT_EQ(l.location[0].hints[0].required_lens, "LENS_X");
  ASSERT_EQ(l.nbItems, 1);
  ASSERT_EQ(l.item.size(), 1u);
  const TItemCoreStuff& it = l.item[0];
  EXPECT_EQ(CodeToString(it.source), "begin end.");
  EXPECT_EQ(it.slowMotionFactor, 7);
  // This text sits beyond nbFriendlyVariables and still comes back, so entries past that count
  // must go on being stored. Emitter names, checked below, follow the opposite rule.
  EXPECT_EQ(it.friendlyVariable[5].stringValue, "past the count");
  EXPECT_EQ(it.move[0].step[1].blue, 3);
  EXPECT_EQ(it.Red, 10);
  EXPECT_EQ(it.Darkness, 200);
  EXPECT_EQ(it.m_Emitters[0], "Sparks");
  EXPECT_EQ(it.m_Emitters[1], "");  // names past the count are emptied
  // Every item read owns a new, empty hierarchy map and two matrices.
  ASSERT_NE(it.m_BoundingHierarchy, nullptr);
  EXPECT_EQ(it.m_BoundingHierarchy->getCount(), 0);
  EXPECT_TRUE(it.m_BoundingHierarchy->caseSensitive());
  EXPECT_NE(it.m_WorldMatrix, nullptr);
  EXPECT_NE(it.m_InvertWorldMatrix, nullptr);

  // Writing the record read gives the same file: every stored field came back.
  const std::string again = Saved("again.level");
  const std::string expected = SampleLevelBytes(false).bytes;
  EXPECT_EQ(again, expected) << FirstDifference(again, expected);
}

TEST_F(LevelFileTest, ReadsThePreviousFormat) {
  WriteWholeFile(dir / "old.level", SampleLevelBytes(true).bytes);
  // Starts at -1 so that a hook that never ran can be told from one that reported no items.
  int items = -1;
  ScreenSetFileHooks.OnPreviousScreenSetRead = [&](int32_t n) { items = n; };
  // Reading the previous format uses up the pending location name too, although it leaves the
  // current screen set alone.
  nextLocationName = "Nowhere";
  TLevelCoreStuffPrevious old;
  ASSERT_TRUE(LoadPreviousScreenSetFromFile("old.level", old));
  EXPECT_EQ(items, 1);
  EXPECT_TRUE(nextLocationName.empty());
  EXPECT_TRUE(ScenePrecacheRequested);
  ASSERT_EQ(old.item.size(), 1u);
  EXPECT_EQ(old.item[0].Darkness, 200);
  // The previous format has no colour, so the field keeps zero. The migration below has to supply
  // 10, 20 and 30 to match the current sample.
  EXPECT_EQ(old.item[0].Red, 0);
  EXPECT_EQ(old.item[0].ClipHeight, 0.75f);
  EXPECT_EQ(old.item[0].m_Emitters[0], "Sparks");
  // The current screen set and the read-last rule are not touched.
  EXPECT_EQ(CurrentScreenSet.nbItems, 0);
  EXPECT_TRUE(loadedScreenSetFile.empty());

  // Migrated: the colour added, the file is the current format of the same screen set.
  CurrentScreenSet = std::move(old);
  CurrentScreenSet.item[0].Red = 10;
  CurrentScreenSet.item[0].Green = 20;
  CurrentScreenSet.item[0].Blue = 30;
  const std::string migrated = Saved("new.level");
  const std::string expected = SampleLevelBytes(false).bytes;
  EXPECT_EQ(migrated, expected) << FirstDifference(migrated, expected);

  TLevelCoreStuffPrevious missing;
  // Nine is a marker: a missing file must return false and leave the caller's record as it was.
  missing.nbVisuals = 9;
  EXPECT_FALSE(LoadPreviousScreenSetFromFile("nothing.level", missing));
  EXPECT_EQ(missing.nbVisuals, 9);
}

TEST_F(LevelFileTest, TruncatedFilesRaiseEndOfFile) {
  const std::string bytes = SampleLevelBytes(false).bytes;
  // Length 3 ends inside the four-byte total size, 100 before the visuals and 466 is 200 bytes
  // past their start. The last four bytes hold the hierarchy count, so size - 5 removes it with
  // one byte more and size - 1 cuts into it.
  for (size_t length : {size_t{0}, size_t{3}, size_t{100}, size_t{266 + 200}, bytes.size() / 2, bytes.size() - 5,
                        bytes.size() - 1}) {
    SCOPED_TRACE(length);
    WriteWholeFile(dir / "cut.level", bytes.substr(0, length));
    // The record and the file name are filled beforehand, so that finding them empty afterwards
    // proves the failed read cleared them.
    MakeSampleScreenSet(CurrentScreenSet);
    loadedScreenSetFile = "something else";
    ExpectEof([&] { LoadScreenSetFromFile("cut.level"); });
    // Neither the old screen set nor half of the new one stays, and a retry reads again.
    EXPECT_EQ(CurrentScreenSet.nbItems, 0);
    EXPECT_TRUE(CurrentScreenSet.item.empty());
    EXPECT_TRUE(CurrentScreenSet.labelsFile.empty());
    EXPECT_TRUE(loadedScreenSetFile.empty());
  }
  const std::string previous = SampleLevelBytes(true).bytes;
  WriteWholeFile(dir / "cut.level", previous.substr(0, previous.size() - 1));
  TLevelCoreStuffPrevious old;
  old.nbVisuals = 9;
  ExpectEof([&] { LoadPreviousScreenSetFromFile("cut.level", old); });
  // The caller's record takes new values only from a complete read; a file short by one byte
  // leaves the marker in place.
  EXPECT_EQ(old.nbVisuals, 9);
}

TEST_F(LevelFileTest, CountsThatTheFileCannotHoldRaiseEndOfFile) {
  // Unbounded tables: a count whose entries do not fit in the rest of the file.
  struct Case {
    const char* mark;
    int32_t value;
  } cases[] = {{"nbItems", 2}, {"nbItems", 0x7FFFFFFF}, {"scriptSize", 1000000}, {"nbMoves", 400000},
               {"nbSteps", 0x10000000}, {"hierarchies", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mark) + " " + std::to_string(c.value));
    TByteBuilder b = SampleLevelBytes(false);
    b.PatchI32(c.mark, c.value);
    WriteWholeFile(dir / "big.level", b.bytes);
    ExpectEof([&] { Load("big.level"); });
  }
}

// Tables with a fixed capacity, negative counts and overlong texts are refused with a log line and
// a false result, without an exception. That separates them from the oversized counts of the test
// above.
TEST_F(LevelFileTest, CountsAndLengthsAboveTheLimitsAreRefused) {
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  InitializeLogger(dir / "leveltest");
  // The name is taken while the logger exists, because the file is read only after the logger has
  // been shut down.
  const std::string logFile = Logger->LogFileName();
  struct Case {
    const char* mark;
    int32_t value;
    // True when the mark points at a string's one-byte length, false when it points at a four-byte
    // count. Patching four bytes at a length would also overwrite the text.
    bool byte;
  } cases[] = {
      {"nbVisuals", 401, false},       {"nbVisuals", -1, false},       {"nbItems", -1, false},
      {"nbLocations", 16, false},      {"nbAdjacentLevel", 101, false}, {"nbHints", 65, false},
      {"nbFriendlyVariables", 65, false}, {"nbAnimations", 65, false}, {"numEmitters", 11, false},
      {"numEmitters", -3, false},      {"scriptSize", -1, false},      {"nbMoves", -1, false},
      {"nbSteps", -2, false},          {"itemKey", 33, true},          {"hint0", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mark) + " " + std::to_string(c.value));
    TByteBuilder b = SampleLevelBytes(false);
    // This length has no mark of its own and is reached by an offset from the hint's start. 200
    // exceeds the field's 32 characters and is refused, as 33 is for itemKey.
    if (std::string(c.mark) == "hint0") {
      // required_tool's length byte, in a string[32].
      b.bytes[b.marks.at("hint0") + 24 + 69 + 5] = static_cast<char>(200);
    } else if (c.byte) {
      b.PatchU8(c.mark, static_cast<uint8_t>(c.value));
    } else {
      b.PatchI32(c.mark, c.value);
    }
    WriteWholeFile(dir / "bad.level", b.bytes);
    // A filled record makes the zero counts below meaningful: a refused file must not leave the
    // old screen set in place.
    MakeSampleScreenSet(CurrentScreenSet);
    EXPECT_FALSE(Load("bad.level"));
    EXPECT_EQ(CurrentScreenSet.nbItems, 0);
    EXPECT_EQ(CurrentScreenSet.nbVisuals, 0);
    EXPECT_TRUE(loadedScreenSetFile.empty());
  }
  UninitializeLogger();
  const std::string log = ReadWholeFile(logFile);
  EXPECT_NE(log.find("Screenset file refused: "), std::string::npos);
  EXPECT_NE(log.find("visual count 401 outside 0..400"), std::string::npos);
  EXPECT_NE(log.find("emitter count 11 outside 0..10"), std::string::npos);
  EXPECT_NE(log.find("a text of 33 characters in a field of 32"), std::string::npos);

}

TEST_F(LevelFileTest, ScreenSetsAtTheLimitsAreHeldCompletely) {
  // The reference names the global record, so after Load the same variable shows what was read
  // from the file.
  TLevelCoreStuff& l = CurrentScreenSet;
  l.nbVisuals = kMaxVisuals;
  for (int32_t i = 0; i < kMaxVisuals; ++i) l.visual[static_cast<size_t>(i)].key = KW("v" + std::to_string(i), i);
  l.nbLocations = kMaxLocations;
  for (int32_t i = 0; i < kMaxLocations; ++i) {
    TLocationEntry& loc = l.location[static_cast<size_t>(i)];
    loc.key = KW("loc" + std::to_string(i), i);
    loc.nbAdjacentLevel = kMaxAdjacentLevels;
    loc.adjacentLevelId.fill(i);
  }
  // The last location, index 14 of 15, gets the full hint table, so both limits are exercised at
  // the far end of their arrays.
  l.location[14].nbHints = kMaxLocationHints;
  for (int32_t i = 0; i < kMaxLocationHints; ++i) l.location[14].hints[static_cast<size_t>(i)].order_id = i + 1;
  l.nbItems = 1;
  l.item.resize(1);
  TItemCoreStuff& it = l.item[0];
  it.m_NumEmitters = kMaxItemEmitters;
  for (int32_t i = 0; i < kMaxItemEmitters; ++i) it.m_Emitters[static_cast<size_t>(i)] = "e" + std::to_string(i);
  it.nbAnimations = kMaxItemAnimations;
  it.animation[63].key = KW("last", 63);
  it.nbFriendlyVariables = kMaxFriendlyVariables;
  // A longer text is cut to its field.
  it.hintName = std::string(40, 'h');
  const std::string first = Saved("full.level");
  ASSERT_TRUE(Load("full.level"));
  EXPECT_EQ(l.visual[399].key.key, "v399");
  EXPECT_EQ(l.location[14].hints[63].order_id, 64);
  EXPECT_EQ(l.location[14].adjacentLevelId[99], 14);
  EXPECT_EQ(l.item[0].m_Emitters[9], "e9");
  EXPECT_EQ(l.item[0].animation[63].key.key, "last");
  EXPECT_EQ(l.item[0].hintName, std::string(32, 'h'));
  // The 40-character hint was already cut to 32 in the first file, so loading and saving once more
  // changes nothing.
  EXPECT_EQ(Saved("full2.level"), first);
}

TEST_F(LevelFileTest, AnEmptyScreenSetReadsEmpty) {
  const std::string bytes = Saved("empty.level");
  EXPECT_EQ(bytes.size(), 4u + 2 + 256 + 4 + 4 + 9 * 37 + 37 + 4 + 4 + 256 + 4 + 4);
  // Loading over a filled record shows that zero counts in the file really replace the old
  // contents.
  MakeSampleScreenSet(CurrentScreenSet);
  ASSERT_TRUE(Load("empty.level"));
  EXPECT_EQ(CurrentScreenSet.nbVisuals, 0);
  EXPECT_EQ(CurrentScreenSet.nbLocations, 0);
  EXPECT_EQ(CurrentScreenSet.nbItems, 0);
  EXPECT_TRUE(CurrentScreenSet.item.empty());
}

TEST_F(LevelFileTest, TheFileReadLastIsNotReadAgain) {
  WriteWholeFile(dir / "sample.level", SampleLevelBytes(false).bytes);
  int changed = 0;
  ScreenSetFileHooks.OnLevelChanged = [&] { ++changed; };
  ASSERT_TRUE(Load("sample.level"));
  // This edit is a marker: a second read of the file would bring back the stored labels name. The
  // pending flag is lowered for the same reason, to see whether the call raises it again.
  CurrentScreenSet.labelsFile = "changed in play";
  ScreenSetLoadPending = false;
  // Calls the loader directly, since Load would force a new read. The call still succeeds and asks
  // for the pending load, but the level-changed hook stays silent.
  EXPECT_TRUE(LoadScreenSetFromFile("SAMPLE.level"));  // the same file, in another case
  EXPECT_TRUE(ScreenSetLoadPending);
  EXPECT_EQ(CurrentScreenSet.labelsFile, "changed in play");
  EXPECT_NE(CurrentScreenSet.item[0].m_BoundingHierarchy, nullptr);  // nothing freed
  EXPECT_EQ(changed, 1);
}

TEST_F(LevelFileTest, AMissingFileFreesTheDynamicDataOnly) {
  WriteWholeFile(dir / "sample.level", SampleLevelBytes(false).bytes);
  ASSERT_TRUE(Load("sample.level"));
  // The hook is installed after the first load, so the count covers the failed call alone: the
  // level change is announced even when no file is found.
  int changed = 0;
  ScreenSetFileHooks.OnLevelChanged = [&] { ++changed; };
  EXPECT_FALSE(LoadScreenSetFromFile("missing.level"));
  EXPECT_EQ(changed, 1);
  // With the hierarchies and matrices freed, the remembered name must go as well; otherwise
  // loading sample.level again would be skipped and the item would stay without them.
  EXPECT_TRUE(loadedScreenSetFile.empty());
  ASSERT_EQ(CurrentScreenSet.nbItems, 1);
  EXPECT_EQ(CurrentScreenSet.item[0].key.key, "Key");
  EXPECT_EQ(CurrentScreenSet.item[0].m_BoundingHierarchy, nullptr);
  EXPECT_EQ(CurrentScreenSet.item[0].m_WorldMatrix, nullptr);
  // Such an item is saved without hierarchies.
  EXPECT_TRUE(SaveScreenSetToFile("after.level"));
}

TEST_F(LevelFileTest, NextLocationNameChoosesTheLocationAndIsConsumed) {
  MakeSampleScreenSet(CurrentScreenSet);
  CurrentScreenSet.nbLocations = 3;
  CurrentScreenSet.location[1].key = KW("Attic", 1);
  CurrentScreenSet.location[2].key = KW("Cellar", 2);
  Saved("three.level");
  struct Case {
    const char* name;
    int32_t expected;
  } cases[] = {{"Cellar", 2}, {"Attic", 1}, {"attic", 0}, {"Roof", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again in each round because the load empties it, whether or not a location matched.
    nextLocationName = c.name;
    ASSERT_TRUE(Load("three.level"));
    EXPECT_EQ(CurrentScreenSet.currentLocation, c.expected);
    EXPECT_TRUE(nextLocationName.empty());
  }
}

TEST_F(LevelFileTest, SavingReplacesTheFileAndRefusesUnwritablePlaces) {
  // Old content that survived the save would show up as x characters in the comparison.
  WriteWholeFile(dir / "scene.level", std::string(100000, 'x'));
  MakeSampleScreenSet(CurrentScreenSet);
  EXPECT_EQ(Saved("scene.level"), SampleLevelBytes(false).bytes);
  EXPECT_FALSE(SaveScreenSetToFile("no-such-folder/deeper/scene.level"));
  EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST_F(LevelFileTest, ItemHierarchiesAreStoredUnderTheirNames) {
  MakeSampleScreenSet(CurrentScreenSet);
  TItemCoreStuff& item = CurrentScreenSet.item[0];
  AddSampleHierarchies(item);
  // Expected: the sample's bytes up to the count, then per entry in the map's order its
  // key as string[255] and the hierarchy's stored form.
  TByteBuilder b = SampleLevelBytes(false);
  // Cuts the file just before the hierarchy count, which is then written anew as 2, followed by
  // the entries.
  b.bytes.resize(b.marks.at("hierarchies"));
  b.I32(2);
  // The writer walks the same map, so the expected entries follow the iterator and not the order
  // in which "Hit" and "Alt" were added.
  for (auto it = item.m_BoundingHierarchy->getIterator(); it->validEntry(); it->next()) {
    b.Str(it->getKey(), 255);
    b.bytes += EncodedHierarchy(*static_cast<TBoundingHierarchy*>(it->getValue()), "scratch.bin");
  }
  const uint32_t total = static_cast<uint32_t>(b.bytes.size());
  // Stores the new total with the low byte first: 70000 is 0x11170 and becomes 70 11 01 00.
  // Without this the comparison would already fail in the first four bytes.
  for (int i = 0; i < 4; ++i) b.bytes[static_cast<size_t>(i)] = static_cast<char>(total >> (8 * i));
  const std::string written = Saved("hier.level");
  EXPECT_EQ(written, b.bytes) << FirstDifference(written, b.bytes);

  ASSERT_TRUE(Load("hier.level"));
  // The pointer belongs to the item and is good only until the next load, which is why the last
  // check of this test fetches the map again.
  tStringHash* map = CurrentScreenSet.item[0].m_BoundingHierarchy.get();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getCount(), 2);
  EXPECT_EQ(map->getValue("hit"), nullptr);  // keys are case-sensitive
  auto* hit = static_cast<TBoundingHierarchy*>(map->getValue("Hit"));
  ASSERT_NE(hit, nullptr);
  ASSERT_EQ(hit->BoundingVolumes().size(), 1u);
  EXPECT_EQ(hit->BoundingVolumes()[0]->GetType(), tBoundingCircleType);
  ASSERT_EQ(hit->BoundingHierarchies().size(), 1u);
  EXPECT_EQ(hit->BoundingHierarchies()[0]->Name(), "HitDetail");
  auto* alt = static_cast<TBoundingHierarchy*>(map->getValue("Alt"));
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt->Name(), "own name");
  // An equal second file also shows that the map rebuilt by the reader is walked in the same order
  // as the one first saved.
  EXPECT_EQ(Saved("hier2.level"), written);

  // Reading another screen set frees them (the sanitizer build checks for leaks).
  MakeSampleScreenSet(CurrentScreenSet);
  Saved("plain.level");
  ASSERT_TRUE(Load("plain.level"));
  EXPECT_EQ(CurrentScreenSet.item[0].m_BoundingHierarchy->getCount(), 0);
}

TEST_F(LevelFileTest, AHierarchyNameStoredTwiceKeepsTheLaterOne) {
  MakeSampleScreenSet(CurrentScreenSet);
  TByteBuilder b = SampleLevelBytes(false);
  // The count is the last thing in the sample, so the two entries can simply be appended. The
  // total size at the front stays as it was, and the file still loads.
  b.PatchI32("hierarchies", 2);
  b.Str("Hit", 255);
  b.bytes += EncodedHierarchy(TBoundingHierarchy("first"), "scratch.bin");
  b.Str("Hit", 255);
  b.bytes += EncodedHierarchy(TBoundingHierarchy("second"), "scratch.bin");
  WriteWholeFile(dir / "twice.level", b.bytes);
  ASSERT_TRUE(Load("twice.level"));
  tStringHash* map = CurrentScreenSet.item[0].m_BoundingHierarchy.get();
  EXPECT_EQ(map->getCount(), 1);
  EXPECT_EQ(static_cast<TBoundingHierarchy*>(map->getValue("Hit"))->Name(), "second");
}

// Reading a file and writing it again through the shared codec gives the same bytes.
TEST_F(LevelFileTest, ReadingThenWritingGivesTheSameBytes) {
  const std::string sample = SampleLevelBytes(false).bytes;
  WriteWholeFile(dir / "sample.level", sample);
  ASSERT_TRUE(Load("sample.level"));
  const std::string again = Saved("again.level");
  EXPECT_EQ(again, sample) << FirstDifference(again, sample);
}

// A hit-volume hierarchy nested deeper than the limit stops the read with the
// hierarchy's format error; at the limit the screen set is read and saved whole.
TEST_F(LevelFileTest, HierarchiesNestedDeeperThanTheLimitStopTheRead) {
  // Runs once at the limit of 64 and once with 65 levels, to pin down the boundary from both
  // sides.
  for (int32_t levels : {TBoundingHierarchy::MaxNestingDepth, TBoundingHierarchy::MaxNestingDepth + 1}) {
    SCOPED_TRACE(levels);
    MakeSampleScreenSet(CurrentScreenSet);
    TByteBuilder b = SampleLevelBytes(false);
    b.PatchI32("hierarchies", 1);
    b.Str("Deep", 255);
    // Builds a chain: each level is a name, no volumes and one child, except the innermost, which
    // has no children.
    for (int32_t level = 1; level <= levels; ++level) {
      b.Str("L" + std::to_string(level), 255);
      b.I32(0);
      b.I32(level == levels ? 0 : 1);
    }
    WriteWholeFile(dir / "deep.level", b.bytes);
    if (levels <= TBoundingHierarchy::MaxNestingDepth) {
      ASSERT_TRUE(Load("deep.level"));
      const std::string again = Saved("deep-again.level");
      // The saved copy carries its own total size in the first four bytes.
      EXPECT_EQ(again.substr(4), b.bytes.substr(4)) << FirstDifference(again.substr(4), b.bytes.substr(4));
    } else {
      try {
        Load("deep.level");
        ADD_FAILURE() << "read";
      } catch (const EEngineError& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and text after it is allowed.
        EXPECT_EQ(std::string(e.what()).rfind("Bounding hierarchy nested deeper than 64 levels", 0), 0u) << e.what();
      }
      EXPECT_EQ(CurrentScreenSet.nbItems, 0);
      EXPECT_TRUE(loadedScreenSetFile.empty());
    }
  }
}

// Damaged files: truncated at every kind of place and with flipped bits. Each read
// either succeeds, is refused, or raises the reader's error; nothing else happens (the
// sanitizer build checks the memory side).
TEST_F(LevelFileTest, DamagedFilesNeverCrashTheReader) {
  // The sample with two hit-volume hierarchies on its item.
  MakeSampleScreenSet(CurrentScreenSet);
  AddSampleHierarchies(CurrentScreenSet.item[0]);
  const std::string good = Saved("with-hierarchies.level");
  const std::string old = SampleLevelBytes(true).bytes;
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(1234);
  int raised = 0;
  int refused = 0;
  for (int round = 0; round < 600; ++round) {
    // Choosing the bytes by threes and the reader by twos sends both formats through both readers:
    // round 2 gives old bytes to Load, round 5 gives them to the previous reader.
    std::string bytes = round % 3 == 2 ? old : good;
    // Cuts to between zero and size - 1 bytes. Rounds divisible by four are even, so the cut files
    // go to Load.
    if (round % 4 == 0) bytes.resize(random() % bytes.size());
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int f = 0; f < flips && !bytes.empty(); ++f) {
      const size_t at = random() % bytes.size();
      // Aim half the flips at the first 300 bytes, where the header counts are.
      const size_t where = f % 2 == 0 && bytes.size() > 300 ? at % 300 : at;
      bytes[where] = static_cast<char>(bytes[where] ^ (1 << (random() % 8)));
    }
    WriteWholeFile(dir / "fuzz.level", bytes);
    try {
      if (round % 2 == 0) {
        if (!Load("fuzz.level")) ++refused;
      } else {
        TLevelCoreStuffPrevious record;
        if (!LoadPreviousScreenSetFromFile("fuzz.level", record)) ++refused;
      }
    } catch (const EEngineError& e) {
      // The hierarchy decoder raises its own error for a volume kind it cannot read.
      const std::string what = e.what();
      EXPECT_TRUE(what == "Error reading out of EOF" || what.rfind("Unknown bounding volume kind", 0) == 0) << what;
      ++raised;
    }
  }
  // Both outcomes must have occurred, otherwise the damage was too mild for the loop to have
  // tested anything.
  EXPECT_GT(raised, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
