#pragma once
// A piece of the stained-glass window (window_puzzle.h): a glass or star picture that the
// player drags by its middle and, when it is large enough, turns by its outer 20-unit
// border. Released near its place (18 units) and nearly upright (under 15 degrees) it
// snaps in behind the front panel for good. A piece released too near the drop area's
// edge slides back inside over 650 ms with a random turn; while it slides it ignores the
// mouse. Every change of place or angle goes into the window's record through the puzzle,
// always with the piece's kind and index.
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/window_records.h"
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TFadeHoldFadeAnim;
class TLinePathTimeAnim;
class TMouseRotationFixedPositionAnim;
class TRotateByTimeAnim;
class TWindowPuzzleVignette;

class TWindowPiece : public TSceneNode {
 public:
  // Pieces of at most this many square pixels are too small to turn.
  static constexpr int32_t kNoRotateArea = 5625;

  TWindowPiece(int32_t id, EWindowPieceType type, const std::string& name, const std::string& toolName,
               const std::string& filePath, TWindowPuzzleVignette* vignette);
  ~TWindowPiece() override;

  // Shown under the mouse and recorded as placed.
  void AddToWindow();
  // Onto its place for good: upright, deaf to the mouse, behind the front panel.
  void SnapToFinal(bool animate);
  // To the stored place: a slide (with a random turn) when animated, at once otherwise.
  void SnapToSaveState(bool animate);
  void Scatter(const TVec3& target);
  void Glow(float alpha);
  bool InCorrectPosition() const;
  void CheckPosRotation();

  void OnRotatePress();
  void OnRotateRelease();
  void OnDragPress();
  void OnDragRelease();
  void OnFadeOutStop();
  void OnMoveFrame();
  void OnMoveStart();
  void OnMoveStop();

  EWindowPieceType Type() const { return m_type; }
  int32_t ID() const { return m_ID; }
  const std::string& ToolName() const { return m_ToolName; }
  bool NoRotate() const { return m_noRotate; }
  bool Snapped() const { return m_Snapped; }
  bool IsSliding() const;
  TBaseSceneNode* DragCollision() const { return m_DragCollision; }
  TSceneNode* SnapGlow() const { return m_snapGlow; }
  TAlphaAnim* FadeOut() const { return m_FadeOut.get(); }
  // The turn of the last slide, in degrees.
  float ScatterTurn() const;

 private:
  void StartSlide(const TVec3& target);

  EWindowPieceType m_type;
  TBaseSceneNode* m_DragCollision = nullptr;
  TWindowPuzzleVignette* m_Vignette;
  int32_t m_ID;
  std::string m_ToolName;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_RotateAnim;
  bool m_Snapped = false;
  TSceneNode* m_snapGlow = nullptr;
  std::unique_ptr<TFadeHoldFadeAnim> m_snapGlowAnim;
  bool m_noRotate = false;
  std::unique_ptr<TAnimationPath> m_scatterPath;
  TLinePathTimeAnim* m_scatterMove = nullptr;  // the path's
  TRotateByTimeAnim* m_scatterRot = nullptr;   // the path's
};
