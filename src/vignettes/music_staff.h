#pragma once
// The music staff: a sheet with a treble staff over a bass staff, ten note columns each.
// Empty columns take the music-note item (placed at the middle height); every note is
// dragged up and down to one of five heights. While the close-up is open a playhead steps
// a column every 500 ms: the notes there are read, sound, glow red, orange or green by
// their distance from the melody and lock when right. At the tick for the last column of
// a pass that finds all twenty locked, the puzzle completes and closes.
//
// Notes, heights and locks go into the record as they change; the playhead does not (it
// starts at the first column with each build, and pauses while the close-up is closed).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/beacon_staff_records.h"
#include "scene/nodes/base_scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TAnimationPath;
class TDelayAnim;
class TSceneNode;
class TTriggerListenerListener;
class TVerticalMouseDragAnim;
class TMusicStaffVignette;

// The note of one rail: its shadow, its picture (dragged, pressed) and its glow.
class TMusicStaffNote : public TBaseSceneNode {
 public:
  TMusicStaffNote(TMusicStaffVignette* vignette, int32_t railID);
  ~TMusicStaffNote() override;

  void OnGlowStart();
  void OnGlowFadeInStop() {}
  void OnGlowStop();
  void OnNotePress();
  void OnNoteRelease();
  void CreateAnimations();
  void Glow(ENoteState state);
  void Place();
  void Lock();
  void EnableMouse(bool enabled);
  void EnableListener(bool enabled);

  TMusicStaffVignette* m_vignette;
  int32_t m_railID;
  TSceneNode* m_shadow = nullptr;
  TSceneNode* m_note = nullptr;
  TSceneNode* m_glow = nullptr;
  std::unique_ptr<TAnimationPath> m_glowPath;
  // The path's.
  TAlphaAnim* m_glowFadeIn = nullptr;
  TDelayAnim* m_glowHold = nullptr;
  TAlphaAnim* m_glowFadeOut = nullptr;
  TTriggerListenerListener* m_OnGlowFadeInStop = nullptr;  // the fade-in's
};

// One column of one staff: takes a note item while empty and carries the note.
class TMusicStaffRail : public TBaseSceneNode {
 public:
  TMusicStaffRail(TMusicStaffVignette* vignette, int32_t id);
  ~TMusicStaffRail() override;

  void OnRailPress();
  void EnableMouse(bool enabled);
  // The note at the height, shown and draggable; the rail takes no further presses.
  void PlaceNote(int32_t height);
  // The y of a height inside the rail.
  static float GetNoteHeight(int32_t height);
  // The height nearest to the note's y; exactly half-way goes to the smaller height.
  int32_t GetNoteHeightID() const;
  static int32_t HeightIDFromY(float y);
  void StartDragAnim();
  void StopDragAnim();
  void RefreshDragAnimEndPoints();
  void Glow(ENoteState state);
  void Lock();
  void EnableListener(bool enabled);

  TMusicStaffVignette* m_vignette;
  int32_t m_id;
  std::unique_ptr<TVerticalMouseDragAnim> m_dragAnim;
  TMusicStaffNote* m_note = nullptr;  // its child
};

// Kind 19, "MusicStaff".
class TMusicStaffVignette : public TRectangleVignette {
 public:
  static constexpr int32_t kColumns = TMusicStaffSaveState::kColumns;

  explicit TMusicStaffVignette(TMusicStaffSaveState* saveState);
  ~TMusicStaffVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  TMusicStaffRail* GetRail(int32_t id) const;
  void OnRailPress(int32_t id);
  void OnNotePress(int32_t id);
  void OnNoteRelease(int32_t id);
  void OnNoteGlowStart(int32_t id);
  void OnIntervalComplete();
  void OnIntervalStop(int32_t id) { EvaluateRail(id); }
  void EvaluateRail(int32_t id);
  void StartFinalAnim();

  TMusicStaffSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TBaseSceneNode* m_foreground = nullptr;
  TSceneNode* m_paper = nullptr;
  TSceneNode* m_dragon = nullptr;
  TSceneNode* m_griffin = nullptr;
  TSceneNode* m_clef = nullptr;
  TSceneNode* m_upperStaff = nullptr;
  TSceneNode* m_lowerStaff = nullptr;
  int32_t m_currNote = 0;
  std::unique_ptr<TDelayAnim> m_intDelay;
  TTriggerListenerListener* m_intDelayTrigger = nullptr;  // m_intDelay's
  std::array<TMusicStaffRail*, kColumns> m_upperRail{};
  std::array<TMusicStaffRail*, kColumns> m_lowerRail{};
  TSceneNode* m_flicker = nullptr;
  std::unique_ptr<TAlphaPulsateAnim> m_flickerAnim;
  TSceneNode* m_shadow = nullptr;
  std::unique_ptr<TAlphaPulsateAnim> m_shadowAnim;

 private:
  TMusicStaffVignette(TMusicStaffSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateRails();
  void CreateAnimations();
  void ApplySaveState();
  std::unique_ptr<TMusicStaffSaveState> m_ownRecord;
};
