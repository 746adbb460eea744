/*
 * Runs a scene with two states, window shut and window open, told apart by m_WindowOpened in the
 * save record. Entering the screen restores the record; if the bird has been placed and the window
 * is still shut, it then marks the window open and sends the bird in. A later script call by name
 * starts the shutter animation and brings up the gardener. His clicks read the same record through
 * the level, and the discs change hands when the level hears that the dialog was clicked. Entry
 * must restore before it marks the window open, or the opening would be skipped.
 */
#include "levels/gardener_level.h"

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world_inventory.h"
#include "levels/inventory_item_scene_node.h"
#include "levels/level_factory.h"
#include "platform/os/utf16_reader.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/inventory_api.h"
#include "script/api/level_api.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/dialogs.h"
#include "services/inventory.h"
#include "core/cursor.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter2\\Windmill_City_Ptg\\Vignettes\\Gardener_Vignette\\";
constexpr int32_t kTalkCursor = 1;
constexpr int32_t kHandCursor = 14;
constexpr int32_t kMainGround = 1;

// The new node joins parent's tree, which owns it, so callers keep the raw pointer without freeing
// it.
TSceneNode* Image(const std::string& visual, const std::string& file, const TVec3& position, TBaseSceneNode* parent) {
  return new TSceneNode(visual, kArt + file, position, parent, true);
}

// A child anchored at its centre, placed by the parent picture's pixel (px, py): the
// parent's own origin is its image's centre.
TSceneNode* ChildAtPixel(TSceneNode* parent, const std::string& visual, const std::string& file, float px, float py) {
  auto* node = Image(visual, file, TVec3(0, 0, 0), parent);
  node->SetAnchorToImageCenter();
  // The parent must already be centre-anchored, because its anchor turns the pixel into an offset.
  // With an anchor of (400, 300), pixel (476, 499) would become position (76, 199).
  const TVec3 centre = parent->Transform()->Anchor();
  node->Transform()->m_Position = TVec3(px - centre.m_X, py - centre.m_Y, 0);
  return node;
}

// Day is a script variable that must equal 1. It picks what the gardener says, while the ambient
// sound goes by the sundial's record instead.
bool IsDay() { return GetGlobalFriendlyValue("gWindmillCityTurnedToDay") == 1.0f; }

// A missing engine, profile engine, profile or vignette manager counts as not complete, so the
// ambient sound falls back to night.
bool IsSundialComplete() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  return profile != nullptr && profile->m_VignetteSaveStateManager != nullptr &&
         profile->m_VignetteSaveStateManager->GetIsComplete(EWCSundial);
}

// The held item goes back from the cursor to the inventory.
void DropHeldItem() {
  if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The gardener

TWindmillCityGardenerGardener::TWindmillCityGardenerGardener(TWindmillCityGardenerLevel* level,
                                                             const TVec3& position)
    : TSceneNode("Gardener", kArt + "Gardener.png", false, true), m_WindmillCityGardenerLevel(level) {
  Transform()->m_Position = position;
  SetAnchorToImageCenter();
  AddBoundingVolume(new TBoundingCircle(TVec3(499, 214, 0), 211, "Gardener"), 0);
  m_CursorID = kTalkCursor;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  // He starts both transparent and hidden, and ZoomIn and ApplySaveState each have to undo both
  // before he can be seen.
  Transform()->m_Alpha = 0.0f;
  Transform()->SetVisible(false);

  // The anchor must be centred before these calls, since ChildAtPixel reads it from this node.
  m_LeftDisc = ChildAtPixel(this, "LeftDisc", "left-disk.png", 476, 499);
  m_RightDisc = ChildAtPixel(this, "RightDisc", "right-disk.png", 529, 497);
  m_Eyes = ChildAtPixel(this, "Eyes", "eyes.png", 398, 208);
  // The discs take their own presses so that a press on them can be refused by night, when a press
  // on the gardener himself starts a talk.
  for (TSceneNode* disc : {m_LeftDisc, m_RightDisc}) {
    disc->AddFrameBoundingFrame(0, false);
    disc->m_IsExecutingMouseEvents = true;
    disc->m_CursorID = kHandCursor;
    disc->SetOnMouseLeftButtonPressCallBackFunction([this] { OnDiscPressed(); });
  }

  // The zoom starts at 0.95, the scale the level gives him after construction, so it begins
  // without a jump.
  m_ScaleAnim = std::make_unique<TScaleTimeAnim>(this, TVec3(0.95f, 0.95f, 1.0f), TVec3(1, 1, 1), 5000.0f, false, false);
  m_ScaleAnim->SetEaseType(EEaseInAndOut);
  m_FadeInAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 1.0f / 3.0f, true);
}

TWindmillCityGardenerGardener::~TWindmillCityGardenerGardener() {
  // Both animations act on this node, so they are freed while it is still whole.
  m_ScaleAnim.reset();
  m_FadeInAnim.reset();
}

// Jumps to the end state that ZoomIn animates towards, for a window opened on an earlier visit. A
// record with neither flag set changes nothing and leaves him as the constructor did.
void TWindmillCityGardenerGardener::ApplySaveState(const TWindmillCityGardenerLevelSaveState& record) {
  if (record.m_WindowOpened) {
    Transform()->m_Scale = TVec3(1, 1, 1);
    Transform()->m_Alpha = 1.0f;
    m_IsExecutingMouseEvents = true;
    Transform()->SetVisible(true);
  }
  if (record.m_DiscPiecesGiven) {
    m_LeftDisc->Transform()->SetVisible(false);
    m_RightDisc->Transform()->SetVisible(false);
  }
}

void TWindmillCityGardenerGardener::ZoomIn() {
  Transform()->SetVisible(true);
  m_ScaleAnim->StartAnimation();
  m_IsExecutingMouseEvents = true;
  m_FadeInAnim->StartAnimation();
}

void TWindmillCityGardenerGardener::AddDiscs() {
  // Where he holds them on the design screen, (543, 549) and (615, 514).
  AddItemToPlayerInventoryFromPos("TOOL_WCLeftGardenerDisc", 0.5302734375f, 0.71484375f);
  // The fractions are design pixels over a 1024 by 768 screen: 615 / 1024 = 0.6005859375 and 514 /
  // 768 = 0.66927081.
  AddItemToPlayerInventoryFromPos("TOOL_WCRightGardenerDisc", 0.6005859375f, 0.66927081f);
  // This hides them for the current visit. On later visits ApplySaveState hides them again from
  // m_DiscPiecesGiven, which the level sets right after this call.
  m_LeftDisc->Transform()->SetVisible(false);
  m_RightDisc->Transform()->SetVisible(false);
}

void TWindmillCityGardenerGardener::OnPress() {
  TWindmillCityGardenerLevelSaveState* record = m_WindmillCityGardenerLevel->SaveState();
  // By day he offers the discs until they are given and says thanks afterwards; by night he gives
  // the intro. The flag turns true in OnDialogClicked and not here, so a second press before that
  // click takes this branch again.
  if (IsDay() && !record->m_DiscPiecesGiven) {
    // A level dialog: its closing click reaches the level's OnDialogClicked.
    if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->DialogManager() != nullptr)
      engine->DialogManager()->ShowDialog("DIALOG_GARDENER_GIVEDISCS", "", kDialogCurrentLevel);
    SetTaskStepComplete("TASK_SCROLL_POPUPBOOK", "TALK_TO_GARDENER");
  } else if (IsDay()) {
    ShowDialog("DIALOG_GARDENER_THANK_YOU", "");
  } else {
    // Talking to him by night is what sets this variable; pressing him again writes the same 1.
    SetGlobalFriendlyValue("gSunMoonDoorBarsOpen", 1.0f);
    ShowDialog("DIALOG_GARDENER_INTRO", "");
    SetTaskStepComplete("TASK_FIND_GARDENER", "TALK_TO_GARDENER");
  }
}

// By day a disc cannot be taken singly: the press counts as one on the gardener, and both discs
// come through his dialog.
void TWindmillCityGardenerGardener::OnDiscPressed() {
  if (IsDay()) {
    OnPress();
  } else {
    ShowDialog("DIALOG_GARDENER_NO_TAKEY", "");
  }
}

// ---------------------------------------------------------------------------------------
// The level

TWindmillCityGardenerLevel::TWindmillCityGardenerLevel(TWindmillCityGardenerLevelSaveState* record)
    : TBaseLevelSceneGraph("GARDENER", EWindmillCityGardener),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TWindmillCityGardenerLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  // From here on m_SaveState points at a record, the profile's or the private one. That relies on
  // m_PrivateSaveState being declared before m_SaveState, since members are initialised in
  // declaration order.
  m_Root = new TBaseSceneNode();
  AddNode(1, m_Root, kMainGround);

  m_Gardener = new TWindmillCityGardenerGardener(this, TVec3(554, 412, 0));
  // Must equal the start value of the gardener's m_ScaleAnim.
  m_Gardener->Transform()->m_Scale = TVec3(0.95f, 0.95f, 1.0f);
  m_Root->AddChild(m_Gardener, true);

  m_ShelfMask = Image("ShelfMask", "Shelf_Mask.png", TVec3(247, 613, 0), m_Root);

  m_ConstellationHotSpot = new TBaseSceneNode(TVec3(346, 616, 0), m_Root);
  // The box is relative to the node, so it covers x 346 to 738 and y 616 to 701 on the root. The
  // disc piece at (481, 643) stands inside it.
  m_ConstellationHotSpot->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(392, 85, 0), "Constellation"), 0);
  m_ConstellationHotSpot->m_IsExecutingMouseEvents = true;
  m_ConstellationHotSpot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnConstellationPressed(); });
  m_ConstellationHotSpot->Transform()->SetVisible(false);

  m_SunDoorPiece0 = new TInventoryItemSceneNode("TOOL_WCSUNMOONDOOR_DISC0", "SunDoorPiece", kArt + "Small_Disk_piece.png", true);
  // The piece and the constellation spot stay hidden while the window is shut.
  // OnHummingBirdFlownIn or ApplySaveState shows them.
  m_SunDoorPiece0->Transform()->SetVisible(false);
  m_SunDoorPiece0->Transform()->m_Position = TVec3(481, 643, 0);
  m_SunDoorPiece0->SetOnMouseLeftButtonPressCallBackFunction([this] { OnSunDoorPiecePressed(); });
  m_Root->AddChild(m_SunDoorPiece0, true);

  m_RightShutter = Image("RightShutter", "right_shutter.png", TVec3(564, 42, 0), m_Root);
  m_LeftShutter = Image("LeftShutter", "left_shutter.png", TVec3(130, 40, 0), m_Root);

  // Hung on the left shutter, so the coloured window slides away with it. The offsets add up to
  // the centre of the grey hotspot below: 130 + 413.5 = 543.5 and 40 + 325.5 = 365.5.
  m_ColoredWindowRoot = new TBaseSceneNode(TVec3(413.5f, 325.5f, 0), m_LeftShutter);
  m_ColoredWindowRoot->Transform()->SetVisible(false);
  m_ColoredWindow = Image("ColoredWindow", "Colored_window.png", TVec3(0, 0, 0), m_ColoredWindowRoot);
  m_ColoredWindow->SetAnchorToImageCenter();
  m_ColoredWindow->Transform()->m_Alpha = 0.0f;
  m_ColoredWindowGlow = Image("ColoredWindowGlow", "Colored_window_Glow_add.png", TVec3(0, 0, 0), m_ColoredWindowRoot);
  m_ColoredWindowGlow->SetAnchorToImageCenter();
  m_ColoredWindowGlow->Transform()->m_Alpha = 0.0f;
  // The rim glow belongs to the right shutter and travels with that one. It is outside
  // m_ColoredWindowRoot, so it has to be shown and hidden separately.
  m_ColoredWindowRightRimGlow =
      Image("ColoredWindowRightRimGlow", "Colored_window_Glow_add_RT.png", TVec3(-7, 0, 0), m_RightShutter);
  m_ColoredWindowRightRimGlow->Transform()->m_Alpha = 0.0f;
  m_ColoredWindowRightRimGlow->Transform()->SetVisible(false);

  m_GreyWindowHotspot = new TBaseSceneNode(TVec3(543.5f, 365.5f, 0), m_Root);
  // The grey window's click circle takes its size from the coloured picture, which therefore has
  // to be created first.
  const float windowRadius = static_cast<float>(m_ColoredWindow->GetCurrentVisualWidth()) / 2.0f;
  m_GreyWindowHotspot->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), windowRadius, "GreyWindow"), 0);
  m_GreyWindowHotspot->m_IsExecutingMouseEvents = true;
  m_GreyWindowHotspot->SetOnMouseLeftButtonPressCallBackFunction([this] { OnGreyWindowPressed(); });

  m_LeftBird = Image("LeftBird", "left_bird.png", TVec3(194, 133, 0), m_Root);
  m_RightBird = Image("RightBird", "right_bird.png", TVec3(721, -7, 0), m_Root);

  m_HummingBirdEmitter = new TBaseSceneNode(TVec3(565, 357, 0), m_Root);
  m_HummingBirdEmitter->AddParticleEmitter("WCHummingBird", "WCHummingBirdEmitter", nullptr, true, true, false);

  // The foreground's visual name is the left bird's, as the content expects it.
  m_Foreground = new TSceneNode("LeftBird", kArt + "FG_Mask.png", false, true);
  m_Foreground->Transform()->m_Scale = TVec3(2, 2, 1);
  AddNode(5, m_Foreground, kMainGround);

  // The fades; glows light towards -1 (drawn additively) and go out towards 0.
  m_ColoredWindowFadeInAnim = new TAlphaAnim(m_ColoredWindow, 0.0f, 1.0f, 5.0f, true);
  // The last argument picks the end to run to. False goes to the first value, so a glow lights
  // from 0 to -1; true goes to the second, so the rim's fade-out returns from -1 to 0.
  m_ColoredWindowGlowFadeInAnim = new TAlphaAnim(m_ColoredWindowGlow, -1.0f, 0.0f, 2.0f, false);
  m_ColoredWindowRightRimGlowFadeInAnim = new TAlphaAnim(m_ColoredWindowRightRimGlow, -1.0f, 0.0f, 2.0f, false);
  m_ColoredWindowRightRimGlowFadeOutAnim = new TAlphaAnim(m_ColoredWindowRightRimGlow, -1.0f, 0.0f, 4.0f, true);
  m_ColoredWindowRotationAnim = new TRotateByTimeAnim(m_ColoredWindowRoot, 540.0f, 5500.0f, EEaseIn, false, false);

  // The start point is read from the node now, so its position must be final before this is
  // called. dx and dy are offsets, not a target. The caller must hand the result to an owner, here
  // the shutter path.
  auto retreat = [](TSceneNode* node, float dx, float dy) {
    const TVec3 from = node->Transform()->Position();
    auto* move = new TLinePathTimeAnim(node, from, TVec3(from.m_X + dx, from.m_Y + dy, from.m_Z), 5000.0f, false, false);
    move->SetEaseType(EEaseInAndOut);
    return move;
  };
  // The image heights and widths set the distances. For a picture 300 high, the left bird would go
  // from y 133 to -267 and the right one from -7 to -307.
  m_LeftBirdRetractAnim = retreat(m_LeftBird, 0, -static_cast<float>(m_LeftBird->GetCurrentVisualHeight() + 100));
  m_RightBirdRetractAnim = retreat(m_RightBird, 0, -static_cast<float>(m_RightBird->GetCurrentVisualHeight()));
  m_LeftShutterAnim = retreat(m_LeftShutter, -static_cast<float>(m_LeftShutter->GetCurrentVisualWidth() + 300), 0);
  m_RightShutterAnim = retreat(m_RightShutter, static_cast<float>(m_RightShutter->GetCurrentVisualWidth()), 0);

  // The path has four steps: the coloured window fades in, both glows light, the window turns,
  // then the rim glow goes out while birds and shutters retreat. AddPathNode opens a step and
  // AddAnimationToLastNode joins the latest one, so the order of these calls is the order on
  // screen.
  m_ShutterOpenAnim = std::make_unique<TAnimationPath>(false);
  m_ShutterOpenAnim->AddPathNode(m_ColoredWindowFadeInAnim);
  m_ShutterOpenAnim->AddPathNode(m_ColoredWindowGlowFadeInAnim);
  m_ShutterOpenAnim->AddAnimationToLastNode(m_ColoredWindowRightRimGlowFadeInAnim);
  // The turn shares its step with a delay of 500, although the turn itself is given 5500.
  m_ShutterOpenAnim->AddPathNode(new TDelayAnim(false, 500.0f));
  m_ShutterOpenAnim->AddAnimationToLastNode(m_ColoredWindowRotationAnim);
  m_ShutterOpenAnim->AddPathNode(m_ColoredWindowRightRimGlowFadeOutAnim);
  m_ShutterOpenAnim->AddAnimationToLastNode(m_LeftBirdRetractAnim);
  m_ShutterOpenAnim->AddAnimationToLastNode(m_RightBirdRetractAnim);
  m_ShutterOpenAnim->AddAnimationToLastNode(m_LeftShutterAnim);
  m_ShutterOpenAnim->AddAnimationToLastNode(m_RightShutterAnim);

  // Started on entry together with the hover sound, which OnBirdDelayStop ends.
  m_birdDelay = std::make_unique<TDelayAnim>(false, 1150.0f, [this] { OnBirdDelayStop(); });
}

TWindmillCityGardenerLevel::~TWindmillCityGardenerLevel() {
  // A running bird delay would play its sounds as it is freed.
  m_birdDelay->ClearOnStopAnimationListeners(true);
  m_birdDelay.reset();
  // The path's animations point at the level's nodes, so it is freed here, before the base class
  // lets those nodes go.
  m_ShutterOpenAnim.reset();
}

// Shows the finished opening at once, without animation. With the window still shut nothing is
// touched here and the constructor's state stands.
void TWindmillCityGardenerLevel::ApplySaveState() {
  if (m_SaveState->m_WindowOpened) {
    for (TBaseSceneNode* node : {static_cast<TBaseSceneNode*>(m_GreyWindowHotspot), m_ColoredWindowRoot,
                                 static_cast<TBaseSceneNode*>(m_ColoredWindowRightRimGlow),
                                 static_cast<TBaseSceneNode*>(m_LeftBird), static_cast<TBaseSceneNode*>(m_RightBird),
                                 static_cast<TBaseSceneNode*>(m_LeftShutter),
                                 static_cast<TBaseSceneNode*>(m_RightShutter)})
      node->Transform()->SetVisible(false);
    m_SunDoorPiece0->Transform()->SetVisible(true);
    m_ConstellationHotSpot->Transform()->SetVisible(true);
  }
  // Has to follow the block above, which shows the piece whenever the window is open. With both
  // flags set it is shown first and then hidden here.
  if (m_SaveState->m_SunDoorPieceTaken) m_SunDoorPiece0->Transform()->SetVisible(false);
  m_Gardener->ApplySaveState(*m_SaveState);
}

void TWindmillCityGardenerLevel::OnScreenEnter() {
  TBaseLevelSceneGraph::OnScreenEnter();
  SetTaskStepComplete("TASK_FIND_GARDENER", "OPEN_WINDOW_VIGNETTE");
  // Animations are stopped before the record is applied, so that a leftover zoom or shutter slide
  // cannot move nodes away from the restored state.
  StopAllAnimations();
  ApplySaveState();
  // Runs once per record, because the flag set inside closes this branch for later visits. It
  // comes after ApplySaveState so that the window is still shut on screen when the bird flies in.
  if (!m_SaveState->m_WindowOpened && GetGlobalFriendlyValue("gHummingBirdPlaced") == 1.0f) {
    m_birdDelay->StartAnimation();
    PlaySoundEvent("SFX_BirdHover");
    // Set before the bird arrives: a player who leaves now finds the window open.
    m_SaveState->m_WindowOpened = true;
    SetItemPath("HummingBird", "FlyIn");
    SetGlobalFriendlyValue("gGardenerWindowOpen", 1.0f);
  }
  // Chosen afresh on each entry, so finishing the sundial changes the sound on the next visit.
  PlaySoundEvent(IsSundialComplete() ? "ENV_Day" : "ENV_Night");
}

void TWindmillCityGardenerLevel::OnScreenExit() {
  TBaseLevelSceneGraph::OnScreenExit();
  // Exit does not remember which of the two was started, so both are stopped.
  StopSoundEvent("ENV_Night");
  StopSoundEvent("ENV_Day");
  StopAllAnimations();
}

// Covers the shutter path and the gardener's zoom. His fade-in and the bird delay are not stopped
// here.
void TWindmillCityGardenerLevel::StopAllAnimations() {
  m_ShutterOpenAnim->StopAllAnimation();
  m_Gardener->m_ScaleAnim->StopAnimation();
}

// Called when m_birdDelay stops, which is why the destructor clears the listeners before freeing
// it.
void TWindmillCityGardenerLevel::OnBirdDelayStop() {
  PlaySoundEvent("SFX_PuzzleComplete");
  StopSoundEvent("SFX_BirdHover");
}

void TWindmillCityGardenerLevel::ExecuteFunction(const std::string& functionName,
                                                 const std::vector<std::string>& params, std::string& result) {
  result.clear();
  // The name is compared in upper case, so scripts may spell it in any case. Other names go to the
  // base class with an already emptied result.
  if (UpperCaseAscii(functionName) != "ONHUMMINGBIRDFLOWNIN") {
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
    return;
  }
  OnHummingBirdFlownIn();
}

// Plays the opening that ApplySaveState skips to. It does not write the record, since
// OnScreenEnter set m_WindowOpened when it sent the bird in.
void TWindmillCityGardenerLevel::OnHummingBirdFlownIn() {
  m_GreyWindowHotspot->Transform()->SetVisible(false);
  // The root must be visible before the path starts, because the path changes the alpha of its
  // children and not its visibility.
  m_ColoredWindowRoot->Transform()->SetVisible(true);
  m_ColoredWindowRightRimGlow->Transform()->SetVisible(true);
  m_HummingBirdEmitter->StartParticleEmitterGroup(-1);
  m_ShutterOpenAnim->StartAnimation();
  m_Gardener->ZoomIn();
  m_SunDoorPiece0->Transform()->SetVisible(true);
  m_ConstellationHotSpot->Transform()->SetVisible(true);
}

// The cursor is read before DropHeldItem empties it. An empty hand gets the same tip as a wrong
// item.
void TWindmillCityGardenerLevel::OnGreyWindowPressed() {
  ShowTip(GetItemNameOnCursor() == "TOOL_SWHummingBird" ? "TIP_Gardener_Window_CantUseBird"
                                                  : "TIP_Gardener_Window_Need_Color");
  DropHeldItem();
}

void TWindmillCityGardenerLevel::OnConstellationPressed() { ShowTip("TIP_Gardener_Constellation"); }

// Records the taking so that ApplySaveState keeps the piece hidden on later visits. The inventory
// is not touched here.
void TWindmillCityGardenerLevel::OnSunDoorPiecePressed() {
  m_SaveState->m_SunDoorPieceTaken = true;
  SetTaskStepComplete("TASK_THREEDISCS_WINDMILL", "PICK_UP_SMALL_DISC");
}

// Clicks on other dialogs are ignored. The discs are handed over here, once the offer is clicked,
// and the flag then moves the gardener on to his thanks.
void TWindmillCityGardenerLevel::OnDialogClicked(const std::string& dialogLabel) {
  if (dialogLabel != "DIALOG_GARDENER_GIVEDISCS") return;
  m_Gardener->AddDiscs();
  m_SaveState->m_DiscPiecesGiven = true;
  SetGlobalFriendlyValue("G_GardenerDone", 1.0f);
}
