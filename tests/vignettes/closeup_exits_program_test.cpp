// The program on the sample, launched into each screen set that hosts close-ups: every
// close-up it hosts is opened as a player opens it (its spot in the scene) and left by a
// click where the sample's art shows the way out.
//
// A framed close-up is left by a click on the dimmed scene beside its picture: the point
// clicked shows the scene veiled to a quarter while the close-up is open (and much of the
// close-up's picture shows), and as before once it is left.
// A full-screen close-up shows no veil; its picture shows a strip along the bottom (the frog
// pond's along its right edge; or the attic's floor hatch, the beacon's living scene below
// the lamp) that leaves for another screen set, whose backdrop then shows. One test per
// screen set, one launch each; the full-screen close-up of a screen set is its last.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "content_start_profile.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"
#include "program_pictures.h"

namespace closeup_exits_test {

using program_pictures::CountInBox;
using program_pictures::Point;
using program_pictures::Shows;

// A plain point of the backdrops, clear of the items, the lettering and most framed
// close-ups of the sample: the dimmed scene that leaves them.
constexpr Point kBeside = {40, 300};

struct CloseUpExit {
  const char* name;
  std::vector<Point> opens;  // the clicks that open it, as a player makes them
  const char* picturePath;   // a picture of the close-up, large on the screen
  Point exit = kBeside;      // where its art shows the way out
  // A full-screen close-up: the backdrop of the screen set its way out leads to, and a
  // plain point of it (null: a framed close-up, which leaves its own scene veiled).
  const char* leadsTo = nullptr;
  Point leadsToPixel = {100, 100};
  const char* backgroundPath = nullptr;  // the full-screen picture its way out is drawn on
  // The way out is a strip drawn on that picture (its inside the picture's colour at two
  // fifths), and the point clicked shows it: nothing drawn over the picture hides it there.
  bool clickedOnTheStrip = false;
};

struct ExitRow {
  const char* screenSet;
  // Its backdrop, the sign that the scene shows (null: a level that draws its own scene,
  // shown once the log names it and its opening fade is over).
  const char* backdropPath;
  std::vector<CloseUpExit> closeUps;
  Point backdropPixel = kBeside;  // a plain part of the backdrop, away from the items
  const char* awaitedLog = nullptr;
};

const ExitRow kRows[] = {
    {"UNDERGROUND1",
     "data/Art/levels/underground1.jpg",
     {{"U1ScarfVignette", {{307, 422}}, "data/Art/Chapter1/Bell/Vignette/Scarf/Scarf.png"},
      {"U1Note", {{717, 422}}, "data/Art/Chapter1/Bell/Vignette/BKG.png"}}},
    {"UNDERGROUND1A",
     "data/Art/levels/underground1a.jpg",
     {{"LionMouth", {{307, 422}}, "data/ART/Chapter1/Pathway/Vignette/Note_in_lion_mouth/Note.png"},
      {"LionEye", {{717, 422}}, "data/ART/Chapter1/Pathway/Vignette/BKG_Lion_head.png"}}},
    {"UNDERGROUND1B",
     "data/Art/levels/underground1b.jpg",
     {{"MusicStaff", {{307, 422}}, "data/ART/Chapter1/DozidazisRoom/Vignette/Music/Bkg.png"},
      {"FrankJournal", {{512, 230}}, "data/ART/Chapter1/DozidazisRoom/Vignette/Journal/Journal.png"}}},
    {"UNDERGROUND2",
     "data/Art/levels/underground2.jpg",
     {{"PieWhole", {{717, 422}}, "data/ART/Chapter1/Hallway/Vignette/Crest/BKG.png"},
      {"U2DragonCarving", {{123, 422}}, "data/ART/Chapter1/Hallway/Vignette/Flame/BKG.png"}}},
    {"UNDERGROUND2B",
     "data/Art/levels/underground2b.jpg",
     {{"PedestalPanic", {{512, 461}}, "data/ART/Chapter1/Antichamber/Vignette/Pedestal_Vignette/Bkg.png"}}},
    {"SHIPWRECK",
     "data/Art/levels/shipwreck.jpg",
     {{"ComboLock", {{123, 422}}, "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/ComboLock/BKG.png"},
      {"FanSchematic", {{307, 422}}, "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/Fan_Schematic/Fan_Schematic_vignette.png"},
      {"SIChest", {{717, 422}}, "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/Chest/BKG.png"}}},
    {"TOWERFOYER",
     "data/Art/levels/towerfoyer.jpg",
     {{"AlcoveNote", {{123, 422}}, "data/ART/Chapter1/Foyer_Wall/Vignette/Note/Bkg.png"},
      {"TFBridge", {{512, 230}}, "data/ART/Chapter1/Foyer/vignette/paper_bridge/Bkg.png"},
      {"TFRabbinet", {{901, 422}}, "data/Art/Chapter1/Foyer/vignette/Rabinet/Rabinet_BKG.png"}}},
    {"TOWERFOYERWALL",
     "data/Art/levels/towerfoyerwall.jpg",
     {{"TFSketches", {{307, 422}}, "data/ART/Chapter1/Foyer_Wall/Vignette/Sketches/Bkg.png"}}},
    {"LIBRARYENTRANCE",
     "data/Art/levels/libraryentrance.jpg",
     {{"LDGriffinBook", {{717, 538}}, "data/Art/Chapter2/Library_Doors/Vignette/Book_right/BKG.png"},
      {"LDDragonBook", {{307, 538}}, "data/Art/Chapter2/Library_Doors/Vignette/Book_left/BKG.png"}}},
    {"LIBRARYBOY", "data/Art/levels/libraryboy.jpg", {{"Kite", {{512, 346}}, "data/Art/Chapter2/Library_boy/Vignette/Kite/BKG.png"}}},
    // The second beacon's level draws its puzzle (a grey board) over the backdrop.
    {"SECONDBEACONVIGNETTE",
     nullptr,
     {{"Beacon2Note", {{717, 54}}, "data/ART/Chapter3/Beacon2/Minigame/Vignettes/note vignette/BKG.png", {990, 620}}},
     {990, 620},
     "SceneGraph: BEACON"},
    // The tree room draws its scene itself, under a darkness; its key sketch (top-left at
    // (440, 380)) opens the sheet.
    {"TREEROOM",
     nullptr,
     {{"LKeySketch", {{485, 410}}, "data/ART/Chapter2/Tree_Room/Vignettes/KeySketch/Bkg.png"}},
     kBeside,
     "SceneGraph: TWEE"},
    {"CHILDRENSROOM",
     "data/Art/levels/childrensroom.jpg",
     {{"CRFallBook", {{205, 115}}, "data/ART/Chapter2/Childrens_Room/CRFallBook/BKG.png"},
      {"CRSpringBook", {{410, 115}}, "data/ART/Chapter2/Childrens_Room/CRSpringBook/BKG.png"},
      {"CRWinterBook", {{614, 115}}, "data/ART/Chapter2/Childrens_Room/CRWinterBook/BKG.png"},
      {"CRSummerBook", {{819, 115}}, "data/ART/Chapter2/Childrens_Room/CRSummerBook/BKG.png"}}},
    {"LIBRARYBASEMENT",
     "data/Art/levels/librarybasement.jpg",
     {{"LBookBridgeNote", {{870, 614}}, "data/ART/Chapter2/Book_Bridge/story vignette/BKG.png"},
      {"LBScrolls", {{512, 346}}, "data/ART/Chapter2/Book_Bridge/Scroll_Vignette/BKG.png"}},
     {30, 300}},
    {"LIBRARYBOTTOM",
     "data/Art/levels/librarybottom.jpg",
     {{"LNet", {{512, 384}}, "data/ART/Chapter2/Library_Main_Floor/vignette/net/BKG.png"},
      {"LBookcaseNote", {{154, 614}}, "data/ART/Chapter2/Library_Main_Floor/vignette/bookcase2/bkg.png"},
      {"LBookcaseNote2", {{870, 614}}, "data/ART/Chapter2/Library_Main_Floor/vignette/bookcase/bkg.png"}}},
    // The candle sketch (a disc of 600 centred on (312, 450)) reaches the left edge.
    {"LIBRARIANDESKLONGSHOT",
     "data/Art/levels/librariandesklongshot.jpg",
     {{"LCandleSolution", {{307, 422}}, "data/ART/Chapter2/Library_Desk/DESK/vignettes/puzzle_solution/BG.png", {950, 100}},
      {"LDeskNote", {{717, 422}}, "data/ART/Chapter2/Library_Desk/DESK/vignettes/note vignette/BKG.png", {950, 100}}},
     {950, 100}},
    {"WINDMILLCITY",
     "data/Art/levels/windmillcity.jpg",
     {{"WCSundial", {{512, 384}}, "data/ART/Chapter2/Windmill_City_Ptg/Vignettes/Sun_Dial_Vignette/Bkg_Dark.png"}}},
    {"ENCHANTEDFOREST",
     "data/Art/levels/enchantedforest.jpg",
     {{"EFBoat", {{512, 384}}, "data/ART/Chapter2/Enchanted_Forest/Vignette/BKG.png"}}},
    {"THEATERALLEY",
     "data/Art/levels/theateralley.jpg",
     {{"CelloPuzzle", {{512, 384}}, "data/ART/Chapter3/Theatre_Alley/Vignette/6.png"}}},
    {"BEACON2BOTTOM",
     "data/Art/levels/beacon2bottom.jpg",
     {{"BeaconGate", {{512, 384}}, "data/ART/Chapter3/Beacon2/Bottom/vignettes/AMB_Right_metal_gate.png"}}},
    {"VIOLINDOOR",
     "data/Art/levels/violindoor.jpg",
     {{"BlueChild", {{205, 461}}, "data/ART/Chapter3/Violin_Door/vignette/blue_bkg.png", {20, 300}},
      {"OrangeChild", {{410, 461}}, "data/ART/Chapter3/Violin_Door/vignette/orange_bkg.png", {20, 300}},
      {"GreenChild", {{614, 461}}, "data/ART/Chapter3/Violin_Door/vignette/green_bkg.png", {20, 300}},
      {"RedChild", {{819, 461}}, "data/ART/Chapter3/Violin_Door/vignette/red_bkg.png", {20, 300}}},
     {20, 300}},
    {"DOLLMAKER_EXT",
     "data/Art/levels/dollmaker_ext.jpg",
     {{"TheaterCartDrawerVignette", {{512, 384}}, "data/ART/Chapter3/DollMaker_Ext/Vignette/TheaterCartDrawer/Cabinet_BKG.png"}}},
    {"ARTALLEYBEAST",
     "data/Art/levels/artalleybeast.jpg",
     {{"Sign", {{256, 154}}, "data/ART/Chapter2/Studio_exterior/Vignette/BKG.png"}}},
    {"UNDERTAKER_CLOSE",
     "data/Art/levels/undertaker_close.jpg",
     {{"UndertakerNote", {{870, 154}}, "data/ART/Chapter3/Undertaker_Close/Vignettes/note vignette/BKG.png"}}},
    {"TOADCLOSE",
     "data/Art/levels/toadclose.jpg",
     {{"ToadPosterNote", {{102, 92}}, "data/ART/Chapter3/Toad_Close_Up/Vignette/BKG.png", {950, 700}}},
     {950, 700}},
    {"CRYPTEXT",
     "data/Art/levels/cryptext.jpg",
     {{"CryptGateNote", {{123, 192}}, "data/ART/Chapter2/Studio_Front_door/Studio_Whole/Vignettes/note vignette/BKG.png", {950, 700}}},
     {950, 700}},
    // The full-screen close-ups: each leaves its screen set by the way out its picture shows.
    {"U1POPUP",
     "data/Art/levels/u1popup.jpg",
     {{"U1Popup", {{512, 384}}, "data/Art/Chapter1/DozidazisRoom/Popup/Sky_disc.png", {150, 700},
       "data/Art/levels/underground1b.jpg", {100, 100}, "data/Art/Chapter1/DozidazisRoom/Popup/Bkg.png"}}},
    {"CH2BEACONVIGNETTE",
     "data/Art/levels/ch2beaconvignette.jpg",
     {{"FirstBeacon", {{512, 584}}, "data/Art/Chapter2/Beacon/vignettes/BKG.png", {150, 700},
       "data/Art/levels/ch2beacontop.jpg", {100, 100}, "data/Art/Chapter2/Beacon/vignettes/BKG.png"}},
     {100, 700}},
    {"LIBRARIANDESK",
     "data/Art/levels/librariandesk.jpg",
     {{"LLibrarianDesk", {{512, 384}}, "data/Art/Chapter2/Library_Desk/BG.png", {150, 700},
       "data/Art/levels/librariandesklongshot.jpg", {100, 100}, "data/Art/Chapter2/Library_Desk/BG.png"}}},
    {"LIBRARIANEYE",
     "data/Art/levels/librarianeye.jpg",
     {{"LLibrarianEye", {{307, 384}}, "data/Art/Chapter2/Librarian_Closeup/Eye_Vignette/Eye_puzzle.png", {150, 700},
       "data/Art/levels/librarystatue.jpg", {100, 100}, "data/Art/Chapter2/Librarian_Closeup/Eye_Vignette/Eye_puzzle.png"}}},
    {"CHALKBOARD",
     "data/Art/levels/chalkboard.jpg",
     {{"Chalkboard", {{307, 384}}, "data/Art/Chapter2/Chalkboard_World/Scene1/BKG.png", {150, 730},
       "data/Art/levels/underground1.jpg", {100, 100}, "data/Art/Chapter2/Chalkboard_World/Scene1/BKG.png"}}},
    {"CRATTIC",
     "data/Art/levels/crattic.jpg",
     {{"CRAttic", {{512, 384}}, "data/ART/Chapter2/Childrens_Room/CRAttic/BKG.png", {600, 540},
       "data/Art/levels/childrensroom.jpg", {100, 500}, "data/ART/Chapter2/Childrens_Room/CRAttic/BKG.png"}}},
    {"STAINEDGLASSWINDOW",
     "data/Art/levels/stainedglasswindow.jpg",
     {{"StainedGlassWindow", {{512, 384}}, "data/ART/Chapter3/Stained_Glass_Window/BKG.png", {150, 724},
       "data/Art/levels/cryptint.jpg", {100, 100}, "data/ART/Chapter3/Stained_Glass_Window/BKG.png", true}}},
    {"FROGS",
     "data/Art/levels/frogs.jpg",
     {{"Frogs", {{512, 384}}, "data/ART/Chapter3/Frogs/FrogVignette/BKG.png", {984, 384},
       "data/Art/levels/toadposter.jpg", {100, 100}, "data/ART/Chapter3/Frogs/FrogVignette/BKG.png", true}}},
    // Its two notes, then the book, which the switch at the left makes ready first.
    {"LIBRARYPOPUPBOOK",
     "data/Art/levels/librarypopupbook.jpg",
     {{"LBPopupNote", {{154, 154}}, "data/ART/Chapter2/Pop_up_Book/note1.png", {950, 120}},
      {"LBPopupNote2", {{154, 614}}, "data/ART/Chapter2/Pop_up_Book/note2.png", {950, 120}},
      {"LBPopup", {{154, 384}, {512, 384}}, "data/ART/Chapter2/Pop_up_Book/Wheel.png", {150, 700},
       "data/Art/levels/librarybook.jpg", {100, 100}, "data/ART/Chapter2/Pop_up_Book/BKG.png"}},
     {950, 120}},
};

// Enough pixels of a picture that it shows as a close-up, not as a stray pixel of a fade.
constexpr int kPictureShows = 400;

int PictureOnScreen(Display* display, const placeholder_art::TPixel& c) {
  return CountInBox(display, {0, 0}, {1023, 767}, Rgb{c.r, c.g, c.b}, kPictureShows);
}

// With CLOSEUP_EXITS_SHOTS naming a folder, the screen as a check fails, for a look at it.
void ShootOnFailure(bool passed, const LaunchedProgram& program, const std::string& name) {
  const char* folder = std::getenv("CLOSEUP_EXITS_SHOTS");
  if (passed || folder == nullptr) return;
  const std::string command =
      "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + folder + "/" + name + ".png";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

class CloseUpExitsProgram : public ::testing::TestWithParam<size_t> {};

TEST_P(CloseUpExitsProgram, EachCloseUpIsLeftWhereItsArtShowsTheWayOut) {
  const ExitRow& row = kRows[GetParam()];
  LaunchedProgram program;
  // The player has noticed the toolbar's hint: a row of several close-ups may outlast the
  // new game's nudge, whose veil would darken the scene.
  WriteHintNoticedProfile(StorageFolder(program.home.path()));
  ASSERT_NO_FATAL_FAILURE(program.Launch(row.screenSet));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  if (row.backdropPath != nullptr) {
    const placeholder_art::TPixel backdrop = placeholder_art::ColourFromPath(row.backdropPath);
    ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Shows(display, row.backdropPixel, backdrop); }))
        << ReadWholeFile(program.process.stderrPath);
  } else {
    // The log names the scene as it loads; it shows once the point beside stays lit and
    // still for half a second.
    ASSERT_TRUE(WaitForLog(program.home.path(), row.awaitedLog, kFirstPictureMs)) << ReadWholeFile(program.process.stderrPath);
    Rgb last = RootPixel(display, row.backdropPixel.x, row.backdropPixel.y);
    ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] {
      Settle(500, 5);
      const Rgb now = RootPixel(display, row.backdropPixel.x, row.backdropPixel.y);
      const bool still = Near(now, last.r, last.g, last.b, 4) && now.r + now.g + now.b > 30;
      last = now;
      return still;
    }));
  }
  program.pointer.MoveTo(display, 512, 300);
  Settle(row.backdropPath != nullptr ? 600 : 1500, 5);  // the screen's opening fade
  for (const CloseUpExit& closeUp : row.closeUps) {
    SCOPED_TRACE(closeUp.name);
    const placeholder_art::TPixel picture = placeholder_art::ColourFromPath(closeUp.picturePath);
    ASSERT_LT(PictureOnScreen(display, picture), kPictureShows) << "not open before its spot is clicked";
    const Rgb scene = RootPixel(display, closeUp.exit.x, closeUp.exit.y);
    const auto sceneShows = [&](float scale) {
      return Near(RootPixel(display, closeUp.exit.x, closeUp.exit.y), static_cast<int>(scene.r * scale),
                  static_cast<int>(scene.g * scale), static_cast<int>(scene.b * scale), 16);
    };
    for (const Point& click : closeUp.opens) program.pointer.Click(display, click.x, click.y);
    const bool opened = WaitUntilTrue(6000, [&] { return PictureOnScreen(display, picture) >= kPictureShows; });
    ShootOnFailure(opened, program, std::string(closeUp.name) + "-open");
    ASSERT_TRUE(opened) << "the close-up opens";
    if (closeUp.leadsTo == nullptr) {
      // Its opening fade ends with the scene veiled to a quarter: the dimmed scene shows
      // where the click leaves it.
      EXPECT_TRUE(WaitUntilTrue(2000, [&] { return sceneShows(0.25f); }))
          << "the scene dimmed at (" << closeUp.exit.x << ", " << closeUp.exit.y << ")";
      Settle(1000, 10);  // a look at it
      program.pointer.Click(display, closeUp.exit.x, closeUp.exit.y);
      // The game reads where the pointer is when it takes the release, a frame or more
      // later: moved away at once, the release would land inside the close-up (the scroll
      // game closes on the release).
      Settle(300, 3);
      program.pointer.MoveTo(display, 512, 300);  // the drawn pointer off the point read
      const bool left =
          WaitUntilTrue(3000, [&] { return sceneShows(1.0f) && PictureOnScreen(display, picture) < kPictureShows; });
      ShootOnFailure(left, program, std::string(closeUp.name) + "-left");
      EXPECT_TRUE(left) << "left by a click on the dimmed scene at (" << closeUp.exit.x << ", " << closeUp.exit.y << ")";
      Settle(300, 3);
      continue;
    }
    // Full screen: the background shows its way out, unlike the rest of it.
    const placeholder_art::TPixel background = placeholder_art::ColourFromPath(closeUp.backgroundPath);
    EXPECT_FALSE(Shows(display, closeUp.exit, background)) << "the way out is marked on the background";
    if (closeUp.clickedOnTheStrip) {
      EXPECT_TRUE(Shows(display, closeUp.exit, background, 0.4f))
          << "the strip that leaves shows at (" << closeUp.exit.x << ", " << closeUp.exit.y << ")";
    }
    Settle(1000, 10);
    program.pointer.Click(display, closeUp.exit.x, closeUp.exit.y);
    Settle(300, 3);
    program.pointer.MoveTo(display, 512, 300);
    const placeholder_art::TPixel next = placeholder_art::ColourFromPath(closeUp.leadsTo);
    EXPECT_TRUE(WaitUntilTrue(20000, [&] {
      return Shows(display, closeUp.leadsToPixel, next) && PictureOnScreen(display, picture) < kPictureShows;
    })) << "left for " << closeUp.leadsTo << " by a click at (" << closeUp.exit.x << ", " << closeUp.exit.y << ")";
  }
  EXPECT_EQ(program.Stop(30000), 0) << "a normal end";
}

INSTANTIATE_TEST_SUITE_P(Sample, CloseUpExitsProgram, ::testing::Range(size_t{0}, std::size(kRows)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kRows[info.param].screenSet; });

}  // namespace closeup_exits_test
