// The program on the sample: a click on the study's key takes it. The key leaves the
// scene on screen and in the player's copy of the study, and the player's progress
// written at shut-down holds it in the inventory.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

// The upright key's gold shaft, below the key's centre (0.44, 0.47 of the design screen).
bool KeyShows(Display* display) { return Near(RootPixel(display, 451, 378), 217, 179, 51, 30); }

// The count of the inventory item of that name in progress.save: the inventory's piece
// is the item count, then each item's record (a name of 1 + 255 bytes, then the number
// of pieces); 0 when no inventory of just that one item is stored.
int32_t SavedPiecesOfOnlyItem(const std::string& progress, const std::string& name) {
  std::string record("\x01\x00\x00\x00", 4);
  record += static_cast<char>(name.size());
  record += name;
  const size_t at = progress.find(record);
  if (at == std::string::npos || at + 4 + 256 + 4 > progress.size()) return 0;
  int32_t pieces = 0;
  std::memcpy(&pieces, progress.data() + at + 4 + 256, sizeof pieces);
  return pieces;
}

using InventoryProcess = StudyProgramTest;

TEST_F(InventoryProcess, AClickOnTheStudysKeyPutsItIntoTheInventory) {
  ASSERT_TRUE(KeyShows(display)) << "the key lies in the study";
  pointer.Click(display, 451, 370);
  bool gone = false;
  for (int waited = 0; waited < 5000 && !gone; waited += 40) {
    gone = !KeyShows(display);
    if (!gone) usleep(40000);
  }
  EXPECT_TRUE(gone) << "the key leaves the scene after the click";
  StopAndReadPlayersStudy();
  if (HasFatalFailure()) return;
  const TItemCoreStuff* key = FindItem("TOOL_Key");
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->visible);
  EXPECT_FALSE(key->active);
  const TItemCoreStuff* chest = FindItem("Chest");
  ASSERT_NE(chest, nullptr);
  EXPECT_TRUE(chest->visible) << "the chest stays shut and in place";
  EXPECT_EQ(chest->currentAnimation, 0);
  const std::string progress = ReadWholeFile(StorageFolder(home.path()) + "profile/Player/progress.save");
  EXPECT_EQ(SavedPiecesOfOnlyItem(progress, "TOOL_Key"), 1);
}

}  // namespace
