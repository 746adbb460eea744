#include "levels/tree_room_felt.h"

#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_level.h"
#include "scene/transform.h"
#include "script/api/inventory_api.h"

TFeltPiece::TFeltPiece(TLTreeRoomVignette* level, const std::string& name, const std::string& picture,
                       const std::string& toolName, TBaseSceneNode* parentRoot, const std::string& season,
                       const TVec3& snap, const TVec3& home)
    : TSceneNode(name, picture, false, true),
      m_Vignette(level),
      m_ToolName(toolName),
      m_Name(name),
      m_SnapPos(snap.m_X, snap.m_Y, 0),
      m_HomePos(home),
      m_Season(season),
      m_ParentRoot(parentRoot) {
  SetName(name);
  SetAnchorToImageCenter();
  tree_room::AddFrameHitBox(this);
  m_CursorID = 14;
  Transform()->m_Position = home;
  parentRoot->AddChild(this, true);
}

bool TFeltPiece::IsOnBoard() {
  if (Transform()->Alpha() == 0.0f) return false;
  TBackdrop* backdrop = m_Vignette->BackdropOf(m_Vignette->SaveState()->m_CurrentBackdrop);
  if (backdrop == nullptr) return false;
  if (!CheckCollision(backdrop->Backdrop())) return false;
  return m_Vignette->FeltPieceHeld() != m_ToolName;
}

void TFeltPiece::Replace() {
  m_Drag = false;
  Transform()->m_Position = m_HomePos;
  Transform()->SetVisible(true);
  Transform()->m_Active = true;
  RemoveItemFromPlayerInventoryNoDrop(m_ToolName);
}

TUpperFeltArea::TUpperFeltArea(TLTreeRoomVignette* level) : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_Vignette(level) {
  struct TPiece {
    TFeltPiece** field;
    const char* name;
    const char* picture;
    const char* tool;
    const char* season;
    TVec3 snap, home;
  };
  const TPiece pieces[6] = {
      {&m_SunFlower, "FeltSunFlower", "data\\Art\\Chapter2\\Tree_Room\\Sunflower.png", "TOOL_FeltSunFlower", "Summer",
       {336, 345, 0}, {277, 73, 0}},
      {&m_Ladybug, "FeltLadybug", "data\\Art\\Chapter2\\Tree_Room\\Ladybug.png", "TOOL_FeltLadybug", "Summer",
       {611, 374, 0}, {610, 70, 0}},
      {&m_Tree, "FeltTree", "data\\Art\\Chapter2\\Tree_Room\\Tree.png", "TOOL_FeltTree", "Winter", {622, 307, 0},
       {185, 72, 0}},
      {&m_Pumpkin, "FeltPumpkin", "data\\ART\\Chapter2\\Tree_Room\\felt_pumpkin.png", "TOOL_FeltPumpkin", "Autumn",
       {629, 371, 0}, {490, 70, 0}},
      {&m_Flower, "FeltFlower", "data\\ART\\Chapter2\\Tree_Room\\felt_flower.png", "TOOL_FeltFlower", "Spring",
       {377, 364, 0}, {560, 78, 0}},
      {&m_Snowman, "FeltSnowman", "data\\ART\\Chapter2\\Tree_Room\\Snowman.png", "TOOL_FeltSnowman", "Winter",
       {331, 338, 0}, {380, 73, 0}},
  };
  for (const TPiece& p : pieces)
    *p.field = new TFeltPiece(level, p.name, p.picture, p.tool, this, p.season, p.snap, p.home);
}

void TUpperFeltArea::Reset() {
  for (TFeltPiece* piece : {m_SunFlower, m_Ladybug, m_Tree, m_Pumpkin, m_Flower, m_Snowman}) {
    piece->Replace();
    m_Vignette->CheckSeasons();
  }
}
