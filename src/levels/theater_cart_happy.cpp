/*
 * Builds the stage where the player traces a sun in crayon, and turns the scene sunny once the
 * drawing succeeds. The sketch board drives it through two callbacks: a failed try is noted in the
 * save record, and a completed sketch starts the finale, the fades, the drifting clouds and the
 * moving scenery together. When the sunlight's fade ends, its listener starts a pulse that keeps
 * the light shimmering. The record's note of a failed try later decides whether the sketch counts
 * towards the achievement.
 */
#include "levels/theater_cart_happy.h"

#include <string>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/records/theater_cart_records.h"
#include "levels/sketch_board.h"
#include "levels/theater_cart_scenery.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/level_api.h"
#include "script/api/profile_api.h"
#include "services/achievements.h"
#include "services/sound_manager.h"

namespace {

const std::string kArt = "DATA\\ART\\Chapter3\\Theater_Cart\\Scene1_Kingdom_SUN\\";
// The index under which the sun is marked among the sketches that count towards the achievement.
constexpr int32_t kSunSketch = 4;

TVec3 P(float x, float y) { return TVec3(x, y, 0); }

}  // namespace

TTheaterCartHappyLevel::TTheaterCartHappyLevel(TTheaterCartLevel* cartLevel)
    : TTheaterCartStage(cartLevel, "HappyStage") {
  m_EmptyBackground = TheaterCartPicture(m_Root, "EmptyBackground", kArt + "BKG.png", P(0, 0));
  TSceneNode* bkg = m_EmptyBackground;
  BuildGears(bkg, kArt + "BothGears.png", kArt + "GearMASK.png", P(719, 121));

  m_SunRoot = new TBaseSceneNode();
  bkg->AddChild(m_SunRoot, true);
  m_SunRoot->Transform()->m_Alpha = 0.0f;
  // At 2.0 per second a fade between 0 and 1 takes half a second. The last argument sets the
  // direction: true raises the alpha, while false lowers it, as for the castle's shadow.
  m_SunFadeIn = std::make_unique<TAlphaAnim>(m_SunRoot, 0.0f, 1.0f, 2.0f, true);
  m_BkgSun = TheaterCartPicture(m_SunRoot, "BKGSun", kArt + "BkgSUN_50.png", P(0, 0));
  m_BkgSun->Transform()->Scale() = TVec3(2, 2, 1);

  m_ChalkOutline = TheaterCartPicture(bkg, "ChalkOutline", kArt + "chalkLine.png", P(120, 180));

  m_SketchArea = new TSketchBoard(kArt + "traceLine.png", kArt + "brushstroke.png");
  m_SketchArea->SetName("SunDraw");
  // The board stands at the same point as the chalk outline so that the strokes fall on the drawn
  // line; move one and the other must follow.
  m_SketchArea->Transform()->Position() = P(120, 180);
  bkg->AddChild(m_SketchArea, true);
  m_SketchArea->m_toolName = "TOOL_TCCrayon";
  m_SketchArea->m_matchAll = 0.7f;
  m_SketchArea->SetCollisionScale(1.2f, 1.2f);
  m_SketchArea->SetOnSketchCompleteCallback([this] { OnDrawComplete(); });
  m_SketchArea->SetOnSketchResetCallback([this] { OnDrawWrong(); });

  m_Balloons = new TTheaterCartHappyBalloons(this);
  bkg->AddChild(m_Balloons, true);
  m_Trees = new TTheaterCartHappyTrees(this);
  bkg->AddChild(m_Trees, true);

  m_CastleShadow = TheaterCartPicture(bkg, "CastleShadow", kArt + "CastleShadow_50.png", P(125, 126));
  m_CastleShadow->Transform()->Scale() = TVec3(2, 2, 1);
  m_ShadowFadeOut = std::make_unique<TAlphaAnim>(m_CastleShadow, 0.0f, 1.0f, 2.0f, false);

  m_Flags = new TTheaterCartHappyFlags(this);
  bkg->AddChild(m_Flags, true);
  m_Flames = new TTheaterCartHappyFlames(this);
  bkg->AddChild(m_Flames, true);

  m_RimRoot = new TBaseSceneNode();
  bkg->AddChild(m_RimRoot, true);
  m_RimRoot->Transform()->m_Alpha = 0.0f;
  m_RimFadeIn = std::make_unique<TAlphaAnim>(m_RimRoot, 0.0f, 1.0f, 2.0f, true);
  m_RimLight1 = TheaterCartPicture(m_RimRoot, "RimLight1", kArt + "rimLightSUN.png", P(157, 209));

  m_Castle = TheaterCartPicture(bkg, "Castle", kArt + "castle.png", P(0, 220));

  // Additive: its fade runs from 0 down to -1.
  m_RimLight2 = TheaterCartPicture(bkg, "RimLight2", kArt + "rimLightTopSUN_Add.png", P(131, 209));
  m_RimLight2->Transform()->m_Alpha = 0.0f;
  // As the range is -1 to 0 and the direction is down, the light starts at 0, where the picture
  // adds nothing, and is at full strength at -1.
  m_Rim2FadeIn = std::make_unique<TAlphaAnim>(m_RimLight2, -1.0f, 0.0f, 2.0f, false);

  m_Windmills = new TTheaterCartHappyWindmills(this);
  bkg->AddChild(m_Windmills, true);

  // The sunlight over the whole stage carries the rim light's name too.
  m_SunAdd = TheaterCartPicture(bkg, "RimLight2", kArt + "LightSUN_Add_25.png", P(0, 0));
  m_SunAdd->Transform()->Scale() = TVec3(4, 4, 1);
  m_SunAdd->Transform()->m_Alpha = 0.0f;
  m_SunAddFadeIn = std::make_unique<TAlphaAnim>(m_SunAdd, -1.0f, 0.0f, 2.0f, false);
  m_SunAddFadeIn->AddOnStopAnimationListener([this] { OnSunAddFadeIn(); });
  // The pulse moves between -1 and -0.8, so it takes over at the -1 where the fade ends and the
  // light doesn't jump.
  m_SunAddPulse = std::make_unique<TAlphaPulsateAnim>(m_SunAdd, -1.0f, -0.8f, 0.25f, true, false, 0.0f);

  m_Cloud1 = TheaterCartPicture(bkg, "Cloud1", kArt + "Cloud2.png", P(-41, 4));
  // The start point repeats the cloud's own position; if they differed, the cloud would jump when
  // the slide begins. This one drifts 286 units to the left, the second 335 to the right.
  m_Cloud1MoveOff = std::make_unique<TLinePathTimeAnim>(m_Cloud1, P(-41, 4), P(-327, 4), 4000.0f, false, false);
  m_Cloud1MoveOff->SetEaseType(EEaseInAndOut);
  m_Cloud2 = TheaterCartPicture(bkg, "Cloud2", kArt + "Cloud2.png", P(459, 134));
  m_Cloud2MoveOff = std::make_unique<TLinePathTimeAnim>(m_Cloud2, P(459, 134), P(794, 134), 4000.0f, false, false);
  m_Cloud2MoveOff->SetEaseType(EEaseInAndOut);

  // The finish timer takes 3 s and the clouds 4 s, so they are still drifting when it runs out.
  BuildFinishDelay(3000.0f);
  ApplySaveState();
}

TTheaterCartHappyLevel::~TTheaterCartHappyLevel() {
  // The fade's end would start the pulse on its way out.
  m_SunAddFadeIn->ClearOnStopAnimationListeners(true);
  // The pulse can go before the fade because the listener is already cleared; otherwise the fade's
  // end would reach OnSunAddFadeIn, which uses the pulse without a null check.
  m_SunAddPulse.reset();
  m_SunAddFadeIn.reset();
  m_SunFadeIn.reset();
  m_RimFadeIn.reset();
  m_Rim2FadeIn.reset();
  m_ShadowFadeOut.reset();
  m_Cloud1MoveOff.reset();
  m_Cloud2MoveOff.reset();
}

// Called by the sketch board when the drawing is accepted. The animations start together and run
// side by side; the pulse is the exception and waits for the sunlight's fade.
void TTheaterCartHappyLevel::OnDrawComplete() {
  PlaySoundEvent("SFX_1Transition");
  StartFinale();  // hides the exit, starts the finish timer
  m_ShadowFadeOut->StartAnimation();
  m_SunFadeIn->StartAnimation();
  m_RimFadeIn->StartAnimation();
  m_Rim2FadeIn->StartAnimation();
  m_Cloud1MoveOff->StartAnimation();
  m_Cloud2MoveOff->StartAnimation();
  m_Trees->StartTravelAnim();
  m_Flags->StartTravelAnim();
  m_SunAddFadeIn->StartAnimation();
  m_Flames->StartTravelAnim();
  m_Windmills->StartTravelAnim();
  m_Balloons->StartTravelAnim();
  m_ChalkOutline->Transform()->SetVisible(false);
  // With the board hidden along with its outline, the finished sun can't be drawn again during the
  // finale.
  m_SketchArea->Transform()->SetVisible(false);
  m_SaveState->m_SunScrivel = true;
  SetTaskStepComplete("TASK_THEATER_CART", "DRAW_IN_SUN");
  // The sketch is marked only if no try has failed. One wrong drawing before the right one still
  // finishes the stage and the task step, but earns no mark.
  if (!m_SaveState->m_SunTried) {
    MarkSketchDone(kSunSketch);
    // Granted only once all eight sketches are marked.
    SetAchievementComplete("QuickScrivel");
  }
}

// The flag lives in the save record and nothing here sets it back, so a failed try still counts
// after the player leaves the stage and returns.
void TTheaterCartHappyLevel::OnDrawWrong() { m_SaveState->m_SunTried = true; }

void TTheaterCartHappyLevel::OnSunAddFadeIn() { m_SunAddPulse->StartAnimation(); }
