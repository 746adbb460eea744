/*
 * Builds the parts of the frog pond close-up and plays their animations: water, flies, resting and
 * leaping frogs, chest and reset button. They share the save record, reached through
 * TFrogVignette, and call the vignette back when a step has ended. Sequences are chained by stop
 * listeners, so the end of one animation starts the next or reports to the vignette. The frame
 * lists of flies and leaping frogs belong to the vignette and must outlive these nodes.
 */
#include "vignettes/frog_pond_nodes.h"

#include <string>

#include "levels/inventory_item_scene_node.h"
#include "platform/random.h"
#include "platform/sprite_wrappers.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/frog_pond.h"

namespace {

const std::string kLowerArt = "data\\Art\\Chapter3\\Frogs\\FrogVignette\\";
const std::string kUpperArt = "DATA\\ART\\Chapter3\\Frogs\\FrogVignette\\";
const std::string kMixedArt = "data\\ART\\Chapter3\\Frogs\\FrogVignette\\";
const char* const kBeaconTask = "TASK_LIGHT_SECOND_BEACON";
constexpr int32_t kHandCursor = 14;
constexpr float kChestX = 115.5f, kChestY = 210.5f;

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// With the anchor in the middle, x and y give the picture's centre and scaling grows it from
// there.
TSceneNode* NewCentredPicture(const std::string& visual, const std::string& path, TBaseSceneNode* parent, float x,
                              float y, float alpha = 1.0f) {
  TSceneNode* node = NewPicture(visual, path, parent, x, y, alpha);
  node->SetAnchorToImageCenter();
  return node;
}

TBaseSceneNode* NewEmitterHolder(TBaseSceneNode* parent, const std::string& name, float x, float y) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  parent->AddChild(node, true);
  return node;
}

// Freeing a running animation runs its stop listeners; none may reach a part being freed.
template <class... A>
void Quiet(A&... animations) {
  (..., (animations ? animations->ClearOnStopAnimationListeners(true) : void()));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The water

TFrogPond::TFrogPond() {
  SetName("Pond");
  m_water = new TWarbleSceneNode("water", kUpperArt + "extra_swirl.png", 4, 4, 0.3f, 0.3f);
  m_water->SetName("water");
  m_water->SetAnchorToImageCenter();
  AddChild(m_water, true);
  m_water->m_XAmplitude = m_water->m_YAmplitude = 0.05f;
  m_water->m_XFrequency = m_water->m_YFrequency = 1.5f;
  m_water->Transform()->m_Alpha = 0.5f;
  m_intensity = 0.0f;
}

// frameTime is in milliseconds: the intensity sinks by 0.95 a second, so from 1 it reaches 0 in
// about 1.05 s. The clamp holds it in 0..1.
void TFrogPond::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  TBaseSceneNode::Update(stack, camera, frameTime);
  const float v = m_intensity - frameTime / 1000.0f * 0.95f;
  m_intensity = v <= 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v);
  Eval(m_intensity);
}

// At 0 the water has amplitude 0.05 and frequency 1.5, the same values the constructor sets; at 1
// it has 0.11 and 4.
void TFrogPond::Eval(float x) {
  m_water->m_XAmplitude = m_water->m_YAmplitude = 0.06f * x + 0.05f;
  m_water->m_XFrequency = m_water->m_YFrequency = 2.5f * x + 1.5f;
}

void TFrogPond::SetWaterAlpha(float alpha) { m_water->Transform()->m_Alpha = alpha; }

// ---------------------------------------------------------------------------------------
// A fly

TFly::TFly(TFrogVignette* vignette, int32_t id) : m_FrogVignette(vignette), m_ID(id) {
  SetName("Fly" + std::to_string(id));
  ClearVisuals(true);
  // The frame lists are the close-up's: the visuals go with the fly, the frames stay.
  auto* idle = new TVisual(vignette->FlyIdle(), 40 + Random(20), true, true);
  idle->m_DisposeFrameSpriteOnDestroy = false;
  AddVisual("VISUAL_FlyIDLE", idle);
  auto* move = new TVisual(vignette->FlyMove(), 80, true, true);
  move->m_DisposeFrameSpriteOnDestroy = false;
  AddVisual("VISUAL_FlyMove", move);
  SetCurrentVisualName("VISUAL_FlyIDLE");
  // The random start frame keeps the flies from idling in step.
  idle->SetCurrentFrameIndex(Random(15));
  SetAnchorToImageCenter();
}

// The alpha jumps to 1 or 0 even when an animation is asked for. CheckWin compares it with exactly
// 1, so a gradual fade here would let a half-faded fly count as eaten.
void TFly::Show(bool /*animate*/) { Transform()->m_Alpha = 1.0f; }
void TFly::Hide(bool /*animate*/) { Transform()->m_Alpha = 0.0f; }
void TFly::SetAnimation(bool /*moving*/) {}

// ---------------------------------------------------------------------------------------
// A frog

TFrog::TFrog(TFrogVignette* vignette, int32_t id) : m_FrogVignette(vignette), m_ID(id) {
  // Pictures are numbered from 1, pads from 0: the frog on pad 0 uses frog1_full.png and
  // Frog1.png.
  const std::string n = std::to_string(id + 1);
  SetName("Frog" + n);
  m_stomach = NewCentredPicture("stomach", kLowerArt + "frog" + n + "_full.png", this, 56.5f, 110.0f);
  m_stomach->Transform()->m_Scale.SetVec(0.0f, 0.0f, 1.0f);
  m_frog = NewCentredPicture("FrogClosed", kMixedArt + "Frog" + n + ".png", this, 0.0f, 0.0f);
  m_frog->AddFrameBoundingFrame(0, false);
  m_frog->m_CursorID = kHandCursor;
  m_frog->m_IsExecutingMouseEvents = true;
  m_frog->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnFrogPress(); });
  m_frog->AddVisual("FrogOpen", kLowerArt + "frog" + n + "_open.png");
  m_frog->AddVisual("FrogJump", kLowerArt + "frog" + n + "_jump.png");
  m_tongue = NewPicture("tongue", kLowerArt + "frog_tongue.png", this, 48.5f, 106.0f);
  // With the anchor in the middle of the top edge and a height of 0, the tongue shoots out from
  // the mouth instead of growing both ways.
  m_tongue->Transform()->m_Anchor.SetVec(Width(m_tongue) / 2.0f, 0.0f, 0.0f);
  m_tongue->Transform()->m_Scale.SetVec(1.0f, 0.0f, 1.0f);
  m_tongue->Transform()->SetRotation(0.0f);
  // Stomach and tongue count from the frog picture's top-left corner.
  const float halfW = Width(m_frog) / 2.0f, halfH = Height(m_frog) / 2.0f;
  // The frog picture is centred on the node, so its corner lies half a picture up and left. For a
  // picture of 200 by 220 the stomach's (56.5, 110) would become (-43.5, 0).
  for (TSceneNode* part : {m_stomach, m_tongue}) {
    part->Transform()->m_Position.m_X -= halfW;
    part->Transform()->m_Position.m_Y -= halfH;
  }
  const TVec3 none(0.0f, 0.0f, 1.0f), full(1.0f, 1.0f, 1.0f), flat(1.0f, 0.0f, 1.0f);
  m_stomachGrow = std::make_unique<TScaleTimeAnim>(m_stomach, none, full, 300.0f, false, false);
  m_stomachShrink = std::make_unique<TScaleTimeAnim>(m_stomach, full, none, 300.0f, false, false);
  // Eating takes 150 ms for the tongue to go out, 200 ms to come back and 300 ms for the stomach
  // to grow: together the 650 ms that OnFrogPress locks the mouse for.
  m_tongueStretch = std::make_unique<TScaleTimeAnim>(m_tongue, flat, full, 150.0f, false, false);
  m_tongueStretch->AddOnStopAnimationListener([this] { OnTongueStretchStop(); });
  m_tongueRetract = std::make_unique<TScaleTimeAnim>(m_tongue, full, flat, 200.0f, false, false);
  m_tongueRetract->AddOnStopAnimationListener([this] { OnTongueRetractStop(); });
  m_fadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 3.333f, false);
  m_spitDelay = std::make_unique<TDelayAnim>(false, 150.0f);
  m_spitDelay->AddOnStartAnimationListener([this] { m_frog->SetCurrentVisualName("FrogOpen"); });
  m_spitDelay->AddOnStopAnimationListener([this] { m_frog->SetCurrentVisualName("FrogClosed"); });
  m_flyToLickID = -1;
}

TFrog::~TFrog() { Quiet(m_tongueStretch, m_tongueRetract, m_spitDelay); }

// A visible fly and an empty frog mean eating; no visible fly and a full frog mean spitting; the
// other two cases give a tip. The record changes at the click, ahead of the animation, so
// RotateFlies finds the turn already advanced. A spit fills the gap in front of the frog, so the
// fly that returns need not be the one this frog ate.
void TFrog::OnFrogPress() {
  TFrogSaveState& record = m_FrogVignette->SaveState();
  TFly* fly = m_FrogVignette->GetFlyByFrogID(m_ID);
  if (fly == nullptr) return;
  const bool full = record.GetFrogHasFly(m_ID);
  if (record.GetFlyVisible(fly->ID())) {
    if (full) {
      ShowTip("PUZZLE_Frogs_FrogTooFatAlready");
      return;
    }
    Lick(fly->ID());
    record.SetFrogHasFly(m_ID, true);
    record.SetFlyVisible(fly->ID(), false);
    record.AdvanceRot();
    m_FrogVignette->LockMouse(650.0f);
  } else if (full) {
    // Comes before RotateFlies, whose win test must see this fly again.
    fly->Show();
    SetEaten(false, true);
    record.SetFrogHasFly(m_ID, false);
    record.SetFlyVisible(fly->ID(), true);
    record.AdvanceRot();
    m_FrogVignette->RotateFlies();
    m_FrogVignette->LockMouse(300.0f);
    SpitFly();
  } else {
    ShowTip("PUZZLE_Frogs_ThisFroggyCantEat");
  }
}

void TFrog::Lick(int32_t flyID) {
  PlaySoundEvent("SFX_EatFly");
  m_frog->SetCurrentVisualName("FrogOpen");
  // The number is kept because the turn has advanced before the tongue arrives; GetFlyByFrogID
  // could then name another fly.
  m_flyToLickID = flyID;
  m_tongueStretch->StartAnimation();
}

// The fly must be hidden before RotateFlies, or the win test would still see the last one. The
// ring turns here and not at the click, so the fly waits in place for the tongue.
void TFrog::OnTongueStretchStop() {
  if (TFly* fly = m_FrogVignette->GetFlyByID(m_flyToLickID)) fly->Hide();
  m_FrogVignette->RotateFlies();
  m_tongueRetract->StartAnimation();
  m_flyToLickID = -1;
}

void TFrog::OnTongueRetractStop() {
  m_frog->SetCurrentVisualName("FrogClosed");
  SetEaten(true, true);
}

// Sets the record along with the stomach. After a lick this repeats what the click has stored; on
// a reset it is what empties the frog.
void TFrog::SetEaten(bool eaten, bool animate) {
  m_FrogVignette->SaveState().SetFrogHasFly(m_ID, eaten);
  if (animate) {
    (eaten ? m_stomachGrow : m_stomachShrink)->StartAnimation();
  } else {
    const float s = eaten ? 1.0f : 0.0f;
    m_stomach->Transform()->m_Scale.SetVec(s, s, 1.0f);
  }
}

void TFrog::SpitFly() {
  PlaySoundEvent("SFX_SpitFly");
  m_spitDelay->StartAnimation();
}

void TFrog::Leap() { m_frog->SetCurrentVisualName("FrogJump"); }

// Clicks end at once in both cases, so a frog that is still fading cannot be pressed.
void TFrog::FadeOut(bool animate) {
  m_frog->m_IsExecutingMouseEvents = false;
  if (animate)
    m_fadeOut->StartAnimation();
  else
    Transform()->m_Alpha = 0.0f;
}

void TFrog::Show() {
  m_frog->m_IsExecutingMouseEvents = true;
  Transform()->m_Alpha = 1.0f;
}

void TFrog::EnableMouse(bool on) { m_frog->m_IsExecutingMouseEvents = on; }

// ---------------------------------------------------------------------------------------
// A leaping frog

TLeapFrog::TLeapFrog(TFrogVignette* vignette, int32_t id) : m_vignette(vignette), m_id(id) {
  SetName("LeapFrog" + std::to_string(id + 1));
  auto* leap = new TVisual(vignette->LeapFrogSprite(), 80, false, false);
  leap->m_DisposeFrameSpriteOnDestroy = false;
  // Stopped on frame 0, the picture serves as the legs of the resting frog; Leap() sets it
  // running.
  leap->StopVisual();
  leap->SetCurrentFrameIndex(0);
  leap->AddOnFrameListener([this] { OnDiveUpdate(); });
  leap->AddOnEndFrameListener([this] { OnDiveStop(); });
  m_leap = new TSceneNode("leap", leap, false);
  m_leap->SetName("leap");
  m_leap->Transform()->m_Anchor.SetVec(79.0f, 269.0f, 0.0f);
  m_leap->Transform()->m_Alpha = 0.0f;
  AddChild(m_leap, true);
  m_splash = NewCentredPicture("splash", kMixedArt + "splash_add.png", this, 0.0f, 75.0f, 0.0f);
  m_splash->Transform()->m_Scale.SetVec(0.2f, 0.2f, 1.0f);
  ApplyTint();

  // The move carries the whole node, while fade and shrink act on the leap picture alone, so the
  // splash keeps its own scale. Leap() replaces the distance and direction given here.
  m_leapMove = std::make_unique<TVectorPathAnim>(this, 150.0f, 500.0f, TVec3(0.0f, -1.0f, 0.0f));
  m_leapMove->AddOnStopAnimationListener([this] { OnLeapMoveStop(); });
  m_leapFadeIn = std::make_unique<TAlphaAnim>(m_leap, 0.0f, 1.0f, 3.333f, true);
  m_leapShrink = std::make_unique<TScaleTimeAnim>(m_leap, TVec3(1.0f, 1.0f, 1.0f), TVec3(0.6f, 0.6f, 1.0f), 500.0f,
                                                  false, false);
  m_splashFade = std::make_unique<TFadeHoldFadeAnim>(m_splash, 0.0f, -1.0f, 0.0f, 100.0f, 150.0f, 200.0f, false, false);
  m_splashGrow = std::make_unique<TScaleTimeAnim>(m_splash, TVec3(0.2f, 0.2f, 1.0f), TVec3(1.8f, 1.8f, 1.0f), 350.0f,
                                                  false, false);
}

TLeapFrog::~TLeapFrog() { Quiet(m_leapMove); }

void TLeapFrog::ApplyTint() {
  static const uint8_t tints[8][3] = {{132, 171, 147}, {117, 189, 141}, {147, 199, 212}, {158, 226, 214},
                                      {121, 221, 221}, {125, 117, 107}, {90, 201, 186},  {169, 194, 126}};
  // A number outside the eight rows leaves the picture untinted instead of reading past the table.
  // Inside it, 0..255 becomes 0..1: frog 0's red 132 gives about 0.52.
  if (m_id < 0 || m_id >= 8) return;
  const uint8_t* t = tints[m_id];
  m_leap->Transform()->SetRGB(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f);
}

void TLeapFrog::Leap() {
  m_leapMove->SetDistance(static_cast<float>(150 + Random(150)));
  const TVec3& at = Transform()->m_Position;
  // Points from the pad to the middle of the pond: pad 0 at (675, 98) gives (-163, 286), left and
  // down. The random part of the distance spreads the landing points.
  m_leapMove->SetDirection(TVec3(512.0f - at.m_X, 384.0f - at.m_Y, 0.0f));
  m_leapMove->StartAnimation();
  m_leapFadeIn->StartAnimation();
  m_leapShrink->StartAnimation();
  if (TVisual* visual = m_leap->GetCurrentVisual()) visual->StartVisual();
}

void TLeapFrog::OnDiveUpdate() {
  // The splash picture starts during the dive, at frame 6 of 0 to 11; the vignette's particle
  // splash waits for the end of the move instead.
  if (TVisual* visual = m_leap->GetCurrentVisual(); visual != nullptr && visual->CurrentFrameIndex() == 6) Splash();
}

void TLeapFrog::Splash() {
  m_splashGrow->StartAnimation();
  m_splashFade->StartAnimation();
}

void TLeapFrog::OnDiveStop() { m_leap->Transform()->m_Alpha = 0.0f; }
void TLeapFrog::OnLeapMoveStop() { m_vignette->OnFrogSplash(m_id); }
void TLeapFrog::ShowLegs() { m_leap->Transform()->m_Alpha = 1.0f; }
void TLeapFrog::HideLegs() { m_leap->Transform()->m_Alpha = 0.0f; }

// ---------------------------------------------------------------------------------------
// The chest

TFrogChest::TFrogChest(TFrogVignette* vignette) : m_vignette(vignette) {
  SetName("Chest");
  m_wakeEmitter = NewEmitterHolder(this, "ChestWake", kChestX, kChestY);
  m_wakeEmitter->AddParticleEmitter("FrogVignette_ChestWake", "CHEST_WAKE", nullptr, true, false, false);
  m_surfaceEmitter = NewEmitterHolder(this, "ChestSurface", kChestX, kChestY);
  m_surfaceEmitter->AddParticleEmitter("FrogVignette_ChestBubbles", "CHEST_SURFACE", nullptr, true, false, false);
  m_chestOpen = NewPicture("chestClosed", kUpperArt + "chest_open.png", this, 0.0f, 0.0f, 0.0f);
  m_chestOpen->SetName("chestOpen");
  m_chestClosed = NewCentredPicture("chestClosed", kUpperArt + "chest.png", this, kChestX, kChestY, 0.0f);
  m_chestClosed->Transform()->m_Scale.SetVec(0.0f, 0.0f, 1.0f);
  m_chestClosed->m_CursorID = kHandCursor;
  m_chestClosed->AddFrameBoundingFrame(0, false);
  m_chestClosed->SetOnMouseLeftButtonPressCallBackFunction([this] { OnChestClosedPress(); });

  struct Powder {
    // The address of the member lets the loop below fill m_redPowder and the other two, which
    // ApplySaveState needs.
    TInventoryItemSceneNode** node;
    const char* item;
    const char* file;
    float x, y;
    void (TFrogChest::*press)();
  };
  const Powder powders[3] = {
      {&m_redPowder, "TOOL_TPFPowderRed", "red.png", 156.5f, 187.0f, &TFrogChest::OnRedPress},
      {&m_bluePowder, "TOOL_TPFPowderBlue", "blue.png", 112.0f, 238.5f, &TFrogChest::OnBluePress},
      {&m_yellowPowder, "TOOL_TPFPowderYellow", "yellow.png", 64.5f, 191.0f, &TFrogChest::OnYellowPress}};
  for (const Powder& p : powders) {
    auto* node = new TInventoryItemSceneNode(p.item, p.item, kUpperArt + p.file, true);
    node->SetName(p.item);
    node->Transform()->m_Position.SetVec(p.x, p.y, 0.0f);
    // Copied because p refers to an array that is gone once the constructor ends, while the click
    // comes later.
    const auto press = p.press;
    node->SetOnMouseLeftButtonPressCallBackFunction([this, press] { (this->*press)(); });
    m_chestOpen->AddChild(node, true);
    *p.node = node;
  }
  // Runs before the animations below exist. That works because it takes the unanimated path, which
  // sets the final look directly and starts nothing.
  ApplySaveState();

  m_chestFadeIn = std::make_unique<TAlphaAnim>(m_chestClosed, 0.0f, 1.0f, 1.0f, true);
  m_chestFadeIn->AddOnStartAnimationListener([this] { OnChestFadeInStart(); });
  m_chestScaleUp = std::make_unique<TScaleTimeAnim>(m_chestClosed, TVec3(0.3f, 0.3f, 1.0f), TVec3(1.0f, 1.0f, 1.0f),
                                                    1000.0f, false, false);
  m_chestScaleUp->AddOnStopAnimationListener([this] { OnChestRevealStop(); });
  m_surfaceDelay = std::make_unique<TDelayAnim>(false, 1000.0f);
  m_surfaceDelay->AddOnStopAnimationListener([this] { OnBoilStop(); });
}

TFrogChest::~TFrogChest() { Quiet(m_chestScaleUp, m_surfaceDelay); }

TFrogSaveState& TFrogChest::Record() const { return m_vignette->SaveState(); }

// Animated, the boiling water has one second to itself before OnBoilStop brings the chest up.
void TFrogChest::RevealChest(bool animate) {
  if (animate)
    m_surfaceDelay->StartAnimation();
  else
    ShowChestClosed(false);
}

void TFrogChest::OnBoilStop() { ShowChestClosed(true); }

// ApplySaveState reads this global later to bring the chest back. In the animated case clicks are
// switched on when the scaling ends, after 1000 ms.
void TFrogChest::ShowChestClosed(bool animate) {
  SetGlobalFriendlyValue("G_TPChestRevealed", 1.0f);
  if (animate) {
    m_wakeEmitter->StartParticleEmitterGroup();
    m_surfaceEmitter->StartParticleEmitterGroup();
    m_chestClosed->Transform()->m_Alpha = 0.0f;
    m_chestFadeIn->StartAnimation();
    m_chestScaleUp->StartAnimation();
  } else {
    OnChestRevealStop();
  }
}

// Sets the end values itself, so the unanimated path, which starts from scale 0 and alpha 0,
// reaches the same state as the animation.
void TFrogChest::OnChestRevealStop() {
  m_chestClosed->Transform()->m_Scale.SetVec(1.0f, 1.0f, 1.0f);
  m_chestClosed->Transform()->m_Alpha = 1.0f;
  m_chestClosed->m_IsExecutingMouseEvents = true;
}

// Hiding the closed chest also ends its clicks, so it cannot be opened twice or take clicks meant
// for the powders in the same area.
void TFrogChest::OnChestClosedPress() {
  SetGlobalFriendlyValue("G_TPFrogChestOpened", 1.0f);
  SetTaskStepComplete(kBeaconTask, "OPEN_FROG_CHEST");
  HideChestClosed();
  ShowChestOpen();
  PlaySoundEvent("SFX_OpenChest");
}

void TFrogChest::HideChestClosed() {
  m_chestClosed->Transform()->m_Alpha = 0.0f;
  m_chestClosed->m_IsExecutingMouseEvents = false;
}

void TFrogChest::ShowChestOpen() {
  m_chestOpen->Transform()->m_Alpha = 1.0f;
  UpdatePowders();
}

// A taken powder is both hidden and closed to clicks. The record alone decides, so repeated calls
// give the same result.
void TFrogChest::UpdatePowders() {
  const TFrogSaveState& r = Record();
  const std::pair<TInventoryItemSceneNode*, bool> powders[3] = {
      {m_redPowder, r.m_redTaken}, {m_bluePowder, r.m_blueTaken}, {m_yellowPowder, r.m_yellowTaken}};
  for (const auto& [node, taken] : powders) {
    node->Transform()->SetVisible(!taken);
    node->m_IsExecutingMouseEvents = !taken;
  }
}

// Stores the pick-up as a flag; TFrogVignette::Update watches the three flags and sets
// G_PowderFound when they are complete.
void TFrogChest::OnRedPress() {
  Record().m_redTaken = true;
  SetTaskStepComplete(kBeaconTask, "PICK_UP_RED_DYE");
}

void TFrogChest::OnBluePress() {
  Record().m_blueTaken = true;
  SetTaskStepComplete(kBeaconTask, "PICK_UP_BLUE_DYE");
}

void TFrogChest::OnYellowPress() {
  Record().m_yellowTaken = true;
  SetTaskStepComplete(kBeaconTask, "PICK_UP_YELLOW_DYE");
}

void TFrogChest::OnChestFadeInStart() { m_vignette->OnChestFadeInStart(); }

// The order counts: ShowChestClosed makes the closed chest visible and clickable, so for an opened
// chest HideChestClosed must follow it. With the chest still unopened, powders that UpdatePowders
// has just shown are hidden again.
void TFrogChest::ApplySaveState() {
  UpdatePowders();
  if (GetGlobalFriendlyValue("G_TPChestRevealed") == 1.0f) ShowChestClosed(false);
  if (GetGlobalFriendlyValue("G_TPFrogChestOpened") == 1.0f) {
    ShowChestOpen();
    HideChestClosed();
  } else {
    for (TInventoryItemSceneNode* node : {m_redPowder, m_bluePowder, m_yellowPowder}) {
      node->Transform()->SetVisible(false);
      node->m_IsExecutingMouseEvents = false;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The reset button

TFrogReset::TFrogReset(TFrogVignette* vignette)
    : TWarbleSceneNode("reset", kUpperArt + "Reset.png", 4, 4, 0.04f, 0.04f), m_vignette(vignette) {
  SetName("Reset");
  m_XFrequency = m_YFrequency = 1.3f;
  SetAnchorToImageCenter();
  m_CursorID = kHandCursor;
  m_IsExecutingMouseEvents = true;
  AddFrameBoundingFrame(0, false);
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnResetPress(); });
  m_emitter = NewEmitterHolder(this, "ResetEmitter", 0.0f, 0.0f);
  m_emitter->AddParticleEmitter("FrogsReset", "FROG_RESETTER", nullptr, true, false, false);

  // Shrink and fade away (250 ms), wait 3 s, grow and fade back (5 s); then it takes clicks.
  const TVec3 full(1.0f, 1.0f, 1.0f), none(0.0f, 0.0f, 1.0f);
  m_scaleDown = std::make_unique<TScaleTimeAnim>(this, full, none, 250.0f, false, false);
  m_scaleDown->SetEaseType(2);
  m_fadeOut = std::make_unique<TFadeHoldFadeAnim>(this, 1.0f, 0.0f, 0.0f, 250.0f, 0.0f, 0.0f, false, false);
  m_delay = std::make_unique<TDelayAnim>(false, 3000.0f);
  m_scaleUp = std::make_unique<TScaleTimeAnim>(this, none, full, 5000.0f, false, false);
  m_scaleUp->SetEaseType(2);
  m_fadeIn = std::make_unique<TFadeHoldFadeAnim>(this, 0.0f, 1.0f, 1.0f, 5000.0f, 0.0f, 0.0f, false, false);
  WireSteps();
}

// From a press to the next possible click it takes 250 ms of shrinking, 3000 ms of waiting and
// 5000 ms of growing, 8250 ms in all. The two fades run alongside and carry no listeners.
void TFrogReset::WireSteps() {
  m_scaleDown->AddOnStopAnimationListener([this] { m_delay->StartAnimation(); });
  m_delay->AddOnStopAnimationListener([this] {
    m_scaleUp->StartAnimation();
    m_fadeIn->StartAnimation();
  });
  m_scaleUp->AddOnStopAnimationListener([this] { m_IsExecutingMouseEvents = true; });
}

TFrogReset::~TFrogReset() { Quiet(m_scaleDown, m_delay, m_scaleUp); }

void TFrogReset::OnResetPress() {
  m_vignette->OnResetPress();
  // Clicks return when the growing ends or the close-up is opened again, so one press cannot
  // overlap the next.
  m_IsExecutingMouseEvents = false;
  m_emitter->StartParticleEmitterGroup();
  m_scaleDown->StartAnimation();
  m_fadeOut->StartAnimation();
}

void TFrogReset::OnScreenEnter() {
  // Stopping a step would start the next; the steps are silenced while they stop.
  for (TBaseAnimation* a : {static_cast<TBaseAnimation*>(m_scaleDown.get()), static_cast<TBaseAnimation*>(m_delay.get()),
                            static_cast<TBaseAnimation*>(m_scaleUp.get())})
    a->ClearOnStopAnimationListeners(true);
  m_scaleDown->StopAnimation();
  m_fadeOut->StopAnimation();
  m_delay->StopAnimation();
  m_scaleUp->StopAnimation();
  m_fadeIn->StopAnimation();
  // Puts the chain back after the stops. Without it the next press would shrink the button and
  // nothing would make it grow again.
  WireSteps();
  // Opening the close-up cuts a running wait short: the button is whole and ready even if it was
  // closed in the middle of the 8250 ms.
  m_IsExecutingMouseEvents = true;
  Transform()->m_Scale.m_X = 1.0f;
  Transform()->m_Scale.m_Y = 1.0f;
  // A button left half faded by a close shows whole again, since it takes clicks.
  Transform()->m_Alpha = 1.0f;
}
