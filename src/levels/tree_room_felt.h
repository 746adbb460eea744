#pragma once
// The tree room's felt board in its least form: the strip with its six felt pieces at
// their home points. The pieces answer whether they lie on the shown backdrop and go
// home on a reset; picking them up and placing them comes with the full board.
#include <string>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TLTreeRoomVignette;

class TFeltPiece : public TSceneNode {
 public:
  TFeltPiece(TLTreeRoomVignette* level, const std::string& name, const std::string& picture,
             const std::string& toolName, TBaseSceneNode* parentRoot, const std::string& season, const TVec3& snap,
             const TVec3& home);
  // Visible (alpha not 0), over the picture of the backdrop the record names, and not
  // the piece being held.
  bool IsOnBoard();
  // Back at its home point, shown.
  void Replace();

  TLTreeRoomVignette* m_Vignette;
  std::string m_ToolName;
  std::string m_Name;
  bool m_Drag = false;
  TVec3 m_SnapPos;
  TVec3 m_HomePos;
  std::string m_Season;
  TBaseSceneNode* m_ParentRoot;
};

class TUpperFeltArea : public TBaseSceneNode {
 public:
  explicit TUpperFeltArea(TLTreeRoomVignette* level);
  // Every piece home, each followed by the level's season check.
  void Reset();

  TFeltPiece* m_Pumpkin;
  TFeltPiece* m_Flower;
  TFeltPiece* m_SunFlower;
  TFeltPiece* m_Ladybug;
  TFeltPiece* m_Tree;
  TFeltPiece* m_Snowman;
  TLTreeRoomVignette* m_Vignette;
};
