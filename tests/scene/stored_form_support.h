#pragma once
// Stored forms spelled out byte by byte: the expected bytes of a record, one call per
// field, and a fixture that writes a record to a fresh file and reads bytes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "scene/animation/base_animation.h"
#include "test_support.h"

// Little-endian expected bytes, one call per stored field.
struct Golden {
  Golden& U8(uint8_t v) {
    bytes += static_cast<char>(v);
    return *this;
  }
  Golden& I32(int32_t v) {
    for (int k = 0; k < 4; ++k) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return *this;
  }
  Golden& F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return I32(static_cast<int32_t>(bits));
  }
  Golden& Vec(float x, float y, float z) { return F32(x).F32(y).F32(z); }
  Golden& Name(const std::string& text) {
    U8(static_cast<uint8_t>(text.size()));
    bytes += text;
    bytes.append(255 - text.size(), '\0');
    return *this;
  }
  Golden& Rgb(uint8_t r, uint8_t g, uint8_t b) { return U8(r).U8(g).U8(b); }
  Golden& Then(const Golden& other) {
    bytes += other.bytes;
    return *this;
  }
  std::string bytes;
};

class StoredFormFixture : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }

  // What `write` stores, through a writer on a fresh file.
  std::string Write(const std::function<void(TBinaryWriter&)>& write) {
    int32_t handle = -1, size = 0, position = 0;
    OpenFichier("out.bin", handle, size);
    EXPECT_GE(handle, 0);
    TBinaryWriter out(handle, position);
    write(out);
    CloseFichier(handle);
    const std::string bytes = ReadWholeFile(dir_ / "out.bin");
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
    return bytes;
  }
  // Reads the bytes with `read`, which must take all of them.
  void Read(const std::string& bytes, const std::function<void(TBinaryReader&)>& read) {
    WriteWholeFile(dir_ / "in.bin", bytes);
    int32_t handle = -1, size = 0, position = 0;
    OpenFichierRead("in.bin", handle, size);
    ASSERT_GE(handle, 0);
    TBinaryReader in(handle, position, size);
    read(in);
    CloseFichier(handle);
    EXPECT_EQ(position, static_cast<int32_t>(bytes.size()));
  }

  // Checks that the animation stores the expected bytes, reads them back (through the
  // animation decoder when blank is null, else into the blank, by its own Decode after the
  // kind byte) and checks that what was read stores the same bytes again; hands it over.
  std::unique_ptr<TBaseAnimation> ExpectAnimationRecord(const TBaseAnimation& animation, const std::string& expected,
                                                        const std::function<std::unique_ptr<TBaseAnimation>()>& blank) {
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(animation, out); }), expected);
    std::unique_ptr<TBaseAnimation> read;
    if (blank == nullptr) {
      Read(expected, [&](TBinaryReader& in) { read = DecodeAnim(in); });
    } else {
      read = blank();
      Read(expected, [&](TBinaryReader& in) {
        int8_t kind = 0;
        in.I8(kind);
        EXPECT_EQ(kind, animation.AnimationType());
        read->Decode(in);
      });
    }
    if (read == nullptr) {
      ADD_FAILURE() << "nothing read";
      return nullptr;
    }
    EXPECT_EQ(read->AnimationType(), animation.AnimationType());
    EXPECT_EQ(Write([&](TBinaryWriter& out) { EncodeAnim(*read, out); }), expected);
    return read;
  }

  TempDir dir_;
};
