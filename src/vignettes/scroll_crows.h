#pragma once
// The scroll game's obstacles and catcher. Three rings of crows turn over the left half:
// a visible crow that touches a rising glyph eats it and hides, and hidden crows come back
// one at a time after a random wait; the player can drag a ring round to open a gap. The
// iris, dragged sideways over the right half, catches falling glyphs with its lower edge
// and sends each one back up the left half.
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TCrowCircle;
class TDelayAnim;
class THorizontalMouseDragAnim;
class TLBScrollsVignette;
class TMouseRotationFixedPositionAnim;
class TRotationAnim;
class TTriggerListenerListener;

class TCrow : public TSceneNode {
 public:
  TCrow(TCrowCircle* circle, TLBScrollsVignette* vignette);
  ~TCrow() override;
  using TSceneNode::Update;
  // Eats the first rising glyph it touches, when it is visible.
  void Update();
  bool Hidden() const;

  TCrowCircle* m_Circle;
  TLBScrollsVignette* m_vignette;
  std::unique_ptr<TAlphaAnim> m_Appear;
};

class TCrowCircle : public TBaseSceneNode {
 public:
  // direction > 0 turns clockwise.
  TCrowCircle(int32_t radius, int32_t visibleCount, int32_t count, TLBScrollsVignette* vignette, int32_t direction);
  ~TCrowCircle() override;

  void Start();
  void Stop();
  void SetSpeed(int32_t degreesPerSec);
  using TBaseSceneNode::Update;
  void Update();
  void OnPress();
  void OnRelease();
  void OnDelayDone();

  int32_t m_Radius;
  int32_t m_MaxCount;
  std::vector<TCrow*> m_Crows;  // children
  std::vector<TCrow*> m_InvisibleList;
  TLBScrollsVignette* m_Vignette;
  int32_t m_Speed = 3;
  int32_t m_MinRespawn = 10000;
  int32_t m_MaxRespawn = 30000;
  TTriggerListenerListener* m_TLL = nullptr;  // m_Delay's
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_DragAnim;
  std::unique_ptr<TDelayAnim> m_Delay;
  std::unique_ptr<TRotationAnim> m_RotateAnim;
};

class TScrollIris : public TSceneNode {
 public:
  explicit TScrollIris(TLBScrollsVignette* vignette);
  ~TScrollIris() override;
  using TSceneNode::Update;
  // Catches every falling glyph the catching edge touches.
  void Update();
  void OnPress();
  void OnRelease();

  TLBScrollsVignette* m_ScrollVignette;
  std::unique_ptr<THorizontalMouseDragAnim> m_DragAnim;
  TBaseSceneNode* m_Book = nullptr;  // a child: the catching edge
};
