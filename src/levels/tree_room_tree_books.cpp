#include "levels/tree_room_tree_books.h"

#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_level.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"

namespace {

const std::string kArt = "data\\Art\\Chapter2\\Tree_Room\\";

}  // namespace

// =========================================================================================
// The tree

TTwee::TTwee(TLTreeRoomVignette* level) : m_Vignette(level) {
  m_Tree = tree_room::Image("Tree", "data\\ART\\Chapter2\\Tree_Room\\tree_4.png", TVec3(392, 281, 0), this);
  m_Tree->Transform()->m_Alpha = 0;
  m_Pot = tree_room::Image("TreePot", "data\\ART\\Chapter2\\Tree_Room\\Tree_Pot.png", TVec3(371, 396, 0), this);
  m_TreeState1FadeIn = std::make_unique<TAlphaAnim>(m_Tree, 0, 1, 2.0f, true);
}

TTwee::~TTwee() { ReleaseAnimations(); }

void TTwee::ReleaseAnimations() { tree_room::QuietFree(m_TreeState1FadeIn); }

void TTwee::Reset() { m_SeasonCalls.push_back("Reset"); }
void TTwee::SetSpring() { m_SeasonCalls.push_back("Spring"); }
void TTwee::SetSummer() { m_SeasonCalls.push_back("Summer"); }
void TTwee::SetAutumn() { m_SeasonCalls.push_back("Autumn"); }
void TTwee::SetWinter() { m_SeasonCalls.push_back("Winter"); }

// =========================================================================================
// Book spots

namespace {

struct TBookRow {
  const char* answer;
  const char* season;
};
const TBookRow kBooks[4] = {
    {"CRSpringBook", "Spring"}, {"CRSummerBook", "Summer"}, {"CRFallBook", "Autumn"}, {"CRWinterBook", "Winter"}};

}  // namespace

TBookSpot::TBookSpot(const std::string& springPicture, const std::string& summerPicture,
                     const std::string& autumnPicture, const std::string& winterPicture, const std::string& answer,
                     TLTreeRoomVignette* level, int32_t x, int32_t y)
    : TSceneNode("CRSpringBook", kArt + springPicture + ".png", false, true), m_Answer(answer), m_Parent(level) {
  tree_room::AddFrameHitBox(this);
  const std::string others[3][2] = {
      {"CRSummerBook", summerPicture}, {"CRFallBook", autumnPicture}, {"CRWinterBook", winterPicture}};
  for (const auto& other : others) {
    AddVisual(other[0], kArt + other[1] + ".png");
    SetCurrentVisualName(other[0]);
    tree_room::AddFrameHitBox(this);
  }
  Transform()->m_Position = TVec3(static_cast<float>(x), static_cast<float>(y), 0);
  m_CursorID = 13;
  Transform()->m_Alpha = 0;
}

std::string& TBookSpot::RecordBook() const {
  TLTreeRoomSaveState& r = *m_Parent->SaveState();
  if (m_Answer == "CRSpringBook") return r.m_SpringBookSpot;
  if (m_Answer == "CRSummerBook") return r.m_SummerBookSpot;
  if (m_Answer == "CRFallBook") return r.m_AutumnBookSpot;
  return r.m_WinterBookSpot;
}

bool TBookSpot::ColorFlag() const {
  const TLTreeRoomSaveState& r = *m_Parent->SaveState();
  if (m_Answer == "CRSpringBook") return r.m_SpringColor;
  if (m_Answer == "CRSummerBook") return r.m_SummerColor;
  if (m_Answer == "CRFallBook") return r.m_AutumnColor;
  return r.m_WinterColor;
}

std::string TBookSpot::Season() const {
  for (const TBookRow& row : kBooks)
    if (m_Answer == row.answer) return row.season;
  return {};
}

void TBookSpot::SetBook(const std::string& book) {
  if (book.empty() || GetVisual(book) == nullptr) {
    Transform()->m_Alpha = 0;
    return;
  }
  SetCurrentVisualName(book);
  Transform()->m_Alpha = 1;
  m_CursorID = 14;
  RecordBook() = book;
  m_Parent->CheckBooks();
}

void TBookSpot::CheckBook() {
  if (RecordBook() != m_Answer) return;
  const std::string season = Season();
  if (m_Parent->SaveState()->m_CurrentBackdrop != season) return;
  TBackdrop* backdrop = m_Parent->BackdropOf(season);
  if (backdrop == nullptr || backdrop->Backdrop()->CurrentVisualName() != backdrop->m_Name + "BW") return;
  backdrop->SetColor();
}

void TBookSpot::ApplySaveState() {
  if (RecordBook() != m_Answer) return;
  m_IsExecutingMouseEvents = false;
  if (!ColorFlag()) return;
  if (TBackdrop* backdrop = m_Parent->BackdropOf(Season())) backdrop->SetColor();
}
