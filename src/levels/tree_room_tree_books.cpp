/*
 * Builds the potted tree and the four book spots of the tree room and ties them to the save
 * record. The tree is a stack of pictures whose alpha is animated: growth stages hand over to each
 * other through stop listeners, and season overlays are faded on top. Each finished overlay fade
 * goes back through the level to the book spots, which then try to release their decals. A spot
 * finds its season's record fields, sound, task and emitter in one table row, so the same code
 * serves all four seasons. Alpha, cursor ID and the mouse flag double as state that other methods
 * read, so change them together.
 */
#include "levels/tree_room_tree_books.h"

#include "core/cursor.h"
#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_decals.h"
#include "levels/tree_room_level.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/glints.h"
#include "core/game_engine.h"

namespace {

const std::string kArt = "data\\Art\\Chapter2\\Tree_Room\\";
constexpr float kTreeFadeRate = 2.0f;  // a full fade in 0.5 s

// Both directions run between alpha 0 and 1; the flag only picks whether the alpha rises (true) or
// falls (false).
std::unique_ptr<TAlphaAnim> Fade(TSceneNode* node, bool in) {
  return std::make_unique<TAlphaAnim>(node, 0.0f, 1.0f, kTreeFadeRate, in);
}

// A half-faded node also gets its fade-in started; only one that is already at full alpha is
// skipped, which spares it a pointless fade and the stop event that follows.
void FadeInUnlessShown(TSceneNode* node, TAlphaAnim* fade) {
  if (node->Transform()->Alpha() < 1.0f) fade->StartAnimation();
}

// The test is for exactly 1, so an overlay at 0.6 in mid-fade is passed over and its running fade
// goes on undisturbed.
void FadeOutWhenShown(TSceneNode* node, TAlphaAnim* fade) {
  if (node->Transform()->Alpha() == 1.0f) fade->StartAnimation();
}

}  // namespace

// =========================================================================================
// The tree

TTwee::TTwee(TLTreeRoomVignette* level) : m_Vignette(level) {
  // Every picture made here starts at alpha 0, so the tree stays invisible until a fade or another
  // owner of the nodes raises it.
  auto child = [this](const char* name, const std::string& file, float x, float y) {
    TSceneNode* node = tree_room::Image(name, file, TVec3(x, y, 0), this);
    node->Transform()->m_Alpha = 0;
    return node;
  };
  const std::string upper = "data\\ART\\Chapter2\\Tree_Room\\";
  m_TreeState1 = child("TreeState1", upper + "tree_1.png", 440, 357);
  m_TreeState2 = child("TreeState2", upper + "tree_2.png", 436, 329);
  m_TreeState3 = child("TreeState3", upper + "tree_3.png", 408, 304);
  m_Tree = child("Tree", upper + "tree_4.png", 392, 281);
  m_LeavesGreen = child("GreenLeaves", kArt + "tree_growth1.png", 367, 248);
  m_Snow = child("Snow", kArt + "tree_snow.png", 397, 280);
  m_TreeFlowers = child("TreeFlowers", kArt + "tree_pinkflowers.png", 405, 284);
  m_Flowers = child("Flowers", kArt + "tree_flowers.png", 446, 388);
  m_FallLeaves = child("FallLeaves", kArt + "tree_leaves_orange.png", 367, 248);
  // The pot is made without the helper above because it has to show from the start; it is also the
  // one part of the tree set up here to take clicks.
  m_Pot = tree_room::Image("TreePot", upper + "Tree_Pot.png", TVec3(371, 396, 0), this);
  tree_room::AddFrameHitBox(m_Pot);
  m_Pot->m_IsExecutingMouseEvents = true;
  m_Pot->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnPotClick(); });

  // Growth is a chain: the end of each stage's fade-in starts its own fade-out and the next
  // stage's fade-in. With half a second per fade, the four fade-ins take about two seconds.
  // m_TreeFadeIn gets no listener, so the chain ends with the grown tree.
  m_TreeState1FadeIn = Fade(m_TreeState1, true);
  m_TreeState1FadeOut = Fade(m_TreeState1, false);
  m_TreeState2FadeIn = Fade(m_TreeState2, true);
  m_TreeState2FadeOut = Fade(m_TreeState2, false);
  m_TreeState3FadeIn = Fade(m_TreeState3, true);
  m_TreeState3FadeOut = Fade(m_TreeState3, false);
  m_TreeFadeIn = Fade(m_Tree, true);
  m_TreeState1FadeIn->AddOnStopAnimationListener([this] { OnTree1FadeIn(); });
  m_TreeState2FadeIn->AddOnStopAnimationListener([this] { OnTree2FadeIn(); });
  m_TreeState3FadeIn->AddOnStopAnimationListener([this] { OnTree3FadeIn(); });

  m_GreenFadeIn = Fade(m_LeavesGreen, true);
  m_GreenFadeOut = Fade(m_LeavesGreen, false);
  m_SnowFadeIn = Fade(m_Snow, true);
  m_SnowFadeOut = Fade(m_Snow, false);
  m_TreeFlowersFadeIn = Fade(m_TreeFlowers, true);
  m_TreeFlowersFadeOut = Fade(m_TreeFlowers, false);
  m_FlowersFadeIn = Fade(m_Flowers, true);
  m_FlowersFadeOut = Fade(m_Flowers, false);
  m_FallLeavesFadeIn = Fade(m_FallLeaves, true);
  m_FallLeavesFadeOut = Fade(m_FallLeaves, false);
  // Fade-outs report here as well as fade-ins, so the spots look again both when a season has
  // appeared and when the previous one has gone. Spring starts up to three fades and can therefore
  // cause three calls.
  for (auto* fade : {&m_GreenFadeIn, &m_GreenFadeOut, &m_SnowFadeIn, &m_SnowFadeOut, &m_TreeFlowersFadeIn,
                     &m_TreeFlowersFadeOut, &m_FlowersFadeIn, &m_FlowersFadeOut, &m_FallLeavesFadeIn,
                     &m_FallLeavesFadeOut})
    (*fade)->AddOnStopAnimationListener([this] { OnFadeIn(); });
}

TTwee::~TTwee() { ReleaseAnimations(); }

// The list covers the growth fades and the overlay fades alike. A fade added to the class belongs
// here too, or its listener could still run while the level is being freed.
void TTwee::ReleaseAnimations() {
  for (auto* fade : {&m_TreeState1FadeIn, &m_TreeState1FadeOut, &m_TreeState2FadeIn, &m_TreeState2FadeOut,
                     &m_TreeState3FadeIn, &m_TreeState3FadeOut, &m_TreeFadeIn, &m_GreenFadeIn, &m_GreenFadeOut,
                     &m_SnowFadeIn, &m_SnowFadeOut, &m_TreeFlowersFadeIn, &m_TreeFlowersFadeOut, &m_FlowersFadeIn,
                     &m_FlowersFadeOut, &m_FallLeavesFadeIn, &m_FallLeavesFadeOut})
    tree_room::QuietFree(*fade);
}

void TTwee::OnTree1FadeIn() {
  m_TreeState1FadeOut->StartAnimation();
  m_TreeState2FadeIn->StartAnimation();
}

void TTwee::OnTree2FadeIn() {
  m_TreeState2FadeOut->StartAnimation();
  m_TreeState3FadeIn->StartAnimation();
}

void TTwee::OnTree3FadeIn() {
  m_TreeState3FadeOut->StartAnimation();
  m_TreeFadeIn->StartAnimation();
}

void TTwee::Reset() {
  FadeOutWhenShown(m_LeavesGreen, m_GreenFadeOut.get());
  FadeOutWhenShown(m_Snow, m_SnowFadeOut.get());
  FadeOutWhenShown(m_TreeFlowers, m_TreeFlowersFadeOut.get());
  FadeOutWhenShown(m_Flowers, m_FlowersFadeOut.get());
  FadeOutWhenShown(m_FallLeaves, m_FallLeavesFadeOut.get());
}

// Spring shares the green leaves with summer; m_Flowers is the overlay that tells the two apart in
// GetCurrentSeason.
void TTwee::SetSpring() {
  FadeInUnlessShown(m_LeavesGreen, m_GreenFadeIn.get());
  FadeInUnlessShown(m_TreeFlowers, m_TreeFlowersFadeIn.get());
  FadeInUnlessShown(m_Flowers, m_FlowersFadeIn.get());
}

void TTwee::SetSummer() { FadeInUnlessShown(m_LeavesGreen, m_GreenFadeIn.get()); }
void TTwee::SetAutumn() { FadeInUnlessShown(m_FallLeaves, m_FallLeavesFadeIn.get()); }
void TTwee::SetWinter() { FadeInUnlessShown(m_Snow, m_SnowFadeIn.get()); }

std::string TTwee::GetCurrentSeason() const {
  if (m_Flowers->Transform()->Alpha() > 0) return "Spring";
  if (m_LeavesGreen->Transform()->Alpha() > 0) return "Summer";
  if (m_FallLeaves->Transform()->Alpha() > 0) return "Autumn";
  if (m_Snow->Transform()->Alpha() > 0) return "Winter";
  return {};
}

// All four spots are asked, and each decides for itself whether its season fits. A spot pointer is
// null until the level has built that spot.
void TTwee::OnFadeIn() {
  if (m_Vignette->IsLeaving()) return;
  for (TBookSpot* spot : {m_Vignette->TRSpringBook(), m_Vignette->TRSummerBook(), m_Vignette->TRAutumnBook(),
                          m_Vignette->TRWinterBook()})
    if (spot != nullptr) spot->ActivateDecals();
}

void TTwee::OnPotClick() { ShowTip("Tip_treeroompot"); }

// =========================================================================================
// Book spots

struct TBookSpot::TRow {
  // The key by which Row() finds the spot's row. The pointers to members that follow select this
  // season's fields in whichever save record the level uses.
  const char* answer;
  std::string TLTreeRoomSaveState::*book;
  bool TLTreeRoomSaveState::*color;
  bool TLTreeRoomSaveState::*decalTaken;
  bool TLTreeRoomSaveState::*decalVisible;
  bool TLTreeRoomSaveState::*done;
  const char* season;
  const char* emitterPath;
  const char* sound;
  const char* task;
  const char* step;
  // Subtracted from the spot's position to place the larger glow behind it: a spring spot at (100,
  // 200) gets its glow at (95, 195).
  float glowDx, glowDy;
};

namespace {

using S = TLTreeRoomSaveState;

}  // namespace

const TBookSpot::TRow& TBookSpot::Row() const {
  // Book, sound and task names say Fall where the season strings say Autumn, so neither spelling
  // can be derived from the other; both have to stand in the row.
  static const TRow kRows[4] = {
      {"CRSpringBook", &S::m_SpringBookSpot, &S::m_SpringColor, &S::m_SpringDecalTaken, &S::m_SpringDecalVisible,
       &S::m_SpringDone, "Spring", "SPRING", "SFX_PlaceSpring", "TASK_CREATE_SPRING", "PLACE_SPRING_BOOK", 5, 5},
      {"CRSummerBook", &S::m_SummerBookSpot, &S::m_SummerColor, &S::m_SummerDecalTaken, &S::m_SummerDecalVisible,
       &S::m_SummerDone, "Summer", "SUMMER", "SFX_PlaceSummer", "TASK_CREATE_SUMMER", "PLACE_SUMMER_BOOK", 5, 6},
      {"CRFallBook", &S::m_AutumnBookSpot, &S::m_AutumnColor, &S::m_AutumnDecalTaken, &S::m_AutumnDecalVisible,
       &S::m_AutumnDone, "Autumn", "AUTUMN", "SFX_PlaceFall", "TASK_CREATE_FALL", "PLACE_FALL_BOOK", 5, 6},
      {"CRWinterBook", &S::m_WinterBookSpot, &S::m_WinterColor, &S::m_WinterDecalTaken, &S::m_WinterDecalVisible,
       &S::m_WinterDone, "Winter", "WINTER", "SFX_PlaceWinter", "TASK_CREATE_WINTER", "PLACE_WINTER_BOOK", 6, 4},
  };
  for (const TRow& row : kRows)
    if (m_Answer == row.answer) return row;
  return kRows[3];  // the level builds only the four answers
}

TBookSpot::TBookSpot(const std::string& springPicture, const std::string& summerPicture,
                     const std::string& autumnPicture, const std::string& winterPicture, const std::string& answer,
                     TLTreeRoomVignette* level, int32_t x, int32_t y)
    : TSceneNode("CRSpringBook", kArt + springPicture + ".png", false, true), m_Answer(answer), m_Parent(level) {
  tree_room::AddFrameHitBox(this);
  const std::string others[3][2] = {
      {"CRSummerBook", summerPicture}, {"CRFallBook", autumnPicture}, {"CRWinterBook", winterPicture}};
  // The loop ends with the winter book as current visual, but the node is at alpha 0. SetBook
  // chooses the right visual before it shows anything.
  for (const auto& other : others) {
    AddVisual(other[0], kArt + other[1] + ".png");
    SetCurrentVisualName(other[0]);
    tree_room::AddFrameHitBox(this);
  }
  const TVec3 at(static_cast<float>(x), static_cast<float>(y), 0);
  Transform()->m_Position = at;
  m_IsExecutingMouseEvents = true;
  // The cursor ID is also the spot's state: 13 means no book, 14 is set by SetBook when one is
  // shown, and OnClick reads it to choose between a tip and giving the book back.
  m_CursorID = 13;
  Transform()->m_Alpha = 0;
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });

  const TRow& row = Row();
  // The glow hangs on a level layer and not under the spot, so the spot's alpha does not reach it,
  // and moving the spot later would leave the glow behind.
  m_BookGlow = tree_room::Image(answer + "Glow", kArt + answer + "Glow.png",
                                TVec3(at.m_X - row.glowDx, at.m_Y - row.glowDy, 0), nullptr);
  m_BookGlow->Transform()->m_Alpha = 0;
  level->AddNode(67, m_BookGlow, 1);
  // The glow is additive: -1 is the full glow, 0 none.
  m_GlowFadeIn = std::make_unique<TAlphaAnim>(m_BookGlow, -1.0f, 0.0f, 2.0f, false);
  // True means rising alpha, so fading out climbs from -1 to 0 and the fade-in above, which falls
  // to -1, takes false.
  m_GlowFadeOut = std::make_unique<TAlphaAnim>(m_BookGlow, -1.0f, 0.0f, 2.0f, true);
}

TBookSpot::~TBookSpot() { ReleaseAnimations(); }

void TBookSpot::ReleaseAnimations() {
  tree_room::QuietFree(m_GlowFadeIn);
  tree_room::QuietFree(m_GlowFadeOut);
}

bool TBookSpot::ItemIsBook(const std::string& item) {
  return item == "TOOL_CRSpringBook" || item == "TOOL_CRSummerBook" || item == "TOOL_CRFallBook" ||
         item == "TOOL_CRWinterBook";
}

// These return references into the record itself, so an assignment through them changes the saved
// progress at once.
std::string& TBookSpot::RecordBook() const { return m_Parent->SaveState()->*(Row().book); }
bool& TBookSpot::ColorFlag() const { return m_Parent->SaveState()->*(Row().color); }
TBackdrop* TBookSpot::SeasonBackdrop() const { return m_Parent->BackdropOf(Row().season); }
bool TBookSpot::Restoring() const { return m_Parent->IsRestoring(); }

TDecal* TBookSpot::SeasonDecal() const {
  const std::string season = Row().season;
  if (season == "Spring") return m_Parent->SpringDecal();
  if (season == "Summer") return m_Parent->SummerDecal();
  if (season == "Autumn") return m_Parent->AutumnDecal();
  return m_Parent->WinterDecal();
}

// The inventory name is the visual name with a prefix: "CRFallBook" goes back as
// "TOOL_CRFallBook". Node and record are left to the caller.
void TBookSpot::GiveShownBookBack() {
  AddItemToPlayerInventoryFromPos("TOOL_" + CurrentVisualName(), GetMouseX(), GetMouseY());
}

// The old book must go back first, because its name is read from the current visual that is
// replaced further down. Callers pass the name without the "TOOL_" prefix.
void TBookSpot::SetBook(const std::string& book) {
  if (Transform()->Alpha() != 0.0f && !Restoring()) GiveShownBookBack();
  if (book.empty() || GetVisual(book) == nullptr) {
    Transform()->m_Alpha = 0;
    return;
  }
  SetCurrentVisualName(book);
  Transform()->m_Alpha = 1;
  m_CursorID = 14;
  // Restored decals float again on the level's first frame on screen.
  if (!Restoring()) ActivateDecals();
  // ActivateDecals looks at the visual and not at this field, so the record can be written last.
  RecordBook() = book;
}

// A book or the debug item is placed, an empty hand asks for a tip or takes the shown book back,
// and anything else is returned with a wrong-item tip.
void TBookSpot::OnClick() {
  const std::string held = GetItemNameOnCursor();
  const TRow& row = Row();
  if (held == "debug" || ItemIsBook(held)) {
    if (held == "debug" || held == "TOOL_" + m_Answer) {
      if (TGameEngine* engine = PublishedGameEngine())
        if (TGlintManager* glints = engine->GlintManager())
          glints->SetGlintActive("GLINT_" + m_Answer, "GLINT_" + m_Answer, false);
      SetBook(m_Answer);
      // This flag both locks the spot and tells CheckBook that the right book is in.
      m_IsExecutingMouseEvents = false;
      m_GlowFadeIn->StartAnimation();
      PlaySoundEvent(row.sound);
      SetTaskStepComplete(row.task, row.step);
    } else {
      // Drops the five characters of "TOOL_", so "TOOL_CRFallBook" becomes "CRFallBook".
      // ItemIsBook has already ensured the prefix.
      SetBook(held.substr(5));
    }
    RemoveItemFromPlayerInventory(held);
    m_Parent->CheckBooks();
    return;
  }
  if (held.empty()) {
    if (m_CursorID == 13) {
      ShowTip("PUZZLE_TRNeed" + m_Answer);
    } else {
      GiveShownBookBack();
      m_CursorID = 13;
      Transform()->m_Alpha = 0;
      // Taking a book out has to clear the record here, since SetBook with an empty name leaves it
      // as it was.
      RecordBook().clear();
    }
    return;
  }
  tree_room::ReturnHeldItem();
  ShowTip("PUZZLE_TRNeed" + m_Answer + "_WrongItem");
}

// Does nothing unless the record holds this spot's own answer. With the colour flag set and the
// decal neither taken nor visible, the glow is put straight to -1; once either decal flag is set
// it stays at 0.
void TBookSpot::ApplySaveState() {
  if (RecordBook() != m_Answer) return;
  const TLTreeRoomSaveState& r = *m_Parent->SaveState();
  m_IsExecutingMouseEvents = false;
  if (ColorFlag())
    if (TBackdrop* backdrop = SeasonBackdrop()) backdrop->SetColor();
  // A released decal floats again on the first frame on screen; a lit glow shows at once.
  if (!(r.*(Row().decalTaken)) && !(r.*(Row().decalVisible)) && ColorFlag()) m_BookGlow->Transform()->m_Alpha = -1.0f;
}

void TBookSpot::CheckBook() {
  if (m_IsExecutingMouseEvents) return;
  const TRow& row = Row();
  if (m_Parent->SaveState()->m_CurrentBackdrop != row.season) return;
  TBackdrop* backdrop = SeasonBackdrop();
  // Only a backdrop still showing its "BW" visual is coloured, so a repeated call neither colours
  // it again nor restarts the glow.
  if (backdrop == nullptr || backdrop->Backdrop()->CurrentVisualName() != backdrop->m_Name + "BW") return;
  backdrop->SetColor();
  m_GlowFadeIn->StartAnimation();
}

// Two conditions can release the decal: the record's done flag, or the tree showing this season
// while the answer is the current visual. Glow and emitter follow only when Activate returns true.
void TBookSpot::ActivateDecals() {
  const TRow& row = Row();
  TDecal* decal = SeasonDecal();
  if (decal == nullptr) return;
  // Without a tree the season is empty and matches no row, which leaves only the record's done
  // flag to release the decal.
  const std::string season = m_Parent->WeeTree() != nullptr ? m_Parent->WeeTree()->GetCurrentSeason() : std::string();
  TLTreeRoomSaveState& r = *m_Parent->SaveState();
  if (r.*(row.done) && decal->Activate()) {
    r.*(row.decalVisible) = true;
    m_GlowFadeOut->StartAnimation();
    SetItemPath("EMITTER_SeasonFinished", row.emitterPath);
  }
  if (season == row.season && CurrentVisualName() == m_Answer && decal->Activate()) {
    m_GlowFadeOut->StartAnimation();
    SetItemPath("EMITTER_SeasonFinished", row.emitterPath);
  }
}
