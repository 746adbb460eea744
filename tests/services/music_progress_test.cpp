/*
 * Checks the music progress table: its lookups by name and its binary form. A test fills a table,
 * encodes it to out.bin in a temporary folder, and compares the bytes with hand-built ones or
 * decodes them from in.bin into a second table. The expected bytes come from small helpers that do
 * not use the encoder, so a mistake shared by encoder and decoder still shows. The content root
 * must point at the temporary folder before a file is opened, because the tests pass bare file
 * names.
 */
#include "services/music_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "platform/utilities.h"
#include "test_support.h"

namespace {

class MusicProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }

  // Encodes through a real file. The writer advances position as it goes, so comparing it with the
  // file size shows that its count agrees with what reached the disk.
  std::string Write(TMusicProgressManager& table) {
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier("out.bin", handle, size);
    EXPECT_GE(handle, 0);
    TBinaryWriter out(handle, position);
    table.Encode(out);
    // Closed first, because the bytes are then read back by name and not through this handle.
    CloseFichier(handle);
    const std::string bytes = ReadWholeFile(dir_ / "out.bin");
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
    return bytes;
  }
  // Reads the bytes into the table; false when the read ran past the end.
  bool Read(const std::string& bytes, TMusicProgressManager& table) {
    WriteWholeFile(dir_ / "in.bin", bytes);
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead("in.bin", handle, size);
    TBinaryReader in(handle, position, size);
    bool complete = true;
    try {
      // Running past the end throws. Catching it here lets the handle be closed and leaves the
      // entries decoded so far in the table for the caller to inspect.
      table.Decode(in);
    } catch (const EEngineError&) {
      complete = false;
    }
    CloseFichier(handle);
    return complete;
  }

  TempDir dir_;
};

std::string I32Bytes(int32_t v) {
  std::string bytes;
  // Lowest byte first: 2 gives 02 00 00 00. The unsigned cast keeps the shift free of sign bits,
  // and -1 gives four FF bytes.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return bytes;
}

// One 264-byte entry record: length byte, the name, zeros up to 256 bytes, two ids.
std::string Record(const std::string& name, int32_t track, int32_t layer) {
  // The length must fit one byte, so callers pass at most 255 characters. For MAIN_MENU that is 1
  // + 9 bytes, 246 zeros, then 8 bytes of ids: 264.
  std::string bytes(1, static_cast<char>(name.size()));
  bytes += name;
  bytes.resize(256, '\0');
  return bytes + I32Bytes(track) + I32Bytes(layer);
}

TEST_F(MusicProgressTest, EmptyTableIsTheCountAlone) {
  TMusicProgressManager table;
  EXPECT_EQ(Write(table), std::string(4, '\0'));
}

TEST_F(MusicProgressTest, OneEntryWithLayerMinusOneGoldenBytes) {
  TMusicProgressManager table;
  table.SetProgress("MAIN_MENU", 2, -1);
  const std::string bytes = Write(table);
  ASSERT_EQ(bytes.size(), 4u + 264u);
  // One row per field of the piece.
  EXPECT_EQ(bytes.substr(0, 4), I32Bytes(1)) << "count";
  // Offsets count from the start of the file: 4 bytes of count, the length at 4, the name at 5 to
  // 13, zeros up to 259, the ids at 260 and 264.
  EXPECT_EQ(bytes[4], '\x09') << "name length";
  EXPECT_EQ(bytes.substr(5, 9), "MAIN_MENU") << "name";
  EXPECT_EQ(bytes.substr(14, 246), std::string(246, '\0')) << "name tail";
  EXPECT_EQ(bytes.substr(260, 4), I32Bytes(2)) << "track id";
  EXPECT_EQ(bytes.substr(264, 4), std::string(4, '\xFF')) << "layer id";

  TMusicProgressManager back;
  ASSERT_TRUE(Read(bytes, back));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetTrackDefID("MAIN_MENU"), 2);
  EXPECT_EQ(back.GetLayerID("MAIN_MENU"), -1);
  EXPECT_EQ(back.GetProgress("MAIN_MENU")->m_sequenceID, "MAIN_MENU");
}

TEST_F(MusicProgressTest, KeysIgnoreCaseAndTheLastSetWins) {
  TMusicProgressManager table;
  EXPECT_EQ(table.GetProgress("MAIN_MENU"), nullptr);
  // An unknown name gives 0 for both ids, the same as a stored 0; only the null from GetProgress
  // tells them apart.
  EXPECT_EQ(table.GetTrackDefID("MAIN_MENU"), 0);
  EXPECT_EQ(table.GetLayerID("MAIN_MENU"), 0);
  table.SetProgress("MAIN_MENU", 2, 1);
  table.SetProgress("main_menu", 3, 0);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.GetTrackDefID("Main_Menu"), 3);
  EXPECT_EQ(table.GetLayerID("MAIN_MENU"), 0);
  // The stored name is the one given last; it is what the file keeps.
  EXPECT_EQ(table.GetProgress("MAIN_MENU")->m_sequenceID, "main_menu");
  EXPECT_EQ(Write(table), I32Bytes(1) + Record("main_menu", 3, 0));
}

TEST_F(MusicProgressTest, EntriesAreWrittenInTheMapsIterationOrder) {
  TMusicProgressManager table;
  table.SetProgress("StudyTheme", 1, 2);
  // The empty name is a key like the others, and its ids of -1 must survive the round trip.
  table.SetProgress("", -1, -1);
  table.SetProgress("AtticTheme", 0, 0);
  const std::string bytes = Write(table);
  ASSERT_EQ(bytes.size(), 4u + 3u * 264u);
  TMusicProgressManager back;
  ASSERT_TRUE(Read(bytes, back));
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.GetTrackDefID("STUDYTHEME"), 1);
  EXPECT_EQ(back.GetLayerID("studytheme"), 2);
  EXPECT_EQ(back.GetTrackDefID(""), -1);
  EXPECT_EQ(back.GetLayerID(""), -1);
  // Read back, the table writes the same bytes: the order is the map's own.
  EXPECT_EQ(Write(back), bytes);
}

TEST_F(MusicProgressTest, LongNameIsCutTo255Characters) {
  TMusicProgressManager table;
  table.SetProgress(std::string(300, 'x'), 4, 5);
  const std::string bytes = Write(table);
  ASSERT_EQ(bytes.size(), 4u + 264u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 255);
  TMusicProgressManager back;
  ASSERT_TRUE(Read(bytes, back));
  // After reading, the key is the cut name, so 255 characters find it, again in either case.
  EXPECT_EQ(back.GetTrackDefID(std::string(255, 'X')), 4);
}

TEST_F(MusicProgressTest, ReadingRepeatedNamesKeepsTheLaterRecord) {
  TMusicProgressManager table;
  // The count says two, but both names are one key, so a single entry remains.
  ASSERT_TRUE(Read(I32Bytes(2) + Record("Attic", 1, 1) + Record("ATTIC", 7, 8), table));
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.GetTrackDefID("attic"), 7);
  EXPECT_EQ(table.GetLayerID("attic"), 8);
}

TEST_F(MusicProgressTest, ReadPastTheEndKeepsTheEntriesReadBefore) {
  TMusicProgressManager table;
  // The count promises three records and two follow, so the third read throws after the first two
  // were stored.
  EXPECT_FALSE(Read(I32Bytes(3) + Record("One", 1, 1) + Record("Two", 2, 2), table));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.GetTrackDefID("Two"), 2);
  // A negative count reads nothing.
  TMusicProgressManager none;
  EXPECT_TRUE(Read(I32Bytes(-1) + Record("One", 1, 1), none));
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(MusicProgressTest, ClearProgressEmptiesTheTable) {
  TMusicProgressManager table;
  table.SetProgress("A", 1, 1);
  table.SetProgress("B", 2, 2);
  table.ClearProgress(true);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(Write(table), std::string(4, '\0'));
}

}  // namespace
