/*
 * Builds the eleven chalkboard scenes and scripts what happens in each as pieces are placed.
 * Constructors create the drawings, register table rows of pieces and wire the animations; the
 * hooks of the base scene then drive them. From scene 1 on, a level start flies the balloon in,
 * and the end of that flight leads to the thought bubble. Placements arrive in OnHotSpotComplete,
 * which reveals art or unlocks further hot spots. The closing sequence is a chain of stop
 * listeners that ends in OnFinalSequenceComplete. Listeners capture the scene, so the shared
 * destructor silences them before anything is torn down.
 */
#include "vignettes/chalkboard_scenes.h"

#include <initializer_list>
#include <utility>

#include "core/records/chalkboard_records.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"
#include "script/api/dialog_api.h"
#include "vignettes/chalkboard.h"
#include "vignettes/chalkboard_thoughts.h"

namespace {

// Shared by the rows of all scenes; RegisterRow offers no way to give one piece a larger or
// smaller target.
constexpr float kHotSpotRadius = 30.0f;

// The weight goes to the spline together with its point; z is fixed at 0, as the scenes are flat.
struct TPathPoint {
  float x, y, weight;
};

// Builds a path but neither starts nor keeps it: the caller must hold the result for as long as it
// may run, which the scenes do through Own. The points are passed on in list order, so the first
// is where the flight begins and the last where it ends.
std::unique_ptr<TC1SplineAnimation> Spline(TBaseSceneNode* node, std::initializer_list<TPathPoint> points, float ms,
                                           EEaseType ease) {
  auto spline = std::make_unique<TC1SplineAnimation>(node, ms, false, false);
  for (const TPathPoint& p : points) spline->AddNode(new TVec3(p.x, p.y, 0), -1, p.weight);
  spline->SetEaseType(ease);
  return spline;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// What every scene shares

TChalkboardTableScene::TChalkboardTableScene(TLChalkboardVignette* vignette, int32_t sceneID)
    : TChalkboardScene(vignette, sceneID) {}

// By the time this runs the derived scene is already gone, yet the listeners still call its
// methods. Both lists are therefore silenced before any animation is destroyed, since a stop
// raised during the teardown would otherwise reach a dead object.
TChalkboardTableScene::~TChalkboardTableScene() {
  // These animations belong to a path rather than to m_owned, so they have to be visited while
  // their paths are still alive.
  for (TBaseAnimation* a : m_quiet) a->ClearOnStopAnimationListeners(true);
  for (auto& a : m_owned) a->ClearOnStopAnimationListeners(true);
  // Paths first: they stop what they hold while it still exists.
  for (auto& a : m_owned)
    if (dynamic_cast<TAnimationPath*>(a.get()) != nullptr) a.reset();
  // The slots of the paths are null by now; this destroys the remaining animations.
  m_owned.clear();
}

// Turns one table row into the three nodes that share its name. The order of the calls fixes the
// record slots: the first row of a scene becomes slot 0, the second slot 1, so reordering a table
// changes what existing records mean. Call it once per name, as the lookups by name return a
// single node.
void TChalkboardTableScene::RegisterRow(const TChalkPieceRow& row) {
  const std::string art = ArtFolder();
  TCHThoughtNode* piece = RegisterThoughtNode(row.name, art + row.piece, row.size, nullptr, nullptr);
  piece->SetRotSize(row.handle);
  piece->SetRotationIndependent(row.free);
  // With a desired angle of 0 only the turn of the hot spot and its parents counts. On a still
  // background a piece at 14 degrees is accepted and one at 15 is not, unless the row lets it turn
  // freely.
  RegisterHotSpot(row.name, new TVec3(row.x, row.y, 0), kHotSpotRadius, 0.0f);
  // An empty file name has to stay an empty string; joined with the folder it would become a path
  // that names no picture.
  const std::string outline = row.outline[0] != '\0' ? art + row.outline : std::string();
  const std::string finale = row.finale[0] != '\0' ? art + row.finale : std::string();
  // Null is passed unless the row gives the final drawing a place of its own, as CLOUD2 in scene 1
  // and HAT in scene 4 do. The new vectors are taken over by the registering call.
  RegisterFinalThought(row.name, outline, finale, row.finalAt ? new TVec3(row.fx, row.fy, 0) : nullptr, nullptr,
                       nullptr);
}

// Positions the bubble in the scene and its five holders inside the bubble, so x and y move the
// whole group while the holder coordinates stay the same. It needs the bubble to exist, and the
// scene ID must already be set because it selects the layout.
void TChalkboardTableScene::PlaceBubble(float x, float y) {
  m_bubble->Transform()->m_Position.SetVec(x, y, 0.0f);
  const float holders[5][2] = {{102, 98}, {178, 61}, {255, 75}, {186, 139}, {89, 180}};
  for (int32_t i = 0; i < 5; ++i)
    m_bubble->GetThoughtRoot(i)->Transform()->m_Position.SetVec(holders[i][0], holders[i][1], 0.0f);
  // From scene 6 on the third holder sits slightly further right, at 266, 76 instead of 255, 75.
  if (m_sceneID >= 6) m_bubble->GetThoughtRoot(2)->Transform()->m_Position.SetVec(266.0f, 76.0f, 0.0f);
}

// Adds a picture that is not a piece. When centred, x and y mark the middle of the image. They
// count from the parent, or from the scene when no parent is given. The tree holds the node, so
// the returned pointer is only for later access.
TSceneNode* TChalkboardTableScene::Decoration(const std::string& name, const std::string& image, float x, float y,
                                              bool centred, TBaseSceneNode* parent) {
  auto* node = new TSceneNode(name, ArtFolder() + image, true, true);
  node->SetName(name);
  if (centred) node->SetAnchorToImageCenter();
  node->Transform()->m_Position.SetVec(x, y, 0.0f);
  (parent != nullptr ? parent : this)->AddChild(node, true);
  return node;
}

// Shows or hides the target and its drawing but leaves the piece in the bubble alone. A hidden hot
// spot cannot be pressed through CollideMouseWithHotSpot, so hiding it also locks the placement
// until the scene unlocks it. Names without a hot spot or final thought are skipped.
void TChalkboardTableScene::ShowPiece(const std::string& name, bool visible) {
  if (TCHHotSpot* spot = GetHotSpot(name)) spot->Transform()->SetVisible(visible);
  if (TCHFinalThought* final = GetFinalThought(name)) final->Transform()->SetVisible(visible);
}

// The one place that maps a scene ID to its class. IDs outside 0 to 10 give null, so the caller
// has to test the result before using it.
std::unique_ptr<TChalkboardScene> NewChalkboardScene(TLChalkboardVignette* vignette, int32_t sceneID) {
  switch (sceneID) {
    case 0: return std::make_unique<TChalkboardScene0>(vignette);
    case 1: return std::make_unique<TChalkboardScene1>(vignette);
    case 2: return std::make_unique<TChalkboardScene2>(vignette);
    case 3: return std::make_unique<TChalkboardScene3>(vignette);
    case 4: return std::make_unique<TChalkboardScene4>(vignette);
    case 5: return std::make_unique<TChalkboardScene5>(vignette);
    case 6: return std::make_unique<TChalkboardScene6>(vignette);
    case 7: return std::make_unique<TChalkboardScene7>(vignette);
    case 8: return std::make_unique<TChalkboardScene8>(vignette);
    case 9: return std::make_unique<TChalkboardScene9>(vignette);
    case 10: return std::make_unique<TChalkboardScene10>(vignette);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------------------
// Scene 0: the balloon is assembled and the girl flies off

TChalkboardScene0::TChalkboardScene0(TLChalkboardVignette* vignette) : TChalkboardTableScene(vignette, 0) {
  // BALLOON, BASKET and FIRE have no finished picture because the assembled balloon node reveals
  // those parts itself. Five rows also fill the bubble, which leaves no room for flotsam.
  const TChalkPieceRow rows[] = {
      {"BALLOON", "balloonPiece.png", 0.25f, 1.0f, true, 566.0f, 150.5f, "balloonOutline.png", ""},
      {"BASKET", "basketPiece.png", 0.25f, 0.79f, false, 528.0f, 459.0f, "basketOutline.png", ""},
      {"CLOUD", "cloudPiece.png", 0.25f, 1.0f, false, 809.0f, 300.0f, "cloudOutline.png", "cloudFinal.png"},
      {"FIRE", "firePiece.png", 0.75f, 1.1f, true, 548.0f, 305.5f, "Flame_outline.png", ""},
      {"MOUNTAIN", "mtnPiece.png", 0.25f, 0.4f, false, 884.0f, 638.0f, "", "mtnFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  m_iris = Decoration("iris", "Iris.png", 80.5f, 344.0f, true);
  m_hotBalloon = new TCHBalloon();
  m_hotBalloon->Transform()->m_Position.SetVec(431.0f, 12.0f, 0.0f);
  AddChild(m_hotBalloon, true);
  // Borrowed from the balloon node, which must outlive any use of it.
  m_ropes = m_hotBalloon->m_ropes;
  PlaceBubble(4.0f, 8.0f);
  ReorderLayers();

  // The closing chain takes about 7.3 seconds: 3000 ms for the iris, 300 ms of waiting and 4000 ms
  // for the balloon.
  m_finalDelay = Own(std::make_unique<TDelayAnim>(false, 300.0f, [this] { OnFinalDelayStop(); }));
  // The first point equals the place where the iris was put above, so she sets off without a jump.
  // Change both together.
  m_irisPath = Own(Spline(m_iris,
                          {{80.5f, 344, 25}, {145.5f, 341, 25}, {211, 401.5f, 25}, {290.5f, 445, 25},
                           {399.5f, 441.5f, 25}, {475, 402, 25}, {539.5f, 403, 25}},
                          3000.0f, ELinear));
  m_irisPath->AddOnStopAnimationListener([this] { OnIrisPathStop(); });
  // Starts at the balloon's resting place, 431, 12, for the same reason.
  m_hotBalloonPath =
      Own(Spline(m_hotBalloon, {{431, 12, 25}, {637, -60, 100}, {1059, -121.5f, 25}}, 4000.0f, EEaseIn));
  m_hotBalloonPath->AddOnStopAnimationListener([this] { OnHotBalloonPathStop(); });
}

// Only the parts of the balloon need work here. CLOUD and MOUNTAIN have finished pictures in their
// rows and match no branch.
void TChalkboardScene0::OnHotSpotComplete(const std::string& name, bool /*animate*/) {
  // Always with the fade, also when a placement is restored.
  if (name == "BALLOON") m_hotBalloon->RevealBalloon(true);
  if (name == "BASKET") m_hotBalloon->RevealBasket(true);
  if (name == "FIRE") m_hotBalloon->RevealFire(true);
}

// Starts the chain: iris path, OnIrisPathStop, short delay, balloon path, OnHotBalloonPathStop.
// Each link is started by the end of the one before, so dropping a listener would leave the scene
// without its final call.
void TChalkboardScene0::BeginFinalSequence() {
  m_bubble->FadeOut(true);
  m_irisPath->StartAnimation();
}

// Swaps the walking iris for the one in the balloon in a single step, so that she is not seen
// twice. The fire is lit while the delay still runs and therefore burns before the balloon lifts
// off.
void TChalkboardScene0::OnIrisPathStop() {
  m_iris->Transform()->m_Alpha = 0.0f;
  m_hotBalloon->RevealIris();
  m_finalDelay->StartAnimation();
  m_hotBalloon->StartFire();
}

void TChalkboardScene0::OnFinalDelayStop() { m_hotBalloonPath->StartAnimation(); }

void TChalkboardScene0::OnHotBalloonPathStop() { OnFinalSequenceComplete(); }

// ---------------------------------------------------------------------------------------
// Scenes 1 to 10: the balloon comes and goes

TChalkboardBalloonScene::TChalkboardBalloonScene(TLChalkboardVignette* vignette, int32_t sceneID, float startX,
                                                 float startY, float scale, float finalDelayMs, bool pathB)
    : TChalkboardTableScene(vignette, sceneID),
      m_startX(startX),
      m_startY(startY),
      m_scale(scale),
      m_finalDelayMs(finalDelayMs),
      m_pathB(pathB) {
  // The balloon itself is not made here. Each derived constructor calls BuildBalloon when its own
  // pictures and pieces are in place.
  PlaceBubble(0.0f, 0.0f);
}

// Must run once in every derived constructor, before a reset or level start, as those hooks use
// the balloon and its paths without a null check. The scale and the choice of route come from the
// constructor arguments.
void TChalkboardBalloonScene::BuildBalloon() {
  m_balloon = new TCHBalloon();
  m_balloon->Transform()->m_Position.SetVec(m_startX, m_startY, 0.0f);
  m_balloon->Transform()->m_Scale.SetVec(m_scale, m_scale, 1.0f);
  m_balloon->Reveal(false);
  AddChild(m_balloon, true);

  m_finalDelay = Own(std::make_unique<TDelayAnim>(false, m_finalDelayMs, [this] { OnFinalDelayStop(); }));
  // The intro starts at the same place in every scene, whatever the reset position.
  m_balloonIntroPath = Own(Spline(m_balloon, {{-171, -82, 25}, {50, 90, 25}}, 2200.0f, EEaseOut));
  m_balloonIntroPath->AddOnStopAnimationListener([this] { OnBalloonIntroPathStop(); });
  // Both routes begin at 50, 90, where the intro ends, so the balloon leaves from where it hovers.
  // They differ mainly in the third point: x is 648 on the route of scenes 6 to 10 and 548 on the
  // other.
  if (m_pathB) {
    m_balloonPath = Own(Spline(m_balloon, {{50, 90, 25}, {260, 243, 160}, {648, 126, 100}, {1066, 79, 60}}, 8000.0f,
                               EEaseIn));
  } else {
    m_balloonPath = Own(Spline(m_balloon, {{50, 90, 25}, {260, 243, 150}, {548, 125, 100}, {1065, 79, 50}}, 8000.0f,
                               EEaseIn));
  }
  m_balloonPath->AddOnStopAnimationListener([this] { OnBalloonPathStop(); });
}

// Puts the balloon back at its starting place and takes the bubble away; the bubble returns when
// the intro flight ends. A scene that overrides this has to call it as well.
void TChalkboardBalloonScene::OnReset() {
  m_balloon->Transform()->m_Position.SetVec(m_startX, m_startY, 0.0f);
  m_bubble->FadeOut(false);
}

// Scenes that override this must call it too: the end of the intro path is what brings in the
// bubble, and without the bubble there are no pieces to pick up.
void TChalkboardBalloonScene::OnLevelStart() {
  m_balloon->StartFire();
  m_balloonIntroPath->StartAnimation();
}

// The default end of the intro. Scene 6 replaces it to let its shadows appear first.
void TChalkboardBalloonScene::OnBalloonIntroPathStop() { m_bubble->FadeIn(true); }

// Leaves the finished drawing in view for 500 or 600 ms, depending on the scene, before the bubble
// fades and the balloon departs.
void TChalkboardBalloonScene::BeginFinalSequence() { m_finalDelay->StartAnimation(); }

void TChalkboardBalloonScene::OnFinalDelayStop() {
  m_bubble->FadeOut(true);
  m_balloonPath->StartAnimation();
}

void TChalkboardBalloonScene::OnBalloonPathStop() { OnFinalSequenceComplete(); }

// ---------------------------------------------------------------------------------------
// Scene 1: rain and rainbow

TChalkboardScene1::TChalkboardScene1(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 1, -171.0f, -82.0f, 0.56f, 500.0f, false) {
  // An empty node that only gives the rain its place. The emitter is attached here, and its
  // particles are started in OnCloudComplete.
  m_rainRoot = new TBaseSceneNode();
  m_rainRoot->SetName("rain");
  m_rainRoot->Transform()->m_Position.SetVec(319.0f, 333.0f, 0.0f);
  AddChild(m_rainRoot, true);
  m_rainRoot->AddParticleEmitter("DF_Room_Window_rain01", "RAIN", nullptr, true, false, false);
  m_rainbowArc = Decoration("rainbowArc", "rainbow.png", 172.5f, 607.5f, true);
  const TChalkPieceRow rows[] = {
      {"CLOUD2", "cloudPiece.png", 0.25f, 0.5f, false, 459.0f, 299.0f, "cloudLine.png", "cloudFinal.png", true, 459.5f,
       299.5f},
      {"RAINBOW", "rainbowPiece.png", 0.25f, 0.6f, false, 110.0f, 549.0f, "rainbowLine.png", "rianbowFinal.png"},
      {"FISH", "fishPiecee.png", 0.5f, 0.78f, false, 905.5f, 384.5f, "fishLine.png", "fishFinal.png"},
      {"GIRAFFE", "giraffePiece.png", 0.25f, 0.5f, false, 670.0f, 492.0f, "giraffeLine.png", "giraffeFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  m_smallFish = Decoration("fish_sm", "fish_sm.png", 376.5f, 481.0f, true);
  m_bird2 = Decoration("bird2", "bird2.png", 506.5f, 243.5f, true);
  m_bird1 = Decoration("bird1", "bird1.png", 649.5f, 109.5f, true);
  m_smallStar = Decoration("small_star", "small_star.png", 529.0f, 646.0f, true);
  m_star = Decoration("star", "star.png", 523.5f, 70.0f, true);
  m_giraffeBody = Decoration("giraffe", "giraffe.png", 808.5f, 360.5f, true);
  BuildBalloon();
  GetFinalThought("GIRAFFE")->MoveToTopLayer();
  ReorderLayers();

  // The alpha speed is in units per second, so 1 / 1.1 takes the arc from 0 to 1 in 1.1 seconds,
  // after a delay of 750 ms.
  m_rainbowArcDelay = new TDelayAnim(false, 750.0f);
  m_rainbowArcFadeIn = new TAlphaAnim(m_rainbowArc, 0.0f, 1.0f, 1.0f / 1.1f, true);
  auto path = std::make_unique<TAnimationPath>(false);
  path->AddPathNode(m_rainbowArcDelay);
  path->AddPathNode(m_rainbowArcFadeIn);
  // The listener sits on the fade itself, so the hot spot opens when the arc is fully drawn.
  m_rainbowArcFadeIn->AddOnStopAnimationListener([this] { OnRainbowArcFadeInStop(); });
  // The path holds these two, not m_owned. Quiet puts them on the list that the destructor
  // silences before it destroys the path.
  Quiet(m_rainbowArcDelay);
  Quiet(m_rainbowArcFadeIn);
  m_rainbowArcFade = Own(std::move(path));

  // RAINBOW stays locked until CLOUD2 is placed, although its piece may already lie in the bubble.
  ShowPiece("RAINBOW", false);
  m_rainbowArc->Transform()->m_Alpha = 0.0f;
}

void TChalkboardScene1::OnHotSpotComplete(const std::string& name, bool animate) {
  if (name == "CLOUD2") OnCloudComplete(animate);
}

// Without animation the end state is set at once by calling the handler that would otherwise run
// after the fade. Both ways lead to the same result, and the rain starts immediately in either
// case.
void TChalkboardScene1::OnCloudComplete(bool animate) {
  if (animate) {
    m_rainbowArcFade->StartAnimation();
  } else {
    OnRainbowArcFadeInStop();
  }
  m_rainRoot->StartParticleEmitterGroup();
}

// Also sets the alpha, because the route without animation never runs the fade. Calling it again
// changes nothing.
void TChalkboardScene1::OnRainbowArcFadeInStop() {
  ShowPiece("RAINBOW", true);
  m_rainbowArc->Transform()->m_Alpha = 1.0f;
}

// ---------------------------------------------------------------------------------------
// Scene 2: the castle in the mountains

TChalkboardScene2::TChalkboardScene2(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 2, -500.0f, -100.0f, 0.56f, 500.0f, false) {
  m_cloud = Decoration("cloud", "cloud.png", 390.0f, 101.5f, true);
  m_castleMG = Decoration("castleMG", "castleMG.png", 532.0f, 374.0f, true);
  m_cloudFront = Decoration("cloudFront", "cloudFront.png", 970.5f, 52.0f, true);
  m_fgMountains = Decoration("fgmtns", "fgmtns.png", 512.0f, 617.5f, true);
  const TChalkPieceRow rows[] = {
      {"GARGOYLE", "gargoylePiece.png", 0.6f, 0.68f, false, 343.5f, 387.0f, "gargoyleLine.png", "gargoyleFinal.png"},
      {"LEFTMTN", "leftmtnpiece.png", 0.38f, 0.58f, false, 492.0f, 526.5f, "leftmtnLine.png", "leftmtnFinal.png"},
      {"PARAPET", "parapetPiece.png", 0.3f, 0.75f, false, 790.5f, 197.0f, "parapetLine.png", "parapetFinal.png"},
      {"RIGHTMTN", "rtmtnpiece.png", 0.356f, 0.615f, false, 937.0f, 516.5f, "rtmtnLine.png", "rtmtnFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  BuildBalloon();
  // The two mountain drawings above the foreground mountains.
  GetFinalThought("LEFTMTN")->MoveToTopLayer();
  GetFinalThought("RIGHTMTN")->MoveToTopLayer();
  // Raising the two drawings has put them above the hot spots and the bubble, so those are raised
  // again. The bubble comes last to keep the waiting pieces on top.
  MoveHotSpotsToTopLayer();
  MoveBubbleToTopLayer();
}

// ---------------------------------------------------------------------------------------
// Scene 3: the windmills

TChalkboardScene3::TChalkboardScene3(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 3, -500.0f, -100.0f, 0.56f, 500.0f, false) {
  m_bgIsland = Decoration("bgIsland", "bgIsland.png", 664.0f, 309.5f, true);
  m_bgWindmill = Decoration("bgWindmill", "bgWindmill.png", 611.0f, 216.0f, false);
  // The blades turn about this point of the picture. The same holds for the other two windmills,
  // which is why none of the three is centred.
  m_bgWindmill->Transform()->m_Pivot.SetVec(41.0f, 40.0f, 0.0f);
  m_mgIslandChunk = Decoration("mgIslandChunk", "mgIsland.png", 419.0f, 485.0f, true);
  m_mgWindmill = Decoration("mgWindmill", "mgWindmill.png", 304.0f, 135.0f, false);
  m_mgWindmill->Transform()->m_Pivot.SetVec(133.0f, 131.0f, 0.0f);
  m_fgIsland = Decoration("fgIsland", "fgIsland.png", 806.0f, 522.0f, true);
  m_fgWindmill = Decoration("fgWindmill", "fgWindmill.png", 616.0f, 21.0f, false);
  m_fgWindmill->Transform()->m_Pivot.SetVec(244.0f, 259.0f, 0.0f);
  const TChalkPieceRow rows[] = {
      {"CLOUD3", "cloudPiece.png", 0.26f, 0.68f, false, 535.0f, 53.0f, "cloudLine.png", "cloudFinal.png"},
      {"FGBLADE", "fgBladePiece.png", 0.3f, 0.68f, false, 104.8f, 131.2f, "fgBladeLine.png", "fgBladeFinal.png"},
      {"MGBLADE", "mgBladePiece.png", 0.4f, 0.68f, false, 206.3f, 91.2f, "mgBladeLine.png", "mgBladeFinal.png"},
      {"MGISLAND", "mgIslandPiece.png", 0.25f, 0.68f, false, 317.5f, 471.5f, "mgIslandLine.png", "mgIslandFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  // The blade outlines turn with their windmills; their positions count from the windmill.
  m_mgWindmill->AddChild(GetFinalThought("MGBLADE"), true);
  // The windmill's turn counts toward the angle a piece must have. With the windmill at 40
  // degrees, a piece is accepted between 25 and 55. For FGBLADE that range moves all the time, as
  // its windmill runs from the level start.
  m_mgWindmill->AddChild(GetHotSpot("MGBLADE"), true);
  m_fgWindmill->AddChild(GetFinalThought("FGBLADE"), true);
  m_fgWindmill->AddChild(GetHotSpot("FGBLADE"), true);
  BuildBalloon();
  ReorderLayers();
  m_bgWindmillRot = Own(std::make_unique<TRotationAnim>(m_bgWindmill, 10.0f, true, false, 0.0f));
  m_mgWindmillRot = Own(std::make_unique<TRotationAnim>(m_mgWindmill, 11.0f, true, false, 0.0f));
  m_fgWindmillRot = Own(std::make_unique<TRotationAnim>(m_fgWindmill, 12.0f, true, false, 0.0f));
}

// The middle windmill is left out on purpose: it stands still until its island is placed.
void TChalkboardScene3::OnLevelStart() {
  TChalkboardBalloonScene::OnLevelStart();
  m_bgWindmillRot->StartAnimation();
  m_fgWindmillRot->StartAnimation();
}

// The turning is a lasting state rather than an effect, so it also starts when the placement comes
// without animation.
void TChalkboardScene3::OnHotSpotComplete(const std::string& name, bool /*animate*/) {
  if (name == "MGISLAND") m_mgWindmillRot->StartAnimation();
}

// ---------------------------------------------------------------------------------------
// Scene 4: the scarecrow

TChalkboardScene4::TChalkboardScene4(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 4, -500.0f, -100.0f, 0.56f, 500.0f, false) {
  // Two scarecrows are built, the small one in the background and the big one in front with alpha
  // 0. Placing HAT replaces the first with the second, and that in turn opens PUMPKIN.
  m_mg = Decoration("mg", "mg.png", 0.0f, 132.0f, false);
  m_bgScarecrow = Decoration("bgScarecrow", "bkgscarecrow.png", 58.0f, 345.0f, false);
  m_bgScarecrow->Transform()->m_Pivot.SetVec(85.0f, 147.0f, 0.0f);
  m_fgScarecrow = Decoration("fgScarecrow", "bigscarecrow.png", 2.0f, 202.0f, false);
  m_fgScarecrow->Transform()->m_Pivot.SetVec(191.0f, 384.0f, 0.0f);
  m_fgScarecrow->Transform()->m_Alpha = 0.0f;
  m_blink = Decoration("blink", "blink.png", 251.5f, 104.0f, true, m_fgScarecrow);
  m_blink->Transform()->SetVisible(false);
  // Also used as the starting points of the crow flights below, so the birds take off from where
  // they sit. They perch on either side of the PUMPKIN hot spot, whose x is 281.
  const float perches[2][2] = {{248.5f, 597.5f}, {331.5f, 606.5f}};
  for (size_t i = 0; i < 2; ++i) {
    TSceneNode* crow = Decoration("SitterDownCrow", "crow.png", perches[i][0], perches[i][1], true);
    // A second picture for the same node. OnScarecrowIn selects it by this exact name.
    crow->AddVisual("GitOuttaHereCrow", ArtFolder() + "crowflight.png");
    crow->AddFrameBoundingFrame(0, true);
    crow->m_IsExecutingMouseEvents = true;
    // The callback captures nothing, so unlike the animation listeners it does not depend on the
    // scene being alive.
    crow->SetOnMouseLeftButtonPressCallBackFunction([] { ShowTip("PUZZLE_Chalkboard_CrowsInWay"); });
    m_crows[i] = crow;
  }
  m_crows[0]->Transform()->m_FlipX = true;
  m_geese = Decoration("geese", "geese.png", 551.5f, 103.0f, true);
  m_pumpkinFace = Decoration("face_pump", "pumpkinface.png", 302.5f, 670.0f, true);
  m_pumpkinFace->Transform()->m_Alpha = 0.0f;
  m_squirrel = Decoration("squirrel", "squirrell.png", 894.5f, 471.5f, true);
  const TChalkPieceRow rows[] = {
      {"HAT", "hatPiece.png", 0.8f, 0.71f, false, 171.0f, 346.0f, "", "hatFinal.png", true, 113.5f, 2.0f},
      {"ROOF", "roofPiece.png", 0.435f, 0.64f, false, 512.0f, 331.5f, "roofLine.png", "roofFinal.png"},
      {"PUMPKIN", "pumkinPiece.png", 0.48f, 0.68f, false, 281.0f, 592.0f, "", "pumpkinFinal.png"},
      {"MTN3", "mtnPiece.png", 0.38f, 0.68f, false, 599.0f, 490.0f, "mtnLine.png", "mtnFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  // From here on the position of the hat counts from the scarecrow at 58, 345. Its 113.5, 2 then
  // lands at 171.5, 347, next to the hot spot at 171, 346, which stays a child of the scene.
  m_bgScarecrow->AddChild(GetFinalThought("HAT"), true);
  // Locked until the big scarecrow has appeared; this row has no outline that would have to be
  // hidden as well.
  GetHotSpot("PUMPKIN")->Transform()->SetVisible(false);
  BuildBalloon();
  ReorderLayers();

  // The last argument gives the direction: false runs from the upper alpha to the lower, true the
  // other way. At speed 2 each fade takes 500 ms, and as the second starts when the first stops,
  // the exchange lasts about a second.
  m_bgScarecrowFadeOut = Own(std::make_unique<TAlphaAnim>(m_bgScarecrow, 0.0f, 1.0f, 2.0f, false));
  m_fgScarecrowFadeIn = Own(std::make_unique<TAlphaAnim>(m_fgScarecrow, 0.0f, 1.0f, 2.0f, true));
  m_bgScarecrowFadeOut->AddOnStopAnimationListener([this] { m_fgScarecrowFadeIn->StartAnimation(); });
  m_fgScarecrowFadeIn->AddOnStopAnimationListener([this] { OnScarecrowIn(); });
  m_blinkAnim = Own(std::make_unique<TBlinkAnim>(m_blink, 500.0f, 1500.0f, false, 0.0f));
  m_fgScarecrowBounce = Own(std::make_unique<TRotateBounceAnim>(m_fgScarecrow, 0.0f, 3.0f, 1800.0f, true, false, 0.0f));
  m_fgScarecrowBounce->SetEaseType(ESlowEaseInAndOut);
  const float away[2][2] = {{1060.5f, 278.5f}, {-48.0f, 385.5f}};
  // The times suit the distances: about 872 units in 3000 ms and 439 in 1500 ms, so both crows fly
  // at roughly 0.29 units per ms.
  const float flight[2] = {3000.0f, 1500.0f};
  for (size_t i = 0; i < 2; ++i)
    m_crowFlights[i] = Own(std::make_unique<TLinePathTimeAnim>(m_crows[i], TVec3(perches[i][0], perches[i][1], 0),
                                                               TVec3(away[i][0], away[i][1], 0), flight[i], false, false));
  // A negative alpha draws additively: the face glows in over 500 ms.
  m_pumpkinFaceFadeIn = Own(std::make_unique<TAlphaAnim>(m_pumpkinFace, -1.0f, 0.0f, 2.0f, false));
  // The squirrel alternates between shaking and pausing: the end of a shake starts the delay, and
  // the end of the delay decides what comes next.
  m_squirrelShake = Own(std::make_unique<TShakeAnim>(m_squirrel, TVec3(0, 1.5f, 0), TVec3(0, -1.5f, 0), 100.0f, true,
                                                     true, 350.0f));
  m_squirrelShake->AddOnStopAnimationListener([this] { OnSquirrelShakeStop(); });
  m_squirrelDelay = Own(std::make_unique<TDelayAnim>(false, 800.0f, 1000.0f, [this] { OnSquirrelDelayStop(); }));
}

// The flag is raised before the first shake because OnSquirrelDelayStop gives up when it is not
// set.
void TChalkboardScene4::OnLevelStart() {
  TChalkboardBalloonScene::OnLevelStart();
  m_squirrelTrigger = true;
  m_squirrelShake->StartAnimation();
}

// Stopping the shake is not enough, since the loop may be in its pause. With the flag down, a
// delay that is still running ends without starting anything.
void TChalkboardScene4::OnLevelStop() {
  m_squirrelTrigger = false;
  m_squirrelShake->StopAnimation();
}

void TChalkboardScene4::OnSquirrelShakeStop() { m_squirrelDelay->StartAnimation(); }

void TChalkboardScene4::OnSquirrelDelayStop() {
  if (!m_squirrelTrigger) return;
  // A draw below 46 shakes again; any other adds one more pause, so the gaps between shakes vary
  // in length.
  if (Rand(0, 100) < 46) {
    m_squirrelShake->StartAnimation();
  } else {
    m_squirrelDelay->StartAnimation();
  }
}

// Reached only through the animated exchange, at the end of the second fade. It opens PUMPKIN and
// clears the crows away from it at the same moment.
void TChalkboardScene4::OnScarecrowIn() {
  GetHotSpot("PUMPKIN")->Transform()->SetVisible(true);
  m_blinkAnim->StartAnimation();
  m_blink->Transform()->SetVisible(true);
  m_fgScarecrowBounce->StartAnimation();
  for (size_t i = 0; i < 2; ++i) {
    m_crows[i]->SetCurrentVisualName("GitOuttaHereCrow");
    m_crowFlights[i]->StartAnimation();
  }
}

// With animation, HAT only starts the first fade and the rest follows from the listeners. Without
// it, the end state of both fades is written directly and PUMPKIN opens at once.
void TChalkboardScene4::OnHotSpotComplete(const std::string& name, bool animate) {
  if (name == "HAT") {
    if (animate) {
      m_bgScarecrowFadeOut->StartAnimation();
    } else {
      m_blinkAnim->StartAnimation();
      m_blink->Transform()->SetVisible(true);
      m_bgScarecrow->Transform()->SetVisible(false);
      m_fgScarecrow->Transform()->m_Alpha = 1.0f;
      GetHotSpot("PUMPKIN")->Transform()->SetVisible(true);
    }
  } else if (name == "PUMPKIN") {
    m_pumpkinFace->Transform()->SetVisible(true);
    if (animate) {
      m_pumpkinFaceFadeIn->StartAnimation();
    } else {
      // The value at which the fade ends, so both ways leave the face equally bright.
      m_pumpkinFace->Transform()->m_Alpha = -1.0f;
      for (TSceneNode* crow : m_crows) crow->Transform()->SetVisible(false);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Scene 5: the family

TChalkboardScene5::TChalkboardScene5(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 5, -500.0f, -100.0f, 0.56f, 500.0f, false) {
  m_disk = Decoration("diskRotate", "diskRotate.png", 189.0f, 55.0f, false);
  m_disk->Transform()->m_Pivot.SetVec(330.0f, 309.0f, 0.0f);
  // The names are compared with their case, so the mixed spelling here has to match the lookups
  // below exactly.
  const TChalkPieceRow rows[] = {
      {"Heart", "heartPiece.png", 0.85f, 0.68f, true, 527.5f, 570.0f, "heartLine.png", "heartFinal.png"},
      {"DiscPiece", "diskPiece.png", 0.3f, 0.68f, false, 306.0f, 95.5f, "diskLine.png", "diskFinal.png"},
      {"Child1Beacon", "child1Piece.png", 0.85f, 0.68f, false, 55.0f, 540.0f, "child1Line.png", "child1Final.png"},
      {"Child2Beacon", "child2Piece.png", 0.85f, 0.68f, false, 920.0f, 166.0f, "child2Line.png", "child2Final.png"},
      {"DADDY", "papaPiece.png", 0.4f, 0.6f, false, 764.5f, 409.0f, "papaLine.png", "papaFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  // Moves the target and its drawing onto the disk, so their coordinates count from it and the
  // required angle of the piece follows its rotation.
  m_disk->AddChild(GetHotSpot("DiscPiece"), true);
  m_disk->AddChild(GetFinalThought("DiscPiece"), true);
  m_family = Decoration("family", "family.png", 533.5f, 428.5f, true);
  m_iris = Decoration("iris", "iris.png", 519.5f, 576.5f, true);
  m_heartRoot = new TBaseSceneNode();
  m_heartRoot->SetName("heartRoot");
  GetFinalThought("Heart")->AddChild(m_heartRoot, true);
  const TVec3 offset(-67.0f, 26.0f, 0.0f);
  m_heartRoot->AddParticleEmitter("Heart_pulse", "Heart", &offset, true, false, false);
  BuildBalloon();
  // Each call puts its node above the ones before it, so the list reads from back to front: the
  // disk at the back, Heart in front, and the bubble above them all.
  for (TBaseSceneNode* node : std::initializer_list<TBaseSceneNode*>{
           m_disk, m_family, m_iris, GetFinalThought("DADDY"), GetHotSpot("DADDY"), GetHotSpot("Heart"),
           GetFinalThought("Heart")})
    node->MoveToTopLayer();
  MoveBubbleToTopLayer();
  // These unlock in two steps: DiscPiece opens the two children, and the children together with
  // DADDY open Heart.
  for (const char* name : {"Child1Beacon", "Child2Beacon", "Heart"}) ShowPiece(name, false);
  m_diskRot = Own(std::make_unique<TRotationAnim>(m_disk, 10.0f, false, false, 0.0f));
}

void TChalkboardScene5::OnLevelStart() {
  TChalkboardBalloonScene::OnLevelStart();
  m_diskRot->StartAnimation();
}

// The three family pieces may come in any order, since each one checks all of them again. If DADDY
// is first, the children are not yet recorded and Heart stays hidden; the last of the three
// reveals it. This relies on the record already containing the piece being reported.
void TChalkboardScene5::OnHotSpotComplete(const std::string& name, bool /*animate*/) {
  TLChalkboardSaveState* record = SaveState();
  if (name == "DiscPiece") {
    ShowPiece("Child1Beacon", true);
    ShowPiece("Child2Beacon", true);
  } else if (name == "Child1Beacon" || name == "Child2Beacon" || name == "DADDY") {
    bool all = true;
    for (const char* member : {"Child1Beacon", "Child2Beacon", "DADDY"})
      all = all && record->GetThoughtNodePlaced(GetHotSpotIndex(member));
    if (all) ShowPiece("Heart", true);
  } else if (name == "Heart") {
    m_heartRoot->StartParticleEmitterGroup();
  }
}

void TChalkboardScene5::BeginFinalSequence() {
  // The constructor raised the disk above the balloon. Sinking it first lets the balloon pass in
  // front of it on its way out.
  m_disk->MoveToBottomLayer();
  TChalkboardBalloonScene::BeginFinalSequence();
}

// ---------------------------------------------------------------------------------------
// Scene 6: the shadow heads

TChalkboardScene6::TChalkboardScene6(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 6, -600.0f, -100.0f, 0.66f, 600.0f, true) {
  m_mg = Decoration("shadows", "shadows.png", 0.0f, 0.0f, false);
  const TChalkPieceRow rows[] = {
      {"LeftShadowHead", "leftHeadPiece.png", 0.18f, 0.5f, false, 581.5f, 309.5f, "leftHeadLine.png",
       "leftHeadFinal.png"},
      {"LowLeftShadowHead", "lowLeftPiece.png", 0.2f, 0.68f, false, 193.5f, 660.5f, "", "lowLeftFinal.png"},
      {"RightShadowHead", "rtHeadPiece.png", 0.2f, 0.5f, false, 827.5f, 369.0f, "rtHeadLine.png", "rtHeadFinal.png"},
      {"TopRightShadowHead", "topRtPiece.png", 0.2f, 0.72f, false, 920.0f, 72.5f, "", "topRtFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  // Two outlines stand off their hot spots.
  GetFinalThought("LeftShadowHead")->Outline()->Transform()->m_Position.SetVec(17.0f, -18.5f, 0.0f);
  GetFinalThought("RightShadowHead")->Outline()->Transform()->m_Position.SetVec(37.0f, -25.0f, 0.0f);
  BuildBalloon();
  ReorderLayers();
  // Nothing can be placed while the shadows are missing; ActivateScene shows all of it again. This
  // has to follow the registration of the rows, as it walks the list of hot spots.
  for (TCHHotSpot* spot : m_hotspots) ShowPiece(spot->Name(), false);
  // A speed of 2/3 per second makes this a fade of 1.5 seconds.
  m_mgFadeIn = Own(std::make_unique<TAlphaAnim>(m_mg, 0.0f, 1.0f, 2.0f / 3.0f, true));
  m_mgFadeIn->AddOnStopAnimationListener([this] { ActivateScene(); });
}

void TChalkboardScene6::OnReset() {
  TChalkboardBalloonScene::OnReset();
  m_mg->Transform()->m_Alpha = 0.0f;
}

// Delays the bubble: 2200 ms of flight and 1500 ms of fading pass before ActivateScene brings it
// in, about 3.7 seconds after the start.
void TChalkboardScene6::OnBalloonIntroPathStop() { m_mgFadeIn->StartAnimation(); }

void TChalkboardScene6::ActivateScene() {
  for (TCHHotSpot* spot : m_hotspots) ShowPiece(spot->Name(), true);
  m_bubble->FadeIn(true);
}

// ---------------------------------------------------------------------------------------
// Scene 7: the dragons

TChalkboardScene7::TChalkboardScene7(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 7, -600.0f, -100.0f, 0.66f, 600.0f, true) {
  // Each entry is x, y and scale, so the upper dragon is drawn at 60 percent. Both nodes carry the
  // same name and are told apart only by their index in m_dragons.
  const float places[2][3] = {{69.0f, -322.0f, 0.6f}, {66.0f, 532.0f, 1.0f}};
  for (size_t i = 0; i < 2; ++i) {
    TSceneNode* dragon = Decoration("dragon", "dragon.png", places[i][0], places[i][1], false);
    dragon->Transform()->m_Pivot.SetVec(374.0f, 394.0f, 0.0f);
    dragon->Transform()->m_Scale.SetVec(places[i][2], places[i][2], 1.0f);
    dragon->Transform()->SetRotation(0.0f);
    m_dragons[i] = dragon;
  }
  m_lowLeftCloud = Decoration("lowleftcloud", "lowleftcloud.png", 174.0f, 652.0f, false);
  m_lightning = Decoration("lightning", "lightning.png", 162.0f, 600.0f, false);
  m_mg = Decoration("mainground", "clouds.png", 0.0f, 0.0f, false);
  m_light = Decoration("light", "light.png", 770.0f, 625.0f, false);
  m_iris = Decoration("iris", "iris.png", 601.5f, 211.0f, true);
  m_iris->Transform()->m_Alpha = 0.0f;
  m_birds = Decoration("birds", "birds.png", 922.0f, 77.0f, true);
  m_birds->Transform()->m_Alpha = 0.0f;
  const TChalkPieceRow rows[] = {
      {"LIGHTNING", "lightningPiece.png", 0.32f, 1.0f, true, 758.0f, 398.0f, "lightningLine.png",
       "lightningFinal.png"},
      {"MOON", "moonPiece.png", 0.38f, 0.6f, false, 696.5f, 95.5f, "moonLine.png", "moonFinal.png"},
      {"TOWER", "towerPiece.png", 0.26f, 0.6f, false, 533.5f, 403.0f, "towerLine.png", "towerFinal.png"},
      {"BUILDING", "bldgPiece.png", 0.36f, 0.6f, false, 822.5f, 588.0f, "", "bldgFinal.png"}};
  for (const TChalkPieceRow& row : rows) RegisterRow(row);
  BuildBalloon();
  ReorderLayers();
  for (size_t i = 0; i < 2; ++i)
    m_dragonAnims[i] = Own(std::make_unique<TRotationAnim>(m_dragons[i], 15.0f, false, false, 0.0f));
  m_birdsFadeIn = new TAlphaAnim(m_birds, 0.0f, 1.0f, 2.0f, true);
  // Ends at 922, 77, exactly where the birds were placed above. That is why the route without
  // animation needs to set only their alpha.
  m_birdsMove = new TLinePathTimeAnim(m_birds, TVec3(703, 107, 0), TVec3(922, 77, 0), 1000.0f, false, false);
  m_birdsMove->SetEaseType(ESlowEaseInAndOut);
  auto path = std::make_unique<TAnimationPath>(false);
  path->AddPathNode(m_birdsFadeIn);
  path->AddPathNode(m_birdsMove);
  // Held by the path, so they are listed for the destructor separately, as in scene 1.
  Quiet(m_birdsFadeIn);
  Quiet(m_birdsMove);
  m_birdsAppear = Own(std::move(path));
}

void TChalkboardScene7::OnLevelStart() {
  TChalkboardBalloonScene::OnLevelStart();
  StartDragonSequence();
}

void TChalkboardScene7::StartDragonSequence() {
  for (TRotationAnim* turn : m_dragonAnims) turn->StartAnimation();
}

// MOON brings the birds and TOWER the iris, who appears at once in either mode. LIGHTNING and
// BUILDING need nothing beyond their final thoughts.
void TChalkboardScene7::OnHotSpotComplete(const std::string& name, bool animate) {
  if (name == "MOON") {
    if (animate) {
      // The birds wait invisibly at the end of their flight, so they are moved back to its start
      // before they fade in.
      m_birds->Transform()->m_Position.SetVec(703.0f, 107.0f, 0.0f);
      m_birdsAppear->StartAnimation();
    } else {
      m_birds->Transform()->m_Alpha = 1.0f;
    }
  } else if (name == "TOWER") {
    m_iris->Transform()->m_Alpha = 1.0f;
  }
}

// ---------------------------------------------------------------------------------------
// Scenes 8 to 10: nothing to place

TChalkboardScene8::TChalkboardScene8(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 8, -600.0f, -100.0f, 0.66f, 600.0f, true) {
  // No rows are registered, but the balloon is still required because the inherited hooks fly it
  // in and out.
  BuildBalloon();
  ReorderLayers();
}
TChalkboardScene9::TChalkboardScene9(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 9, -600.0f, -100.0f, 0.66f, 600.0f, true) {
  // Differs from scene 8 only in the ID, which also selects the art: ID 9 reads from the folder
  // Scene10.
  BuildBalloon();
  ReorderLayers();
}
TChalkboardScene10::TChalkboardScene10(TLChalkboardVignette* vignette)
    : TChalkboardBalloonScene(vignette, 10, -600.0f, -100.0f, 0.66f, 600.0f, true) {
  BuildBalloon();
  ReorderLayers();
}
