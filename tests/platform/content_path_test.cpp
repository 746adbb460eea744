#include "platform/os/content_path.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

class ContentPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile(root / "Data/Images/Door.png", "door");
    WriteWholeFile(root / "Data/Music/MusicSequences.xml", "<x/>");
    WriteWholeFile(root / "readme.txt", "r");
    WriteWholeFile(outside / "secret.txt", "s");
    SetContentRoot(root.path());
  }
  void TearDown() override { SetContentRoot(""); }

  TempDir root;
  TempDir outside;
};

}  // namespace

TEST_F(ContentPathTest, WindowsNamesFindTheirFileInAnyCase) {
  struct Row {
    const char* name;
    const char* expected;  // below the root; "" when refused
    bool exists;
  };
  const Row rows[] = {
      {"Data/Images/Door.png", "Data/Images/Door.png", true},
      {"DATA\\images\\DOOR.PNG", "Data/Images/Door.png", true},
      {"\\data\\Images\\door.png", "Data/Images/Door.png", true},
      {"C:\\Data\\Images\\Door.png", "Data/Images/Door.png", true},
      {"data/./images//door.png", "Data/Images/Door.png", true},
      {"DATA\\music\\MusicSequences.xml", "Data/Music/MusicSequences.xml", true},
      {"README.TXT", "readme.txt", true},
      // Not on disk: the existing part in its real case, the rest as given.
      {"data\\images\\New.png", "Data/Images/New.png", false},
      {"data\\nothing\\x.png", "Data/nothing/x.png", false},
      // A folder is not a file.
      {"data\\images", "Data/images", false},
  };
  for (const Row& row : rows) {
    bool exists = !row.exists;
    EXPECT_EQ(ResolveContentPath(row.name, &exists), root / row.expected) << row.name;
    EXPECT_EQ(exists, row.exists) << row.name;
  }
}

TEST_F(ContentPathTest, NamesNeverLeaveTheContentRoot) {
  const std::string escape = std::filesystem::relative(outside.path(), root.path()).string() + "/secret.txt";
  for (const std::string& name : {std::string("..\\secret.txt"), std::string("data\\..\\..\\x.txt"),
                                 std::string("data/../readme.txt"), escape, std::string(""),
                                 std::string("\\"), std::string("a\0b.txt", 7)}) {
    bool exists = true;
    EXPECT_EQ(ResolveContentPath(name, &exists), "") << name;
    EXPECT_FALSE(exists) << name;
    EXPECT_NE(RefusedNameReason(name), "") << "a refused name is told why: " << name;
  }
  EXPECT_EQ(RefusedNameReason("data/../readme.txt"), "its name climbs out of the game's folders with \"..\"");
  // Dots that are no ".." component, and absolute names, are taken.
  for (const std::string& name : {std::string("data\\a..b.txt"), std::string("...\\x.txt"), outside / "secret.txt"})
    EXPECT_EQ(RefusedNameReason(name), "") << name;
  // An absolute name is a name below the root, as a leading backslash is.
  bool exists = true;
  EXPECT_EQ(ResolveContentPath(outside / "secret.txt", &exists), root.path() + outside.path() + "/secret.txt");
  EXPECT_FALSE(exists);
  EXPECT_FALSE(ContentFileExists(outside / "secret.txt"));
  EXPECT_EQ(ResolveContentPath("/readme.txt"), root / "readme.txt");
}

TEST_F(ContentPathTest, EnginePathsStayInTheirOwnFolders) {
  // Inside the content root, also when written with backslashes and in another case, as
  // BaseFolder + "\" + a content name is.
  bool exists = false;
  EXPECT_EQ(ResolveFileName(root.path() + "\\DATA\\images\\door.PNG", &exists), root / "Data/Images/Door.png");
  EXPECT_TRUE(exists);
  // Outside every folder of the engine's: taken as a content name.
  EXPECT_FALSE(ContentFileExists(outside / "secret.txt"));
  AddHostFolder(outside.path());
  EXPECT_EQ(ResolveFileName(outside / "SECRET.TXT", &exists), outside / "secret.txt");
  EXPECT_TRUE(exists);
  EXPECT_EQ(ResolveFileName(outside / "../x"), "");
  RemoveHostFolder(outside.path());
  EXPECT_FALSE(ContentFileExists(outside / "secret.txt"));
  // The per-user data folder as a whole is not the engine's: another program's file there
  // stays out of reach (only the game's own storage folder is added as a host folder).
  setenv("XDG_DATA_HOME", outside.path().c_str(), 1);
  EXPECT_FALSE(ContentFileExists(outside / "secret.txt"));
  EXPECT_NE(ResolveFileName(outside / "secret.txt"), outside / "secret.txt");
  unsetenv("XDG_DATA_HOME");
  // Relative names are content names.
  EXPECT_TRUE(ContentFileExists("data\\images\\door.png"));
}

TEST_F(ContentPathTest, ExactNameWinsAndNewFilesAreSeen) {
  WriteWholeFile(root / "Data/Images/DOOR.PNG", "upper");
  EXPECT_EQ(ResolveContentPath("Data/Images/DOOR.PNG"), root / "Data/Images/DOOR.PNG");
  EXPECT_EQ(ResolveContentPath("Data/Images/Door.png"), root / "Data/Images/Door.png");

  // A miss is cached, yet a file created afterwards in another case is found.
  bool exists = true;
  ResolveContentPath("data\\images\\later.png", &exists);
  EXPECT_FALSE(exists);
  WriteWholeFile(root / "Data/Images/Later.PNG", "later");
  EXPECT_EQ(ResolveContentPath("data\\images\\later.png", &exists), root / "Data/Images/Later.PNG");
  EXPECT_TRUE(exists);
}

TEST_F(ContentPathTest, DefaultRootIsTheCurrentFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  SetContentRoot("");
  bool exists = false;
  EXPECT_EQ(ResolveContentPath("\\DATA\\IMAGES\\DOOR.PNG", &exists), "Data/Images/Door.png");
  EXPECT_TRUE(exists);
  EXPECT_EQ(ResolveFileName(root.path() + "/readme.txt", &exists), root / "readme.txt");
  EXPECT_TRUE(exists);
  std::filesystem::current_path(previous);
}
