// The program on the sample as a new player meets it, each under an X server of the
// test's own: the first start with the default settings (full screen), a window position
// saved off the desktop, a start without a sound device, the study's chest opened with its
// key (read back from the display, also after a restart), every item of the sample with a
// click procedure clicked once, its effect seen or heard, and every way out of the places
// a new game reaches taken once, back to the study.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/world_definition.h"
#include "platform/os/content_path.h"
#include "platform/render/image_file.h"
#include "sample_ways.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

bool Logged(const std::string& home, const std::string& prefix) {
  for (const std::string& message : LogMessages(home))
    if (message.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string SettingsValue(const std::string& home, const std::string& key) {
  const std::string text = ReadWholeFile(StorageFolder(home) + "GameSettings.ini");
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "(none)";
  const size_t from = at + key.size() + 2;
  return text.substr(from, text.find('\r', from) - from);
}

// The study's plain teal corner, at design point (100, 75) of a picture whose top-left
// corner lies at (left, top) and that is drawn scale times the design size.
bool StudyShows(Display* display, double left, double top, double scale) {
  return Near(RootPixel(display, static_cast<int>(left + 100 * scale), static_cast<int>(top + 75 * scale)), 20, 90, 110,
              16);
}

void Stop(Process& process) {
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  process.pid = -1;
}

// No settings file at all: full screen on the whole 1,280 x 1,024 display, the design
// picture scaled by 1.25 between bars of 32 lines above and below, and the "DIRECT3D"
// word taken by the OpenGL back end.
TEST(SampleFirstStart, TheDefaultSettingsShowTheStudyFullScreen) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  EXPECT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return StudyShows(display, 0, 32, 1.25); }))
      << "the study, full screen\n" << ReadWholeFile(process.stderrPath);
  EXPECT_TRUE(Near(RootPixel(display, 640, 10), 0, 0, 0, 8)) << "the bar above the picture";
  XCloseDisplay(display);
  Stop(process);
  EXPECT_TRUE(Logged(home.path(), "Initializing graphics engine, D3D9 Renderer, Fullscreen = TRUE"));
  EXPECT_TRUE(Logged(home.path(), "Initiazing video mode : 1280 x 1024, Fullscreen"));
  EXPECT_EQ(SettingsValue(home.path(), "Fullscreen"), "1");
}

// A position saved by a run that put the window's centre off the desktop: the window
// opens centred instead, and that position is saved.
TEST(SampleFirstStart, AWindowSavedOffTheDesktopOpensCentred) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                 "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=-512\r\n"
                 "WindowY=-384\r\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  // Centred on 1,280 x 1,024: the window's corner at (128, 128).
  EXPECT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return StudyShows(display, 128, 128, 1.0); }))
      << "the study in a centred window\n" << ReadWholeFile(process.stderrPath);
  XCloseDisplay(display);
  Stop(process);
  EXPECT_EQ(SettingsValue(home.path(), "WindowX"), "128");
  EXPECT_EQ(SettingsValue(home.path(), "WindowY"), "128");
}

// A start on a machine without a sound device (an audio driver SDL does not have): the
// game runs silent, and the volumes saved before stay in the settings for the next start.
TEST(SampleFirstStart, AStartWithoutASoundDeviceKeepsTheSavedVolumes) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                 "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                 "WindowY=0\r\nMusicVolume=35\r\nSampleVolume=45\r\nStreamVolume=60\r\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Process process =
      Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"}, {{"SDL_AUDIODRIVER", "no_such_audio_driver"}});
  EXPECT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return StudyShows(display, 0, 0, 1.0); })) << ReadWholeFile(process.stderrPath);
  XCloseDisplay(display);
  Stop(process);
  EXPECT_TRUE(Logged(home.path(), "** ERROR **:Sound device cannot start") ||
              Logged(home.path(), "** ERROR **:Sound device cannot open"))
      << "the start had no sound";
  EXPECT_EQ(SettingsValue(home.path(), "MusicVolume"), "35");
  EXPECT_EQ(SettingsValue(home.path(), "SampleVolume"), "45");
  EXPECT_EQ(SettingsValue(home.path(), "StreamVolume"), "60");
}

// Near-black pixels of the open chest's inside, in a strip across the chest's middle
// (the chest's picture centre is (0.47, 0.76) of the design screen, 80 x 64): the shut
// chest shows its brown lid there.
int ChestInsidePixels(Display* display) {
  const int left = 451, top = 582, width = 60, height = 10;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      count += ((p >> 16) & 255) < 45 && ((p >> 8) & 255) < 35 && (p & 255) < 30 ? 1 : 0;
    }
  XDestroyImage(image);
  return count;
}

bool DialogUp(Display* display);  // below, with the other views of the screen
bool CloseDialog(Display* display, FakePointer& pointer);

using SampleChest = StudyProgramTest;

// The key taken from the study, picked from the toolbar's strip and used on the chest:
// the chest's open picture shows, and shows again when the program starts anew.
TEST_F(SampleChest, TheChestShowsOpenAfterTheKeyAndAfterARestart) {
  pointer.MoveTo(display, 512, 300);
  Settle(300, 3);
  EXPECT_LT(ChestInsidePixels(display), 60) << "shut at first";
  pointer.Click(display, 451, 370);  // the key
  Settle(1500, 10);                  // its flight to the toolbar
  pointer.MoveTo(display, 600, 762);
  Settle(800, 5);                    // the toolbar comes up
  pointer.Click(display, 415, 721);  // the key's slot: the key on the pointer
  pointer.Click(display, 481, 584);  // the chest
  pointer.MoveTo(display, 560, 300);
  // Its dialog darkens the screen: closed first, so that the chest shows in its colours.
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return DialogUp(display); })) << "the chest's dialog";
  EXPECT_TRUE(CloseDialog(display, pointer));
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return ChestInsidePixels(display) > 150; }))
      << "open: " << ChestInsidePixels(display) << " dark pixels";

  XCloseDisplay(display);
  display = nullptr;
  Stop(process);
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);
  pointer.MoveTo(display, 512, 300);
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return ChestInsidePixels(display) > 150; }))
      << "still open after the restart: " << ChestInsidePixels(display) << " dark pixels";
}

// --- Every item of the sample that has a click procedure, clicked once on screen ---------

// The study's corner: teal in the study, darkened under a dialog, the garden's sky, the
// alcove's violet.
Rgb Corner(Display* display) { return RootPixel(display, 100, 75); }
bool InStudy(Display* d) { return Near(Corner(d), 20, 90, 110, 16); }
bool DialogUp(Display* d) {
  const Rgb c = Corner(d);
  return c.g < 50 && c.b < 60 && c.r < 30;
}
// A dialog takes its closing click only once it has faded in and stood for a moment:
// clicked until it goes.
bool CloseDialog(Display* display, FakePointer& pointer) {
  for (int attempt = 0; attempt < 15; ++attempt) {
    pointer.Click(display, 560, 300);
    if (WaitUntilTrue(700, [&] { return !DialogUp(display); })) return true;
  }
  return false;
}
bool InGarden(Display* d) { return Near(Corner(d), 115, 179, 241, 20); }
bool InAlcove(Display* d) { return Near(Corner(d), 102, 77, 116, 20); }
bool Gold(const Rgb& c) { return c.r > 180 && c.g > 140 && c.b < 110; }
// Gold pixels in the 64 x 20 box around the point.
int GoldAround(Display* display, int cx, int cy) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), cx - 32, cy - 10, 64, 20, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  int count = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 64; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      count += Gold(Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)});
    }
  XDestroyImage(image);
  return count;
}

// Whether the 16-bit stereo mix from the byte offset on holds the bell: a strong tone at
// one of its two fundamentals (880 or 587 Hz) in some quarter second, against frequencies
// beside it.
bool BellHeard(const std::string& mix, size_t from) {
  const size_t window = 11025;  // a quarter second at 44,100 frames per second
  auto power = [&](size_t start, double frequency) {
    const double w = 2 * 3.14159265358979 * frequency / 44100.0, coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < window; ++i) {
      const size_t at = start + i * 4;
      const int16_t left = static_cast<int16_t>(static_cast<uint8_t>(mix[at]) | (static_cast<uint8_t>(mix[at + 1]) << 8));
      const double s0 = left + coefficient * s1 - s2;
      s2 = s1, s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  };
  from -= from % 4;
  for (size_t start = from; start + window * 4 <= mix.size(); start += window * 2) {
    for (const double bell : {880.0, 587.0}) {
      const double beside = (power(start, bell * 0.83) + power(start, bell * 1.17)) / 2 + 1.0;
      if (power(start, bell) > 50 * beside && power(start, bell) > 1e12) return true;
    }
  }
  return false;
}

struct ClickRow {
  const char* item;
  int x, y;  // design-screen pixels (the window lies at the display's corner)
  const char* effect;
  std::function<bool(Display*)> seen;
  bool dialog = false;  // a dialog: a click on the floor closes it afterwards
};

// Clicks each row's item in turn and waits for its effect on the display.
void ClickThrough(Display* display, FakePointer& pointer, const std::vector<ClickRow>& rows) {
  for (const ClickRow& row : rows) {
    SCOPED_TRACE(std::string(row.item) + ": " + row.effect);
    // A dialog that no click of the route opened (the tutorial's nudge comes after a while
    // without progress) is closed first, as a player would.
    if (DialogUp(display)) {
      EXPECT_TRUE(CloseDialog(display, pointer));
      Settle(500, 3);
    }
    int x = row.x, y = row.y;
    // The drifting quill is clicked where it is (in full light: a fade may still be ending).
    if (std::string(row.item) == "Quill") WaitUntilTrue(3000, [&] { return QuillCentre(display, x, y); });
    ASSERT_GE(x, 0) << "found on screen";
    pointer.Click(display, x, y);
    pointer.MoveTo(display, 560, 300);  // off every item and the toolbar
    EXPECT_TRUE(WaitUntilTrue(8000, [&] { return row.seen(display); }));
    if (row.dialog) {
      EXPECT_TRUE(CloseDialog(display, pointer)) << "the dialog closes";
    }
    Settle(1200, 5);  // a move to another place ends its scroll or fade
  }
}

// The program's sound goes to a file in its home (SDL's disk driver), where the garden's
// bell is listened for.
class SampleClicks : public StudyProgramTest {
 protected:
  std::vector<std::pair<std::string, std::string>> StartEnvironment() const override {
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", home / "mix.raw"}, {"SDL_DISKAUDIODELAY", "40"}};
  }
};

// The study's items, the alcove's door to the garden and the garden's bell (heard in the
// mix that SDL's disk driver writes).
TEST_F(SampleClicks, TheStudysItemsThenTheAlcoveAndTheGardensBell) {
  const std::string mix = home / "mix.raw";
  Settle(1000, 5);
  const std::vector<ClickRow> rows = {
      {"Switch", 901, 307, "the lamp shows", LampLit},
      {"Lamp", 768, 422, "the banner of an achievement", BannerUp},
      {"Note", 717, 92, "a dialog", DialogUp, true},
      {"CardRed", 60, 276, "the red card in front of the green one",
       [](Display* d) {
         const Rgb c = RootPixel(d, 130, 300);
         return c.r > 180 && c.g < 80 && c.b < 80;
       }},
      {"Marble", 690, 462, "the marble rolls to the end of its path",
       [](Display* d) { return GoldAround(d, 676, 521) > 20; }},
      {"TOOL_Key", 451, 370, "the key leaves the scene", [](Display* d) { return !Gold(RootPixel(d, 451, 378)); }},
      {"Chest", 481, 584, "a dialog", DialogUp, true},
      {"Reel", 819, 92, "the slide show", [](Display* d) { return !InStudy(d) && !DialogUp(d); }},
  };
  ClickThrough(display, pointer, rows);
  // The slide show ends by itself.
  EXPECT_TRUE(WaitUntilTrue(20000, [&] { return InStudy(display); })) << "back in the study after the slide show";
  Settle(1500, 5);  // the study's fade-in
  // The quill: its banner comes once the first one is gone.
  EXPECT_TRUE(WaitUntilTrue(10000, [&] { return !BannerUp(display); }));
  ClickThrough(display, pointer,
               {{"Quill", 0, 0, "the banner of an achievement", BannerUp},
                {"DoorToAlcove", 973, 522, "the alcove", InAlcove},
                {"DoorToGarden", 717, 507, "the garden", InGarden}});
  Settle(1500, 5);  // the garden's opening fade
  const size_t before = ReadWholeFile(mix).size();
  pointer.Click(display, 256, 346);  // the bell
  pointer.MoveTo(display, 560, 300);
  bool heard = false;
  for (int waited = 0; waited < 6000 && !heard; waited += 500) {
    usleep(500000);
    heard = BellHeard(ReadWholeFile(mix), before);
  }
  EXPECT_TRUE(heard) << "the bell rings after its click";
}

// The routes left: the alcove's door back to the study, and the study's gate to the garden.
TEST_F(SampleClicks, TheAlcovesDoorBackAndTheStudysGate) {
  ClickThrough(display, pointer,
               {{"DoorToAlcove", 973, 522, "the alcove", InAlcove},
                {"DoorToStudy", 51, 522, "the study", InStudy},
                {"GardenGate", 102, 169, "the garden", InGarden}});
}

// --- Every way of the world from the study, taken once --------------------------------

// The colour of a backdrop picture of the sample at the plain point (100, 75) of the sky
// band that the sample's scenes share: the sign that the place shows. False when the
// picture cannot be read or is not opaque there.
bool BackdropSign(const std::string& picture, Rgb& colour) {
  std::string path = picture;
  std::replace(path.begin(), path.end(), '\\', '/');
  SDL_Surface* surface = LoadImageFile(std::string(ENGINE_SOURCE_DIR) + "/sample/" + path, picture);
  if (surface == nullptr) return false;
  bool opaque = false;
  if (surface->w > 100 && surface->h > 75 && SDL_LockSurface(surface) == 0) {
    const uint8_t* pixel = static_cast<const uint8_t*>(surface->pixels) + 75 * surface->pitch +
                           100 * surface->format->BytesPerPixel;
    uint32_t value = 0;
    std::memcpy(&value, pixel, surface->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    SDL_UnlockSurface(surface);
    colour = {r, g, b};
    opaque = a == 255;
  }
  SDL_FreeSurface(surface);
  return opaque;
}

using SampleWaysProgram = StudyProgramTest;

// The route that the ways check computes from the files (tests/core/sample_ways.h): from
// the study every way out of each place reached, each clicked where the place shows its
// item, until the walk is back in the study. Each step waits for the backdrop of the
// place it leads to.
TEST_F(SampleWaysProgram, ANewGameTakesEveryWayOutAndComesBackToTheStudy) {
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  LoadWorldDefinition();
  std::vector<sample_ways::TScreenSetFile> world;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i)
    world.push_back({WorldDefinition.screenSet[i].name, WorldDefinition.screenSet[i].filename});
  const sample_ways::TWorldWays ways = sample_ways::TWorldWays::Read(world, {"STUDY", "Main"});
  SetContentRoot("");
  const std::vector<sample_ways::TWay> route = ways.Route();
  ASSERT_GE(route.size(), ways.ways.size()) << "every way is on the route";
  ASSERT_EQ(route.back().to, ways.start) << "the route ends in the study";
  for (const sample_ways::TWay& step : route)
    std::printf("way: %s, %s -> %s\n", step.from.Name().c_str(), step.item.c_str(), step.to.Name().c_str());
  Settle(1000, 5);
  for (const sample_ways::TWay& step : route) {
    SCOPED_TRACE(step.from.Name() + ": " + step.item + " to " + step.to.Name());
    Rgb sign;
    ASSERT_TRUE(BackdropSign(ways.backdrop.at(step.to), sign)) << ways.backdrop.at(step.to);
    const auto arrived = [&] { return Near(Corner(display), sign.r, sign.g, sign.b, 16); };
    const int x = static_cast<int>(step.x), y = static_cast<int>(step.y);
    // A dialog of the game's own (the new game's nudge comes after a while) may take a
    // click: it is closed, as a player would, and the item clicked again.
    bool there = false;
    for (int attempt = 0; attempt < 3 && !there; ++attempt) {
      if (DialogUp(display)) {
        EXPECT_TRUE(CloseDialog(display, pointer));
        Settle(500, 3);
      }
      pointer.Click(display, x, y);
      pointer.MoveTo(display, 560, 300);  // off every item and the toolbar
      there = WaitUntilTrue(8000, arrived);
    }
    ASSERT_TRUE(there) << "clicked at (" << x << ", " << y << "), the corner shows " << Corner(display).r << ", "
                       << Corner(display).g << ", " << Corner(display).b;
    Settle(1200, 5);  // the scroll or the opening fade ends
  }
  EXPECT_TRUE(InStudy(display)) << "back in the study";
}

}  // namespace
