/*
 * Shows the four season backdrops as cloths that unroll and roll up, and decides when each
 * season's picture is finished. A timer drives each move: its frame listener sets the stencil
 * mask's height and then the roll's place, and its stop listener finishes the step. The end of a
 * roll-up unfurls the next backdrop in the ring winter, spring, summer, autumn, and the end of
 * that unfurling gives the rope back. Placed, coloured and finished states live in the level's
 * save record; CheckLines turns its flags into visible pictures, and IsCompleted tests them
 * together with the felt board and the thermometer.
 */
#include "levels/tree_room_backdrops.h"

#include <algorithm>

#include "levels/tree_room_common.h"
#include "levels/tree_room_controls.h"
#include "levels/tree_room_felt.h"
#include "levels/tree_room_level.h"
#include "levels/tree_room_tree_books.h"
#include "levels/tree_room_actors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/level_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"

namespace {

const TVec3 kBackdropAt(194, 142, 0);
// Limits for the roll's y in PlaceRoll, whatever height the mask has.
constexpr float kRollTop = 150.0f;
constexpr float kRollBottom = 408.0f;

// The fraction of a timer's run so far, 0 rising to 1.
float TimerT(const TDelayAnim& timer) {
  // A timer without a duration counts as finished. Otherwise a duration of 1000 with 250 left
  // gives 0.75.
  if (timer.m_Duration <= 0) return 1.0f;
  return (timer.m_Duration - timer.m_TimeLeft) / timer.m_Duration;
}

void MoveToEndOfParent(TBaseSceneNode* node) {
  TBaseSceneNode* parent = node->GetParent();
  if (parent == nullptr) return;
  parent->RemoveChild(node, false);
  parent->AddChild(node, false);
}

// The cloth's box: clicks land only below its top 30 units.
void AddClothBox(TSceneNode* cloth) {
  // The size comes from the visual that is current at the time of the call, so the caller has to
  // select the visual first.
  cloth->AddBoundingVolume(new TBoundingBox(TVec3(0, 30, 0),
                                            TVec3(static_cast<float>(cloth->GetCurrentVisualWidth()),
                                                  static_cast<float>(cloth->GetCurrentVisualHeight()), 0),
                                            "Cloth"),
                           0);
}

}  // namespace

TBackdrop::TBackdrop(TLTreeRoomVignette* level, const std::string& name, const std::string& prefix, TBackdrop* next)
    : TBaseSceneNode(kBackdropAt, nullptr), m_Vignette(level), m_Name(name), m_NextBackdrop(next) {
  m_Backdrop = new TSceneNode(name + "BW", prefix + "BW.png", false, true);
  m_Backdrop->m_IsExecutingMouseEvents = false;
  m_Backdrop->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnClick(); });
  // The cloth has two visuals, and each is made current in turn to get a box of its own size. BW
  // comes last, so a new backdrop starts without colour until SetColor is called.
  m_Backdrop->AddVisual(name + "Color", prefix + "Color.png");
  m_Backdrop->SetCurrentVisualName(name + "Color");
  AddClothBox(m_Backdrop);
  m_Backdrop->m_StencilRenderType = 2;
  m_Backdrop->SetCurrentVisualName(name + "BW");
  AddClothBox(m_Backdrop);

  // Made without a parent because it is not part of this node: its position is in the level's
  // coordinates, which is why PlaceRoll adds the backdrop's own y.
  m_Roll = tree_room::Image("Roll", "data\\ART\\Chapter2\\Tree_Room\\Rollup.png", TVec3(471, 150, 0), nullptr);
  m_Roll->SetAnchorToImageCenter();

  m_FadeIn = std::make_unique<TAlphaAnim>(this, 0, 1, 1.0f, true);
  m_FadeOut = std::make_unique<TAlphaAnim>(this, 0, 1, 1.0f, false);

  m_ColorEmitter = new TBaseSceneNode(TVec3(220, 59, 0), this);
  m_ColorEmitter->AddParticleEmitter(name + "_Color", name + "ColorEmitter", nullptr, true, false, false);

  m_Stencil = new TStencilSceneNode(tree_room::kStencilMask, m_Backdrop);
  if (TBaseSceneNode* mask = m_Stencil->MaskSceneNode()) {
    mask->Transform()->m_Position = m_Backdrop->Transform()->Position();
    // A y scale of 0 hides the whole cloth, so a new backdrop starts rolled up. The x scale is
    // half the width, as a scale of s uncovers 2 * s units.
    mask->Transform()->m_Scale = TVec3(static_cast<float>(m_Backdrop->GetCurrentVisualWidth()) / 2.0f, 0, 1);
  }
  AddChild(m_Stencil, true);

  // The outlines hang under a node of their own, so that the two line fades change them together
  // and leave the cloth and the pictures alone.
  m_LineRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Backdrop);
  m_LinesFadeIn = std::make_unique<TAlphaAnim>(m_LineRoot, 0, 1, 4.0f, true);
  m_LinesFadeOut = std::make_unique<TAlphaAnim>(m_LineRoot, 0, 1, 4.0f, false);

  // Two timers of equal length, one for each direction; only their listeners differ.
  m_UnfurlDelay = std::make_unique<TDelayAnim>(false, 1000.0f);
  m_UnfurlDelay->AddOnFrameListener([this] { UpdateBackdrop(); });
  m_UnfurlDelay->AddOnStopAnimationListener([this] { OnBackdropDone(); });
  m_RollUpDelay = std::make_unique<TDelayAnim>(false, 1000.0f);
  m_RollUpDelay->AddOnFrameListener([this] { UpdateBackdropRollUp(); });
  m_RollUpDelay->AddOnStopAnimationListener([this] { OnBackdropRollUpDone(); });
}

TBackdrop::~TBackdrop() {
  ReleaseAnimations();
  // The roll lives in the level's layer; the layer frees it.
}

void TBackdrop::ReleaseAnimations() {
  tree_room::QuietFree(m_FadeIn);
  tree_room::QuietFree(m_FadeOut);
  tree_room::QuietFree(m_UnfurlDelay);
  tree_room::QuietFree(m_RollUpDelay);
  tree_room::QuietFree(m_LinesFadeIn);
  tree_room::QuietFree(m_LinesFadeOut);
}

TLTreeRoomSaveState& TBackdrop::Record() const { return *m_Vignette->SaveState(); }

// Without a thermometer the reading is 0, which lies in summer's range.
float TBackdrop::Temperature() const {
  return m_Vignette->Thermometer() != nullptr ? m_Vignette->Thermometer()->m_Temperature : 0.0f;
}

// PlaceRoll reads the height back from here, so the mask has to be set before the roll is placed.
// Without a mask the roll ends at its upper limit.
float TBackdrop::MaskScaleY() const {
  TBaseSceneNode* mask = m_Stencil->MaskSceneNode();
  return mask != nullptr ? mask->Transform()->Scale().m_Y : 0.0f;
}

void TBackdrop::SetSeasonName(const std::string& season) { Record().m_CurrentBackdrop = season; }

// Takes screen coordinates and subtracts the backdrop's place, because the outline hangs under the
// cloth. The rabbit's outline at 607, 287 becomes 413, 145.
TSceneNode* TBackdrop::Line(const std::string& visual, const std::string& file, float x, float y) {
  return tree_room::Image(visual, file, TVec3(x - kBackdropAt.m_X, y - kBackdropAt.m_Y, 0), m_LineRoot);
}

// Converts coordinates as Line does. With centred set, x and y mean the picture's middle,
// otherwise its anchor stays as the image was made. Pictures start hidden until ShowPlaced reveals
// them.
TSceneNode* TBackdrop::Picture(const std::string& visual, const std::string& file, float x, float y, bool centred) {
  TSceneNode* picture = tree_room::Image(visual, file, TVec3(x - kBackdropAt.m_X, y - kBackdropAt.m_Y, 0), m_Backdrop);
  if (centred) picture->SetAnchorToImageCenter();
  picture->Transform()->SetVisible(false);
  return picture;
}

// Half the picture's width and height put the particles at its middle, as the animal pictures are
// not centred. The node is a child of the picture; the animal's OnGetEnd starts it.
TBaseSceneNode* TBackdrop::SketchEmitter(TSceneNode* animal, const std::string& prefix) {
  auto* node = new TBaseSceneNode(TVec3(static_cast<float>(animal->GetCurrentVisualWidth()) / 2.0f,
                                        static_cast<float>(animal->GetCurrentVisualHeight()) / 2.0f, 0),
                                  animal);
  node->AddParticleEmitter("Poof", prefix + "SketchEmitterPoof", nullptr, true, false, false);
  node->AddParticleEmitter("Poof2", prefix + "SketchEmitterPoof2", nullptr, true, false, false);
  return node;
}

// ---- unfurl and roll-up -----------------------------------------------------------------

void TBackdrop::Unfurl() {
  // The loop is chosen by the name in the record, so the season classes store their name before
  // they call this. Behind a closed curtain the sound is left as it is.
  if (Record().m_CurtainUp) m_Vignette->SelectEnvironmentLoop(Record().m_CurrentBackdrop);
  m_UnfurlDelay->StartAnimation();
  m_Backdrop->m_IsExecutingMouseEvents = true;
}

// Puts the backdrop straight into its unfurled state, with no timer, sound, book check or change
// to the rope.
void TBackdrop::ShowUnfurled() {
  // Cuts the ending off the name, so "SpringBackdrop" (14 letters less 8) is stored as "Spring",
  // the form that the rope and the animals compare with.
  SetSeasonName(m_Name.substr(0, m_Name.size() - std::string("Backdrop").size()));
  if (TBaseSceneNode* mask = m_Stencil->MaskSceneNode())
    mask->Transform()->m_Scale.m_Y = static_cast<float>(m_Backdrop->GetCurrentVisualHeight()) / 2.0f;
  // The same values as the last unfurl step, which leaves the roll at scale 1.13 - 0.2 = 0.93.
  PlaceRoll(1.0f, 1.13f, -1.0f);
  m_Backdrop->m_IsExecutingMouseEvents = true;
}

// The roll follows the lower edge of the uncovered cloth: a mask scale of 60 gives y = 2 * 60 +
// 142 - 10 = 252. scaleSign decides whether the roll grows or shrinks with t.
void TBackdrop::PlaceRoll(float t, float baseScale, float scaleSign) {
  const float y = 2.0f * MaskScaleY() + Transform()->Position().m_Y - 10.0f;
  m_Roll->Transform()->m_Position.m_Y = std::clamp(y, kRollTop, kRollBottom);
  // Repeated at every step, so the roll stays last among its siblings even if other nodes were
  // added meanwhile.
  MoveToEndOfParent(m_Roll);
  const float scale = baseScale + scaleSign * 0.2f * t;
  m_Roll->Transform()->m_Scale = TVec3(scale, scale, 1);
}

void TBackdrop::UpdateBackdrop() { UnfurlStep(TimerT(*m_UnfurlDelay)); }

// Uncovers the cloth in proportion to t while the roll shrinks from 1.13 to 0.93, as if cloth were
// leaving it. For a cloth 260 high, t = 0.5 gives a mask scale of 65.
void TBackdrop::UnfurlStep(float t) {
  const float h = static_cast<float>(m_Backdrop->GetCurrentVisualHeight());
  if (TBaseSceneNode* mask = m_Stencil->MaskSceneNode()) mask->Transform()->m_Scale.m_Y = h * t / 2.0f;
  PlaceRoll(t, 1.13f, -1.0f);
}

void TBackdrop::OnBackdropDone() {
  // The frame listener runs before the timer's last step, so its last t falls short of 1:
  // the end puts the cloth and the roll where t = 1 puts them.
  UnfurlStep(1.0f);
  // The cloth reaches its end position even while the level is leaving; only the steps that touch
  // other objects are skipped.
  if (m_Vignette->IsLeaving()) return;
  for (TBookSpot* spot : {m_Vignette->TRSpringBook(), m_Vignette->TRSummerBook(), m_Vignette->TRAutumnBook(),
                          m_Vignette->TRWinterBook()})
    if (spot != nullptr) spot->CheckBook();
  // Ends the lock that RollUp of the previous backdrop put on the rope.
  if (m_Vignette->Rope() != nullptr) m_Vignette->Rope()->Enable();
}

// Cloth and rope stop taking clicks for the whole change. The rope comes back only when the next
// backdrop has finished unfurling.
void TBackdrop::RollUp() {
  m_RollUpDelay->StartAnimation();
  m_Backdrop->m_IsExecutingMouseEvents = false;
  if (m_Vignette->Rope() != nullptr) m_Vignette->Rope()->Disable();
}

void TBackdrop::UpdateBackdropRollUp() { RollUpStep(TimerT(*m_RollUpDelay)); }

// The reverse of UnfurlStep: the mask shrinks to 0 and the roll grows from 0.93 to 1.13, so both
// moves meet at the same sizes.
void TBackdrop::RollUpStep(float t) {
  const float h = static_cast<float>(m_Backdrop->GetCurrentVisualHeight());
  if (TBaseSceneNode* mask = m_Stencil->MaskSceneNode()) mask->Transform()->m_Scale.m_Y = h / 2.0f - h * t / 2.0f;
  PlaceRoll(t, 0.93f, 1.0f);
}

void TBackdrop::OnBackdropRollUpDone() {
  RollUpStep(1.0f);  // fully rolled up, not a sliver short (see OnBackdropDone)
  if (m_Vignette->IsLeaving()) return;
  // Unfurling comes first because it stores the new season in the record, and the checks after it
  // then run with that name.
  if (m_NextBackdrop != nullptr) m_NextBackdrop->Unfurl();
  m_Vignette->CheckLines();
  m_Vignette->CheckSeasons();
}

// ---- colour and clicks ----------------------------------------------------------------

void TBackdrop::SetColor() {
  // The visual's name doubles as the colour state that IsColor and OnClick test; the record's flag
  // is the lasting copy.
  m_Backdrop->SetCurrentVisualName(m_Name + "Color");
  m_Backdrop->m_CursorID = 13;
  TLTreeRoomSaveState& r = Record();
  if (m_Name == "SpringBackdrop") r.m_SpringColor = true;
  else if (m_Name == "SummerBackdrop") r.m_SummerColor = true;
  else if (m_Name == "AutumnBackdrop") r.m_AutumnColor = true;
  else if (m_Name == "WinterBackdrop") r.m_WinterColor = true;
}

// More than a query: on a cloth without colour it also returns the held item and shows a tip, so
// call it only in answer to something the player tried.
bool TBackdrop::IsColor() {
  if (m_Backdrop->CurrentVisualName() == m_Name + "Color") return true;
  tree_room::ReturnHeldItem();
  ShowTip("PUZZLE_TRNeedColorBackdrop");
  return false;
}

void TBackdrop::OnClick() {
  const TLTreeRoomSaveState& r = Record();
  bool done = false;
  if (m_Name == "SpringBackdrop") done = r.m_SpringDone;
  else if (m_Name == "SummerBackdrop") done = r.m_SummerDone;
  else if (m_Name == "AutumnBackdrop") done = r.m_AutumnDone;
  else if (m_Name == "WinterBackdrop") done = r.m_WinterDone;
  // The finished state wins over the colour state. A finished spring gives
  // "TIP_TRSpringBackdrop_Done", a coloured one "TIP_TRSpringBackdrop", an uncoloured one the
  // "_NeedColor" form.
  if (done)
    ShowTip("TIP_TR" + m_Name + "_Done");
  else if (m_Backdrop->CurrentVisualName() == m_Name + "Color")
    ShowTip("TIP_TR" + m_Name);
  else
    ShowTip("TIP_TR" + m_Name + "_NeedColor");
  tree_room::ReturnHeldItem();
}

// ---- placed pieces and the season test ------------------------------------------------

void TBackdrop::ShowPlaced(const std::string& task, const std::string& step, TSceneNode* line, TSceneNode* picture,
                           TSceneNode* boardPiece, TBaseSceneNode* animal) {
  // Sets fixed states and toggles nothing, so CheckLines can call it again and again, for a fresh
  // placement as well as for one read from the record.
  SetTaskStepComplete(task, step);
  line->Transform()->SetVisible(false);
  picture->Transform()->SetVisible(true);
  // The felt piece now appears as the picture on the cloth, so its original is hidden and can no
  // longer be picked up. The animals have no felt piece and pass null here.
  if (boardPiece != nullptr) {
    boardPiece->Transform()->SetVisible(false);
    boardPiece->m_IsExecutingMouseEvents = false;
    boardPiece->Transform()->m_Alpha = 0;
  }
  if (animal != nullptr) animal->Transform()->SetVisible(false);
}

// done refers to the season's flag in the record. Once true it stays true: later calls succeed
// whatever the conditions are, and the sound plays only at the first success.
bool TBackdrop::SeasonTest(bool conditions, bool& done, const std::string& sound, const std::string& task,
                           const std::string& step) {
  if (conditions || done) {
    if (!done) PlaySoundEvent(sound);
    done = true;
    SetTaskStepComplete(task, step);
    return true;
  }
  // A failed test is not free of effects: it resets the small tree, so IsCompleted must not be
  // used as a plain query.
  if (m_Vignette->WeeTree() != nullptr) m_Vignette->WeeTree()->Reset();
  return false;
}

namespace {

// The middle of three ranges that meet without gaps: up to and including 102 is summer's, above
// 206 is winter's. So 102 is summer, 103 and 206 are mild, and 207 is winter.
bool Mild(float t) { return t > 102.0f && t <= 206.0f; }

}  // namespace

// ---- spring -------------------------------------------------------------------------------

TSpringBackdrop::TSpringBackdrop(TLTreeRoomVignette* level)
    : TBackdrop(level, "SpringBackdrop", "data\\ART\\Chapter2\\Tree_Room\\SpringBackdrop", level->m_SummerBackdrop),
      m_Vignette(level) {
  // This class has its own m_Vignette beside the base's; both hold the same level. The next
  // backdrop is the level's pointer as it stands at construction, so one built later is not picked
  // up by itself.
  m_RabbitLine = Line("RabbitLine", "DATA\\ART\\Chapter2\\Tree_Room\\rabbit_outline.png", 607, 287);
  m_FlowerLine = Line("FlowerLine", "DATA\\ART\\Chapter2\\Tree_Room\\flower_outline.png", 355, 338);
  m_Flower = Picture("Flower", "data\\ART\\Chapter2\\Tree_Room\\felt_flower.png", 377, 364, true);
  m_Rabbit = Picture("Rabbit", "data\\ART\\Chapter2\\Tree_Room\\rabbit.png", 608, 288, false);
  m_SketchEmitter = SketchEmitter(m_Rabbit, "Rabbit");
}

void TSpringBackdrop::Unfurl() {
  // Stored before the base call, which picks the environment loop by this name.
  SetSeasonName("Spring");
  TBackdrop::Unfurl();
}

// Reads only the record for what is placed. The felt board may be null, in which case the picture
// is shown and no piece is hidden.
void TSpringBackdrop::CheckLines() {
  const TLTreeRoomSaveState& r = Record();
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (r.m_FlowerOnBoard)
    ShowPlaced("TASK_CREATE_SPRING", "PLACE_FELT_FLOWER", m_FlowerLine, m_Flower,
               board != nullptr ? board->m_Flower : nullptr, nullptr);
  if (r.m_RabbitStuck)
    ShowPlaced("TASK_CREATE_SPRING", "PLACE_RABBIT", m_RabbitLine, m_Rabbit, nullptr, m_Vignette->Rabbit());
}

// Without a felt board the answer is false even for a finished spring, and SeasonTest with its
// tree reset is not reached.
bool TSpringBackdrop::IsCompleted() {
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (board == nullptr) return false;
  TLTreeRoomSaveState& r = Record();
  // Spring and autumn share the mild range, so the placed pieces tell them apart. Felt pieces of
  // other seasons left on the board spoil the test.
  const bool ok = r.m_FlowerOnBoard && r.m_RabbitStuck && r.m_TreeGrown && !board->m_SunFlower->IsOnBoard() &&
                  !board->m_Ladybug->IsOnBoard() && !board->m_Tree->IsOnBoard() && !board->m_Pumpkin->IsOnBoard() &&
                  Mild(Temperature());
  return SeasonTest(ok, r.m_SpringDone, "SFX_SpringDone", "TASK_CREATE_SPRING", "SET_MEDIUM_TEMPERATURE");
}

// ---- summer -------------------------------------------------------------------------------

TSummerBackdrop::TSummerBackdrop(TLTreeRoomVignette* level)
    : TBackdrop(level, "SummerBackdrop", "data\\ART\\Chapter2\\Tree_Room\\SummerBackdrop", level->m_AutumnBackDrop),
      m_Vignette(level) {
  // Outline positions and centred picture positions differ because they name different points: the
  // sunflower's outline starts at 289, 298, its picture has its middle at 336, 345.
  m_SunflowerLine = Line("SunflowerLine", "DATA\\ART\\Chapter2\\Tree_Room\\Sunflower_outline.png", 289, 298);
  m_LadybugLine = Line("LadybugLine", "DATA\\ART\\Chapter2\\Tree_Room\\Ladybug_outline.png", 585, 353);
  m_Sunflower = Picture("Sunflower", "data\\Art\\Chapter2\\Tree_Room\\Sunflower.png", 336, 345, true);
  m_Ladybug = Picture("Ladybug", "data\\Art\\Chapter2\\Tree_Room\\Ladybug.png", 611, 374, true);
}

void TSummerBackdrop::Unfurl() {
  SetSeasonName("Summer");
  TBackdrop::Unfurl();
}

void TSummerBackdrop::CheckLines() {
  const TLTreeRoomSaveState& r = Record();
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (r.m_SunFlowerOnBoard)
    ShowPlaced("TASK_CREATE_SUMMER", "PLACE_FELT_SUNFLOWER", m_SunflowerLine, m_Sunflower,
               board != nullptr ? board->m_SunFlower : nullptr, nullptr);
  if (r.m_LadybugOnBoard)
    ShowPlaced("TASK_CREATE_SUMMER", "PLACE_FELT_LADYBUG", m_LadybugLine, m_Ladybug,
               board != nullptr ? board->m_Ladybug : nullptr, nullptr);
}

bool TSummerBackdrop::IsCompleted() {
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (board == nullptr) return false;
  TLTreeRoomSaveState& r = Record();
  // Summer needs no grown tree. Its limit of 102 is included, as Mild begins just above it.
  const bool ok = r.m_SunFlowerOnBoard && r.m_LadybugOnBoard && !board->m_Flower->IsOnBoard() &&
                  !board->m_Tree->IsOnBoard() && !board->m_Pumpkin->IsOnBoard() && Temperature() <= 102.0f;
  return SeasonTest(ok, r.m_SummerDone, "SFX_SummerDone", "TASK_CREATE_SUMMER", "SET_TEMPERATURE_TO_HOT");
}

// ---- winter -------------------------------------------------------------------------------

TWinterBackdrop::TWinterBackdrop(TLTreeRoomVignette* level)
    : TBackdrop(level, "WinterBackdrop", "data\\ART\\Chapter2\\Tree_Room\\WinterBackdrop", level->m_SpringBackdrop),
      m_Vignette(level) {
  m_TreeLine = Line("TreeLine", "DATA\\ART\\Chapter2\\Tree_Room\\Tree_outline.png", 582, 244);
  m_SnowmanLine = Line("SnowmanLine", "DATA\\ART\\Chapter2\\Tree_Room\\Snowman_outline.png", 265, 271);
  // Both winter pictures are felt pieces, so unlike spring and autumn this backdrop has no sketch
  // emitter.
  m_Snowman = Picture("Snowman", "data\\ART\\Chapter2\\Tree_Room\\Snowman.png", 331, 338, true);
  m_Tree = Picture("Tree", "data\\Art\\Chapter2\\Tree_Room\\Tree.png", 622, 307, true);
}

void TWinterBackdrop::Unfurl() {
  SetSeasonName("Winter");
  TBackdrop::Unfurl();
}

// The felt tree counts here by m_TreeOnBoard, which is a different flag from the m_TreeGrown that
// spring and autumn test.
void TWinterBackdrop::CheckLines() {
  const TLTreeRoomSaveState& r = Record();
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (r.m_SnowmanOnBoard)
    ShowPlaced("TASK_CREATE_WINTER", "PLACE_FELT_SNOWMAN", m_SnowmanLine, m_Snowman,
               board != nullptr ? board->m_Snowman : nullptr, nullptr);
  if (r.m_TreeOnBoard)
    ShowPlaced("TASK_CREATE_WINTER", "PLACE_FELT_TREE", m_TreeLine, m_Tree, board != nullptr ? board->m_Tree : nullptr,
               nullptr);
}

bool TWinterBackdrop::IsCompleted() {
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (board == nullptr) return false;
  TLTreeRoomSaveState& r = Record();
  // The felt tree is required here, while the other three seasons demand that it is off the board.
  // A reading of exactly 206 is still mild and fails.
  const bool ok = r.m_TreeOnBoard && r.m_SnowmanOnBoard && !board->m_Flower->IsOnBoard() &&
                  !board->m_SunFlower->IsOnBoard() && !board->m_Ladybug->IsOnBoard() &&
                  !board->m_Pumpkin->IsOnBoard() && Temperature() > 206.0f;
  return SeasonTest(ok, r.m_WinterDone, "SFX_WinterDone", "TASK_CREATE_WINTER", "SET_TEMPERATURE_TO_COLD");
}

// ---- autumn -------------------------------------------------------------------------------

TAutumnBackdrop::TAutumnBackdrop(TLTreeRoomVignette* level)
    : TBackdrop(level, "AutumnBackdrop", "data\\ART\\Chapter2\\Tree_Room\\AutumnBackdrop", level->m_WinterBackDrop),
      m_Vignette(level) {
  // The squirrel's outline and picture are both placed without centring, hence almost equal
  // coordinates; the pumpkin's picture is placed by its middle.
  m_SquirrelLine = Line("SquirrelLine", "DATA\\ART\\Chapter2\\Tree_Room\\squirrel_outline.png", 268, 307);
  m_PumpkinLine = Line("PumpkinLine", "DATA\\ART\\Chapter2\\Tree_Room\\pumpkin_outline.png", 592, 338);
  m_Pumpkin = Picture("Pumpkin", "data\\ART\\Chapter2\\Tree_Room\\felt_pumpkin.png", 629, 371, true);
  m_Squirrel = Picture("Squirrel", "data\\ART\\Chapter2\\Tree_Room\\squirrel.png", 269, 308, false);
  m_SketchEmitter = SketchEmitter(m_Squirrel, "Squirrel");
}

void TAutumnBackdrop::Unfurl() {
  SetSeasonName("Autumn");
  TBackdrop::Unfurl();
}

// The squirrel's holder is passed along so that it is hidden once the picture on the cloth takes
// its place.
void TAutumnBackdrop::CheckLines() {
  const TLTreeRoomSaveState& r = Record();
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (r.m_PumpkinOnBoard)
    ShowPlaced("TASK_CREATE_FALL", "PLACE_FELT_PUMPKIN", m_PumpkinLine, m_Pumpkin,
               board != nullptr ? board->m_Pumpkin : nullptr, nullptr);
  if (r.m_SquirrelStuck)
    ShowPlaced("TASK_CREATE_FALL", "PLACE_SQUIRREL", m_SquirrelLine, m_Squirrel, nullptr, m_Vignette->Squirrel());
}

bool TAutumnBackdrop::IsCompleted() {
  TUpperFeltArea* board = m_Vignette->FeltBoard();
  if (board == nullptr) return false;
  TLTreeRoomSaveState& r = Record();
  // The mirror of spring's test, with pumpkin and squirrel in place of flower and rabbit: a felt
  // flower on the board fails autumn just as a pumpkin fails spring.
  const bool ok = r.m_PumpkinOnBoard && r.m_TreeGrown && r.m_SquirrelStuck && !board->m_Flower->IsOnBoard() &&
                  !board->m_SunFlower->IsOnBoard() && !board->m_Ladybug->IsOnBoard() && !board->m_Tree->IsOnBoard() &&
                  Mild(Temperature());
  return SeasonTest(ok, r.m_AutumnDone, "SFX_FallDone", "TASK_CREATE_FALL", "SET_TEMPERATURE_TO_MILD");
}
