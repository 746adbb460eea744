#pragma once
// Kind 24, "LLibrarianDesk": the candle puzzle of the library, a full-screen persistent
// close-up. 28 candles stand on two loops of stops that the levers turn (desk_candles.h);
// the dragon head lights four stops, the griffin head blows out four others and the
// tassel blows out every candle (desk_buttons.h). Solved when the candles on the 12 given
// stops are lit and the other 16 are out; one second later the player goes on to the
// library statue. The strip at the bottom leaves for the desk's long shot.
//
// The record is written only by a complete check (every stop has its candle), so the
// stored layout always has every candle on a stop.
#include <memory>
#include <vector>

#include "core/records/librarian_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAlphaRandomAnim;
class TDelayAnim;
class TLinePathTimeAnim;
class TSceneNode;
class TDeskTrack;
class TDeskCandle;
class TDeskFireButton;
class TDeskAirButton;
class TDeskResetButton;

class TLLibrarianDeskVignette : public TPersistentVignette {
 public:
  explicit TLLibrarianDeskVignette(TLLibrarianDeskSaveState* saveState);
  ~TLLibrarianDeskVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  // The last candle standing exactly on (x, y); none while none stands there.
  TDeskCandle* GetCandle(float x, float y) const;
  void CheckWin();
  // The levers and both heads (not the tassel, not the exit strip).
  void DisableButtons();
  void EnableButtons();
  // Blows out every candle.
  void Reset();
  void UpdateSaveState();
  void SetWinState();
  void OnDelayDone();
  void OnExitPress();

  TLLibrarianDeskSaveState* SaveState() const { return m_saveState; }
  TLinePathTimeAnim* MetalBarOut() const { return m_MetalBarOut.get(); }
  TLinePathTimeAnim* MetalBarIn() const { return m_MetalBarIn.get(); }
  TLinePathTimeAnim* MetalBarMaskOut() const { return m_MetalBarMaskOut.get(); }
  TLinePathTimeAnim* MetalBarMaskIn() const { return m_MetalBarMaskIn.get(); }
  TBaseSceneNode* FireEmitter() const { return m_FireEmitter; }
  TBaseSceneNode* SmokeEmitter() const { return m_SmokeEmitter; }
  TBaseSceneNode* SnowSparkle() const { return m_SnowSparkle; }
  TBaseSceneNode* SnowEmitter() const { return m_SnowEmitter; }
  TAlphaAnim* DragonEyeFadeIn() const { return m_DragonEyeFadeIn.get(); }
  TSceneNode* DragonEye() const { return m_DragonEye; }
  TDelayAnim* EndDelay() const { return m_EndDelay.get(); }

  TLLibrarianDeskSaveState* m_saveState;
  // Nodes belong to the tree.
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TDeskTrack* m_TrackHorizontal = nullptr;  // the far loop's lever
  TDeskTrack* m_TrackVertical = nullptr;    // the front loop's lever
  TSceneNode* m_FrontHandleMask = nullptr;
  TSceneNode* m_LeftMask = nullptr;
  TSceneNode* m_RightMask = nullptr;
  std::vector<TDeskCandle*> m_Candles;
  TSceneNode* m_MetalBar = nullptr;
  TSceneNode* m_MetalBarMask = nullptr;
  TDeskFireButton* m_FireButton = nullptr;
  TDeskAirButton* m_AirButton = nullptr;
  TBaseSceneNode* m_FireEmitter = nullptr;
  TBaseSceneNode* m_SmokeEmitter = nullptr;
  TBaseSceneNode* m_DragonEmitter = nullptr;
  TSceneNode* m_DragonFaceMask = nullptr;
  TBaseSceneNode* m_SnowSparkle = nullptr;
  TBaseSceneNode* m_SnowEmitter = nullptr;
  TBaseSceneNode* m_GriffinEmitter = nullptr;
  TSceneNode* m_GriffinFaceMask = nullptr;
  TSceneNode* m_DragonBaseMask = nullptr;
  TSceneNode* m_DragonChinMask = nullptr;
  TSceneNode* m_GriffinBaseMask = nullptr;
  TSceneNode* m_GriffinChinMask = nullptr;
  TSceneNode* m_GriffinLight = nullptr;
  TSceneNode* m_DragonLight = nullptr;
  TSceneNode* m_HandleLight = nullptr;
  TSceneNode* m_FGLeft = nullptr;
  TSceneNode* m_FGRight = nullptr;
  TSceneNode* m_CandleLight = nullptr;
  TBaseSceneNode* m_Emitter = nullptr;
  TDeskResetButton* m_ResetButton = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  TBaseSceneNode* m_finishEmitter = nullptr;
  TSceneNode* m_DragonEye = nullptr;

  // The breath of the heads bounces with them.
  std::unique_ptr<TLinePathTimeAnim> m_EmitterBounceDown;
  std::unique_ptr<TLinePathTimeAnim> m_EmitterBounceUp;
  std::unique_ptr<TLinePathTimeAnim> m_AirEmitterBounceDown;
  std::unique_ptr<TLinePathTimeAnim> m_AirEmitterBounceUp;

 private:
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  void Flicker();
  void OnDragonEyeFadeIn();

  std::unique_ptr<TLinePathTimeAnim> m_MetalBarOut;
  std::unique_ptr<TLinePathTimeAnim> m_MetalBarIn;
  std::unique_ptr<TLinePathTimeAnim> m_MetalBarMaskOut;
  std::unique_ptr<TLinePathTimeAnim> m_MetalBarMaskIn;
  std::unique_ptr<TAlphaRandomAnim> m_FlickerAnim;
  std::unique_ptr<TDelayAnim> m_EndDelay;
  std::unique_ptr<TAlphaAnim> m_DragonEyeFadeIn;
  std::unique_ptr<TAlphaAnim> m_DragonEyeFadeOut;
  std::unique_ptr<TLLibrarianDeskSaveState> m_ownRecord;
};
