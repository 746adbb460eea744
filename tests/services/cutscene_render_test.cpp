// The cut-scene player drawing on the OpenGL back end (under Xvfb), read back from the
// picture: a movie with its subtitles beside it, and a two-frame slide show whose
// cross-fade mixes the colours of both frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cutscene_test_support.h"
#include "platform/os/content_path.h"
#include "services/cutscene_player.h"
#include "services/subtitles.h"
#include "services/video.h"
#include "test_support.h"

namespace {

bool Ffmpeg(const std::string& arguments, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " '" + path + "' </dev/null").c_str()) == 0;
}

// A picture of one colour, 1,024 x 768 so that zoom 1 fills the design screen.
bool WriteColourImage(const std::string& path, const char* colour) {
  return Ffmpeg(std::string("-f lavfi -i color=c=") + colour + ":size=1024x768 -frames:v 1", path);
}

// A layer that covers the screen: the whole image, its centre at the screen's centre.
TCutSceneLayer FullScreenLayer(const std::string& image) {
  TCutSceneLayer layer;
  layer.visualFilename = image;
  for (TCutSceneKeyframe& k : layer.keyframe) {
    k.screenX = 0.5f;
    k.screenY = 0.5f;
  }
  return layer;
}

class CutsceneRender : public CutsceneDrawingTest {
 protected:
  void SetUp() override {
    if (!OpenPlayer(tOpenGL)) GTEST_SKIP() << "no display";
  }
  // One frame of the cut-scene over a white screen; the pixel at (x, y).
  TRgb Draw(int32_t frame, float t, int x, int y) {
    BeginRendering();
    ClearScreen(1, 1, 1, 1);
    CutsceneRenderFrame(frame, t, true);
    return Pixel(x, y);
  }
  static void ExpectNear(TRgb got, TRgb want) {
    EXPECT_NEAR(got.r, want.r, 6) << Text(got);
    EXPECT_NEAR(got.g, want.g, 6) << Text(got);
    EXPECT_NEAR(got.b, want.b, 6) << Text(got);
  }
};

TEST_F(CutsceneRender, TheSlideShowCrossFadesIntoTheNextFrame) {
  ASSERT_TRUE(WriteColourImage(dir_ / "data/art/red.png", "0xff0000"));
  ASSERT_TRUE(WriteColourImage(dir_ / "data/art/blue.png", "0x0000ff"));
  TCutScene cutscene;
  cutscene.numberOfFrames = 2;
  cutscene.frame.resize(2);
  cutscene.frame[0].numberOfLayers = 1;
  cutscene.frame[0].duration = 999;
  cutscene.frame[0].transitionOutDuration = 200;
  cutscene.frame[0].layer[0] = FullScreenLayer("data\\art\\red.png");
  cutscene.frame[1].numberOfLayers = 1;
  cutscene.frame[1].duration = 499;
  cutscene.frame[1].layer[0] = FullScreenLayer("data\\art\\blue.png");
  std::filesystem::create_directories(dir_ / "data/Cutscenes");
  ASSERT_TRUE(WriteCutsceneFile(dir_ / "data/Cutscenes/show.cutscene", cutscene));

  CutSceneLoad("data\\Cutscenes\\show.cutscene", 0x000000, 0, 0);
  ASSERT_EQ(CutsceneFrames.size(), 2u);
  ASSERT_EQ(CutsceneImageCount, 2);
  ExpectNear(Draw(0, 0.5f, 512, 384), {255, 0, 0});
  // Half-way through the fade-out: red at half over black, blue at half on top.
  ExpectNear(Draw(0, 0.9f, 512, 384), {64, 0, 128});
  ExpectNear(Draw(1, 0.5f, 100, 100), {0, 0, 255});
  // Outside the frames: black.
  ExpectNear(Draw(2, 0.5f, 512, 384), {0, 0, 0});
}

TEST_F(CutsceneRender, TheMoviePlaysAtItsPlaceWithItsSubtitles) {
  ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=0x00ff00:size=64x32:rate=25 -frames:v 10 -c:v mpeg4 -bf 0 -pix_fmt yuv420p",
                     dir_ / "data/Cutscenes/Movie.v1/movie.mp4"));
  // The folder's dot starts the companion names: "data\Cutscenes\Movie.xml".
  WriteWholeFile(dir_ / "data/Cutscenes/Movie.xml",
                 "<Subs VideoWidth=\"64\" VideoHeight=\"32\"><S><StartTime>0</StartTime><Duration>100</Duration>"
                 "<TextLabel>LINE</TextLabel><Position><X>-1</X><Y>-1</Y><Z>0</Z></Position></S></Subs>");
  CutSceneLoad("data\\Cutscenes\\Movie.v1\\movie.mp4", 0, 100, 200);
  ASSERT_TRUE(CutsceneIsMovie);
  ASSERT_TRUE(CutsceneMoviePlaying);
  EXPECT_EQ(CutsceneVideo->AudioFileName(), "data\\Cutscenes\\Movie.ogg");
  ASSERT_EQ(CutsceneSubtitles->Count(), 1);
  // Frames until the reading thread, at its own pace, has fed the first picture.
  TRgb inside{255, 255, 255};
  WaitForSign([&] {
    inside = Draw(0, 0, 110, 210);
    return Text(inside) != Text({255, 255, 255});
  });
  ExpectNear(inside, {0, 255, 0});
  ExpectNear(Pixel(90, 210), {255, 255, 255});  // left of the movie
  ExpectNear(Pixel(170, 210), {255, 255, 255});  // right of it
  CutSceneClear();
  EXPECT_FALSE(CutsceneVideo->IsPlaying());
  EXPECT_FALSE(CutsceneMoviePlaying);
  EXPECT_EQ(CutsceneSubtitles->Count(), 0);
}

}  // namespace
