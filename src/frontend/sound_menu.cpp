/*
 * Plays the soundtrack on a page of its own: the tracks come from an XML list, stand in three
 * columns and are started by a click, by the next and previous buttons or by the running-time
 * count in OnUpdate. Changes of track go through OnMusicMenuItemPressed, which keeps the music,
 * the highlighted row and the thumbnail in step. Show notes the player's music volume, the knob
 * changes the volume while the page is up, and Hide and PrepDestroy put the noted one back. The
 * end of the fade-out has the menu engine unload the page.
 */
#include "frontend/sound_menu.h"

#include <cmath>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "frontend/extras_page.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_widgets.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/xml_doc.h"
#include "platform/sound.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "services/music_manager.h"

namespace {

const char* const kSource = "SoundTrack";
const char* const kTrackList = "DATA\\music\\SoundTrack.xml";
const char* const kFirstThumbnail = "DATA\\ART\\UI\\Sound\\Thumbnails\\Bell.png";
constexpr uint8_t kHighlight[3] = {47, 175, 165};
constexpr float kThumbnailSwapMs = 500.0f;

TMenuEngine* Menus() { return ActiveMenuEngine; }

// Null while no game engine is published or the engine has no manager, so callers test the result
// before using it.
TMusicManager* Music() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->MusicManager() : nullptr;
}

// A path of the track list kept inside the data folder: a name that climbs out of it is
// dropped, and a leading separator is taken off so that the name is always read as a
// content name and never as a host path.
std::string ContentOnly(const std::string& name, const char* what) {
  if (name.empty()) return name;
  // Resolving serves only as a test here: an empty result marks a path outside the data folder,
  // and the resolved path itself is not used.
  if (ResolveContentPath(name).empty()) {
    LogError(std::string(what) + " outside the data folder ignored: " + name, kSource);
    return std::string();
  }
  // "/music/a.ogg" comes out as "music/a.ogg"; a name made of separators alone comes out empty.
  const size_t start = name.find_first_not_of("/\\");
  return start == std::string::npos ? std::string() : name.substr(start);
}

TTextSceneNode* Heading(TBaseSceneNode* parent, const char* key, float x, float y) {
  return MenuLabel(parent, key, "MusicMenuHeading", -1.0f, TLeftJustify, x, y);
}

// The press area is a box of w by h from the button's own origin, given by the caller and not
// taken from the pictures, so new art of another size needs new numbers here.
TMenuButton* Button(TBaseSceneNode* parent, const std::string& normal, const std::string& over, float w, float h,
                    float x, float y, std::function<void()> press) {
  auto* button = new TMenuButton(normal, over, new TBoundingBox(TVec3(0, 0, 0), TVec3(w, h, 0), ""),
                                 [press = std::move(press)](TObject*) { press(); });
  button->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(button, true);
  return button;
}

}  // namespace

// The track list writes a length as minutes, a dot and two digits of seconds, so the fraction
// counts hundredths as seconds: 3.25 gives 3 * 60000 + 0.25 * 100000 = 205000 ms, which is 3 min
// 25 s. Seconds below ten need their zero, as 3.05 is five seconds and 3.5 is fifty. Negative and
// non-finite values give 0, which OnUpdate takes as no known length.
float SoundTrackDurationMs(float minutesDotSeconds) {
  if (!std::isfinite(minutesDotSeconds) || minutesDotSeconds < 0.0f) return 0.0f;
  const float whole = std::trunc(minutesDotSeconds);
  return whole * 60000.0f + (minutesDotSeconds - whole) * 100000.0f;
}

// Finds the column whose index range holds the track and steps down 33 units for each row. Index 8
// falls in the second column as its third row: x = 408, y = 181 + 33 * 2 = 247. Outside 0 to 22
// the result is false and x and y keep what the caller put in.
bool SoundTrackPlace(int32_t index, float& x, float& y) {
  struct Column {
    int32_t first, last;
    float x, y;
  };
  // The ranges are inclusive and must follow on from each other without a gap, or a track between
  // them would get no place.
  static constexpr Column kColumns[] = {{0, 5, 118, 436}, {6, 13, 408, 181}, {14, 22, 704, 181}};
  constexpr float kStep = 33.0f;
  for (const Column& column : kColumns) {
    if (index < column.first || index > column.last) continue;
    x = column.x;
    y = column.y + kStep * static_cast<float>(index - column.first);
    return true;
  }
  return false;
}

// --- one track ----------------------------------------------------------------------------

TSoundMenuMusicItem::TSoundMenuMusicItem(int32_t id, const TXNode& node, TSoundMenu* menu)
    : TTextSceneNode(u"", getFont("MusicMenuItem"), -1.0f, TLeftJustify, TVeritcleTopJustify, 1.0f, true, false),
      m_ID(id),
      m_SoundMenu(menu) {
  // A child holding more than text is as good as missing.
  const auto text = [&node](const char* name) {
    try {
      return node.GetNodeString(name, "");
    } catch (const std::exception& error) {
      LogError(std::string(name) + ": " + error.what(), kSource);
      return std::string();
    }
  };
  SetUseRenderToTexture(false, false);
  SetText(GetLabel(text("Label")), false, -1.0f);
  m_MusicFilePath = ContentOnly(text("FilePath"), "FilePath");
  m_BackgroundFilePath = ContentOnly(text("ThumbnailPath"), "ThumbnailPath");
  const std::string duration = text("Duration");
  // A missing length is allowed and logs nothing; only text that fails to read as a number is
  // reported. Both cases leave a track that plays on until the player picks another.
  if (!duration.empty()) {
    try {
      m_Duration = SoundTrackDurationMs(node.GetNodeSingle("Duration", 0.0f));
    } catch (const std::exception&) {
      LogError("Duration of track " + std::to_string(id) + " is no number: " + duration, kSource);
      m_Duration = 0.0f;
    }
  }
  AddFrameBoundingVolume();
  m_IsExecutingMouseEvents = true;
  SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnOver(); }));
  SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnOut(); }));
  SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnPress(); }));
}

// The playing row keeps its highlight whatever the mouse does, so both rollover handlers leave it
// alone.
void TSoundMenuMusicItem::OnOver() {
  if (m_IsPlaying) return;
  Transform()->SetRGBByte(kHighlight[0], kHighlight[1], kHighlight[2]);
  Transform()->m_Alpha = -1.0f;
}

void TSoundMenuMusicItem::OnOut() {
  if (m_IsPlaying) return;
  Transform()->SetRGBByte(255, 255, 255);
  Transform()->m_Alpha = 1.0f;
}

// A press on the playing row does nothing, even while the music is paused; only the play button
// resumes it.
void TSoundMenuMusicItem::OnPress() {
  if (!m_IsPlaying) m_SoundMenu->OnMusicMenuItemPressed(this);
}

// Called by the screen once it has made this row the current one. The flag set here shuts out the
// rollover and press handlers until OnItemStopped clears it.
void TSoundMenuMusicItem::OnItemPlaying() {
  Transform()->SetRGBByte(kHighlight[0], kHighlight[1], kHighlight[2]);
  Transform()->m_Alpha = -1.0f;
  m_IsPlaying = true;
}

void TSoundMenuMusicItem::OnItemStopped() {
  Transform()->SetRGBByte(255, 255, 255);
  Transform()->m_Alpha = 1.0f;
  m_IsPlaying = false;
}

// --- the knob -------------------------------------------------------------------------------

TSoundMenuSlider::TSoundMenuSlider() {
  m_Normal = MenuImage(this, "Normal", "DATA\\ART\\UI\\Sound\\tracker_off.png", 0, 0);
  m_Normal->SetAnchorToImageCenter();
  m_Over = MenuImage(this, "Over", "DATA\\ART\\UI\\Sound\\tracker_on.png", 0, 0);
  m_Over->SetAnchorToImageCenter();
  m_Over->Transform()->SetVisible(false);
  m_IsExecutingMouseEvents = true;
  const float w = static_cast<float>(m_Normal->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_Normal->GetCurrentVisualHeight());
  // Both pictures are anchored at their centres, so the box reaches half a size to each side of
  // the origin: a knob 20 wide is caught from -10 to 10.
  auto* box = new TBoundingBox(TVec3(-w / 2, -h / 2, 0), TVec3(w / 2, h / 2, 0), "");
  // A box that was not taken on still belongs to this code and is freed here.
  if (!AddBoundingVolume(box, 0)) delete box;
  SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnOver(); }));
  SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnOut(); }));
}

void TSoundMenuSlider::OnOver() {
  m_Over->Transform()->SetVisible(true);
  m_Normal->Transform()->SetVisible(false);
}

void TSoundMenuSlider::OnOut() {
  m_Over->Transform()->SetVisible(false);
  m_Normal->Transform()->SetVisible(true);
}

// --- the screen -----------------------------------------------------------------------------

TSoundMenu::TSoundMenu() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  // What closing puts back should the screen be freed before it was ever shown.
  m_CurrentGameMusicVolume = GetSetMusicVolume();
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);

  m_Background = MenuImage(m_Root, "Background", "DATA\\ART\\UI\\Sound\\BKG.jpg", 0, 0);
  auto* frame = new TBoundingBox(TVec3(0, 0, 0),
                                 TVec3(static_cast<float>(m_Background->GetCurrentVisualWidth()),
                                       static_cast<float>(m_Background->GetCurrentVisualHeight()), 0),
                                 "");
  if (!m_Background->AddBoundingVolume(frame, 0)) delete frame;
  m_Background->m_IsExecutingMouseEvents = true;

  DecodeXML();
  // Tracks are placed by their index in the list, which is also their ID. One beyond the last
  // column stays in the list and still takes part in next, previous and the automatic advance.
  for (int32_t i = 0; i < m_NumTracks; ++i) {
    float x = 0, y = 0;
    if (SoundTrackPlace(i, x, y)) m_MusicTracks[static_cast<size_t>(i)]->Transform()->m_Position.SetVec(x, y, 0);
  }

  m_Thumbnail = new TImageSwapSceneNode(kFirstThumbnail);
  m_Thumbnail->Transform()->m_Position.SetVec(200, 211, 0);
  m_Thumbnail->Transform()->SetRotation(-21.0f);
  m_Root->AddChild(m_Thumbnail, true);
  // Noted so that a first track with this same picture does not start a swap to what is already
  // shown.
  m_CurrentThumbnailAssetPath = kFirstThumbnail;

  const std::string ui = "DATA\\ART\\UI\\Sound\\";
  m_PauseButton = Button(m_Root, ui + "pause_off.png", ui + "pause_on.png", 31, 36, 497, 702,
                         [this] { OnPauseButtonPressed(); });
  // Pause and play share one spot on the page and only one of them is visible at a time; play is
  // the one shown until a track starts.
  m_PauseButton->Transform()->SetVisible(false);
  m_PlayButton = Button(m_Root, "", ui + "play_on.png", 22, 24, 504, 708, [this] { OnPlayButtonPressed(); });
  m_NextButton = Button(m_Root, "", ui + "forward_on.png", 25, 15, 550, 712, [this] { OnNextPressed(); });
  m_PrevButton = Button(m_Root, "", ui + "backward_on.png", 26, 15, 452, 712, [this] { OnPrevPressed(); });
  m_BackButton = Button(m_Root, "DATA\\ART\\UI\\exit_off.png", "DATA\\ART\\UI\\exit_on.png", 120, 73, 908, 701,
                        [this] { OnBackPressed(); });

  m_VolumeSlider = new TSoundMenuSlider();
  m_VolumeSlider->Transform()->m_Position.SetVec(kVolumeKnobLeft, 719, 0);
  m_Root->AddChild(m_VolumeSlider, true);
  m_VolumeSlider->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnVolumeSliderPressed(); }));
  m_VolumeSlider->SetOnMouseLeftButtonReleaseCallBackFunction(TNoParamCallBack([this] { OnVolumeSliderReleased(); }));
  // A release away from the knob must end the drag too, or the knob would go on following the
  // mouse with the button up.
  m_VolumeSlider->SetOnMouseLeftButtonReleaseOutsideCallBackFunction(
      TNoParamCallBack([this] { OnVolumeSliderReleased(); }));

  m_Exit = MenuLabel(m_Root, "UI_Exit", "MainMenuOption", -1.0f, TCenterJustify, 974, 741);
  m_Exit->m_VerticleJustification = TVeritcleCenterJustify;
  m_Exit->SetText(m_Exit->m_Text, false, -1.0f);
  m_Exit->Transform()->m_Scale.SetVec(0.65f, 0.65f, 1.0f);

  m_Ch1Label = Heading(m_Root, "SoundUI_Ch1", 118, 400);
  m_Ch2Label = Heading(m_Root, "SoundUI_Ch2", 408, 145);
  m_Ch3Label = Heading(m_Root, "SoundUI_Ch3", 704, 145);

  m_Motes = NewMenuEmitter(m_Root, "Sound_motes", "SoundMenuMotes", 973, -60);
  m_Fog = NewMenuEmitter(m_Root, "Fog_teal", "SoundMenuFog", -149, 762);

  MakeScreenFades(this, m_FadeInAnim, m_FadeOutAnim);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });

  // The drag is held to the knob's track, from kVolumeKnobLeft over kVolumeKnobSpan; Show and
  // OnVolumeSliderAnimFrame use the same two constants to turn volume into position and back, so
  // the three must change together.
  m_VolumeSliderAnim = std::make_unique<THorizontalMouseDragAnim>(m_VolumeSlider, true, true, kVolumeKnobLeft,
                                                                  kVolumeKnobLeft + kVolumeKnobSpan, 0.0f);
  m_VolumeSliderAnim->AddOnFrameListener([this] { OnVolumeSliderAnimFrame(); });
}

// The drag animation works on the knob and calls back into this screen, so it is stopped before it
// is freed, ahead of the fades.
TSoundMenu::~TSoundMenu() {
  if (m_VolumeSliderAnim != nullptr) {
    m_VolumeSliderAnim->StopAnimation();
    m_VolumeSliderAnim.reset();
  }
  DropScreenFades(m_FadeInAnim, m_FadeOutAnim);
}

// Turns the child nodes of the list's root into tracks, in file order. A list that is missing,
// unreadable or empty is logged and leaves the page without tracks, a state that Show, Track and
// the button handlers allow for.
void TSoundMenu::DecodeXML() {
  std::unique_ptr<TXNode> root;
  std::unique_ptr<TXDoc> document;
  try {
    document = std::make_unique<TXDoc>(kTrackList);
    root = document->GetRootNode();
  } catch (const std::exception& error) {
    LogError(std::string(kTrackList) + ": " + error.what(), kSource);
    root.reset();
  }
  if (root == nullptr) {
    LogError(std::string("No tracks: ") + kTrackList + " is missing or empty", kSource);
    return;
  }
  const int32_t children = root->GetNumChildren();
  for (int32_t i = 0; i < children; ++i) {
    std::unique_ptr<TXNode> child = root->GetNode(i);
    // Comments and loose text are no tracks.
    if (child == nullptr || child->GetName() == "#text") continue;
    // The ID is the size of the list before the track is added, so it equals the track's index
    // even when text nodes were skipped. Track(ID() + 1) and Track(ID() - 1) rely on that.
    auto* track = new TSoundMenuMusicItem(static_cast<int32_t>(m_MusicTracks.size()), *child, this);
    m_Root->AddChild(track, true);
    m_MusicTracks.push_back(track);
  }
  m_NumTracks = static_cast<int32_t>(m_MusicTracks.size());
  if (m_NumTracks == 0) LogError(std::string("No tracks in ") + kTrackList, kSource);
}

// Null past either end, so callers can ask for a neighbour without testing first;
// OnMusicMenuItemPressed ignores the null and OnUpdate turns it into a wrap to the first track.
TSoundMenuMusicItem* TSoundMenu::Track(int32_t index) const {
  if (index < 0 || index >= m_NumTracks) return nullptr;
  return m_MusicTracks[static_cast<size_t>(index)];
}

void TSoundMenu::Show() {
  ShowExtrasPage(this, *m_FadeInAnim, *m_FadeOutAnim);
  // The running menu sequence ends before a track starts; Hide starts the main menu's sequence
  // again.
  if (TMusicManager* music = Music()) music->StopSequence(true);
  // The volume as set, not as heard: without a sound device the heard volume is 0, and
  // putting that back on close would mute the player's setting.
  m_CurrentGameMusicVolume = GetSetMusicVolume();
  // Volume 0 puts the knob at the left end, 1 at the right end and 0.5 halfway along the span.
  m_VolumeSlider->Transform()->m_Position.m_X = m_CurrentGameMusicVolume * kVolumeKnobSpan + kVolumeKnobLeft;
  if (m_NumTracks == 0) {
    // Without tracks there is nothing for these buttons to act on; Back and the volume knob stay
    // in use.
    for (TMenuButton* button : {m_PauseButton, m_PlayButton, m_NextButton, m_PrevButton}) button->SetActive(false);
    return;
  }
  // Always from the first track, whatever played before.
  if (m_CurrentTrackPlaying != nullptr) m_CurrentTrackPlaying->OnItemStopped();
  // Cleared so that the press below is not ignored as a press on the current track when the first
  // track was the last one played.
  m_CurrentTrackPlaying = nullptr;
  OnMusicMenuItemPressed(m_MusicTracks.front());
}

void TSoundMenu::OnShowFinished() { OnExtrasPageShown(); }

void TSoundMenu::OnBackPressed() {
  if (ExtrasPageMayClose(this)) Hide();
}

// The drag is stopped first, since one more frame of it would set the volume from the knob again
// after the player's own has been put back. That volume is restored before the main menu's music
// starts, so the music does not begin at the knob's level.
void TSoundMenu::Hide() {
  m_VolumeSliderAnim->StopAnimation();
  HideExtrasPage(this, *m_FadeInAnim, *m_FadeOutAnim);
  StopMusicFadeOut();
  SetMusicVolume(m_CurrentGameMusicVolume);
  if (TMusicManager* music = Music()) {
    music->SetVolume(m_CurrentGameMusicVolume);
    music->StartSequence("MAIN_MENU", -1, -1, true);
  }
}

void TSoundMenu::OnHideFinished() {
  OnExtrasPageHidden();
  // The unload comes last because the page may be gone when it returns.
  if (TMenuEngine* menus = Menus()) menus->UnloadSoundMenu();
}

void TSoundMenu::ShowPlaying() {
  m_PauseButton->Transform()->SetVisible(true);
  m_PlayButton->Transform()->SetVisible(false);
  // On the last track the next button is inactive: with five tracks the IDs run from 0 to 4, and
  // it answers up to ID 3. Only the automatic advance in OnUpdate goes from the last track back to
  // the first.
  m_NextButton->SetActive(m_CurrentTrackPlaying != nullptr && m_CurrentTrackPlaying->ID() < m_NumTracks - 1);
}

// The one place where the current track changes to another. The old row is released before the
// pointer moves on, and ShowPlaying runs after it has moved because it judges the next button by
// the new track. Null and the current track are ignored, which is why a restart of the same track
// needs RestartCurrent.
void TSoundMenu::OnMusicMenuItemPressed(TSoundMenuMusicItem* item) {
  if (item == nullptr || item == m_CurrentTrackPlaying) return;
  m_TrackIsPaused = false;
  PlayMusicFadeIn(item->MusicFilePath());
  if (m_CurrentTrackPlaying != nullptr) m_CurrentTrackPlaying->OnItemStopped();
  m_CurrentTrackPlaying = item;
  // Neighbouring tracks may share a picture; the swap runs only when the path differs from the one
  // on show.
  if (item->BackgroundFilePath() != m_CurrentThumbnailAssetPath) {
    m_CurrentThumbnailAssetPath = item->BackgroundFilePath();
    m_Thumbnail->SwapImage(m_CurrentThumbnailAssetPath, kThumbnailSwapMs);
  }
  ShowPlaying();
  item->OnItemPlaying();
  // The count starts over with the track, or the time of the old one would make OnUpdate skip
  // ahead too early.
  m_CurrentTrackElaspedTime = 0.0f;
}

// The flag also halts the time count in OnUpdate, so a paused track does not run out and advance.
void TSoundMenu::OnPauseButtonPressed() {
  m_PauseButton->Transform()->SetVisible(false);
  m_PlayButton->Transform()->SetVisible(true);
  PauseMusic();
  m_TrackIsPaused = true;
}

void TSoundMenu::OnPlayButtonPressed() {
  m_PauseButton->Transform()->SetVisible(true);
  m_PlayButton->Transform()->SetVisible(false);
  ResumeMusic();
  m_TrackIsPaused = false;
}

void TSoundMenu::OnNextPressed() {
  if (m_CurrentTrackPlaying == nullptr) return;
  OnMusicMenuItemPressed(Track(m_CurrentTrackPlaying->ID() + 1));
}

// Plays the current track from its start, also out of a pause. The row and the thumbnail are right
// already and stay untouched. Callers make sure that a track is current.
void TSoundMenu::RestartCurrent() {
  StopMusic();
  PlayMusic(m_CurrentTrackPlaying->MusicFilePath());
  m_CurrentTrackElaspedTime = 0.0f;
  m_TrackIsPaused = false;
  ShowPlaying();
}

// Early in a track this goes to the one before; later, or on the first track, it starts the
// current one again. Two quick presses late in a track therefore restart it and then step back.
void TSoundMenu::OnPrevPressed() {
  if (m_CurrentTrackPlaying == nullptr) return;
  const int32_t id = m_CurrentTrackPlaying->ID();
  if (id > 0 && m_CurrentTrackElaspedTime < kPreviousTrackWindowMs) {
    OnMusicMenuItemPressed(Track(id - 1));
  } else {
    RestartCurrent();
  }
}

void TSoundMenu::OnVolumeSliderPressed() { m_VolumeSliderAnim->StartAnimation(); }

void TSoundMenu::OnVolumeSliderReleased() { m_VolumeSliderAnim->StopAnimation(); }

// The reverse of the placing in Show: the knob's distance from the left end divided by the span,
// held to the range 0 to 1. The volume follows the knob while it is dragged, not just on release.
void TSoundMenu::OnVolumeSliderAnimFrame() {
  const float volume = (m_VolumeSlider->Transform()->m_Position.m_X - kVolumeKnobLeft) / kVolumeKnobSpan;
  SetMusicVolume(std::fmin(1.0f, std::fmax(0.0f, volume)));
}

// Covers a page that is freed without Hide having run, so that the knob's volume does not outlive
// the page. After a Hide it merely sets the same value again.
void TSoundMenu::PrepDestroy() {
  SetMusicVolume(m_CurrentGameMusicVolume);
  TBaseSceneNode::PrepDestroy();
}

// Counts the playing time itself and moves on when the listed length is reached, rather than
// asking the sound system whether the track has ended. A length of 205000 ms thus starts the next
// track after 205 s of unpaused play, so a wrong length in the list cuts a track short or lets it
// run over.
void TSoundMenu::OnUpdate(float frameTime) {
  if (m_CurrentTrackPlaying != nullptr) {
    if (!m_TrackIsPaused) m_CurrentTrackElaspedTime += static_cast<float>(getFrameDuration());
    // A track without a length plays on: advancing on it would run through the whole list
    // one track a frame.
    const float duration = m_CurrentTrackPlaying->Duration();
    if (duration > 0.0f && m_CurrentTrackElaspedTime >= duration) {
      TSoundMenuMusicItem* next = Track(m_CurrentTrackPlaying->ID() + 1);
      // A track is current here, so the list has at least one entry and front() is valid.
      if (next == nullptr) next = m_MusicTracks.front();
      // A one-track list wraps onto itself: the stream loops, only the count starts over.
      if (next == m_CurrentTrackPlaying) {
        m_CurrentTrackElaspedTime = 0.0f;
      } else {
        OnMusicMenuItemPressed(next);
      }
    }
  }
  SetUserDebugValue(std::to_string(static_cast<int64_t>(m_CurrentTrackElaspedTime)));
  TBaseSceneNode::OnUpdate(frameTime);
}
