#pragma once
// Kind 8, "FrankJournal": an open journal of three localised pages turned with a left and
// a right button. The first page holds a paper scrap to take (the combo piece); the second
// shows an ink mark that gives a tip once it has fully faded in. The journal never
// completes, so it is built with its screen set every time.
#include <array>
#include <memory>

#include "core/records/chapter1_more_records.h"
#include "scene/nodes/base_scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TSceneNode;
class TTextSceneNode;
class TFrankJournalVignette;

// A page: alpha 0 at creation; it fades in and out at 4 per second.
class TFrankJournalPage : public TBaseSceneNode {
 public:
  TFrankJournalPage();
  ~TFrankJournalPage() override;
  // Animated: both fades stop and the asked one starts; otherwise the alpha is set at once.
  void FadeIn(bool animate);
  void FadeOut(bool animate);

  std::unique_ptr<TAlphaAnim> m_fadeInAnim;
  std::unique_ptr<TAlphaAnim> m_fadeOutAnim;
};

// A page with its label's text (none, logged, when the font is missing).
class TFrankJournalPageText : public TFrankJournalPage {
 public:
  TFrankJournalPageText(const std::string& label, float x, float y);

  TTextSceneNode* m_text = nullptr;
};

// The left (0) or right (1) button: its picture rolls over while the pointer is on it.
class TFrankJournalButton : public TBaseSceneNode {
 public:
  TFrankJournalButton(TFrankJournalVignette* vignette, int32_t id, const std::string& idle, const std::string& over,
                      float x, float y);
  ~TFrankJournalButton() override;

  TFrankJournalVignette* m_vignette;
  int32_t m_id;
  TSceneNode* m_image = nullptr;
};

class TFrankJournalVignette : public TRectangleVignette {
 public:
  explicit TFrankJournalVignette(TFrankJournalSaveState* saveState);
  ~TFrankJournalVignette() override;

  void OnButtonPress(int32_t id);
  void OnComboPress();
  void OnComboAnimFinished();
  void OnHintClick();
  void TakeCombo();

  std::array<TFrankJournalPage*, 3> m_page{};
  TFrankJournalSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_combo = nullptr;
  TSceneNode* m_InkHint = nullptr;
  TFrankJournalButton* m_leftButton = nullptr;
  TFrankJournalButton* m_rightButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_ComboAlphaAnim;
  std::unique_ptr<TAlphaAnim> m_InkHintAlphaAnim;

 private:
  TFrankJournalVignette(TFrankJournalSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreatePages();
  void CreateButtons();
  void ApplySaveState();
  // Starts the fade towards 1 (in) or 0.
  static void Fade(TAlphaAnim& anim, bool in);
  std::unique_ptr<TFrankJournalSaveState> m_ownRecord;
};
