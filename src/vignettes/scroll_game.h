#pragma once
// Kind 35, "LBScrolls": the scroll game. A large scroll painted with a king, a fire, a
// sun, lightning and a calligrapher's hand; the player spells three words with flying
// glyphs, catching falling ones with the iris and steering rising ones past three rings
// of crows. Each word lights its picture, moves the sun and speeds the game up; the third
// wins: the king and the fire fade, the rays come out, the task step completes and the
// close-up closes itself three seconds later. The scroll's painted pixels are the inside.
#include <array>
#include <cstdint>
#include <memory>

#include "core/records/scroll_records.h"
#include "vignettes/scroll_crows.h"
#include "vignettes/scroll_letters.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAlphaRandomAnim;
class TDelayAnim;
class TFrameSprite;
class TLinePathTimeAnim;
class TShakeAnim;
class TStencilSceneNode;
class TTriggerListenerListener;

class TLBScrollsVignette : public TCustomCollisionVignette {
 public:
  static constexpr int32_t kGlyphs = 9;
  explicit TLBScrollsVignette(TLBScrollsSaveState* saveState);
  ~TLBScrollsVignette() override;

  void OnLoadToVRAM() override;
  bool Update(float frameTime) override;
  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  // Glyph n's plain and glowing frames (0..8); null outside.
  TFrameSprite* GetLetter(int32_t n) const;
  TFrameSprite* GetGlow(int32_t n) const;
  void WordDone();
  void CheckWin();
  void SetWinState();

  void ClickClose();
  void ClickDrown() {}
  void OnFlashEnd();
  void OnDelayEnd();
  void OnDelayDone();

  TLBScrollsSaveState& SaveState() const { return *m_saveState; }

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_Fire = nullptr;
  TSceneNode* m_King = nullptr;
  TSceneNode* m_KingHand = nullptr;
  TBaseSceneNode* m_KingHandEmitter = nullptr;
  TBaseSceneNode* m_KingPoof = nullptr;
  TSceneNode* m_Sun = nullptr;
  TSceneNode* m_SunGlow = nullptr;
  TSceneNode* m_SunRays = nullptr;
  TSceneNode* m_CloudMask = nullptr;
  TSceneNode* m_Lightning1 = nullptr;
  TSceneNode* m_Lightning2 = nullptr;
  TSceneNode* m_Lightning3 = nullptr;
  TSceneNode* m_PenHand = nullptr;
  TSceneNode* m_ArtBack = nullptr;
  TSceneNode* m_MusicBack = nullptr;
  TSceneNode* m_WriteBack = nullptr;
  TBaseSceneNode* m_Art = nullptr;
  TBaseSceneNode* m_Music = nullptr;
  TBaseSceneNode* m_Write = nullptr;
  TSceneNode* m_ArtSymbol = nullptr;
  TSceneNode* m_ArtWord = nullptr;
  TSceneNode* m_MusicSymbol = nullptr;
  TSceneNode* m_MusicWord = nullptr;
  TSceneNode* m_WriteSymbol = nullptr;
  TSceneNode* m_WriteWord = nullptr;
  TBaseSceneNode* m_ArtSymbolEmitter = nullptr;
  TBaseSceneNode* m_ArtWordEmitter = nullptr;
  TBaseSceneNode* m_MusicSymbolEmitter = nullptr;
  TBaseSceneNode* m_MusicWordEmitter = nullptr;
  TBaseSceneNode* m_WriteSymbolEmitter = nullptr;
  TBaseSceneNode* m_WriteWordEmitter = nullptr;
  TBaseSceneNode* m_RainEmitter = nullptr;
  TBaseSceneNode* m_SteamEmitter = nullptr;
  TBaseSceneNode* m_CrowRoot = nullptr;
  TSceneNode* m_CrowMask = nullptr;
  TStencilSceneNode* m_Stencil = nullptr;
  TBaseSceneNode* m_LeftBoundingBox = nullptr;
  TBaseSceneNode* m_LeftMidBoundingBox = nullptr;
  TBaseSceneNode* m_BottomBoundingBox = nullptr;
  TBaseSceneNode* m_MidLeftBoundingBox = nullptr;
  TBaseSceneNode* m_MidBoundingBox = nullptr;
  TBaseSceneNode* m_RightBoundingBox = nullptr;

  TScrollIris* m_Iris = nullptr;
  TCrowCircle* m_CrowRing1 = nullptr;
  TCrowCircle* m_CrowRing2 = nullptr;
  TCrowCircle* m_CrowRing3 = nullptr;
  TScrollsWord* m_Word = nullptr;
  TScrollsLetterManager* m_LetterManager = nullptr;

  std::array<std::unique_ptr<TFrameSprite>, kGlyphs> m_Letter;
  std::array<std::unique_ptr<TFrameSprite>, kGlyphs> m_Glow;

  std::unique_ptr<TAlphaAnim> m_FireFadeOut;
  std::unique_ptr<TAlphaAnim> m_KingFadeOut;
  std::unique_ptr<TAlphaAnim> m_SunRaysFadeIn;
  std::unique_ptr<TAlphaAnim> m_ArtFadeIn;
  std::unique_ptr<TAlphaAnim> m_MusicFadeIn;
  std::unique_ptr<TAlphaAnim> m_WriteFadeIn;
  std::unique_ptr<TLinePathTimeAnim> m_SunFirstMove;
  std::unique_ptr<TLinePathTimeAnim> m_SunSecondMove;
  std::unique_ptr<TLinePathTimeAnim> m_SunThirdMove;
  std::unique_ptr<TLinePathTimeAnim> m_SunFourthMove;
  std::unique_ptr<TLinePathTimeAnim> m_SunFifthMove;
  std::unique_ptr<TAlphaRandomAnim> m_Flicker1;
  std::unique_ptr<TAlphaRandomAnim> m_Flicker2;
  std::unique_ptr<TAlphaRandomAnim> m_Flicker3;
  std::unique_ptr<TDelayAnim> m_FlashDelayAnim;
  std::unique_ptr<TDelayAnim> m_WInDelay;
  std::unique_ptr<TShakeAnim> m_HandJiggle;
  TTriggerListenerListener* m_TriggerListenerListener = nullptr;  // m_FlashDelayAnim's

 private:
  TLBScrollsVignette(TLBScrollsSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  TLBScrollsSaveState* m_saveState;
  std::unique_ptr<TLBScrollsSaveState> m_ownRecord;
};
