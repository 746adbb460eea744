#pragma once
// The sound-track screen that the extras board opens in the collector's edition: a jukebox
// over the tracks listed in "DATA\music\SoundTrack.xml", in three chapter columns, with a
// picture for the playing track, play/pause, previous and next buttons and a volume knob.
// While it is up the game's layered music is stopped; closing it puts the game's music
// volume back and starts the title music again. It is not a counted screen: it hides the
// extras board while it is up and shows it again as it closes.
//
// The track list is outside input: a missing, empty or broken file opens the screen with
// its transport disabled (logged); comments are skipped; a music or picture path that
// would leave the data folder is dropped; a bad duration counts as 0 and such a track
// plays on until the player picks another.
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"

class TAlphaAnim;
class THorizontalMouseDragAnim;
class TImageSwapSceneNode;
class TMenuButton;
class TSceneNode;
class TSoundMenu;
class TXNode;

// The places of the three columns.
constexpr int32_t kSoundTrackPlaces = 23;
// The knob's track: x of its left end and its length (volume 0 to 1).
constexpr float kVolumeKnobLeft = 727.0f;
constexpr float kVolumeKnobSpan = 117.0f;
// Before this much of a track has played, "previous" goes to the track before it.
constexpr float kPreviousTrackWindowMs = 2000.0f;

// A duration written as minutes and seconds in one number (3.25 is 3 min 25 s) in
// milliseconds: the whole part x 60000 plus the fraction x 100000. A negative or
// non-finite value gives 0.
float SoundTrackDurationMs(float minutesDotSeconds);
// The design-screen place of track index (x, y); false beyond the 23 places.
bool SoundTrackPlace(int32_t index, float& x, float& y);

// One track's clickable title.
class TSoundMenuMusicItem : public TTextSceneNode {
 public:
  TSoundMenuMusicItem(int32_t id, const TXNode& node, TSoundMenu* menu);

  void OnOver();
  void OnOut();
  // Plays the track unless it is the one playing.
  void OnPress();
  void OnItemPlaying();
  void OnItemStopped();

  int32_t ID() const { return m_ID; }
  const std::string& MusicFilePath() const { return m_MusicFilePath; }
  const std::string& BackgroundFilePath() const { return m_BackgroundFilePath; }
  float Duration() const { return m_Duration; }
  bool IsPlaying() const { return m_IsPlaying; }

  bool m_IsPlaying = false;
  int32_t m_ID = 0;
  TSoundMenu* m_SoundMenu = nullptr;
  std::string m_MusicFilePath;
  std::string m_BackgroundFilePath;
  float m_Duration = 0.0f;
};

// The volume knob: lit under the mouse.
class TSoundMenuSlider : public TBaseSceneNode {
 public:
  TSoundMenuSlider();
  void OnOver();
  void OnOut();

  TSceneNode* m_Normal = nullptr;
  TSceneNode* m_Over = nullptr;
};

class TSoundMenu : public TBaseSceneNode {
 public:
  TSoundMenu();
  ~TSoundMenu() override;

  // Reads the track list and builds the titles under m_Root.
  void DecodeXML();
  // Stops the game's music, remembers its volume and plays the first track.
  void Show();
  // Shows the board again, restores the volume and starts the title music.
  void Hide();
  void OnShowFinished();
  // Unloads the screen: nothing touches it after.
  void OnHideFinished();
  // Only when fully shown.
  void OnBackPressed();
  void OnPauseButtonPressed();
  void OnPlayButtonPressed();
  void OnNextPressed();
  void OnPrevPressed();
  void OnVolumeSliderPressed();
  void OnVolumeSliderReleased();
  void OnVolumeSliderAnimFrame();
  // Plays the track (nothing when it is the current one).
  void OnMusicMenuItemPressed(TSoundMenuMusicItem* item);

  // Puts the game's music volume back before the engine frees the tree.
  void PrepDestroy() override;
  void OnUpdate(float frameTime) override;

  TSoundMenuMusicItem* Track(int32_t index) const;
  TSoundMenuMusicItem* CurrentTrack() const { return m_CurrentTrackPlaying; }
  float ElapsedMs() const { return m_CurrentTrackElaspedTime; }
  bool Paused() const { return m_TrackIsPaused; }

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  TMenuButton* m_BackButton = nullptr;
  TTextSceneNode* m_Exit = nullptr;
  TSoundMenuMusicItem* m_CurrentTrackPlaying = nullptr;
  std::string m_CurrentThumbnailAssetPath;
  float m_CurrentTrackElaspedTime = 0.0f;
  bool m_TrackIsPaused = true;
  float m_CurrentGameMusicVolume = 0.0f;
  TTextSceneNode* m_Ch1Label = nullptr;
  TTextSceneNode* m_Ch2Label = nullptr;
  TTextSceneNode* m_Ch3Label = nullptr;
  int32_t m_NumTracks = 0;
  std::vector<TSoundMenuMusicItem*> m_MusicTracks;  // nodes of m_Root
  TMenuButton* m_PauseButton = nullptr;
  TMenuButton* m_PlayButton = nullptr;
  TMenuButton* m_NextButton = nullptr;
  TMenuButton* m_PrevButton = nullptr;
  TBaseSceneNode* m_Motes = nullptr;
  TBaseSceneNode* m_Fog = nullptr;
  TSoundMenuSlider* m_VolumeSlider = nullptr;
  TImageSwapSceneNode* m_Thumbnail = nullptr;
  std::unique_ptr<THorizontalMouseDragAnim> m_VolumeSliderAnim;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;

 private:
  // The playing look: pause shown, play hidden, next only before the last track.
  void ShowPlaying();
  // The same file again from its start, without a fade.
  void RestartCurrent();
};
