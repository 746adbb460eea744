#pragma once
// The second stage of the cart's play: a sea with a ship and a volcano, and a dragon
// puppet missing its head, its wing and its lance. The player fits the three pieces from
// the cart's drawer onto their hot spots; with the head on the dragon nods and breathes
// fire now and then (and when its head is clicked), with the wing on it flaps and bobs.
// The third piece sets the world travelling, and eleven seconds later the curtain falls.
#include <memory>

#include "levels/theater_cart_nodes.h"

class TAlphaAnim;
class TAnimationPath;
class TLinePathTimeAnim;
class TRotateByTimeAnim;
class TSceneNode;
class TStencilSceneNode;
class TTheaterCartCloud;
class TTheaterCartDragonLevel;
class TTheaterCartWave;
class TTriggerListenerListener;
class TVectorTimePathAnim;
class TWarbleSceneNode;

// The fireball's flight shared by the dragon and destroy stages: a quarter-second fade in,
// then 300 units down and to the right in 300 ms. The path owns both parts.
std::unique_ptr<TAnimationPath> TheaterCartFireBallFlight(TBaseSceneNode* fireBall, TAlphaAnim*& fade,
                                                          TVectorTimePathAnim*& flight);
// The fireball node: hidden, transparent, with its emitter cloned from the base one.
TBaseSceneNode* TheaterCartFireBallNode(TBaseSceneNode* parent);
// The puppet's jaw when it breathes fire: open (250 ms), wait (300 ms), close (500 ms).
std::unique_ptr<TAnimationPath> TheaterCartJawPath(TSceneNode* mouth, TVectorTimePathAnim*& open, TDelayAnim*& wait,
                                                   TVectorTimePathAnim*& close);

// A piece of scenery that slides along once when the world travels.
class TTheaterCartTraveller : public TBaseSceneNode {
 public:
  ~TTheaterCartTraveller() override;
  void StartTravelAnim();
  TLinePathTimeAnim* TravelOutAnim() const { return m_TravelOutAnim.get(); }

 protected:
  TTheaterCartTraveller(TTheaterCartDragonLevel* stage, const TVec3& position);
  void SetTravel(const TVec3& to, float durationMs);

  TTheaterCartDragonLevel* m_TheaterCartDragonLevel;
  TBaseSceneNode* m_Root;
  std::unique_ptr<TLinePathTimeAnim> m_TravelOutAnim;
};

class TTheaterCartShip : public TTheaterCartTraveller {
 public:
  explicit TTheaterCartShip(TTheaterCartDragonLevel* stage);
  TSceneNode* m_Ship;
};

class TTheaterCartKingdom : public TTheaterCartTraveller {
 public:
  explicit TTheaterCartKingdom(TTheaterCartDragonLevel* stage);
  TSceneNode* m_Kingdom;
};

class TTheaterCartVolcano : public TTheaterCartTraveller {
 public:
  explicit TTheaterCartVolcano(TTheaterCartDragonLevel* stage);
  ~TTheaterCartVolcano() override;
  // The splash rises from the crater and fades; a new press restarts it.
  void Erupt();

  TSceneNode* m_Volcano;
  TSceneNode* m_Lava;
  std::unique_ptr<TAnimationPath> m_EruptionAnim;
  TVectorTimePathAnim* m_LavaPathUp;  // owned by the eruption
  TAlphaAnim* m_LavaAlphaOutAnim;     // owned by the eruption
};

// The puppet: the body always, the head, wing and lance once placed, and the invisible
// hot spots where the missing pieces go.
class TTheaterCartDragon : public TBaseSceneNode {
 public:
  explicit TTheaterCartDragon(TTheaterCartDragonLevel* stage);
  // Disarms the fire timer's trigger before anything is freed.
  ~TTheaterCartDragon() override;

  // Shows the pieces the record has, silently.
  void ApplySaveState();
  void OnScreenEnter();
  void OnScreenExit();
  // With the head on and the jaw at rest: growl, open and close the jaw, and send a
  // fireball from the mouth.
  void ShootFireball();
  void OnHeadHotSpotPressed();
  void OnWingHotSpotPressed();
  void OnSpearHotSpotPressed();
  void CheckAllPiecesPlaced();
  // The banner's visible band grows from its bottom edge with the unroll timer.
  void UpdateUnroll();
  void OnUnrollDone() {}
  // The dragon stays where it hangs.
  void StartTravelAnim() {}

  TBaseSceneNode* m_Root;
  TSceneNode* m_Body;
  TBaseSceneNode* m_HeadOutline;
  TBaseSceneNode* m_HeadRoot;
  TSceneNode* m_Head;
  TSceneNode* m_Wing;
  TBaseSceneNode* m_WingOutline;
  TSceneNode* m_Mouth;
  TSceneNode* m_Spear;
  TWarbleSceneNode* m_SpearFlag;
  TStencilSceneNode* m_Stencil;
  std::unique_ptr<TDelayAnim> m_UnrollDelay;
  TBaseSceneNode* m_SpearOutline;
  std::unique_ptr<TRotateByTimeAnim> m_HeadRotationAnim;
  std::unique_ptr<TRotateByTimeAnim> m_WingRotationAnim;
  std::unique_ptr<TVectorTimePathAnim> m_DragonBobAnim;
  std::unique_ptr<TAnimationPath> m_ShootFireBallAnim;
  TVectorTimePathAnim* m_ShootFireBallMouthOpenAnim;   // owned by the jaw path
  TDelayAnim* m_ShootFireBallDelayAnim;                // owned by the jaw path
  TVectorTimePathAnim* m_ShootFireBallMouthCloseAnim;  // owned by the jaw path
  std::unique_ptr<TDelayAnim> m_FireDelay;
  TTriggerListenerListener* m_ShootFireballTriggerListener;  // owned by the fire timer

 private:
  // One piece clicked with whatever is held; true when it was placed.
  bool PlacePiece(const char* tool, const char* needTip, const char* wrongTip);
  void ShowHead();
  void ShowWing();
  void ShowSpear();

  TTheaterCartDragonLevel* m_TheaterCartDragonLevel;
  TTheaterCartLevelSaveState* m_SaveState;
};

class TTheaterCartDragonLevel : public TTheaterCartStage {
 public:
  explicit TTheaterCartDragonLevel(TTheaterCartLevel* cartLevel);
  ~TTheaterCartDragonLevel() override;

  void ApplySaveState() override;
  void OnScreenEnter() override;
  void OnScreenExit() override;
  // All three pieces are on: the world travels and the finale begins.
  void OnDragonComplete();
  // A fireball from the screen point, faded in, then flying down and right.
  void ShootFireBall(const TVec3& point);
  void OnFireBallPathFinished();

  TSceneNode* EmptyBackground() const { return m_EmptyBackground; }
  TTheaterCartDragon* Dragon() const { return m_Dragon; }
  TTheaterCartWave* Wave(int32_t index) const { return m_Waves[index]; }
  TTheaterCartShip* Ship() const { return m_Ship; }
  TTheaterCartVolcano* Volcano() const { return m_Volcano; }
  TTheaterCartKingdom* Kingdom() const { return m_Kingdom; }
  TBaseSceneNode* FireBall() const { return m_FireBall; }
  TAnimationPath* FireBallAnim() const { return m_FireBallAnim.get(); }

 private:
  TSceneNode* m_EmptyBackground = nullptr;
  TTheaterCartDragon* m_Dragon = nullptr;
  TTheaterCartWave* m_Waves[2] = {};
  TTheaterCartCloud* m_Clouds[3] = {};
  TTheaterCartShip* m_Ship = nullptr;
  TTheaterCartVolcano* m_Volcano = nullptr;
  TTheaterCartKingdom* m_Kingdom = nullptr;
  std::unique_ptr<TAnimationPath> m_FireBallAnim;
  TAlphaAnim* m_FireBallAlphaAnim = nullptr;         // owned by the path
  TVectorTimePathAnim* m_FireBallPathAnim = nullptr;  // owned by the path
  TBaseSceneNode* m_FireBall = nullptr;
  bool m_Travelled = false;  // the world has set off in this stage's life
};
