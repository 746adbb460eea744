/*
 * Checks that one field layout drives a binary writer and a binary reader to the same bytes.
 * SampleLayout is a template over the codec, so Write and Read of the fixture visit the fields of
 * Sample in one order, and the hand-written rows of Expected() pin that order and the width of
 * each field. Both directions open their files below a temporary content root. The other tests
 * patch the expected bytes or give a count out of range, and find their place by fixed offsets. A
 * change of the field order therefore has to be made in SampleLayout, Expected() and those offsets
 * together.
 */
#include "platform/binary_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/vectors.h"
#include "test_support.h"

namespace {

// A record with one field of every kind, described once for both directions.
struct Sample {
  int8_t i8 = 0;
  uint8_t u8 = 0;
  bool flag = false;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  float f32 = 0;
  TVec3 vec;
  uint8_t raw[3] = {};
  std::string shortText;
  std::string name;
  int32_t fixedCount = 0;
  int32_t listCount = 0;
  std::vector<int32_t> list;
};

// IO is the writer or the reader. s can't be const even for writing, as the writer puts the
// clamped fixedCount and the list's length back into it.
template <class IO, class S>
void SampleLayout(IO& io, S& s) {
  io.I8(s.i8);
  io.U8(s.u8);
  io.Bool(s.flag);
  io.U16(s.u16);
  io.U32(s.u32);
  io.I32(s.i32);
  io.F32(s.f32);
  io.Vec3(s.vec);
  io.Bytes(s.raw, 3);
  io.Str(s.shortText, 4);
  io.Name(s.name);
  io.Count(s.fixedCount, 5, "fixed");
  // When reading, this sizes the list to the stored count, so that the loop below can fill it; 4
  // is the size of one entry in bytes.
  io.Dynamic(s.listCount, s.list, 4, "list");
  for (int32_t& v : s.list) io.I32(v);
}

class BinaryCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }

  std::string Write(Sample& s) {
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier("out.bin", handle, size);
    EXPECT_GE(handle, 0);
    TBinaryWriter out(handle, position);
    SampleLayout(out, s);
    CloseFichier(handle);
    const std::string bytes = ReadWholeFile(dir_ / "out.bin");
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
    return bytes;
  }
  // Reads the bytes into s; the position reached, or -1 when the reader refused them.
  int32_t Read(const std::string& bytes, Sample& s) {
    WriteWholeFile(dir_ / "in.bin", bytes);
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead("in.bin", handle, size);
    TBinaryReader in(handle, position, size);
    try {
      SampleLayout(in, s);
    } catch (const EBinaryFormatRefused&) {
      position = -1;
    } catch (...) {
      // The end-of-file error is left to the test, but the file is closed first, as nothing after
      // the throw would do it.
      CloseFichier(handle);
      throw;
    }
    CloseFichier(handle);
    return position;
  }

  TempDir dir_;
};

Sample Filled() {
  Sample s;
  s.i8 = -2;
  s.u8 = 0xA5;
  s.flag = true;
  s.u16 = 0x1234;
  s.u32 = 0xDEADBEEF;
  s.i32 = -3;
  s.f32 = 1.5f;
  s.vec.SetVec(1, -2, 0.5f);
  s.raw[0] = 7;
  s.raw[1] = 8;
  s.raw[2] = 9;
  s.shortText = "abcdef";  // cut to the field's 4 characters
  s.name = "n";
  s.fixedCount = 5;
  s.list = {10, -1};
  return s;
}

// The bytes of Filled(), a row per field.
std::string Expected() {
  // Each row gives its length beside its bytes, because many hold zeros, at which a plain string
  // would end.
  const char* rows[][2] = {
      {"\xfe", "1"},
      {"\xa5", "1"},
      {"\x01", "1"},
      {"\x34\x12", "2"},
      {"\xef\xbe\xad\xde", "4"},
      {"\xfd\xff\xff\xff", "4"},
      {"\x00\x00\xc0\x3f", "4"},                                          // 1.5
      {"\x00\x00\x80\x3f\x00\x00\x00\xc0\x00\x00\x00\x3f", "12"},        // 1, -2, 0.5
      {"\x07\x08\x09", "3"},
      {"\x04" "abcd", "5"},
      {"\x01n", "2"},  // then 254 zeros, added below
      {"\x05\x00\x00\x00", "4"},
      {"\x02\x00\x00\x00\x0a\x00\x00\x00\xff\xff\xff\xff", "12"},
  };
  std::string bytes;
  for (const auto& row : rows) {
    bytes.append(row[0], static_cast<size_t>(std::atoi(row[1])));
    // Two bytes can be compared in each row, since even a one-byte literal has its closing zero.
    // The name takes 256 bytes: its length, one letter and 254 zeros.
    if (std::string(row[0], 2) == "\x01n") bytes.append(254, '\0');
  }
  return bytes;
}

TEST_F(BinaryCodecTest, OneLayoutWritesAndReadsTheSameBytes) {
  Sample source = Filled();
  const std::string bytes = Write(source);
  EXPECT_EQ(bytes, Expected());
  EXPECT_EQ(bytes.size(), 1u + 1 + 1 + 2 + 4 + 4 + 4 + 12 + 3 + 5 + 256 + 4 + 12);
  EXPECT_EQ(source.listCount, 2);  // the writer stores the table's own length

  Sample read;
  EXPECT_EQ(Read(bytes, read), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(read.i8, -2);
  EXPECT_EQ(read.u16, 0x1234);
  EXPECT_EQ(read.u32, 0xDEADBEEFu);
  EXPECT_TRUE(read.vec.Equals(1, -2, 0.5f, 1e-6f));
  EXPECT_EQ(read.shortText, "abcd");
  EXPECT_EQ(read.name, "n");
  EXPECT_EQ(read.list, (std::vector<int32_t>{10, -1}));
  EXPECT_EQ(Write(read), bytes);
}

TEST_F(BinaryCodecTest, ValuesOutsideTheLayoutAreRefusedOrRaiseEndOfFile) {
  const std::string good = Expected();
  // The fields before the text take 1 + 1 + 1 + 2 + 4 + 4 + 4 + 12 + 3 = 32 bytes, which puts the
  // fixed count at 293 and the list count at 297.
  const size_t strAt = 32, countAt = strAt + 5 + 256, listAt = countAt + 4;
  struct Row {
    const char* what;
    size_t at;
    std::string value;
    bool refused;  // else the end-of-file error
  } rows[] = {
      {"text longer than its field", strAt, "\x05", true},
      {"fixed count above its table", countAt, std::string("\x06\x00\x00\x00", 4), true},
      {"negative fixed count", countAt, "\xff\xff\xff\xff", true},
      {"negative list count", listAt, "\xff\xff\xff\xff", true},
      {"list longer than the file", listAt, std::string("\x03\x00\x00\x00", 4), false},
      {"huge list count", listAt, std::string("\xff\xff\xff\x7f", 4), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string bytes = good;
    // The patch keeps the length, so the later offsets hold. A list count of 3 asks for 12 bytes
    // where 8 are left.
    bytes.replace(row.at, row.value.size(), row.value);
    Sample read;
    if (row.refused) {
      EXPECT_EQ(Read(bytes, read), -1);
    } else {
      try {
        Read(bytes, read);
        ADD_FAILURE() << "read";
      } catch (const EEngineError& e) {
        EXPECT_STREQ(e.what(), "Error reading out of EOF");
      }
      EXPECT_TRUE(read.list.empty());  // nothing was made for the entries
    }
  }
}

TEST_F(BinaryCodecTest, WriterStoresAFixedCountOutsideItsTableClampedAndLogsIt) {
  TempDir logDir;
  setenv("XDG_DATA_HOME", logDir.path().c_str(), 1);
  InitializeLogger(logDir / "scrivel");
  for (int32_t count : {-4, 9}) {
    SCOPED_TRACE(count);
    Sample s = Filled();
    s.fixedCount = count;
    const std::string bytes = Write(s);
    // The clamp reaches the record in memory as well as the file: -4 becomes 0, and 9 becomes 5,
    // the table's size.
    EXPECT_EQ(s.fixedCount, count < 0 ? 0 : 5);
    EXPECT_EQ(static_cast<uint8_t>(bytes[32 + 5 + 256]), count < 0 ? 0 : 5);
  }
  const std::string log = ReadWholeFile(Logger->LogFileName());
  EXPECT_NE(log.find("** ERROR **:"), std::string::npos) << log;
  EXPECT_NE(log.find("Saving a record with a fixed count of 9"), std::string::npos) << log;
  UninitializeLogger();
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
