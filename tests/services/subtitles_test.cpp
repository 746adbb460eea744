// Subtitles of a movie: the classification of a line against a step of movie time, the
// placing of a line derived from the movie, the fades, and the files that are refused or
// partly skipped.
#include "services/subtitles.h"

#include <gtest/gtest.h>

#include <string>

#include "../platform/render_test_support.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/transform.h"
#include "test_support.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::unique_ptr<TSubtitle> Line(float start, float duration, float fadeOut) {
  auto subtitle = std::make_unique<TSubtitle>();
  subtitle->m_StartTime = start;
  subtitle->m_Duration = duration;
  subtitle->m_FadeOutDuration = fadeOut;
  return subtitle;
}

TEST(CheckSubtitleShown, ClassifiesALineAgainstTheStep) {
  // A line from 1000 to 3000 ms fading out from 2500 (fadeStart).
  struct Row {
    float previous, current;
    TSubtitleShown expected;
  } rows[] = {
      {0, 999, ESubtitleNotYet},        // starts after the step
      {0, 1000, ESubtitleStartsNow},    // starts at the step's end
      {1000, 1500, ESubtitleStartsNow}, // starts at the step's start
      {1001, 1500, ESubtitleShowing},   // started before the step
      {1500, 2500, ESubtitleShowing},   // fade starts at the step's end: not yet
      {1500, 2501, ESubtitleEndsNow},   // fade starts inside the step
      {2500, 2600, ESubtitleEndsNow},   // fade starts at the step's start
      {2501, 2600, ESubtitleOver},      // faded before the step
      {900, 2600, ESubtitleEndsNow},    // the whole span inside one step: only the fade-out
  };
  const std::unique_ptr<TSubtitle> line = Line(1000, 2000, 500);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.previous) + ".." + std::to_string(row.current));
    EXPECT_EQ(CheckSubtitleShown(*line, row.previous, row.current), row.expected);
  }
}

TEST(SubtitleJustification, WordsAreComparedExactly) {
  struct Row {
    const char* word;
    uint8_t horizontal, vertical;
  } rows[] = {{"Left", 0, 0},   {"Center", 1, 1}, {"Right", 2, 0},  {"Top", 0, 0},
              {"Bottom", 0, 2}, {"center", 0, 0}, {"CENTER", 0, 0}, {"", 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(SubtitleJustification(row.word), row.horizontal);
    EXPECT_EQ(SubtitleVerticalJustification(row.word), row.vertical);
  }
}

std::string Entry(const std::string& label, int start, int duration, const std::string& extra = "",
                  const std::string& position = "<Position><X>-1</X><Y>-1</Y><Z>0</Z></Position>") {
  return "<Subtitle><StartTime>" + std::to_string(start) + "</StartTime><Duration>" + std::to_string(duration) +
         "</Duration><TextLabel>" + label + "</TextLabel>" + position + extra + "</Subtitle>\n";
}

class SubtitleEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir_.path());
    ActiveAnimationEngine = &animations_;
  }
  void TearDown() override {
    engine_.ClearSubtitles();
    ActiveAnimationEngine = nullptr;
    SetContentRoot("");
  }
  void Load(const std::string& body, const std::string& sizes = "VideoWidth=\"1024\" VideoHeight=\"512\"") {
    WriteWholeFile(dir_ / "data/Videos/movie.xml", "<?xml version=\"1.0\"?>\n<Subs " + sizes + ">\n" + body + "</Subs>\n");
    engine_.LoadSubtitle("data\\Videos\\movie.xml", 0, 128);
  }
  bool Visible(int i) const { return engine_.Display(i)->Transform()->m_Visible; }
  float Alpha(int i) const { return engine_.Display(i)->Transform()->m_Alpha; }

  TestLog log_;
  TempDir dir_;
  TAnimationEngine animations_;
  TSubtitleEngine engine_;
};

TEST_F(SubtitleEngineTest, ALineDerivedFromTheMovieSitsBelowItsCentre) {
  Load(Entry("Top", 0, 100, "<VerticalJustification>Top</VerticalJustification>") +
       Entry("Placed", 0, 100, "", "<Position><X>30</X><Y>40</Y><Z>2</Z></Position>"));
  ASSERT_EQ(engine_.Count(), 2);
  const TVec3& derived = engine_.Display(0)->Transform()->m_Position;
  EXPECT_FLOAT_EQ(derived.X(), 512);
  EXPECT_FLOAT_EQ(derived.Y(), 640);
  const TVec3& placed = engine_.Display(1)->Transform()->m_Position;
  EXPECT_FLOAT_EQ(placed.X(), 30);
  EXPECT_FLOAT_EQ(placed.Y(), 40);
  EXPECT_FLOAT_EQ(placed.Z(), 2);
  // Defaults of what the entries leave out.
  const TSubtitle& line = *engine_.Subtitle(1);
  EXPECT_EQ(line.m_Justification, 1);
  EXPECT_EQ(line.m_VerticalJustification, 1);
  EXPECT_FLOAT_EQ(line.m_MaxTextWidth, -1);
  EXPECT_EQ(line.m_RedTint, 255);
  EXPECT_EQ(line.m_SoundWrp, nullptr);
  EXPECT_FALSE(Visible(0));
}

TEST_F(SubtitleEngineTest, LinesFadeInAndOutWithTheMovieTime) {
  Load(Entry("First", 100, 1000, "<FadeInDuration>500</FadeInDuration><FadeOutDuration>200</FadeOutDuration>") +
       Entry("Brief", 300, 100) + Entry("Late", 5000, 100));
  ASSERT_EQ(engine_.Count(), 3);
  engine_.Update(50, 50);
  EXPECT_FALSE(Visible(0));
  engine_.Update(100, 50);  // "First" starts
  EXPECT_TRUE(Visible(0));
  EXPECT_FLOAT_EQ(Alpha(0), 0);
  animations_.Update(250);  // half of its fade-in
  EXPECT_NEAR(Alpha(0), 0.5f, 1e-4);
  engine_.Update(100, 0);  // the same time again: nothing new
  animations_.Update(250);
  EXPECT_NEAR(Alpha(0), 1.0f, 1e-4);
  // "Brief" starts and ends inside one step: it only fades out, never shown. "First"
  // started exactly at the previous time, so this step sees it start again: it is not
  // faded in a second time.
  engine_.Update(450, 350);
  EXPECT_FALSE(Visible(1));
  EXPECT_NEAR(Alpha(0), 1.0f, 1e-4);
  engine_.Update(950, 500);  // "First" starts its fade-out at 900
  animations_.Update(100);
  EXPECT_NEAR(Alpha(0), 0.5f, 1e-4);
  animations_.Update(100);
  EXPECT_FALSE(Visible(0));
  EXPECT_FALSE(Visible(2));
  const std::string text = log_.Text();
  EXPECT_EQ(Count(text, "Show Subtitle:First"), 1u);
  EXPECT_EQ(Count(text, "Show Subtitle:Brief"), 0u);
  EXPECT_EQ(Count(text, "Hide Subtitle:Brief"), 1u);
  EXPECT_EQ(Count(text, "Hide Subtitle:First"), 1u);
}

TEST_F(SubtitleEngineTest, ALineListedBehindOneNotYetStartedWaitsForIt) {
  Load(Entry("Later", 1000, 500) + Entry("Earlier", 100, 500));
  engine_.Update(200, 200);
  EXPECT_FALSE(Visible(1));
  engine_.Update(1000, 800);
  EXPECT_TRUE(Visible(0));
  // By now "Earlier" is past its whole span in one step: it gets only its fade-out.
  EXPECT_FALSE(Visible(1));
}

TEST_F(SubtitleEngineTest, BrokenFilesAreRefusedOrPartlySkippedWithWarnings) {
  Load(Entry("A", 0, 10), "VideoWidth=\"1024\"");
  EXPECT_EQ(engine_.Count(), 0);
  EXPECT_TRUE(log_.Has("Subtitle file without VideoWidth and VideoHeight refused"));

  Load("<!-- a note -->\n" + Entry("A", 0, 10) + Entry("NoPlace", 0, 10, "", "") + Entry("B", 0, 10));
  ASSERT_EQ(engine_.Count(), 2);
  EXPECT_EQ(engine_.Subtitle(0)->m_TextLabel, "A");
  EXPECT_EQ(engine_.Subtitle(1)->m_TextLabel, "B");
  EXPECT_TRUE(log_.Has("without Position, skipped"));
  EXPECT_TRUE(log_.Has("is not an element, skipped"));

  Load("<Subtitle><StartTime>soon</StartTime><Position/></Subtitle>\n" + Entry("C", 0, 10));
  ASSERT_EQ(engine_.Count(), 1);
  EXPECT_EQ(engine_.Subtitle(0)->m_TextLabel, "C");

  WriteWholeFile(dir_ / "data/Videos/movie.xml", "<Subs VideoWidth=\"1\"");
  engine_.LoadSubtitle("data\\Videos\\movie.xml", 0, 0);
  EXPECT_EQ(engine_.Count(), 0);

  engine_.LoadSubtitle("data\\Videos\\missing.xml", 0, 0);
  EXPECT_EQ(engine_.Count(), 0);
}

}  // namespace
