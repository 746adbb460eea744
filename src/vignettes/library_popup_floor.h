#pragma once
// The library pop-up book's floor code: four floor buttons, one for each season book
// (0 flower / spring, 1 butterfly / summer, 2 leaf / fall, 3 flake / winter), each with a
// slot for its decal, and the glowing ring that marks the floor while decals are missing.
//
// A slot takes presses only after the book readies it (ResetPlacementState) and until its
// decal is in. The right decal (or the developer's "debug" item) is taken from the
// inventory and shown, and the book hears of it; nothing or another item gives the slot's
// tip and the item stays on the cursor.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TLBPopupSunChain;
class TLinePathTimeAnim;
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

// The flags of the book's record that the floor code writes.
struct TLBPopupFloorRecord {
  std::array<bool, 4>* decalsPlaced = nullptr;
  bool* mastermindSolved = nullptr;
  bool* stairsRevealed = nullptr;
};

// The book's floor code: the floor lines under the page, the decals' completion, and the
// way down. With the fourth decal the story's progression is stored at once and the code
// completes half a second later: the symbols glow, the ring fades, the floor lines flash
// while the floor light comes on, the buttons slide apart, and the book goes down the
// spiral stair. A skip completes it the same way. The book owns it.
class TLBPopupFloorCode {
 public:
  // page: the open page the floor lines hang under; sun: the chain whose floor light the
  // completion uses; skipOff: stops the book's skip gauge.
  TLBPopupFloorCode(TBaseSceneNode* page, const std::array<TLBPopupMastermindButton*, 4>& buttons,
                    TLBPopupMastermindRing* ring, TLBPopupSunChain* sun, const TLBPopupFloorRecord& record,
                    std::function<void()> skipOff);
  ~TLBPopupFloorCode();
  TLBPopupFloorCode(const TLBPopupFloorCode&) = delete;
  TLBPopupFloorCode& operator=(const TLBPopupFloorCode&) = delete;

  void PrepDecalPlacement();
  void OnDecalPlace(int32_t buttonType);
  void CheckDecalsPlacedComplete();
  void OnDecalPlaceDelayStop();
  void CompleteMastermind();
  void OnMastermindWaitStop();
  void OnMastermindLightFadeStop();
  void OnMastermindButtonMoveStop();
  void OnSkip();
  // The record onto the floor: ready slots and the ring for a raised statue with decals
  // missing; the way down again for a completed code; then each button's decal.
  void ApplySaveState(bool librarianRaised);
  // The book's closing.
  void Stop();

  std::array<TLBPopupMastermindButton*, 4> m_mastermindButtons;  // nodes of the page
  TLBPopupMastermindRing* m_mastermindGlow;
  TLBPopupSunChain* m_sun;
  TLBPopupFloorRecord m_record;
  std::function<void()> m_skipOff;
  TBaseSceneNode* m_mastermindLightRoot = nullptr;
  std::array<TSceneNode*, 4> m_mastermindLights{};
  std::array<TLinePathTimeAnim*, 4> m_mastermindButtonMoveAnims{};  // owned by the path
  std::unique_ptr<TAnimationPath> m_mastermindButtonMovePath;
  std::unique_ptr<TFadeHoldFadeAnim> m_MasterMindLightFadePath;
  std::unique_ptr<TDelayAnim> m_mastermindWait;
  std::unique_ptr<TDelayAnim> m_decalFinalPlaceDelay;
  bool m_skipTriggered = false;

 private:
  void CreateMastermindLights(TBaseSceneNode* page);
  bool IsDecalsPlaced() const;
  // Set while closing stops the steps, so that no stop starts the next one.
  bool m_stopping = false;
};
