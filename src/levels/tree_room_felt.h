#pragma once
// The tree room's felt board: a strip along the top of the theatre with six felt cut-outs,
// each of one season. The player picks a cut-out up with a click (it then hangs on the
// mouse) and lets it go with the next: close to its own spot on its season's coloured
// backdrop it snaps and the record keeps it; elsewhere inside the backdrop's frame or on
// the strip it stays where it was let go; anywhere else it goes home to the strip.
#include <string>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TLTreeRoomVignette;

class TFeltPiece : public TSceneNode {
 public:
  TFeltPiece(TLTreeRoomVignette* level, const std::string& name, const std::string& picture,
             const std::string& toolName, TBaseSceneNode* parentRoot, const std::string& season, const TVec3& snap);
  // Snapped (Place) or home (Replace), shown and active, its item out of the inventory,
  // then the level's season check. While the level applies its record only the pose and
  // the record flag change.
  void Place();
  void Replace();
  // On board: the record flag set and the cut-out at its snap point; else at its home
  // point (the flag stays). Then the level re-checks the lines.
  void SetOnBoard(bool onBoard);
  // The record's backdrop is this cut-out's season and the mouse is within 15 units of
  // the snap point.
  bool IsWithinThreshold() const;
  // Visible (alpha not 0), over the picture of the backdrop the record names, and not
  // the piece being held.
  bool IsOnBoard();
  // Picks the cut-out up, or lets it go.
  void OnClick();

  TLTreeRoomVignette* m_Vignette;
  std::string m_ToolName;
  std::string m_Name;
  bool m_Drag = false;
  TVec3 m_SnapPos;
  std::string m_Season;
  TBaseSceneNode* m_ParentRoot;

 private:
  void PickUp();
  void LetGo();
  // The cut-out's centre at the mouse, in design units.
  TVec3 MouseAt() const;
  // Left where it was let go: the held name cleared, seasons re-checked, the sound.
  void StayLoose();
};

class TUpperFeltArea : public TBaseSceneNode {
 public:
  explicit TUpperFeltArea(TLTreeRoomVignette* level);
  ~TUpperFeltArea() override;
  // Every cut-out home.
  void Reset();
  // A click on the bare strip: the tip, and a held item goes back to the toolbar.
  void OnClick();

  TFeltPiece* Pumpkin() const { return m_Pumpkin; }
  TFeltPiece* Flower() const { return m_Flower; }
  TFeltPiece* SunFlower() const { return m_SunFlower; }
  TFeltPiece* Ladybug() const { return m_Ladybug; }
  TFeltPiece* Tree() const { return m_Tree; }
  TFeltPiece* Snowman() const { return m_Snowman; }

  TFeltPiece* m_Pumpkin;
  TFeltPiece* m_Flower;
  TFeltPiece* m_SunFlower;
  TFeltPiece* m_Ladybug;
  TFeltPiece* m_Tree;
  TFeltPiece* m_Snowman;
  TLTreeRoomVignette* m_Vignette;
};
