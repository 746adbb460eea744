#pragma once
// The eleven chalkboard scenes. Scene 0 assembles the hot-air balloon and the girl walks to
// it and flies off; in scenes 1 to 10 the balloon drifts in from the top left, the player
// completes the drawing below it and the balloon sails off to the right, which leads to the
// next scene. Scenes 8, 9 and 10 have no pieces of their own: their bubble holds only
// flotsam and they never end.
//
// Pieces are registered in a fixed order per scene, so their record slots follow it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Complete here, not only declared: Own's conversion to the owning pointer needs its
// destructor wherever this header is read, and clang looks it up at once.
#include "scene/animation/base_animation.h"
#include "vignettes/chalkboard_scene.h"

class TAlphaAnim;
class TAnimationPath;
class TBlinkAnim;
class TC1SplineAnimation;
class TCHBalloon;
class TLinePathTimeAnim;
class TRotateBounceAnim;
class TRotationAnim;
class TShakeAnim;

// Builds scene n (0..10) of the board.
std::unique_ptr<TChalkboardScene> NewChalkboardScene(TLChalkboardVignette* vignette, int32_t sceneID);

// One row of a scene's piece table.
struct TChalkPieceRow {
  const char* name;
  const char* piece;    // the piece image, in the scene's art folder
  float size;           // scale in the bubble
  float handle;         // rotate-handle size factor
  bool free;            // fits at any angle
  float x, y;           // the hot spot
  const char* outline;  // "" for none
  const char* finale;   // "" for none
  bool finalAt = false;  // the final thought stands at (fx, fy), not at the hot spot
  float fx = 0, fy = 0;
};

// What every scene of the board adds to the framework: the piece table and the owned
// animations, whose stop listeners are cleared before the scene is taken apart.
class TChalkboardTableScene : public TChalkboardScene {
 public:
  TChalkboardTableScene(TLChalkboardVignette* vignette, int32_t sceneID);
  ~TChalkboardTableScene() override;

 protected:
  // Registers the piece, its hot spot (radius 30, desired angle 0) and its final thought.
  void RegisterRow(const TChalkPieceRow& row);
  // The bubble at (x, y) with the board's holder places (third one moved for scenes 6..10).
  void PlaceBubble(float x, float y);
  // An image of the scene's art folder under the parent (the scene when null); centred
  // anchors it at its image centre.
  TSceneNode* Decoration(const std::string& name, const std::string& image, float x, float y, bool centred,
                         TBaseSceneNode* parent = nullptr);
  template <class A>
  A* Own(std::unique_ptr<A> anim) {
    A* raw = anim.get();
    m_owned.push_back(std::unique_ptr<TBaseAnimation>(anim.release()));
    return raw;
  }
  // An animation owned by a path of this scene: its stop listeners are cleared too.
  void Quiet(TBaseAnimation* anim) { m_quiet.push_back(anim); }
  // Shows or hides the hot spot and the final thought of the name.
  void ShowPiece(const std::string& name, bool visible);

 private:
  std::vector<std::unique_ptr<TBaseAnimation>> m_owned;
  std::vector<TBaseAnimation*> m_quiet;
};

class TChalkboardScene0 : public TChalkboardTableScene {
 public:
  explicit TChalkboardScene0(TLChalkboardVignette* vignette);
  void OnHotSpotComplete(const std::string& name, bool animate) override;
  void BeginFinalSequence() override;
  void OnIrisPathStop();
  void OnFinalDelayStop();
  void OnHotBalloonPathStop();

  TDelayAnim* m_finalDelay = nullptr;
  TSceneNode* m_ropes = nullptr;
  TCHBalloon* m_hotBalloon = nullptr;
  TC1SplineAnimation* m_hotBalloonPath = nullptr;
  TSceneNode* m_iris = nullptr;
  TC1SplineAnimation* m_irisPath = nullptr;
};

// Scenes 1 to 10: the balloon's intro, the play, the final delay and the exit path.
class TChalkboardBalloonScene : public TChalkboardTableScene {
 public:
  // pathB: the exit path of the later scenes.
  TChalkboardBalloonScene(TLChalkboardVignette* vignette, int32_t sceneID, float startX, float startY, float scale,
                          float finalDelayMs, bool pathB);
  void OnLevelStart() override;
  void OnReset() override;
  void BeginFinalSequence() override;
  virtual void OnBalloonIntroPathStop();
  void OnFinalDelayStop();
  void OnBalloonPathStop();

  TDelayAnim* m_finalDelay = nullptr;
  TCHBalloon* m_balloon = nullptr;
  TC1SplineAnimation* m_balloonPath = nullptr;
  TC1SplineAnimation* m_balloonIntroPath = nullptr;

 protected:
  // Builds the balloon at its start, every part shown; the derived constructor calls it
  // where the balloon belongs in the drawing order.
  void BuildBalloon();

 private:
  float m_startX, m_startY, m_scale, m_finalDelayMs;
  bool m_pathB;
};

class TChalkboardScene1 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene1(TLChalkboardVignette* vignette);
  void OnHotSpotComplete(const std::string& name, bool animate) override;
  void OnCloudComplete(bool animate);
  void OnRainbowArcFadeInStop();

  TSceneNode* m_giraffeBody = nullptr;
  TSceneNode* m_bird1 = nullptr;
  TSceneNode* m_bird2 = nullptr;
  TSceneNode* m_smallFish = nullptr;
  TSceneNode* m_rainbowArc = nullptr;
  TSceneNode* m_smallStar = nullptr;
  TSceneNode* m_star = nullptr;
  TAnimationPath* m_rainbowArcFade = nullptr;
  TDelayAnim* m_rainbowArcDelay = nullptr;  // the path's
  TAlphaAnim* m_rainbowArcFadeIn = nullptr;  // the path's
  TBaseSceneNode* m_rainRoot = nullptr;
};

class TChalkboardScene2 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene2(TLChalkboardVignette* vignette);

  TSceneNode* m_castleMG = nullptr;
  TSceneNode* m_cloud = nullptr;
  TSceneNode* m_cloudFront = nullptr;
  TSceneNode* m_fgMountains = nullptr;
};

class TChalkboardScene3 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene3(TLChalkboardVignette* vignette);
  void OnLevelStart() override;
  void OnHotSpotComplete(const std::string& name, bool animate) override;

  TSceneNode* m_bgIsland = nullptr;
  TSceneNode* m_bgWindmill = nullptr;
  TSceneNode* m_fgIsland = nullptr;
  TSceneNode* m_fgWindmill = nullptr;
  TSceneNode* m_mgIslandChunk = nullptr;
  TSceneNode* m_mgWindmill = nullptr;
  TRotationAnim* m_bgWindmillRot = nullptr;
  TRotationAnim* m_mgWindmillRot = nullptr;
  TRotationAnim* m_fgWindmillRot = nullptr;
};

class TChalkboardScene4 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene4(TLChalkboardVignette* vignette);
  void OnLevelStart() override;
  void OnLevelStop() override;
  void OnHotSpotComplete(const std::string& name, bool animate) override;
  void OnScarecrowIn();
  void OnSquirrelShakeStop();
  void OnSquirrelDelayStop();

  TSceneNode* m_mg = nullptr;
  TSceneNode* m_fgScarecrow = nullptr;
  TSceneNode* m_bgScarecrow = nullptr;
  TSceneNode* m_blink = nullptr;
  TBlinkAnim* m_blinkAnim = nullptr;
  std::array<TSceneNode*, 2> m_crows{};
  std::array<TLinePathTimeAnim*, 2> m_crowFlights{};
  TSceneNode* m_geese = nullptr;
  TSceneNode* m_pumpkinFace = nullptr;
  TAlphaAnim* m_fgScarecrowFadeIn = nullptr;
  TAlphaAnim* m_bgScarecrowFadeOut = nullptr;
  TAlphaAnim* m_pumpkinFaceFadeIn = nullptr;
  TRotateBounceAnim* m_fgScarecrowBounce = nullptr;
  TSceneNode* m_squirrel = nullptr;
  TShakeAnim* m_squirrelShake = nullptr;
  TDelayAnim* m_squirrelDelay = nullptr;
  bool m_squirrelTrigger = false;
};

class TChalkboardScene5 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene5(TLChalkboardVignette* vignette);
  void OnLevelStart() override;
  void OnHotSpotComplete(const std::string& name, bool animate) override;
  void BeginFinalSequence() override;

  TBaseSceneNode* m_heartRoot = nullptr;
  TSceneNode* m_family = nullptr;
  TSceneNode* m_disk = nullptr;
  TSceneNode* m_iris = nullptr;
  TRotationAnim* m_diskRot = nullptr;
};

class TChalkboardScene6 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene6(TLChalkboardVignette* vignette);
  void OnReset() override;
  void OnBalloonIntroPathStop() override;
  void ActivateScene();

  TSceneNode* m_mg = nullptr;
  TAlphaAnim* m_mgFadeIn = nullptr;
};

class TChalkboardScene7 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene7(TLChalkboardVignette* vignette);
  void OnLevelStart() override;
  void OnHotSpotComplete(const std::string& name, bool animate) override;
  void StartDragonSequence();

  std::array<TSceneNode*, 2> m_dragons{};
  std::array<TRotationAnim*, 2> m_dragonAnims{};
  TSceneNode* m_mg = nullptr;
  TSceneNode* m_birds = nullptr;
  TSceneNode* m_iris = nullptr;
  TSceneNode* m_light = nullptr;
  TSceneNode* m_lightning = nullptr;
  TSceneNode* m_lowLeftCloud = nullptr;
  TAnimationPath* m_birdsAppear = nullptr;
  TAlphaAnim* m_birdsFadeIn = nullptr;  // the path's
  TLinePathTimeAnim* m_birdsMove = nullptr;  // the path's
};

// Scenes 8, 9 and 10: the balloon and a bubble of flotsam.
class TChalkboardScene8 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene8(TLChalkboardVignette* vignette);
};
class TChalkboardScene9 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene9(TLChalkboardVignette* vignette);
};
class TChalkboardScene10 : public TChalkboardBalloonScene {
 public:
  explicit TChalkboardScene10(TLChalkboardVignette* vignette);
};
