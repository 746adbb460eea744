// Sprite store: reservation and the sprite table, loading PNG and JPEG images from loose
// files and the archive with their alpha rules, disposal, copies and the thread-safe mode.
#include "platform/render/sprite_store.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/archive.h"
#include "platform/os/content_path.h"
#include "platform/render/image_file.h"
#include "platform/render/renderer.h"
#include "render_test_support.h"
#include "sprite_test_images.h"

namespace {

using sprite_images::EncodeJpeg;
using sprite_images::EncodePng;
using sprite_images::TRgba;

// A colour that differs in every channel and from pixel to pixel.
TRgba Pattern(int x, int y) {
  // Pixel (1, 0) gives red 8, green 2, blue 6 and alpha 11, so a swapped channel or a row/column
  // mix-up shows up. The casts would wrap for large pictures; the tests use this on sizes up to 5
  // x 4, where nothing wraps.
  return {static_cast<uint8_t>(x * 7 + 1), static_cast<uint8_t>(y * 5 + 2), static_cast<uint8_t>((x + y) * 3 + 3),
          static_cast<uint8_t>((x * 11 + y) & 0xFF)};
}

// Blue, green, red and alpha of one pixel of the planes.
struct TPixel {
  // Plain ints, so that subtraction in EXPECT_NEAR and failure messages work on numbers rather
  // than on characters.
  int b, g, r, a;
};
// Colour and alpha lie in separate planes: three bytes per pixel in blue, green, red order, and
// one byte of alpha. In a sprite 5 wide, pixel (4, 3) has index 19, so its colour starts at byte
// 57. Nothing is range-checked; the planes must exist and x and y must lie inside.
TPixel At(const TSprite& s, int x, int y) {
  const size_t i = static_cast<size_t>(y) * s.Width + x;
  return {s.ColorData[3 * i], s.ColorData[3 * i + 1], s.ColorData[3 * i + 2], s.AlphaData[i]};
}

// An empty sprite passes, since the loop has nothing to look at, so callers check first that the
// load succeeded.
bool AllAlpha(const TSprite& s, int value) {
  for (int i = 0; i < s.Width * s.Height; ++i) {
    if (s.AlphaData[i] != value) return false;
  }
  return true;
}

// Gives a test its own content root, log and software renderer, and checks afterwards that the
// global sprite table is back at its starting count. Sprites from Fresh are cleaned up here; a
// test that makes its own must dispose of them itself.
class SpriteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names that tests pass to LoadSprite are looked up below this temporary directory, the
    // same one Write fills.
    SetContentRoot(root.path());
    RendererType = tSoftware;
    baseCount = SpriteCount;
  }
  void TearDown() override {
    // Covers sprites that a test has disposed of already, so DisposeSprite has to accept a second
    // call on the same sprite. The sprites must leave the table before the fixture's members,
    // which own them, are destroyed.
    for (TSprite* s : made) DisposeSprite(*s);
    // A fatal assertion can leave a test between StartThreadSafeGfx and StopThreadSafeGfx; the
    // global flag must not carry over into the next test.
    ThreadSafeGfx = false;
    EXPECT_EQ(SpriteCount, baseCount) << "a test left sprites registered";
    RendererType = tNone;
    // Ends the use of data.pak before the content root is reset and the temporary directory that
    // holds the file is destroyed.
    pck_End();
    SetContentRoot("");
  }
  // The sprite is emptied but not registered: it enters the table with ReserveSprite or a
  // successful load. The reference stays valid when more sprites are made, because the vector
  // holds pointers and the sprites themselves do not move.
  TSprite& Fresh() {
    sprites.emplace_back(std::make_unique<TSprite>());
    CreateSprite(*sprites.back());
    made.push_back(sprites.back().get());
    return *sprites.back();
  }
  // Names are relative to the root and may include folders, as in data/art/rgba.png; no test
  // creates those folders itself.
  void Write(const std::string& name, const std::string& bytes) { WriteWholeFile(root / name, bytes); }
  // Compares addresses, since the table holds pointers to the callers' sprites. Entries from
  // SpriteCount on are not looked at.
  bool Registered(const TSprite& s) const {
    for (int i = 0; i < SpriteCount; ++i) {
      if (SpriteTable[i] == &s) return true;
    }
    return false;
  }

  TestLog log;
  TempDir root;
  int baseCount = 0;
  // Owns the sprites at fixed addresses; the table and the made list point into them.
  std::vector<std::unique_ptr<TSprite>> sprites;
  std::vector<TSprite*> made;
};

TEST(SpriteStoreBasics, NextPowerOfTwo) {
  // Each row is an input and its result. Anything below 2, negative numbers included, gives 2, and
  // an exact power stays as it is. The last row is the largest power of two that an int32_t can
  // hold.
  const int32_t rows[][2] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 4}, {200, 256}, {300, 512},
                             {1024, 1024}, {1025, 2048}, {1 << 30, 1 << 30}};
  for (const auto& r : rows) EXPECT_EQ(GetNextPowerOf2(r[0]), r[1]) << r[0];
}

TEST(SpriteStoreBasics, CreateSpriteEmptiesTheRecord) {
  TSprite s;
  // The fields are given other values first, so that a CreateSprite that leaves one of them alone
  // is noticed.
  s.Width = 3;
  s.isTarget = s._mustRefresh = s._mustDispose = s.isLoadedInVRAM = true;
  s.m_Name = "x";
  s.NoAlphaMode = true;
  CreateSprite(s);
  EXPECT_EQ(s.ColorData, nullptr);
  EXPECT_EQ(s.Width, 0);
  EXPECT_EQ(s.OpenGLTextureIndex, -1);
  EXPECT_EQ(s.OpenGLFrameBuffer, -1);
  EXPECT_FALSE(s.isTarget || s._mustRefresh || s._mustDispose || s.isLoadedInVRAM);
  EXPECT_TRUE(s.m_Name.empty());
  EXPECT_TRUE(s.NoAlphaMode) << "fields the operation does not name keep their values";
}

TEST_F(SpriteStoreTest, ReserveKeepsSameSizeAndRegistersOnce) {
  TSprite& s = Fresh();
  ASSERT_TRUE(ReserveSprite(4, 3, s));
  EXPECT_TRUE(Registered(s));
  EXPECT_EQ(SpriteCount, baseCount + 1);
  // Marks one colour byte, one alpha byte and the upload flag. A second reservation of the same
  // size must leave all three, and the plane's address, untouched.
  s.ColorData[5] = 77;
  s.AlphaData[2] = 99;
  s.isLoadedInVRAM = true;
  uint8_t* planes = s.ColorData;
  ASSERT_TRUE(ReserveSprite(4, 3, s));
  EXPECT_EQ(s.ColorData, planes);
  EXPECT_EQ(s.ColorData[5], 77);
  EXPECT_EQ(s.AlphaData[2], 99);
  EXPECT_TRUE(s.isLoadedInVRAM);
  EXPECT_EQ(SpriteCount, baseCount + 1) << "registered once";

  // Another size starts afresh: the planes are zeroed, and the upload flag drops because what was
  // uploaded no longer matches. The entry in the table stays the same one, so the count does not
  // grow.
  ASSERT_TRUE(ReserveSprite(2, 2, s));
  EXPECT_EQ(s.Width, 2);
  EXPECT_FALSE(s.isLoadedInVRAM);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.AlphaData[i], 0);
    EXPECT_EQ(s.ColorData[3 * i], 0);
  }
  EXPECT_EQ(SpriteCount, baseCount + 1);
}

TEST_F(SpriteStoreTest, DisposalUnregistersAndKeepsOrder) {
  TSprite& a = Fresh();
  TSprite& b = Fresh();
  TSprite& c = Fresh();
  for (TSprite* s : {&a, &b, &c}) ReserveSprite(1, 1, *s);
  // Sprites are appended in the order of their reservation, so a, b and c take the slots baseCount
  // to baseCount + 2. The checks after the disposal rely on this.
  ASSERT_EQ(SpriteTable[baseCount + 1], &b);
  RefreshSpriteData(b);
  EXPECT_TRUE(b.isLoadedInVRAM);
  EXPECT_TRUE(DisposeSprite(b));
  EXPECT_EQ(b.ColorData, nullptr);
  EXPECT_FALSE(b.isLoadedInVRAM);
  EXPECT_EQ(SpriteCount, baseCount + 2);
  // Removing the middle sprite moves the later one down a slot, and the slot that falls free at
  // the end is set to null.
  EXPECT_EQ(SpriteTable[baseCount], &a);
  EXPECT_EQ(SpriteTable[baseCount + 1], &c);
  EXPECT_EQ(SpriteTable[baseCount + 2], nullptr);
}

// The second argument of DisposeSpriteDetailed stands for the pixel planes and the third for the
// textures. Leaving the table does not depend on the planes going too, so a sprite can hold
// pixels, and even be uploaded, without being registered.
TEST_F(SpriteStoreTest, DisposingTexturesOnlyKeepsPlanes) {
  TSprite& s = Fresh();
  ReserveSprite(2, 2, s);
  RefreshSpriteData(s);
  // Textures only: pixels stay, the sprite leaves the table all the same.
  EXPECT_TRUE(DisposeSpriteDetailed(s, false, true));
  EXPECT_NE(s.ColorData, nullptr);
  EXPECT_FALSE(s.isLoadedInVRAM);
  EXPECT_FALSE(Registered(s));
  // Uploading again does not register it again.
  RefreshSpriteData(s);
  EXPECT_TRUE(s.isLoadedInVRAM);
  EXPECT_FALSE(Registered(s));

  // In the thread-safe mode no back-end work is done.
  ReserveSprite(2, 2, s);
  // Sets the starting state by hand: a sprite that counts as uploaded when the thread-safe mode
  // begins.
  s.isLoadedInVRAM = true;
  StartThreadSafeGfx();
  // False tells that the texture was not released, and the upload flag stays set to match. The
  // sprite leaves the table nevertheless.
  EXPECT_FALSE(DisposeSpriteDetailed(s, false, true));
  StopThreadSafeGfx();
  EXPECT_TRUE(s.isLoadedInVRAM);
  EXPECT_FALSE(Registered(s));
}

TEST_F(SpriteStoreTest, FullTableRefusesRegistrationWithoutWritingPastIt) {
  // Sized once to the free slots. A vector that grew would move its sprites, and the table would
  // be left with their old addresses.
  std::vector<TSprite> many(static_cast<size_t>(MaxSprites - SpriteCount));
  for (TSprite& s : many) ASSERT_TRUE(ReserveSprite(1, 1, s));
  ASSERT_EQ(SpriteCount, MaxSprites);
  TSprite extra;
  // False here means not registered, not that the sprite is empty. The caller still has planes to
  // dispose of.
  EXPECT_FALSE(ReserveSprite(2, 2, extra));
  EXPECT_NE(extra.ColorData, nullptr) << "the planes are still given";
  EXPECT_EQ(SpriteCount, MaxSprites);
  EXPECT_TRUE(log.Has("Sprite table full"));
  // These sprites are locals that TearDown does not know. They must leave the table before they go
  // out of scope, or it would keep pointers to dead objects.
  DisposeSprite(extra);
  for (TSprite& s : many) DisposeSprite(s);
}

// ---------------------------------------------------------------------------------------
// Loading

TEST_F(SpriteStoreTest, LoadsColourAndAlphaInPlaneOrder) {
  Write("data/art/rgba.png", EncodePng(5, 4, 6, Pattern));
  TSprite& s = Fresh();
  // The file was written as data/art/rgba.png. The lookup has to accept backslashes and another
  // letter case, while m_Name keeps the spelling asked for.
  ASSERT_TRUE(LoadSprite("DATA\\Art\\RGBA.png", "", s));
  ASSERT_NE(s.ColorData, nullptr);
  EXPECT_EQ(s.Width, 5);
  EXPECT_EQ(s.Height, 4);
  EXPECT_EQ(s.m_Name, "DATA\\Art\\RGBA.png");
  EXPECT_FALSE(s.NoAlphaMode) << "a 32-bit image brings its own alpha";
  EXPECT_TRUE(s.isLoadedInVRAM);
  EXPECT_TRUE(Registered(s));
  // The picture is 5 x 4 and not square, so exchanged width and height would also fail here.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const TRgba p = Pattern(x, y);
      const TPixel q = At(s, x, y);
      ASSERT_EQ(q.b, p.b);
      ASSERT_EQ(q.g, p.g);
      ASSERT_EQ(q.r, p.r);
      ASSERT_EQ(q.a, p.a);
    }
  }
}

TEST_F(SpriteStoreTest, OpacityRuleOfImagesWithoutAlpha) {
  // The alpha column is the value expected in every pixel. For the JPEG row colourType is a mere
  // filler, which is why the code below tests jpeg along with colour type 0.
  struct Row {
    const char* name;
    int w, h, colourType;
    bool jpeg;
    int alpha;
  };
  const Row rows[] = {
      {"a.png", 1024, 1024, 2, false, 0},    // 24-bit at exactly 1,024 x 1,024: transparent
      {"b.png", 1023, 1024, 2, false, 255},  // any other size: opaque
      {"c.png", 1024, 1023, 2, false, 255},
      {"d.jpg", 1024, 1024, 0, true, 255},   // a JPEG is opaque at any size
      {"e.png", 1024, 1024, 3, false, 0},    // paletted: converted, then the same rule
      {"f.png", 16, 8, 3, false, 255},
      {"g.png", 1024, 1024, 0, false, 0},    // greyscale likewise
  };
  const std::vector<TRgba> palette = {{10, 20, 30, 255}, {200, 100, 50, 255}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Paletted pictures get a checkerboard of indices 0 and 1, greyscale ones a ramp that repeats
    // every 256 columns, and the others one flat colour.
    const auto pixel = [&](int x, int y) -> TRgba {
      if (r.colourType == 3) return {static_cast<uint8_t>((x + y) & 1), 0, 0, 255};
      if (r.colourType == 0 && !r.jpeg) return {static_cast<uint8_t>(x), 0, 0, 255};
      return {40, 80, 120, 255};
    };
    // The palette is passed for every PNG, but EncodePng writes it for colour type 3 alone.
    Write(r.name, r.jpeg ? EncodeJpeg(r.w, r.h, pixel) : EncodePng(r.w, r.h, r.colourType, pixel, palette));
    TSprite& s = Fresh();
    ASSERT_TRUE(LoadSprite(r.name, "", s));
    ASSERT_NE(s.ColorData, nullptr);
    // The flag says that the picture brought no alpha; it is set whether the rule then fills the
    // plane with 0 or with 255.
    EXPECT_TRUE(s.NoAlphaMode);
    EXPECT_TRUE(AllAlpha(s, r.alpha));
    if (r.colourType == 3) {
      // Pixel (0, 0) has index 0, whose entry 10, 20, 30 must come back as blue 30, green 20, red
      // 10. Pixel (1, 0) has index 1.
      const TPixel p0 = At(s, 0, 0), p1 = At(s, 1, 0);
      EXPECT_EQ(p0.b, 30);
      EXPECT_EQ(p0.g, 20);
      EXPECT_EQ(p0.r, 10);
      EXPECT_EQ(p1.b, 50);
      EXPECT_EQ(p1.r, 200);
    } else if (r.colourType == 0 && !r.jpeg) {
      // The ramp gives grey 77 in column 77, and the conversion must repeat it in all three
      // channels.
      const TPixel p = At(s, 77, 3);
      EXPECT_EQ(p.b, 77);
      EXPECT_EQ(p.g, 77);
      EXPECT_EQ(p.r, 77);
    } else if (r.jpeg) {
      // JPEG is lossy, so the flat colour 40, 80, 120 is compared within 3 steps.
      const TPixel p = At(s, 500, 500);
      EXPECT_NEAR(p.b, 120, 3);
      EXPECT_NEAR(p.g, 80, 3);
      EXPECT_NEAR(p.r, 40, 3);
    }
    // Frees the planes before the next row; at 1024 x 1024 they take 4 MB per sprite.
    DisposeSprite(s);
  }
}

TEST_F(SpriteStoreTest, PalettedImageWithTransparentEntryGetsAlpha) {
  const std::vector<TRgba> palette = {{1, 2, 3, 0}, {90, 60, 30, 255}};
  // The last argument writes an alpha value for entry 0 alone. Entry 1 has none in the file and
  // counts as opaque, so even columns come out with alpha 0 and odd ones with 255.
  Write("key.png", EncodePng(4, 2, 3, [](int x, int) { return TRgba{static_cast<uint8_t>(x & 1), 0, 0, 255}; },
                             palette, 1));
  TSprite& s = Fresh();
  ASSERT_TRUE(LoadSprite("key.png", "", s));
  ASSERT_NE(s.ColorData, nullptr);
  EXPECT_FALSE(s.NoAlphaMode);
  EXPECT_EQ(At(s, 0, 0).a, 0);
  EXPECT_EQ(At(s, 1, 0).a, 255);
  EXPECT_EQ(At(s, 1, 1).r, 90);
  EXPECT_EQ(At(s, 1, 1).b, 30);
}

TEST_F(SpriteStoreTest, MissingPngLoadsTheJpegPair) {
  const auto colour = [](int x, int) { return TRgba{static_cast<uint8_t>(x < 8 ? 200 : 20), 100, 50, 255}; };
  // Alpha values constant over 8 x 8 blocks survive the JPEG round trip within a step.
  const auto grey = [](int x, int y) {
    // Left column 0 above 128, right column 64 above 255. Four different values let a flipped or
    // transposed alpha plane be told from a correct one.
    const uint8_t v = x < 8 ? (y < 8 ? 0 : 128) : (y < 8 ? 64 : 255);
    return TRgba{v, v, v, 255};
  };
  Write("gfx/door.jpg", EncodeJpeg(16, 16, colour));
  Write("gfx/door_a.jpg", EncodeJpeg(16, 16, grey));
  TSprite& s = Fresh();
  // There is no door.png, so the loader turns to door.jpg for the colour and door_a.jpg for the
  // alpha. The sprite then carries the name of the file that was really read.
  ASSERT_TRUE(LoadSprite("gfx/door.png", "", s));
  ASSERT_NE(s.ColorData, nullptr);
  EXPECT_EQ(s.m_Name, "gfx/door.jpg");
  EXPECT_FALSE(s.NoAlphaMode) << "loaded with an alpha image";
  const int expected[2][2] = {{0, 128}, {64, 255}};
  // One sample from inside each block. At (3, 12) the indices are [0][1], which gives 128; at (13,
  // 2) they are [1][0], which gives 64.
  for (int y : {2, 12}) {
    for (int x : {3, 13}) {
      EXPECT_NEAR(At(s, x, y).a, expected[x / 8][y / 8], 2) << x << "," << y;
    }
  }
  EXPECT_NEAR(At(s, 2, 2).r, 200, 3);
  EXPECT_NEAR(At(s, 12, 2).r, 20, 3);

  // The same through LoadSpritePNGorJPGWithAlpha.
  TSprite& t = Fresh();
  // This entry point takes no alpha name; it finds door_a.jpg from the base name.
  ASSERT_TRUE(LoadSpritePNGorJPGWithAlpha("gfx/door.png", t));
  ASSERT_NE(t.ColorData, nullptr);
  EXPECT_NEAR(At(t, 13, 13).a, 255, 2);
}

TEST_F(SpriteStoreTest, MissingAndRefusedNames) {
  // Present on purpose: if the request for x.bmp wrongly fell back to the JPEG, the load would
  // succeed.
  Write("gfx/x.jpg", EncodeJpeg(8, 8, [](int, int) { return TRgba{}; }));
  struct Row {
    const char* name;
    const char* logged;
  };
  // The empty name has to stay first. Its expected text is also the start of the other rows'
  // messages, and the log is not restarted between rows.
  const Row refused[] = {{"", "error loading image:"}, {".jpg", "error loading image:.jpg"},
                         {"null", "error loading image:null"}};
  for (const Row& r : refused) {
    TSprite& s = Fresh();
    EXPECT_FALSE(LoadSpriteWithoutRefreshing(r.name, "", s));
    EXPECT_TRUE(log.Has(r.logged)) << r.name;
  }
  // A missing file is not loaded and is reported as such, with one log line per request;
  // the JPEG pair of the same base name (which exists here) is not tried for it.
  TSprite& s = Fresh();
  EXPECT_FALSE(LoadSpriteWithoutRefreshing("gfx/x.bmp", "", s));
  EXPECT_TRUE(log.Has(":error loading image 1:gfx/x.bmp"));
  // Drops the line checked above, so that the count below covers just the next two requests.
  log.Restart();
  EXPECT_FALSE(LoadSprite("gfx/x.bmp", "", s));
  EXPECT_FALSE(LoadSpritePNGorJPGWithAlpha("gfx/x.bmp", s));
  const std::string text = log.Text();
  size_t lines = 0;
  // Counts the error marks in the log. Two requests must give two, so a loader that reports the
  // same failure at several levels fails here.
  for (size_t at = text.find("** ERROR **"); at != std::string::npos; at = text.find("** ERROR **", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << text;
  EXPECT_EQ(text.find("gfx/x.jpg"), std::string::npos) << text;
  EXPECT_EQ(s.ColorData, nullptr);
  EXPECT_FALSE(s.isLoadedInVRAM);
  EXPECT_FALSE(Registered(s));
  // A file that is not an image is not loaded either.
  Write("gfx/broken.png", "not a png");
  EXPECT_FALSE(LoadSpriteWithoutRefreshing("gfx/broken.png", "", s));
  EXPECT_TRUE(log.Has("error loading image 1:gfx/broken.png"));
}

// A PNG with one more chunk after its header: Length is what the chunk claims, Data what
// the file holds of it (the file ends there).
std::string PngWithClaimedChunk(const char* type, uint32_t length, const std::string& data) {
  // Only the first 33 bytes of this picture are used: its signature and a valid header chunk. The
  // picture data is left out.
  const std::string good = EncodePng(4, 4, 2, [](int, int) { return TRgba{1, 2, 3, 255}; });
  const size_t afterHeader = 8 + 12 + 13;  // signature, then the IHDR chunk
  std::string png = good.substr(0, afterHeader);
  // The length is written as claimed, whatever the size of data, and no check sum is added. The
  // type must have four characters.
  sprite_images::PutBE32(png, length);
  png += type;
  png += data;
  return png;
}

// A run-length true-colour TGA header of the given size with no pixel data after it.
std::string TgaHeader(int width, int height) {
  std::string tga(18, '\0');
  tga[2] = 10;
  // Sizes are stored low byte first in two bytes: 8960 is 0x2300 and becomes 00 23. Sides above
  // 65535 do not fit.
  tga[12] = static_cast<char>(width & 0xFF);
  tga[13] = static_cast<char>(width >> 8);
  tga[14] = static_cast<char>(height & 0xFF);
  tga[15] = static_cast<char>(height >> 8);
  tga[16] = 24;
  return tga;
}

// A 24-bit BMP of w x h grey pixels with the 40-byte information header; a negative
// height stores the rows top down.
std::string Bmp(int w, int h) {
  const int rows = h < 0 ? -h : h;
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored as 12.
  const int stride = (w * 3 + 3) / 4 * 4;
  // The pixels start at byte 54, after a 14-byte file header and the 40-byte information header.
  // Bmp(3, 2) is 54 + 24 = 78 bytes long.
  const uint32_t size = 54 + static_cast<uint32_t>(stride * rows);
  std::string b = "BM";
  // Appends the n lowest bytes of v, low byte first. The calls below follow the order of the
  // header fields and must not be rearranged.
  auto le = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  le(size, 4);
  le(0, 4);
  le(54, 4);
  le(40, 4);
  le(static_cast<uint32_t>(w), 4);
  // The sign survives the cast: -2 is stored as FE FF FF FF, which a reader takes as a signed
  // height.
  le(static_cast<uint32_t>(h), 4);
  le(1, 2);
  le(24, 2);
  le(0, 4);
  le(static_cast<uint32_t>(stride * rows), 4);
  le(2835, 4);
  le(2835, 4);
  le(0, 4);
  le(0, 4);
  b += std::string(static_cast<size_t>(stride * rows), '\x80');
  return b;
}

// A JPEG whose frame header declares w x h (a real 8 x 8 picture with its size changed).
std::string JpegDeclaring(int w, int h) {
  std::string jpg = EncodeJpeg(8, 8, [](int, int) { return TRgba{10, 20, 30, 255}; });
  // Finds the baseline frame header. After the two marker bytes come a two-byte length and one
  // byte of precision, so the height starts at offset 5 and the width at offset 7, both high byte
  // first.
  const size_t sof = jpg.find("\xFF\xC0");
  jpg[sof + 5] = static_cast<char>(h >> 8);
  jpg[sof + 6] = static_cast<char>(h & 0xFF);
  jpg[sof + 7] = static_cast<char>(w >> 8);
  jpg[sof + 8] = static_cast<char>(w & 0xFF);
  return jpg;
}

// A PNG whose header chunk declares w x h (the check sum no longer matches).
std::string PngDeclaring(uint32_t w, uint32_t h) {
  std::string png = EncodePng(4, 4, 2, [](int, int) { return TRgba{}; });
  std::string size;
  sprite_images::PutBE32(size, w);
  sprite_images::PutBE32(size, h);
  // Width and height start at byte 16, after the 8-byte signature and the chunk's length and type,
  // and take four bytes each.
  return png.replace(16, 8, size);
}

// The size is read from the bytes alone, without a file or a sprite, so no fixture is needed. PNG
// is recognised by its contents under a foreign extension, whereas TGA is accepted by its
// extension, in either letter case.
TEST(PictureHeader, DeclaredSizeOfEachFormat) {
  const auto grey = [](int, int) { return TRgba{90, 90, 90, 255}; };
  struct Row {
    const char* what;
    std::string bytes;
    const char* extension;
    bool known;
    int64_t width, height;
  };
  const Row rows[] = {
      {"PNG", EncodePng(5, 7, 2, grey), "png", true, 5, 7},
      {"PNG under another extension", EncodePng(5, 7, 2, grey), "jpg", true, 5, 7},
      {"JPEG", EncodeJpeg(9, 4, grey), "jpg", true, 9, 4},
      {"JPEG declaring a large frame", JpegDeclaring(11792, 14905), "jpg", true, 11792, 14905},
      {"BMP", Bmp(3, 2), "bmp", true, 3, 2},
      {"BMP stored top down", Bmp(3, -2), "bmp", true, 3, 2},
      {"TGA", TgaHeader(6, 5), "tga", true, 6, 5},
      {"TGA, extension in capitals", TgaHeader(6, 5), "TGA", true, 6, 5},
      {"TGA bytes under another extension", TgaHeader(6, 5), "png", false, 0, 0},
      {"JPEG cut before its frame header", EncodeJpeg(9, 4, grey).substr(0, 20), "jpg", false, 0, 0},
      {"PNG cut in its header chunk", EncodePng(5, 7, 2, grey).substr(0, 20), "png", false, 0, 0},
      {"BMP cut in its information header", Bmp(3, 2).substr(0, 20), "bmp", false, 0, 0},
      {"not a picture", "not a picture at all", "png", false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Starting from -1 shows that a success really sets both values. After a failure they are not
    // looked at.
    int64_t w = -1, h = -1;
    EXPECT_EQ(DeclaredPictureSize(r.bytes, r.extension, w, h), r.known);
    if (r.known) {
      EXPECT_EQ(w, r.width);
      EXPECT_EQ(h, r.height);
    }
  }
}

// A refused picture must leave the sprite empty and unregistered, and the log must hold both the
// general load error and the particular reason.
TEST_F(SpriteStoreTest, DamagedPicturesAreRefused) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* logged;  // the refusal's reason
  };
  // The explicit length in std::string("BMP\0", 4) keeps the zero byte. The limits concern both
  // the sides and the total: 9000 x 1 fails by its side, while 4100 x 4100 has sides below 8192
  // but 16,810,000 pixels.
  const Row rows[] = {
      // The image library makes an 80 x 80 image of 0 bytes per pixel from these four bytes.
      {"tiny.png", std::string("BMP\0", 4), "the decoded image has a pixel size outside 1 to 4 bytes"},
      {"tiny.bmp", std::string("BMP\0", 4), "the decoded image has a pixel size outside 1 to 4 bytes"},
      {"tiny", std::string("BMP\0", 4), "the decoded image has a pixel size outside 1 to 4 bytes"},
      // Chunks claiming more bytes than the file holds: the library would read for ever.
      {"trns.png", PngWithClaimedChunk("tRNS", 0x7FFFFFF0u, "\x01\x02"), "its PNG chunks do not fit in the file"},
      {"phys.png", PngWithClaimedChunk("pHYs", 1000, std::string(9, '\0') + "crc!"), "its PNG chunks do not fit in the file"},
      {"cut.png", PngWithClaimedChunk("IDAT", 40, "x"), "its PNG chunks do not fit in the file"},
      // An 18-byte TGA header declaring 8960 x 3908 run-length pixels, and one with a side
      // within bounds but too many pixels in all.
      {"huge.tga", TgaHeader(8960, 3908), "its header declares 8960 x 3908 pixels, beyond 8192 pixels"},
      {"wide.tga", TgaHeader(8000, 2200), "its header declares 8000 x 2200 pixels, beyond 8192 pixels"},
      // Headers declaring sizes that would take seconds and hundreds of megabytes to
      // decode: refused before decoding.
      {"huge.jpg", JpegDeclaring(11792, 14905), "its header declares 11792 x 14905 pixels"},
      {"huge.png", PngDeclaring(9000, 1), "its header declares 9000 x 1 pixels"},
      {"huge.bmp", Bmp(4100, 4100).substr(0, 64), "its header declares 4100 x 4100 pixels"},
      {"noend.png", EncodePng(4, 4, 2, [](int, int) { return TRgba{}; }).substr(0, 8 + 25), "its PNG chunks do not fit in the file"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Write(r.name, r.bytes);
    log.Restart();
    TSprite& s = Fresh();
    // The two-second bound catches a loader that decodes first and looks at the declared size
    // afterwards.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoadSprite(r.name, "", s));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
    EXPECT_EQ(s.ColorData, nullptr);
    EXPECT_EQ(s.Width, 0);
    EXPECT_FALSE(Registered(s));
    EXPECT_TRUE(log.Has(std::string("error loading image 1:") + r.name)) << log.Text();
    EXPECT_TRUE(log.Has(std::string("Damaged picture refused: ") + r.name + " (" + r.logged)) << log.Text();
  }
  // A damaged alpha image is refused too; the colour image keeps the rules for none.
  Write("ok.png", EncodePng(4, 4, 2, [](int, int) { return TRgba{5, 6, 7, 255}; }));
  TSprite& s = Fresh();
  // Uses the damaged trns.png that the loop above has written. The load as a whole still succeeds,
  // and the small 24-bit picture becomes opaque.
  ASSERT_TRUE(LoadSprite("ok.png", "trns.png", s));
  EXPECT_TRUE(AllAlpha(s, 255));
  // The same PNG chunks within the file load as before.
  Write("good.png", EncodePng(4, 4, 3, [](int x, int) { return TRgba{static_cast<uint8_t>(x % 2), 0, 0, 0}; },
                              {{10, 20, 30, 0}, {40, 50, 60, 255}}, 2));
  TSprite& g = Fresh();
  ASSERT_TRUE(LoadSprite("good.png", "", g));
  EXPECT_EQ(g.Width, 4);
  // A BMP within the limits loads from its header on.
  Write("small.bmp", Bmp(3, 2));
  TSprite& b = Fresh();
  ASSERT_TRUE(LoadSprite("small.bmp", "", b));
  EXPECT_EQ(b.Width, 3);
  EXPECT_EQ(b.Height, 2);
  // A picture at the side limit still loads.
  Write("edge.tga", TgaHeader(8192, 2));
  TSprite& e = Fresh();
  ASSERT_TRUE(LoadSprite("edge.tga", "", e));
  // The file ends after its header, so just the declared width is checked and no pixel values.
  EXPECT_EQ(e.Width, 8192);
}

TEST_F(SpriteStoreTest, AlphaImageRules) {
  Write("pic.png", EncodePng(8, 8, 2, [](int, int) { return TRgba{9, 9, 9, 255}; }));
  Write("pic32.png", EncodePng(8, 8, 6, [](int x, int) { return TRgba{9, 9, 9, static_cast<uint8_t>(x * 10)}; }));
  // Alpha is x * 30 + y, at most 217 in this 8 x 8 mask, so each pixel has its own value and a
  // misplaced row or column is noticed.
  Write("mask.png", EncodePng(8, 8, 0, [](int x, int y) { return TRgba{static_cast<uint8_t>(x * 30 + y), 0, 0, 255}; }));
  Write("small.png", EncodePng(4, 3, 0, [](int x, int y) { return TRgba{static_cast<uint8_t>(x * 30 + y), 0, 0, 255}; }));
  {
    SCOPED_TRACE("greyscale alpha image");
    TSprite& s = Fresh();
    ASSERT_TRUE(LoadSprite("pic.png", "mask.png", s));
    EXPECT_FALSE(s.NoAlphaMode);
    // 5 * 30 + 2 = 152: the grey value of the mask at the same place becomes the alpha.
    EXPECT_EQ(At(s, 5, 2).a, 152);
  }
  {
    SCOPED_TRACE("a 32-bit image keeps its own alpha");
    TSprite& s = Fresh();
    ASSERT_TRUE(LoadSprite("pic32.png", "mask.png", s));
    // 5 * 10 = 50 from the picture itself; the mask would have given 152.
    EXPECT_EQ(At(s, 5, 2).a, 50);
  }
  {
    SCOPED_TRACE("smaller alpha image: covered pixels take it, the rest the rule for no alpha image");
    TSprite& s = Fresh();
    ASSERT_TRUE(LoadSprite("pic.png", "small.png", s));
    // The mask covers columns 0 to 3 and rows 0 to 2. Its last pixel (3, 2) gives 3 * 30 + 2 = 92;
    // the points after it lie to the right, below and in the far corner.
    EXPECT_EQ(At(s, 3, 2).a, 92);
    EXPECT_EQ(At(s, 4, 2).a, 255);
    EXPECT_EQ(At(s, 1, 3).a, 255);
    EXPECT_EQ(At(s, 7, 7).a, 255);
    EXPECT_TRUE(log.Has("Image Alpha asset smaller than its image: small.png"));
  }
  {
    SCOPED_TRACE("missing alpha image: the rules for none");
    TSprite& s = Fresh();
    ASSERT_TRUE(LoadSprite("pic.png", "nothing.png", s));
    // Naming an alpha image clears the flag even when it cannot be found. The same picture loaded
    // with an empty alpha name would have it set.
    EXPECT_FALSE(s.NoAlphaMode);
    EXPECT_TRUE(AllAlpha(s, 255));
  }
}

// XOR with the key repeated from the first byte on, so applying it twice restores the text. The
// key must not be empty, as its length is the divisor.
std::string Scramble(const std::string& plain, const std::string& key) {
  std::string out = plain;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

// Low byte first, unlike PutBE32 for the PNG fields.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Lays out a 15-byte head (7 bytes of tag and two 4-byte numbers), then the contents, then the
// directory. A directory record is a 255-byte name followed by offset and size. The contents are
// scrambled, while the head and the directory stay plain.
std::string BuildArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& key) {
  std::string body;
  std::vector<uint32_t> offsets;
  for (const auto& e : entries) {
    // Taken before the entry is appended and counted from the start of the file, so the first
    // entry lies at 15.
    offsets.push_back(static_cast<uint32_t>(15 + body.size()));
    // Scrambled entry by entry, so the key starts anew at the beginning of each one and an entry
    // can be read without those before it.
    body += Scramble(e.second, key);
  }
  std::string out("BASPACK", 7);
  PutU32(out, static_cast<uint32_t>(15 + body.size()));
  PutU32(out, static_cast<uint32_t>(entries.size() * 64));
  out += body;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name = entries[i].first;
    // Pads with zero bytes to the fixed width; a longer name would be cut.
    name.resize(255, '\0');
    out += name;
    PutU32(out, offsets[i]);
    PutU32(out, static_cast<uint32_t>(entries[i].second.size()));
  }
  return out;
}

TEST_F(SpriteStoreTest, LoadsFromTheArchiveColourBeforeAlpha) {
  const std::string key = "k3y";
  const auto colour = [](int x, int y) { return TRgba{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 20), 7, 255}; };
  const auto grey = [](int, int) { return TRgba{128, 128, 128, 255}; };
  Write("data.pak", BuildArchive({{"\\data\\art\\packed.png", EncodePng(6, 5, 2, colour)},
                                  {"\\data\\art\\duo.jpg", EncodeJpeg(8, 8, colour)},
                                  {"\\data\\art\\duo_a.jpg", EncodeJpeg(8, 8, grey)}},
                                 key));
  // The directory names start with a backslash, while the requests below come without one; the
  // lookup has to bring the two together.
  ASSERT_TRUE(pck_SetDataSource("data.pak", key));
  TSprite& s = Fresh();
  ASSERT_TRUE(LoadSprite("data\\art\\packed.png", "", s));
  ASSERT_NE(s.ColorData, nullptr);
  // Column 5 and row 4 times 20 give red 100 and green 80.
  EXPECT_EQ(At(s, 5, 4).r, 100);
  EXPECT_EQ(At(s, 5, 4).g, 80);
  EXPECT_TRUE(AllAlpha(s, 255));
  // Both images of a JPEG pair come from the archive; the second request releases the
  // first copy, which has been decoded by then.
  TSprite& t = Fresh();
  // duo.png is neither a loose file nor in the archive, so the pair duo.jpg and duo_a.jpg is
  // taken.
  ASSERT_TRUE(LoadSprite("data\\art\\duo.png", "", t));
  ASSERT_NE(t.ColorData, nullptr);
  EXPECT_NEAR(At(t, 4, 4).a, 128, 2);
  EXPECT_NEAR(At(t, 3, 2).r, 60, 3);
}

// A picture found neither among the loose files nor in the archive is reported as
// missing, by the name asked for (also when its JPEG pair was tried in its place); one
// that is there but cannot be decoded is not called missing.
TEST_F(SpriteStoreTest, APictureFoundNowhereIsReportedMissing) {
  const std::string key = "k3y";
  Write("data.pak", BuildArchive({{"\\data\\art\\packed.bmp", "not a picture"}}, key));
  ASSERT_TRUE(pck_SetDataSource("data.pak", key));
  Write("data/art/loose.bmp", "not a picture either");
  struct Row {
    const char* name;
    std::string logged;
  };
  // The final \r in the last two rows is the end of the log line. It proves that nothing follows
  // the name, so the remark about a missing file is absent.
  const Row rows[] = {
      {"data\\art\\gone.bmp",
       "error loading image 1:data\\art\\gone.bmp (missing: it is neither among the game's files nor in the data "
       "archive)"},
      {"data\\art\\gone.png",
       "error loading image 1:data\\art\\gone.jpg (missing: neither data\\art\\gone.png nor data\\art\\gone.jpg is "
       "among the game's files or in the data archive)"},
      {"data\\art\\packed.bmp", "error loading image 1:data\\art\\packed.bmp\r"},
      {"data\\art\\loose.bmp", "error loading image 1:data\\art\\loose.bmp\r"},
  };
  for (const Row& row : rows) {
    log.Restart();
    TSprite& s = Fresh();
    EXPECT_FALSE(LoadSpriteWithoutRefreshing(row.name, "", s));
    EXPECT_TRUE(log.Has(row.logged)) << row.name << "\n" << log.Text();
  }
}

TEST_F(SpriteStoreTest, CopySpriteMakesAnIndependentUploadedCopy) {
  Write("c.png", EncodePng(3, 2, 6, Pattern));
  TSprite& a = Fresh();
  ASSERT_TRUE(LoadSprite("c.png", "", a));
  // Set by hand, as a load does not need it, to show that the copy takes over the flags as well.
  a._mustDispose = true;
  TSprite& b = Fresh();
  CopySprite(a, b);
  // Separate planes are needed because the sprites are disposed of one by one; shared ones would
  // be released twice.
  EXPECT_NE(b.ColorData, a.ColorData);
  EXPECT_EQ(b.m_Name, "c.png");
  EXPECT_TRUE(b._mustDispose);
  EXPECT_FALSE(b.NoAlphaMode);
  EXPECT_TRUE(b.isLoadedInVRAM);
  EXPECT_TRUE(Registered(b));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(At(b, x, y).r, At(a, x, y).r);
      EXPECT_EQ(At(b, x, y).a, At(a, x, y).a);
    }
  }
}

// While the mode is on, a load fills the planes and sets _mustRefresh instead of uploading.
// StopThreadSafeGfx, called on the main thread, carries out the uploads still due.
TEST_F(SpriteStoreTest, ThreadSafeModeDefersUploadsToTheMainThread) {
  Write("t1.png", EncodePng(4, 4, 6, Pattern));
  Write("t2.png", EncodePng(4, 4, 6, Pattern));
  TSprite& kept = Fresh();
  TSprite& dropped = Fresh();
  StartThreadSafeGfx();
  bool loaded[2] = {false, false};
  std::thread loader([&] {
    loaded[0] = LoadSprite("t1.png", "", kept);
    loaded[1] = LoadSprite("t2.png", "", dropped);
  });
  // Joined before the first assertion, since leaving the test with a running thread would end the
  // program. The results travel in the loaded array for the same reason: they are judged here.
  loader.join();
  ASSERT_TRUE(loaded[0] && loaded[1]);
  EXPECT_NE(kept.ColorData, nullptr);
  EXPECT_TRUE(kept._mustRefresh);
  EXPECT_FALSE(kept.isLoadedInVRAM);
  EXPECT_TRUE(dropped._mustRefresh);
  // Disposed of while its upload is still due, so the stop must not touch it any more.
  DisposeSprite(dropped);
  StopThreadSafeGfx();
  EXPECT_FALSE(ThreadSafeGfx);
  EXPECT_TRUE(kept.isLoadedInVRAM);
  EXPECT_FALSE(kept._mustRefresh);
  EXPECT_FALSE(dropped.isLoadedInVRAM) << "a sprite disposed meanwhile is skipped";
}

TEST_F(SpriteStoreTest, TwoThreadsLoadAtOnce) {
  for (int i = 0; i < 8; ++i)
    Write("m" + std::to_string(i) + ".png",
          EncodePng(16 + i, 8, 2, [i](int x, int) { return TRgba{static_cast<uint8_t>(i * 10 + x), 1, 2, 255}; }));
  std::vector<TSprite*> loadedSprites;
  // Made before the second thread starts, because Fresh changes the fixture's vectors without a
  // lock.
  for (int i = 0; i < 16; ++i) loadedSprites.push_back(&Fresh());
  StartThreadSafeGfx();
  // One thread takes the odd slots and the other the even ones. Slots i and i + 8 use the same
  // file and have the same parity, so the two threads never load the same file.
  auto work = [&](int first) {
    for (int i = first; i < 16; i += 2) LoadSprite("m" + std::to_string(i % 8) + ".png", "", *loadedSprites[i]);
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  StopThreadSafeGfx();
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(loadedSprites[i]->ColorData, nullptr) << i;
    EXPECT_EQ(loadedSprites[i]->Width, 16 + i % 8);
    // Slot 13 holds m5.png: width 21, and red 5 * 10 + 3 = 53 in column 3. A mix-up between the
    // threads would show in either value.
    EXPECT_EQ(At(*loadedSprites[i], 3, 0).r, (i % 8) * 10 + 3);
    EXPECT_TRUE(loadedSprites[i]->isLoadedInVRAM);
  }
}

}  // namespace
