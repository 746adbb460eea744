/*
 * Builds the candle puzzle as a node tree, then creates the animations that hold pointers into
 * that tree, then lays the saved record over the candles. The puzzle state lives in the candles
 * themselves: CheckWin looks up each stop by exact coordinates, stores the layout once every stop
 * is occupied, and calls SetWinState when the pattern is right. SetWinState, which OnSkip uses
 * too, marks the record completed and starts a one second delay whose end changes the screen. The
 * levers and heads reach the shared animations and emitters through this class, and DisableButtons
 * and EnableButtons switch their input as one group.
 */
#include "vignettes/librarian_desk.h"

#include <initializer_list>
#include <string>

#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/game_flow_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/desk_buttons.h"
#include "vignettes/desk_candles.h"

namespace {

constexpr int32_t kOutCursor = 12;
const char* const kArt = "data\\ART\\Chapter2\\Library_Desk\\";
const char* const kArtLower = "data\\Art\\Chapter2\\Library_Desk\\";

// The name serves twice, for the node and for its emitter. The parent takes the node into the
// tree, so the returned pointer is for reference only and must not be deleted.
TBaseSceneNode* NewEmitterNode(TBaseSceneNode* parent, float x, float y, const std::string& base, const std::string& name) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  node->AddParticleEmitter(base, name, nullptr, true, false, false);
  parent->AddChild(node, true);
  return node;
}

// The time covers the whole way and is no speed: the same distance in 250 ms runs twice as fast as
// in 500 ms.
std::unique_ptr<TLinePathTimeAnim> Slide(TBaseSceneNode* node, float x1, float y1, float x2, float y2, float ms) {
  return std::make_unique<TLinePathTimeAnim>(node, TVec3(x1, y1, 0), TVec3(x2, y2, 0), ms, false, false);
}

// Converted to float so that halving keeps the fraction: a picture 75 wide gives 37.5, not 37.
float Width(const TSceneNode* n) { return static_cast<float>(n->GetCurrentVisualWidth()); }
float Height(const TSceneNode* n) { return static_cast<float>(n->GetCurrentVisualHeight()); }

}  // namespace

TLLibrarianDeskVignette::TLLibrarianDeskVignette(TLLibrarianDeskSaveState* saveState)
    : TPersistentVignette(ELLibrarianDesk), m_saveState(saveState) {
  // Later code uses m_saveState without a null test, so this line has to leave a usable record in
  // it before anything else runs.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_background = NewPicture("bg", std::string(kArtLower) + "BG.png", nullptr, 0.0f, 0.0f);
  EnableSkip(m_saveState);
  SetSkipActive(true);
  m_root->AddChild(m_background, true);
  m_VignetteRoot->AddChild(m_root, true);
  // The order of these three calls matters. The animations take raw node pointers made by
  // CreateObjects, and ApplySaveState indexes m_Candles, which is empty until then.
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
}

TLLibrarianDeskVignette::~TLLibrarianDeskVignette() {
  // The animations go before the nodes they drive; none of their ends may reach a desk
  // being taken apart.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_EndDelay.get(), m_DragonEyeFadeIn.get(), m_EmitterBounceDown.get(), m_AirEmitterBounceDown.get(),
           m_FlickerAnim.get()})
    if (a != nullptr) a->ClearOnStopAnimationListeners(true);
  // The frame listener is kept apart from the stop listeners, so it needs a clearing of its own.
  // Left in place, it could call Flicker on lights that are already gone.
  if (m_FlickerAnim) m_FlickerAnim->ClearListeners("BaseAnimationOnFrame", true);
}

// The order in which children join the background is their stacking order: a later one lies over
// an earlier one. Moving a line here can put a lever above the mask that should hide part of it.
void TLLibrarianDeskVignette::CreateObjects() {
  const std::string art = kArt;
  TSceneNode* bg = m_background;
  // The far lever with its loop.
  m_TrackHorizontal = new TDeskTrack(this, false);
  m_TrackHorizontal->Transform()->m_Position.SetVec(750.0f, 181.0f, 0.0f);
  for (const TDeskStopPlace& s : kFarLoopStops)
    m_TrackHorizontal->AddStop(std::make_unique<TLDeskStop>(TVec3(s.x, s.y, 0), s.scale));
  bg->AddChild(m_TrackHorizontal, true);
  m_RightMask = NewPicture("RightMask", art + "AMB_Far_candle_control_handle_MASK.png", bg, 568.0f, 151.0f);
  // The front lever is made here and placed above the metal bar.
  m_TrackVertical = new TDeskTrack(this, true);
  m_TrackVertical->Transform()->m_Position.SetVec(171.0f, 550.0f, 0.0f);
  for (const TDeskStopPlace& s : kFrontLoopStops)
    m_TrackVertical->AddStop(std::make_unique<TLDeskStop>(TVec3(s.x, s.y, 0), s.scale));
  m_FireButton = new TDeskFireButton(this);
  bg->AddChild(m_FireButton, true);
  m_DragonBaseMask = NewPicture("DragonBaseMask", art + "AMB_Dragon_bottom_mask.png", bg, 1.0f, 384.0f);
  m_DragonChinMask = NewPicture("DragonChinMask", art + "AMB_Dragon_jar_mask.png", bg, 128.0f, 295.0f);
  m_AirButton = new TDeskAirButton(this);
  bg->AddChild(m_AirButton, true);
  m_MetalBar = NewPicture("MetalBar", art + "AMB_Control_handle_rope.png", bg, 228.0f, 448.0f);
  bg->AddChild(m_TrackVertical, true);
  m_MetalBarMask = NewPicture("MetalBarMask", art + "AMB_Front_candle_control_handle_MASKL.png", bg, 228.0f, 496.0f);
  m_LeftMask = NewPicture("LeftMask", art + "AMB_Front_candle_control_handle_MASK.png", bg, 218.0f, 344.0f);
  m_FrontHandleMask = NewPicture("FrontHandleMask", art + "AMB_Bottom_candle_control_handle_MASK.png", bg, 220.0f, 563.0f);
  m_GriffinBaseMask = NewPicture("GriffinBaseMask", art + "AMB_Gryphon_bottom_mask.png", bg, 901.0f, 248.0f);
  m_GriffinChinMask = NewPicture("GriffinChinMask", art + "AMB_Gryphon_jar_mask.png", bg, 794.0f, 250.0f);
  // A candle's id is also its index in m_Candles and its slot in the record. Candles must
  // therefore be added in id order, or a saved layout would return to the wrong ones.
  for (int32_t id = 0; id < kDeskCandleCount; ++id) {
    auto* candle = new TDeskCandle(this, id);
    m_Candles.push_back(candle);
    bg->AddChild(candle, true);
  }
  // Reflected candle light on the heads and the front lever.
  m_GriffinLight = NewPicture("GriffinLight", art + "AMB_Griffin_reflective_light.png", m_AirButton, -92.0f, -102.0f);
  // The reflected lights are children of the heads and the lever, so they move along with them;
  // their offsets count from the parent's position, hence the negative values.
  m_DragonLight = NewPicture("DragonLight", art + "AMB_Dragon_reflective_light.png", m_FireButton, -115.0f, -165.0f);
  m_HandleLight = NewPicture("HandleLight", art + "AMB_Front_candle_control_handle_reflective_light.png", m_TrackVertical,
                             -23.0f, -20.0f);
  m_HandleLight->SetAnchorToImageCenter();
  m_CandleLight = NewPicture("MiddleCandleLight", art + "AMB_Center_candle_light.png", bg, 358.0f, 0.0f);
  // The flame hangs from the light picture, so its offset adds to that picture's place: 358 + 170
  // and 0 + 250 put it at (528, 250) on the background.
  m_Emitter = NewEmitterNode(m_CandleLight, 170.0f, 250.0f, "Tower_candleligh_Large", "CandleFlameMiddle");
  // The dragon's breath, its face mask and its red eye.
  m_DragonEmitter = new TBaseSceneNode();
  m_DragonEmitter->SetName("DragonEmitter");
  bg->AddChild(m_DragonEmitter, true);
  m_FireEmitter = NewEmitterNode(m_DragonEmitter, 118.0f, 272.0f, "FlameSparkle", "DragonFlameSparkle");
  m_FireEmitter->AddParticleEmitter("Flamebreath", "DragonFlameBreath", nullptr, true, false, false);
  m_SmokeEmitter = NewEmitterNode(m_DragonEmitter, 115.0f, 291.0f, "FlameSmoke", "DragonSmoke");
  // The mask and the eye are placed from the button's own position, so the button must already
  // stand in its place. That position is the middle of the picture: with x at 120 and a width of
  // 150, the mask starts at 120 - 75 = 45. Both hang from m_DragonEmitter, so they bounce together
  // with the flame and the smoke.
  const float fireX = m_FireButton->Transform()->m_Position.m_X, fireY = m_FireButton->Transform()->m_Position.m_Y;
  m_DragonFaceMask = NewPicture("DragonMask", std::string(kArtLower) + "AMB_Dragon_top_mask.png", m_DragonEmitter,
                                fireX - Width(m_FireButton) / 2.0f, fireY + 47.0f - Height(m_FireButton) / 2.0f);
  m_DragonEye = NewPicture("DragonEye", std::string(kArtLower) + "AMB_Dragon_eye_red_glow.png", m_DragonEmitter,
                           fireX - 33.0f, fireY - 61.0f);
  m_DragonEye->SetAnchorToImageCenter();
  // Transparent until the fade-in runs.
  m_DragonEye->Transform()->m_Alpha = 0.0f;
  // The griffin's breath and face mask.
  m_GriffinEmitter = new TBaseSceneNode();
  m_GriffinEmitter->SetName("GriffinEmitter");
  bg->AddChild(m_GriffinEmitter, true);
  m_SnowSparkle = NewEmitterNode(m_GriffinEmitter, 900.0f, 208.0f, "SnowSparkle", "SnowSparkleEmitter");
  m_SnowEmitter = NewEmitterNode(m_GriffinEmitter, 905.0f, 218.0f, "Snowbreath", "SnowEmitter");
  const float airX = m_AirButton->Transform()->m_Position.m_X, airY = m_AirButton->Transform()->m_Position.m_Y;
  m_GriffinFaceMask = NewPicture("GriffinMask", std::string(kArtLower) + "AMB_Gryphon_top_mask.png", m_GriffinEmitter,
                                 airX + 2.0f - Width(m_AirButton) / 2.0f, airY + 62.0f - Height(m_AirButton) / 2.0f);
  m_finishEmitter = NewEmitterNode(bg, 531.0f, 264.0f, "LB_CandleFinish", "CANDLE_FINISH");
  m_ResetButton = new TDeskResetButton(this);
  bg->AddChild(m_ResetButton, true);
  m_FGLeft = NewPicture("FGLeft", art + "FG_Left.png", bg, 0.0f, 470.0f);
  m_FGRight = NewPicture("FGRight", art + "FG_Right.png", bg, 902.0f, 517.0f);
  // The leaving strip at the bottom, above the background.
  m_Exit = new TBaseSceneNode();
  m_Exit->SetName("Exit");
  m_Exit->AddBoundingVolume(new TBoundingBox(TVec3(0, 635, 0), TVec3(1024, 768, 0), ""), 0);
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  m_root->AddChild(m_Exit, true);
}

void TLLibrarianDeskVignette::CreateAnimations() {
  m_EndDelay = std::make_unique<TDelayAnim>(false, 1000.0f, [this] { OnDelayDone(); });
  // The bar and its mask must shift by the same amount or the mask would slip off the bar: both go
  // 42 left and 41 down, (228, 448) to (186, 489) and (228, 496) to (186, 537). The way back takes
  // half the time.
  m_MetalBarOut = Slide(m_MetalBar, 228, 448, 186, 489, 500);
  m_MetalBarIn = Slide(m_MetalBar, 186, 489, 228, 448, 250);
  m_MetalBarMaskOut = Slide(m_MetalBarMask, 228, 496, 186, 537, 500);
  m_MetalBarMaskIn = Slide(m_MetalBarMask, 186, 537, 228, 496, 250);
  // The parent node moves, not the single emitters, so 0 to 30 is an offset for everything below
  // it. The end of the way down starts the way up, giving a bounce of 500 ms; callers start only
  // the first half.
  m_EmitterBounceDown = Slide(m_DragonEmitter, 0, 0, 0, 30, 250);
  m_EmitterBounceUp = Slide(m_DragonEmitter, 0, 30, 0, 0, 250);
  m_EmitterBounceDown->AddOnStopAnimationListener([this] { m_EmitterBounceUp->StartAnimation(); });
  m_AirEmitterBounceDown = Slide(m_GriffinEmitter, 0, 0, 0, 30, 250);
  m_AirEmitterBounceUp = Slide(m_GriffinEmitter, 0, 30, 0, 0, 250);
  m_AirEmitterBounceDown->AddOnStopAnimationListener([this] { m_AirEmitterBounceUp->StartAnimation(); });
  m_DragonEyeFadeIn = std::make_unique<TAlphaAnim>(m_DragonEye, 0.0f, 1.0f, 4.0f, true);
  m_DragonEyeFadeOut = std::make_unique<TAlphaAnim>(m_DragonEye, 0.0f, 1.0f, 4.0f, false);
  m_DragonEyeFadeIn->AddOnStopAnimationListener([this] { OnDragonEyeFadeIn(); });
  // Only the griffin's light gets random alpha, between 0.5 and 1. The frame listener copies it to
  // the other two, so all three flicker in step.
  m_FlickerAnim = std::make_unique<TAlphaRandomAnim>(m_GriffinLight, 0.5f, 1.0f, 40.0f, 120.0f, false, 0.0f, false, 0.0f);
  m_FlickerAnim->AddOnFrameListener([this] { Flicker(); });
}

void TLLibrarianDeskVignette::ApplySaveState() {
  EnableSkip(m_saveState);
  for (int32_t i = 0; i < kDeskCandleCount; ++i) {
    TDeskCandle* candle = m_Candles[static_cast<size_t>(i)];
    // The stored coordinates go back unchanged, with no rounding, because GetCandle compares them
    // for equality with the stops.
    candle->Transform()->m_Position.SetVec(m_saveState->GetPositionX(i), m_saveState->GetPositionY(i), 0.0f);
    const float scale = m_saveState->GetScale(i);
    candle->Transform()->m_Scale.SetVec(scale, scale, 1.0f);
    if (m_saveState->GetLit(i) == 1) {
      candle->Light();
    } else {
      candle->BlowOut();
    }
  }
}

void TLLibrarianDeskVignette::Flicker() {
  const float alpha = m_GriffinLight->Transform()->m_Alpha;
  m_DragonLight->Transform()->m_Alpha = alpha;
  m_HandleLight->Transform()->m_Alpha = alpha;
}

// Runs when the red eye has reached full glow: the sound falls on the peak, and the eye starts to
// fade again.
void TLLibrarianDeskVignette::OnDragonEyeFadeIn() {
  m_DragonEyeFadeOut->StartAnimation();
  PlaySoundEvent("SFX_DragonBlow");
}

// The comparison is exact on purpose: a candle between two stops belongs to neither. A move must
// therefore end by setting the stop's own coordinates; a candle left at 300.5 for a stop at 300
// would not be found.
TDeskCandle* TLLibrarianDeskVignette::GetCandle(float x, float y) const {
  TDeskCandle* found = nullptr;
  for (TDeskCandle* candle : m_Candles) {
    const TVec3& at = candle->Transform()->m_Position;
    if (at.m_X == x && at.m_Y == y) found = candle;
  }
  return found;
}

// A wrong candle only clears solved and does not end the loops, because every stop has to be seen
// occupied before the layout may be stored. With one candle wrongly out, the rest are still
// checked, the record is written, and only then does the method return.
void TLLibrarianDeskVignette::CheckWin() {
  bool solved = true;
  for (const TDeskSpot& s : kDeskMustBeLit) {
    TDeskCandle* candle = GetCandle(s.x, s.y);
    if (candle == nullptr) return;  // a move is under way
    if (!candle->IsLit()) solved = false;
  }
  for (const TDeskSpot& s : kDeskMustBeOut) {
    TDeskCandle* candle = GetCandle(s.x, s.y);
    if (candle == nullptr) return;
    if (candle->IsLit()) solved = false;
  }
  UpdateSaveState();
  if (!solved) return;
  // Set here and not in SetWinState, so that OnSkip does not set it.
  SetGlobalFriendlyValue("G_TriggerALittleLightReadingAchievement", 1.0f);
  SetWinState();
}

void TLLibrarianDeskVignette::UpdateSaveState() {
  for (int32_t i = 0; i < kDeskCandleCount; ++i) {
    const TDeskCandle* candle = m_Candles[static_cast<size_t>(i)];
    m_saveState->SetPositionX(i, candle->Transform()->m_Position.m_X);
    m_saveState->SetPositionY(i, candle->Transform()->m_Position.m_Y);
    // One value is enough, since ApplySaveState uses it for both x and y.
    m_saveState->SetScale(i, candle->Transform()->m_Scale.m_X);
    m_saveState->SetLit(i, candle->IsLit());
  }
}

// Shared by a real solution and by the skip, so nothing in it may depend on the candles. The
// record is marked completed at once, while the screen changes only when m_EndDelay runs out.
void TLLibrarianDeskVignette::SetWinState() {
  PlaySoundEvent("SFX_Complete");
  SetSkipActive(false);
  m_finishEmitter->StartParticleEmitterGroup();
  SetGlobalFriendlyValue("LibrarianMouthPuzzleDone", 1.0f);
  m_EndDelay->StartAnimation();
  SetTaskStepComplete("TASK_OPEN_LIBRARY_POPUP_BOOK", "COMPLETE_CANDLE_GAME");
  m_saveState->SetCompleted(true);
}

void TLLibrarianDeskVignette::OnDelayDone() { GotoScreenSet("data\\LibraryStatue.level", "CLOSE"); }

// Writes nothing itself: the layout must already be in the record when the player leaves.
void TLLibrarianDeskVignette::OnExitPress() { GotoScreenSet("data\\LibrarianDeskLongshot.level", "DESK"); }

// The candles stay where they are; only the outcome is set.
void TLLibrarianDeskVignette::OnSkip() {
  SetWinState();
  TPersistentVignette::OnSkip();
}

// The flag is plain and does not count calls, so a single EnableButtons undoes any number of
// DisableButtons. The casts give the list one common type.
void TLLibrarianDeskVignette::DisableButtons() {
  for (TBaseSceneNode* n : {static_cast<TBaseSceneNode*>(m_FireButton), static_cast<TBaseSceneNode*>(m_AirButton),
                            static_cast<TBaseSceneNode*>(m_TrackHorizontal), static_cast<TBaseSceneNode*>(m_TrackVertical)})
    n->m_IsExecutingMouseEvents = false;
}

void TLLibrarianDeskVignette::EnableButtons() {
  for (TBaseSceneNode* n : {static_cast<TBaseSceneNode*>(m_FireButton), static_cast<TBaseSceneNode*>(m_AirButton),
                            static_cast<TBaseSceneNode*>(m_TrackHorizontal), static_cast<TBaseSceneNode*>(m_TrackVertical)})
    n->m_IsExecutingMouseEvents = true;
}

// This loop neither checks for a win nor writes the record; the stored layout follows with the
// next UpdateSaveState.
void TLLibrarianDeskVignette::Reset() {
  for (TDeskCandle* candle : m_Candles) candle->BlowOut();
}

// The sound and the middle flame started here are stopped again in OnVignetteClosed.
void TLLibrarianDeskVignette::OnVignetteOpened() {
  PlaySoundEvent("ENV_Library");
  m_FlickerAnim->StartAnimation();
  m_Emitter->StartParticleEmitterGroup();
}

void TLLibrarianDeskVignette::OnVignetteClosed() {
  StopSoundEvent("ENV_Library");
  m_Emitter->StopParticleEmitterGroup();
}
