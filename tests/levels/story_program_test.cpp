// The program on the sample, launched straight into a level's screen set, with a real
// pointer on an X server of the test's own: each row presses, drags and clicks as a player
// would and reads what the level then shows back from the display. The library basement's
// lever asks the level for the bridge's build video, and once that clip has played the
// floating loop shows where the level places it; the sun and moon door shows its dials and
// takes a drag of its sun, then disc 0, taken from the sample's pile, into its slot; the
// gardener's closed window shows its shutters; the theater cart's sun is traced, the
// curtain falls, the dragon stage comes up and takes its head; the tree room takes its
// four books, raises its curtain and drops the acorn for the dial, and its key sketch takes
// a stroke of the charcoal that matches at once; the second beacon's
// red base takes the red powder and its tint; the art alley's brush opens its door;
// the crypt door's explosion leaves the broken door, whose ram's head is taken and whose
// passage leads into the crypt; the smoke beast's clip leaves the alley's sign and torch in
// sight, and once the beast has gone the alley's exits lead to the theatre alley and back,
// and to the crypt; the library alley's passage leads to the kite boy and back, and the
// theater cart's exit to the dollmaker's street and back; Windmill City turns to day and
// takes its bird; the chapter-2 hub fades its turning sky in; the statue base's violinist
// plays.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "../tools/second_beacon_legend.h"
#include "story_start_profile.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace {

struct Colour {
  int r, g, b;
};

Colour Placeholder(const char* path) {
  const placeholder_art::TPixel c = placeholder_art::ColourFromPath(path);
  return {c.r, c.g, c.b};
}

// The sample's clips are one colour each (scripts/make-sample-cutscenes.sh).
constexpr Colour kLoop{0x2f, 0x8f, 0xd0};
constexpr Colour kBuild{0xa0, 0x5a, 0x28};
constexpr Colour kExplosion{0xd0, 0x80, 0x30};
constexpr Colour kViolinPlays{0x3a, 0x7a, 0x5a};
// The smoke beast's lingering clip is clear but for an oval of this colour over the beast.
constexpr Colour kBeastLingers{0x3a, 0x30, 0x50};
// The panels of the sample's door (tools/make_sample_images.cpp draws it).
constexpr Colour kDoorPanel{140, 92, 46};

// One move of the pointer: a click, a drag of the left button along an arc about a centre
// (degrees clockwise on the screen, starting at `from`), a rest of the pointer at a point
// (`radius` milliseconds long), e.g. at the bottom edge, where the toolbar comes up, a
// straight drag from the point to (toX, toY), or a rest of the pointer at a point until the
// program shows its sign that it is ready for the next move: the colour `awaited` at
// (awaitX, awaitY), within `radius` milliseconds (a failure named `awaitedWhat`).
enum MoveKind { kClick, kDrag, kRest, kLine, kAwait };
struct Move {
  MoveKind kind;
  int x, y;  // the click, the arc's centre, the resting point or the line's start
  float radius = 0, from = 0, sweep = 0;
  int toX = 0, toY = 0;
  Colour awaited = {0, 0, 0};
  int awaitX = 0, awaitY = 0;
  const char* awaitedWhat = nullptr;
};

struct Sight {
  int x, y;
  Colour colour;
  int withinMs;
  bool shows;  // false: must not show
  const char* what;
  bool comesWithTheMoves = false;  // not there before the moves
  // A clip the level plays once, or a picture shown only for a moment: it counts when seen
  // at any time from the first move on, since on a slow program it can be over before the
  // moves' own waits are (those waits stretch with the program's slowness, the clip's
  // length does not).
  bool playedOnce = false;
};

// Looks at the display on a connection of its own while the moves are made, for the sights
// that are a clip played once; a sight seen once stays seen.
class OnceWatcher {
 public:
  explicit OnceWatcher(const std::vector<Sight>& sights) : sights_(sights), seen_(sights.size()) {
    bool any = false;
    for (const Sight& s : sights_) any = any || (s.shows && s.playedOnce);
    // Opened and closed here, used only by the watching thread.
    if (any && (display_ = XOpenDisplay(nullptr)) != nullptr) thread_ = std::thread([this] { Run(); });
  }
  OnceWatcher(const OnceWatcher&) = delete;
  OnceWatcher& operator=(const OnceWatcher&) = delete;
  ~OnceWatcher() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
  }
  bool Seen(size_t i) const { return seen_[i]; }

 private:
  void Run() {
    while (!stop_) {
      for (size_t i = 0; i < sights_.size(); ++i) {
        const Sight& s = sights_[i];
        if (s.shows && s.playedOnce && !seen_[i] && Near(RootPixel(display_, s.x, s.y), s.colour.r, s.colour.g, s.colour.b, 24))
          seen_[i] = true;
      }
      usleep(20000);
    }
  }
  std::vector<Sight> sights_;
  std::vector<std::atomic<bool>> seen_;
  std::atomic<bool> stop_{false};
  Display* display_ = nullptr;
  std::thread thread_;
};

struct StoryRow {
  const char* screenSet;
  Sight ready;  // seen once the screen set is up
  std::vector<Move> moves;
  std::vector<Sight> sights;  // in order, after the moves
  // Named script values of the start profile: the story that another screen set would have
  // moved on.
  std::vector<std::pair<std::string, float>> values = {};
};

// A colour as the tree room shows it: under the box's shadow (an alpha ramp 700 wide at
// (166, 114), 420 high) and the room's darkness (a ramp 256 wide drawn four times over the
// screen), each rising in bands of 8 pixels from clear at the left.
Colour InTreeRoom(Colour c, int x, int y) {
  auto over = [](Colour under, Colour top, float a) {
    return Colour{static_cast<int>(std::lround(under.r * (1 - a) + top.r * a)),
                  static_cast<int>(std::lround(under.g * (1 - a) + top.g * a)),
                  static_cast<int>(std::lround(under.b * (1 - a) + top.b * a))};
  };
  auto ramp = [](int x, int width) {
    const int bands = (width + 7) / 8;
    return std::lround(255.0f * static_cast<float>(x / 8) / static_cast<float>(bands - 1)) / 255.0f;
  };
  if (x >= 166 && x < 866 && y >= 114 && y < 534)
    c = over(c, Placeholder("data/Art/Chapter2/Tree_Room/Box_shadow.png"), ramp(x - 166, 700));
  return over(c, Placeholder("data/Art/Chapter2/Tree_Room/Darkness_25.png"), ramp(x / 4, 256));
}

const char* const kDoorArt = "data/Art/Chapter2/Windmill_City_Ptg/Vignettes/Sun_Moon_Vignette/";
const char* const kGardenerArt = "data/Art/Chapter2/Windmill_City_Ptg/Vignettes/Gardener_Vignette/";

std::vector<StoryRow> Rows() {
  const std::string door = kDoorArt;
  const std::string gardener = kGardenerArt;
  return {
      {"LIBRARYBASEMENT",
       {340, 260, Placeholder("data/Art/levels/librarybasement.jpg"), kFirstPictureMs, true, "the backdrop"},
       // The lever: the sample's item at (0.15, 0.80) of the design screen.
       {{kClick, 154, 614}},
       {{100, 100, kBuild, 3000, true, "the build clip", true, true}, {340, 260, kLoop, 6000, true, "the floating loop", true}}},
      {"SUNMOONDOOR",
       {60, 60, Placeholder((door + "bkg.png").c_str()), kFirstPictureMs, true, "the door"},
       // The broken sun (centred at (436.5, 355)) turned clockwise from -164 degrees to its
       // place; the sample's pile of discs (at (0.06, 0.70) of the screen) gives the three
       // door discs with the small one in the hand, and a click on slot 0 (moon pixel
       // (140, 96), the moon's centre at (511.5, 355.5)) puts it there.
       {{kDrag, 436, 355, 110, 0, 164}, {kClick, 61, 538}, {kClick, 417, 217}},
       {{575, 355, Placeholder((door + "sun_broken.png").c_str()), 3000, true, "the sun's ring"},
        {500, 140, Placeholder((door + "moon.png").c_str()), 1000, true, "the moon"},
        {417, 217, Placeholder((door + "disk0.png").c_str()), 2000, true, "disc 0 in its slot", true}}},
      {"GARDENER",
       {300, 300, Placeholder((gardener + "left_shutter.png").c_str()), kFirstPictureMs, true, "the left shutter"},
       {},
       {{760, 300, Placeholder((gardener + "right_shutter.png").c_str()), 1000, true, "the right shutter"},
        {653, 326, Placeholder((gardener + "Gardener.png").c_str()), 500, false, "no gardener behind them"}}},
      // The theater cart's happy stage: the crayon from the sample's giver (at (0.95, 0.80) of
      // the screen), three strokes round the sun's board (its ring centred at (270, 330)),
      // and three seconds later the curtain (the whole screen) is down; only then the
      // sample's switch (at (0.87, 0.80)) moves the play on to the dragon stage and lifts
      // the curtain (a curtain still on its way down would fall over the dragon stage); the
      // head from its giver (at (0.15, 0.80)) goes onto the dragon's head spot (from
      // (601, 285)).
      {"THEATERCART",
       {600, 740, Placeholder("data/ART/Chapter3/Theater_Cart/Scene1_Kingdom_SUN/BKG.png"), kFirstPictureMs, true,
        "the happy stage's backdrop"},
       {{kClick, 973, 614}, {kDrag, 270, 330, 140, 0, 120}, {kDrag, 270, 330, 140, 120, 120},
        {kDrag, 270, 330, 140, 240, 120},
        {kAwait, 500, 300, 8000, 0, 0, 0, 0, Placeholder("data/Art/levels/tc_curtain.png"), 60, 400, "the curtain down"},
        {kClick, 891, 614}, {kClick, 154, 614},
        {kClick, 661, 355}},
       {{60, 400, Placeholder("data/ART/Chapter3/Theater_Cart/Scene2_Dragon/BKG.png"), 8000, true,
         "the dragon stage's backdrop", true},
        {643, 301, Placeholder("data/ART/Chapter3/Theater_Cart/Scene2_Dragon/Head.png"), 3000, true,
         "the dragon's head on", true}}},
      // The tree room: the sample's piles at the left edge give the four season books into
      // the hand, each goes onto its shelf spot, and the curtain rolls up; then the food
      // dial's arrow (about (786, 324), pointing up-left at -120 degrees) is turned to 0
      // and the acorn drops into its window (349, 150 down) at (349, 163). The pointer
      // starts over the curtain and goes straight onto the first pile, which must still
      // take that click. The book is read left of its glow.
      {"TREEROOM",
       {70, 400, InTreeRoom(Placeholder("data/Art/levels/tr_book_giver.png"), 70, 400), kFirstPictureMs, true, "the book piles"},
       {{kRest, 512, 300, 1500}, {kClick, 51, 384}, {kClick, 330, 519}, {kClick, 51, 445}, {kClick, 431, 521},
        {kClick, 51, 507}, {kClick, 545, 522}, {kClick, 51, 568}, {kClick, 611, 520},
        {kRest, 512, 300, 1800},
        {kDrag, 786, 324, 40, -120, 120}},
       {{318, 520, InTreeRoom(Placeholder("data/Art/Chapter2/Tree_Room/1_Spring.png"), 318, 520), 1000, true,
         "the spring book in its spot", true},
        {360, 172, InTreeRoom(Placeholder("data/Art/Chapter2/Tree_Room/acorn.png"), 360, 172), 1500, true,
         "the acorn in its window", true}}},
      // The tree room's key sketch: the charcoal from the sample's giver (at (0.15, 0.80) of
      // the screen, above the room's exit strip) goes into the toolbar; the sheet (516 x 520,
      // centred on (512, 300)) opens from the room's sketch, takes the charcoal from the bar
      // and one straight stroke down its middle, where the sample's hidden template is a bar.
      // The stroke is read back from its canvas and matches at the first try, so the key
      // (a disc 180 x 440 at (424, 73)) fades in over the sheet; a blank canvas would not
      // match before the third try. The key shows in full only for a moment: a third of a
      // second after its fade the close-up's dialog dims the screen (two frames of a slow
      // program, less than the stretched waits that end the stroke), so it is watched from
      // the first move on, like a clip played once.
      {"TREEROOM",
       {70, 400, InTreeRoom(Placeholder("data/Art/levels/tr_book_giver.png"), 70, 400), kFirstPictureMs, true, "the book piles"},
       {{kClick, 154, 614}, {kClick, 485, 410}, {kAwait, 425, 765, 3000, 0, 0, 0, 0, Placeholder("data/Art/inventory/TOOL_TFCharcoal.png"), 425, 722,
         "the charcoal in the toolbar"},
        {kClick, 425, 722},
        {kLine, 512, 95, 0, 0, 0, 512, 505}},
       {{460, 293, Placeholder("data/ART/Chapter2/Tree_Room/Vignettes/KeySketch/big_key.png"), 6000, true,
         "the key over the sheet", true, true}}},
      // The second beacon: the red powder from the sample's giver (top left, into the hand)
      // goes into the red base (reservoir 1 at (316, 183)), whose white picture turns the
      // dye's own red, the red the legend shows.
      {"SECONDBEACONVIGNETTE",
       {990, 620, Colour{second_beacon_legend::kBoard.r, second_beacon_legend::kBoard.g, second_beacon_legend::kBoard.b},
        kFirstPictureMs, true, "the puzzle's grey board"},
       {{kClick, 41, 92}, {kClick, 336, 199}},
       {{330, 205, Colour{255, 0, 0}, 3000, true,
         "the red base", true}}},
      // The art alley: the brush (its bottom-left corner at (120, 495)) pushed to the open
      // side slides the alcove door up to (299, 302.5).
      {"ARTALLEY",
       {400, 570, Placeholder("data/Art/Chapter2/Path_to_Studio/AMB_alcovedoor.png"), kFirstPictureMs, true, "the closed door"},
       {{kDrag, 120, 495, 160, -79, 60}},
       {{299, 302, Placeholder("data/Art/Chapter2/Path_to_Studio/AMB_alcovedoor.png"), 4000, true, "the door opened",
         true},
        {420, 570, Placeholder("data/Art/Chapter2/Path_to_Studio/AMB_alcovedoor.png"), 300, false,
         "no door over the blocks"}}},
      // The crypt exterior: a click on the locked door (the sample's item in the middle)
      // plays the explosion, after which the broken door's backdrop shows; the ram's head
      // below the passage goes into the toolbar (its first slot, with the pointer at the
      // foot of the screen), and the passage leads into the crypt.
      {"CRYPTEXT",
       {100, 100, Placeholder("data/Art/levels/cryptext.jpg"), kFirstPictureMs, true, "the locked door's backdrop"},
       {{kClick, 512, 384},
        {kAwait, 512, 200, 6000, 0, 0, 0, 0, Placeholder("data/Art/levels/crypt_broken.jpg"), 100, 100,
         "the broken door's backdrop"},
        {kClick, 512, 599},
        {kAwait, 425, 765, 3000, 0, 0, 0, 0, Placeholder("data/Art/inventory/TOOL_SDRamHead.png"), 425, 722,
         "the ram's head in the toolbar"},
        {kClick, 512, 422}},
       {{100, 100, kExplosion, 3000, true, "the explosion clip", true, true},
        {300, 200, Placeholder("data/Art/levels/cryptint.jpg"), 8000, true, "the crypt's interior", true}}},
      // The art alley before the second beacon: the smoke beast's clip is clear round the
      // beast, so the hanging sign's spot and the torch's giver show beside it.
      {"ARTALLEYBEAST",
       {60, 200, Placeholder("data/Art/levels/artalleybeast.jpg"), kFirstPictureMs, true, "the alley's backdrop"},
       {},
       {{563, 290, kBeastLingers, 8000, true, "the beast's loop"},
        {224, 154, Placeholder("data/Art/levels/closeup_spot.png"), 1000, true, "the sign's spot beside the beast"},
        {768, 170, Placeholder("data/Art/levels/tool_giver.png"), 1000, true, "the torch's giver beside the beast"}}},
      // Once the second beacon is lit the beast recedes and the alley's two exits open: the
      // left one leads to the theatre alley, whose door leads back, and the right one to the
      // crypt's door.
      {"ARTALLEYBEAST",
       {60, 200, Placeholder("data/Art/levels/artalleybeast.jpg"), kFirstPictureMs, true, "the alley's backdrop"},
       {{kAwait, 512, 200, 8000, 0, 0, 0, 0, Placeholder("data/Art/levels/alley_exit.png"), 40, 346, "the left exit"},
        {kClick, 82, 346},
        {kAwait, 512, 200, 8000, 0, 0, 0, 0, kDoorPanel, 60, 450,
         "the theatre alley's door back"},
        {kClick, 82, 507},
        {kAwait, 512, 200, 8000, 0, 0, 0, 0, Placeholder("data/Art/levels/alley_exit.png"), 984, 346, "the right exit"},
        {kClick, 942, 346}},
       {{300, 300, Placeholder("data/Art/levels/cryptext.jpg"), 8000, true, "the crypt's door", true}},
       {{"G_Beacon2Done", 1.0f}}},
      // The library alley's passage leads to the kite boy, whose door leads back.
      {"LIBRARYALLEY",
       {300, 300, Placeholder("data/Art/levels/libraryalley.jpg"), kFirstPictureMs, true, "the alley's backdrop"},
       {{kClick, 870, 346},
        {kAwait, 512, 200, 8000, 0, 0, 0, 0, Placeholder("data/Art/levels/libraryboy.jpg"), 700, 200, "the boy's room"},
        {kClick, 51, 507}},
       {{300, 300, Placeholder("data/Art/levels/libraryalley.jpg"), 8000, true, "the alley again"}}},
      // Windmill City: the day switch (the sample's item at the top left) turns the city to
      // day, and the small and middle windmills show their day pictures about their hubs;
      // the bird placed beside it lands on the feeder, after which the scene's own bird
      // shows.
      {"WINDMILLCITY",
       {800, 700, Placeholder("data/Art/levels/windmillcity.jpg"), kFirstPictureMs, true, "the city's backdrop"},
       {{kClick, 51, 92}, {kClick, 154, 92}},
       {{576, 166, Placeholder("data/ART/Chapter2/Windmill_City_Ptg/smallWindmill_Rotate.png"), 3000, true,
         "the small windmill by day", true},
        {586, 453, Placeholder("data/ART/Chapter2/Windmill_City_Ptg/mgWindmillFPO.png"), 3000, true,
         "the middle windmill by day, tilted in 3-D", true},
        {348, 253, Placeholder("data/Art/levels/hummingbird.png"), 8000, true, "the scene's bird on the feeder", true}}},
      // The theater cart's exit at the right edge leads to the dollmaker's street, whose door
      // leads back to the cart.
      {"THEATERCART",
       {600, 740, Placeholder("data/ART/Chapter3/Theater_Cart/Scene1_Kingdom_SUN/BKG.png"), kFirstPictureMs, true,
        "the happy stage's backdrop"},
       {{kClick, 973, 346},
        {kAwait, 512, 200, 8000, 0, 0, 0, 0, Placeholder("data/Art/levels/dollmaker_ext.jpg"), 300, 300,
         "the dollmaker's street"},
        {kClick, 82, 507}},
       {{600, 740, Placeholder("data/ART/Chapter3/Theater_Cart/Scene1_Kingdom_SUN/BKG.png"), 8000, true,
         "the cart again"}}},
      // The chapter-2 hub: the sky behind the scenery's open middle is hidden until the item
      // standing for the video is clicked; then it fades in on its turning plane.
      {"CHAPTER2HUB",
       {20, 300, Placeholder("data/Art/levels/chapter2hub.png"), kFirstPictureMs, true, "the hub's scenery"},
       {{kClick, 512, 384}},
       {{300, 150, Placeholder("data/ART/Chapter2/Chapter2_HUB/Sky.png"), 5000, true, "the sky faded in", true}}},
      // The statue base: once the band's entrance clip is over, the area over the
      // violinist gives it its instrument and its play clip shows.
      {"STATUEBASE",
       {950, 150, Placeholder("data/Art/levels/statuebase.jpg"), kFirstPictureMs, true, "the base's backdrop"},
       {{kRest, 950, 150, 2500}, {kClick, 205, 276}},
       {{160, 200, kViolinPlays, 3000, true, "the violinist's play clip", true, true}}},
  };
}

// The arc in steps of 4 degrees or less.
void Drag(FakePointer& pointer, Display* display, const Move& move) {
  std::vector<std::pair<int, int>> points;
  const int steps = static_cast<int>(std::ceil(std::fabs(move.sweep) / 4.0f));
  for (int i = 0; i <= steps; ++i) {
    const float a = (move.from + move.sweep * static_cast<float>(i) / static_cast<float>(std::max(steps, 1))) *
                    3.14159265f / 180.0f;
    points.emplace_back(static_cast<int>(std::lround(move.x + move.radius * std::cos(a))),
                        static_cast<int>(std::lround(move.y + move.radius * std::sin(a))));
  }
  DragThrough(pointer, display, points);
}

const std::vector<StoryRow>& AllRows() {
  static const std::vector<StoryRow> rows = Rows();
  return rows;
}

// One test per row, named after its screen set (a second row of the same screen set gets
// "_2", and so on), so that the rows run side by side and a failure names its screen set:
// --gtest_filter='*/TREEROOM*' runs that screen set's rows only.
class StoryProgram : public ::testing::TestWithParam<size_t> {};

std::string RowName(const ::testing::TestParamInfo<size_t>& info) {
  int same = 0;
  for (size_t i = 0; i <= info.param; ++i)
    if (std::string(AllRows()[i].screenSet) == AllRows()[info.param].screenSet) ++same;
  return AllRows()[info.param].screenSet + (same > 1 ? "_" + std::to_string(same) : std::string());
}

TEST_P(StoryProgram, PlaysItsFirstMovesInTheRealProgram) {
  const StoryRow& row = AllRows()[GetParam()];
  LaunchedProgram program;
  WriteStoryStartProfile(StorageFolder(program.home.path()), row.values);
  ASSERT_NO_FATAL_FAILURE(program.Launch(row.screenSet));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  auto shows = [display](const Sight& s) { return Near(RootPixel(display, s.x, s.y), s.colour.r, s.colour.g, s.colour.b, 24); };
  ASSERT_TRUE(WaitUntilTrue(row.ready.withinMs, [&] { return shows(row.ready); }))
      << row.ready.what << "\n" << ReadWholeFile(program.process.stderrPath);
  for (const Sight& sight : row.sights)
    if (sight.comesWithTheMoves) {
      EXPECT_FALSE(shows(sight)) << sight.what << " before the moves";
    }
  program.pointer.MoveTo(display, 512, 300);
  Settle(600, 5);  // the screen's opening fade
  OnceWatcher watcher(row.sights);
  for (const Move& move : row.moves) {
    switch (move.kind) {
      case kDrag:
        Drag(program.pointer, display, move);
        break;
      case kClick:
        program.pointer.Click(display, move.x, move.y);
        Settle(300, 3);
        break;
      case kRest:
        program.pointer.MoveTo(display, move.x, move.y);
        Settle(static_cast<int>(move.radius), 3);
        break;
      case kAwait: {
        program.pointer.MoveTo(display, move.x, move.y);
        const Colour c = move.awaited;
        EXPECT_TRUE(WaitUntilTrue(static_cast<int>(move.radius), [&] {
          return Near(RootPixel(display, move.awaitX, move.awaitY), c.r, c.g, c.b, 24);
        })) << move.awaitedWhat;
        break;
      }
      case kLine: {
        // Steps of at most 20 pixels.
        const int steps = std::max(1, static_cast<int>(std::hypot(move.toX - move.x, move.toY - move.y) / 20.0));
        std::vector<std::pair<int, int>> points;
        for (int i = 0; i <= steps; ++i)
          points.emplace_back(move.x + (move.toX - move.x) * i / steps, move.y + (move.toY - move.y) * i / steps);
        DragThrough(program.pointer, display, points);
        break;
      }
    }
  }
  for (size_t i = 0; i < row.sights.size(); ++i) {
    const Sight& sight = row.sights[i];
    if (sight.shows) {
      EXPECT_TRUE(WaitUntilTrue(sight.withinMs, [&] { return (sight.playedOnce && watcher.Seen(i)) || shows(sight); }))
          << sight.what << [&] {
        std::string all;
        for (const std::string& m : LogMessages(program.home.path())) all += m + "\n";
        return all;
      }();
    } else {
      Settle(sight.withinMs, 3);
      EXPECT_FALSE(shows(sight)) << sight.what;
    }
  }
  if (const char* folder = std::getenv("STORY_SCREENSHOTS")) {
    const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " +
                                folder + "/" + row.screenSet + ".png";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  program.Stop(10000);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoryProgram, ::testing::Range(size_t{0}, AllRows().size()), RowName);

}  // namespace
