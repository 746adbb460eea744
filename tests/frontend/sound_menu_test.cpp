// The sound-track screen: the track list read from its XML (durations, places, comments,
// paths kept in the data folder, broken or missing files), the transport over stepped
// frames (auto-advance with wrap, previous inside and after its two seconds, pause), the
// titles and the volume knob under the real mouse, and what closing gives back.
#include "frontend/sound_menu.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "frontend/extras_menu.h"
#include "frontend/menu_widgets.h"
#include "menu_world.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/text_scene_node.h"
#include "services/music_manager.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// The fields go into the XML as they stand, without escaping, so a label or path with & or < in it
// would break the list.
struct TrackLine {
  std::string label, file, thumbnail, duration;  // an empty duration leaves the element out
};

class SoundMenuTest : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    std::filesystem::create_directories(content_ / "data/music");
    // One silent recording under three names: the tests tell the tracks apart by path, and the
    // lengths they rely on come from the XML, not from the recording. Overwriting lets SetUp run
    // again over files that are still there.
    for (const char* name : {"one.ogg", "two.ogg", "three.ogg"})
      std::filesystem::copy_file(menu_test::SilentOgg() + "/silent.ogg", content_ / ("data/music/" + std::string(name)),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // The volume is set last, after the base has torn down, so that a test which changed it leaves
  // the next one starting at full volume.
  void TearDown() override {
    MenuWorld::TearDown();
    SetMusicVolume(1.0f);
  }
  // The extra text lands inside the root element, ahead of the first track. A list must be written
  // before Open(), because opening the screen is what reads it.
  void WriteTracks(const std::vector<TrackLine>& tracks, const std::string& extra = "") {
    std::string xml = "<?xml version=\"1.0\"?>\n<SoundTrack>\n  <!-- the chapters' themes -->\n" + extra;
    for (const TrackLine& t : tracks) {
      xml += "  <Track><Label>" + t.label + "</Label><FilePath>" + t.file + "</FilePath><ThumbnailPath>" +
             t.thumbnail + "</ThumbnailPath>";
      if (!t.duration.empty()) xml += "<Duration>" + t.duration + "</Duration>";
      xml += "</Track>\n";
    }
    WriteWholeFile(content_ / "data/music/SoundTrack.xml", xml + "</SoundTrack>\n");
  }
  // Three tracks of 1, 2 and 1 seconds.
  void WriteThree() {
    // The decimals count as seconds, so 0.01 is 1 second and not 0.6. The last two tracks share a
    // picture on purpose: the cross-fade test needs one change of track that keeps it.
    WriteTracks({{"TrackOne", "data\\music\\one.ogg", "DATA\\ART\\UI\\Sound\\Thumbnails\\Bell.png", "0.01"},
                 {"TrackTwo", "data\\music\\two.ogg", "DATA\\ART\\UI\\Sound\\Thumbnails\\Study.png", "0.02"},
                 {"TrackThree", "data\\music\\three.ogg", "DATA\\ART\\UI\\Sound\\Thumbnails\\Study.png", "0.01"}});
  }
  // The board faded in, then the screen opened from its row and faded in.
  TSoundMenu& Open() {
    ShowTitle();
    Menus().ShowExtrasMenu();
    MenuClock::Step(600);
    Menus().ExtrasMenu()->OnSoundButtonPressed(nullptr);
    // These 600 ms finish the fade and also count as playing time, so a test gets the screen with
    // its first track already 600 ms in.
    MenuClock::Step(600);
    return *Menus().SoundMenu();
  }
  static int Id(const TSoundMenu& menu) {
    return menu.CurrentTrack() != nullptr ? menu.CurrentTrack()->ID() : -1;
  }
};

TEST_F(SoundMenuTest, DurationsAreMinutesWithTheirDecimalsAsSeconds) {
  struct Row {
    float value, ms;
  };
  // 3.25 is 3 minutes 25 seconds: 180000 + 25000 = 205000 ms. A single decimal stands for tens, so
  // 2.5 is 2 minutes 50 seconds, 170000 ms. Negative values give 0.
  const Row rows[] = {{3.25f, 205000}, {2.5f, 170000}, {0.0f, 0}, {1.0f, 60000}, {-1.0f, 0}};
  for (const Row& row : rows) EXPECT_NEAR(SoundTrackDurationMs(row.value), row.ms, 0.05f) << row.value;
  EXPECT_EQ(SoundTrackDurationMs(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(SoundTrackDurationMs(std::numeric_limits<float>::infinity()), 0.0f);
}

TEST_F(SoundMenuTest, TheListFillsThreeColumnsSkipsCommentsAndKeepsPathsInTheDataFolder) {
  std::vector<TrackLine> tracks;
  // One track more than the columns hold: 6 + 8 + 9 = 23 places.
  for (int i = 0; i < 24; ++i) tracks.push_back({"T" + std::to_string(i), "data\\music\\one.ogg", "", "3.25"});
  tracks[1].file = "..\\..\\outside.ogg";
  tracks[2].file = "/data/music/two.ogg";
  tracks[3].duration = "soon";
  tracks[4].duration = "2.5";
  WriteTracks(tracks, "  <!-- another comment between the tracks -->\n");
  TSoundMenu& menu = Open();
  ASSERT_EQ(menu.m_NumTracks, 24);
  struct Place {
    int index;
    float x, y;
  };
  // Rows are 33 apart, so the first column ends at 436 + 5 * 33 = 601 and the third at 181 + 8 *
  // 33 = 445. Indices 5, 6, 13 and 14 sit on either side of a column change; index 23 finds no
  // place and stays at the origin.
  const Place places[] = {{0, 118, 436}, {5, 118, 601}, {6, 408, 181}, {13, 408, 412}, {14, 704, 181},
                          {22, 704, 445}, {23, 0, 0}};
  for (const Place& p : places) {
    const TTransform* at = menu.Track(p.index)->Transform();
    EXPECT_EQ(at->m_Position.X(), p.x) << p.index;
    EXPECT_EQ(at->m_Position.Y(), p.y) << p.index;
  }
  EXPECT_EQ(menu.Track(0)->Duration(), 205000.0f);
  EXPECT_EQ(menu.Track(1)->MusicFilePath(), "") << "a path out of the data folder is dropped";
  EXPECT_TRUE(log_.Has("FilePath outside the data folder ignored: ..\\..\\outside.ogg"));
  EXPECT_EQ(menu.Track(2)->MusicFilePath(), "data/music/two.ogg") << "read as a content name, not a host path";
  EXPECT_EQ(menu.Track(3)->Duration(), 0.0f);
  EXPECT_TRUE(log_.Has("Duration of track 3 is no number: soon"));
  EXPECT_NEAR(menu.Track(4)->Duration(), 170000.0f, 0.05f);
  // The label still matches its index, so the XML comments ahead of the tracks did not take up
  // numbers.
  EXPECT_EQ(std::u16string(menu.Track(7)->m_Text), u"T7");
}

TEST_F(SoundMenuTest, ShowStopsTheGameMusicPlaysTheFirstTrackAndHidesTheBoardOnceFadedIn) {
  WriteThree();
  SetMusicVolume(0.5f);
  // Open() is not used here because the checks below need the moment before the fade-in has run.
  ShowTitle();
  Menus().ShowExtrasMenu();
  MenuClock::Step(600);
  Menus().ExtrasMenu()->OnSoundButtonPressed(nullptr);
  TSoundMenu& menu = *Menus().SoundMenu();
  EXPECT_EQ(Id(menu), 0);
  EXPECT_TRUE(menu.Track(0)->IsPlaying());
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "data\\music\\one.ogg");
  EXPECT_TRUE(GameEngine->MusicManager()->CurrSequenceID().empty()) << "the game's sequence stopped";
  // The knob starts from the volume in force at opening: 727 + 0.5 * 117 = 785.5.
  EXPECT_FLOAT_EQ(menu.m_VolumeSlider->Transform()->m_Position.X(), 727.0f + 0.5f * 117.0f);
  EXPECT_TRUE(menu.m_PauseButton->Transform()->Visible());
  EXPECT_FALSE(menu.m_PlayButton->Transform()->Visible());
  EXPECT_TRUE(Menus().ExtrasMenu()->Transform()->Visible()) << "still fading in";
  MenuClock::Step(600);
  EXPECT_FALSE(Menus().ExtrasMenu()->Transform()->Visible());
}

TEST_F(SoundMenuTest, TracksAdvanceWhenTheirTimeIsUpAndTheLastWrapsToTheFirstButNotWhilePaused) {
  WriteThree();
  TSoundMenu& menu = Open();  // 600 ms of track 0 already played
  // 600 + 380 = 980 ms, just short of the track's 1000; the next 40 ms carry it past the end.
  MenuClock::Step(380);
  EXPECT_EQ(Id(menu), 0);
  MenuClock::Step(40);
  EXPECT_EQ(Id(menu), 1);
  EXPECT_FALSE(menu.Track(0)->IsPlaying());
  EXPECT_TRUE(menu.Track(1)->IsPlaying());
  // Paused, the time stands still.
  menu.OnPauseButtonPressed();
  EXPECT_TRUE(menu.m_PlayButton->Transform()->Visible());
  const float paused = menu.ElapsedMs();
  // Longer than the whole 2 second track, so a clock that still ran would have advanced it.
  MenuClock::Step(3000);
  EXPECT_EQ(Id(menu), 1);
  EXPECT_EQ(menu.ElapsedMs(), paused);
  menu.OnPlayButtonPressed();
  // As long as the track itself; with the little played before the pause, this reaches its end but
  // not the end of the 1 second track after it.
  MenuClock::Step(2000);
  EXPECT_EQ(Id(menu), 2);
  EXPECT_FALSE(menu.m_NextButton->IsActive()) << "the last track has no next";
  MenuClock::Step(1000);
  EXPECT_EQ(Id(menu), 0) << "after the last, the first";
  EXPECT_TRUE(menu.m_NextButton->IsActive());
}

TEST_F(SoundMenuTest, ATrackWithoutALengthPlaysOnUntilAnotherIsPicked) {
  // Both ways to have no length: the element left out, and a text that is no number. A length of 0
  // must mean no end, not an end reached at once.
  WriteTracks({{"A", "data\\music\\one.ogg", "", ""}, {"B", "data\\music\\two.ogg", "", "abc"},
               {"C", "data\\music\\three.ogg", "", "0.01"}});
  TSoundMenu& menu = Open();
  MenuClock::Step(5000);
  EXPECT_EQ(Id(menu), 0);
  menu.OnNextPressed();
  MenuClock::Step(5000);
  EXPECT_EQ(Id(menu), 1);
}

TEST_F(SoundMenuTest, PreviousGoesBackInsideTwoSecondsAndRestartsAfterOrOnTheFirstTrack) {
  // Five minutes each, so no track runs out and advances by itself during the steps below.
  WriteTracks({{"A", "data\\music\\one.ogg", "", "5"}, {"B", "data\\music\\two.ogg", "", "5"},
               {"C", "data\\music\\three.ogg", "", "5"}});
  TSoundMenu& menu = Open();
  struct Row {
    int played;
    int expected;
    float elapsedAfter;
  };
  // The limit itself belongs to the restart: at 1900 ms previous goes to track 0, at exactly 2000
  // ms it starts track 1 again.
  const Row rows[] = {{1900, 0, 0.0f}, {2000, 1, 0.0f}};
  for (const Row& row : rows) {
    // Track 0 is current at the start of both rows, so this press really changes track and sets
    // the time to 0; pressing the playing title would do nothing.
    menu.OnMusicMenuItemPressed(menu.Track(1));
    MenuClock::Step(row.played);
    EXPECT_EQ(menu.ElapsedMs(), static_cast<float>(row.played));
    menu.OnPrevPressed();
    EXPECT_EQ(Id(menu), row.expected) << row.played;
    EXPECT_EQ(menu.ElapsedMs(), row.elapsedAfter) << row.played;
  }
  // On the first track previous restarts it, paused or not.
  menu.OnMusicMenuItemPressed(menu.Track(0));
  menu.OnPauseButtonPressed();
  MenuClock::Step(500);
  menu.OnPrevPressed();
  EXPECT_EQ(Id(menu), 0);
  EXPECT_FALSE(menu.Paused());
  EXPECT_TRUE(menu.m_PauseButton->Transform()->Visible());
  EXPECT_EQ(GetCurrentlyPlayingMusic(), "data\\music\\one.ogg");
}

TEST_F(SoundMenuTest, ATitleUnderTheMouseLightsAndAPressPlaysItAndSwapsThePictureOnlyWhenItDiffers) {
  WriteThree();
  TSoundMenu& menu = Open();
  // The first column: tracks 0, 1 and 2 one under the other.
  MenuMouse::MoveTo(118 + 10, 469 + 10);
  // A lit title has alpha -1 and a resting one 1. Track 1 lies one row below the first, at 436 +
  // 33 = 469.
  EXPECT_EQ(menu.Track(1)->Transform()->m_Alpha, -1.0f);
  MenuMouse::MoveTo(300, 300);
  EXPECT_EQ(menu.Track(1)->Transform()->m_Alpha, 1.0f);
  MenuMouse::Click(118 + 10, 469 + 10);
  EXPECT_EQ(Id(menu), 1);
  EXPECT_EQ(menu.m_CurrentThumbnailAssetPath, "DATA\\ART\\UI\\Sound\\Thumbnails\\Study.png");
  EXPECT_EQ(menu.m_Thumbnail->m_AlphaAnim->IsRunning(), true);
  // Lets the first cross-fade end; otherwise the check after the next click could see it still
  // running.
  MenuClock::Step(600);
  // Track 2 has the same picture: no cross-fade.
  MenuMouse::Click(118 + 10, 502 + 10);
  EXPECT_EQ(Id(menu), 2);
  EXPECT_FALSE(menu.m_Thumbnail->m_AlphaAnim->IsRunning());
  // The playing title does nothing when pressed again.
  const float elapsed = menu.ElapsedMs();
  MenuMouse::Click(118 + 10, 502 + 10);
  EXPECT_EQ(Id(menu), 2);
  // The time has moved on with the click's frames, where a restart would have thrown it back to 0.
  EXPECT_GT(menu.ElapsedMs(), elapsed);
}

TEST_F(SoundMenuTest, TheKnobSetsTheVolumeAndClosingPutsTheGamesVolumeBackWithTheTitleMusic) {
  WriteThree();
  SetMusicVolume(0.25f);
  TSoundMenu& menu = Open();
  const int knobX = static_cast<int>(727.0f + 0.25f * 117.0f);
  MenuMouse::MoveTo(knobX, 719);
  // The button is held by hand, since a whole click would let go before the drag.
  MouseState.Left = true;
  MenuClock::Frame();
  // The volume follows the knob on the drag's next frame.
  MenuMouse::MoveTo(1000, 719);
  MenuClock::Frame();
  // The mouse at 1000 is far past the line, and the knob stops at its right end, 727 + 117 = 844.
  EXPECT_EQ(menu.m_VolumeSlider->Transform()->m_Position.X(), 844.0f);
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 1.0f);
  MenuMouse::MoveTo(600, 719);
  MenuClock::Frame();
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.0f);
  MouseState.Left = false;
  // The release needs a frame of its own before the mouse moves. At 800 a knob still held would
  // give about 0.62.
  MenuClock::Frame();
  MenuMouse::MoveTo(800, 719);
  MenuClock::Frame();
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.0f) << "released: the knob stays";

  MenuMouse::Click(908 + 60, 701 + 36);  // Exit
  // The volume from before the screen opened comes back, not the 0 the knob was left at.
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.25f);
  EXPECT_TRUE(log_.Has("MusicManager:SetSequence:MAIN_MENU"));
  EXPECT_TRUE(Menus().ExtrasMenu()->Transform()->Visible());
  MenuClock::Step(600);
  // From here the menu reference is dead and must not be used.
  EXPECT_EQ(Menus().SoundMenu(), nullptr) << "unloaded at the end of its fade-out";
}

TEST_F(SoundMenuTest, AMissingEmptyOrBrokenListOpensWithTheTransportOff) {
  // No file at all, a sound file without tracks, and XML cut off in the middle. For the last only
  // the start of the message is given, since the details of the error follow it.
  const std::vector<std::pair<std::string, const char*>> rows = {
      {"", "No tracks: DATA\\music\\SoundTrack.xml is missing or empty"},
      {"<?xml version=\"1.0\"?>\n<SoundTrack><!-- nothing yet --></SoundTrack>\n",
       "No tracks in DATA\\music\\SoundTrack.xml"},
      {"<SoundTrack><Track>", "DATA\\music\\SoundTrack.xml: "},
  };
  for (const auto& [xml, logged] : rows) {
    SCOPED_TRACE(logged);
    std::filesystem::remove(content_ / "data/music/SoundTrack.xml");
    if (!xml.empty()) WriteWholeFile(content_ / "data/music/SoundTrack.xml", xml);
    TSoundMenu& menu = Open();
    EXPECT_EQ(menu.m_NumTracks, 0);
    EXPECT_TRUE(log_.Has(logged));
    EXPECT_EQ(menu.CurrentTrack(), nullptr);
    for (TMenuButton* button : {menu.m_PlayButton, menu.m_NextButton, menu.m_PrevButton})
      EXPECT_FALSE(button->IsActive());
    // Called directly, past the inactive buttons, so the handlers themselves must cope with having
    // no current track.
    menu.OnNextPressed();
    menu.OnPrevPressed();
    MenuClock::Step(100);
    menu.OnBackPressed();
    MenuClock::Step(600);
    EXPECT_EQ(Menus().SoundMenu(), nullptr);
    // Each row gets a fresh world and log. The closing SetUp leaves one for the framework's own
    // TearDown, so the pairs stay balanced.
    TearDown();
    SetUp();
  }
}

}  // namespace
