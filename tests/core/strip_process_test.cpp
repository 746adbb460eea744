// The program on the sample with a profile that holds items: when the toolbar comes up,
// its strip shows the items' icons in their slots, read back from the display.
#include <string>

#include <gtest/gtest.h>

#include "saved_profile_items.h"
// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

// Pixels of the 40 x 40 square around a slot's centre (the row lies at 641 + 80.5) that
// pass the colour test.
template <class Test>
int CountAroundSlot(Display* display, int slot, Test passes) {
  const int cx = 415 + 56 * slot, cy = 721;
  XImage* image = XGetImage(display, DefaultRootWindow(display), cx - 20, cy - 20, 40, 40, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int count = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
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
  bool shown = false;
  for (int waited = 0; waited < 3000 && !shown; waited += 40) {
    shown = CountAroundSlot(display, 0, Feather) > 20 && CountAroundSlot(display, 1, Gold) > 20;
    if (!shown) usleep(40000);
  }
  EXPECT_TRUE(shown) << "the quill in the first slot, the key in the second";
  EXPECT_LT(CountAroundSlot(display, 0, Gold), 5) << "the key is not in the quill's slot";
  EXPECT_EQ(CountAroundSlot(display, 2, Gold) + CountAroundSlot(display, 2, Feather), 0) << "nothing in the third";
}

}  // namespace
