// The first click on a way out after a screen set is launched, in the content harness's
// small world: a launched screen fades in (2 s after a launch from the command line, the
// change's fade time after a way out), and until the fade is over the world takes no click.
// Clicked again and again from the first frame on, the way out never shows its cursor while
// it would not take the click: a click is lost only while the cursor is the plain pointer,
// and the first click after the cursor has shown the way out takes.
#include <string>

#include <gtest/gtest.h>

#include "content/content_world.h"

namespace content_test::first_click_test {
namespace {

std::string WayOut(const std::string& file) {
  return "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  GotoScreenSet('" + file +
         "', 'Main');\r\nend;\r\n\r\nbegin\r\nend.\r\n";
}

// Two rooms, each with a door (the way-out cursor, 12) to the other.
class TwoRooms : public ContentWorld {
 protected:
  TwoRooms() {
    art.Declare("data/Art/levels/room.jpg", 1024, 768);
    art.Declare("data/Art/levels/door.png", 80, 180);
    screenSets = {{"ROOMA",
                   "data\\RoomA.level",
                   "data\\Art\\levels\\room.jpg",
                   {{"DoorToB", "data\\Art\\levels\\door.png", 80, 180, 100, 500, WayOut("data\\RoomB.level"), true, 0, 12}},
                   "Main",
                   {}},
                  {"ROOMB",
                   "data\\RoomB.level",
                   "data\\Art\\levels\\room.jpg",
                   {{"DoorToA", "data\\Art\\levels\\door.png", 80, 180, 900, 500, WayOut("data\\RoomA.level"), true, 0, 12}},
                   "Main",
                   {}}};
  }
  // Whether the scene's cursor shows the door's way out: the item under the mouse that the
  // cursor takes its kind from, as the frame just stepped left it.
  static bool CursorShowsTheDoor(const std::string& door) {
    const TItemCoreStuff* item = GetWorldItem(GetItemUnderMouse());
    return item != nullptr && item->key.key == door && item->specificCursor == 12;
  }
  // Clicks the door in every pair of frames from now on until a click takes (the scene
  // then asks for the other room). A click made while the door showed its cursor must
  // take, and one that does not take must fall in the room's fade; answers the number of
  // clicks that did not take.
  int ClickUntilTaken(const std::string& door, int x, int y, const std::string& target) {
    MouseState.X = x;
    MouseState.Y = y;
    int lost = 0;
    bool told = false;  // the first wrong click is enough to tell
    for (int click = 0; click < 400; ++click) {
      const bool shown = CursorShowsTheDoor(door);
      const bool fading = OpeningAlpha > 0.0f;
      ContentMouse::Press();
      ContentMouse::Release();
      if (PendingScreenSet() == target) return lost;
      ++lost;
      if (told || (!shown && fading)) continue;
      told = true;
      ADD_FAILURE() << "click " << click << " on " << door << " did nothing "
                    << (shown ? "while the cursor showed the way out" : "after the room's fade");
    }
    ADD_FAILURE() << "no click on " << door << " took";
    return lost;
  }
};

TEST_F(TwoRooms, AWayOutShowsItsCursorOnlyOnceAClickOnItTakes) {
  // Launched as from the command line: the fade lasts its start value of 2 s.
  Enter("ROOMA", false);
  ASSERT_GT(OpeningAlpha, 0.0f);
  EXPECT_GE(ClickUntilTaken("DoorToB", 100, 500, "data\\RoomB.level"), 1) << "a click in the launch's fade does nothing";

  // Through the way out: the next room comes after the change's fades.
  for (int frames = 0; loadedScreenSetFile.find("RoomB") == std::string::npos; ++frames) {
    ASSERT_LT(frames, 200) << "the way out leads nowhere";
    ContentClock::Frame();
  }
  EXPECT_GE(ClickUntilTaken("DoorToA", 900, 500, "data\\RoomA.level"), 1) << "a click in the change's fade does nothing";
}

}  // namespace
}  // namespace content_test::first_click_test
