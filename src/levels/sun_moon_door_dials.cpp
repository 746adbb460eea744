/*
 * Runs the door puzzle's nested dials: a moon carrying a sun and three disc slots, each turned by
 * dragging. Progress lives in the level's save record, which the dials read on input and write as
 * each stage is solved. Turning the sun upright reveals the slots; once all three discs are placed
 * and upright, they fade and the full sun appears. From then on, releasing the sun or the moon
 * asks the level to check the constellations. OnAllConstellationLit then starts a chain of
 * animation stops that opens the sun and makes the dragon clickable.
 */
#include "levels/sun_moon_door_dials.h"

#include <cmath>
#include <cstdio>

#include "core/cursor.h"
#include "core/game_engine.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "levels/sun_moon_door_level.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Windmill_City_Ptg\\Vignettes\\Sun_Moon_Vignette\\";
const char* const kTask = "TASK_COMPLETE_WINDMILL_DOOR";
const char* const kTurnSound = "SFX_SunRotate";
constexpr const char* kDeveloperItem = "debug";
constexpr int32_t kPuzzleCursor = 13;
constexpr int32_t kHandCursor = 14;
constexpr float kTurnSoundFade = 150.0f;
// Both tolerances are distances in degrees from upright and include their limit: the sun snaps at
// 7 or less, and a disc counts as solved at 3 or less.
constexpr float kSunSnap = 7.0f;
constexpr float kDiscSolved = 3.0f;
constexpr float kSmallMoonReach = 5.0f;

// One row per disc id: the slot's centre and starting rotation, then the task step and the sound
// that go with placing its disc.
struct TSlotRow {
  float x, y, rotation;
  const char* step;
  const char* sound;
};
// The slots in moon-image pixels. Disc 1 completes the large-disc step with the medium
// sound and disc 2 the reverse; the content is written that way.
const TSlotRow kSlots[3] = {{140, 96, 733, "PLACE_SMALL_DISC", "SFX_PlaceDiscSmall"},
                            {315.5f, 147, 95, "PLACE_LARGE_DISC", "SFX_PlaceDiscMedium"},
                            {258, 365.5f, 114, "PLACE_MEDIUM_DISC", "SFX_PlaceDiscLarge"}};

TSceneNode* Image(const std::string& visual, const std::string& file, TBaseSceneNode* parent) {
  return new TSceneNode(visual, kArt + file, TVec3(0, 0, 0), parent, true);
}

// The centred anchor makes the picture turn about its middle. FromPixel also reads that anchor, so
// a picture passed to it has to be centred first.
TSceneNode* CentredImage(const std::string& visual, const std::string& file, TBaseSceneNode* parent) {
  TSceneNode* node = Image(visual, file, parent);
  node->SetAnchorToImageCenter();
  return node;
}

// A picture's pixel as a position under a node whose origin is that picture's centre.
TVec3 FromPixel(const TSceneNode* picture, float px, float py) {
  // With an anchor at (250, 250), for example, pixel (140, 96) becomes (-110, -154).
  const TVec3& centre = picture->Transform()->Anchor();
  return TVec3(px - centre.m_X, py - centre.m_Y, 0);
}

// The drag rotation every dial has: about the node's own origin, relative mouse mode.
std::unique_ptr<TMouseRotationFixedPositionAnim> DragRotation(TBaseSceneNode* node) {
  return std::make_unique<TMouseRotationFixedPositionAnim>(node, TVec3(0, 0, 0), false, 0.0f, true);
}

// A glow fade between -1 (lit) and 0 (out): lighting runs it with the fading-in flag false.
std::unique_ptr<TAlphaAnim> GlowFade(TBaseSceneNode* node, float perSecond, bool isFadingIn) {
  return std::make_unique<TAlphaAnim>(node, -1.0f, 0.0f, perSecond, isFadingIn);
}

// Runs the fade in the direction; one already running that way runs on.
void RunFade(TAlphaAnim& fade, bool isFadingIn) {
  // Leaving a fade alone when it already runs the right way lets callers repeat a request, as the
  // moon does on its releases, without starting the fade over.
  if (fade.IsRunning() && fade.m_IsFadingIn == isFadingIn) return;
  fade.StopAnimation();
  fade.m_IsFadingIn = isFadingIn;
  fade.StartAnimation();
}

void TurnSoundTo(float volume) { SetSoundEventVolumeWithFade(kTurnSound, volume, kTurnSoundFade); }
// Mutes the turning sound while the dial is held but hardly moves: a frame delta of -0.4 gives
// volume 0, one of -2.5 gives volume 1.
void TurnSoundByDelta(float delta) { TurnSoundTo(std::fabs(delta) < 1.0f ? 0.0f : 1.0f); }

void SetMouse(TBaseSceneNode* node, bool on) { node->m_IsExecutingMouseEvents = on; }
void Show(TBaseSceneNode* node, bool visible) { node->Transform()->SetVisible(visible); }

// Gives null while no engine is published, so callers test the result before using it.
TGlintManager* Glints() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->GlintManager() : nullptr;
}

// Adding and removing a slot's glint both go through this name, so the two must keep agreeing;
// slot 1 gives "SunMoonDoorDisc1".
std::string GlintName(int32_t id) { return "SunMoonDoorDisc" + std::to_string(id); }

}  // namespace

// Gives the extra turn of discs 0, 1 and 2 when one dial is dragged by delta; -1 stands for the
// moon. The dragged disc's own entry is 0 because its drag animation already turns it. Turning the
// moon by 10 adds 47 to disc 0 and 15 to disc 1; dragging disc 1 by 3 adds 15 to disc 0 and 5 to
// disc 2.
std::array<float, 3> SunMoonDoorDiscCoupling(int32_t dragged, float delta, bool moonPointedAtSmallMoon) {
  switch (dragged) {
    case -1:
      return {4.7f * delta, 1.5f * delta, 0.0f};
    case 0:
      return {0.0f, 0.2f * delta, 0.0f};
    case 1:
      return {5.0f * delta, 0.0f, 5.0f / 3.0f * delta};
    case 2:
      // The moon's arrow on the small moon frees disc 1 from disc 2.
      return {0.0f, moonPointedAtSmallMoon ? 0.0f : 0.6f * delta, 0.0f};
    default:
      return {0.0f, 0.0f, 0.0f};
  }
}

// ---------------------------------------------------------------------------------------
// The sun

TWCSunMoonDoorSun::TWCSunMoonDoorSun(TWCSunMoonDoorLevel* level, TWCSunMoonDoorMoon* moon, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_SunMoonDoorLevel(level), m_MoonPiece(moon) {
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 159, "Sun"), 0);
  m_CursorID = kHandCursor;
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });

  m_SunFullRoot = new TBaseSceneNode(TVec3(0, 0, 0), this);
  // The pivot lies away from the sun's centre, so the opening turn swings the full sun aside
  // instead of spinning it in place. The rays hang under the same root and move along.
  m_SunFullRoot->Transform()->m_Pivot = TVec3(-80, 94, 0);
  Show(m_SunFullRoot, false);
  m_Rays = CentredImage("Rays", "rays.png", m_SunFullRoot);
  m_Rays->Transform()->m_Scale = TVec3(0.8f, 0.8f, 1.0f);
  Show(m_Rays, false);
  m_SunFull = CentredImage("SunFull", "sun_full.png", m_SunFullRoot);
  m_SunFull->Transform()->m_Pivot = TVec3(-80, 94, 0);
  m_SunBroken = CentredImage("SunBroken", "sun_broken.png", this);
  m_Glow = CentredImage("Glow", "sun_glow.png", this);
  m_Glow->Transform()->m_Alpha = 0.0f;
  m_ArrowGlow = CentredImage("ArrowGlow", "SunArrowGlow.png", m_SunFull);
  // The arrow is a child of the full sun, so it shares that picture's turning and stays hidden as
  // long as the full sun's root is hidden.
  m_ArrowGlow->Transform()->m_Position = FromPixel(m_SunFull, 157.5f, 29);
  Show(m_ArrowGlow, false);
  m_ArrowGlow->Transform()->m_Alpha = 0.0f;

  m_RotationAnim = DragRotation(this);
  m_RotationAnim->AddOnFrameListener([this] { OnRotationAnimationFrame(); });

  m_GlowFadeInAlphaAnim = new TAlphaAnim(m_Glow, -1.0f, 0.0f, 1.0f, false);
  m_GlowFadeOutAlphaAnim = new TAlphaAnim(m_Glow, -1.0f, 0.0f, 1.0f, true);
  m_GlowRotationAnim = new TRotateByTimeAnim(m_Rays, 720.0f, 5000.0f, EEaseInAndOut, false, false);
  m_RayScaleAnim = new TScaleAnim(m_Rays, TVec3(0.8f, 0.8f, 1.0f), TVec3(1, 1, 1), TVec3(0.0667f, 0.0667f, 1.0f), true);
  // The path lights the glow while the rays grow and spin, pauses, then puts the glow out. Its
  // stop is what triggers the opening of the sun.
  m_GlowAnimationPath = std::make_unique<TAnimationPath>(false);
  m_GlowAnimationPath->AddPathNode(m_GlowFadeInAlphaAnim);
  m_GlowAnimationPath->AddAnimationToLastNode(m_RayScaleAnim);
  m_GlowAnimationPath->AddAnimationToLastNode(m_GlowRotationAnim);
  m_GlowAnimationPath->AddPathNode(new TDelayAnim(false, 1000.0f));
  m_GlowAnimationPath->AddPathNode(m_GlowFadeOutAlphaAnim);
  m_GlowAnimationPath->AddOnStopAnimationListener([this] { OnRotateBackAnimFinished(); });

  // The angle of 0 is filled in by OnAllConstellationLit just before the start, since it depends
  // on where the player left the sun.
  m_RotateBackAnim = std::make_unique<TRotateByTimeAnim>(this, 0.0f, 3000.0f, EEaseInAndOut, false, false);
  // ApplySaveState sets the same 145 degrees directly for a finished puzzle; change both together,
  // or a reloaded door will stand differently from one just opened.
  m_OpenRotationAnim = std::make_unique<TRotateByTimeAnim>(m_SunFullRoot, 145.0f, 2000.0f, EEaseInAndOut, false, false);
  m_OpenRotationAnim->AddOnStopAnimationListener([this] { OnOpenAnimFinished(); });
  m_ArrowGlowPulsateAnim = std::make_unique<TAlphaPulsateAnim>(m_ArrowGlow, -1.0f, -0.5f, 0.8f, true, false, 0.0f);
  m_ArrowFadeAnim = GlowFade(m_ArrowGlow, 1.0f, false);
}

TWCSunMoonDoorSun::~TWCSunMoonDoorSun() {
  // Stopping a running glow path or opening would open the sun or free the dragon.
  m_GlowAnimationPath->ClearOnStopAnimationListeners(true);
  m_OpenRotationAnim->ClearOnStopAnimationListeners(true);
  // The animations point at this node and its children, so they are destroyed here, before the
  // base class takes the nodes down.
  m_RotationAnim.reset();
  m_GlowAnimationPath.reset();
  m_RotateBackAnim.reset();
  m_OpenRotationAnim.reset();
  m_ArrowGlowPulsateAnim.reset();
  m_ArrowFadeAnim.reset();
}

// Runs after the moon has applied its own part, and goes from earlier to later stages so that the
// later one wins: solved discs make the sun draggable, a finished constellation puzzle turns that
// off again.
void TWCSunMoonDoorSun::ApplySaveState(const TWCSunMoonDoorLevelSaveState& record) {
  if (record.m_AllDiscPiecesRotated) {
    Show(m_SunFullRoot, true);
    Show(m_SunBroken, false);
    SetMouse(this, true);
  }
  if (record.m_ConstellationPuzzleFinished) {
    SetMouse(this, false);
    m_SunFullRoot->Transform()->SetRotation(145.0f);
    Show(m_Rays, true);
    // Full scale is where the ray animation ends, so the rays look as they do after the opening
    // has played.
    m_Rays->Transform()->m_Scale = TVec3(1, 1, 1);
  }
}

void TWCSunMoonDoorSun::OnPress() {
  TurnSoundTo(1.0f);
  m_RotationAnim->StartAnimation();
}

// Serves two stages. Before the sun is first set upright, a release within 7 degrees snaps it to 0
// and reveals the disc slots: -5 snaps, -12 stays where it is. Once that is recorded, a release
// instead lets the level test the constellations.
void TWCSunMoonDoorSun::OnRelease() {
  TurnSoundTo(0.0f);
  m_RotationAnim->StopAnimation();
  TWCSunMoonDoorLevelSaveState* record = m_SunMoonDoorLevel->SaveState();
  if (record->m_SunRotateFinished) {
    m_SunMoonDoorLevel->CheckConstellationRotation();
  } else if (std::fabs(Transform()->Rotation()) <= kSunSnap) {
    Transform()->SetRotation(0.0f);
    // The sun stays locked from here until the discs have faded out, when OnDiscPieceFadeFinished
    // turns its mouse events back on.
    SetMouse(this, false);
    m_MoonPiece->OnSunRotated();
    record->m_SunRotateFinished = true;
    SetTaskStepComplete(kTask, "POSITION_SUN_DIAL");
  }
}

void TWCSunMoonDoorSun::OnRotationAnimationFrame() { TurnSoundByDelta(m_RotationAnim->PrevFrameRotationDelta()); }

void TWCSunMoonDoorSun::ShowFull() {
  Show(m_SunFullRoot, true);
  Show(m_SunBroken, false);
}

void TWCSunMoonDoorSun::OnAllConstellationLit() {
  SetMouse(this, false);
  // Turning by the negated rotation brings the sun back upright: from 30 it turns by -30.
  m_RotateBackAnim->m_RotateBy = -Transform()->Rotation();
  m_RotateBackAnim->StartAnimation();
  m_GlowAnimationPath->StartAnimation();
  Show(m_Rays, true);
}

// Called when the glow path stops, not when m_RotateBackAnim does. The turn back has no listener,
// so the glow path's length decides when the opening starts.
void TWCSunMoonDoorSun::OnRotateBackAnimFinished() { m_OpenRotationAnim->StartAnimation(); }

void TWCSunMoonDoorSun::OnOpenAnimFinished() { m_MoonPiece->OnSunOpened(); }

// The pulse and the fade drive the same alpha, so each of the three arrow methods stops one when
// it starts the other.
void TWCSunMoonDoorSun::StartArrowGlowPulsateAnim() {
  Show(m_ArrowGlow, true);
  m_ArrowFadeAnim->StopAnimation();
  m_ArrowGlowPulsateAnim->StartAnimation();
}

void TWCSunMoonDoorSun::FadeInArrowGlow() {
  Show(m_ArrowGlow, true);
  RunFade(*m_ArrowFadeAnim, false);
  m_ArrowGlowPulsateAnim->StopAnimation();
}

// The arrow has to be visible for its fade to be seen; afterwards it is hidden by its alpha of 0,
// not by its visibility flag.
void TWCSunMoonDoorSun::FadeOutArrowGlow() {
  Show(m_ArrowGlow, true);
  RunFade(*m_ArrowFadeAnim, true);
  m_ArrowGlowPulsateAnim->StopAnimation();
}

// ---------------------------------------------------------------------------------------
// A disc slot

TWCSunMoonDoorDiscPiece::TWCSunMoonDoorDiscPiece(TWCSunMoonDoorLevel* level, TWCSunMoonDoorMoon* moon, int32_t id,
                                                 const TVec3& position, float startRotation)
    : TSceneNode("Disc", kArt + "disk" + std::to_string(id) + ".png", false, true),
      m_WCSunMoonDoorLevel(level),
      m_WCSunMoonDoorMoon(moon),
      m_ID(id) {
  Transform()->m_Position = position;
  SetAnchorToImageCenter();
  Transform()->m_Alpha = 0.0f;  // an empty slot shows nothing
  Transform()->SetRotation(startRotation);
  // This node's own coordinates start at the picture's corner, so the circle is centred at (half,
  // half), unlike those of the sun and moon at their origins. The radius comes from the width
  // alone, which presumes a square picture.
  const float half = static_cast<float>(GetCurrentVisualWidth()) / 2.0f;
  AddBoundingVolume(new TBoundingCircle(TVec3(half, half, 0), half, "Disc"), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = kPuzzleCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });

  m_Glow = CentredImage("Glow", "disk" + std::to_string(id) + "glow.png", this);
  m_Glow->Transform()->m_Alpha = 0.0f;
  Show(m_Glow, false);

  m_GlowFadeInAnim = GlowFade(m_Glow, 1.0f, false);
  // With the flag false an alpha animation runs from its upper to its lower limit, so this one
  // takes the disc from 1 to 0.
  m_PieceFadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 1.0f, false);
  m_RotationAnim = DragRotation(this);
  m_RotationAnim->AddOnFrameListener([this] { OnRotationAnimFrame(); });
  // The three discs start these fades together with equal settings, so one disc's listeners are
  // enough, and the next stage begins once instead of three times. Disc 2 would not do, as its
  // glow also serves as the small moon's hint.
  if (m_ID == 0) {
    // Piece 0 paces the ending of the disc stage for all three.
    m_GlowFadeInAnim->AddOnStopAnimationListener([this] { OnFadeInGlowFinished(); });
    m_PieceFadeOutAnim->AddOnStopAnimationListener([this] { OnFadePieceOutFinished(); });
  }
}

TWCSunMoonDoorDiscPiece::~TWCSunMoonDoorDiscPiece() {
  // Without this, destroying a running fade could report it as finished and push the disc stage
  // forward during teardown.
  m_GlowFadeInAnim->ClearOnStopAnimationListeners(true);
  m_PieceFadeOutAnim->ClearOnStopAnimationListeners(true);
  m_GlowFadeInAnim.reset();
  m_PieceFadeOutAnim.reset();
  m_RotationAnim.reset();
}

// A placed disc is dragged; an empty slot looks at the item on the cursor instead. Slot 1 accepts
// "TOOL_WCSUNMOONDOOR_DISC1" or the developer item, an empty cursor brings a hint, and a wrong
// item is taken off the cursor.
void TWCSunMoonDoorDiscPiece::OnPress() {
  TWCSunMoonDoorLevelSaveState* record = m_WCSunMoonDoorLevel->SaveState();
  if (record->GetDiscPiecePlaced(m_ID)) {
    TurnSoundTo(1.0f);
    m_RotationAnim->StartAnimation();
    return;
  }
  const std::string held = GetItemNameOnCursor();
  if (held == "TOOL_WCSUNMOONDOOR_DISC" + std::to_string(m_ID) || held == kDeveloperItem) {
    const TSlotRow& slot = kSlots[m_ID];
    SetTaskStepComplete(kTask, slot.step);
    PlaySoundEvent(slot.sound);
    RemoveItemFromPlayerInventory(held);
    // The disc appears at the slot's current rotation, which may differ from its starting one: the
    // coupling turns empty slots as well.
    Transform()->m_Alpha = 1.0f;
    record->SetDiscPiecePlaced(m_ID, true);
    m_CursorID = kHandCursor;
    if (TGlintManager* glints = Glints()) glints->RemoveGlint(GlintName(m_ID), "");
    // The record has to be updated before this test, or the last disc would not be counted.
    if (record->GetAreAllDiscPiecesPlaced()) m_WCSunMoonDoorLevel->OnAllPiecesPlaced();
  } else if (held.empty()) {
    ShowTip("TIP_WCSUNMOONDOOR_NEED_DISC");
  } else {
    ShowTip("TIP_WCSUNMOONDOOR_DISC_WRONG_TOOL");
    if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
  }
}

void TWCSunMoonDoorDiscPiece::OnRelease() {
  // The release that follows placing a disc has no drag to end, so the sound is left alone then.
  // The solution is still checked, because that disc may have been the last one missing.
  if (m_RotationAnim->IsRunning()) {
    TurnSoundTo(0.0f);
    m_RotationAnim->StopAnimation();
  }
  m_WCSunMoonDoorMoon->CheckPieceRotationSolution();
}

void TWCSunMoonDoorDiscPiece::OnRotationAnimFrame() {
  const float delta = m_RotationAnim->PrevFrameRotationDelta();
  // The drag animation turns this disc itself; the moon passes the motion on to the other two.
  m_WCSunMoonDoorMoon->OnDiscRotateFrame(m_ID, delta);
  TurnSoundByDelta(delta);
}

void TWCSunMoonDoorDiscPiece::FadeInGlow() {
  PlaySoundEvent("SFX_LockGlow");
  Show(m_Glow, true);
  RunFade(*m_GlowFadeInAnim, false);
}

// Reuses the fade-in animation with its direction reversed, so lighting and dimming cannot run
// against each other on the same alpha.
void TWCSunMoonDoorDiscPiece::FadeOutGlow() {
  Show(m_Glow, true);
  RunFade(*m_GlowFadeInAnim, true);
}

void TWCSunMoonDoorDiscPiece::FadePieceOut() { m_PieceFadeOutAnim->StartAnimation(); }

void TWCSunMoonDoorDiscPiece::OnFadeInGlowFinished() { m_WCSunMoonDoorMoon->OnDiscPieceGlowFinished(); }

void TWCSunMoonDoorDiscPiece::OnFadePieceOutFinished() { m_WCSunMoonDoorMoon->OnDiscPieceFadeFinished(); }

// ---------------------------------------------------------------------------------------
// The moon

TWCSunMoonDoorMoon::TWCSunMoonDoorMoon(TWCSunMoonDoorLevel* level, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_SunMoonDoorLevel(level) {
  // Worked out again when the moon is released, not read from the record; while it is false, disc
  // 2 keeps turning disc 1.
  m_MoonPointedAtMoon = false;
  AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 234.5f, "Moon"), 0);
  m_CursorID = kHandCursor;
  m_IsExecutingMouseEvents = true;  // the moon turns from the start
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnRelease(); });
  SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnRelease(); });

  m_MoonFull = CentredImage("Moon", "moon.png", this);

  m_Dragon = new TInventoryItemSceneNode("TOOL_WCDragon", "Dragon", kArt + "Dragon.png", true);
  m_Dragon->Transform()->m_Position = FromPixel(m_MoonFull, 143.5f, 185);
  Show(m_Dragon, false);
  // The dragon takes no clicks until OnSunOpened, even though it is shown earlier, when the sun
  // begins to open.
  SetMouse(m_Dragon, false);
  m_Dragon->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDragonPressed(); });
  AddChild(m_Dragon, true);

  m_Holes = Image("Holes", "holes.png", this);
  m_Holes->Transform()->m_Position = FromPixel(m_MoonFull, 0, 32);

  m_Sun = new TWCSunMoonDoorSun(level, this, FromPixel(m_MoonFull, 159.5f, 234));
  // The sun starts far outside its 7 degree snap range, so the player has to turn it.
  m_Sun->Transform()->SetRotation(-164.0f);
  AddChild(m_Sun, true);

  for (int32_t id = 0; id < 3; ++id) {
    const TSlotRow& slot = kSlots[id];
    auto* piece = new TWCSunMoonDoorDiscPiece(level, this, id, FromPixel(m_MoonFull, slot.x, slot.y), slot.rotation);
    AddChild(piece, true);
    Show(piece, false);
    // The index must equal the disc's id, since the slot table, the coupling and the record all
    // use that number.
    m_DiskSlots[static_cast<size_t>(id)] = piece;
  }

  m_Glow = CentredImage("Glow", "moon_glow.png", this);
  m_Glow->Transform()->m_Alpha = 0.0f;
  m_ArrowGlow = CentredImage("ArrowGlow", "MoonArrowGlow.png", m_MoonFull);
  m_ArrowGlow->Transform()->m_Position = FromPixel(m_MoonFull, 444.5f, 236);
  Show(m_ArrowGlow, false);
  m_ArrowGlow->Transform()->m_Alpha = 0.0f;

  m_RotationAnim = DragRotation(this);
  m_RotationAnim->AddOnFrameListener([this] { OnMoonRotateFrame(); });
  m_GlowFadeInAlphaAnim = new TAlphaAnim(m_Glow, -1.0f, 0.0f, 1.0f, false);
  m_GlowFadeOutAlphaAnim = new TAlphaAnim(m_Glow, -1.0f, 0.0f, 1.0f, true);
  // This path has no stop listener: the moon's glow is for show, and the sun's glow path carries
  // the sequence on.
  m_GlowAnimationPath = std::make_unique<TAnimationPath>(false);
  m_GlowAnimationPath->AddPathNode(m_GlowFadeInAlphaAnim);
  m_GlowAnimationPath->AddPathNode(new TDelayAnim(false, 1000.0f));
  m_GlowAnimationPath->AddPathNode(m_GlowFadeOutAlphaAnim);
  m_RotateBackAnim = std::make_unique<TRotateByTimeAnim>(this, 0.0f, 3000.0f, EEaseInAndOut, false, false);
  m_ArrowGlowPulsateAnim = std::make_unique<TAlphaPulsateAnim>(m_ArrowGlow, -1.0f, -0.5f, 1.0f, true, false, 0.0f);
  m_ArrowFadeAnim = GlowFade(m_ArrowGlow, 1.0f, false);
}

TWCSunMoonDoorMoon::~TWCSunMoonDoorMoon() {
  // None of these animations has a stop listener, so nothing has to be cleared first as it is in
  // the sun and the discs.
  m_RotationAnim.reset();
  m_GlowAnimationPath.reset();
  m_RotateBackAnim.reset();
  m_ArrowGlowPulsateAnim.reset();
  m_ArrowFadeAnim.reset();
}

// Rebuilds the look of the reached stage without playing its animations. The stages are applied in
// the order they are played, so a later one overrides what an earlier one set.
void TWCSunMoonDoorMoon::ApplySaveState(const TWCSunMoonDoorLevelSaveState& record) {
  if (record.GetAreAllDiscPiecesPlaced()) SetMouse(this, true);
  if (record.m_SunRotateFinished) {
    m_Sun->Transform()->SetRotation(0.0f);
    SetMouse(m_Sun, false);
    for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots) Show(piece, true);
  }
  // No glint exists before the first entry, which adds only those of empty slots.
  for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots) {
    // An unfilled slot keeps its alpha of 0 and the puzzle cursor from the constructor.
    if (!record.GetDiscPiecePlaced(piece->m_ID)) continue;
    piece->Transform()->m_Alpha = 1.0f;
    piece->m_CursorID = kHandCursor;
  }
  if (record.m_AllDiscPiecesRotated) {
    for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots)
      if (record.GetDiscPiecePlaced(piece->m_ID)) Show(piece, false);
    Show(m_Holes, false);
  }
  if (record.m_ConstellationPuzzleFinished) {
    SetMouse(this, false);
    Show(m_Dragon, true);
    SetMouse(m_Dragon, true);
  }
  if (record.m_DragonPiecePickedUp) Show(m_Dragon, false);
  // The arrow glows move: that waits for the main thread.
  if (record.m_ConstellationPuzzleFinished) {
    m_SunMoonDoorLevel->DeferredEffects().Add([this] { FadeOutArrowGlow(); });
  } else if (record.m_AllDiscPiecesRotated) {
    m_SunMoonDoorLevel->DeferredEffects().Add([this] { StartArrowGlowPulsateAnim(); });
  }
  // Has to come after the block for the turned sun, which switches the sun's mouse events off; the
  // sun switches them on again if the discs are solved.
  m_Sun->ApplySaveState(record);
}

void TWCSunMoonDoorMoon::AddDiscGlint(int32_t id) {
  if (TGlintManager* glints = Glints())
    glints->AddVignetteGlint(GlintName(id), this,
                             std::make_unique<TVec3>(m_DiskSlots[static_cast<size_t>(id)]->Transform()->Position()),
                             true, nullptr);
}

void TWCSunMoonDoorMoon::OnScreenEnter() {
  const TWCSunMoonDoorLevelSaveState* record = m_SunMoonDoorLevel->SaveState();
  // The slots are hidden until the sun is upright, so glints would mark places with nothing to
  // use.
  if (!record->m_SunRotateFinished) return;
  for (int32_t id = 0; id < 3; ++id)
    if (!record->GetDiscPiecePlaced(id)) AddDiscGlint(id);
}

void TWCSunMoonDoorMoon::OnPress() {
  TurnSoundTo(1.0f);
  m_RotationAnim->StartAnimation();
}

void TWCSunMoonDoorMoon::OnRelease() {
  TurnSoundTo(0.0f);
  m_RotationAnim->StopAnimation();
  const TWCSunMoonDoorLevelSaveState* record = m_SunMoonDoorLevel->SaveState();
  // The same drag serves two puzzles: aligning the discs while they are unsolved, then turning the
  // constellations.
  if (!record->m_AllDiscPiecesRotated) {
    CheckPieceRotationSolution();
    // The flag is read again because the check just made may have set it. Without that, the
    // solving release could go on to the small moon test and fade out the glow just lit on disc 2.
    if (!record->m_AllDiscPiecesRotated && record->GetDiscPiecePlaced(1)) CheckRotationAgainstSmallMoon();
  } else {
    m_SunMoonDoorLevel->CheckConstellationRotation();
  }
}

void TWCSunMoonDoorMoon::OnMoonRotateFrame() {
  const float delta = m_RotationAnim->PrevFrameRotationDelta();
  // Once the discs are solved the moon turns without them, which keeps them at the 0 they were
  // snapped to.
  if (!m_SunMoonDoorLevel->SaveState()->m_AllDiscPiecesRotated) {
    const std::array<float, 3> turn = SunMoonDoorDiscCoupling(-1, delta, m_MoonPointedAtMoon);
    for (size_t i = 0; i < 3; ++i)
      if (turn[i] != 0.0f) m_DiskSlots[i]->Transform()->SetRotation(m_DiskSlots[i]->Transform()->Rotation() + turn[i]);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(delta));
  SetUserDebugValue(text);
  TurnSoundByDelta(delta);
}

void TWCSunMoonDoorMoon::OnDiscRotateFrame(int32_t id, float delta) {
  const std::array<float, 3> turn = SunMoonDoorDiscCoupling(id, delta, m_MoonPointedAtMoon);
  // The dragged disc is passed over because its own animation has already turned it for this
  // frame.
  for (size_t i = 0; i < 3; ++i)
    if (static_cast<int32_t>(i) != id && turn[i] != 0.0f)
      m_DiskSlots[i]->Transform()->SetRotation(m_DiskSlots[i]->Transform()->Rotation() + turn[i]);
}

void TWCSunMoonDoorMoon::OnSunRotated() {
  for (int32_t id = 0; id < 3; ++id) {
    Show(m_DiskSlots[static_cast<size_t>(id)], true);
    AddDiscGlint(id);
  }
}

void TWCSunMoonDoorMoon::CheckRotationAgainstSmallMoon() {
  TTransform pointer;
  // The moon's arrow points 90 degrees on from its rotation. With the moon at 40 the arrow is at
  // 130, so a small moon at 127 is in reach; a difference of exactly 5 is not.
  pointer.SetRotation(Transform()->Rotation() + 90.0f);  // wrapped as every rotation is
  if (std::fabs(pointer.Rotation() - m_SunMoonDoorLevel->GetSmallMoonRotation()) < kSmallMoonReach) {
    // Disc 2's glow shows the player that the coupling has changed: while it is lit, dragging disc
    // 2 leaves disc 1 where it is.
    m_DiskSlots[2]->FadeInGlow();
    m_MoonPointedAtMoon = true;
  } else {
    m_DiskSlots[2]->FadeOutGlow();
    m_MoonPointedAtMoon = false;
  }
}

void TWCSunMoonDoorMoon::CheckPieceRotationSolution() {
  TWCSunMoonDoorLevelSaveState* record = m_SunMoonDoorLevel->SaveState();
  // Makes repeated calls harmless: a solved puzzle is not solved twice, and discs that happen to
  // stand upright do not count while a slot is empty.
  if (record->m_AllDiscPiecesRotated || !record->GetAreAllDiscPiecesPlaced()) return;
  for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots)
    if (std::fabs(piece->Transform()->Rotation()) > kDiscSolved) return;
  SetTaskStepComplete(kTask, "ORIENT_DISCS");
  // Set before the level is told, so code that runs from here on already finds the stage solved.
  record->m_AllDiscPiecesRotated = true;
  for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots) {
    // Removes the remaining error of up to 3 degrees, so the discs line up exactly before they
    // glow and fade.
    piece->Transform()->SetRotation(0.0f);
    SetMouse(piece, false);
    piece->FadeInGlow();
  }
  m_SunMoonDoorLevel->OnAllDiscPiecesRotated();
  PlaySoundEvent("SFX_ArrowGlow");
}

// Reached when disc 0's glow is fully lit. The full sun replaces the broken one while the discs
// fade, and the end of disc 0's fade leads to OnDiscPieceFadeFinished.
void TWCSunMoonDoorMoon::OnDiscPieceGlowFinished() {
  for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots) piece->FadePieceOut();
  Show(m_Holes, false);
  m_Sun->ShowFull();
}

void TWCSunMoonDoorMoon::OnDiscPieceFadeFinished() {
  // The sun has been locked since it snapped upright; from now on both dials can be dragged for
  // the constellations.
  SetMouse(m_Sun, true);
  StartArrowGlowPulsateAnim();
}

void TWCSunMoonDoorMoon::OnAllConstellationLit() {
  // Both dials are locked before they turn back, so a drag cannot work against the return to 0.
  SetMouse(this, false);
  m_GlowAnimationPath->StartPath(0);
  m_RotateBackAnim->m_RotateBy = -Transform()->Rotation();
  m_RotateBackAnim->StartAnimation();
  // The rest of the sequence runs through the sun: its glow path stops, it swings open, and it
  // then calls OnSunOpened here.
  m_Sun->OnAllConstellationLit();
  Show(m_Dragon, true);  // taken only once the sun has opened
}

void TWCSunMoonDoorMoon::OnSunOpened() { SetMouse(m_Dragon, true); }

void TWCSunMoonDoorMoon::OnDragonPressed() {
  SetTaskStepComplete("TASK_SUNDIAL_PIECES_FOUND", "PICK_UP_DRAGON_PIECE");
  // The record keeps the dragon hidden when the state is next applied; the global variable below
  // holds the same fact outside this level's record.
  m_SunMoonDoorLevel->SaveState()->m_DragonPiecePickedUp = true;
  SetGlobalFriendlyValue("gDragonPickedUp", 1.0f);
}

// Puts away the discs and holes at once, without the fades. It leaves the record and the moon's
// mouse events as they are.
void TWCSunMoonDoorMoon::OnSkip() {
  for (TWCSunMoonDoorDiscPiece* piece : m_DiskSlots) Show(piece, false);
  Show(m_Holes, false);
  m_Sun->OnSkip();
}

// The moon's arrow methods pass the same call on to the sun, so calling them on the moon keeps
// both arrows in step.
void TWCSunMoonDoorMoon::StartArrowGlowPulsateAnim() {
  Show(m_ArrowGlow, true);
  m_ArrowFadeAnim->StopAnimation();
  m_ArrowGlowPulsateAnim->StartAnimation();
  m_Sun->StartArrowGlowPulsateAnim();
}

void TWCSunMoonDoorMoon::FadeInArrowGlow() {
  Show(m_ArrowGlow, true);
  RunFade(*m_ArrowFadeAnim, false);
  m_ArrowGlowPulsateAnim->StopAnimation();
  m_Sun->FadeInArrowGlow();
}

void TWCSunMoonDoorMoon::FadeOutArrowGlow() {
  Show(m_ArrowGlow, true);
  RunFade(*m_ArrowFadeAnim, true);
  m_ArrowGlowPulsateAnim->StopAnimation();
  m_Sun->FadeOutArrowGlow();
}
