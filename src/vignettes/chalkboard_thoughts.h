#pragma once
// The movable and animated parts of a chalkboard scene.
//
// TCHThoughtNode, one chalk piece, moves through these states:
//   in the bubble   child of a bubble holder, scaled to its bubble size, wobbling, handle hidden
//   carried         child of the scene, full size, following the mouse, handle hidden
//   on the board    child of the scene where it was put down; its rotate handle is live
//                   (unless it fits at any angle): once the mouse has been over the handle,
//                   a press on the rim turns the piece 72 degrees and a press on the handle
//                   grabs it again
//   placed          child of its outline, fading out, ignoring the mouse
// Turning goes through the transform's angle setter, so 288 + 72 is stored as 0 and
// angles stay in -180 .. 180.
//
// TChalkboardThoughtBubble holds up to five pieces in its holders; a click on it while a
// piece is carried puts that piece into the first free holder.
// TCHFinalThought is an outline and the finished drawing that replaces it.
// TCHBalloon is the hot-air balloon with its burner emitters.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TBoundingCircle;
class TChalkboardScene;
class TFadeHoldFadeAnim;
class TRotateBounceAnim;
class TRotateByAnim;

constexpr int32_t kChalkHandCursor = 14;
constexpr int32_t kChalkRotateCursor = 17;

class TCHThoughtNode : public TBaseSceneNode {
 public:
  TCHThoughtNode(TChalkboardScene* scene, const std::string& name, const std::string& imagePath, float initialSize,
                 float startAngle);
  ~TCHThoughtNode() override;

  void PressToGrab();
  void PressToRotate();
  // True: a press on the image turns the piece and a press on the handle grabs it; false:
  // both grab.
  void FlipCallbacks(bool toRotate);
  void OnThoughtPress();
  void OnRotSymbolPress();
  void OnRotateMouseOver();
  void OnRotateStop();

  void PickUp();
  void Drop(bool placed);
  void SetBubbleState();
  // The handle's radius becomes min(image width, image height) x size x 0.5.
  void SetRotSize(float size);
  void Reset();
  void Disable();
  void FadeOut();

  int32_t RootID() const { return m_rootID; }
  TBaseSceneNode* RotSymbol() const { return m_rotSymbol; }
  TSceneNode* Thought() const { return m_thought; }
  float RotSize() const { return m_rotSize; }
  bool RotationIndependent() const { return m_rotationIndependent; }
  void SetRotationIndependent(bool value) { m_rotationIndependent = value; }
  float InitRot() const { return m_initRot; }
  float InitSize() const { return m_initSize; }
  TRotateByAnim* RotateAnim() const { return m_rotate.get(); }
  TRotateBounceAnim* RotBounce() const { return m_rotBounce.get(); }
  TBoundingCircle* RotCircle() const { return m_rotCircle; }
  // Which behaviour each press runs now: true for turning.
  bool ImagePressRotates() const { return m_imagePressRotates; }

  TChalkboardScene* m_scene;
  int32_t m_rootID = -1;
  float m_initRot;

 private:
  std::unique_ptr<TRotateBounceAnim> m_rotBounce;
  TBaseSceneNode* m_rotSymbol = nullptr;  // the tree's
  TBoundingCircle* m_rotCircle = nullptr;  // the handle's
  std::unique_ptr<TRotateByAnim> m_rotSymbolRot;
  std::unique_ptr<TRotateByAnim> m_rotate;
  TSceneNode* m_thought = nullptr;  // the tree's
  std::unique_ptr<TAlphaAnim> m_fadeOut;
  float m_rotSize = 1.0f;
  float m_initSize;
  bool m_rotationIndependent = false;
  bool m_imagePressRotates = false;
  std::function<void()> m_thoughtPressCallback;
  std::function<void()> m_rotatePressCallback;
};

class TChalkboardThoughtBubble : public TSceneNode {
 public:
  TChalkboardThoughtBubble(float x, float y, TChalkboardScene* scene);
  ~TChalkboardThoughtBubble() override;

  void FadeIn(bool animate);
  void FadeOut(bool animate);
  // holder -1: the first holder without a child. A holder that already has one takes nothing.
  void AttachThoughtNode(TCHThoughtNode* node, int32_t holder);
  // Detaches (does not free) every holder's children.
  void ResetThoughtNodes();
  TBaseSceneNode* GetThoughtRoot(int32_t holder) const;
  void OnPress();
  void OnFadeInStop();
  void OnFadeOutStop();

  const std::array<TBaseSceneNode*, 5>& ThoughtRoots() const { return m_thoughtRoots; }
  TAlphaAnim* FadeInAnim() const { return m_fadeIn.get(); }
  TAlphaAnim* FadeOutAnim() const { return m_fadeOut.get(); }

  TChalkboardScene* m_scene;

 private:
  std::array<TBaseSceneNode*, 5> m_thoughtRoots{};  // the tree's
  std::array<TCHThoughtNode*, 5> m_thoughtNodes{};
  std::unique_ptr<TAlphaAnim> m_fadeOut;
  std::unique_ptr<TAlphaAnim> m_fadeIn;
};

class TCHFinalThought : public TBaseSceneNode {
 public:
  // An empty path leaves that image without a picture.
  TCHFinalThought(const std::string& outlinePath, const std::string& finalePath);
  ~TCHFinalThought() override;

  void Reset();
  void RevealFinale();
  void OnFinaleFadeInStop();
  void SetOnFinaleFadeInStopCallback(std::function<void()> callback) { m_onFinaleFadeInStopCallback = std::move(callback); }

  TSceneNode* Outline() const { return m_outline; }
  TSceneNode* Finale() const { return m_finale; }
  TFadeHoldFadeAnim* FinaleFadeIn() const { return m_FinaleFadeIn.get(); }

 private:
  TSceneNode* m_outline = nullptr;  // the tree's
  TSceneNode* m_finale = nullptr;   // the tree's
  std::unique_ptr<TAlphaAnim> m_OutlineFadeOut;
  std::unique_ptr<TFadeHoldFadeAnim> m_FinaleFadeIn;
  std::function<void()> m_onFinaleFadeInStopCallback;
};

class TCHBalloon : public TBaseSceneNode {
 public:
  TCHBalloon();
  ~TCHBalloon() override;

  void Reveal(bool animate);
  void RevealBalloon(bool animate);
  void RevealBasket(bool animate);
  void RevealFire(bool animate);
  void RevealIris();
  void StartFire();

  // The names of this balloon's two burner emitters ("smoke" and "fire" + its number).
  const std::string& SmokeEmitterName() const { return m_smokeName; }
  const std::string& FireEmitterName() const { return m_fireName; }

  TSceneNode* m_basket = nullptr;  // all the tree's
  TSceneNode* m_balloon = nullptr;
  TSceneNode* m_fire = nullptr;
  TSceneNode* m_ropes = nullptr;
  TSceneNode* m_iris = nullptr;

 private:
  std::unique_ptr<TAlphaAnim> m_basketFadeIn;
  std::unique_ptr<TAlphaAnim> m_balloonFadeIn;
  std::unique_ptr<TAlphaAnim> m_fireFadeIn;
  std::string m_smokeName;
  std::string m_fireName;
};
