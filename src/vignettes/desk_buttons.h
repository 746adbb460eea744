#pragma once
// The three buttons of the librarian desk. The dragon head lights the candles on four
// stops of the far loop (13, 14, 15, 0) 1,250 ms after its press; the griffin head blows
// out those on four others (8, 7, 6, 5) after 750 ms; the tassel blows out every candle at
// the bottom of its bounce, 250 ms after its press. While a head acts, the levers and both
// heads take no clicks; the heads then run the desk's check. The tassel runs no check, so
// its reset reaches the record only with the next complete check.
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TLLibrarianDeskVignette;
class TLinePathTimeAnim;
class TDelayAnim;
class TAlphaAnim;

// A head or the tassel: one picture that bounces down and back in 250 ms each way.
class TDeskBouncingButton : public TSceneNode {
 public:
  ~TDeskBouncingButton() override;
  TLinePathTimeAnim* BounceDown() const { return m_BounceDown.get(); }
  TLinePathTimeAnim* BounceUp() const { return m_BounceUp.get(); }

  TLLibrarianDeskVignette* m_Parent;

 protected:
  TDeskBouncingButton(TLLibrarianDeskVignette* desk, const std::string& name, const std::string& image, float x, float y,
                      float drop, bool anchoredAtCentre);
  virtual void OnButtonClick() = 0;
  virtual void OnDownDone() = 0;
  virtual void OnUpDone() {}

  std::unique_ptr<TLinePathTimeAnim> m_BounceDown;
  std::unique_ptr<TLinePathTimeAnim> m_BounceUp;
};

// The dragon head ("FireButton").
class TDeskFireButton : public TDeskBouncingButton {
 public:
  explicit TDeskFireButton(TLLibrarianDeskVignette* desk);
  ~TDeskFireButton() override;
  // The end of the delay: lights far stops 13, 14, 15 and 0.
  void Light();
  TDelayAnim* LightDelay() const { return m_LightDelay.get(); }

  void OnButtonClick() override;

 protected:
  void OnDownDone() override;
  void OnUpDone() override;

 private:
  std::unique_ptr<TDelayAnim> m_LightDelay;
};

// The griffin head ("AirButton") with its blue eye glow.
class TDeskAirButton : public TDeskBouncingButton {
 public:
  explicit TDeskAirButton(TLLibrarianDeskVignette* desk);
  ~TDeskAirButton() override;
  // The end of the delay: blows out far stops 8, 7, 6 and 5.
  void BlowOut();
  void OnEyeFadeIn();

  void OnButtonClick() override;

  TSceneNode* m_Eye = nullptr;  // the tree's

 protected:
  void OnDownDone() override;
  void OnUpDone() override;

 private:
  std::unique_ptr<TAlphaAnim> m_EyeFadeIn;
  std::unique_ptr<TAlphaAnim> m_EyeFadeOut;
  std::unique_ptr<TDelayAnim> m_UnLightDelay;
};

// The tassel. Its node keeps the name "FireButton", as the desk's data has it.
class TDeskResetButton : public TDeskBouncingButton {
 public:
  explicit TDeskResetButton(TLLibrarianDeskVignette* desk);

  void OnButtonClick() override;

 protected:
  void OnDownDone() override;
};
