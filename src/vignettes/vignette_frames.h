#pragma once
// The shapes a close-up derives from. Four frames give it an inside and a full-screen
// catcher behind it: a release on the catcher sends a held item back to the toolbar or,
// with nothing held and no dialog up, closes the close-up; a release on the inside only
// sends a held item home. The fifth base, TPersistentVignette, is for full-screen scenes
// built as close-ups: no veil, no guards, fades that end on the next step, and the world
// keeps running while it is open.
//
// Deriving from a frame: run its constructor with the geometry, then add the content
// below m_VignetteRoot. The frame's nodes are already there, so every content node is
// above the catcher and the inside and takes a click first (the mouse handler gives each
// button event to the top-most hit only).
//
// Tree of a framed close-up, in child order of m_VignetteRoot: the veil, the toolbar-strip
// catcher of the base, the frame's catcher, the frame's inside (not for the custom frame,
// whose inside the subclass places itself), then the subclass's content.
#include <cstdint>
#include <memory>

#include "vignettes/vignette.h"

class TBaseSceneNode;
class TVec3;

// A full-screen close-up beside a living scene.
class TPersistentVignette : public TVignette {
 public:
  explicit TPersistentVignette(int32_t vignetteType);
  // False: the scene's items keep moving and the scene's glints keep running.
  bool GetStopWorld() const override { return false; }
};

// An inside circle of the given centre and radius (design pixels).
class TCircleVignette : public TVignette {
 public:
  TCircleVignette(int32_t vignetteType, float centerX, float centerY, float radius);
  ~TCircleVignette() override;
  bool Update(float frameTime) override;
  // Whether the mouse is inside the circle.
  bool GetIsMousedOver() const override;
  TBaseSceneNode* CollisionCircle() const { return collCircle; }

  void DropOutside();
  void DropInside();

  TBaseSceneNode* screenBox = nullptr;  // the tree's
  TBaseSceneNode* collCircle = nullptr;  // the tree's
  float radius = 0.0f;
  std::unique_ptr<TVec3> center;
};

// An inside rectangle from (left, top) to (right, bottom), design pixels.
class TRectangleVignette : public TVignette {
 public:
  TRectangleVignette(int32_t vignetteType, float left, float top, float right, float bottom);
  bool Update(float frameTime) override;
  void OpenVig() override;
  bool GetIsMousedOver() const override;

  void DropOutside();
  void DropInside();

  TBaseSceneNode* screenBox = nullptr;
  TBaseSceneNode* innerBox = nullptr;
};

// An inside ellipse of the half-axes radiusX and radiusY: a hit circle of radius radiusY
// in a node scaled by radiusX / radiusY across. Its catcher stops above the toolbar strip,
// which stays with the base's strip catcher. It never counts as moused over.
class TEllipseVignette : public TVignette {
 public:
  TEllipseVignette(int32_t vignetteType, float centerX, float centerY, float radiusX, float radiusY);
  ~TEllipseVignette() override;
  bool Update(float frameTime) override;
  void OpenVig() override;

  void DropOutside();
  void DropInside();

  // Both nodes belong to the tree, which frees them with the close-up.
  TBaseSceneNode* screenBox = nullptr;
  TBaseSceneNode* collCircle = nullptr;
  float radius = 0.0f;  // the vertical half-axis
  std::unique_ptr<TVec3> center;
};

// An inside node that the subclass builds (usually its background with a pixel-accurate
// hit volume). The frame wires the node's mouse events but does not add it to the tree:
// the subclass places it below m_VignetteRoot itself. A node never placed is freed with
// the close-up.
class TCustomCollisionVignette : public TVignette {
 public:
  TCustomCollisionVignette(TBaseSceneNode* collisionArea, int32_t vignetteType);
  ~TCustomCollisionVignette() override;
  bool Update(float frameTime) override;
  bool GetIsMousedOver() const override;

  void DropOutside();
  void DropInside();

  TBaseSceneNode* m_ScreenBox = nullptr;
  TBaseSceneNode* m_VignetteCollisionArea = nullptr;
};

// The record a close-up works on: the one it was handed, or else one of its own, kept in
// `owned` (a close-up built alone, without a profile's record, still has one to write).
template <class R>
R* RecordOrOwn(R* handed, std::unique_ptr<R>& owned) {
  if (handed != nullptr) return handed;
  owned = std::make_unique<R>();
  return owned.get();
}

// Frees an animation a close-up owns without letting its stop listeners run: a running
// animation freed by its owner must not call back into a half-freed owner.
template <class A>
void FreeQuietly(std::unique_ptr<A>& animation) {
  if (animation == nullptr) return;
  animation->ClearOnStopAnimationListeners(true);
  animation.reset();
}

// A close-up's "root" node, with its background (when it has one) as the first child,
// hung under the vignette root.
TBaseSceneNode* NewCloseUpRoot(TBaseSceneNode* vignetteRoot, TBaseSceneNode* background);
