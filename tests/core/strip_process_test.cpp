// The program on the sample with a profile that holds items: when the toolbar comes up,
// its strip shows the items' icons in their slots, read back from the display.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"

#include "saved_profile_items.h"
// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

// Pixels of the square of the side around a slot's centre (the row lies at 641 + 80.5)
// that pass the colour test.
template <class Test>
int CountAroundSlot(Display* display, int slot, Test passes, int side = 40) {
  const int cx = 415 + 56 * slot, cy = 721;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), cx - side / 2, cy - side / 2, side, side, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int count = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      count += passes(static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255))
                   ? 1
                   : 0;
    }
  XDestroyImage(image);
  return count;
}

// The quill's pale feather and the key's gold.
bool Feather(int r, int g, int b) { return r > 200 && g > 190 && b > 160; }
bool Gold(int r, int g, int b) { return r > 180 && g > 140 && b < 110; }

class StripProcessTest : public StudyProgramTest {};

TEST_F(StripProcessTest, TheStripShowsTheSavedItemsIconsWhenTheToolbarComesUp) {
  // The first run made the player's profile; it gets a quill and a key, then the program
  // starts again on it.
  XCloseDisplay(display);
  display = nullptr;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  ASSERT_EQ(GiveItemsInSavedProfile(StorageFolder(home.path()), kSample, "Player",
                                    {{"TOOL_Quill", "data\\Art\\inventory\\quill_icon.png"},
                                     {"TOOL_Key", "data\\Art\\inventory\\key_icon01.png"}}),
            "");
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);

  pointer.MoveTo(display, 512, 300);
  Settle(600, 3);
  EXPECT_EQ(CountAroundSlot(display, 0, Feather), 0) << "hidden with the toolbar";

  pointer.MoveTo(display, 600, 762);
  const bool shown = WaitUntilTrue(3000, [&] {
    return CountAroundSlot(display, 0, Feather) > 20 && CountAroundSlot(display, 1, Gold) > 20;
  });
  EXPECT_TRUE(shown) << "the quill in the first slot, the key in the second";
  EXPECT_LT(CountAroundSlot(display, 0, Gold), 5) << "the key is not in the quill's slot";
  EXPECT_EQ(CountAroundSlot(display, 2, Gold) + CountAroundSlot(display, 2, Feather), 0) << "nothing in the third";
}

// Nine items fill the strip's window (x 390 to 888): each icon shows whole in its slot, the
// first and the ninth as much of it as one in the middle, counted in a square as wide as the
// slots lie apart. An icon wider than a slot would be cut off at the window's ends (and run
// into its neighbours' squares).
TEST_F(StripProcessTest, NineItemsShowWholeInTheStripsWindow) {
  XCloseDisplay(display);
  display = nullptr;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  // Nine items with one icon, so that every slot shows the same picture.
  const std::string icon = "data\\Art\\inventory\\TOOL_BlueClef.png";
  std::vector<std::pair<std::string, std::string>> items;
  for (const char* name : {"TOOL_BlueClef", "TOOL_BluePlane", "TOOL_GreenClef", "TOOL_GreenPlane", "TOOL_RedClef",
                           "TOOL_RedPlane", "TOOL_OrangeClef", "TOOL_OrangePlane", "TOOL_RedStar"})
    items.emplace_back(name, icon);
  ASSERT_EQ(GiveItemsInSavedProfile(StorageFolder(home.path()), kSample, "Player", items), "");
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);

  const placeholder_art::TPixel c = placeholder_art::ColourFromPath(icon);
  const auto iconColour = [&c](int r, int g, int b) {
    return std::abs(r - c.r) < 12 && std::abs(g - c.g) < 12 && std::abs(b - c.b) < 12;
  };
  pointer.MoveTo(display, 600, 762);
  int middle = 0;
  WaitUntilTrue(3000, [&] { return (middle = CountAroundSlot(display, 4, iconColour, 56)) >= 200; });
  ASSERT_GE(middle, 200) << "the icon in the fifth slot";
  Settle(300, 3);
  middle = CountAroundSlot(display, 4, iconColour, 56);
  for (int slot : {0, 8})
    EXPECT_GE(CountAroundSlot(display, slot, iconColour, 56), middle * 98 / 100)
        << "slot " << slot << " shows less of its icon than the fifth slot (" << middle << " pixels)";
}

}  // namespace
