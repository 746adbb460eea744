/*
 * Builds the close-up of a pop-up book, closed and open, and runs its puzzles from one saved
 * record. An opening shows either the closed book or a book video; when the video stops, the scene
 * is reset and then rebuilt from the record, in that order, because the rebuild only adds
 * progress. Player actions set the record's flags at once and start animations, whose stop
 * listeners light the next step. The wheel puzzle runs from drops to cloud to swirl, and swirl
 * starts the sun chain, whose callback opens the floor code and the left-most tab. The scene tree
 * holds the nodes, while the vignette owns the animations, the sun chain and the floor code that
 * point at them.
 */
#include "vignettes/library_popup_book.h"

#include "vignettes/library_popup_floor.h"
#include "vignettes/library_popup_tabs.h"

#include <initializer_list>

#include "levels/inventory_item_scene_node.h"
#include "platform/logger.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/video_scene_node.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/library_popup_closed_book.h"
#include "vignettes/library_popup_sky.h"
#include "vignettes/library_popup_wheel.h"

namespace lbpopup {

// The file is given relative to the kArt folder, so callers pass the bare picture name.
TSceneNode* NewBookPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x, float y,
                           float alpha) {
  return NewPicture(name, std::string(kArt) + file, parent, x, y, alpha);
}

// Here x and y place the middle of the picture, not its corner, because the anchor is moved to the
// image centre.
TSceneNode* NewCentredBookPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, float x,
                                  float y) {
  TSceneNode* node = NewBookPicture(name, file, parent, x, y);
  node->SetAnchorToImageCenter();
  return node;
}

// With a null parent the node is returned unattached, and the caller has to place or delete it.
TBaseSceneNode* NewHolder(const std::string& name, TBaseSceneNode* parent) {
  auto* node = new TBaseSceneNode();
  node->SetName(name);
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

// The node takes over the collision volume only when AddBoundingVolume accepts it. On a refusal it
// still belongs to this function and is deleted here, so callers have nothing to clean up.
void AddPixelHit(TSceneNode* node) {
  auto* hit = new TPixelPerfectCollision(node, kPixelAlphaThreshold, "");
  if (!node->AddBoundingVolume(hit, 0)) delete hit;
}

// Writes the same value to the node and its whole subtree without remembering what was there.
// Switching a tree off and on again therefore leaves mouse events on even for a child that had
// them off before.
void SetMouseTree(TBaseSceneNode* node, bool on) {
  node->m_IsExecutingMouseEvents = on;
  for (TBaseSceneNode* child : node->Children()) SetMouseTree(child, on);
}

}  // namespace lbpopup

using namespace lbpopup;

namespace {

// An area without a picture: the volume alone decides where it can be hit, and mouse events have
// to be switched on by hand.
TBaseSceneNode* NewHitArea(const std::string& name, TBaseSceneNode* parent, TBoundingVolume* area) {
  TBaseSceneNode* node = NewHolder(name, parent);
  node->AddBoundingVolume(area, 0);
  node->m_IsExecutingMouseEvents = true;
  return node;
}

// The points are joined in the order given, so they must follow the outline around; swapping two
// of them changes the shape.
TBoundingPolygon* NewPolygon(const std::string& name, std::initializer_list<TVec3> points) {
  auto* polygon = new TBoundingPolygon(name);
  for (const TVec3& p : points) polygon->AddVertex(p);
  return polygon;
}

TBaseSceneNode* NewEmitterHolder(const std::string& name, TBaseSceneNode* parent, float x, float y) {
  TBaseSceneNode* node = NewHolder(name, parent);
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  return node;
}

// Hide and Show change the visible flag and leave alpha alone. A node needs both to be seen, which
// is why PrepItemsForVideo shows the pedestal light and also sets its alpha.
void Hide(TBaseSceneNode* node) { node->Transform()->SetVisible(false); }
void Show(TBaseSceneNode* node) { node->Transform()->SetVisible(true); }

// Stops an animation without its follow-up. The listeners have to go before StopAnimation, or the
// stop itself could run them; for a path the steps carry listeners of their own, so those are
// cleared too. Null is accepted and skipped.
void StopQuietly(TBaseAnimation* a) {
  if (a == nullptr) return;
  a->ClearOnStopAnimationListeners(true);
  if (auto* path = dynamic_cast<TAnimationPath*>(a))
    for (const auto& node : path->m_PathNodes)
      for (TBaseAnimation* step : node->m_Animations) step->ClearOnStopAnimationListeners(true);
  a->StopAnimation();
}

}  // namespace

TLBPopupVignette::TLBPopupVignette(TLBPopupSaveState* saveState)
    : TPersistentVignette(ELBPopup), m_saveState(saveState) {
  // The record is settled before anything is built: later code uses m_saveState without a null
  // check, and BuildOpenBookScene hands addresses of its fields to the floor code.
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  TBaseSceneNode* root = NewCloseUpRoot(m_VignetteRoot, nullptr);
  m_Background = NewBookPicture("bg", "BKG.png", root, 0.0f, 0.0f);
  m_pedestalLight = NewBookPicture("pedestal_add50.png", "pedestal_add50.png", m_Background, 0.0f, 0.0f, -1.0f);
  m_pedestalLight->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);
  m_bookDropShadow = NewBookPicture("shadow.png", "shadow.png", m_Background, 327.0f, 631.0f);
  Hide(m_bookDropShadow);
  m_OpenBookRoot = NewHolder("OpenBookRoot", root);
  m_ClosedBookRoot = NewHolder("ClosedBookRoot", root);
  // The nodes must exist first, since CreateAnimations passes their pointers to the fades.
  CreateObjects();
  CreateAnimations();
  EnableSkip(m_saveState);
  SetSkipActive(false);
}

TLBPopupVignette::~TLBPopupVignette() {
  // The floor code goes first because it keeps a plain pointer to the sun chain. Both are dropped
  // here, ahead of the other members, while the record that the floor code points into still
  // exists.
  m_floorCode.reset();
  m_sunChain.reset();
  // No video's or animation's end may reach a book being taken apart.
  m_Video->Video()->SetOnStopCallbackFunction(nullptr);
  m_Video->Stop();
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{
           m_DoorOpenPath.get(), m_wheelLockDelay.get(), m_dropsFade.get(), m_riverFade.get(), m_cloudFade.get(),
           m_boltFade.get(), m_sunSymbolFadePath.get()})
    StopQuietly(a);
}

// ---------------------------------------------------------------------------------------
// The scene

void TLBPopupVignette::CreateObjects() {
  BuildOpenBookScene();
  BuildClosedBookScene();
  // The exit hangs on the common root, beside the two book roots, so it works for the closed and
  // the open book. It is also outside the open book's click shield, which lets the player leave
  // during the video.
  TBaseSceneNode* root = m_OpenBookRoot->GetParent();
  m_Exit = NewHitArea("Exit", root, new TBoundingBox(TVec3(0, 632, 0), TVec3(1024, 768, 0), "Exit"));
  m_Exit->m_CursorID = kOutCursor;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  // Added after the rest of the open book so that it lies on top and takes the clicks while the
  // video runs. ShowVideoShield switches it; it starts hidden.
  m_MouseClickShield =
      NewHitArea("MouseClickShield", m_OpenBookRoot, new TBoundingBox(TVec3(0, 0, 0), TVec3(1024, 768, 0), "Shield"));
  Hide(m_MouseClickShield);
  m_Video = new TVideoSceneNode(kBookVideo, "");
  m_Video->SetName("Video");
  m_OpenBookRoot->AddChild(m_Video, true);
  // The video's stop passes through this trigger instead of calling OnVideoFinished directly. Its
  // m_TriggerListener flag is switched on when the vignette opens and off when it closes, so a
  // late stop does not rebuild a book that has been left.
  m_videoTrigger = std::make_unique<TTriggerListenerListener>(false, [this] { OnVideoFinished(); }, false);
  m_Video->Video()->SetOnStopCallbackFunction([this] { m_videoTrigger->Run(); });
}

// The order of AddChild calls is the layer order, back to front: moving a block changes what
// covers what and which node gets a press first. Most of the scene hangs on m_mg, so its positions
// are relative to that picture, while the wheel, the floor buttons and the cover sit beside it on
// the book root.
void TLBPopupVignette::BuildOpenBookScene() {
  m_wheel = new TLBPopupWheel(this);
  m_wheel->Transform()->m_Position.SetVec(503.0f, 259.0f, 0.0f);
  m_OpenBookRoot->AddChild(m_wheel, true);
  // A press on the page around the wheel must never reach it.
  m_wheelClickShield = NewHitArea(
      "wheelClickShield", m_OpenBookRoot,
      NewPolygon("wheelClickShield", {{299, 490, 0}, {229, 221, 0}, {338, 209, 0}, {310, 100, 0}, {440, 74, 0},
                                      {441, 128, 0}, {570, 145, 0}, {564, 119, 0}, {714, 109, 0}, {711, 131, 0},
                                      {831, 189, 0}, {831, 490, 0}}));
  m_stairs = NewBookPicture("hole", "hole.png", m_OpenBookRoot, 339.0f, 391.0f);
  const float buttonPlaces[4][2] = {{348, 423}, {384, 400}, {486, 419}, {372, 463}};
  // The index is also the button's identity, passed to its constructor, so the order of
  // buttonPlaces has to stay in step with it.
  for (int i = 0; i < 4; ++i) {
    m_mastermindButtons[i] = new TLBPopupMastermindButton(this, i);
    m_mastermindButtons[i]->Transform()->m_Position.SetVec(buttonPlaces[i][0], buttonPlaces[i][1], 0.0f);
    m_OpenBookRoot->AddChild(m_mastermindButtons[i], true);
  }
  // The cover comes after the hole and the four buttons and so hides them; they come into view
  // when its alpha fades out.
  m_manhole = NewBookPicture("cover", "cover.png", m_OpenBookRoot, 348.0f, 399.0f);
  m_mg = NewBookPicture("mainground", "MG.png", m_OpenBookRoot, 42.0f, 18.0f);
  m_mastermindGlow = new TLBPopupMastermindRing();
  m_mastermindGlow->Transform()->m_Position.SetVec(487.5f, 475.5f, 0.0f);
  m_OpenBookRoot->AddChild(m_mastermindGlow, true);

  m_sky = new TLBPopupStarryNight();
  m_mg->AddChild(m_sky, true);
  // The floor lines; the code gets the sun's floor light once the sun is built.
  m_floorCode = std::make_unique<TLBPopupFloorCode>(
      m_mg, m_mastermindButtons, m_mastermindGlow, nullptr,
      TLBPopupFloorRecord{&m_saveState->m_decalsPlaced, &m_saveState->m_mastermindSolved,
                          &m_saveState->m_stairsRevealed},
      [this] { SetSkipActive(false); });

  m_ringLeft = new TLBPopupRing();
  m_ringMid = new TLBPopupRing();
  m_ringRight = new TLBPopupRing();
  const float ringPlaces[3][2] = {{292, 92}, {389, 151}, {518, 118}};
  TLBPopupRing* rings[3] = {m_ringLeft, m_ringMid, m_ringRight};
  for (int i = 0; i < 3; ++i) {
    rings[i]->Transform()->m_Position.SetVec(ringPlaces[i][0], ringPlaces[i][1], 0.0f);
    m_mg->AddChild(rings[i], true);
  }

  m_doorRight = NewBookPicture("door_right", "door_right.png", m_mg, 451.0f, 235.0f);
  m_doorLeft = NewBookPicture("door_left", "door_left.png", m_mg, 285.0f, 241.0f);
  // The open doors are in place from the start with alpha 0, so opening is a cross-fade and no
  // node is swapped.
  m_doorOpenRight = NewBookPicture("door_right_open", "door_right_open.png", m_mg, 544.0f, 233.0f, 0.0f);
  m_doorOpenLeft = NewBookPicture("door_left_open", "door_left_open.png", m_mg, 292.0f, 241.0f, 0.0f);
  m_doorOpening = NewHitArea("doorOpening", m_mg,
                             NewPolygon("doorOpening", {{310, 328, 0}, {290, 245, 0}, {620, 238, 0}, {579, 333, 0}}));
  m_doorOpening->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDoorOpeningPress(); });

  // Each row holds the star's centre and then its shadow's centre. The first star is at (359.5,
  // 217.5) with its shadow at (353.5, 203.5).
  const float starPlaces[3][4] = {
      {359.5f, 217.5f, 353.5f, 203.5f}, {509.5f, 241.5f, 503.5f, 225.0f}, {595.5f, 202.5f, 604.5f, 193.0f}};
  // Files count from 1, so k = 0 loads star1b.png and star1.png. The shadow is added first to lie
  // beneath its star.
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k + 1);
    m_starShadows[k] = NewCentredBookPicture("starShadow", "star" + n + "b.png", m_mg, starPlaces[k][2], starPlaces[k][3]);
    m_stars[k] = NewCentredBookPicture("star", "star" + n + ".png", m_mg, starPlaces[k][0], starPlaces[k][1]);
  }
  m_bcLeftMost = new TLBPopupLeftBookCase(this);
  m_mg->AddChild(m_bcLeftMost, true);
  m_bcMidLeft = new TLBPopupMidLeftBookCase(this);
  m_mg->AddChild(m_bcMidLeft, true);
  // The chair is a separate picture between the bookcase before it and the book face after it, so
  // parts that move in the bookcase pass behind the chair.
  NewBookPicture("MASK_chair2", "MASK_chair2.png", m_mg, 229.0f, 311.0f);
  m_faceLeft = new TLBPopupLeftBookFace(this);
  m_mg->AddChild(m_faceLeft, true);
  m_bcMidRight = new TLBPopupMidRightBookCase(this);
  m_mg->AddChild(m_bcMidRight, true);
  NewBookPicture("MASK_chair", "MASK_chair.png", m_mg, 642.0f, 355.0f);
  m_statueRight = new TLBPopupStatue(this);
  m_statueRight->Transform()->m_Position.SetVec(719.0f, 196.0f, 0.0f);
  m_mg->AddChild(m_statueRight, true);
  m_faceRight = new TLBPopupRightBookFace(this);
  m_mg->AddChild(m_faceRight, true);

  m_sunSymbol = NewBookPicture("sunsymbol_add", "sunsymbol_add.png", m_mg, 397.0f, 158.0f, 0.0f);
  m_sun = NewBookPicture("sun_add", "sun_add.png", m_mg, 365.0f, 134.0f, 0.0f);
  m_sunEmitter = NewEmitterHolder("sunEmitter", m_mg, 420.0f, 184.0f);
  m_sunEmitter->AddParticleEmitter("Sun_symbol_smoke", "SUNSMOKEYEAHYEAHYEAH", nullptr, true, true, false);
  m_sunFloor = NewBookPicture("sun_floor_add", "sun_floor_add.png", m_mg, 322.0f, 375.0f, 0.0f);
  m_sunFloorEmitter = NewEmitterHolder("sunFloorEmitter", m_mg, 471.0f, 548.0f);
  m_sunFloorEmitter->AddParticleEmitter("Sun_floor_smoke", "SUNFLOORBRUHHAHAHAH", nullptr, true, true, false);
  m_sunRay = NewBookPicture("sunrays_add", "sunrays_add.png", m_mg, 321.0f, 135.0f, 0.0f);

  m_mastermindActiveGlowRoot = NewHolder("floorGlow", m_mg);
  m_mastermindActiveGlowRoot->Transform()->m_Alpha = 0.0f;
  const struct {
    const char* name;
    float x, y;
  } floors[4] = {{"floor_topleft_add", 280, 379},
                 {"floor_topright_add", 517, 372},
                 {"floor_bottomright_add", 556, 490},
                 {"floor_bottomleft_add", 253, 493}};
  for (const auto& f : floors)
    NewBookPicture(f.name, std::string(f.name) + ".png", m_mastermindActiveGlowRoot, f.x, f.y);
  m_floorOpenGlow = NewBookPicture("floorlight_add", "floorlight_add.png", m_mg, 151.0f, 137.0f, 0.0f);
  m_mastermindCompleteLight =
      NewBookPicture("floorline_complete_add", "floorline_complete_add.png", m_mg, 325.0f, 306.0f, 0.0f);
  m_floorOpenGlowEmitter = NewHolder("floorOpenGlowEmitter", m_mg);
  const struct {
    const char* live;
    const char* base;
    float x, y;
  } lights[4] = {{"Illum_LeftBottom", "Illuminate_light_LeftBottom", 304, 527},
                 {"Illum_LeftTop", "Illuminate_light_LeftTop", 315, 396},
                 {"Illum_Right Top", "Illuminate_light_Right Top", 559, 384},
                 {"Illum_RightBottom", "Illuminate_light_RightBottom", 601, 520}};
  // The table lists the live name first, but AddParticleEmitter takes the base name first, so the
  // two are swapped in the call.
  for (const auto& l : lights) {
    const TVec3 offset(l.x, l.y, 0.0f);
    m_floorOpenGlowEmitter->AddParticleEmitter(l.base, l.live, &offset, true, true, false);
  }

  m_bolt = NewBookPicture("lightning_add", "lightning_add.png", m_mg, 297.0f, 138.0f, 0.0f);
  m_cloud = NewBookPicture("cloud_add", "cloud_add.png", m_mg, 282.0f, 101.0f, 0.0f);
  m_drops = NewBookPicture("raindrop_add", "raindrop_add.png", m_mg, 528.0f, 128.0f, 0.0f);
  m_river = NewBookPicture("river_add", "river_add.png", m_mg, 520.0f, 164.0f, 0.0f);
  m_rimLight = NewBookPicture("book_bottom_add50", "book_bottom_add50.png", m_mg, 0.0f, 420.0f, -0.5f);
  m_rimLight->Transform()->m_Scale.SetVec(2.0f, 2.0f, 1.0f);

  // The trail's own position and its first node are the same point, (308, 189), and should be
  // moved together. GeneratePath comes after the last AddNode because it builds the path from the
  // nodes added so far.
  m_statueTabTrail = new TLBPopupParticleTrail(false, 1500.0f, false);
  m_statueTabTrail->AddEmitter("active", "Sparkle_trail");
  m_statueTabTrail->AddOnStopEmitter("OnStop", "Tab_reveal");
  m_statueTabTrail->Transform()->m_Position.SetVec(308.0f, 189.0f, 0.0f);
  m_statueTabTrail->AddNode(TVec3(308, 189, 0), 25.0f);
  m_statueTabTrail->AddNode(TVec3(516, 365, 0), 146.8953f);
  m_statueTabTrail->AddNode(TVec3(696, 95, 0), 85.0f);
  m_statueTabTrail->AddNode(TVec3(850, 212, 0), 25.0f);
  m_statueTabTrail->GeneratePath();
  m_mg->AddChild(m_statueTabTrail, true);

  TLBPopupSunNodes sun;
  sun.sunSymbol = m_sunSymbol;
  sun.sun = m_sun;
  sun.sunRay = m_sunRay;
  sun.sunFloor = m_sunFloor;
  sun.floorOpenGlow = m_floorOpenGlow;
  sun.manhole = m_manhole;
  sun.sunEmitter = m_sunEmitter;
  sun.sunFloorEmitter = m_sunFloorEmitter;
  sun.floorOpenGlowEmitter = m_floorOpenGlowEmitter;
  // The callback is how the chain reaches the rest of the book: it opens decal placement, fades in
  // the floor ring and enables the left-most tab. The chain is built this late because it needs
  // the statue and the trail.
  m_sunChain = std::make_unique<TLBPopupSunChain>(sun, m_statueRight, m_statueTabTrail, [this] {
    PrepDecalPlacement();
    m_mastermindGlow->FadeIn(true);
    EnableLeftMostTab(true);
  });
  // Closes the loop between the two: the floor code was constructed with a null sun, and it must
  // have the chain before the vignette is opened.
  m_floorCode->m_sun = m_sunChain.get();
}

void TLBPopupVignette::BuildClosedBookScene() {
  m_ClosedBookScene = new TLBPopupClosedBookScene(this);
  m_ClosedBookRoot->AddChild(m_ClosedBookScene, true);
}

void TLBPopupVignette::CreateAnimations() {
  // The doors: both closed doors fade out while both open ones fade in, as one step.
  auto* leftOut = new TAlphaAnim(m_doorLeft, 0.0f, 1.0f, 2.0f, false);
  // The first fade creates the path's only node, and the other three are added to that same node,
  // so the four run side by side. The last argument picks the direction: false fades out, true
  // fades in.
  m_DoorOpenPath = std::make_unique<TAnimationPath>(leftOut, false);
  m_DoorOpenPath->AddAnimationToLastNode(new TAlphaAnim(m_doorRight, 0.0f, 1.0f, 2.0f, false));
  m_DoorOpenPath->AddAnimationToLastNode(new TAlphaAnim(m_doorOpenLeft, 0.0f, 1.0f, 2.0f, true));
  m_DoorOpenPath->AddAnimationToLastNode(new TAlphaAnim(m_doorOpenRight, 0.0f, 1.0f, 2.0f, true));
  m_DoorOpenPath->AddOnStopAnimationListener([this] { OnDoorOpenPathStop(); });

  // The duration of 0 is a placeholder; LockWheel sets the real one before each start.
  m_wheelLockDelay = std::make_unique<TDelayAnim>(false, 0.0f);
  m_wheelLockDelay->AddOnStopAnimationListener([this] { OnWheelLockDelayStop(); });

  // Alpha goes from 0 to -1, holds, and then moves to the given end, 500 for each part. Drops and
  // cloud end at 0 and vanish, while river and bolt end at -0.5 and stay faintly lit as a sign of
  // the solved step.
  auto weather = [](TSceneNode* node, float end) {
    return std::make_unique<TFadeHoldFadeAnim>(node, 0.0f, -1.0f, end, 500.0f, 500.0f, 500.0f, false, false);
  };
  m_dropsFade = weather(m_drops, 0.0f);
  m_dropsFade->AddOnStopAnimationListener([this] {
    m_riverFade->StartAnimation();
    PlaySoundEvent("SFX_SymbolGlow");
  });
  m_riverFade = weather(m_river, -0.5f);
  // The left ring lights only when both fades are over: drops 1500 and river 1500 make 3000, the
  // same time for which OnWheelRelease locks the wheel. Change these durations together.
  m_riverFade->AddOnStopAnimationListener([this] { EnableRingLeft(); });
  m_cloudFade = weather(m_cloud, 0.0f);
  m_cloudFade->AddOnStopAnimationListener([this] {
    m_boltFade->StartAnimation();
    PlaySoundEvent("SFX_SymbolGlow");
  });
  m_boltFade = weather(m_bolt, -0.5f);
  m_boltFade->AddOnStopAnimationListener([this] { EnableRingMid(); });
}

// ---------------------------------------------------------------------------------------
// Opening, the video, rebuilding from the record

void TLBPopupVignette::OnVignetteOpened() {
  // Switched on before anything below can start the video, because a clip that fails reports its
  // stop from within Play.
  m_videoTrigger->m_TriggerListener = true;
  m_sunChain->OnScreenEnter();
  m_statueTabTrail->OnScreenEnter();
  m_sky->OnScreenEnter();
  m_statueRight->OnScreenEnter();
  PlaySoundEvent("ENV_Library");
  // Three cases: the value is not set, and the closed book lies unlit; it is set for the first
  // time, and the closed book opens; or the book was opened before, and the video starts directly.
  if (GetGlobalFriendlyValue(kBookReadyValue) > 0.0f) {
    SetTaskStepComplete("TASK_OPEN_LIBRARY_POPUP_BOOK", "GO_TO_POPUP_BOOK");
    Show(m_pedestalLight);
    if (!m_saveState->m_bookOpened) {
      m_ClosedBookScene->LightBook();
      Show(m_ClosedBookRoot);
      Hide(m_OpenBookRoot);
      // Recorded before the opening runs, so a player who leaves halfway gets the video on the
      // next visit and not the closed book again.
      m_saveState->m_bookOpened = true;
      m_ClosedBookScene->OpenBook();
    } else {
      Hide(m_ClosedBookRoot);
      Show(m_OpenBookRoot);
      LaunchVideo();
    }
  } else {
    Show(m_ClosedBookRoot);
    Hide(m_OpenBookRoot);
    Hide(m_pedestalLight);
    Hide(m_bookDropShadow);
  }
  if (m_saveState->m_SymbolTaken) Hide(m_ClosedBookScene->EyeSymbol());
  TPersistentVignette::OnVignetteOpened();
}

void TLBPopupVignette::ShowVideoShield(bool shown) {
  m_MouseClickShield->Transform()->SetVisible(shown);
  m_MouseClickShield->m_IsExecutingMouseEvents = shown;
}

void TLBPopupVignette::LaunchVideo() {
  SetGlobalFriendlyValue(kBookReadyValue, 1.0f);
  Hide(m_ClosedBookRoot);
  Show(m_OpenBookRoot);
  // The shield goes up before Play. If the clip fails at once, OnVideoFinished has already run and
  // lowered the shield; raising it afterwards would leave the book blocked.
  ShowVideoShield(true);
  Show(m_Video);
  m_Video->Play();
  // A clip that cannot be opened or fails has delivered its stop already: the book is
  // prepared as after a finished clip.
  if (!m_Video->Video()->IsPlaying()) LogError("Pop-up book video " + std::string(kBookVideo) + " could not be played");
  PlaySoundEvent("SFX_OpenBook");
}

void TLBPopupVignette::OnVideoFinished() {
  PrepItemsForVideo();
  ShowVideoShield(false);
}

// Also runs on later visits, since each opening of an opened book plays the video again. The reset
// comes first, then the parts that are free from the start, and the record last so that it has the
// final say.
void TLBPopupVignette::PrepItemsForVideo() {
  ResetLevelStuff();
  m_manhole->Transform()->m_Alpha = 1.0f;
  Show(m_bookDropShadow);
  Show(m_pedestalLight);
  m_pedestalLight->Transform()->m_Alpha = -1.0f;
  m_wheel->StartScale();
  // These four tabs can be pulled from the beginning. The statue's tab waits for the swirl step
  // and the left-most tab for the sun chain's callback, so neither is enabled here.
  m_faceRight->EnableTab(true);
  m_bcMidRight->EnableTab(true);
  m_bcMidLeft->EnableTab(true);
  m_faceLeft->EnableTab(true);
  m_sky->Reveal();
  ApplySaveState();
  m_sky->MoveToTopLayer();
}

void TLBPopupVignette::ResetLevelStuff() {
  m_statueRight->Reset();
  m_wheel->Reset();
  m_bcMidLeft->Reset();
  m_faceLeft->Reset();
  m_faceRight->Reset();
  m_bcMidRight->Reset();
  m_bcLeftMost->Reset();
  m_sky->Reset();
  m_manhole->Transform()->m_Alpha = 1.0f;
}

// Lays the recorded progress over a freshly reset book. Nothing here takes progress back, so
// calling it without ResetLevelStuff before it would leave old state standing.
void TLBPopupVignette::ApplySaveState() {
  const TLBPopupSaveState& r = *m_saveState;
  for (TLBPopupPullTabNode* part : std::initializer_list<TLBPopupPullTabNode*>{m_faceLeft, m_faceRight, m_bcMidLeft,
                                                                                m_bcMidRight, m_bcLeftMost})
    part->EnableMouse(true);
  m_statueRight->EnableMouse(true);
  m_wheel->ApplySaveState(r);
  if (r.m_ringLeftActive) EnableRingLeft();
  if (r.m_ringMidActive) EnableRingMid();
  if (r.m_ringRightActive) EnableRingRight();
  // These are the end values of the river and bolt fades, so the rebuilt page looks as it did when
  // the fade had finished. Drops and cloud fade back to 0 and need no restoring.
  if (r.m_dropSelected) m_river->Transform()->m_Alpha = -0.5f;
  if (r.m_cloudSelected) m_bolt->Transform()->m_Alpha = -0.5f;
  if (r.m_swirlSelected) {
    m_sun->Transform()->m_Alpha = -0.5f;
    EnableStatueTab(false);
  }
  // The reset has just put the cover back at full alpha, so it fades out again on each rebuild
  // once the librarian is raised.
  if (r.m_librarianRaised) m_sunChain->m_manholeFadeOut->StartAnimation();
  if (r.m_doorsOpened) {
    m_doorOpenLeft->Transform()->m_Alpha = 1.0f;
    m_doorOpenRight->Transform()->m_Alpha = 1.0f;
    Hide(m_doorLeft);
    Hide(m_doorRight);
  }
  m_bcMidLeft->ApplySaveState();
  m_bcLeftMost->ApplySaveState();
  m_statueRight->ApplySaveState();
  // The decal slots and ring, the way down for a completed code, then each button.
  m_floorCode->ApplySaveState(r.m_librarianRaised);
}

void TLBPopupVignette::OnVignetteClosed() {
  TPersistentVignette::OnVignetteClosed();
  m_videoTrigger->m_TriggerListener = false;
  StopSoundEvent("ENV_Library");
  StopSoundEvent("SFX_CircleGlow");
  StopSoundEvent("SFX_SkyLoop");
  m_sunChain->OnScreenExit();
  m_statueTabTrail->OnScreenExit();
  m_statueRight->OnScreenExit();
  m_sky->OnScreenExit();
  m_floorCode->Stop();
  // The order matters: the stop listener of the drops starts the river and that of the cloud
  // starts the bolt, so each follow-up is stopped after the fade that could start it.
  for (TBaseAnimation* a : std::initializer_list<TBaseAnimation*>{m_dropsFade.get(), m_riverFade.get(),
                                                                 m_cloudFade.get(), m_boltFade.get()})
    a->StopAnimation();
  if (m_sunSymbolFadePath) m_sunSymbolFadePath->StopAllAnimation();
  m_DoorOpenPath->StopAllAnimation();
}

// ---------------------------------------------------------------------------------------
// Exit and doors

void TLBPopupVignette::OnExitPress() { GotoScreenSet(kExitScreenSet, kExitLocation); }

void TLBPopupVignette::OnDoorOpeningPress() {
  ShowTip(m_saveState->m_doorsOpened ? "Tip_openchildrenroom" : "Tip_closedchildrenroom");
}

void TLBPopupVignette::OnLeftBookCaseLeverPress() {
  PlaySoundEvent("SFX_OpenDoors");
  // The flag is set at the press, not at the end of the fade, so leaving while the doors move
  // still counts as opened.
  m_saveState->m_doorsOpened = true;
  m_DoorOpenPath->StartAnimation();
  SetGlobalFriendlyValue("LibraryCRDoorsOpen", 1.0f);
}

// Opening the doors ends the close-up by itself, with the same destination as the exit area.
void TLBPopupVignette::OnDoorOpenPathStop() { GotoScreenSet(kExitScreenSet, kExitLocation); }

// ---------------------------------------------------------------------------------------
// Weather wheel and rings

void TLBPopupVignette::OnWheelRelease() {
  // Each block needs its ring active, the wheel on that ring's symbol and the step not yet done,
  // so a wrong or repeated release changes nothing. The drops block stands last on purpose of
  // order: it activates the left ring after the cloud test has passed, so one release cannot solve
  // both. Flags change at once while the ring lights later, so leaving during a fade loses no
  // progress.
  TLBPopupSaveState& r = *m_saveState;
  if (r.m_ringLeftActive && m_wheel->IsCloud() && !r.m_cloudSelected) {
    m_wheel->SnapToCloud();
    r.m_cloudSelected = true;
    r.m_ringLeftActive = false;
    DisableRingLeft();
    m_cloudFade->StartAnimation();
    LockWheel(3000.0f);
    SetTaskStepComplete("TASK_OPEN_STATUE_DOOR", "SOLVE_LIGHTNING_CIRCLE");
    r.m_ringMidActive = true;
  }
  if (r.m_ringMidActive && m_wheel->IsSwirl() && !r.m_swirlSelected) {
    r.m_swirlSelected = true;
    r.m_ringMidActive = false;
    m_wheel->SnapToSwirl();
    DisableRingMid();
    m_sunChain->StartSun();
    LockWheel(5084.0f);
    SetTaskStepComplete("TASK_OPEN_STATUE_DOOR", "SOLVE_SUN_CIRCLE");
    // The swirl is the last step: no further ring is activated, so the wheel's glow goes out.
    m_wheel->DisableGlow();
  }
  if (r.m_ringRightActive && m_wheel->IsDrops() && !r.m_dropSelected) {
    m_wheel->SnapToDrops();
    r.m_dropSelected = true;
    r.m_ringRightActive = false;
    m_dropsFade->StartAnimation();
    DisableRingRight();
    LockWheel(3000.0f);
    SetTaskStepComplete("TASK_OPEN_STATUE_DOOR", "SOLVE_WATER_CIRCLE");
    r.m_ringLeftActive = true;
  }
}

void TLBPopupVignette::LockWheel(float duration) {
  // Must come before the mouse is switched off. The delay's stop listener unlocks the wheel, so
  // stopping a running delay after the lock could undo it at once. A second call replaces the
  // remaining time and does not add to it.
  m_wheelLockDelay->StopAnimation();
  SetMouseTree(m_wheel, false);
  m_wheelLockDelay->SetDuration(duration);
  m_wheelLockDelay->StartAnimation();
  m_wheel->StopSpin();
}

void TLBPopupVignette::OnWheelLockDelayStop() { SetMouseTree(m_wheel, true); }

void TLBPopupVignette::EnableRingLeft() { m_ringLeft->Activate(true); }
void TLBPopupVignette::EnableRingMid() { m_ringMid->Activate(true); }
void TLBPopupVignette::EnableRingRight() { m_ringRight->Activate(true); }
void TLBPopupVignette::DisableRingLeft() { m_ringLeft->Activate(false); }
void TLBPopupVignette::DisableRingMid() { m_ringMid->Activate(false); }
void TLBPopupVignette::DisableRingRight() { m_ringRight->Activate(false); }

// ---------------------------------------------------------------------------------------
// The sun, statue and floor; the left-most tab

void TLBPopupVignette::EnableStatueTab(bool animate) { m_sunChain->EnableStatueTab(animate); }

void TLBPopupVignette::OnStatueTabRelease() {
  // A tab released halfway records nothing, and a flag once set is not cleared by a later release.
  if (m_statueRight->IsTabComplete()) m_saveState->m_librarianRaised = true;
}

void TLBPopupVignette::OnLaserFadeInStart() { m_sunChain->OnLaserFadeInStart(); }

void TLBPopupVignette::PrepDecalPlacement() { m_floorCode->PrepDecalPlacement(); }

void TLBPopupVignette::OnDecalPlace(int32_t buttonType) { m_floorCode->OnDecalPlace(buttonType); }

void TLBPopupVignette::OnSkip() { m_floorCode->OnSkip(); }

void TLBPopupVignette::OnLeftBookCaseTabRelease() {
  // Follows the statue tab's rule: the lever counts as revealed only after a complete pull.
  if (m_bcLeftMost->IsTabComplete()) m_saveState->m_leverRevealed = true;
}

void TLBPopupVignette::EnableLeftMostTab(bool enabled) {
  // The sound belongs to the tab becoming available, so disabling it stays silent.
  if (enabled) PlaySoundEvent("SFX_LeftBookCaseTab");
  m_bcLeftMost->EnableTab(enabled, true);
}
