// The profile selection screen with its creation panel, deletion question and
// duplicate-name notice, in stepped frames with the real profile engine (recorded) on a
// private storage folder. Typing goes through the input layer's key-downs, clicks through
// the real mouse handler.
#include "frontend/profile_select_menu.h"

#include <array>
#include <cstring>
#include <map>
#include <filesystem>
#include <set>
#include <sstream>

#include "core/level_file.h"
#include "core/profile.h"
#include "core/screen_set.h"
#include "frontend/menu_widgets.h"
#include "frontend/profile_create_menu.h"
#include "frontend/profile_delete_menu.h"
#include "menu_world.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "services/dialogs.h"

namespace profile_screens_test {
namespace {

namespace fs = std::filesystem;
using menu_test::MenuClock;
using menu_test::MenuKeys;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

const char* const kToPlay = "Launch Closing Transition Current Screen: 4 Next Screen:1000";
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kLeftCtrl = 306;
constexpr int kRightCtrl = 305;

// Design-screen points of the controls (the screen's root lies at (329, 158)).
constexpr int kNewX = 329 + 93 + 44, kNewY = 158 + 347 + 16;
constexpr int kDeleteX = 329 + 186 + 44, kDeleteY = 158 + 347 + 16;
constexpr int kOkX = 329 + 274 + 50, kOkY = 390;  // the OK box hangs from the screen's top
constexpr int kBackX = 329 + 102 + 125, kBackY = 158 + 344 + 90;
// One key press as a player makes it: down for a frame, then up for a frame, so that the
// entry sees the release before the next press.
void Tap(int key) {
  MenuKeys::Press(key);
  MenuClock::Frame();
}
void TypeText(const std::string& text) {
  for (char c : text) Tap(static_cast<unsigned char>(c));
}

int RowY(int i) { return 158 + 109 + 43 * i; }
constexpr int kRowX = 329 + 188;

class ProfileScreens : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    // The back button's picture is painted in its lower part, under the new and delete
    // buttons, as the board is laid out.
    WriteWholeFile(content_ / "data/Art/UI/Back_HL.png",
                   sprite_images::EncodePng(250, 110, 6, [](int, int y) {
                     return y < 64 ? sprite_images::TRgba{0, 0, 0, 0} : sprite_images::TRgba{200, 200, 80, 255};
                   }));
    // A profile is saved with its world: one screen set, not shipped, so the save has no
    // copy to write but does write progress.save.
    savedWorld_ = WorldDefinition;
    WorldDefinition.numberOfScreenSets = 1;
    WorldDefinition.screenSet[0].filename = "data\\Menu.level";
  }
  void TearDown() override {
    MenuWorld::TearDown();  // after the loading thread a game start left has ended
    WorldDefinition = savedWorld_;
  }

  TProfileSelectMenu* Screen() { return Menus().ProfileSelectMenu(); }
  TCreateNewProfileMenu& Panel() { return *Screen()->m_CreateNewProfileMenu; }
  std::u16string Typed() { return Panel().TextEntered(); }
  // The selection screen as the change-player button opens it, faded in.
  TProfileSelectMenu& OpenScreen() {
    ShowTitle();
    Menus().ShowProfileSelectMenu();
    MenuClock::Step(600);
    return *Screen();
  }
  bool FolderExists(const std::string& name) { return fs::exists(fs::u8path(StorageFolder + "profile/" + name)); }
  int DialogsQueued(const std::string& label) {
    int n = 0;
    for (const auto& dialog : Dialogs().DialogQueue())
      if (dialog->GetFirstDialogLabel() == label) ++n;
    return n;
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> names;
    for (TProfileMenuName* row : Screen()->m_ProfileNames)
      if (row != nullptr) names.push_back(row->GetName());
    return names;
  }
  // The row the ring marks, or -1 when it is hidden.
  int MarkedRow() {
    TSceneNode* ring = Screen()->m_SelectionCircle;
    if (!ring->Transform()->Visible()) return -1;
    for (int i = 0; i < TProfileSelectMenu::kMaxProfiles; ++i) {
      TProfileMenuName* row = Screen()->m_ProfileNames[static_cast<size_t>(i)];
      if (row != nullptr && ring->Transform()->m_Position.Y() == row->Transform()->m_Position.Y() &&
          ring->Transform()->m_Position.X() == row->Transform()->m_Position.X() - 3)
        return i;
    }
    return -2;
  }

  TWorldDefinition savedWorld_;
};

// --- typing -------------------------------------------------------------------------------

TEST_F(ProfileScreens, TypingTable) {
  struct Row {
    const char* name;
    const char* language;
    std::string keys;  // character codes, one press each
    std::u16string expected;
  };
  const std::vector<Row> rows = {
      {"letters and digits", "EN", "Anna 7", u"Anna 7"},
      {"no leading blank", "EN", "  Bo", u"Bo"},
      {"signs are ignored", "EN", "a-b!c.", u"abc"},
      {"twenty characters at most", "EN", std::string(21, 'i'), std::u16string(20, u'i')},
      {"Swedish letters outside Swedish", "EN", "\xC5sa\xF6", u"sa"},
      {"Swedish letters", "SE", "\xC5sa\xF6\xC4\xD6\xE4\xE5", u"\u00C5sa\u00F6\u00C4\u00D6\u00E4\u00E5"},
      {"Danish letters in Swedish", "SE", "\xC6\xD8\xE6\xF8", u""},
      {"Danish letters", "DK", "\xC6\xD8\xE6\xF8\xC5\xE5\xD6", u"\u00C6\u00D8\u00E6\u00F8\u00C5\u00E5"},
      {"twenty characters also with Swedish letters", "SE", std::string(19, 'i') + "\xE5\xE5",
       std::u16string(19, u'i') + u"\u00E5"},
  };
  OpenScreen();
  Screen()->ShowCreateNewProfileMenu();
  MenuClock::Step(600);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CurrentLanguageCode = row.language;
    Panel().Show(false);
    for (char key : row.keys) Tap(static_cast<unsigned char>(key));
    EXPECT_EQ(Typed(), row.expected);
    EXPECT_EQ(Panel().m_ProfileNameNode->m_Text, row.expected);
  }
  CurrentLanguageCode = "EN";
}

// Key events as the event pump takes them from SDL's queue. A row is a list of polls, one
// per frame, each with its events ("n+" the N key down, "n-" up, "S" the shift key, "<"
// backspace); all the events of one poll came within one frame, however slow. Every
// key-down types its character once, in the order typed, and a key held on types nothing
// more, however many frames pass.
TEST_F(ProfileScreens, EveryKeyDownOfOnePollTypesItsCharacterOnceInOrder) {
  struct Row {
    const char* what;
    std::vector<std::string> polls;
    std::u16string expected;
  };
  const std::vector<Row> rows = {
      {"one press", {"n+"}, u"n"},
      {"held from the frame before, let go and pressed again", {"n+", "n- n+"}, u"nn"},
      {"three presses of one key", {"n+ n- n+ n- n+"}, u"nnn"},
      {"a name with a capital and a doubled letter", {"S+ a+ a- S- n+ n- n+ n- a+ a-"}, u"Anna"},
      {"the doubled letter held at the end", {"S+ a+ S- a- n+ n- n+"}, u"Ann"},
      {"two keys interleaved", {"a+ b+ a- a+ b- b+"}, u"abab"},
      {"shift between two presses of one key", {"a+ a- S+ a+ a- S-"}, u"aA"},
      {"letters in the order pressed, not of their codes", {"p+ S+ l+ S- a+ S+ y+ S- e+ S+ r+ S-"}, u"pLaYeR"},
      {"two letters erased", {"S+ b+ b- S- o+ b+ b- b+ <+ <- <+ x+"}, u"Box"},
      {"signs are still ignored", {"z+ -+ 9+ S+ 1+ a+"}, u"z9A"},
  };
  // The key of a character: its SDL symbol, a scan code of its own, and the character it
  // types with and without shift.
  struct Key {
    SDLKey sym;
    uint8_t scancode;
    uint16_t plain, shifted;
  };
  auto keyOf = [](char c) -> Key {
    if (c == 'S') return {SDLK_LSHIFT, 50, 0, 0};
    if (c == '<') return {SDLK_BACKSPACE, 22, 8, 8};
    if (c >= 'a' && c <= 'z')
      return {static_cast<SDLKey>(c), static_cast<uint8_t>(100 + c - 'a'), static_cast<uint16_t>(c),
              static_cast<uint16_t>(c - 'a' + 'A')};
    if (c == '1') return {SDLK_1, 10, '1', '!'};
    return {static_cast<SDLKey>(c), static_cast<uint8_t>(c), static_cast<uint16_t>(c), static_cast<uint16_t>(c)};
  };
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  bool shift = false;
  std::set<char> down;
  auto push = [&](char c, bool press) {
    const Key key = keyOf(c);
    if (c == 'S') shift = press;
    if (press)
      down.insert(c);
    else
      down.erase(c);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = e.key.type = press ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = press ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key.sym;
    e.key.keysym.scancode = key.scancode;
    e.key.keysym.unicode = press ? (shift ? key.shifted : key.plain) : 0;  // SDL gives key-ups no character
    ASSERT_EQ(SDL_PushEvent(&e), 0);
  };
  // One frame: the poll takes the events, then the game updates.
  auto frame = [] {
    PollEvents();
    MenuClock::Frame();
  };

  OpenScreen();
  Screen()->ShowCreateNewProfileMenu();
  MenuClock::Step(600);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Panel().Show(false);
    for (const std::string& poll : row.polls) {
      std::istringstream events(poll);
      for (std::string event; events >> event;) push(event[0], event[1] == '+');
      frame();
    }
    EXPECT_EQ(Typed(), row.expected);
    // The keys still down stay down for some frames, with and without polls.
    frame();
    MenuClock::Step(200);
    frame();
    EXPECT_EQ(Typed(), row.expected) << "a held key acts no more";
    for (const char c : std::set<char>(down)) push(c, false);
    frame();
    EXPECT_EQ(Typed(), row.expected);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_VIDEODRIVER");
}

TEST_F(ProfileScreens, TheNameStopsAtTheWidthOfTheEntry) {
  OpenScreen();
  Screen()->ShowCreateNewProfileMenu();
  MenuClock::Step(600);
  // Wide letters reach the width before the count: the longest run that fits, measured in
  // the entry's font, and not one letter more.
  size_t fits = 0;
  while (GetTextWidth(std::string(fits + 1, 'W'), getFont("Profile"), -1.0f) <= 183.0f) ++fits;
  ASSERT_LT(fits, 20u);
  for (int i = 0; i < 20; ++i) Tap('W');
  EXPECT_EQ(Typed(), std::u16string(fits, u'W'));
  // The cursor follows the centred name's right end.
  TTextSceneNode* name = Panel().m_ProfileNameNode;
  EXPECT_FLOAT_EQ(Panel().m_TextCursorNode->Transform()->m_Position.X(),
                  name->GetTextWidth() / 2 + name->Transform()->m_Position.X() + 5);
  // A narrower letter may still fit where a wide one did not.
  const bool narrowFits = GetTextWidth(std::string(fits, 'W') + "i", getFont("Profile"), -1.0f) <= 183.0f;
  Tap('i');
  EXPECT_EQ(Typed().size(), fits + (narrowFits ? 1 : 0));
}

TEST_F(ProfileScreens, AHeldKeyActsOnceAlsoAcrossReopening) {
  OpenScreen();
  Screen()->ShowCreateNewProfileMenu();
  MenuClock::Step(600);
  MenuKeys::Hold('a');
  MenuClock::Step(200);
  EXPECT_EQ(Typed(), u"a");
  MenuKeys::Release('a');
  MenuClock::Frame();
  Tap('a');
  EXPECT_EQ(Typed(), u"aa");

  // Held while the panel closes and opens again: nothing until it has been released.
  MenuKeys::Hold('b');
  MenuClock::Frame();
  EXPECT_EQ(Typed(), u"aab");
  MenuMouse::Click(kBackX, kBackY);  // closes the panel only
  MenuClock::Step(600);
  ASSERT_FALSE(Panel().IsVisible());
  ASSERT_NE(Screen(), nullptr);
  MenuMouse::Click(kNewX, kNewY);
  MenuClock::Step(600);
  ASSERT_TRUE(Panel().IsVisible());
  EXPECT_EQ(Typed(), u"");
  MenuClock::Step(100);
  EXPECT_EQ(Typed(), u"") << "the key held since before the panel opened";
  MenuKeys::Release('b');
  MenuClock::Frame();
  Tap('b');
  EXPECT_EQ(Typed(), u"b");
}

TEST_F(ProfileScreens, BackspaceErasesWithoutCtrlAndSoundsAlsoOnAnEmptyName) {
  OpenScreen();
  Screen()->ShowCreateNewProfileMenu();
  MenuClock::Step(600);
  TypeText("ab");
  EXPECT_TRUE(LastSoundWas("SFX_NameEntry"));
  for (int ctrl : {kLeftCtrl, kRightCtrl}) {
    const int sounds = SoundsPlayed();
    MenuKeys::Hold(ctrl);
    Tap(kBackspace);
    MenuKeys::Release(ctrl);
    EXPECT_EQ(Typed(), u"ab") << ctrl;
    EXPECT_EQ(SoundsPlayed(), sounds) << ctrl;
  }
  for (const std::u16string& left : {std::u16string(u"a"), std::u16string(), std::u16string()}) {
    const int sounds = SoundsPlayed();
    Tap(kBackspace);
    EXPECT_EQ(Typed(), left);
    EXPECT_EQ(SoundsPlayed(), sounds + 1);
    EXPECT_TRUE(LastSoundWas("SFX_NameErase"));
  }
  // With the name gone OK is inactive again, and Enter asks for a name, once.
  EXPECT_FALSE(Screen()->m_OkButton->IsActive());
  Tap(kEnter);
  Tap(kEnter);
  EXPECT_EQ(DialogsQueued("DIALOG_ChooseName"), 1);
  EXPECT_EQ(DialogsQueued("DIALOG_ChooseDifficulty"), 0);
  EXPECT_EQ(profiles->calls, std::vector<std::string>{"GetProfilesList"});
}

// --- the new player's road ------------------------------------------------------------------

TEST_F(ProfileScreens, PlayFromAnEmptyStorageCreatesTheTypedProfileAndStartsTheGame) {
  TMainMenu& title = ShowTitle();
  MenuMouse::Click(512, 629);
  ASSERT_NE(Screen(), nullptr);
  EXPECT_TRUE(LogCount("Launch Profile select menu from play button") == 1);
  EXPECT_TRUE(Screen()->m_LaunchGameOnProfileCreation);
  EXPECT_TRUE(Panel().IsVisible());
  EXPECT_EQ(Panel().DifficultyMode(), 0) << "Easy is chosen in advance";
  EXPECT_TRUE(Panel().m_SelectNode->Transform()->Visible());

  // Typing works during the fade-in, but Enter creates nothing until the screen's
  // children take the mouse.
  TypeText(" Anna");
  Tap(kEnter);
  EXPECT_EQ(profiles->Count("CreateProfile Anna"), 0);
  MenuClock::Step(600);
  EXPECT_FALSE(title.Transform()->Visible()) << "the screen covers the title once faded in";
  // The panel's fade-in end leaves OK inactive; the Enter press itself makes it active
  // again before it acts, as the name is there.
  EXPECT_FALSE(Screen()->m_OkButton->IsActive());
  Tap(kEnter);

  EXPECT_EQ(profiles->Count("CreateProfile Anna"), 1);
  EXPECT_TRUE(FolderExists("Anna"));
  EXPECT_TRUE(fs::exists(StorageFolder + "profile/Anna/progress.save"));
  EXPECT_EQ(StartProfileName, "Anna");
  ASSERT_NE(profiles->currProfile, nullptr);
  EXPECT_EQ(profiles->currProfile->m_DifficultyMode, 0);
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Anna"});
  EXPECT_EQ(MarkedRow(), 0);
  EXPECT_EQ(title.m_PlayerName->m_Text, u"Anna");
  EXPECT_EQ(LogCount(kToPlay), 1);
  EXPECT_FALSE(Screen()->m_LaunchGameOnProfileCreation);
  EXPECT_TRUE(LastSoundWas("ANNA")) << "the new name's own sound";

  for (const char* line : {"Profile Select: Ok Button Pressed", "Profile Select: Save current profile",
                           "Profile Select: Create new profile for Anna", "Profile Select: Populate profile list",
                           "Profile Select: Set Player name", "Profile Select: Hide create Profile menu",
                           "Profile Select: Launch game"})
    EXPECT_EQ(LogCount(line), 1) << line;

  // The screen closes beside the title's own fade-out (the game's start after the
  // transition is the program test's).
  EXPECT_TRUE(Screen()->m_FadeOut->IsRunning());
  EXPECT_EQ(title.stage, TFadeOut);
  EXPECT_TRUE(title.Transform()->Visible()) << "the title shows again behind the closing screen";
}

TEST_F(ProfileScreens, ADuplicateNameShowsTheNoticeAndBackClosesOnePanelAtATime) {
  SaveProfile("Anna");
  StartProfileName = "Anna";
  ASSERT_TRUE(profiles->LoadProfile("Anna", true));
  profiles->calls.clear();
  TProfileSelectMenu& screen = OpenScreen();
  EXPECT_EQ(MarkedRow(), 0);
  MenuMouse::Click(kNewX, kNewY);
  MenuClock::Step(600);
  ASSERT_TRUE(Panel().IsVisible());
  EXPECT_FALSE(screen.m_OkButton->IsActive()) << "no name yet";
  TypeText("anna ");
  Tap(kEnter);
  EXPECT_TRUE(screen.m_DuplicateNameError->IsVisible());
  EXPECT_EQ(Typed(), u"anna") << "trimmed";
  EXPECT_EQ(profiles->Count("CreateProfile anna"), 0);
  EXPECT_FALSE(FolderExists("anna") && !FolderExists("Anna"));
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Anna"});
  MenuClock::Step(600);
  // The panel is not polled under the notice.
  TypeText("x");
  EXPECT_EQ(Typed(), u"anna");

  MenuMouse::Click(kBackX, kBackY);
  MenuClock::Step(600);
  EXPECT_FALSE(screen.m_DuplicateNameError->IsVisible());
  EXPECT_TRUE(Panel().IsVisible());
  EXPECT_EQ(Typed(), u"anna");
  MenuMouse::Click(kBackX, kBackY);
  MenuClock::Step(600);
  EXPECT_FALSE(Panel().IsVisible());
  ASSERT_EQ(Screen(), &screen);
  MenuMouse::Click(kBackX, kBackY);
  MenuClock::Step(600);
  EXPECT_EQ(Screen(), nullptr);
  ASSERT_NE(Title(), nullptr);
  EXPECT_TRUE(Title()->Transform()->Visible());
  EXPECT_FALSE(Title()->m_ChildrenMouseEventsDisabled) << "the title has its mouse back";
  EXPECT_EQ(profiles->Count("CreateProfile anna"), 0);
}

TEST_F(ProfileScreens, DuplicatesIgnoreTheCaseOfTheLettersTheEntryTakes) {
  const std::vector<std::tuple<std::u16string, std::u16string, bool>> rows = {
      {u"Anna", u"aNNA", true},
      {u"\u00C5sa", u"\u00E5SA", true},
      {u"\u00C6\u00D8\u00C4\u00D6", u"\u00E6\u00F8\u00E4\u00F6", true},
      {u"Asa", u"\u00C5sa", false},
      {u"Anna", u"Anna2", false},
  };
  for (const auto& [a, b, same] : rows) EXPECT_EQ(SameProfileName(a, b), same);
  EXPECT_EQ(TrimProfileName(u"\t  Bo b \r\n"), u"Bo b");
  EXPECT_EQ(TrimProfileName(u" \x01 "), u"");
}

TEST_F(ProfileScreens, ASwedishNameRoundTripsThroughItsFolder) {
  OpenScreen();
  CurrentLanguageCode = "SE";
  MenuMouse::Click(kNewX, kNewY);
  MenuClock::Step(600);
  TypeText("\xC5sa");
  Tap(kEnter);
  CurrentLanguageCode = "EN";
  EXPECT_TRUE(FolderExists("\xC3\x85sa")) << "the folder is named in UTF-8";
  EXPECT_EQ(StartProfileName, "\xC3\x85sa");
  profiles->GetProfilesList();
  EXPECT_EQ(profiles->profileList, std::vector<std::string>{"\xC3\x85sa"});
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"\u00C5sa"});
  EXPECT_EQ(MarkedRow(), 0);
  // Picking the row loads the same folder.
  MenuClock::Step(600);
  profiles->calls.clear();
  MenuMouse::Click(kRowX, RowY(0));
  ASSERT_GE(profiles->calls.size(), 2u);
  EXPECT_EQ(profiles->calls[0], "SaveCurrentProfile");
  EXPECT_EQ(profiles->calls[1], "LoadProfile \xC3\x85sa");
  ASSERT_NE(profiles->currProfile, nullptr);
  EXPECT_EQ(profiles->currProfile->name, "\xC3\x85sa");
}

// --- six profiles, picking and deleting -----------------------------------------------------

class SixProfiles : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    for (const char* name : {"P1", "P2", "P3", "P4", "P5", "P6"}) SaveProfile(name);
    profiles->GetProfilesList();
    order_ = profiles->profileList;
    ASSERT_EQ(order_.size(), 6u);
  }
  std::vector<std::string> order_;  // the list's own order
};

TEST_F(SixProfiles, NewIsGreyedPickingLoadsAndDeletingMovesTheRing) {
  StartProfileName = order_[2];
  ASSERT_TRUE(profiles->LoadProfile(order_[2], true));
  TProfileSelectMenu& screen = OpenScreen();
  EXPECT_EQ(MarkedRow(), 2);
  EXPECT_FALSE(screen.m_NewProfileButton->IsActive());
  EXPECT_TRUE(screen.m_NewGrayedOut->Transform()->Visible());
  MenuMouse::Click(kNewX, kNewY);
  EXPECT_FALSE(Panel().IsVisible());

  // Picking a row saves the loaded profile first, then loads and marks the picked one.
  profiles->calls.clear();
  MenuMouse::Click(kRowX, RowY(4));
  ASSERT_GE(profiles->calls.size(), 2u);
  EXPECT_EQ(profiles->calls[0], "SaveCurrentProfile");
  EXPECT_EQ(profiles->calls[1], "LoadProfile " + order_[4]);
  EXPECT_EQ(StartProfileName, order_[4]);
  EXPECT_EQ(MarkedRow(), 4);
  EXPECT_EQ(Title()->m_PlayerName->m_Text, StoredProfileName(order_[4]));

  MenuMouse::Click(kDeleteX, kDeleteY);
  ASSERT_TRUE(screen.m_DeleteProfileMenu->IsVisible());
  EXPECT_TRUE(screen.m_BackButton->m_CancelText->Transform()->Visible()) << "Back shows Cancel";
  EXPECT_EQ(screen.m_DeleteProfileMenu->m_NameNode->m_Text, StoredProfileName(order_[4]));
  MenuClock::Step(600);
  profiles->calls.clear();
  MenuMouse::Click(kOkX, kOkY);
  EXPECT_EQ(profiles->Count("DeleteProfile " + order_[4]), 1);
  EXPECT_FALSE(FolderExists(order_[4]));
  ASSERT_EQ(profiles->profileList.size(), 5u);
  ASSERT_NE(profiles->currProfile, nullptr);
  EXPECT_EQ(profiles->currProfile->name, profiles->profileList.front());
  EXPECT_EQ(StartProfileName, profiles->profileList.front());
  EXPECT_EQ(MarkedRow(), 0);
  EXPECT_FALSE(screen.m_BackButton->m_CancelText->Transform()->Visible());
  MenuClock::Step(600);
  EXPECT_FALSE(screen.m_DeleteProfileMenu->IsVisible());
  EXPECT_TRUE(screen.m_NewProfileButton->IsActive());
  EXPECT_FALSE(screen.m_NewGrayedOut->Transform()->Visible());

  // Creating the sixth again greys New at once.
  MenuMouse::Click(kNewX, kNewY);
  MenuClock::Step(600);
  TypeText("Zed");
  Tap(kEnter);
  EXPECT_EQ(profiles->profileList.size(), 6u);
  EXPECT_FALSE(screen.m_NewProfileButton->IsActive());
  EXPECT_TRUE(screen.m_NewGrayedOut->Transform()->Visible());
  EXPECT_EQ(LogCount(kToPlay), 0) << "the change-player road does not start the game";
}

TEST_F(ProfileScreens, DeletingTheLastProfileLeavesNoCurrentProfileAndNoFolder) {
  SaveProfile("Anna");
  StartProfileName = "Anna";
  ASSERT_TRUE(profiles->LoadProfile("Anna", true));
  TProfileSelectMenu& screen = OpenScreen();
  MenuMouse::Click(kDeleteX, kDeleteY);
  MenuClock::Step(600);
  MenuMouse::Click(kOkX, kOkY);
  EXPECT_FALSE(FolderExists("Anna"));
  EXPECT_EQ(profiles->currProfile, nullptr);
  EXPECT_EQ(MarkedRow(), -1);
  EXPECT_EQ(Title()->m_PlayerName->m_Text, u"");
  EXPECT_FALSE(screen.m_DeleteProfileButton->IsActive());
  profiles->SaveCurrentProfile();
  EXPECT_FALSE(FolderExists("Anna")) << "the exit save brings nothing back";
  MenuClock::Step(600);
  EXPECT_TRUE(screen.m_NewProfileButton->IsActive());
  EXPECT_FALSE(screen.m_DeleteProfileButton->IsActive()) << "nothing left to delete";
}

TEST_F(ProfileScreens, AStartProfileOutsideTheListIsNeitherLoadedNorDeleted) {
  SaveProfile("Anna");
  ASSERT_TRUE(profiles->LoadProfile("Anna", true));
  for (const char* start : {"..\\x", "../Anna/..", "Bert"}) {
    SCOPED_TRACE(start);
    StartProfileName = start;
    TProfileSelectMenu& screen = Screen() != nullptr ? *Screen() : OpenScreen();
    profiles->calls.clear();
    MenuMouse::Click(kDeleteX, kDeleteY);
    MenuClock::Step(600);
    EXPECT_FALSE(screen.m_DeleteProfileMenu->IsVisible());
    EXPECT_TRUE(screen.m_NewProfileButton->IsActive());
    EXPECT_TRUE(screen.m_DeleteProfileButton->IsActive());
    MenuMouse::Click(kOkX, kOkY);  // OK with no panel open closes the screen
    MenuClock::Step(600);
    EXPECT_EQ(profiles->calls, std::vector<std::string>{}) << "no load, no delete";
    EXPECT_TRUE(FolderExists("Anna"));
  }
  // The question itself asks nothing for an empty name.
  TProfileSelectMenu& screen = OpenScreen();
  screen.m_DeleteProfileMenu->Show(u"");
  EXPECT_FALSE(screen.m_DeleteProfileMenu->IsVisible());
  EXPECT_TRUE(screen.m_OkButton->IsActive());
}


// --- the profile folder in every state, by every route --------------------------------
//
// The folder of "Player" laid in one state, then the game started with StartProfile
// naming it, then one route: the start alone, the title's Play, Change player and its
// row, New with the same name, Delete of another player, and a level launch. After the
// route, and again after a kill (the engine goes without a save) and the next start,
// every file the player's game wrote is there with its bytes, and the player either plays
// or is shown why not: a question or message up, or the profile screens to choose on.
enum class TFolderState {
  kWhole, kWholeFromAnEarlierBuild, kNoProgress, kProgressEmpty, kProgressBadVersion, kProgressCutShort,
  kShippedCopiesOnly, kAchievementsOnly, kBuildFolderWithSave, kUnnamedBuildFolderWithSave, kBuildFolderWithoutSave,
  kFileInItsPlace, kLink
};
enum class TRoute { kStart, kPlay, kSelect, kNewSameName, kDeleteAnother, kLaunchLevel };
enum class TOutcome {
  kPlays,       // Player is the current, loaded profile (and the game starts where the route starts it)
  kRepairAsked, // "LOAD_SNAPSHOT" is up; nothing is played until it is answered
  kToldNoSave,  // "DIALOG_ProfileNoSave": why it cannot be played; New or Delete
  kToldNotMade, // "DIALOG_ProfileNotMade": no player can be made under that name
  kNameTaken,   // the duplicate-name notice of the creation panel
  kChooses,     // nothing of Player's to play: the title or the profile screens offer the way on
  kAny,         // the route is about another player: only the files are checked
  kRepaired     // the route's first click answered "LOAD_SNAPSHOT": the profile was repaired as it
                // says (restored from its stage's snapshot or started anew) and is current
};

class ProfileFolderStates : public ProfileScreens {
 protected:
  void SetUp() override {
    ProfileScreens::SetUp();
    // Each start reads the world from its file.
    WriteWholeFile(content_ / "data/WorldDefinition.ini",
                   "[Definition]\r\nnumberOfScreenSets=2\r\n[ScreenSet 0]\r\nname=STUDY\r\nfile=data\\Study.level\r\n"
                   "[ScreenSet 1]\r\nname=GARDEN\r\nfile=data\\Garden.level\r\n");
    WorldDefinition.numberOfScreenSets = 2;
    WorldDefinition.screenSet[0].name = "STUDY";
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    WorldDefinition.screenSet[1].name = "GARDEN";
    WorldDefinition.screenSet[1].filename = "data\\Garden.level";
    shippedStudy_ = WriteLevel(content_ / "data/Study.level", {"DESK"});
    shippedGarden_ = WriteLevel(content_ / "data/Garden.level", {"GATE"});
    playedStudy_ = WriteLevel(content_ / "played.level", {"DESK", "LAMP_LIT"});
  }
  void TearDown() override {
    EndThread();
    CommandLineWords.clear();
    ProfileScreens::TearDown();
  }
  static std::string WriteLevel(const std::string& path, const std::vector<std::string>& locations) {
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.nbLocations = static_cast<int32_t>(locations.size());
    for (size_t i = 0; i < locations.size(); ++i)
      CurrentScreenSet.location[i].key = TKeyWord{locations[i], static_cast<int32_t>(i)};
    CurrentScreenSet.defaultLocation = TKeyWord{locations[0], 0};
    EXPECT_TRUE(SaveScreenSetToFile(path));
    CurrentScreenSet = TLevelCoreStuff();
    return ReadWholeFile(path);
  }
  static void EndThread() {
    for (int i = 0; i < 2000 && isLoadingThreadRunning(); ++i) SDL_Delay(5);
    JoinLoadingThread();
    if (ThreadSafeGfx) StopThreadSafeGfx();
  }
  std::string Profiles() const { return StorageFolder + "profile/"; }
  std::string Player() const { return Profiles() + "Player/"; }
  std::string Outside() const { return content_.path() + "/outside/"; }

  // A whole game of Player: its saves, its played study and the shipped garden.
  void MakeWholeGame(bool levelsCopied) {
    profiles->CreateProfile("Player", levelsCopied);
    ASSERT_NE(profiles->currProfile, nullptr);
    profiles->currProfile->m_NumHintsUsed = 5;
    ASSERT_TRUE(profiles->SaveCurrentProfile());
    profiles->SetCurrentProfile(nullptr);
    WriteWholeFile(Player() + "Study.level", playedStudy_);
  }
  void Lay(TFolderState state) {
    const auto progress = [this] { return Player() + "progress.save"; };
    switch (state) {
      case TFolderState::kWhole:
        MakeWholeGame(true);
        break;
      case TFolderState::kWholeFromAnEarlierBuild:  // saved with no copies, then one played
        MakeWholeGame(false);
        break;
      case TFolderState::kNoProgress:
        MakeWholeGame(true);
        fs::remove(progress());
        fs::remove(Player() + "achievement.save");
        break;
      case TFolderState::kProgressEmpty:
        MakeWholeGame(true);
        WriteWholeFile(progress(), "");
        break;
      case TFolderState::kProgressBadVersion:
        MakeWholeGame(true);
        MakeOutOfDate("Player");
        break;
      case TFolderState::kProgressCutShort: {
        MakeWholeGame(true);
        const std::string bytes = ReadWholeFile(progress());
        WriteWholeFile(progress(), bytes.substr(0, bytes.size() / 2));
        break;
      }
      case TFolderState::kShippedCopiesOnly:
        WriteWholeFile(Player() + "Study.level", shippedStudy_);
        WriteWholeFile(Player() + "Garden.level", shippedGarden_);
        break;
      case TFolderState::kAchievementsOnly:
        MakeWholeGame(true);
        for (const char* file : {"progress.save", "Study.level", "Garden.level"}) fs::remove(Player() + file);
        break;
      case TFolderState::kBuildFolderWithSave:  // killed between its first save and the rename
        MakeWholeGame(true);
        fs::rename(Profiles() + "Player", Profiles() + kBuild);
        break;
      case TFolderState::kUnnamedBuildFolderWithSave:  // as an earlier build named them
        MakeWholeGame(true);
        fs::rename(Profiles() + "Player", Profiles() + "..new-Ab12Cd");
        break;
      case TFolderState::kBuildFolderWithoutSave:
        WriteWholeFile(Profiles() + kBuild + "/Study.level", shippedStudy_);
        break;
      case TFolderState::kFileInItsPlace:
        WriteWholeFile(Profiles() + "Player", "a file of the player's");
        break;
      case TFolderState::kLink:
        MakeWholeGame(true);
        fs::rename(Profiles() + "Player", Outside());
        fs::create_directory_symlink(Outside(), Profiles() + "Player");
        break;
    }
  }
  // Every file a player's game wrote, wherever the state put it: the files that are not
  // unchanged shipped copies, by path, with their bytes.
  std::map<std::string, std::string> PlayersFiles() const {
    std::map<std::string, std::string> files;
    for (const std::string& place : {Profiles(), Outside()}) {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink() || !it->is_regular_file()) continue;
        const std::string bytes = ReadWholeFile(it->path().string());
        if (bytes == shippedStudy_ || bytes == shippedGarden_) continue;
        if (it->path().string().find("/Other/") != std::string::npos) continue;  // the other player's
        files[it->path().string()] = bytes;
      }
    }
    return files;
  }
  // A build folder that holds a save is finished into place: its files then are the
  // profile's.
  // While the player plays that game its own saves change its files (progress.save, the
  // copy of the screen set played): then each file must still be there and no copy may
  // have become the shipped one.
  void ExpectKept(const std::map<std::string, std::string>& before, const std::string& when, bool itsGamePlays) {
    std::map<std::string, std::string> now;
    for (const std::string& place : {Profiles(), Outside()}) {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_symlink() && it->is_regular_file()) now[it->path().string()] = ReadWholeFile(it->path().string());
    }
    for (const auto& [path, bytes] : before) {
      auto found = now.find(path);
      const size_t build = path.find(kBuild);
      if (found == now.end() && build != std::string::npos)
        found = now.find(std::string(path).replace(build, std::strlen(kBuild), "Player"));
      if (found == now.end()) {
        ADD_FAILURE() << when << ": " << path << " was removed";
      } else if (itsGamePlays) {
        EXPECT_TRUE(found->second != shippedStudy_ && found->second != shippedGarden_)
            << when << ": " << path << " was replaced by the shipped screen set";
      } else {
        EXPECT_TRUE(found->second == bytes) << when << ": " << path << " was changed";
      }
    }
  }
  // Every file under the profiles and the link's target, with its bytes: the other player's
  // too.
  std::map<std::string, std::string> AllFiles() const {
    std::map<std::string, std::string> files;
    for (const std::string& place : {Profiles(), Outside()}) {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(place, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_symlink() && it->is_regular_file()) files[it->path().string()] = ReadWholeFile(it->path().string());
    }
    return files;
  }
  // The answered repair starts Player's game anew in its folder (no stage has a snapshot
  // here): it replaces the profile's two saves and its screen-set copies with a new game's,
  // and nothing else. Every other file, the other player's included, keeps its bytes.
  void ExpectOnlyTheRepairsFilesChanged(const std::map<std::string, std::string>& before, const std::string& when) {
    const std::map<std::string, std::string> now = AllFiles();
    const std::map<std::string, const std::string*> replaced = {{Player() + "progress.save", nullptr},
                                                                {Player() + "achievement.save", nullptr},
                                                                {Player() + "Study.level", &shippedStudy_},
                                                                {Player() + "Garden.level", &shippedGarden_}};
    for (const auto& [path, bytes] : before) {
      if (replaced.count(path) != 0) continue;
      const auto found = now.find(path);
      if (found == now.end()) {
        ADD_FAILURE() << when << ": " << path << " was removed";
      } else {
        EXPECT_TRUE(found->second == bytes) << when << ": " << path << " was changed";
      }
    }
    for (const auto& [path, bytes] : now) {
      const auto kind = replaced.find(path);
      if (kind == replaced.end()) {
        EXPECT_TRUE(before.count(path) == 1) << when << ": " << path << " is new";
      } else if (kind->second != nullptr) {
        EXPECT_TRUE(bytes == *kind->second) << when << ": " << path << " is not the new game's copy";
      }
    }
    for (const auto& [path, shipped] : replaced) EXPECT_TRUE(now.count(path) == 1) << when << ": " << path << " is missing";
    EXPECT_NE(now.count(Player() + "progress.save") != 0 ? now.at(Player() + "progress.save") : std::string(), before.count(Player() + "progress.save") != 0
                                                   ? before.at(Player() + "progress.save")
                                                   : std::string())
        << when << ": the save that could not be read is replaced";
  }
  bool Plays(TRoute route) {
    const bool current = profiles->currProfile != nullptr && profiles->currProfile->name == "Player" &&
                         !profiles->currProfile->m_BadVersion;
    if (route == TRoute::kPlay) return current && LogCount(kToPlay) == 1;
    if (route == TRoute::kLaunchLevel) return current && CurrentScreen == 2;
    if (route == TRoute::kNewSameName) return current && profiles->Count("CreateProfile Player") == 1;
    return current;
  }
  // `screenChecked`: false where what the screen shows is not checked (the table says so).
  void ExpectOutcome(TRoute route, TOutcome outcome, bool screenChecked = true) {
    if (outcome == TOutcome::kAny) return;
    if (outcome == TOutcome::kRepaired) {
      EXPECT_EQ(DialogsQueued("LOAD_SNAPSHOT"), 0) << "answered";
      ASSERT_NE(profiles->currProfile, nullptr);
      EXPECT_FALSE(profiles->currProfile->m_BadVersion);
      EXPECT_TRUE(fs::exists(Player() + "progress.save"));
      return;
    }
    const bool duplicate = Screen() != nullptr && Screen()->m_DuplicateNameError->IsVisible();
    EXPECT_EQ(DialogsQueued("LOAD_SNAPSHOT") == 1, outcome == TOutcome::kRepairAsked) << "the repair question";
    EXPECT_EQ(DialogsQueued("DIALOG_ProfileNoSave") == 1, outcome == TOutcome::kToldNoSave) << "why not";
    EXPECT_EQ(DialogsQueued("DIALOG_ProfileNotMade") == 1, outcome == TOutcome::kToldNotMade) << "not made";
    EXPECT_EQ(duplicate, outcome == TOutcome::kNameTaken) << "the name is taken";
    EXPECT_EQ(Plays(route), outcome == TOutcome::kPlays) << "plays";
    if (outcome == TOutcome::kPlays || outcome == TOutcome::kRepairAsked || !screenChecked) return;
    // Not played: the title or the profile screens are there to go on from.
    EXPECT_TRUE(CurrentScreen == 4) << "the title";
    EXPECT_NE(LogCount(kToPlay), 1) << "no game start";
  }
  void Run(TRoute route) {
    switch (route) {
      case TRoute::kStart:
        ShowTitle();
        break;
      case TRoute::kPlay:
        ShowTitle();
        MenuMouse::Click(512, 629);
        MenuClock::Step(600);
        // The closing transition's end, as the screen state machine reaches it.
        if (LogCount(kToPlay) == 1) launchScreen(1000);
        EndThread();
        break;
      case TRoute::kSelect: {
        OpenScreen();
        const std::vector<std::u16string> rows = Rows();
        const auto row = std::find(rows.begin(), rows.end(), u"Player");
        if (row != rows.end()) MenuMouse::Click(kRowX, RowY(static_cast<int>(row - rows.begin())));
        MenuClock::Step(600);
        break;
      }
      case TRoute::kNewSameName:
        OpenScreen();
        MenuMouse::Click(kNewX, kNewY);
        MenuClock::Step(600);
        TypeText("Player");
        Tap(kEnter);
        MenuClock::Step(600);
        break;
      case TRoute::kDeleteAnother: {
        OpenScreen();
        const std::vector<std::u16string> rows = Rows();
        const auto row = std::find(rows.begin(), rows.end(), u"Other");
        ASSERT_NE(row, rows.end());
        MenuMouse::Click(kRowX, RowY(static_cast<int>(row - rows.begin())));
        MenuMouse::Click(kDeleteX, kDeleteY);
        MenuClock::Step(600);
        MenuMouse::Click(kOkX, kOkY);
        MenuClock::Step(600);
        break;
      }
      case TRoute::kLaunchLevel:
        CommandLineWords = {"LAUNCH_LEVEL", "STUDY"};
        launchScreen(100);
        EndThread();
        CommandLineWords.clear();
        break;
    }
  }

  static constexpr const char* kBuild = "..new-Player-Ab12Cd";
  std::string shippedStudy_, shippedGarden_, playedStudy_;
};

TEST_F(ProfileFolderStates, NothingOfAPlayersGameIsReplacedOrRemovedAndNoRouteEndsInSilence) {
  using S = TFolderState;
  using O = TOutcome;
  const struct {
    const char* name;
    S state;
    // By route: start, Play, Change player's row, New "Player", Delete "Other", launch.
    std::array<O, 6> outcomes;
  } rows[] = {
      {"whole", S::kWhole, {O::kPlays, O::kPlays, O::kPlays, O::kNameTaken, O::kAny, O::kPlays}},
      {"whole, from an earlier build", S::kWholeFromAnEarlierBuild,
       {O::kPlays, O::kPlays, O::kPlays, O::kNameTaken, O::kAny, O::kPlays}},
      {"no progress.save", S::kNoProgress,
       {O::kChooses, O::kToldNoSave, O::kToldNoSave, O::kNameTaken, O::kAny, O::kToldNoSave}},
      {"progress.save empty", S::kProgressEmpty,
       {O::kRepairAsked, O::kRepairAsked, O::kRepairAsked, O::kRepairAsked, O::kRepaired, O::kRepairAsked}},
      {"progress.save of another version", S::kProgressBadVersion,
       {O::kRepairAsked, O::kRepairAsked, O::kRepairAsked, O::kRepairAsked, O::kRepaired, O::kRepairAsked}},
      {"progress.save cut short", S::kProgressCutShort,
       {O::kRepairAsked, O::kRepairAsked, O::kRepairAsked, O::kRepairAsked, O::kRepaired, O::kRepairAsked}},
      {"unchanged shipped copies only", S::kShippedCopiesOnly,
       {O::kChooses, O::kChooses, O::kChooses, O::kPlays, O::kAny, O::kPlays}},
      {"achievement.save only", S::kAchievementsOnly,
       {O::kChooses, O::kToldNoSave, O::kToldNoSave, O::kNameTaken, O::kAny, O::kToldNoSave}},
      {"a build folder with a save", S::kBuildFolderWithSave,
       {O::kPlays, O::kPlays, O::kPlays, O::kNameTaken, O::kAny, O::kPlays}},
      {"an unnamed build folder with a save", S::kUnnamedBuildFolderWithSave,
       {O::kChooses, O::kChooses, O::kChooses, O::kPlays, O::kAny, O::kPlays}},
      {"a build folder without a save", S::kBuildFolderWithoutSave,
       {O::kChooses, O::kChooses, O::kChooses, O::kPlays, O::kAny, O::kPlays}},
      {"a file in the folder's place", S::kFileInItsPlace,
       {O::kChooses, O::kChooses, O::kChooses, O::kToldNotMade, O::kAny, O::kToldNotMade}},
      {"a link in the folder's place", S::kLink,
       {O::kChooses, O::kChooses, O::kChooses, O::kToldNotMade, O::kAny, O::kToldNotMade}},
  };
  const TRoute routes[] = {TRoute::kStart,        TRoute::kPlay,          TRoute::kSelect,
                           TRoute::kNewSameName, TRoute::kDeleteAnother, TRoute::kLaunchLevel};
  const char* const routeNames[] = {"start", "Play", "Change player", "New Player", "Delete Other", "LAUNCH_LEVEL"};
  // Every cell is checked; a cell whose checks fail is named (with what the game logged)
  // and the next one runs, so that all the failing rows show at once.
  const auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  std::vector<std::string> failingCells;
  for (const auto& row : rows) {
    for (size_t r = 0; r < std::size(routes); ++r) {
      const std::string cell = std::string(row.name) + " / " + routeNames[r];
      SCOPED_TRACE(cell);
      const int failedBefore = failures();
      // The folder laid with the real engine, then a start that names Player.
      EndThread();
      FreeEngine();
      fs::remove_all(Profiles());
      fs::remove_all(Outside());
      fs::create_directories(Profiles());
      StartProfileName.clear();
      CurrentScreen = 4;
      log_.Restart();
      BuildEngine();
      if (routes[r] == TRoute::kDeleteAnother) {
        profiles->CreateProfile("Other", true);
        profiles->SetCurrentProfile(nullptr);
      }
      Lay(row.state);
      const std::map<std::string, std::string> before = PlayersFiles();
      const std::map<std::string, std::string> all = AllFiles();
      FreeEngine();
      StartProfileName = "Player";
      BuildEngine();
      Run(routes[r]);
      // A start that removes the only folder (shipped copies only) leaves no profile at all:
      // this harness then goes on into a first start's new game, which it cannot finish
      // (its job finds no current profile), so that cell's screen is not checked here.
      const bool screenChecked = !(routes[r] == TRoute::kStart && row.state == TFolderState::kShippedCopiesOnly);
      ExpectOutcome(routes[r], row.outcomes[r], screenChecked);
      const bool repaired = row.outcomes[r] == TOutcome::kRepaired;
      const bool plays = row.outcomes[r] == TOutcome::kPlays || repaired;
      if (routes[r] == TRoute::kDeleteAnother && !repaired) {
        EXPECT_FALSE(FolderExists("Other")) << "the other player is deleted";
        EXPECT_TRUE(profiles->profileList.empty() ? Title()->m_PlayerName->m_Text.empty()
                                                  : profiles->IsListed(StartProfileName))
            << "the title names a player that is there, not the deleted one";
      }
      // What the start alone makes of the folder, as the table says.
      if (routes[r] == TRoute::kStart) {
        if (row.state == TFolderState::kShippedCopiesOnly) {
          EXPECT_FALSE(FolderExists("Player")) << "nothing of a game: removed";
        }
        if (row.state == TFolderState::kBuildFolderWithSave) {
          EXPECT_TRUE(FolderExists("Player/progress.save") && !FolderExists(kBuild)) << "finished into place";
        }
        if (row.state == TFolderState::kBuildFolderWithoutSave) {
          EXPECT_FALSE(FolderExists(kBuild)) << "removed";
        }
        if (row.state == TFolderState::kUnnamedBuildFolderWithSave) {
          EXPECT_TRUE(FolderExists("..new-Ab12Cd/progress.save")) << "kept";
        }
      }
      if (repaired) {
        ExpectOnlyTheRepairsFilesChanged(all, "after the route");
      } else {
        ExpectKept(before, "after the route", plays);
      }
      const std::map<std::string, std::string> afterRoute = AllFiles();
      // The engine dropped without its exit save; the next start finds the folder as the
      // route left it, and a game that played (or was repaired) plays again. (Kills while
      // a route writes are the program tests'.)
      EndThread();
      FreeEngine();
      StartProfileName = "Player";
      BuildEngine();
      if (repaired) {
        EXPECT_TRUE(AllFiles() == afterRoute) << "after the next start: the repaired game as the repair left it";
      } else {
        ExpectKept(before, "after the next start", plays);
      }
      if (plays) {
        EXPECT_TRUE(Plays(TRoute::kStart)) << "after the next start: the game plays";
      }
      if (failures() > failedBefore) {
        failingCells.push_back(cell);
        ADD_FAILURE() << cell << ": what the game logged:\n" << Log();
      }
    }
  }
  std::string list;
  for (const std::string& cell : failingCells) list += "\n  " + cell;
  EXPECT_TRUE(failingCells.empty()) << failingCells.size() << " failing cells:" << list;
}

}  // namespace
}  // namespace profile_screens_test
