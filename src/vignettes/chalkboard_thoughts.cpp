/*
 * Runs the draggable chalk pieces, the bubble that stores them, the outline that gives way to a
 * finished drawing, and the balloon. Presses on a piece go through swappable callbacks that either
 * ask the scene to take the piece or turn it; the scene keeps the name of the held piece, which
 * pieces and bubble both consult. Nodes are created with new and handed to the scene tree, while
 * the animations belong to the object that starts them. Stop listeners capture that object, so
 * each destructor here clears them before the animations are destroyed.
 */
#include "vignettes/chalkboard_thoughts.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/transform.h"
#include "vignettes/chalkboard_scene.h"

namespace {

const char* const kBubbleImage = "DATA\\ART\\Chapter2\\Chalkboard_World\\Scene1\\Bubble.png";
const char* const kBalloonArt = "DATA\\ART\\Chapter2\\Chalkboard_World\\Scene1\\";

// Each balloon's burner emitters need names of their own in the one particle registry.
std::atomic<int32_t> BalloonCount{0};

// No end of an animation may reach an object being taken apart.
void Quiet(std::initializer_list<TBaseAnimation*> anims) {
  for (TBaseAnimation* a : anims)
    if (a != nullptr) a->ClearOnStopAnimationListeners(true);
}

// The parent takes over the new node, so callers keep a plain pointer to it. With a null parent
// nothing holds the node but the returned pointer.
TSceneNode* NewImage(const std::string& name, const std::string& path, TBaseSceneNode* parent) {
  auto* node = new TSceneNode(name, path, true, true);
  node->SetName(name);
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// A piece

TCHThoughtNode::TCHThoughtNode(TChalkboardScene* scene, const std::string& name, const std::string& imagePath,
                               float initialSize, float startAngle)
    : m_scene(scene), m_initRot(startAngle), m_initSize(initialSize) {
  SetName(name);
  m_thought = NewImage(name, imagePath, this);
  m_thought->SetAnchorToImageCenter();
  m_thought->Transform()->SetRotation(startAngle);
  m_thought->Transform()->m_Scale.SetVec(initialSize, initialSize, 1.0f);
  m_thought->AddFrameBoundingFrame(0, false);
  // The press goes to OnThoughtPress and not straight to a behaviour, so FlipCallbacks can change
  // what a press does without registering a new handler.
  m_thought->SetOnMouseLeftButtonPressCallBackFunction([this] { OnThoughtPress(); });
  m_thought->m_CursorID = kChalkHandCursor;
  m_thought->m_IsExecutingMouseEvents = true;

  // The image's children count from its anchor: at (0, 0) the handle sits on the image's
  // centre, so its own turn keeps it in place.
  m_rotSymbol = new TBaseSceneNode();
  m_rotSymbol->SetName("RotSymbol");
  m_rotCircle = new TBoundingCircle(TVec3(0, 0, 0), 0.0f, "");
  m_rotSymbol->AddBoundingVolume(m_rotCircle, 0);
  // Needs m_thought and m_rotCircle to exist already: the circle starts with radius 0 and gets its
  // real one here, from the image's size.
  SetRotSize(m_rotSize);
  m_rotSymbol->SetOnMouseLeftButtonPressCallBackFunction([this] { OnRotSymbolPress(); });
  m_rotSymbol->SetOnMouseOverCallBackFunction([this] { OnRotateMouseOver(); });
  m_rotSymbol->m_CursorID = kChalkRotateCursor;
  m_rotSymbol->m_IsExecutingMouseEvents = true;
  // Visibility is the switch that PickUp, Drop and SetBubbleState use for the handle; its alpha
  // stays 0.
  m_rotSymbol->Transform()->m_Alpha = 0.0f;
  m_rotSymbol->Transform()->SetVisible(false);
  m_thought->AddChild(m_rotSymbol, true);
  m_rotSymbol->MoveToTopLayer();

  m_rotBounce = std::make_unique<TRotateBounceAnim>(m_thought, -7.5f, 7.5f, 1500.0f, true, false, 0.0f);
  m_rotBounce->SetEaseType(EEaseInAndOut);
  m_rotSymbolRot = std::make_unique<TRotateByAnim>(m_rotSymbol, 360.0f, false, 500.0f);
  // Five turns of 72 degrees make a full circle, so repeated presses bring the piece back to the
  // angle it started from.
  m_rotate = std::make_unique<TRotateByAnim>(m_thought, 72.0f, true, 500.0f);
  m_rotate->AddOnStopAnimationListener([this] { OnRotateStop(); });
  m_fadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, false);

  // Until the mouse has been over the handle, the image grabs and the handle turns. This differs
  // from both settings of FlipCallbacks, so calling it with false does not bring this pairing
  // back.
  m_thoughtPressCallback = [this] { PressToGrab(); };
  m_rotatePressCallback = [this] { PressToRotate(); };
}

TCHThoughtNode::~TCHThoughtNode() { Quiet({m_rotBounce.get(), m_rotSymbolRot.get(), m_rotate.get(), m_fadeOut.get()}); }

void TCHThoughtNode::PressToGrab() {
  // While the piece is being dragged, a press over the hot spot that bears its name is not treated
  // as a grab.
  if (m_IsDragging && m_scene->CollideMouseWithHotSpot(Name())) return;
  // The scene decides whether the piece may be taken. If it refuses, the piece keeps its bubble
  // scale and goes on wobbling.
  if (!m_scene->OnThoughtPress(Name())) return;
  m_thought->Transform()->m_Scale.SetVec(1.0f, 1.0f, 1.0f);
  m_rotBounce->StopAnimation();
}

void TCHThoughtNode::PressToRotate() {
  // A piece turns only while none is being carried.
  if (!m_scene->IsHolding("")) return;
  m_rotSymbolRot->StartAnimation();
  m_rotate->StartAnimation();
  // Image and handle both ignore the mouse during the turn, so a second press cannot start another
  // one halfway. OnRotateStop, the listener of m_rotate, switches them on again.
  m_thought->m_IsExecutingMouseEvents = false;
  m_rotSymbol->m_IsExecutingMouseEvents = false;
}

void TCHThoughtNode::OnRotateStop() {
  m_thought->m_IsExecutingMouseEvents = true;
  m_rotSymbol->m_IsExecutingMouseEvents = true;
}

// Swaps the cursors together with the callbacks, so the pointer shows what a press on that part
// will do. m_imagePressRotates records the choice for ImagePressRotates().
void TCHThoughtNode::FlipCallbacks(bool toRotate) {
  m_imagePressRotates = toRotate;
  if (toRotate) {
    m_thoughtPressCallback = [this] { PressToRotate(); };
    m_thought->m_CursorID = kChalkRotateCursor;
    m_rotatePressCallback = [this] { PressToGrab(); };
    m_rotSymbol->m_CursorID = kChalkHandCursor;
  } else {
    m_thoughtPressCallback = [this] { PressToGrab(); };
    m_rotatePressCallback = [this] { PressToGrab(); };
    m_thought->m_CursorID = kChalkHandCursor;
    m_rotSymbol->m_CursorID = kChalkHandCursor;
  }
}

void TCHThoughtNode::OnThoughtPress() {
  // A copy: the behaviour may swap the callbacks while it runs.
  const std::function<void()> callback = m_thoughtPressCallback;
  if (callback) callback();
}

void TCHThoughtNode::OnRotSymbolPress() {
  const std::function<void()> callback = m_rotatePressCallback;
  if (callback) callback();
}

void TCHThoughtNode::OnRotateMouseOver() {
  // Pieces that fit at any angle have no use for turning, so their callbacks are left as they are.
  if (!m_rotationIndependent) FlipCallbacks(true);
}

void TCHThoughtNode::PickUp() { m_rotSymbol->Transform()->SetVisible(false); }

// Ends a carry. A placed piece goes to its parent's origin and stops taking presses; making the
// outline its parent is left to the caller. Otherwise the piece stays where the mouse is and can
// be picked up or turned again.
void TCHThoughtNode::Drop(bool placed) {
  StopDrag();
  if (placed) {
    Transform()->m_Position.SetVec(0.0f, 0.0f, 0.0f);
    m_thought->m_IsExecutingMouseEvents = false;
    return;
  }
  // The position is in scene coordinates, which is why the piece must be a direct child of the
  // scene; one that already is does not get added again.
  const TVec3 at = m_scene->MouseInScene();
  Transform()->m_Position.SetVec(at.m_X, at.m_Y, 0.0f);
  if (GetParent() != m_scene) m_scene->AddChild(this, true);
  if (!m_rotationIndependent) {
    m_rotSymbol->Transform()->SetVisible(true);
    m_rotSymbol->m_IsExecutingMouseEvents = true;
  }
}

// Undoes what PressToGrab did: back to the bubble scale and wobbling again. A piece that fits at
// any angle also loses its start angle, for example 72 becomes 0 in both m_initRot and the image,
// so SetRotationIndependent has to come before this call. Other pieces keep the angle they were
// turned to.
void TCHThoughtNode::SetBubbleState() {
  if (m_rotationIndependent) {
    m_initRot = 0.0f;
    m_thought->Transform()->SetRotation(0.0f);
  }
  m_thought->Transform()->m_Scale.SetVec(m_initSize, m_initSize, 1.0f);
  m_thought->m_IsExecutingMouseEvents = true;
  m_rotBounce->StartAnimation();
  m_rotSymbol->Transform()->SetVisible(false);
}

void TCHThoughtNode::SetRotSize(float size) {
  m_rotSize = size;
  const float w = static_cast<float>(m_thought->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_thought->GetCurrentVisualHeight());
  // The shorter side sets the radius, so at size 1 the circle does not reach past the image: 200 x
  // 120 gives 120 x 1 x 0.5 = 60.
  m_rotCircle->m_Radius = std::min(w, h) * size * 0.5f;
}

// Restores the alpha only. After Disable, the image takes presses again through SetBubbleState,
// and the handle through Drop.
void TCHThoughtNode::Reset() { Transform()->m_Alpha = 1.0f; }

void TCHThoughtNode::Disable() {
  Transform()->m_Alpha = 0.0f;
  m_thought->m_IsExecutingMouseEvents = false;
  m_rotSymbol->m_IsExecutingMouseEvents = false;
}

void TCHThoughtNode::FadeOut() { m_fadeOut->StartAnimation(); }

// ---------------------------------------------------------------------------------------
// The thought bubble

TChalkboardThoughtBubble::TChalkboardThoughtBubble(float x, float y, TChalkboardScene* scene)
    : TSceneNode("ThoughtBubble", kBubbleImage, true, true), m_scene(scene) {
  SetName("ThoughtBubble");
  Transform()->m_Position.SetVec(x, y, 0.0f);
  AddFrameBoundingFrame(0, false);
  m_IsExecutingMouseEvents = true;
  SetOnMouseLeftButtonPressCallBackFunction([this] { OnPress(); });
  // Offsets from the bubble's own position, one row per holder. The loop runs over m_thoughtRoots,
  // so table and array must keep the same length.
  const float holders[5][2] = {{85, 128}, {187, 66}, {294, 118}, {246, 178}, {153, 190}};
  for (size_t i = 0; i < m_thoughtRoots.size(); ++i) {
    auto* holder = new TBaseSceneNode();
    holder->SetName("ThoughtRoot" + std::to_string(i));
    holder->Transform()->m_Position.SetVec(holders[i][0], holders[i][1], 0.0f);
    AddChild(holder, true);
    m_thoughtRoots[i] = holder;
  }
  m_fadeIn = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f / 3.0f, true);
  m_fadeIn->AddOnStopAnimationListener([this] { OnFadeInStop(); });
  m_fadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f / 3.0f, false);
  m_fadeOut->AddOnStopAnimationListener([this] { OnFadeOutStop(); });
}

TChalkboardThoughtBubble::~TChalkboardThoughtBubble() { Quiet({m_fadeIn.get(), m_fadeOut.get()}); }

void TChalkboardThoughtBubble::FadeIn(bool animate) {
  // OnFadeOutStop leaves the bubble hidden, so it must be made visible before the fade can show.
  // Without animation the stop handler is called directly, which gives the same end state.
  Transform()->SetVisible(true);
  if (animate) {
    m_fadeIn->StartAnimation();
  } else {
    OnFadeInStop();
  }
}

void TChalkboardThoughtBubble::FadeOut(bool animate) {
  // Input goes off at once, not at the end of the fade, so no piece can be put into a bubble that
  // is disappearing. OnFadeInStop turns it on again.
  m_IsExecutingMouseEvents = false;
  if (animate) {
    m_fadeOut->StartAnimation();
  } else {
    OnFadeOutStop();
  }
}

void TChalkboardThoughtBubble::OnFadeInStop() {
  m_IsExecutingMouseEvents = true;
  Transform()->m_Alpha = 1.0f;
}

void TChalkboardThoughtBubble::OnFadeOutStop() {
  Transform()->m_Alpha = 0.0f;
  Transform()->SetVisible(false);
}

void TChalkboardThoughtBubble::AttachThoughtNode(TCHThoughtNode* node, int32_t holder) {
  if (node == nullptr) return;
  // A holder counts as free when its node has no children. With holders 0 and 1 taken, -1 becomes
  // 2; with all five taken it stays -1, and the range check below returns without moving the
  // piece.
  if (holder == -1) {
    for (int32_t i = 0; i < static_cast<int32_t>(m_thoughtRoots.size()); ++i) {
      if (m_thoughtRoots[static_cast<size_t>(i)]->Children().empty()) {
        holder = i;
        break;
      }
    }
  }
  if (holder < 0 || holder >= static_cast<int32_t>(m_thoughtRoots.size())) return;
  TBaseSceneNode* root = m_thoughtRoots[static_cast<size_t>(holder)];
  if (!root->Children().empty()) return;
  root->AddChild(node, true);
  m_thoughtNodes[static_cast<size_t>(holder)] = node;
  node->m_rootID = holder;
}

void TChalkboardThoughtBubble::ResetThoughtNodes() {
  for (TBaseSceneNode* root : m_thoughtRoots) root->ClearChildren(false, false);
  m_thoughtNodes.fill(nullptr);
}

TBaseSceneNode* TChalkboardThoughtBubble::GetThoughtRoot(int32_t holder) const {
  if (holder < 0 || holder >= static_cast<int32_t>(m_thoughtRoots.size())) return nullptr;
  return m_thoughtRoots[static_cast<size_t>(holder)];
}

void TChalkboardThoughtBubble::OnPress() {
  if (m_scene->IsHolding("")) return;
  // The piece is looked up before the held name is cleared, since that name is the only link to it
  // here.
  TCHThoughtNode* piece = m_scene->GetThoughtNode(m_scene->ThoughtHeld());
  m_scene->SetThoughtHeld("");
  if (piece == nullptr) return;
  piece->SetBubbleState();
  piece->StopDrag();
  // The holder carries the offset within the bubble, so the piece itself sits at (0, 0).
  piece->Transform()->m_Position.SetVec(0.0f, 0.0f, 0.0f);
  AttachThoughtNode(piece, -1);
}

// ---------------------------------------------------------------------------------------
// A final thought

TCHFinalThought::TCHFinalThought(const std::string& outlinePath, const std::string& finalePath) {
  m_outline = NewImage("outline", outlinePath, this);
  m_outline->Transform()->m_Alpha = 1.0f;
  m_finale = NewImage("finale", finalePath, this);
  m_OutlineFadeOut = std::make_unique<TAlphaAnim>(m_outline, 0.0f, 1.0f, 2.0f, false);
  m_FinaleFadeIn = std::make_unique<TFadeHoldFadeAnim>(m_finale, 0.0f, 1.0f, 1.0f, 500.0f, 100.0f, 0.0f, false, false);
  // Completion is reported by the finished drawing's animation alone; the outline's fade has no
  // listener.
  m_FinaleFadeIn->AddOnStopAnimationListener([this] { OnFinaleFadeInStop(); });
  Reset();
}

TCHFinalThought::~TCHFinalThought() { Quiet({m_OutlineFadeOut.get(), m_FinaleFadeIn.get()}); }

void TCHFinalThought::Reset() {
  m_finale->Transform()->m_Alpha = 0.0f;
  m_outline->Transform()->m_Alpha = 1.0f;
}

void TCHFinalThought::RevealFinale() {
  // Both animations start together, so the outline fades while the drawing appears.
  m_OutlineFadeOut->StartAnimation();
  m_FinaleFadeIn->StartAnimation();
}

void TCHFinalThought::OnFinaleFadeInStop() {
  // The callback is optional, and calling an empty std::function would throw.
  if (m_onFinaleFadeInStopCallback) m_onFinaleFadeInStopCallback();
}

// ---------------------------------------------------------------------------------------
// The balloon

TCHBalloon::TCHBalloon() {
  SetName("Balloon");
  const std::string art = kBalloonArt;
  struct TPart {
    TSceneNode** field;
    const char* name;
    const char* image;
    float x, y, alpha;
  };
  // The last column is the starting alpha: the ropes are visible from the start, the other parts
  // wait for their Reveal call. Each row also names the member that receives its node.
  const TPart parts[] = {{&m_iris, "iris", "Iris.png", 107.5f, 389.0f, 0.0f},
                         {&m_fire, "fire", "fireFinal.png", 117.0f, 288.0f, 0.0f},
                         {&m_basket, "basket", "basketFinal.png", 102.0f, 447.0f, 0.0f},
                         {&m_balloon, "balloon", "balloonFinal.png", 133.0f, 131.5f, 0.0f},
                         {&m_ropes, "ropes", "Ropes.png", 126.0f, 321.0f, 1.0f}};
  for (const TPart& part : parts) {
    TSceneNode* node = NewImage(part.name, art + part.image, this);
    node->SetAnchorToImageCenter();
    node->Transform()->m_Position.SetVec(part.x, part.y, 0.0f);
    node->Transform()->m_Alpha = part.alpha;
    *part.field = node;
  }
  // The first balloon gets smoke0 and fire0, the next smoke1 and fire1. The count never goes down,
  // so a destroyed balloon's names are not used again.
  const std::string number = std::to_string(BalloonCount.fetch_add(1));
  m_smokeName = "smoke" + number;
  m_fireName = "fire" + number;
  m_fire->AddParticleEmitter("dfTorchSmoke", m_smokeName, nullptr, true, false, false);
  m_fire->AddParticleEmitter("dfTorchFire", m_fireName, nullptr, true, false, false);
  m_basketFadeIn = std::make_unique<TAlphaAnim>(m_basket, 0.0f, 1.0f, 2.0f, true);
  m_balloonFadeIn = std::make_unique<TAlphaAnim>(m_balloon, 0.0f, 1.0f, 2.0f, true);
  m_fireFadeIn = std::make_unique<TAlphaAnim>(m_fire, 0.0f, 1.0f, 2.0f, true);
}

TCHBalloon::~TCHBalloon() { Quiet({m_basketFadeIn.get(), m_balloonFadeIn.get(), m_fireFadeIn.get()}); }

namespace {
// Both ways end with the part fully shown; without animation it jumps there.
void RevealPart(TSceneNode* part, TAlphaAnim* fade, bool animate) {
  if (animate) {
    fade->StartAnimation();
  } else {
    part->Transform()->m_Alpha = 1.0f;
  }
}
}  // namespace

void TCHBalloon::RevealBalloon(bool animate) { RevealPart(m_balloon, m_balloonFadeIn.get(), animate); }
void TCHBalloon::RevealBasket(bool animate) { RevealPart(m_basket, m_basketFadeIn.get(), animate); }
void TCHBalloon::RevealFire(bool animate) { RevealPart(m_fire, m_fireFadeIn.get(), animate); }
// The iris has no fade, so it appears at once even when Reveal is called with animation.
void TCHBalloon::RevealIris() { m_iris->Transform()->m_Alpha = 1.0f; }

void TCHBalloon::Reveal(bool animate) {
  RevealBalloon(animate);
  RevealFire(animate);
  RevealBasket(animate);
  RevealIris();
}

// Separate from RevealFire, which changes only the alpha of the fire node; the emitters attached
// to that node are started here.
void TCHBalloon::StartFire() { m_fire->StartParticleEmitterGroup(); }
