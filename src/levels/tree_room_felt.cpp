/*
 * Runs a puzzle of six felt cut-outs that are lifted with one click and dropped with the next. The
 * strip builds them from one table and puts each on its spot or at home as the save record says;
 * from then on OnClick alternates between PickUp and LetGo. A drop ends in Place, Replace or
 * StayLoose, each of which has the level test its seasons. The level holds what the pieces share:
 * the record with its flags and current backdrop, and the name of the piece held.
 */
#include "levels/tree_room_felt.h"

#include <cmath>

#include "core/cursor.h"
#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_level.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/path_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

// The edge counts as inside: for the sunflower's point (336, 345) a mouse at (345, 357) is 9 and
// 12 units off, exactly 15 away, and still snaps.
constexpr float kSnapDistance = 15.0f;

struct TCutOut {
  const char* name;
  const char* picture;
  const char* tool;
  // Compared with the record's m_CurrentBackdrop, so it must be spelled the same way: "Autumn",
  // not "Fall".
  const char* season;
  TVec3 snap, home;
  bool TLTreeRoomSaveState::*flag;
};

using S = TLTreeRoomSaveState;

// In the strip's creation order (also its render order).
const TCutOut kCutOuts[6] = {
    {"FeltSunFlower", "data\\Art\\Chapter2\\Tree_Room\\Sunflower.png", "TOOL_FeltSunFlower", "Summer", {336, 345, 0},
     {277, 73, 0}, &S::m_SunFlowerOnBoard},
    {"FeltLadybug", "data\\Art\\Chapter2\\Tree_Room\\Ladybug.png", "TOOL_FeltLadybug", "Summer", {611, 374, 0},
     {610, 70, 0}, &S::m_LadybugOnBoard},
    {"FeltTree", "data\\Art\\Chapter2\\Tree_Room\\Tree.png", "TOOL_FeltTree", "Winter", {622, 307, 0}, {185, 72, 0},
     &S::m_TreeOnBoard},
    {"FeltPumpkin", "data\\ART\\Chapter2\\Tree_Room\\felt_pumpkin.png", "TOOL_FeltPumpkin", "Autumn", {629, 371, 0},
     {490, 70, 0}, &S::m_PumpkinOnBoard},
    {"FeltFlower", "data\\ART\\Chapter2\\Tree_Room\\felt_flower.png", "TOOL_FeltFlower", "Spring", {377, 364, 0},
     {560, 78, 0}, &S::m_FlowerOnBoard},
    {"FeltSnowman", "data\\ART\\Chapter2\\Tree_Room\\Snowman.png", "TOOL_FeltSnowman", "Winter", {331, 338, 0},
     {380, 73, 0}, &S::m_SnowmanOnBoard},
};

// Null for a name outside the table; SetOnBoard then changes neither the position nor a flag.
const TCutOut* CutOutNamed(const std::string& name) {
  for (const TCutOut& c : kCutOuts)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

// =========================================================================================
// A cut-out

TFeltPiece::TFeltPiece(TLTreeRoomVignette* level, const std::string& name, const std::string& picture,
                       const std::string& toolName, TBaseSceneNode* parentRoot, const std::string& season,
                       const TVec3& snap)
    : TSceneNode(name, picture, false, true),
      m_Vignette(level),
      m_ToolName(toolName),
      m_Name(name),
      m_SnapPos(snap.m_X, snap.m_Y, 0),
      m_Season(season),
      m_ParentRoot(parentRoot) {
  SetName(name);
  // From here on a position means the middle of the picture, which is why LetGo works with half
  // widths and heights.
  SetAnchorToImageCenter();
  tree_room::AddFrameHitBox(this);
  m_IsExecutingMouseEvents = true;
  m_CursorID = 14;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  parentRoot->AddChild(this, true);
}

void TFeltPiece::SetOnBoard(bool onBoard) {
  const TCutOut* cut = CutOutNamed(m_Name);
  if (cut != nullptr) {
    if (onBoard) {
      m_Vignette->SaveState()->*(cut->flag) = true;
      Transform()->m_Position = cut->snap;
    } else {
      Transform()->m_Position = cut->home;
    }
  }
  // The lines are re-checked on the first frame after a restore.
  if (!m_Vignette->IsRestoring()) m_Vignette->CheckLines();
}

void TFeltPiece::Place() {
  SetOnBoard(true);
  Transform()->SetVisible(true);
  Transform()->m_Active = true;
  // The strip is built before the rest of the level, so a restoring piece must not reach the
  // inventory or the season check.
  if (m_Vignette->IsRestoring()) return;
  RemoveItemFromPlayerInventoryNoDrop(m_ToolName);
  m_Vignette->CheckSeasons();
}

void TFeltPiece::Replace() {
  SetOnBoard(false);
  Transform()->SetVisible(true);
  Transform()->m_Active = true;
  if (m_Vignette->IsRestoring()) return;
  RemoveItemFromPlayerInventoryNoDrop(m_ToolName);
  m_Vignette->CheckSeasons();
}

TVec3 TFeltPiece::MouseAt() const { return TVec3(GetMouseX() * 1024.0f, GetMouseY() * 768.0f, 0); }

bool TFeltPiece::IsWithinThreshold() const {
  if (m_Vignette->SaveState()->m_CurrentBackdrop != m_Season) return false;
  const TVec3 mouse = MouseAt();
  const float dx = mouse.m_X - m_SnapPos.m_X, dy = mouse.m_Y - m_SnapPos.m_Y;
  return std::sqrt(dx * dx + dy * dy) <= kSnapDistance;
}

// Wider than the record flag: a piece left loose over the cloth counts too.
bool TFeltPiece::IsOnBoard() {
  if (Transform()->Alpha() == 0.0f) return false;
  TBackdrop* backdrop = m_Vignette->BackdropOf(m_Vignette->SaveState()->m_CurrentBackdrop);
  if (backdrop == nullptr) return false;
  if (!CheckCollision(backdrop->Backdrop())) return false;
  return m_Vignette->FeltPieceHeld() != m_ToolName;
}

void TFeltPiece::OnClick() {
  if (m_Drag)
    LetGo();
  else
    PickUp();
}

void TFeltPiece::PickUp() {
  m_Drag = true;
  // Writes the home point, so the zero position below has to come later. The held name is likewise
  // set before CheckSeasons, so that IsOnBoard already leaves this piece out.
  SetOnBoard(false);
  AttachNodeToCursor(this);
  Transform()->m_Position = TVec3(0, 0, 0);
  m_Vignette->SetFeltPieceHeld(m_ToolName);
  m_Vignette->CheckSeasons();
  PlaySoundEvent("SFX_PickUpFelt");
}

// The spot is not recorded: a rebuilt strip goes by the flag alone.
void TFeltPiece::StayLoose() {
  Transform()->m_Position = MouseAt();
  m_Vignette->SetFeltPieceHeld("");
  m_Vignette->CheckSeasons();
  PlaySoundEvent("SFX_PlaceFelt");
}

void TFeltPiece::LetGo() {
  // PickUp hung the piece on the cursor; it returns to the strip first, because the positions set
  // below are meant for that parent.
  m_ParentRoot->AddChild(this, true);
  m_Drag = false;
  const TLTreeRoomSaveState& r = *m_Vignette->SaveState();
  TBackdrop* backdrop = m_Vignette->BackdropOf(r.m_CurrentBackdrop);
  if (backdrop == nullptr || !r.m_CurtainUp) {
    Replace();
    PlaySoundEvent("SFX_PlaceFelt");
    return;
  }
  // The hit volumes are those of the last update, where the cut-out hung on the mouse.
  if (CheckCollision(backdrop->Backdrop())) {
    if (!backdrop->IsColor()) {
      Replace();
      PlaySoundEvent("SFX_PlaceFelt");
      return;
    }
    if (IsWithinThreshold()) {
      Place();
      PlaySoundEvent("SFX_PlaceFelt");
      return;
    }
    // The edges must stay inside the cloth by 20 units at the left and bottom and 30 at the top;
    // the right edge may touch. For a cloth at y 200, 300 high, and a piece 60 high, the centre
    // may lie from y 260 to 450.
    const TVec3 at = MouseAt();
    const float w = static_cast<float>(GetCurrentVisualWidth()), h = static_cast<float>(GetCurrentVisualHeight());
    const TVec3& b = backdrop->Transform()->Position();
    TSceneNode* picture = backdrop->Backdrop();
    const float bw = static_cast<float>(picture->GetCurrentVisualWidth());
    const float bh = static_cast<float>(picture->GetCurrentVisualHeight());
    const bool fits = at.m_Y + h / 2 <= b.m_Y + bh - 20 && at.m_Y - h / 2 >= b.m_Y + 30 &&
                      at.m_X - w / 2 >= b.m_X + 20 && at.m_X + w / 2 <= b.m_X + bw;
    if (fits)
      StayLoose();
    else
      Replace();
    return;
  }
  // Tried only when the piece misses the cloth, so the cloth wins where both are touched.
  if (TUpperFeltArea* strip = m_Vignette->FeltBoard(); strip != nullptr && CheckCollision(strip)) {
    StayLoose();
    return;
  }
  Replace();
  PlaySoundEvent("SFX_PlaceFelt");
}

// =========================================================================================
// The strip

TUpperFeltArea::TUpperFeltArea(TLTreeRoomVignette* level) : TBaseSceneNode(TVec3(0, 0, 0), nullptr), m_Vignette(level) {
  AddBoundingVolume(new TBoundingBox(TVec3(135, 22, 0), TVec3(752, 130, 0), "FeltBoard"), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = 13;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  // Must follow the order of kCutOuts, since both are walked with the same index.
  TFeltPiece** fields[6] = {&m_SunFlower, &m_Ladybug, &m_Tree, &m_Pumpkin, &m_Flower, &m_Snowman};
  for (int i = 0; i < 6; ++i) {
    const TCutOut& c = kCutOuts[i];
    auto* piece = new TFeltPiece(level, c.name, c.picture, c.tool, this, c.season, c.snap);
    *fields[i] = piece;
    if (level->SaveState()->*(c.flag))
      piece->Place();
    else
      piece->Replace();
  }
}

TUpperFeltArea::~TUpperFeltArea() {
  // A cut-out hanging on the mouse is not among the strip's children; it goes too.
  for (TFeltPiece* piece : {m_SunFlower, m_Ladybug, m_Tree, m_Pumpkin, m_Flower, m_Snowman})
    if (piece != nullptr && piece->Parent() != this) delete piece;
}

void TUpperFeltArea::Reset() {
  for (TFeltPiece* piece : {m_SunFlower, m_Ladybug, m_Tree, m_Pumpkin, m_Flower, m_Snowman}) piece->Replace();
}

void TUpperFeltArea::OnClick() {
  ShowTip("TIP_FeltBoard");
  tree_room::ReturnHeldItem();
}
