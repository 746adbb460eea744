// The wallpapers page with an injected Desktop folder: the viewer steps through the ten
// wallpapers, a size copies the wallpaper under a free name (an existing file is kept),
// the dialog names the file written or says the save failed; the page covers the extras
// board while it is up. Also where the Desktop folder comes from.
#include "frontend/wallpaper_menu.h"

#include <cstdlib>
#include <filesystem>

#include "frontend/extras_menu.h"
#include "frontend/image_viewer.h"
#include "menu_world.h"
#include "platform/factorials.h"
#include "platform/os/user_folders.h"
#include "scene/nodes/scene_node.h"
#include "services/dialogs.h"

namespace {

namespace fs = std::filesystem;
using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// Keeps an environment variable as it was.
class SavedEnv {
 public:
  // had_ tells an unset variable from one set to nothing, so the destructor can bring back either
  // state. Only the pointer to the name is kept, so the name must outlive the object, as a string
  // literal does.
  explicit SavedEnv(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    had_ = value != nullptr;
    if (had_) value_ = value;
  }
  ~SavedEnv() {
    if (had_) {
      setenv(name_, value_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string value_;
};

class WallpaperMenuTest : public MenuWorld {
 protected:
  // The Desktop path has a space in it and is only named here, not created: the first save has to
  // make the folder. Changing the variable is possible because savedDesktop_, built before SetUp
  // runs, has already stored it.
  void SetUp() override {
    MenuWorld::SetUp();
    InitFactorialArray();
    desktop_ = desk_.path() + "/Desk top";
    setenv("XDG_DESKTOP_DIR", desktop_.c_str(), 1);
  }
  // Takes the player's route, with 600 ms after each opening for its transition. The reference
  // holds only while the page is up; after the exit WallPaperMenu() is null.
  TWallpaperMenu& OpenPage() {
    ShowTitle();
    Menus().ShowExtrasMenu();
    MenuClock::Step(600);
    Menus().ExtrasMenu()->OnWallPaperButtonPressed(nullptr);
    MenuClock::Step(600);
    return *Menus().WallPaperMenu();
  }
  // The labels of the dialogs queued (the one shown is the first).
  std::vector<std::string> DialogLabels() {
    std::vector<std::string> labels;
    for (const auto& dialog : Dialogs().DialogQueue()) labels.push_back(dialog->GetFirstDialogLabel());
    return labels;
  }
  // Thumbnail indexes and file numbers agree, both counted from 0, so m_Thumbnails[7] stands for
  // WallPaper_7.
  std::string Source() { return ReadWholeFile(content_ / "data/Art/Wallpaper/WallPaper_7_1024x768.jpg"); }

  SavedEnv savedDesktop_{"XDG_DESKTOP_DIR"};
  TempDir desk_;
  std::string desktop_;
};

TEST_F(WallpaperMenuTest, TheViewerStepsThroughTheTenWallpapersWithTheirCaptions) {
  TWallpaperMenu& page = OpenPage();
  EXPECT_FALSE(Menus().ExtrasMenu()->Transform()->Visible()) << "the page covers the board";
  EXPECT_EQ(NumMenusOpen, 1) << "the page is not counted";
  page.OnThumbnailPressed(page.m_Thumbnails[0]);
  EXPECT_FALSE(page.HasPrevItem());
  ASSERT_TRUE(page.HasNextItem());
  std::string file, caption;
  page.GetNextItem(file, caption);
  EXPECT_EQ(file, "DATA\\ART\\Wallpaper\\Wallpaper_1_800x600.jpg");
  EXPECT_EQ(caption, "WALLPAPER_1_CAPTION");
  page.OnThumbnailPressed(page.m_Thumbnails[9]);
  EXPECT_FALSE(page.HasNextItem());
  // Past the last index the file comes back empty, replacing the path left in it from above, and
  // the shown index stays at 9 instead of wrapping to 0.
  page.GetNextItem(file, caption);
  EXPECT_EQ(file, "");
  EXPECT_EQ(page.m_CurrentThumbnailShown, 9);
  MenuClock::Step(1200);
  EXPECT_TRUE(page.m_ImageViewer->m_1024x768->Transform()->Visible()) << "the page offers the sizes";
  EXPECT_EQ(page.m_ImageViewer->m_Image->GetCurrentVisualWidth(), 80);
}

TEST_F(WallpaperMenuTest, ASizeCopiesIntoTheDesktopUnderAFreeNameAndTheDialogNamesIt) {
  TWallpaperMenu& page = OpenPage();
  page.OnThumbnailPressed(page.m_Thumbnails[7]);
  MenuClock::Step(1200);
  // The size choices hang 320 below the viewer's centre; 1024x768 is the third.
  MenuMouse::Click(512 + 100, 384 + 320);
  const std::string first = desktop_ + "/WallPaper_7_1024x768.jpg";
  ASSERT_TRUE(fs::exists(first));
  EXPECT_EQ(ReadWholeFile(first), Source());
  std::vector<std::string> labels = DialogLabels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0], "WallpaperSaveDialog " + first);

  // A second save keeps the first file, whatever it holds now.
  WriteWholeFile(first, "mine");
  // Called directly, without the viewer's buttons; thumbnail 7 is still selected from above. The
  // taken name gets " (2)" before its extension, so the copy remains a .jpg.
  page.SetWallpaper("1024x768");
  const std::string second = desktop_ + "/WallPaper_7_1024x768 (2).jpg";
  EXPECT_EQ(ReadWholeFile(first), "mine");
  ASSERT_TRUE(fs::exists(second));
  EXPECT_EQ(ReadWholeFile(second), Source());
  labels = DialogLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1], "WallpaperSaveDialog " + second);
}

TEST_F(WallpaperMenuTest, AFailedSaveSaysSoAndWritesNothing) {
  struct Row {
    const char* what;
    std::function<void(const std::string& desktop)> arrange;
    const char* size;
  };
  const std::vector<Row> rows = {
      {"the Desktop is a file", [](const std::string& desktop) { WriteWholeFile(desktop, "x"); }, "1024x768"},
      {"no such size in the data", [](const std::string&) {}, "640x480"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // desk_ belongs to the fixture and survives the SetUp below, so the plain file left by the
    // first row must go before the second is arranged.
    fs::remove_all(desktop_);
    row.arrange(desktop_);
    TWallpaperMenu& page = OpenPage();
    page.OnThumbnailPressed(page.m_Thumbnails[7]);
    page.SetWallpaper(row.size);
    const std::vector<std::string> labels = DialogLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], "WallpaperSaveFailed");
    // Holds both for a plain file, which is no directory, and for a folder that was made but
    // received nothing. is_empty is asked only once the path is known to be a directory.
    EXPECT_FALSE(fs::is_directory(desktop_) && !fs::is_empty(desktop_));
    // A fresh world gives the next row an empty dialog queue, which the count of one label depends
    // on. The last SetUp leaves a world for the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(WallpaperMenuTest, ExitLeavesForTheBoardOnlyWhenFullyShown) {
  TWallpaperMenu& page = OpenPage();
  MenuMouse::Click(908 + 60, 701 + 36);
  EXPECT_TRUE(Menus().ExtrasMenu()->Transform()->Visible());
  MenuClock::Step(600);
  EXPECT_EQ(Menus().WallPaperMenu(), nullptr);
  (void)page;
  EXPECT_EQ(NumMenusOpen, 1);
}

TEST(UserDesktopFolder, TheVariableThenTheUserDirsFileThenHomeDesktop) {
  SavedEnv desktop("XDG_DESKTOP_DIR"), config("XDG_CONFIG_HOME"), home("HOME");
  TempDir dir;
  setenv("HOME", (dir.path() + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
  struct Row {
    const char* variable;  // null: unset
    const char* file;  // user-dirs.dirs; null: none
    std::string expected;
  };
  const std::string h = dir.path() + "/home";
  // Earlier sources win: an absolute variable hides the file. In the file $HOME is expanded and
  // CRLF endings are tolerated, so the second row gives home/Bureau. A relative path in either
  // place, or $HOMEX, which merely starts like $HOME, is passed over in favour of Desktop under
  // HOME.
  const std::vector<Row> rows = {
      {"/srv/desk", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "/srv/desk"},
      {nullptr, "# comment\nXDG_MUSIC_DIR=\"$HOME/M\"\r\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\r\n", h + "/Bureau"},
      {nullptr, "XDG_DESKTOP_DIR=\"/data/desk\"\n", "/data/desk"},
      {nullptr, "XDG_DESKTOP_DIR=\"relative/desk\"\n", h + "/Desktop"},
      {nullptr, "XDG_DESKTOP_DIR=\"$HOMEX/desk\"\n", h + "/Desktop"},
      {"relative", nullptr, h + "/Desktop"},
      {nullptr, nullptr, h + "/Desktop"},
  };
  for (const Row& row : rows) {
    if (row.variable != nullptr) {
      setenv("XDG_DESKTOP_DIR", row.variable, 1);
    } else {
      unsetenv("XDG_DESKTOP_DIR");
    }
    // Without this a row with no file would still read the user-dirs.dirs of the row before.
    fs::remove_all(dir.path() + "/config");
    if (row.file != nullptr) WriteWholeFile(dir.path() + "/config/user-dirs.dirs", row.file);
    EXPECT_EQ(UserDesktopFolder(), row.expected) << (row.file ? row.file : "no file");
  }
}

}  // namespace
