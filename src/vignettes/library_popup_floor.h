#pragma once
// The library pop-up book's floor code: four floor buttons, one for each season book
// (0 flower / spring, 1 butterfly / summer, 2 leaf / fall, 3 flake / winter), each with a
// slot for its decal, and the glowing ring that marks the floor while decals are missing.
//
// A slot takes presses only after the book readies it (ResetPlacementState) and until its
// decal is in. The right decal (or the developer's "debug" item) is taken from the
// inventory and shown, and the book hears of it; nothing or another item gives the slot's
// tip and the item stays on the cursor.
#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TFadeHoldFadeAnim;
class TLBPopupBookHooks;

// What differs between the four buttons.
struct TLBPopupButtonPlace {
  const char* buttonImage;
  const char* symbolCorrectImage;
  const char* symbolIncorrectImage;
  float symbolX, symbolY;
  const char* decalImage;
  float decalX, decalY;
  const char* glint;
  const char* decalItem;
  const char* slotName;
  const char* taskStep;
};
extern const TLBPopupButtonPlace kLBPopupButtonPlaces[4];

class TLBPopupMastermindButton : public TSceneNode {
 public:
  // buttonType 0..3 (flower, butterfly, leaf, flake).
  TLBPopupMastermindButton(TLBPopupBookHooks* vignette, int32_t buttonType);
  ~TLBPopupMastermindButton() override;

  void ResetPlacementState();
  void OnDecalPress();
  void ShowDecal();
  void ApplySaveState();
  void Glow(bool correct);

  TLBPopupBookHooks* m_vignette;  // not owned
  int32_t m_buttonType;
  TSceneNode* m_decal = nullptr;
  TSceneNode* m_symbol = nullptr;
  std::unique_ptr<TAlphaAnim> m_symbolAddFadeIn;
  std::unique_ptr<TAlphaAnim> m_symbolAddFadeOut;

 private:
  void SetGlintActive(bool active);
};

class TLBPopupMastermindRing : public TBaseSceneNode {
 public:
  TLBPopupMastermindRing();
  ~TLBPopupMastermindRing() override;

  void FadeIn(bool animate);
  void OnFadeInStop();
  void FadeOut(bool animate);

  TSceneNode* m_ring = nullptr;
  TBaseSceneNode* m_pulseEmitter = nullptr;
  std::unique_ptr<TFadeHoldFadeAnim> m_fadeIn;
  std::unique_ptr<TAlphaPulsateAnim> m_pulse;
  std::unique_ptr<TAlphaAnim> m_fadeOut;
};
