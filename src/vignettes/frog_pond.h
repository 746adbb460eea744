#pragma once
// Kind 41, "Frogs": a pond with eight lily pads in a ring (0 at the top right, clockwise)
// and eight flies circling inside them. Frogs sit on pads 0 and 4 from a new game; the
// player drops six more from the inventory. Clicking a frog eats the fly in front of it or
// spits its fly back, and every eat or spit turns the fly ring one step. With all eight
// flies eaten the frogs leap into the pond, a chest rises and gives three dye powders.
// The close-up is full-screen and persistent, and never completes.
#include <array>
#include <cstdint>
#include <memory>

#include "core/records/frog_records.h"
#include "vignettes/frog_pond_nodes.h"
#include "vignettes/vignette_frames.h"

class TDelayAnim;
class TFrameSprite;
class TLinePathTimeAnim;
class TVec3;

class TFrogVignette : public TPersistentVignette {
 public:
  static constexpr int32_t kPads = 8;
  explicit TFrogVignette(TFrogSaveState* saveState);
  ~TFrogVignette() override;

  bool Update(float frameTime) override;
  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  TFrogSaveState& SaveState() const { return *m_saveState; }
  TFrameSprite* LeapFrogSprite() const { return m_leapFrogSprite.get(); }
  TFrameSprite* FlyIdle() const { return m_flyIdleSprite.get(); }
  TFrameSprite* FlyMove() const { return m_flyMoveSprite.get(); }

  // The ring position p's point; null for p outside 0..7.
  static std::unique_ptr<TVec3> GetFlyDesiredPos(int32_t p);
  // The fly in front of the frog on the pad: fly i sits at ring position (i + turn) mod 8.
  TFly* GetFlyByFrogID(int32_t pad) const;
  TFly* GetFlyByID(int32_t id) const;
  void RotateFlies();
  void LockMouse(float ms);
  void OnFrogSplash(int32_t pad);
  void OnResetPress();
  void OnChestFadeInStart();
  void OnFrogSpotPress(int32_t pad);
  void OnFrogPlace(int32_t pad);
  void MoveFlies(bool animate);
  void MoveFlyRoot(int32_t i, int32_t from, int32_t to, bool animate);
  void HardSyncFlyRoots();
  void SyncFliesVisible(bool animate);
  void CheckWin();
  void SetWinState();
  void ReleaseFrogs(bool animate);
  void OnFrogReleaseDelayStop();
  void KillAllFrogs();
  void ResetFrogPuzzle(bool animate);
  void OnFlyMoveStart();
  void OnFlyMoveStop();
  static std::string PadGlint(int32_t pad) { return "TOOL_TPFrog" + std::to_string(pad); }

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  std::array<TFrog*, kPads> m_Frogs{};
  std::array<TFly*, kPads> m_Flies{};
  std::array<TBaseSceneNode*, kPads> m_flyRoots{};
  std::array<std::unique_ptr<TLinePathTimeAnim>, kPads> m_flyRootMoves;
  std::array<TLeapFrog*, kPads> m_leapFrogs{};
  std::array<TBaseSceneNode*, kPads> m_frogSpots{};
  TFrogChest* m_chest = nullptr;
  std::unique_ptr<TDelayAnim> m_mouseLockDelay;
  TFrogReset* m_reset = nullptr;
  TFrogPond* m_pond = nullptr;
  TFrogPond* m_upperPond = nullptr;
  int32_t m_currJumpingFrog = 0;
  int32_t m_frogsJumped = 0;
  // One delay of 2 to 300 ms, drawn anew for each of the eight frogs in turn.
  std::unique_ptr<TDelayAnim> m_frogReleaseDelay;
  std::array<int32_t, kPads> m_frogsJumpSequence{3, 4, 7, 1, 5, 2, 6, 0};
  std::unique_ptr<TAlphaAnim> m_UpperPondFadeOut;
  TBaseSceneNode* m_boilEmitter = nullptr;
  TBaseSceneNode* m_poofEmitter = nullptr;
  std::array<TBaseSceneNode*, kPads> m_frogSplashEmitter{};

 private:
  void CreateObjects();
  void CreateAnimation();
  void ApplySaveState();
  TFrogSaveState* m_saveState;
  std::unique_ptr<TFrogSaveState> m_ownRecord;
  std::unique_ptr<TFrameSprite> m_flyIdleSprite;
  std::unique_ptr<TFrameSprite> m_flyMoveSprite;
  std::unique_ptr<TFrameSprite> m_leapFrogSprite;
};
