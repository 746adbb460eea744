/*
 * Checks the binary file layer from both sides: tests write through its calls and compare the raw
 * bytes on disk, or lay down raw bytes and read them through it. Reads and writes share one
 * pattern, in which the caller holds a handle and a position and each field call moves that
 * position on. Single fields come first, then strings and lists built from them, then copying and
 * batches of saves that replace whole files. Names given to the layer may differ in case and use
 * backslashes, while the checks on disk use exact host paths.
 */
#include "platform/file_io.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

// Every test works in a temporary folder of its own, set as the content root. The same file is
// therefore reached as a bare name through the layer and as dir / name for the raw checks.
class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }

  // Opens name for reading; the test fails when it cannot.
  int32_t OpenRead(const std::string& name, int32_t* size = nullptr) {
    // Both start at -1, so an open that sets nothing is noticed as a failure.
    int32_t handle = -1, length = -1;
    OpenFichierRead(name, handle, length);
    EXPECT_GE(handle, 0) << name;
    if (size != nullptr) *size = length;
    return handle;
  }

  TempDir dir;
};

// Passes only when read throws EEngineError with exactly this text. A normal return reaches FAIL,
// and an exception of another type is not caught here, so gtest reports it.
void ExpectEof(const std::function<void()>& read) {
  try {
    read();
    FAIL() << "expected \"Error reading out of EOF\"";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Error reading out of EOF");
  }
}

// Appends byte by byte, so zero bytes are kept; a string literal passed without a length would end
// at the first one.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

}  // namespace

TEST_F(FileIOTest, FieldsAreLittleEndianOneAfterAnother) {
  int32_t handle = -1, size = -1;
  OpenFichier("fields.bin", handle, size);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(size, 0);
  int32_t pos = 0;
  WriteVariable(true, handle, pos);
  WriteVariable(uint8_t{0xAB}, handle, pos);
  WriteVariable(int16_t{-2}, handle, pos);
  WriteVariable(uint16_t{0xBEEF}, handle, pos);
  WriteVariable(int32_t{-123456}, handle, pos);
  WriteVariable(uint32_t{0xDEADBEEF}, handle, pos);
  WriteVariable(1.5f, handle, pos);
  // The pointer form has no type to take a width from, so the caller passes 4. The bytes go out as
  // they lie in memory, lowest first.
  const int32_t raw = 0x01020304;
  WriteVariable(&raw, handle, pos, 4);
  EXPECT_EQ(pos, 1 + 1 + 2 + 2 + 4 + 4 + 4 + 4);
  CloseFichier(handle);

  // One row per field.
  const std::string expected = Bytes({0x01}) +                    // Boolean true
                               Bytes({0xAB}) +                    // byte
                               Bytes({0xFE, 0xFF}) +              // -2 as 16 bits
                               Bytes({0xEF, 0xBE}) +              // 0xBEEF
                               Bytes({0xC0, 0x1D, 0xFE, 0xFF}) +  // -123456
                               Bytes({0xEF, 0xBE, 0xAD, 0xDE}) +  // 0xDEADBEEF
                               Bytes({0x00, 0x00, 0xC0, 0x3F}) +  // 1.5f
                               Bytes({0x04, 0x03, 0x02, 0x01});   // raw 4-byte field
  EXPECT_EQ(ReadWholeFile(dir / "fields.bin"), expected);

  int32_t length = 0;
  // Opened in capitals although the file was created in lower case: the lookup must ignore case.
  handle = OpenRead("FIELDS.BIN", &length);
  EXPECT_EQ(length, static_cast<int32_t>(expected.size()));
  // Reading has to restart at 0 and follow the order and widths of the writes, since the file
  // holds no type marks that would reveal a mismatch.
  pos = 0;
  bool b = false;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  int32_t r = 0;
  ReadVariable(b, handle, pos);
  ReadVariable(u8, handle, pos);
  ReadVariable(i16, handle, pos, DSmallInt);
  ReadVariable(u16, handle, pos);
  ReadVariable(i32, handle, pos, DInteger);
  ReadVariable(u32, handle, pos, DLongInt);
  ReadVariable(f, handle, pos, DFloat);
  ReadVariable(&r, handle, pos, DNoDecode, 4);
  EXPECT_TRUE(b);
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(i32, -123456);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(r, 0x01020304);
  CloseFichier(handle);
}

TEST_F(FileIOTest, ReadsAreCheckedAgainstTheSizeAtOpening) {
  WriteWholeFile(dir / "six.bin", Bytes({1, 2, 3, 4, 0x11, 0x22}));
  int32_t size = 0;
  const int32_t handle = OpenRead("six.bin", &size);
  ASSERT_EQ(size, 6);

  // Width 0 raises even inside the file.
  int32_t pos = 0;
  int32_t value = 0;
  ExpectEof([&] { ReadVariable(&value, handle, pos, DNoDecode, 0); });

  // A 4-byte read two bytes before the end reads two bytes, keeps the upper two and
  // still advances by four; the next read raises.
  pos = size - 2;
  value = static_cast<int32_t>(0xAABBCCDD);
  ReadVariable(value, handle, pos, DInteger);
  // The last two bytes, 0x11 and 0x22, land in the low half of the value, so 0xAABBCCDD becomes
  // 0xAABB2211.
  EXPECT_EQ(static_cast<uint32_t>(value), 0xAABB2211u);
  EXPECT_EQ(pos, 8);
  // The position is now 8, past the size of 6. The next two checks add a position exactly at the
  // end and a negative one.
  ExpectEof([&] { ReadVariable(value, handle, pos); });
  pos = 6;
  ExpectEof([&] { ReadVariable(value, handle, pos); });
  pos = -1;
  ExpectEof([&] { ReadVariable(value, handle, pos); });

  char buffer[16] = {};
  // Unlike ReadVariable, this call reports a short read by its result: 16 bytes asked for from
  // offset 3 of 6 give 3, and nothing is thrown.
  EXPECT_EQ(ReadFichier(buffer, handle, 3, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), Bytes({4, 0x11, 0x22}));
  CloseFichier(handle);

  // A file created with OpenFichier has read bound 0, also after writing to it.
  int32_t created = -1;
  OpenFichier("new.bin", created, size);
  ASSERT_GE(created, 0);
  pos = 0;
  WriteVariable(int32_t{7}, created, pos);
  pos = 0;
  ExpectEof([&] { ReadVariable(value, created, pos); });
  CloseFichier(created);
  EXPECT_EQ(ReadWholeFile(dir / "new.bin"), Bytes({7, 0, 0, 0}));

  // Reopening empties the file.
  OpenFichier("NEW.BIN", created, size);
  CloseFichier(created);
  EXPECT_EQ(ReadWholeFile(dir / "new.bin"), "");
}

// Size starts at 7 in both parts to show that a failed open sets it to 0. The names cover a
// missing file, a path that climbs out of the root and an empty name.
TEST_F(FileIOTest, FailedOpensGiveANegativeHandle) {
  for (const std::string name : {"missing.bin", "..\\escape.bin", ""}) {
    int32_t handle = 0, size = 7;
    OpenFichierRead(name, handle, size);
    EXPECT_LT(handle, 0) << name;
    EXPECT_EQ(size, 0) << name;
  }
  int32_t handle = 0, size = 7;
  // Creating a file does not create the folders above it, so this open fails too.
  OpenFichier("no\\such\\folder\\x.bin", handle, size);
  EXPECT_LT(handle, 0);
  EXPECT_EQ(size, 0);
}

// A fixed string is a length byte followed by capacity bytes, whatever the text's length. With
// capacity 64, the 300 characters are cut to 64 and the file is 65 bytes long; "Door" also takes
// 65, with 4 in the first byte.
TEST_F(FileIOTest, FixedStringBuffersTruncateAndRoundTrip) {
  const std::string longText(300, 'x');
  struct Row {
    int32_t capacity;
    std::string text;
    std::string readBack;
  };
  const std::vector<Row> rows = {
      {255, longText, longText.substr(0, 255)}, {255, "", ""},
      {64, longText, longText.substr(0, 64)},   {64, "Door", "Door"},
      {32, longText, longText.substr(0, 32)},   {32, std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Row& row : rows) {
    int32_t handle = -1, size = 0, pos = 0;
    OpenFichier("s.bin", handle, size);
    EncodeFixedString(row.text, row.capacity, handle, pos);
    EXPECT_EQ(pos, row.capacity + 1);
    CloseFichier(handle);
    const std::string bytes = ReadWholeFile(dir / "s.bin");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(row.capacity + 1));
    // The cast keeps a length of 255 from turning negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), row.readBack.size());
    EXPECT_EQ(bytes.substr(1, row.readBack.size()), row.readBack);

    handle = OpenRead("s.bin");
    pos = 0;
    // Starts with other text to show that decoding replaces the string, unlike DecodeStringList,
    // which appends.
    std::string text = "old";
    DecodeFixedString(text, row.capacity, handle, pos);
    EXPECT_EQ(text, row.readBack);
    EXPECT_EQ(pos, row.capacity + 1);
    CloseFichier(handle);
  }

  // EncodeString is the 256-byte buffer.
  int32_t handle = -1, size = 0, pos = 0;
  OpenFichier("e.bin", handle, size);
  EncodeString("", handle, pos);
  CloseFichier(handle);
  EXPECT_EQ(ReadWholeFile(dir / "e.bin"), std::string(256, '\0'));

  // A length byte above a 33-byte buffer's capacity reads as 32 characters.
  WriteWholeFile(dir / "bad.bin", std::string(1, '\xC8') + std::string(32, 'q'));
  handle = OpenRead("bad.bin");
  pos = 0;
  std::string text;
  DecodeFixedString(text, 32, handle, pos);
  EXPECT_EQ(text, std::string(32, 'q'));
  CloseFichier(handle);
}

TEST_F(FileIOTest, StringListsCountThenBuffersAndDecodeAppends) {
  int32_t handle = -1, size = 0, pos = 0;
  OpenFichier("empty.bin", handle, size);
  EncodeStringList({}, handle, pos);
  CloseFichier(handle);
  EXPECT_EQ(ReadWholeFile(dir / "empty.bin"), std::string(4, '\0'));

  pos = 0;
  OpenFichier("list.bin", handle, size);
  EncodeStringList({"one", "two"}, handle, pos);
  CloseFichier(handle);
  const std::string bytes = ReadWholeFile(dir / "list.bin");
  ASSERT_EQ(bytes.size(), 4u + 2 * 256);
  EXPECT_EQ(bytes.substr(0, 4), Bytes({2, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x03one"));
  // The second buffer starts at 4 + 256 = 260, after the count and the first buffer.
  EXPECT_EQ(bytes.substr(260, 4), std::string("\x03two"));

  std::vector<std::string> list = {"kept"};
  handle = OpenRead("list.bin");
  pos = 0;
  DecodeStringList(list, handle, pos);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "one", "two"}));
  EXPECT_EQ(pos, 4 + 2 * 256);
  CloseFichier(handle);

  // A count larger than the file holds ends in the EOF error, not in a huge list.
  WriteWholeFile(dir / "short.bin", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + std::string("\x01z") + std::string(254, '\0'));
  handle = OpenRead("short.bin");
  pos = 0;
  list.clear();
  ExpectEof([&] { DecodeStringList(list, handle, pos); });
  EXPECT_EQ(list, (std::vector<std::string>{"z"}));
  CloseFichier(handle);
}

TEST_F(FileIOTest, FileCopyReplacesAlsoAReadOnlyDestination) {
  WriteWholeFile(dir / "Data/Default.save", "fresh");
  TempDir user;  // the game's storage folder
  // The destination lies outside the content root, so its folder is registered for the copy and
  // removed again at the end.
  AddHostFolder(user.path());
  const std::string destination = user / "progress.save";
  WriteWholeFile(destination, "old contents");
  ASSERT_EQ(chmod(destination.c_str(), 0444), 0);

  EXPECT_TRUE(FileCopy("DATA\\default.save", destination));
  EXPECT_EQ(ReadWholeFile(destination), "fresh");
  struct stat st {};
  ASSERT_EQ(stat(destination.c_str(), &st), 0);
  // The copy must be writable by its owner again, or the read-only state would carry over to the
  // new file.
  EXPECT_TRUE(st.st_mode & S_IWUSR);

  // A missing source must be noticed before the destination is touched, so the earlier contents
  // survive.
  EXPECT_FALSE(FileCopy("data\\missing.save", destination));
  EXPECT_EQ(ReadWholeFile(destination), "fresh");
  // Nothing is left beside the destination.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user.path()), {}), 1);
  RemoveHostFolder(user.path());
}

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator gives no fixed order, so the names are sorted to make comparing lists
  // possible.
  std::sort(names.begin(), names.end());
  return names;
}

// Goes through WriteFileBeside, so the caller decides the effect: inside a TFileSaveBatch the file
// waits for the commit, outside one it is current on return. A failed ASSERT ends only this
// helper, and the test goes on.
void WriteText(const std::string& name, const std::string& text) {
  ASSERT_TRUE(WriteFileBeside(
      name,
      [&](int32_t handle, int32_t& position) {
        WriteVariable(text.data(), handle, position, static_cast<int32_t>(text.size()));
      },
      "test"));
}

// The files of a batch wait beside their targets until the commit, which makes them all
// current; a batch given up leaves the old files and nothing beside them.
TEST_F(FileIOTest, ABatchOfFilesChangesTogetherOrNotAtAll) {
  WriteWholeFile(dir / "save/a.save", "old a");
  WriteWholeFile(dir / "save/b.save", "old b");
  {
    // The inner braces matter: this batch is destroyed without a commit, and that is what gives up
    // its files and removes the temporary ones.
    TFileSaveBatch batch;
    WriteText("save\\a.save", "new a");
    WriteText("save\\b.save", "new b");
    EXPECT_EQ(ReadWholeFile(dir / "save/a.save"), "old a") << "nothing is current before the commit";
    EXPECT_EQ(ReadWholeFile(dir / "save/b.save"), "old b");
    // Two old files plus two waiting ones make four entries.
    EXPECT_EQ(Entries(dir / "save").size(), 4u) << "two files wait under temporary names";
  }
  EXPECT_EQ(ReadWholeFile(dir / "save/a.save"), "old a");
  EXPECT_EQ(Entries(dir / "save"), (std::vector<std::string>{"a.save", "b.save"}));

  {
    TFileSaveBatch batch;
    WriteText("save\\a.save", "first a");
    WriteText("save\\a.save", "new a");  // written twice in one save: the last one counts
    WriteText("save\\b.save", "new b");
    // The commit has to come while the batch still exists; the contents are checked after its end,
    // so its destruction must not undo them.
    EXPECT_TRUE(batch.Commit("test"));
  }
  EXPECT_EQ(ReadWholeFile(dir / "save/a.save"), "new a");
  EXPECT_EQ(ReadWholeFile(dir / "save/b.save"), "new b");
  EXPECT_EQ(Entries(dir / "save"), (std::vector<std::string>{"a.save", "b.save"})) << "no commit record left";

  // Outside a batch a file is current at once.
  WriteText("save\\a.save", "later a");
  EXPECT_EQ(ReadWholeFile(dir / "save/a.save"), "later a");
  // Recovery returns false when no interrupted commit is found, which confirms that the batches
  // above left nothing to complete.
  EXPECT_FALSE(RecoverFileSaves(dir / "save")) << "nothing was left to finish";
}

}  // namespace
