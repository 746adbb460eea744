// The program on the sample, launched straight into a content screen set, with a real
// pointer (XTEST on an X server of the test's own): a click opens the close-up, whose
// picture is read back from the display, and a second click closes it. One row per
// content screen set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "frontend/layout_box.h"
#include "content_start_profile.h"
#include "program_profiles.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"
#include "program_pictures.h"

namespace {

using program_pictures::Point;
using program_pictures::Shows;
using program_pictures::ShowsInBox;

struct ProgramStep {
  Point at;
  int waitMs;
  bool moveOnly = false;
};

struct ContentRow {
  const char* screenSet;
  Point backdropPixel;       // a plain part of the backdrop, away from the items
  const char* backdropPath;  // its placeholder picture
  std::vector<Point> clicks;  // what opens the close-up
  const char* awaitedLog;
  Point pixel;             // where the close-up shows its picture
  const char* picturePath;  // that picture's placeholder
  Point closeClick;        // what closes it again
  bool helpButton = false;  // the close-up shows the help button of its skip gauge
  // False where there is no veil and nothing to close: a level's own help button and skip
  // gauge (the pixel is the help button), or a full-screen persistent close-up; the clicks
  // call up what the pixel shows.
  bool closeUp = true;
  // Drags of the pointer once the close-up shows (each pressed at its first point and
  // released at its last); then the picture of movedPath leaves movedPixel while the
  // close-up still shows, and the close-up closes by itself. Without a close-up the drags
  // follow the clicks, and the pixel shows the picture once they are done.
  std::vector<std::vector<std::pair<int, int>>> drags = {};
  Point movedPixel = {0, 0};
  const char* movedPath = nullptr;
  // A full-screen close-up beside the living scene: no veil, so the backdrop keeps its full
  // colour where the close-up leaves it; a click on `press` swaps what the two `swapped`
  // points show, and nothing closes it.
  bool persistent = false;
  Point press = {0, 0};
  std::vector<Point> swapped = {};
  // A string the level stretches over the backdrop: some pixel within one of the first point
  // is drawn over, while the second point, off the string, shows the backdrop ({-1, -1}: none).
  Point onString = {-1, -1};
  Point offString = {-1, -1};
  // A disc that turns on a click on `turnPress` ({-1, -1}: none): once the close-up shows,
  // the picture leaves `pixel` and comes back; clicks on the disc are retried until it
  // takes one (it may still be springing up).
  Point turnPress = {-1, -1};
  // A click on `turn` while the close-up shows redraws the box from `boxFrom` to `boxTo`
  // (design pixels) with other marks over the picture's colour, such as the next page of
  // a text ({-1, -1}: none).
  Point turn = {-1, -1};
  Point boxFrom = {0, 0};
  Point boxTo = {0, 0};
  // A second picture the close-up shows once open ({-1, -1}: none).
  Point alsoPixel = {-1, -1};
  const char* alsoPath = nullptr;
  // What the player does once the close-up shows, before the drags: clicks (or, with
  // moveOnly, the pointer put there), each followed by a wait.
  std::vector<ProgramStep> steps = {};
  // With a mark: the drags turn a picture upright, so that its label (lettered in a third of
  // its colour at its top-left) lies on markPixel, where it did not before; the close-up
  // stays open.
  Point markPixel = {-1, -1};
  const char* markPath = nullptr;
  // An item given before the close-up opened, used in it: the pointer rests at the foot of
  // the screen until the inventory bar has slid up, takes the item from its slot `fromBar`
  // and clicks `useAt`; then `usedPixel` shows the picture of `usedPath` ({-1, -1}: none).
  Point fromBar = {-1, -1};
  Point useAt = {-1, -1};
  Point usedPixel = {-1, -1};
  const char* usedPath = nullptr;
  // Written into the program's storage folder before it starts, such as a saved profile
  // (null: a new game).
  void (*prepareStorage)(const std::string& storageFolder) = nullptr;
  // With a burst tint: the steps and drags finish a puzzle, and a particle burst of that
  // tint comes up over the picture of `burstOverPath`: some pixel of the box from
  // `burstFrom` to `burstTo` shows the tint added onto that picture's colour after them,
  // none before; the close-up stays open.
  Point burstFrom = {-1, -1};
  Point burstTo = {-1, -1};
  Rgb burstTint = {-1, -1, -1};
  const char* burstOverPath = nullptr;
  // The pixel lies on the pale sheet the picture draws for dark handwriting, not on its
  // colour (a rim may lie under a light that flickers).
  bool onSheet = false;
};

// The pointer's way in a straight line, in steps of about 20 pixels.
std::vector<std::pair<int, int>> Line(Point from, Point to) {
  std::vector<std::pair<int, int>> points;
  const int steps = std::max(1, static_cast<int>(std::hypot(to.x - from.x, to.y - from.y) / 20.0));
  for (int i = 0; i <= steps; ++i)
    points.emplace_back(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  return points;
}

// The pointer's way round the combination lock's dial (centre (512, 315), radius 80) from
// one angle to another (degrees clockwise from straight up), in steps of 15 degrees or less.
std::vector<std::pair<int, int>> DialArc(double from, double to) {
  std::vector<std::pair<int, int>> points;
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / 15.0)));
  for (int i = 0; i <= steps; ++i) {
    const double r = (from + (to - from) * i / steps) * 3.14159265358979 / 180.0;
    points.emplace_back(static_cast<int>(std::lround(512 + 80 * std::sin(r))),
                        static_cast<int>(std::lround(315 - 80 * std::cos(r))));
  }
  return points;
}

// The pointer's way once round an ellipse, in steps of 15 degrees, starting and ending at
// its top.
std::vector<std::pair<int, int>> EllipseRound(int cx, int cy, int rx, int ry) {
  std::vector<std::pair<int, int>> points;
  for (int degrees = 0; degrees <= 360; degrees += 15) {
    const double r = degrees * 3.14159265358979 / 180.0;
    points.emplace_back(static_cast<int>(std::lround(cx + rx * std::sin(r))),
                        static_cast<int>(std::lround(cy - ry * std::cos(r))));
  }
  return points;
}

// The pointer's way round a centre at the radius from one angle to another (degrees, screen
// y down, so a growing angle goes clockwise), in steps of 10 degrees or less.
std::vector<std::pair<int, int>> RingArc(int cx, int cy, int radius, double from, double to) {
  std::vector<std::pair<int, int>> points;
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / 10.0)));
  for (int i = 0; i <= steps; ++i) {
    const double r = (from + (to - from) * i / steps) * 3.14159265358979 / 180.0;
    points.emplace_back(static_cast<int>(std::lround(cx + radius * std::cos(r))),
                        static_cast<int>(std::lround(cy + radius * std::sin(r))));
  }
  return points;
}

const ContentRow kRows[] = {
    // The pedestal chamber; its gauge shows only once all three discs are in. A click beside
    // its round background closes it.
    {"UNDERGROUND2B", {100, 100}, "data/Art/levels/underground2b.jpg", {{512, 461}},
     "Vignette Loaded Into VRAM: PedestalPanic", {762, 315},
     "data/ART/Chapter1/Antichamber/Vignette/Pedestal_Vignette/Bkg.png", {100, 300}, false},
    {"CELLDOOR", {100, 100}, "data/Art/levels/celldoor.jpg", {{512, 614}}, "SceneGraph: CELL_DOOR", {1000, 22},
     "data/Art/UI/PuzzleHelp/Button.png", {0, 0}, false, false},
    // The fan schematic's spot opens a circle close-up; a click outside the circle closes it.
    {"SHIPWRECK", {950, 100}, "data/Art/levels/shipwreck.jpg", {{307, 422}}, "Vignette Loaded Into VRAM: FanSchematic",
     {400, 200}, "data/Art/Chapter1/Shipwreck_Scene_Set/Vignette/Fan_Schematic/Fan_Schematic_vignette.png", {100, 100},
     false},
    // The combination lock: the dial dragged to 5, 10, 3 and 6 opens it; its first bar leaves
    // the lock, and the lock closes by itself.
    {"SHIPWRECK", {950, 100}, "data/Art/levels/shipwreck.jpg", {{123, 422}}, "Vignette Loaded Into VRAM: ComboLock",
     {682, 315}, "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/ComboLock/BKG.png", {950, 600}, true, true,
     {DialArc(0, 112.5), DialArc(112.5, 225), DialArc(225, 67.5), DialArc(67.5, 135)}, {473, 165},
     "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/ComboLock/bars_1.png"},
    // The first beacon's spot opens the lamp; peg 1 swaps the pieces of the two lower right
    // places (points 190 pixels out from the lamp's centre show only their own piece).
    {"CH2BEACONVIGNETTE", {100, 700}, "data/Art/levels/ch2beaconvignette.jpg", {{512, 584}},
     "Vignette Loaded Into VRAM: FirstBeacon", {100, 200}, "data/Art/Chapter2/Beacon/vignettes/BKG.png", {0, 0}, true,
     true, {}, {0, 0}, nullptr, true, {562, 469}, {{494, 541}, {658, 446}}},
    // The griffin book's spot opens the book (its colour off the lightning, slots and
    // glyphs); a click off the painted book closes it. The kite string runs from
    // (1028, 346) towards the kite near (640, 154).
    {"LIBRARYENTRANCE", {100, 100}, "data/Art/levels/libraryentrance.jpg", {{717, 538}},
     "Vignette Loaded Into VRAM: LDGriffinBook", {885, 645}, "data/Art/Chapter2/Library_Doors/Vignette/Book_right/BKG.png",
     {40, 60}, true, true, {}, {0, 0}, nullptr, false, {0, 0}, {}, {1010, 337}, {1016, 324}},
    // The desk opens over its screen set; the dragon head lights far stop 13 (478, 141)
    // 1,250 ms after its press.
    {"LIBRARIANDESK", {100, 100}, "data/Art/levels/librariandesk.jpg", {{512, 384}, {152, 272}},
     "Vignette Loaded Into VRAM: LLibrarianDesk", {478, 141}, "data/Art/Chapter2/Library_Desk/LitCandle.png", {0, 0},
     false, false},
    {"LIBRARIANEYE", {100, 100}, "data/Art/levels/librarianeye.jpg", {{307, 384}},
     "Vignette Loaded Into VRAM: LLibrarianEye", {60, 400}, "data/Art/Chapter2/Librarian_Closeup/Eye_Vignette/Eye_puzzle.png",
     {0, 0}, false, false},
    // The toad poster close-up: a click tears the flap and shows the hidden frog outline (a
    // ring round (495, 354)), the giver puts the charcoal in the hand, and strokes along the
    // ring (the third one whatever it covers) bring the frog sketch out on the left. The
    // player has noticed the toolbar's hint: on a slow machine the strokes outlast the new
    // game's nudge, whose veil would hide the sketch.
    {.screenSet = "TOADCLOSE",
     .backdropPixel = {100, 100},
     .backdropPath = "data/Art/levels/toadclose.jpg",
     .clicks = {{901, 346}, {921, 92}},
     .awaitedLog = "SceneGraph: CLOSE",
     .pixel = {123, 346},
     .picturePath = "data/Art/levels/toad_frog_sketch.png",
     .closeClick = {0, 0},
     .helpButton = false,
     .closeUp = false,
     .drags = {EllipseRound(495, 354, 225, 285), EllipseRound(495, 354, 225, 285), EllipseRound(495, 354, 225, 285)},
     .prepareStorage = WriteHintNoticedProfile},
    // The pop-up book's spot opens the book; after its opening clip a click on the sky disc
    // turns it: its square picture leaves a point near its top right corner and returns.
    {"U1POPUP", {100, 100}, "data/Art/levels/u1popup.jpg", {{512, 384}}, "Vignette Loaded Into VRAM: U1Popup",
     {770, 57}, "data/Art/Chapter1/DozidazisRoom/Popup/Sky_disc.png", {0, 0}, false, false, {}, {0, 0}, nullptr, false,
     {0, 0}, {}, {-1, -1}, {-1, -1}, {290, 250}},
    // The journal (470 x 420, its corner at (277, 90)): the right button at (692, 331)
    // turns from the first page's text to the second's; a click beside it closes it. The
    // journal is a pale sheet in a rim of its picture's colour, 2 wide: the pixel is the rim.
    {"UNDERGROUND1B", {100, 100}, "data/Art/levels/underground1b.jpg", {{512, 230}},
     "Vignette Loaded Into VRAM: FrankJournal", {278, 200}, "data/ART/Chapter1/DozidazisRoom/Vignette/Journal/Journal.png",
     {100, 600}, false, true, {}, {0, 0}, nullptr, false, {0, 0}, {}, {-1, -1}, {-1, -1}, {-1, -1}, {692, 331}, {358, 149},
     {658, 290}},
    // The foyer wall's sketches (460 x 520, its corner at (282, 40)), opened by its spot.
    {"TOWERFOYERWALL", {100, 100}, "data/Art/levels/towerfoyerwall.jpg", {{307, 422}},
     "Vignette Loaded Into VRAM: TFSketches", {382, 490}, "data/ART/Chapter1/Foyer_Wall/Vignette/Sketches/Bkg.png",
     {100, 600}, false},
    // The chalkboard opens on its first scene's board, the balloon piece waiting in the
    // bubble's first holder.
    {"CHALKBOARD", {100, 100}, "data/Art/levels/chalkboard.jpg", {{307, 384}}, "Vignette Loaded Into VRAM: Chalkboard",
     {300, 600}, "data/Art/Chapter2/Chalkboard_World/Scene1/BKG.png", {0, 0}, false, false, {}, {0, 0}, nullptr, false,
     {0, 0}, {}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {0, 0}, {0, 0}, {106, 106}, "data/Art/Chapter2/Chalkboard_World/Scene1/balloonPiece.png"},
    // The kite (620 x 500, its corner at (192, 100)) from its spot in the boy's room; a click
    // outside its circle closes it.
    {"LIBRARYBOY", {100, 700}, "data/Art/levels/libraryboy.jpg", {{512, 346}}, "Vignette Loaded Into VRAM: Kite",
     {692, 520}, "data/Art/Chapter2/Library_boy/Vignette/Kite/BKG.png", {40, 60}, false},
    // The autumn book (700 x 520, its corner at (162, 120)) from the first book spot.
    {"CHILDRENSROOM", {100, 500}, "data/Art/levels/childrensroom.jpg", {{205, 115}},
     "Vignette Loaded Into VRAM: CRFallBook", {762, 520}, "data/Art/Chapter2/Childrens_Room/CRFallBook/BKG.png", {40, 60},
     false},
    // The frog pond opens full screen with a new game's frog on pad 0 (centred on (675, 98)).
    {"FROGS", {100, 100}, "data/Art/levels/frogs.jpg", {{512, 384}}, "Vignette Loaded Into VRAM: Frogs", {675, 100},
     "data/ART/Chapter3/Frogs/FrogVignette/Frog1.png", {0, 0}, false, false},
    // The sundial (620 x 540, its corner at (200, 100)) opens dark on its spot, its gauge
    // still hidden (it runs once both pieces are in); a click beside it closes it.
    {"WINDMILLCITY", {100, 100}, "data/Art/levels/windmillcity.jpg", {{512, 384}}, "Vignette Loaded Into VRAM: WCSundial",
     {250, 600}, "data/ART/Chapter2/Windmill_City_Ptg/Vignettes/Sun_Dial_Vignette/Bkg_Dark.png", {950, 100}, false},
    // The boat (a disc of 460, centred on (512, 380)) opens on its spot; a click beside it
    // closes it.
    {"ENCHANTEDFOREST", {100, 100}, "data/Art/levels/enchantedforest.jpg", {{512, 384}}, "Vignette Loaded Into VRAM: EFBoat",
     {512, 250}, "data/ART/Chapter2/Enchanted_Forest/Vignette/BKG.png", {950, 100}, false},
    // The cello jigsaw: the pixel is the middle of the sixth paper piece at its start place.
    {"THEATERALLEY", {100, 100}, "data/Art/levels/theateralley.jpg", {{512, 384}},
     "Vignette Loaded Into VRAM: CelloPuzzle", {525, 290}, "data/ART/Chapter3/Theatre_Alley/Vignette/6.png", {100, 300}},
    // The blue child statue (500 x 440, its corner at (50, 280)): its clef, given first,
    // is taken from the bar and put on the note (the spot at (344, 496)); the hand, shown
    // closed, fades in once the note has lit up.
    {.screenSet = "VIOLINDOOR",
     .backdropPixel = {950, 600},
     .backdropPath = "data/Art/levels/violindoor.jpg",
     .clicks = {{164, 115}, {205, 461}},
     .awaitedLog = "Vignette Loaded Into VRAM: BlueChild",
     .pixel = {300, 650},
     .picturePath = "data/ART/Chapter3/Violin_Door/vignette/blue_bkg.png",
     .closeClick = {800, 200},
     .fromBar = {425, 722},
     .useAt = {344, 496},
     .usedPixel = {190, 470},
     .usedPath = "data/ART/Chapter3/Violin_Door/vignette/blue_hand_close.png"},
    // The scroll game (906 x 768, its corner at (59, 0)) from its spot in the basement; the
    // pixel is a plain part of the scroll in the gap beside the crows' window, and a click
    // lower in that gap closes it.
    {"LIBRARYBASEMENT", {1000, 600}, "data/Art/levels/librarybasement.jpg", {{512, 346}},
     "Vignette Loaded Into VRAM: LBScrolls", {499, 200}, "data/ART/Chapter2/Book_Bridge/Scroll_Vignette/BKG.png",
     {505, 600}, true},
    // The library's pop-up book: the switch on the left makes it ready, the spot opens it;
    // after the phoenix and the clip the weather wheel has grown in (its right rim, clear
    // of the doors over its centre).
    {"LIBRARYPOPUPBOOK", {100, 100}, "data/Art/levels/librarypopupbook.jpg", {{154, 384}, {512, 384}},
     "Vignette Loaded Into VRAM: LBPopup", {676, 259}, "data/ART/Chapter2/Pop_up_Book/Wheel.png", {0, 0}, false, false},
    // The shipwreck chest (460 x 400, centred on (512, 380)) from its spot; a click off its
    // shape closes it.
    {"SHIPWRECK", {950, 100}, "data/Art/levels/shipwreck.jpg", {{717, 422}}, "Vignette Loaded Into VRAM: SIChest",
     {582, 430}, "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/Chest/BKG.png", {100, 100}, false},
    // The candle solution sketch (a disc of 600 centred on (312, 450)) from its spot on the
    // desk's long view; the pixel is its background above the sheet.
    {"LIBRARIANDESKLONGSHOT", {100, 100}, "data/Art/levels/librariandesklongshot.jpg", {{307, 422}},
     "Vignette Loaded Into VRAM: LCandleSolution", {312, 190},
     "data/ART/Chapter2/Library_Desk/DESK/vignettes/puzzle_solution/BG.png", {900, 100}, false},
    // The desk note (560 wide, centred on (662, 450)) from its own spot there: a pale
    // sheet drawn in its picture's top 456 rows, in a thin rim of the picture's colour under
    // a ring of light that flickers between alpha 0.1 and 0.8; the pixel is the sheet below
    // the writing, inside the ring.
    {.screenSet = "LIBRARIANDESKLONGSHOT",
     .backdropPixel = {100, 100},
     .backdropPath = "data/Art/levels/librariandesklongshot.jpg",
     .clicks = {{717, 422}},
     .awaitedLog = "Vignette Loaded Into VRAM: LDeskNote",
     .pixel = {662, 540},
     .picturePath = "data/ART/Chapter2/Library_Desk/DESK/vignettes/note vignette/BKG.png",
     .closeClick = {950, 100},
     .onSheet = true},
    // The cart drawer (the cabinet, 480 x 400, its corner at (316, 273)) from its spot; the
    // pixel is the cabinet between the pieces and the lights.
    {"DOLLMAKER_EXT", {100, 100}, "data/Art/levels/dollmaker_ext.jpg", {{512, 384}},
     "Vignette Loaded Into VRAM: TheaterCartDrawerVignette", {566, 513},
     "data/ART/Chapter3/DollMaker_Ext/Vignette/TheaterCartDrawer/Cabinet_BKG.png", {950, 100}, false},
    // The sundial played through: both pieces from their givers (toolbar slots 0 and 1),
    // the dial opened, the eye disc taken, piece 2 then piece 1 placed from the toolbar; the
    // rings come up, and ring 0 (centred on (486, 355), 140 degrees round at the start)
    // dragged back upright snaps, its label at (428, 297).
    {"WINDMILLCITY", {100, 100}, "data/Art/levels/windmillcity.jpg", {{307, 614}, {717, 614}, {512, 384}},
     "Vignette Loaded Into VRAM: WCSundial", {250, 600},
     "data/ART/Chapter2/Windmill_City_Ptg/Vignettes/Sun_Dial_Vignette/Bkg_Dark.png", {950, 100}, false, true,
     {RingArc(486, 355, 40, -90, -230)}, {0, 0}, nullptr, false, {0, 0}, {}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
     {0, 0}, {0, 0}, {-1, -1}, nullptr,
     {{{564, 476}, 800},
      {{600, 765}, 800, true},
      {{471, 721}, 300},
      {{582, 473}, 500},
      {{600, 765}, 800, true},
      {{415, 721}, 300},
      {{502, 232}, 2500}},
     {428, 297}, "data/ART/Chapter2/Windmill_City_Ptg/Vignettes/Sun_Dial_Vignette/Ring0.png"},
    // The beacon gate (a disc of 560 centred on (450, 400)): the pixel is on its right leaf,
    // shown through the gate's own shape; a click beside it closes it.
    {"BEACON2BOTTOM", {100, 100}, "data/Art/levels/beacon2bottom.jpg", {{512, 384}}, "Vignette Loaded Into VRAM: BeaconGate",
     {550, 400}, "data/ART/Chapter3/Beacon2/Bottom/vignettes/AMB_Right_metal_gate.png", {950, 100}, false},
    // The hoop net (a disc of 400 centred on (300, 420)): the pixel is its background, left
    // of the net.
    {"LIBRARYBOTTOM", {100, 100}, "data/Art/levels/librarybottom.jpg", {{512, 384}}, "Vignette Loaded Into VRAM: LNet",
     {180, 420}, "data/ART/Chapter2/Library_Main_Floor/vignette/net/BKG.png", {950, 100}, false},
    // The hanging sign (its inside the opaque shape of a 560 x 420 picture centred on
    // (550, 350)) opens on its spot in the beast's alley; a click beside it closes it.
    {"ARTALLEYBEAST", {100, 100}, "data/Art/levels/artalleybeast.jpg", {{256, 154}}, "Vignette Loaded Into VRAM: Sign",
     {550, 450}, "data/ART/Chapter2/Studio_exterior/Vignette/BKG.png", {950, 100}, false},
    // The pop-up book one decal short: a saved game with the statue raised and three decals
    // on the floor. The switch makes the book ready, the giver hands out the winter decal
    // and the spot opens the book; once the wheel shows, the decal is taken from the bar and
    // dropped on the flake button's slot (centred on (489, 511)). The floor code completes,
    // the buttons slide apart and the book goes down to the spiral stair, whose backdrop
    // shows.
    {.screenSet = "LIBRARYPOPUPBOOK",
     .backdropPixel = {100, 100},
     .backdropPath = "data/Art/levels/librarypopupbook.jpg",
     .clicks = {{154, 384}, {921, 614}, {512, 384}},
     .awaitedLog = "Vignette Loaded Into VRAM: LBPopup",
     .pixel = {676, 259},
     .picturePath = "data/ART/Chapter2/Pop_up_Book/Wheel.png",
     .closeClick = {0, 0},
     .closeUp = false,
     .fromBar = {425, 722},
     .useAt = {489, 511},
     .usedPixel = {100, 100},
     .usedPath = "data/Art/levels/librarybasementstairs.jpg",
     .prepareStorage = WritePopupBookOneDecalShortProfile},
    // The attic: the sketch from its giver, then the attic's full-screen scene from its
    // spot; the sketch taken from the bar and put on the floor plays the lamp's clip, after
    // which the lamp's glow (an ellipse from (59, 9), 792 x 208) shows right of the lamp.
    {.screenSet = "CRATTIC",
     .backdropPixel = {100, 100},
     .backdropPath = "data/Art/levels/crattic.jpg",
     .clicks = {{870, 614}, {512, 384}},
     .awaitedLog = "Vignette Loaded Into VRAM: CRAttic",
     .pixel = {950, 250},
     .picturePath = "data/ART/Chapter2/Childrens_Room/CRAttic/BKG.png",
     .closeClick = {0, 0},
     .closeUp = false,
     .fromBar = {425, 722},
     .useAt = {800, 200},
     .usedPixel = {780, 113},
     .usedPath = "data/ART/Chapter2/Childrens_Room/CRAttic/LampLight.png"},
    // The cello jigsaw one move from solved (a saved profile; the board's corner at
    // (240, 0)): the first piece shows at its start (587, 350), a quarter turn off; a click
    // on its border turns it upright, a drag by its middle lays it on its place (490, 174),
    // and the gold sparkle ring (added light) comes up over the stone cello.
    {.screenSet = "THEATERALLEY",
     .backdropPixel = {100, 100},
     .backdropPath = "data/Art/levels/theateralley.jpg",
     .clicks = {{512, 384}},
     .awaitedLog = "Vignette Loaded Into VRAM: CelloPuzzle",
     .pixel = {587, 350},
     .picturePath = "data/ART/Chapter3/Theatre_Alley/Vignette/1.png",
     .closeClick = {100, 300},
     .helpButton = true,
     .drags = {Line({587, 350}, {490, 174})},
     .steps = {{{587, 392}, 800}},
     .prepareStorage = WriteCelloOneMoveLeftProfile,
     .burstFrom = {470, 120},
     .burstTo = {730, 380},
     .burstTint = {255, 204, 25},
     .burstOverPath = "data/ART/Chapter3/Theatre_Alley/Vignette/cello.png"},
};

// Which points of the box, every third pixel, show something other than the colour.
std::vector<bool> MarksIn(Display* display, Point from, Point to, const placeholder_art::TPixel& c) {
  std::vector<bool> marks;
  for (int y = from.y; y <= to.y; y += 3)
    for (int x = from.x; x <= to.x; x += 3) marks.push_back(!Near(RootPixel(display, x, y), c.r, c.g, c.b, 16));
  return marks;
}

// One test per row, named after its screen set (a second row of the same screen set gets
// "_2", and so on), so that the rows run side by side and a failure names its screen set:
// --gtest_filter='*/SHIPWRECK*' runs that screen set's rows only.
class ContentProgram : public ::testing::TestWithParam<size_t> {};

std::string RowName(const ::testing::TestParamInfo<size_t>& info) {
  int same = 0;
  for (size_t i = 0; i <= info.param; ++i)
    if (std::string(kRows[i].screenSet) == kRows[info.param].screenSet) ++same;
  return kRows[info.param].screenSet + (same > 1 ? "_" + std::to_string(same) : std::string());
}

TEST_P(ContentProgram, OpensItsCloseUpAndClosesIt) {
  const ContentRow& row = kRows[GetParam()];
  LaunchedProgram program;
  if (row.prepareStorage != nullptr) row.prepareStorage(StorageFolder(program.home.path()));
  ASSERT_NO_FATAL_FAILURE(program.Launch(row.screenSet));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  FakePointer& pointer = program.pointer;
  const std::string home = program.home.path();
  // The row's item taken from the bar and used (the pointer rests at the foot of the
  // screen until the bar has slid up); then, within waitMs, usedPixel shows usedPath.
  const auto useItemFromBar = [&](int waitMs) {
    const placeholder_art::TPixel used = placeholder_art::ColourFromPath(row.usedPath);
    EXPECT_FALSE(Shows(display, row.usedPixel, used)) << "not before the item is used";
    pointer.MoveTo(display, row.fromBar.x, 760);
    Settle(1500, 10);
    pointer.Click(display, row.fromBar.x, row.fromBar.y);
    pointer.Click(display, row.useAt.x, row.useAt.y);
    EXPECT_TRUE(WaitUntilTrue(waitMs, [&] { return Shows(display, row.usedPixel, used); })) << row.usedPath;
  };

  const placeholder_art::TPixel backdrop = placeholder_art::ColourFromPath(row.backdropPath);
  ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Shows(display, row.backdropPixel, backdrop); }))
      << ReadWholeFile(program.process.stderrPath);
  EXPECT_TRUE(WaitForLog(home, row.awaitedLog, 5000));
  pointer.MoveTo(display, 512, 300);
  Settle(600, 5);  // the screen's opening fade
  const placeholder_art::TPixel picture = placeholder_art::ColourFromPath(row.picturePath);
  // The sheet the text is written on: the picture's colour, or the pale tint of a sheet
  // drawn for dark handwriting.
  placeholder_art::TPixel sheet = picture;
  const auto line = layout_test::ManifestPictures().find(placeholder_art::NormalisedPath(row.picturePath));
  if (line != layout_test::ManifestPictures().end())
    sheet = placeholder_art::PixelAt(line->second, "", picture, line->second.width / 2, line->second.height / 2);
  const placeholder_art::TPixel shown = row.onSheet ? sheet : picture;
  if (!row.closeUp) {
    EXPECT_FALSE(Shows(display, row.pixel, shown)) << "nothing shows before the clicks";
  }
  if (row.onString.x >= 0) {
    auto drawnNear = [&](Point at) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (!Shows(display, {at.x + dx, at.y + dy}, backdrop)) return true;
      return false;
    };
    EXPECT_TRUE(WaitUntilTrue(2000, [&] { return drawnNear(row.onString); })) << "the string on its line";
    EXPECT_TRUE(Shows(display, row.offString, backdrop)) << "nothing beside the string";
  }
  for (const Point& click : row.clicks) pointer.Click(display, click.x, click.y);
  // A level's own strokes: each begins after some frames with the pointer on its first point.
  if (!row.closeUp) {
    for (const auto& drag : row.drags) {
      pointer.MoveTo(display, drag.front().first, drag.front().second);
      Settle(300, 3);
      DragThrough(pointer, display, drag);
    }
  }

  EXPECT_TRUE(WaitUntilTrue(8000, [&] { return Shows(display, row.pixel, shown); })) << "the close-up's picture";
  if (row.alsoPath != nullptr) {
    const placeholder_art::TPixel also = placeholder_art::ColourFromPath(row.alsoPath);
    EXPECT_TRUE(WaitUntilTrue(3000, [&] { return Shows(display, row.alsoPixel, also); })) << row.alsoPath;
  }
  if (row.turnPress.x >= 0) {
    bool turned = false;
    for (int attempt = 0; attempt < 8 && !turned; ++attempt) {
      pointer.Click(display, row.turnPress.x, row.turnPress.y);
      turned = WaitUntilTrue(1500, [&] { return !Shows(display, row.pixel, shown); });
    }
    EXPECT_TRUE(turned) << "the disc turns away from the point";
    EXPECT_TRUE(WaitUntilTrue(8000, [&] { return Shows(display, row.pixel, shown); })) << "and comes back";
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT")) {
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    program.Stop(10000);
    return;
  }
  if (row.persistent) {
    EXPECT_TRUE(Shows(display, row.backdropPixel, backdrop)) << "no veil over the scene";
    const Rgb before0 = RootPixel(display, row.swapped[0].x, row.swapped[0].y);
    const Rgb before1 = RootPixel(display, row.swapped[1].x, row.swapped[1].y);
    EXPECT_FALSE(Near(before0, before1.r, before1.g, before1.b, 16)) << "two different pieces";
    pointer.Click(display, row.press.x, row.press.y);
    EXPECT_TRUE(WaitUntilTrue(4000, [&] {
      return Near(RootPixel(display, row.swapped[0].x, row.swapped[0].y), before1.r, before1.g, before1.b, 16) &&
             Near(RootPixel(display, row.swapped[1].x, row.swapped[1].y), before0.r, before0.g, before0.b, 16);
    })) << "the pieces traded places";
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT")) {
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    program.Stop(10000);
    return;
  }
  if (!row.closeUp) {
    // What the item sets off may end in a change of screen set, loaded and faded in.
    if (row.usedPath != nullptr) useItemFromBar(20000);
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT")) {
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    program.Stop(10000);
    return;
  }
  // The veil leaves a quarter of the backdrop once the fade in is over (a loaded machine
  // may show the picture's colour a few frames before).
  EXPECT_TRUE(WaitUntilTrue(2000, [&] { return Shows(display, row.backdropPixel, backdrop, 0.25f); }));
  // The help button, a disc at the top right, only with a skip gauge.
  const placeholder_art::TPixel help = placeholder_art::ColourFromPath("data/Art/UI/PuzzleHelp/Button.png");
  if (row.helpButton) {
    EXPECT_TRUE(WaitUntilTrue(2000, [&] { return Shows(display, {1000, 22}, help); }));
  }
  if (const char* shot = std::getenv("CONTENT_SCREENSHOT")) {
    const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  if (row.usedPath != nullptr) useItemFromBar(8000);
  if (row.turn.x >= 0) {
    // The marks are what differs from the sheet the text is written on.
    const std::vector<bool> before = MarksIn(display, row.boxFrom, row.boxTo, sheet);
    EXPECT_NE(std::count(before.begin(), before.end(), true), 0) << "the first text shows";
    pointer.Click(display, row.turn.x, row.turn.y);
    EXPECT_TRUE(WaitUntilTrue(3000, [&] {
      const std::vector<bool> after = MarksIn(display, row.boxFrom, row.boxTo, sheet);
      return after != before && std::count(after.begin(), after.end(), true) != 0;
    })) << "the next text replaced it";
    EXPECT_TRUE(Shows(display, row.pixel, shown)) << "still open";
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT_TURNED")) {
      usleep(500000);
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
  for (const ProgramStep& step : row.steps) {
    if (step.moveOnly)
      pointer.MoveTo(display, step.at.x, step.at.y);
    else
      pointer.Click(display, step.at.x, step.at.y);
    Settle(step.waitMs, 3);
  }
  if (row.burstTint.r >= 0) {
    const placeholder_art::TPixel under = placeholder_art::ColourFromPath(row.burstOverPath);
    const Rgb lit{std::min(255, under.r + row.burstTint.r), std::min(255, under.g + row.burstTint.g),
                  std::min(255, under.b + row.burstTint.b)};
    auto burstShows = [&] { return ShowsInBox(display, row.burstFrom, row.burstTo, lit); };
    EXPECT_FALSE(burstShows()) << "no burst before the puzzle is done";
    for (const auto& drag : row.drags) DragThrough(pointer, display, drag);
    EXPECT_TRUE(WaitUntilTrue(5000, burstShows)) << "the burst once it is done";
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT_TURNED")) {
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  } else if (row.markPath != nullptr) {
    const placeholder_art::TPixel mark = placeholder_art::ColourFromPath(row.markPath);
    EXPECT_FALSE(Shows(display, row.markPixel, mark, 1.0f / 3.0f)) << "the mark is elsewhere before the drags";
    for (const auto& drag : row.drags) DragThrough(pointer, display, drag);
    EXPECT_TRUE(WaitUntilTrue(3000, [&] { return Shows(display, row.markPixel, mark, 1.0f / 3.0f); }))
        << "the mark upright after the drags";
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT_TURNED")) {
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    EXPECT_TRUE(Shows(display, row.pixel, shown)) << "still open";
  } else if (!row.drags.empty()) {
    const placeholder_art::TPixel moved = placeholder_art::ColourFromPath(row.movedPath);
    EXPECT_TRUE(Shows(display, row.movedPixel, moved)) << "before the drags";
    for (const auto& drag : row.drags) DragThrough(pointer, display, drag);
    EXPECT_TRUE(WaitUntilTrue(6000, [&] {
      return !Shows(display, row.movedPixel, moved) && Shows(display, row.pixel, shown);
    })) << "moved away while the close-up shows";
    EXPECT_TRUE(WaitUntilTrue(6000, [&] { return Shows(display, row.backdropPixel, backdrop); })) << "closes by itself";
  }
  pointer.Click(display, row.closeClick.x, row.closeClick.y);
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return Shows(display, row.backdropPixel, backdrop); })) << "closed again";
  EXPECT_FALSE(Shows(display, row.pixel, shown));
  if (const char* shot = std::getenv("CONTENT_SCREENSHOT_CLOSED")) {
    usleep(800000);  // the opener's answer (a tip) comes up
    const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  program.Stop(10000);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContentProgram, ::testing::Range(size_t{0}, std::size(kRows)), RowName);

}  // namespace
