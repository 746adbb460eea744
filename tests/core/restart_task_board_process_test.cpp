// The toolbar's task board across a restart of the program, played as a new player on
// the sample: the title, Play, a typed name, the intro and the study; the board shows the
// study's task and each click on it flips to the next hint and back. After the program is
// ended and started again, Play resumes the saved game, and the board shows the same task
// and hands out the hints the saved list holds, as they were before the restart. Once the
// task is done the board shows the sample's mark of it, across a restart too.
//
// What the board shows is read back from the display: the task's text in its pale colour,
// a hint's text in white, each compared as a picture of the board's slate. A face is read
// once the program says it has fully appeared: the board takes the mouse again only then
// (a hint typed out to its last letter, the task faded in), and shows it by lighting the
// hint button's portrait when the pointer comes onto it. A picture that merely stopped
// changing for a while is no such sign: on a busy machine the display can stand still for
// more than a second while the program goes on typing, and a hint read then is cut short.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_test.h"
#include "study_program.h"

namespace {

// The title picture's placeholder blue.
bool TitleShown(Display* display) { return Near(RootPixel(display, 500, 250), 86, 114, 239, 12); }
// The study's plain teal corner.
bool StudyShown(Display* display) { return Near(RootPixel(display, 100, 75), 20, 90, 110, 16); }
// The gold rim along the top of the toolbar's panel.
bool ToolbarShows(Display* display) { return Near(RootPixel(display, 700, 677), 217, 173, 64, 40); }

// The board's slate, one flag a pixel: whether it is text of the kind asked for.
struct Slate {
  std::vector<bool> text;
  int Count() const { return static_cast<int>(std::count(text.begin(), text.end(), true)); }
};
constexpr int kLeft = 15, kTop = 641 + 44, kWidth = 250, kHeight = 76;

Slate ReadSlate(Display* display, bool white) {
  Slate slate;
  XImage* image = XGetImage(display, DefaultRootWindow(display), kLeft, kTop, kWidth, kHeight, AllPlanes, ZPixmap);
  if (image == nullptr) return slate;
  for (int row = 0; row < kHeight; ++row)
    for (int column = 0; column < kWidth; ++column) {
      const unsigned long p = XGetPixel(image, column, row);
      const int r = static_cast<int>((p >> 16) & 255), g = static_cast<int>((p >> 8) & 255),
                b = static_cast<int>(p & 255);
      // White: the hint. Pale (blue high): any text, the objective's pale blue included.
      slate.text.push_back(white ? (r > 235 && g > 235 && b > 235) : b > 170);
    }
  XDestroyImage(image);
  return slate;
}

// The share of text pixels the two pictures do not have in common (0: the same text).
double Difference(const Slate& a, const Slate& b) {
  if (a.text.size() != b.text.size() || a.text.empty()) return 1.0;
  int differ = 0, either = 0;
  for (size_t i = 0; i < a.text.size(); ++i) {
    differ += a.text[i] != b.text[i] ? 1 : 0;
    either += a.text[i] || b.text[i] ? 1 : 0;
  }
  return either == 0 ? 0.0 : static_cast<double>(differ) / either;
}

// The slate once it has stopped changing (the toolbar's fade or the highlight has run out).
Slate SettledSlate(Display* display, bool white) {
  Slate last = ReadSlate(display, white);
  int stable = 0;
  for (int tries = 0; tries < 100 * kProgramSlowdown; ++tries) {
    usleep(250000);
    Slate now = ReadSlate(display, white);
    // Unchanged over a second: a frame or two that the busy machine did not draw is
    // not the end of a fade or of the typewriter.
    stable = Difference(last, now) == 0.0 ? stable + 1 : 0;
    if (stable == 4) return now;
    last = std::move(now);
  }
  return last;
}

// The hint button's portrait lit: the board has taken the pointer's coming onto it. Its
// glow lays a warm yellow over the portrait's blue.
bool PortraitLit(Display* display) { return RootPixel(display, 311, 662).r > 95; }
bool PortraitPlain(Display* display) { return RootPixel(display, 311, 662).r < 90; }

class RestartTaskBoardProcess : public ProgramTest {
 protected:

  // From the start of the program to the title, then Play.
  void StartAndPlay() {
    process = Start(kSample, home.path());
    ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 60000)) << ReadWholeFile(process.stderrPath);
    ASSERT_TRUE(WaitUntilTrue(30000, [&] { return TitleShown(display); })) << "the title is shown";
    Settle(300, 3);
    pointer.Click(display, 512, 629);
  }
  // The toolbar brought up with the pointer at the bottom edge, off the board.
  void BringUpTheToolbar() {
    ASSERT_TRUE(WaitUntilTrue(60000, [&] { return StudyShown(display); })) << "the study";
    pointer.MoveTo(display, 512, 300);
    Settle(600, 3);
    pointer.MoveTo(display, 600, 762);
    ASSERT_TRUE(WaitUntilTrue(5000, [&] { return ToolbarShows(display); })) << "the toolbar comes up";
  }
  // A click on the board, the pointer back off it, and the new face once it has settled.
  Slate Flip(bool toHint) {
    // The board takes a click only while it shows a face to the end (a hint still being
    // typed ignores it) and while the toolbar is fully shown (the pointer's leaving the
    // board starts the toolbar's fade-out, its coming back the fade-in). A click that is
    // taken starts the face's fade-out at once; one that is not leaves the picture as it
    // was, and is made again.
    // The pointer stays on the board until the fade-out shows: the program hit-tests a
    // press where the pointer is when its frame reads the events, so a pointer moved off
    // at once could take the press with it on a slow frame. The picture to compare with
    // is the one under the pointer (the objective's hover colour), once it holds still.
    for (int attempt = 0; attempt < 6; ++attempt) {
      pointer.MoveTo(display, 140, 721);
      WaitUntilTrue(5000, [&] { return ToolbarShows(display); });
      const Slate hovered = SettledSlate(display, false);
      pointer.Click(display, 140, 721);
      const bool taken = WaitUntilTrue(8000 * kProgramSlowdown, [&] { return Difference(ReadSlate(display, false), hovered) > 0.05; });
      pointer.MoveTo(display, 600, 762);
      if (taken) break;
    }
    return Face(toHint, 15000);
  }
  // The face the board turns to, once it has fully appeared: a hint's white text, or text
  // without white (the task's pale blue). Between two faces the board may show no text at
  // all for a while, which is no face yet. With the pointer off the board, the face is
  // told by its colour; then the pointer comes onto the board, and the portrait lights up
  // once the board takes it again, which it does only when the face has appeared to the
  // end. The display shows the program's frames in order, so what it shows from then on
  // is the whole face. Under the pointer the task is drawn white, over the same pixels as
  // its pale blue: the picture of text of either colour is the same.
  Slate Face(bool hint, int milliseconds) {
    WaitUntilTrue(milliseconds, [&] {
      const int white = ReadSlate(display, true).Count();
      return hint ? white > 40 : white < 10 && ReadSlate(display, false).Count() > 40;
    });
    EXPECT_TRUE(WaitUntilTrue(5000, [&] { return PortraitPlain(display); }))
        << "the portrait plain, the pointer off the board";
    pointer.MoveTo(display, 140, 721);
    EXPECT_TRUE(WaitUntilTrue(milliseconds, [&] { return PortraitLit(display); }))
        << "the board takes the pointer again";
    const Slate face = SettledSlate(display, hint);
    pointer.MoveTo(display, 600, 762);
    return face;
  }
  // The study's task done by clicks on its items, each made again only while the program
  // has not shown that the world took it (on a busy machine a click can fall while an
  // earlier one's effect still runs): the quill leaves its drift area for the inventory,
  // the bell shows the lamp, and the lamp's achievement banner comes up. The pointer goes
  // off the items after each click, clear of the quill's area, where the drawn cursor
  // could pass for its feather.
  void DoTheStudysTask() {
    // The quill drifts along its path: it is clicked where it shows at that moment.
    int x = -1, y = -1;
    ASSERT_TRUE(WaitUntilTrue(5000, [&] { return QuillCentre(display, x, y); })) << "the quill in the study";
    for (int attempt = 0; attempt < 4 && QuillCentre(display, x, y); ++attempt) {
      pointer.Click(display, x, y);
      pointer.MoveTo(display, 560, 300);
      WaitUntilTrue(4000, [&] { return !QuillCentre(display, x, y); });
    }
    ASSERT_FALSE(QuillCentre(display, x, y)) << "the quill taken, at (" << x << ", " << y << ") last";
    // Its achievement's banner passes first, so that a banner seen after the lamp's click
    // is the lamp's own.
    WaitUntilTrue(3000, [&] { return BannerUp(display); });
    ASSERT_TRUE(WaitUntilTrue(10000, [&] { return !BannerUp(display); })) << "the quill's banner gone";
    // The bell shows and hides the lamp: rung again only while the lamp has not shown.
    for (int attempt = 0; attempt < 4 && !LampLit(display); ++attempt) {
      pointer.Click(display, 901, 300);
      pointer.MoveTo(display, 560, 300);
      WaitUntilTrue(4000, [&] { return LampLit(display); });
    }
    ASSERT_TRUE(LampLit(display)) << "the bell shows the lamp";
    bool banner = false;
    for (int attempt = 0; attempt < 4 && !banner; ++attempt) {
      pointer.Click(display, 768, 422);
      pointer.MoveTo(display, 560, 300);
      banner = WaitUntilTrue(4000, [&] { return BannerUp(display); });
    }
    ASSERT_TRUE(banner) << "the lamp's achievement banner";
  }
  void StopProgram() {
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0);
    process.pid = -1;
  }

};

TEST_F(RestartTaskBoardProcess, TheBoardAndItsHintsAreTheSameAfterARestart) {
  // A new player: the profile screen, a typed name, the intro, then the study.
  ASSERT_NO_FATAL_FAILURE(StartAndPlay());
  ASSERT_TRUE(WaitForLog(home.path(), "Launch Profile select menu from play button", 10000));
  Settle(800, 3);
  keyboard.Type(display, "Anna");
  keyboard.Tap(display, XK_Return);
  ASSERT_NO_FATAL_FAILURE(BringUpTheToolbar());

  const Slate task = Face(false, 15000);
  ASSERT_GT(task.Count(), 40) << "the study's task on the board";
  // The task's first step has two hints: the first click gives the first, the next
  // request (after the flip back) the second; each shows as white text of its own.
  const Slate firstHint = Flip(true);
  ASSERT_GT(firstHint.Count(), 40) << "a hint typed out in white";
  EXPECT_LT(Difference(Flip(false), task), 0.05) << "the task again";
  const Slate secondHint = Flip(true);
  ASSERT_GT(secondHint.Count(), 40);
  EXPECT_GT(Difference(firstHint, secondHint), 0.3) << "the step's second hint, not the first again";
  EXPECT_LT(Difference(Flip(false), task), 0.05);
  ASSERT_NO_FATAL_FAILURE(StopProgram());

  // The restart: Play resumes the saved game in the study, with the same task, and the
  // requests go round the two unlocked hints from the first.
  ASSERT_NO_FATAL_FAILURE(StartAndPlay());
  ASSERT_NO_FATAL_FAILURE(BringUpTheToolbar());
  const Slate taskAfter = Face(false, 15000);
  EXPECT_LT(Difference(taskAfter, task), 0.05) << "the same task on the board (" << taskAfter.Count()
                                                << " text pixels, before " << task.Count() << ")";
  EXPECT_LT(Difference(Flip(true), firstHint), 0.05) << "the first hint again";
  EXPECT_LT(Difference(Flip(false), task), 0.05);

  // The task done: the quill, then the bell that shows the lamp, then the lamp. The board
  // moves on to the sample's mark of a tidy study, and its hint says that nothing is left
  // to do.
  ASSERT_NO_FATAL_FAILURE(DoTheStudysTask());
  Settle(1000, 3);
  ASSERT_NO_FATAL_FAILURE(BringUpTheToolbar());
  const Slate done = Face(false, 15000);
  ASSERT_GT(done.Count(), 40) << "a text on the board";
  EXPECT_GT(Difference(done, task), 0.3) << "the board marks the task done";
  const Slate nothingLeft = Flip(true);
  ASSERT_GT(nothingLeft.Count(), 40) << "an answer typed out in white";
  EXPECT_GT(Difference(nothingLeft, firstHint), 0.3) << "not a hint of the done task";
  EXPECT_GT(Difference(nothingLeft, secondHint), 0.3);
  EXPECT_LT(Difference(Flip(false), done), 0.05);
  ASSERT_NO_FATAL_FAILURE(StopProgram());

  // Another restart, on the game whose task is done: the same board, the same answer.
  ASSERT_NO_FATAL_FAILURE(StartAndPlay());
  ASSERT_NO_FATAL_FAILURE(BringUpTheToolbar());
  const Slate doneAfter = Face(false, 15000);
  EXPECT_LT(Difference(doneAfter, done), 0.05) << "the mark on the board (" << doneAfter.Count() << " text pixels)";
  const Slate answerAfter = Flip(true);
  EXPECT_LT(Difference(answerAfter, nothingLeft), 0.05) << "nothing left to do (" << answerAfter.Count() << " pixels)";
  ASSERT_NO_FATAL_FAILURE(StopProgram());
}

}  // namespace
