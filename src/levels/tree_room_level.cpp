/*
 * Builds the tree room's theatre and keeps it in step with its save record and the game's global
 * values. The constructor creates the nodes and their animations, then applies the record, all
 * with m_Restoring set, so that checks change node state without starting effects; the first
 * Update makes up for that in RunRestoredEffects. Later the Check methods compare the record with
 * the room and drive curtain, rope, tree and weather. OnScreenEnter and OnScreenExit add and
 * remove what lasts only while the room is shown, such as glints and sound loops.
 */
#include "levels/tree_room_level.h"

#include "core/game_engine.h"
#include "levels/level_factory.h"
#include "levels/tree_room_actors.h"
#include "levels/tree_room_backdrops.h"
#include "levels/tree_room_common.h"
#include "levels/tree_room_controls.h"
#include "levels/tree_room_decals.h"
#include "levels/tree_room_felt.h"
#include "levels/tree_room_tree_books.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"
#include "script/api/game_flow_api.h"
#include "script/api/item_state_api.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "script/api/sound_music_api.h"
#include "services/sound_manager.h"
#include "services/glints.h"

using tree_room::Image;

namespace {

const std::string kArt = "data\\Art\\Chapter2\\Tree_Room\\";

// Null while no engine is published; both callers then leave the glints out.
TGlintManager* Glints() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->GlintManager() : nullptr;
}

struct TBookGlint {
  const char* answer;
  const char* glint;
};
// In the order spring, summer, autumn, winter, because OnScreenEnter uses one index for this
// table, the book names and the spots. The answer is the same name CheckBooks asks for.
const TBookGlint kBookGlints[4] = {{"CRSpringBook", "GLINT_CRSpringBook"},
                                   {"CRSummerBook", "GLINT_CRSummerBook"},
                                   {"CRFallBook", "GLINT_CRFallBook"},
                                   {"CRWinterBook", "GLINT_CRWinterBook"}};

// Switched on together, once, when OnScreenEnter finds G_BoatAtTwee at 1 and m_BoatArrived still
// unset.
const char* const kBoatItems[] = {"boat", "Boat_tieUp", "Boat_WaterRipples", "AMB_Squirrel", "AMB_Rabbit",
                                  "AMB_StreamTweeRoom"};

}  // namespace

// Without a record the level works on a private one it owns; that one has to be initialised first,
// because m_saveState may point to it. m_Restoring must be set before CreateObjects, since the
// felt pieces already place themselves from the record there.
TLTreeRoomVignette::TLTreeRoomVignette(TLTreeRoomSaveState* record)
    : TBaseLevelSceneGraph("TWEE", ELTreeRoom),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TLTreeRoomVignette")),
      m_saveState(record != nullptr ? record : m_PrivateSaveState.get()) {
  m_root = new TBaseSceneNode();
  m_InitialCheck = true;
  m_background = new TSceneNode("bg", kArt + "BKG.png", false, true);
  AddNode(0, m_background, 1);
  AddNode(0, m_root, 1);
  m_FeltPieceHeld.clear();
  m_Restoring = true;
  CreateObjects();
  CreateAnimations();
  ApplySaveState();
  m_Restoring = false;
}

TLTreeRoomVignette::~TLTreeRoomVignette() {
  // Running animations are stopped as they are freed; their listeners must not reach the
  // game from here, so every node lets go of its own quietly while the tree stands.
  m_Leaving = true;
  tree_room::QuietFree(m_PowerupRootFadeIn);
  for (TBackdrop* backdrop : {m_SpringBackdrop, m_SummerBackdrop, m_WinterBackDrop, m_AutumnBackDrop})
    if (backdrop != nullptr) backdrop->ReleaseAnimations();
  for (TDecal* decal : {m_SpringDecal, m_SummerDecal, m_AutumnDecal, m_WinterDecal})
    if (decal != nullptr) decal->ReleaseAnimations();
  if (m_Thermometer != nullptr) m_Thermometer->ReleaseAnimations();
  if (m_FoodDial != nullptr) m_FoodDial->ReleaseAnimations();
  if (m_Curtain != nullptr) m_Curtain->ReleaseAnimations();
  if (m_Rope != nullptr) m_Rope->ReleaseAnimations();
  if (m_WeeTree != nullptr) m_WeeTree->ReleaseAnimations();
  for (TBookSpot* spot : {m_SpringBook, m_SummerBook, m_AutumnBook, m_WinterBook})
    if (spot != nullptr) spot->ReleaseAnimations();
}

void TLTreeRoomVignette::AddLevelNode(TBaseSceneNode* node, int32_t zOrder) { AddNode(zOrder, node, 1); }

// ---------------------------------------------------------------------------------------
// Construction

void TLTreeRoomVignette::CreateObjects() {
  m_DarkLayer = Image("DarkLayer", "data\\ART\\Chapter2\\Tree_Room\\Darkness_25.png", TVec3(0, 0, 0), nullptr);
  m_DarkLayer->Transform()->m_Scale = TVec3(4, 4, 1);
  AddLevelNode(m_DarkLayer, 100);

  m_Exit = new TBaseSceneNode(TVec3(0, 0, 0), nullptr);
  m_Exit->AddBoundingVolume(new TBoundingBox(TVec3(0, 650, 0), TVec3(1024, 768, 0), "Exit"), 0);
  m_Exit->m_IsExecutingMouseEvents = true;
  m_Exit->m_CursorID = 12;
  m_Exit->SetOnMouseLeftButtonPressCallBackFunction([this] { OnExitPress(); });
  AddLevelNode(m_Exit, 200);

  m_River = Image("River", kArt + "water_flow.png", TVec3(56, 609, 0), nullptr);
  m_River->Transform()->SetVisible(false);
  m_River->m_StencilRenderType = 2;
  m_RiverLightAdd = Image("RiverLightAdd", kArt + "water_glowwater_add.png", TVec3(-16, 609, 0), m_River);
  m_RiverLightAdd->Transform()->m_Alpha = -1.0f;
  m_RiverLightAdd->Transform()->SetVisible(false);
  m_RiverLightAdd->m_StencilRenderType = 2;
  const float riverW = static_cast<float>(m_River->GetCurrentVisualWidth());
  const float riverH = static_cast<float>(m_River->GetCurrentVisualHeight());
  m_RiverStencil = new TStencilSceneNode(tree_room::kStencilMask, m_River);
  if (TBaseSceneNode* mask = m_RiverStencil->MaskSceneNode()) {
    // Flat along the river's lower edge; OnScreenEnter later moves it up and gives it height when
    // the dam is broken.
    mask->Transform()->m_Position = TVec3(56, 609 + riverH, 0);
    mask->Transform()->m_Scale = TVec3(riverW / 2.0f, 0, 1);  // fully masked: the river is dry
  }
  AddLevelNode(m_RiverStencil, 2);

  m_WaterGlowAdd = Image("WaterGlowAdd", kArt + "water_glow1add_50.png", TVec3(0, 0, 0), nullptr);
  m_WaterGlowAdd->Transform()->m_Scale = TVec3(2, 2, 1);
  m_WaterGlowAdd->Transform()->m_Alpha = -1.0f;
  m_WaterGlowAdd->Transform()->SetVisible(false);
  AddLevelNode(m_WaterGlowAdd, 199);

  // Each season passes the successor that exists so far; the ring is closed below.
  m_SpringBackdrop = new TSpringBackdrop(this);
  m_SummerBackdrop = new TSummerBackdrop(this);
  m_WinterBackDrop = new TWinterBackdrop(this);
  m_AutumnBackDrop = new TAutumnBackdrop(this);
  for (TBackdrop* backdrop : {m_SpringBackdrop, m_SummerBackdrop, m_WinterBackDrop, m_AutumnBackDrop})
    AddLevelNode(backdrop, 5);
  // The order is spring, summer, autumn, winter and round again, unlike the creation order above.
  // The links can be closed only here, when all four exist.
  m_SpringBackdrop->m_NextBackdrop = m_SummerBackdrop;
  m_SummerBackdrop->m_NextBackdrop = m_AutumnBackDrop;
  m_AutumnBackDrop->m_NextBackdrop = m_WinterBackDrop;
  m_WinterBackDrop->m_NextBackdrop = m_SpringBackdrop;

  m_Rabbit = new TRabbit(this);
  AddLevelNode(m_Rabbit, 6);
  m_Squirrel = new TSquirrel(this);
  AddLevelNode(m_Squirrel, 6);

  m_WeeTree = new TTwee(this);  // added over the controls below

  m_SnowEmitter = new TBaseSceneNode(TVec3(430, 145, 0), nullptr);
  // CheckParticles starts and pauses the emitters by the names given here, so the two places must
  // agree.
  m_SnowEmitter->AddParticleEmitter("SnowfallTree", "TweeSnowEmitter", nullptr, true, false, false);
  m_RainEmitter = new TBaseSceneNode(TVec3(430, 145, 0), nullptr);
  m_RainEmitter->AddParticleEmitter("RainfallTree", "TweeRainEmitter", nullptr, true, false, false);

  // Reads the record's flags while it is built, so m_saveState must already be set.
  m_FeltBoard = new TUpperFeltArea(this);
  AddLevelNode(m_FeltBoard, 7);

  for (TBackdrop* backdrop : {m_SpringBackdrop, m_SummerBackdrop, m_AutumnBackDrop, m_WinterBackDrop})
    AddLevelNode(backdrop->m_Roll, 8);

  // A bare hit area without a picture, 40 by 273 units and turned by -13.5; a press on it only
  // shows a tip.
  m_TipThermoMeter = new TBaseSceneNode(TVec3(28, 61, 0), nullptr);
  m_TipThermoMeter->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(40, 273, 0), "TipThermoMeter"), 0);
  m_TipThermoMeter->Transform()->SetRotation(-13.5f);
  m_TipThermoMeter->m_IsExecutingMouseEvents = true;
  m_TipThermoMeter->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTipThermoMeterPress(); });
  AddLevelNode(m_TipThermoMeter, 8);

  m_Thermometer = new TThermometer(this);
  AddLevelNode(m_Thermometer, 9);

  m_TipVeggieDial = new TBaseSceneNode(TVec3(785, 323, 0), nullptr);
  m_TipVeggieDial->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 45, "TipVeggieDial"), 0);
  m_TipVeggieDial->m_IsExecutingMouseEvents = true;
  m_TipVeggieDial->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTipVeggieDialPress(); });
  AddLevelNode(m_TipVeggieDial, 8);

  m_FoodDial = new TFoodDial(this);
  AddLevelNode(m_FoodDial, 9);

  m_Curtain = new TTRCurtain(this);
  AddLevelNode(m_Curtain, 10);

  AddLevelNode(m_WeeTree, 11);

  m_PowerupRoot = Image("PowerupRoot", "data\\ART\\Chapter2\\Tree_Room\\powerup_root.png", TVec3(242, 421, 0), nullptr);
  m_PowerupRoot->Transform()->m_Alpha = 0;
  // Its end is passed on to OnPowerupFadeIn, which starts the tree's first fade-in, so the root
  // appears before the tree.
  m_PowerupRootFadeIn = std::make_unique<TAlphaAnim>(m_PowerupRoot, 0, 1, 1.0f, true);
  m_PowerupRootFadeIn->AddOnStopAnimationListener([this] { OnPowerupFadeIn(); });
  AddLevelNode(m_PowerupRoot, 12);

  AddLevelNode(m_SnowEmitter, 13);
  AddLevelNode(m_RainEmitter, 13);

  m_BoxShadow = Image("BoxShadow", "DATA\\ART\\Chapter2\\Tree_Room\\Box_shadow.png", TVec3(166, 114, 0), nullptr);
  AddLevelNode(m_BoxShadow, 14);
  m_BoxTopMask = Image("BoxTopMask", kArt + "MASK_box.png", TVec3(135, 31, 0), nullptr);
  AddLevelNode(m_BoxTopMask, 16);

  m_Rope = new TTRRope(this);
  AddLevelNode(m_Rope, 17);

  // The fifth argument is the name CheckBooks expects in that spot's record field; note that the
  // autumn book is called "CRFallBook".
  m_SpringBook = new TBookSpot("1_Spring", "1_Summer", "1_Autumn", "1_Winter", "CRSpringBook", this, 310, 464);
  m_SummerBook = new TBookSpot("2_Spring", "2_Summer", "2_Autumn", "2_Winter", "CRSummerBook", this, 411, 466);
  m_AutumnBook = new TBookSpot("3_Spring", "3_Summer", "3_Autumn", "3_Winter", "CRFallBook", this, 525, 467);
  m_WinterBook = new TBookSpot("4_Spring", "4_Summer", "4_Autumn", "4_Winter", "CRWinterBook", this, 591, 465);
  for (TBookSpot* spot : {m_SpringBook, m_SummerBook, m_AutumnBook, m_WinterBook}) AddLevelNode(spot, 18);

  m_SpringDecal = new TDecal(this, "Spring", "spine_flower_add", "flower_symbol", TVec3(409, 437, 0));
  m_SummerDecal = new TDecal(this, "Summer", "spine_butterfly_add", "butterfly_symbol", TVec3(437, 434, 0));
  // The symbols call this season "Fall", while the record and BackdropOf use "Autumn"; BackdropOf
  // returns null for "Fall", so the two must not be mixed.
  m_AutumnDecal = new TDecal(this, "Fall", "spine_leaf_add", "leaf_symbol", TVec3(480, 437, 0));
  m_WinterDecal = new TDecal(this, "Winter", "spine_snowflake_add", "snowflake_symbol", TVec3(515, 440, 0));
  for (TDecal* decal : {m_SpringDecal, m_SummerDecal, m_AutumnDecal, m_WinterDecal}) AddLevelNode(decal, 19);

  m_KeySketch = Image("KeySketch", "DATA\\ART\\Chapter2\\Tree_Room\\keysketch.png", TVec3(440, 380, 0), nullptr);
  m_KeySketch->Transform()->SetVisible(!m_saveState->m_KeySketchDone);
  tree_room::AddFrameHitBox(m_KeySketch);
  m_KeySketch->m_IsExecutingMouseEvents = true;
  m_KeySketch->m_CursorID = 6;
  m_KeySketch->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnSketchClick(); });
  // Half the picture's size, so the sparkle sits in its middle.
  const TVec3 sparkle(static_cast<float>(m_KeySketch->GetCurrentVisualWidth()) / 2.0f,
                      static_cast<float>(m_KeySketch->GetCurrentVisualHeight()) / 2.0f, 0);
  m_KeySketch->AddParticleEmitter("VignetteSparkle", "KeySketchVignetteEmitter", &sparkle, true, false, true);
  AddLevelNode(m_KeySketch, 20);

  // Above 206, so WeatherFor answers Snow until another temperature is set.
  m_Thermometer->m_Temperature = 268.0f;
}

// Node state only: this runs on the loading thread.
void TLTreeRoomVignette::ApplySaveState() {
  // Everything is set directly in its final pose; timed effects and particles wait for
  // RunRestoredEffects on the first frame.
  TLTreeRoomSaveState& r = *m_saveState;
  if (r.m_CurtainUp) {
    m_Curtain->HideForGood();
    m_Rope->PlaceAppeared();
  }
  if (r.m_SpringDecalTaken) m_SpringDecal->Transform()->SetVisible(false);
  if (r.m_SummerDecalTaken) m_SummerDecal->Transform()->SetVisible(false);
  if (r.m_AutumnDecalTaken) m_AutumnDecal->Transform()->SetVisible(false);
  if (r.m_WinterDecalTaken) m_WinterDecal->Transform()->SetVisible(false);

  // An unknown name only costs a warning here. BackdropOf then returns null as well, and
  // CheckLines and CheckSeasons do nothing.
  if (r.m_CurrentBackdrop == "Spring")
    m_SpringBackdrop->ShowUnfurled();
  else if (r.m_CurrentBackdrop == "Summer")
    m_SummerBackdrop->ShowUnfurled();
  else if (r.m_CurrentBackdrop == "Winter")
    m_WinterBackDrop->ShowUnfurled();
  else if (r.m_CurrentBackdrop == "Autumn")
    m_AutumnBackDrop->ShowUnfurled();
  else
    LogWarning("TLTreeRoomVignette: no backdrop named \"" + r.m_CurrentBackdrop + "\"; none is unfurled");

  // The casts hold because CreateObjects fills these fields with exactly these classes. The rabbit
  // belongs to the spring cloth, the squirrel to the autumn one.
  if (r.m_RabbitStuck) static_cast<TSpringBackdrop*>(m_SpringBackdrop)->m_Rabbit->Transform()->SetVisible(true);
  if (r.m_SquirrelStuck) static_cast<TAutumnBackdrop*>(m_AutumnBackDrop)->m_Squirrel->Transform()->SetVisible(true);

  TBookSpot* spots[4] = {m_SpringBook, m_SummerBook, m_AutumnBook, m_WinterBook};
  for (TBookSpot* spot : spots)
    if (spot != nullptr) spot->ApplySaveState();
  // Copied before the loop, so that each spot gets the stored name whatever SetBook does to the
  // record.
  const std::string books[4] = {r.m_SpringBookSpot, r.m_SummerBookSpot, r.m_AutumnBookSpot, r.m_WinterBookSpot};
  for (int i = 0; i < 4; ++i)
    if (spots[i] != nullptr) spots[i]->SetBook(books[i]);
  // Needs all four books set. With m_Restoring still on it opens the theatre without animation.
  // HideForGood and PlaceAppeared can then run a second time after the m_CurtainUp branch above,
  // so both must bear a repeated call.
  CheckBooks();

  m_Thermometer->m_TempIndicator->Transform()->m_Position = TVec3(r.m_ThermostatX, r.m_ThermostatY, 0);
  m_FoodDial->ApplySaveState();
  m_Thermometer->RestoreFromIndicator();
}

// Runs once, after the first frame's update, and makes up for the checks held back while
// restoring. CheckParticles relies on m_CurtainUp, which ApplySaveState has settled by then.
void TLTreeRoomVignette::RunRestoredEffects() {
  m_Thermometer->StartBandEmitter();
  CheckSeasons();
  CheckParticles();
  CheckLines();
  const TLTreeRoomSaveState& r = *m_saveState;
  struct TReleased {
    bool visible, taken;
    TDecal* decal;
  };
  // A symbol that was released but not caught is released again and repeats its flight; a caught
  // one was hidden by ApplySaveState and is left alone.
  for (const TReleased& d : {TReleased{r.m_SpringDecalVisible, r.m_SpringDecalTaken, m_SpringDecal},
                             TReleased{r.m_SummerDecalVisible, r.m_SummerDecalTaken, m_SummerDecal},
                             TReleased{r.m_AutumnDecalVisible, r.m_AutumnDecalTaken, m_AutumnDecal},
                             TReleased{r.m_WinterDecalVisible, r.m_WinterDecalTaken, m_WinterDecal}})
    if (d.visible && !d.taken && d.decal != nullptr) d.decal->Activate();
}

// ---------------------------------------------------------------------------------------
// Hooks

void TLTreeRoomVignette::OnScreenEnter() {
  TLTreeRoomSaveState& r = *m_saveState;
  if (GetGlobalFriendlyValue("G_CRAtticCompleted") == 1.0f) {
    m_DarkLayer->Transform()->m_Alpha = 0;
    m_DarkLayer->Transform()->SetVisible(false);
  }
  const std::string books[4] = {r.m_SpringBookSpot, r.m_SummerBookSpot, r.m_AutumnBookSpot, r.m_WinterBookSpot};
  TBookSpot* spots[4] = {m_SpringBook, m_SummerBook, m_AutumnBook, m_WinterBook};
  if (TGlintManager* glints = Glints()) {
    for (int i = 0; i < 4; ++i) {
      // Only spots without their right book get a glint, at the middle of the picture: a spot at
      // (310, 464) with a picture 60 by 90 gives (340, 509).
      if (books[i] == kBookGlints[i].answer || spots[i] == nullptr) continue;
      const TVec3& at = spots[i]->Transform()->Position();
      const float x = at.m_X + static_cast<float>(spots[i]->GetCurrentVisualWidth()) / 2.0f;
      const float y = at.m_Y + static_cast<float>(spots[i]->GetCurrentVisualHeight()) / 2.0f;
      if (glints->FindGlint(kBookGlints[i].glint, kBookGlints[i].glint) != nullptr) continue;
      glints->AddPositionGlint(kBookGlints[i].glint, kBookGlints[i].glint, x, y, true);
      glints->SetGlintActive(kBookGlints[i].glint, kBookGlints[i].glint, true);
    }
  }
  if (GetGlobalFriendlyValue("G_DamBroken") == 1.0f) {
    // m_BoatArrived makes this a single event: later entries find it set and leave the items as
    // they are.
    if (GetGlobalFriendlyValue("G_BoatAtTwee") == 1.0f && !r.m_BoatArrived) {
      r.m_BoatArrived = true;
      for (const char* item : kBoatItems) SetItemActiveVisible(item, true);
    }
    if (TBaseSceneNode* mask = m_RiverStencil->MaskSceneNode()) {
      // Opens the mask over the whole river. With a height of 100 the scale becomes 50 and the y
      // goes from 709 to 609 + 100 - 2 * 50 = 609, the river's top edge.
      const float h = static_cast<float>(m_River->GetCurrentVisualHeight());
      mask->Transform()->m_Scale.m_Y = h / 2.0f;
      mask->Transform()->m_Position.m_Y = m_River->Transform()->Position().m_Y + h - 2.0f * (h / 2.0f);
    }
    r.m_TreeGrown = true;
    m_River->Transform()->SetVisible(true);
    m_RiverLightAdd->Transform()->SetVisible(true);
    m_WaterGlowAdd->Transform()->SetVisible(true);
    SetItemActiveVisible("EMITTER_Motes", true);
    SetItemPath("EMITTER_Motes", "On");
  }
  // Done on each entry whatever the dam's state, so the root's alpha of 0 from CreateObjects lasts
  // only until the room is first shown.
  if (m_WeeTree != nullptr) m_WeeTree->m_Tree->Transform()->m_Alpha = 1.0f;
  m_PowerupRoot->Transform()->m_Alpha = 1.0f;
  if (r.m_CurtainUp) SelectEnvironmentLoop(r.m_CurrentBackdrop);
  // The season is done but its symbol not yet caught, so the floating sound has to start again
  // after OnScreenExit stopped it.
  if (r.m_SummerDone && !r.m_SummerDecalTaken) PlaySoundEvent("SFX_FloatSummer");
  if (r.m_WinterDone && !r.m_WinterDecalTaken) PlaySoundEvent("SFX_FloatWinter");
  if (r.m_AutumnDone && !r.m_AutumnDecalTaken) PlaySoundEvent("SFX_FloatFall");
  if (r.m_SpringDone && !r.m_SpringDecalTaken) PlaySoundEvent("SFX_FloatSpring");
}

void TLTreeRoomVignette::OnScreenExit() {
  // An empty season matches no loop, so all four are stopped.
  SelectEnvironmentLoop("");
  for (const char* sound : {"SFX_FloatFall", "SFX_FloatSpring", "SFX_FloatSummer", "SFX_FloatWinter"})
    StopSoundEvent(sound);
  // All four are removed; the next entry adds glints anew for the books still misplaced then.
  if (TGlintManager* glints = Glints())
    for (const TBookGlint& g : kBookGlints) glints->RemoveGlint(g.glint, g.glint);
}

void TLTreeRoomVignette::Update(TMatrixStack& matrixStack, float dt) {
  // Read each frame, so the sketch disappears on the first frame after the value turns 1; the
  // record keeps it hidden in later builds.
  if (GetGlobalFriendlyValue("KeySketchDone") == 1.0f) {
    m_saveState->m_KeySketchDone = true;
    m_KeySketch->Transform()->SetVisible(false);
  }
  // The first frame's checks follow the layers' update, so that the felt pieces' and
  // cloths' hit boxes stand where the pieces are when the season tests compare them.
  const bool initialCheck = m_InitialCheck;
  // Cleared before the checks, so they run on one frame only.
  m_InitialCheck = false;
  TBaseLevelSceneGraph::Update(matrixStack, dt);
  if (initialCheck) RunRestoredEffects();
}

void TLTreeRoomVignette::ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                                         std::string& result) {
  result.clear();
  // Names are matched in upper case, so scripts may write them in any case; unknown ones go on to
  // the base class in their own spelling.
  const std::string name = UpperCaseAscii(functionName);
  if (name == "ONRABBITDONE")
    m_Rabbit->OnGetEnd();
  else if (name == "CHECKRABBIT")
    m_Rabbit->CheckRabbit();
  else if (name == "CHECKSQUIRREL")
    m_Squirrel->CheckSquirrel();
  else if (name == "ONSQUIRRELDONE")
    m_Squirrel->OnGetEnd();
  else if (name == "ENABLEROPEANDDIAL")
    EnableRopeAndDial();
  else
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
}

// ---------------------------------------------------------------------------------------
// Checks

TBackdrop* TLTreeRoomVignette::SpringBackdrop() const { return m_SpringBackdrop; }
TBackdrop* TLTreeRoomVignette::SummerBackdrop() const { return m_SummerBackdrop; }
TBackdrop* TLTreeRoomVignette::WinterBackdrop() const { return m_WinterBackDrop; }
TBackdrop* TLTreeRoomVignette::AutumnBackdrop() const { return m_AutumnBackDrop; }

// Exact, case-sensitive match. Null for an empty or unknown name, so callers must test the result.
TBackdrop* TLTreeRoomVignette::BackdropOf(const std::string& season) const {
  if (season == "Spring") return m_SpringBackdrop;
  if (season == "Summer") return m_SummerBackdrop;
  if (season == "Autumn") return m_AutumnBackDrop;
  if (season == "Winter") return m_WinterBackDrop;
  return nullptr;
}

// The theatre opens only when all four books are right; one wrong or empty spot ends the check
// without a change. Opening means coloured cloths and m_CurtainUp, and LetGo in the felt board
// accepts no piece on a cloth before both hold.
void TLTreeRoomVignette::CheckBooks() {
  TLTreeRoomSaveState& r = *m_saveState;
  if (r.m_SpringBookSpot != "CRSpringBook" || r.m_SummerBookSpot != "CRSummerBook" ||
      r.m_AutumnBookSpot != "CRFallBook" || r.m_WinterBookSpot != "CRWinterBook")
    return;
  if (m_Restoring) {
    // Built from a record with every book in place: the theatre stands open already.
    for (TBackdrop* backdrop : {m_SpringBackdrop, m_SummerBackdrop, m_AutumnBackDrop, m_WinterBackDrop})
      backdrop->SetColor();
    r.m_CurtainUp = true;
    m_Curtain->HideForGood();
    m_Rope->PlaceAppeared();
    return;
  }
  // The live case: the curtain rolls and the rope appears by animation, while the record is set at
  // once, so a theatre left midway is restored as open.
  SelectEnvironmentLoop(r.m_CurrentBackdrop);
  m_Curtain->RollUp();
  for (TBackdrop* backdrop : {m_SpringBackdrop, m_SummerBackdrop, m_AutumnBackDrop, m_WinterBackDrop})
    backdrop->SetColor();
  r.m_CurtainUp = true;
  m_Rope->m_Appear->StartAnimation();
}

void TLTreeRoomVignette::CheckLines() {
  if (TBackdrop* backdrop = BackdropOf(m_saveState->m_CurrentBackdrop)) backdrop->CheckLines();
}

void TLTreeRoomVignette::CheckSeasons() {
  const std::string& current = m_saveState->m_CurrentBackdrop;
  TBackdrop* backdrop = BackdropOf(current);
  // Past this line current is one of the four names, so the final else below can only be Winter.
  if (backdrop == nullptr || !backdrop->IsCompleted() || m_WeeTree == nullptr) return;
  if (current == "Spring")
    m_WeeTree->SetSpring();
  else if (current == "Summer")
    m_WeeTree->SetSummer();
  else if (current == "Autumn")
    m_WeeTree->SetAutumn();
  else
    m_WeeTree->SetWinter();
}

// The limits are strict and the figure rises towards snow: 206.5 gives Snow, 206 and 103 give
// Rain, 102 and less give None.
TTreeWeather TLTreeRoomVignette::WeatherFor(float temperature) {
  if (temperature > 206.0f) return TTreeWeather::Snow;
  if (temperature > 102.0f) return TTreeWeather::Rain;
  return TTreeWeather::None;
}

void TLTreeRoomVignette::CheckParticles() {
  if (!m_saveState->m_CurtainUp) return;
  TParticleEngine* particles = tree_room::Particles();
  if (particles == nullptr) return;
  // Each emitter is either started or paused, so at most one is left running. At 150 rain starts
  // and snow is paused; at 50 both are paused.
  const TTreeWeather weather = WeatherFor(m_Thermometer->m_Temperature);
  if (weather == TTreeWeather::Snow)
    particles->StartEmitter("TweeSnowEmitter");
  else
    particles->PauseEmitter("TweeSnowEmitter");
  if (weather == TTreeWeather::Rain)
    particles->StartEmitter("TweeRainEmitter");
  else
    particles->PauseEmitter("TweeRainEmitter");
}

// An unknown or empty season leaves playing null, which stops every loop and starts none.
// Otherwise the other three are stopped before the chosen one is played; the chosen one itself is
// not stopped first.
void TLTreeRoomVignette::SelectEnvironmentLoop(const std::string& season) {
  struct TLoop {
    const char* season;
    const char* sound;
  };
  static const TLoop kLoops[4] = {
      {"Autumn", "ENV_Fall"}, {"Winter", "ENV_Winter"}, {"Spring", "ENV_Spring"}, {"Summer", "ENV_Summer"}};
  const char* playing = nullptr;
  for (const TLoop& loop : kLoops)
    if (season == loop.season) playing = loop.sound;
  for (const char* sound : {"ENV_Fall", "ENV_Winter", "ENV_Summer", "ENV_Spring"})
    if (playing == nullptr || std::string(sound) != playing) StopSoundEvent(sound);
  if (playing != nullptr) PlaySoundEvent(playing);
}

void TLTreeRoomVignette::DisableRopeAndDial() {
  // Lets go of the arrow first: with its mouse events off it could no longer receive the release
  // that ends a drag.
  m_FoodDial->OnArrowRelease();
  m_FoodDial->m_Arrow->m_IsExecutingMouseEvents = false;
  m_Rope->m_IsExecutingMouseEvents = false;
}

// Undoes DisableRopeAndDial; scripts reach it through ExecuteFunction.
void TLTreeRoomVignette::EnableRopeAndDial() {
  m_FoodDial->m_Arrow->m_IsExecutingMouseEvents = true;
  m_Rope->m_IsExecutingMouseEvents = true;
}

// ---------------------------------------------------------------------------------------
// Callbacks

void TLTreeRoomVignette::OnExitPress() { GotoScreenSet("data\\ChildrensRoom.level", "LOC_1"); }

// The sketch stays visible here; Update hides it when KeySketchDone reads 1.
void TLTreeRoomVignette::OnSketchClick() { LaunchVignette("LKeySketch", "TreeRoomVignette"); }

void TLTreeRoomVignette::OnTipThermoMeterPress() { ShowTip("tip_thermometer"); }

void TLTreeRoomVignette::OnTipVeggieDialPress() { ShowTip("tip_veggiedial"); }

void TLTreeRoomVignette::OnPowerupFadeIn() {
  // The stop listener may also run while the level is being torn down, and then nothing new may
  // start.
  if (m_Leaving || m_WeeTree == nullptr) return;
  if (m_WeeTree->m_TreeState1FadeIn) m_WeeTree->m_TreeState1FadeIn->StartAnimation();
}
