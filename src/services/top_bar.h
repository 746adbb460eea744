#pragma once
// The tip banner: a dark bar across the top of the screen with a short localised tip,
// fading in over 0.5 s, holding 2.5 s and fading out over 0.5 s. There is no queue: a
// new tip replaces the shown one at once. Showing the tip already held restarts its
// hold; showing it while it fades out fades it in again from nothing; showing it while
// it fades in changes nothing.
//
// Each phase runs on a timer of its own that the banner steps itself; Update tests the
// timer before stepping it, so a phase ends on the first update after its time is up.
#include <cstdint>
#include <memory>
#include <string>

class TBaseSceneNode;
class TSceneNode;
class TTextSceneNode;
class TTimer;
struct TFont;

enum TTopBarStage : int32_t { TFadeIn = 0, TWait = 1, TFadeOut = 2, TDone = 3 };

class TTopBar {
 public:
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kHoldSeconds = 2.5f;

  // Builds the hidden banner under the layer (when one is given).
  explicit TTopBar(TBaseSceneNode* layer);
  virtual ~TTopBar();
  TTopBar(const TTopBar&) = delete;
  TTopBar& operator=(const TTopBar&) = delete;

  // Shows the localised text of the label.
  void Show(const std::string& label);
  // Steps the phase; once per frame.
  virtual void Update();

  TTopBarStage Stage() const { return stage; }

  TBaseSceneNode* m_Layer;  // not owned
  TSceneNode* bar;
  TTextSceneNode* text;
  std::unique_ptr<TTimer> timer;
  TTopBarStage stage = TDone;
  TFont* font;
  TBaseSceneNode* root;  // owned; a child of the layer when there is one

 private:
  void StartTimer(float seconds);
};
