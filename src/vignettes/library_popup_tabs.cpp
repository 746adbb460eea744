/*
 * Builds the book's pull-tab pieces, where a tab slides out of a picture and the hand drags it
 * along a line. The drag's progress is handed to a list of timed animations, so panels and face
 * parts follow the hand and stay where it leaves them. A piece is built in a fixed order: the tab
 * with its line, then the pictures and their moves, then the drag that drives those moves, and
 * last the listener on the tab's reveal. Two of the cases compare the drag's progress with a
 * threshold before they open a close-up. The left-most case goes further: a finished drag brings
 * out a lever, and pressing that reports to the book.
 */
#include "vignettes/library_popup_tabs.h"

#include <cmath>
#include <initializer_list>

#include "core/game_engine.h"
#include "core/engine_interfaces.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/mouse_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "services/sound_manager.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/library_popup_statue.h"

namespace {

// Ends in a separator because file names are appended to it directly.
const std::string kArt = "DATA\\ART\\Chapter2\\Pop_up_Book\\";
constexpr int32_t kPointerCursor = 0;
constexpr int32_t kVignetteCursor = 6;
constexpr int32_t kHandCursor = 14;
constexpr float kPixelAlphaThreshold = 1.0f / 255.0f;
constexpr int32_t kFirstNoteKind = 44;
constexpr int32_t kSecondNoteKind = 45;
// Share of the drag that must be exceeded before the note can be opened. On this case's line from
// (100.5, 6.5) to (115.5, -22.5), 0.63 puts the tab at about (110, -11.8).
constexpr float kNoteReach = 0.63f;
// The same kind of threshold for the beacon piece: on the line from (17, 25) to (86, 3) it is
// passed at about (69.4, 8.3).
constexpr float kBeaconReach = 0.76f;
// The tab and the lever report two steps of this one task, so both calls have to use the same
// identifier.
const char* const kDoorTask = "TASK_OPEN_STATUE_DOOR";

// With the anchor at the image's centre, the given point is the picture's middle, not its corner.
// The start and end points of the moves below are measured the same way.
TSceneNode* CentredPicture(const std::string& name, const std::string& file, TBaseSceneNode* parent, const TVec3& at,
                           float alpha = 1.0f) {
  TSceneNode* node = NewPicture(name, file, parent, at.X(), at.Y(), alpha);
  node->SetAnchorToImageCenter();
  return node;
}

// Only builds the animation; nothing moves until it is started or driven by a drag. The default of
// 1000 is the same figure the drag and the faces' turns are given, so keep them in step.
std::unique_ptr<TLinePathTimeAnim> Move(TBaseSceneNode* node, const TVec3& from, const TVec3& to, float ms = 1000.0f) {
  return std::make_unique<TLinePathTimeAnim>(node, from, to, ms, false, false);
}

// Does nothing when there is no engine or no vignette manager.
void OpenNote(int32_t kind) {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->OpenVignette(kind, -1);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The shared shape

TLBPopupPullTabNode::TLBPopupPullTabNode(TLBPopupBookHooks* vignette, const std::string& name, const TVec3& at)
    : m_vignette(vignette) {
  // Tab, pictures and hit areas become children of this node, so their coordinates are relative to
  // the position set here.
  SetName(name);
  Transform()->m_Position = at;
}

// The derived class's members, among them the driven moves, are already destroyed when this runs.
// So only the reveal and the drag are quieted here, and m_driven must not be walked.
TLBPopupPullTabNode::~TLBPopupPullTabNode() { Quiet({m_tabReveal.get(), m_tabDrag.get()}); }

// Detaches the stop listeners before stopping, because a stop notifies them and they would call
// into an object that is being destroyed. Null entries are skipped.
void TLBPopupPullTabNode::Quiet(std::initializer_list<TBaseAnimation*> animations) {
  for (TBaseAnimation* a : animations) {
    if (a == nullptr) continue;
    a->ClearOnStopAnimationListeners(true);
    a->StopAnimation();
  }
}

// Has to run before CreateTabAnimations, which uses the tab and the line stored here. The name
// serves as both node name and image file name, and the anchor argument is ignored when
// anchorAtCentre is set.
void TLBPopupPullTabNode::CreateTab(const std::string& name, const TTabLine& line, bool anchorAtCentre,
                                    const TVec3& anchor) {
  m_line = line;
  m_tab = NewPicture(name, kArt + name + ".png", this, line.revealFrom.X(), line.revealFrom.Y());
  if (anchorAtCentre)
    m_tab->SetAnchorToImageCenter();
  else
    m_tab->Transform()->m_Anchor = anchor;
  m_tab->AddFrameBoundingFrame(0, false);
  m_tab->m_CursorID = kHandCursor;
  m_tab->SetOnMouseLeftButtonPressCallBackFunction([this] { OnTabPress(); });
  m_tab->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnTabRelease(); });
  // The hand can leave the tab during a drag, so a release elsewhere has to end it as well;
  // otherwise the drag would go on with the button up.
  m_tab->SetOnMouseLeftButtonReleaseOutsideCallBackFunction([this] { OnTabRelease(); });
}

// Call this once the driven moves exist, since only raw pointers to them are kept; the derived
// class owns them. The reveal is created here too, so its stop listeners can only be added
// afterwards.
void TLBPopupPullTabNode::CreateTabAnimations(const std::vector<TBaseTimeAnimation*>& driven) {
  m_driven = driven;
  // The drag starts where the reveal ends, so the tab does not jump when it is first pulled. The
  // two flags are opposites, so one mouse axis is followed: the middle left tab travels 69 across
  // but only 22 up, and follows X.
  m_tabDrag = std::make_unique<TMouseDragOnLineAnim>(m_tab, m_line.revealTo, m_line.dragEnd, m_line.followMouseX,
                                                     !m_line.followMouseX, 1000.0f);
  m_tabDragListener = new TMouseDragProgressListener(m_tabDrag.get());
  for (TBaseTimeAnimation* move : driven) m_tabDragListener->AddAnimation(move);
  m_tabDrag->AddOnFrameListener(m_tabDragListener);
  m_tabReveal = Move(m_tab, m_line.revealFrom, m_line.revealTo, 250.0f);
}

// Clears the previous time along with the current one, so that the next pull does not begin with a
// step left over from the last. Restoring the nodes' rest poses is left to the derived Reset.
void TLBPopupPullTabNode::Rewind(TBaseTimeAnimation* animation) {
  animation->StopAnimation();
  animation->SetT(0.0f);
  animation->m_PrevT = 0.0f;
}

// The value outlasts the end of the drag, which is why reach and completion can still be tested
// after the release. The drag must already have been created.
float TLBPopupPullTabNode::TabProgress() const { return m_tabDrag->m_t; }

void TLBPopupPullTabNode::OnTabPress() { StartTabDrag(); }

void TLBPopupPullTabNode::OnTabRelease() { StopTabDrag(); }

void TLBPopupPullTabNode::StartTabDrag() {
  m_tabDrag->StartAnimation();
  PlaySoundEvent("SFX_Tab");
}

// Nothing pulls the tab back, so a half-opened piece stays half open and keeps its progress.
void TLBPopupPullTabNode::StopTabDrag() { m_tabDrag->StopAnimation(); }

// When animated, the tab ignores the mouse until the reveal stops. The listener that turns it on
// again is added by each derived constructor, so a new kind of tab needs one too. Without
// animation the tab is put at the reveal's end and is usable at once.
void TLBPopupPullTabNode::EnableTab(bool animate) {
  if (animate) {
    m_tab->m_IsExecutingMouseEvents = false;
    m_tabReveal->StartAnimation();
    return;
  }
  m_tab->Transform()->m_Position = m_line.revealTo;
  m_tab->Transform()->m_Alpha = 1.0f;
  m_tab->m_IsExecutingMouseEvents = true;
}

void TLBPopupPullTabNode::EnableMouse(bool enabled) { m_tab->m_IsExecutingMouseEvents = enabled; }

// Tucks the tab back to the start of its reveal, so EnableTab is needed before it can be pulled
// again. Zeroing the progress also puts anything gated by it out of reach.
void TLBPopupPullTabNode::Reset() {
  m_tabDrag->StopAnimation();
  m_tabDrag->m_t = 0.0f;
  m_tab->Transform()->m_Position = m_line.revealFrom;
  for (TBaseTimeAnimation* move : m_driven) Rewind(move);
}

// ---------------------------------------------------------------------------------------
// TLBPopupMidRightBookCase

TLBPopupMidRightBookCase::TLBPopupMidRightBookCase(TLBPopupBookHooks* vignette)
    : TLBPopupPullTabNode(vignette, "bcMidRight", TVec3(568, 108, 0)) {
  // The tab slides from the first point to the second, and is then dragged from the second to the
  // third. It is created before the case, so the case's picture covers the part still inside.
  CreateTab("tabs_BCright", {TVec3(86.5f, 52.5f, 0), TVec3(100.5f, 6.5f, 0), TVec3(115.5f, -22.5f, 0), true}, false,
            TVec3(41.5f, 19.5f, 0));
  m_case = NewPicture("BC_right", kArt + "BC_right.png", this, 0.0f, 0.0f);
  m_upperPanel = CentredPicture("BC_right_doorhigh", kArt + "BC_right_doorhigh.png", m_case, TVec3(101, 130.5f, 0));
  m_lowerPanel = CentredPicture("BC_right_doorlow", kArt + "BC_right_doorlow.png", m_case, TVec3(78, 192.5f, 0));
  m_note = new TBaseSceneNode();
  m_note->SetName("note");
  m_note->Transform()->m_Position.SetVec(80.0f, 160.0f, 0.0f);
  // The note has no picture of its own here, only this circle. With radius 40 around (80, 160) it
  // spans y 120 to 200, across the gap that opens between the two panels.
  m_note->AddBoundingVolume(new TBoundingCircle(TVec3(0, 0, 0), 40.0f, ""), 0);
  m_note->m_IsExecutingMouseEvents = true;
  m_note->SetOnMouseLeftButtonPressCallBackFunction([this] { OnNotePress(); });
  m_note->SetOnMouseOverCallBackFunction([this] { OnNoteMouseOver(); });
  AddChild(m_note, true);

  // The panels part vertically: the upper rises by 61.5 while the lower sinks by 47.5. Their start
  // points are repeated in Reset and have to be changed together.
  m_upperPanelMove = Move(m_upperPanel, TVec3(101, 130.5f, 0), TVec3(116, 69, 0));
  m_lowerPanelMove = Move(m_lowerPanel, TVec3(78, 192.5f, 0), TVec3(64.5f, 240, 0));
  CreateTabAnimations({m_upperPanelMove.get(), m_lowerPanelMove.get()});
  // Gives the tab its mouse events back when the reveal that EnableTab started has ended.
  m_tabReveal->AddOnStopAnimationListener(new TToggleMouseEventListener(m_tab, true));
}

TLBPopupMidRightBookCase::~TLBPopupMidRightBookCase() { Quiet({m_upperPanelMove.get(), m_lowerPanelMove.get()}); }

// The base rewinds the moves first and the rest positions are written after it, so whatever the
// rewind does to the panels is overwritten.
void TLBPopupMidRightBookCase::Reset() {
  TLBPopupPullTabNode::Reset();
  m_upperPanel->Transform()->m_Position.SetVec(101.0f, 130.5f, 0.0f);
  m_lowerPanel->Transform()->m_Position.SetVec(78.0f, 192.5f, 0.0f);
  ActivateNote(true);
}

bool TLBPopupMidRightBookCase::CanReachNote() const { return TabProgress() > kNoteReach; }

// Changes the cursor only; whether a press has any effect is decided in OnNotePress.
void TLBPopupMidRightBookCase::ActivateNote(bool active) { m_note->m_CursorID = active ? kVignetteCursor : kPointerCursor; }

// Worked out afresh each time the mouse comes over, since the tab may have been pulled or reset in
// between.
void TLBPopupMidRightBookCase::OnNoteMouseOver() { ActivateNote(CanReachNote()); }

// The circle takes presses even while the panels are shut, so the reach is tested again here.
void TLBPopupMidRightBookCase::OnNotePress() {
  if (CanReachNote()) OpenNote(kFirstNoteKind);
}

// ---------------------------------------------------------------------------------------
// TLBPopupMidLeftBookCase

TLBPopupMidLeftBookCase::TLBPopupMidLeftBookCase(TLBPopupBookHooks* vignette)
    : TLBPopupPullTabNode(vignette, "bcMidLeft", TVec3(185, 188, 0)) {
  // The tab is anchored at its centre, so the empty last argument is not used.
  CreateTab("tabs_BCleft", {TVec3(28, 45, 0), TVec3(17, 25, 0), TVec3(86, 3, 0), true}, true, TVec3());
  // Built at the reveal's end; Reset puts it at the start.
  m_tab->Transform()->m_Position.SetVec(17.0f, 25.0f, 0.0f);
  m_case = NewPicture("bcLeft", kArt + "BC_left.png", this, 0.0f, 0.0f);
  // Behind the panels.
  m_beacon = NewPicture("beaconPiece", kArt + "TOOL_beacon2.png", m_case, 80.5f, 83.0f);
  m_beacon->AddFrameBoundingFrame(0, false);
  // The piece receives the mouse from the start, even when covered; CanReachBeacon decides what a
  // press does.
  m_beacon->m_IsExecutingMouseEvents = true;
  m_beacon->m_CursorID = kPointerCursor;
  m_beacon->SetOnMouseLeftButtonPressCallBackFunction([this] { OnBeaconPress(); });
  m_beacon->SetOnMouseOverCallBackFunction([this] { OnBeaconMouseOver(); });
  m_leftPanel = CentredPicture("BC_left_door1", kArt + "BC_left_door1.png", m_case, TVec3(69.5f, 91.5f, 0));
  m_rightPanel = CentredPicture("BC_left_door2", kArt + "BC_left_door2.png", m_case, TVec3(92.5f, 82.5f, 0));

  // The panels slide apart sideways, the left one by 22 and the right one by 15, which uncovers
  // the piece behind them.
  m_leftPanelMove = Move(m_leftPanel, TVec3(69.5f, 91.5f, 0), TVec3(47.5f, 96.5f, 0));
  m_rightPanelMove = Move(m_rightPanel, TVec3(92.5f, 82.5f, 0), TVec3(107.5f, 76.5f, 0));
  CreateTabAnimations({m_leftPanelMove.get(), m_rightPanelMove.get()});
  m_tabReveal->AddOnStopAnimationListener(new TToggleMouseEventListener(m_tab, true));
}

TLBPopupMidLeftBookCase::~TLBPopupMidLeftBookCase() { Quiet({m_leftPanelMove.get(), m_rightPanelMove.get()}); }

// Closes the panels but does not show a beacon piece that has been taken; its visibility is left
// as it is.
void TLBPopupMidLeftBookCase::Reset() {
  TLBPopupPullTabNode::Reset();
  m_leftPanel->Transform()->m_Position.SetVec(69.5f, 91.5f, 0.0f);
  m_rightPanel->Transform()->m_Position.SetVec(92.5f, 82.5f, 0.0f);
}

bool TLBPopupMidLeftBookCase::CanReachBeacon() const { return TabProgress() > kBeaconReach; }

void TLBPopupMidLeftBookCase::ActivateBeacon(bool active) {
  m_beacon->m_CursorID = active ? kVignetteCursor : kPointerCursor;
}

void TLBPopupMidLeftBookCase::OnBeaconMouseOver() { ActivateBeacon(CanReachBeacon()); }

// Opens the close-up without hiding the piece, which is left to TakeBeacon.
void TLBPopupMidLeftBookCase::OnBeaconPress() {
  if (CanReachBeacon()) OpenNote(kSecondNoteKind);
}

void TLBPopupMidLeftBookCase::TakeBeacon() { m_beacon->Transform()->SetVisible(false); }

// Without a book the piece counts as not taken and stays visible.
void TLBPopupMidLeftBookCase::ApplySaveState() {
  if (m_vignette != nullptr && m_vignette->IsBeaconTaken()) TakeBeacon();
}

// ---------------------------------------------------------------------------------------
// The faces

namespace {

// The order of the parts matters: left brow shadow, right brow shadow, left brow, right brow,
// mouth. The constructor and Reset pick them by index, and the shadows come first so that the
// brows are drawn over them. Each part gives its start, its end and the amount it turns.
const TLBPopupBookFace::TFaceLayout kRightFace = {
    "faceRight", TVec3(664, 240, 0), "tabs_BCface_right", TVec3(129, 121, 0), TVec3(145.5f, 144.5f, 0),
    TVec3(59.5f, 224.5f, 0), "bcFaceRight", "BC_face_right.png",
    {{"faceright_browleft_S", TVec3(105, 56, 0), TVec3(99.8f, 58.3f, 0), 46.1f},
     {"faceright_browright_S", TVec3(138, 118, 0), TVec3(134.7f, 115.3f, 0), -42.5f},
     {"faceright_browleft", TVec3(95, 53, 0), TVec3(94, 57.5f, 0), 41.7f},
     {"faceright_browright", TVec3(131.5f, 119, 0), TVec3(130.5f, 113, 0), -47.7f},
     {"faceright_mouth", TVec3(52.5f, 169, 0), TVec3(53.5f, 164, 0), 0.0f}}};

const TLBPopupBookFace::TFaceLayout kLeftFace = {
    "faceLeft", TVec3(85, 346, 0), "tabs_BCface_left", TVec3(47, 64, 0), TVec3(12.5f, 77.5f, 0),
    TVec3(64.5f, 144.5f, 0), "bcFaceLeft", "BC_faceleft.png",
    {{"faceleft_browleft_S", TVec3(46, 63, 0), TVec3(43.8f, 66.3f, 0), -72.0f},
     {"faceleft_browright_S", TVec3(88, 39.5f, 0), TVec3(89.7f, 43.3f, 0), 64.9f},
     {"faceleft_browleft", TVec3(49.5f, 68, 0), TVec3(43.5f, 73, 0), -75.0f},
     {"faceleft_browright", TVec3(90, 45, 0), TVec3(96, 45.5f, 0), 62.0f},
     {"faceleft_mouth", TVec3(107, 120.5f, 0), TVec3(110, 128.5f, 0), 0.0f}}};

}  // namespace

// Five parts with a move and a turn each make ten animations, all driven by one drag. Both faces
// share this code and differ only in their layout.
TLBPopupBookFace::TLBPopupBookFace(TLBPopupBookHooks* vignette, const TFaceLayout& layout)
    : TLBPopupPullTabNode(vignette, layout.nodeName, layout.at), m_layout(layout) {
  CreateTab(layout.tabName, {layout.tabStart, layout.tabOut, layout.dragEnd, false}, true, TVec3());
  m_face = NewPicture(layout.faceName, kArt + layout.faceImage, this, 0.0f, 0.0f);
  TSceneNode* parts[5] = {};
  for (int i = 0; i < 5; ++i)
    parts[i] = CentredPicture(layout.parts[i].name, kArt + layout.parts[i].name + ".png", m_face, layout.parts[i].start);
  m_leftBrowShadow = parts[0];
  m_rightBrowShadow = parts[1];
  m_leftBrow = parts[2];
  m_rightBrow = parts[3];
  m_mouth = parts[4];
  auto move = [&](int i) { return Move(parts[i], layout.parts[i].start, layout.parts[i].end); };
  // The turn is relative: it is added to the rotation the part has when it begins, so the parts
  // have to start from zero.
  auto turn = [&](int i) {
    return std::make_unique<TRotateByTimeAnim>(parts[i], layout.parts[i].turn, 1000.0f, ELinear, false, false);
  };
  m_leftBrowShadowMove = move(0);
  m_rightBrowShadowMove = move(1);
  m_leftBrowMove = move(2);
  m_rightBrowMove = move(3);
  m_mouthMove = move(4);
  m_leftBrowShadowRotate = turn(0);
  m_rightBrowShadowRotate = turn(1);
  m_leftBrowRotate = turn(2);
  m_rightBrowRotate = turn(3);
  // Both layouts give the mouth a turn of 0, so it only shifts; a layout with another value would
  // work without new code.
  m_mouthRotate = turn(4);
  CreateTabAnimations({m_leftBrowMove.get(), m_rightBrowMove.get(), m_mouthMove.get(), m_leftBrowRotate.get(),
                       m_rightBrowRotate.get(), m_mouthRotate.get(), m_leftBrowShadowMove.get(),
                       m_leftBrowShadowRotate.get(), m_rightBrowShadowMove.get(), m_rightBrowShadowRotate.get()});
  m_tabReveal->AddOnStopAnimationListener(new TToggleMouseEventListener(m_tab, true));
}

TLBPopupBookFace::~TLBPopupBookFace() {
  Quiet({m_leftBrowMove.get(), m_rightBrowMove.get(), m_mouthMove.get(), m_leftBrowShadowMove.get(),
         m_rightBrowShadowMove.get(), m_leftBrowRotate.get(), m_rightBrowRotate.get(), m_mouthRotate.get(),
         m_leftBrowShadowRotate.get(), m_rightBrowShadowRotate.get()});
}

// Rewinding the turns is not relied on to straighten the parts, so the rotation is set to zero as
// well as the position. The array has to follow the order of the layout's parts.
void TLBPopupBookFace::Reset() {
  TLBPopupPullTabNode::Reset();
  TSceneNode* parts[5] = {m_leftBrowShadow, m_rightBrowShadow, m_leftBrow, m_rightBrow, m_mouth};
  for (int i = 0; i < 5; ++i) {
    parts[i]->Transform()->m_Position = m_layout.parts[i].start;
    parts[i]->Transform()->SetRotation(0.0f);
  }
}

TLBPopupRightBookFace::TLBPopupRightBookFace(TLBPopupBookHooks* vignette) : TLBPopupBookFace(vignette, kRightFace) {}

TLBPopupLeftBookFace::TLBPopupLeftBookFace(TLBPopupBookHooks* vignette) : TLBPopupBookFace(vignette, kLeftFace) {}

// ---------------------------------------------------------------------------------------
// TLBPopupLeftBookCase

namespace {
// Y grows downwards, so the lever rises by 46.5 from here to kLeverOut.
const TVec3 kLeverIn(101, 145.5f, 0);
const TVec3 kLeverOut(100.5f, 99, 0);
// The same point as kLeverOut: the closed panel stands in front of the place where the lever comes
// to rest, and has to slide away before the lever can be seen.
const TVec3 kLeftMostPanelStart(100.5f, 99, 0);
}  // namespace

TLBPopupLeftBookCase::TLBPopupLeftBookCase(TLBPopupBookHooks* vignette)
    : TLBPopupPullTabNode(vignette, "bcLeftMost", TVec3(37, 173, 0)) {
  CreateTab("tabs_BCleftmost", {TVec3(76.5f, 45, 0), TVec3(65, 12, 0), TVec3(14, 65, 0), false}, true, TVec3());
  m_tab->Transform()->m_Position.SetVec(65.0f, 12.0f, 0.0f);
  // Stays hidden until EnableTab shows it.
  m_tab->Transform()->SetVisible(false);
  // A second copy of the tab's picture, made its child so that the glow travels with it during a
  // drag.
  m_tabGlow = NewPicture("tabs_BCleftmost", kArt + "tabs_BCleftmost.png", m_tab, 0.0f, 0.0f, -1.0f);
  m_tabGlow->SetAnchorToImageCenter();
  m_tabGlow->Transform()->SetVisible(false);
  // A child of the case, not of the tab, so the sparkles stay in place while the tab moves.
  m_tabEmitter = new TBaseSceneNode();
  m_tabEmitter->SetName("tabEmitter");
  m_tabEmitter->Transform()->m_Position.SetVec(52.0f, 8.0f, 0.0f);
  AddChild(m_tabEmitter, true);
  m_tabEmitter->AddParticleEmitter("Tab_reveal", "TLBPopupBookCaseLeftMostTabReveal", nullptr, true, false, false);

  m_bookCase = NewPicture("BC_leftmost", kArt + "BC_leftmost.png", this, 0.0f, 0.0f);
  m_lever = CentredPicture("BC_leftmost_lever", kArt + "BC_leftmost_lever.png", m_bookCase, kLeverIn);
  m_lever->AddFrameBoundingFrame(0, false);
  m_lever->m_CursorID = kHandCursor;
  // Half the width to the left and half the height down: a picture of 40 by 80 would give (-20,
  // 40). Measured from the centre that is the bottom left corner, so the lever swings about its
  // foot and not its middle.
  m_lever->Transform()->m_Pivot.SetVec(-m_lever->GetCurrentVisualWidth() / 2.0f,
                                       m_lever->GetCurrentVisualHeight() / 2.0f, 0.0f);
  m_lever->Transform()->SetRotation(0.0f);
  m_lever->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLeverPress(); });
  m_rightPanel = CentredPicture("BC_leftmost_door1", kArt + "BC_leftmost_door1.png", m_bookCase, kLeftMostPanelStart);
  // The cover takes the presses on the part of the lever it hides.
  m_leftCover = CentredPicture("BC_leftmost_doorcover", kArt + "BC_leftmost_doorcover.png", m_bookCase,
                               TVec3(73, 137, 0));
  // Tests the picture's pixels rather than its frame, so presses on the transparent parts can
  // still reach the lever.
  auto* hit = new TPixelPerfectCollision(m_leftCover, kPixelAlphaThreshold, "");
  // The node takes over the volume only if it accepts it; a refused one has to be deleted here.
  if (!m_leftCover->AddBoundingVolume(hit, 0)) delete hit;
  m_leftCover->m_IsExecutingMouseEvents = true;

  m_leverReveal = Move(m_lever, kLeverIn, kLeverOut);
  m_leverReveal->AddOnStopAnimationListener([this] { OnLeverRevealStop(); });
  // The pull swings the lever by 30.1 in 500 ms and back by the same amount in 1000 ms. The two
  // turns cancel, so it ends at the angle it started from, and both amounts have to be changed
  // together.
  m_leverPullPath = std::make_unique<TAnimationPath>(false);
  m_leverPull = new TRotateByTimeAnim(m_lever, 30.1f, 500.0f, ELinear, false, false);
  m_leverPullReturn = new TRotateByTimeAnim(m_lever, -30.1f, 1000.0f, ELinear, false, false);
  m_leverPullPath->AddPathNode(m_leverPull);
  m_leverPullPath->AddPathNode(m_leverPullReturn);
  // Covers the same line as the drag, for the case that opens without a hand on the tab.
  m_tabMove = Move(m_tab, TVec3(65, 12, 0), TVec3(14, 65, 0));
  m_tabMove->AddOnStopAnimationListener([this] { OnTabMoveStop(); });
  m_rightPanelMove = Move(m_rightPanel, kLeftMostPanelStart, TVec3(80, 138, 0));
  m_tabGlowPulse = std::make_unique<TAlphaPulsateAnim>(m_tabGlow, -1.0f, 0.0f, 1.0f, true, false, 0.0f);
  // The panel's move serves two ways: the drag drives it here, and OnTabRevealStop starts it by
  // itself.
  CreateTabAnimations({m_rightPanelMove.get()});
  m_tabReveal->AddOnStopAnimationListener([this] { OnTabRevealStop(); });
}

// The lever's pull is a path with its own stop call, so it is handled apart from the list; no
// listeners are attached to it in this class.
TLBPopupLeftBookCase::~TLBPopupLeftBookCase() {
  Quiet({m_tabMove.get(), m_rightPanelMove.get(), m_leverReveal.get(), m_tabGlowPulse.get()});
  if (m_leverPullPath) m_leverPullPath->StopAllAnimation();
}

// When animated, the mouse and the glow wait for OnTabRevealStop; otherwise both come on at once.
// The sparkles are separate, so that a restored book can show the tab without them.
void TLBPopupLeftBookCase::EnableTab(bool animate, bool startEmitter) {
  m_tab->Transform()->SetVisible(true);
  if (animate) {
    m_tab->m_IsExecutingMouseEvents = false;
    m_tabReveal->StartAnimation();
  } else {
    m_tab->m_IsExecutingMouseEvents = true;
    m_tabGlow->Transform()->SetVisible(true);
    m_tabGlowPulse->StartAnimation();
  }
  if (startEmitter) m_tabEmitter->StartParticleEmitterGroup();
}

// Chooses between two routes. If the lever was revealed earlier, the tab and panel replay their
// moves without the hand, then OnTabMoveStop raises the lever and OnLeverRevealStop decides
// whether it can be pressed. Otherwise the tab starts to glow and waits for the player.
void TLBPopupLeftBookCase::OnTabRevealStop() {
  if (m_vignette != nullptr && m_vignette->IsLeverRevealed()) {
    // The case opens by itself.
    m_tabGlow->Transform()->SetVisible(false);
    m_tabGlowPulse->StopAnimation();
    m_tab->m_IsExecutingMouseEvents = false;
    m_tabMove->StartAnimation();
    m_rightPanelMove->StartAnimation();
    return;
  }
  m_tab->m_IsExecutingMouseEvents = true;
  m_tabGlow->Transform()->SetVisible(true);
  m_tabGlowPulse->StartAnimation();
}

void TLBPopupLeftBookCase::OnTabMoveStop() { m_leverReveal->StartAnimation(); }

void TLBPopupLeftBookCase::OnLeverRevealStop() {
  // Once the doors are open the lever comes out but can no longer be pressed. Without a book the
  // doors count as closed.
  m_lever->m_IsExecutingMouseEvents = m_vignette == nullptr || !m_vignette->IsDoorsOpened();
}

// Compares with a small tolerance because the progress is a float: 0.99995 counts as complete,
// 0.999 does not.
bool TLBPopupLeftBookCase::IsTabComplete() const { return std::fabs(TabProgress() - 1.0f) < 0.0001f; }

// The book is told of each release, complete or not, and before the drag stops. Only a complete
// pull goes on to the lever, and RevealLever then turns the tab's mouse off so that the same tab
// cannot be released again at its end.
void TLBPopupLeftBookCase::OnTabRelease() {
  if (m_vignette != nullptr) m_vignette->OnLeftBookCaseTabRelease();
  StopTabDrag();
  if (!IsTabComplete()) return;
  RevealLever(true);
  SetTaskStepComplete(kDoorTask, "PULL_TAB");
}

// When animated, the lever becomes usable only through OnLeverRevealStop; otherwise it is placed
// and enabled here. Either way the tab has done its work and stops taking the mouse.
void TLBPopupLeftBookCase::RevealLever(bool animate) {
  if (animate) {
    PlaySoundEvent("SFX_RevealLever");
    m_leverReveal->StartAnimation();
  } else {
    m_lever->Transform()->m_Position = kLeverOut;
    m_lever->m_IsExecutingMouseEvents = true;
  }
  m_tab->m_IsExecutingMouseEvents = false;
  m_tabGlow->Transform()->SetVisible(false);
}

void TLBPopupLeftBookCase::OnLeverPress() {
  // Turned off first, so that a second press cannot restart the swing or report the step twice;
  // the end of the swing does not turn it on again.
  m_lever->m_IsExecutingMouseEvents = false;
  m_leverPullPath->StartAnimation();
  if (m_vignette != nullptr) m_vignette->OnLeftBookCaseLeverPress();
  SetTaskStepComplete(kDoorTask, "PULL_LEVER");
  PlaySoundEvent("SFX_PullLever");
}

// Enabling does not revive what is finished. With the lever revealed and the doors still closed,
// true leaves the tab off and turns the lever on; false turns both off.
void TLBPopupLeftBookCase::EnableMouse(bool enabled) {
  const bool revealed = m_vignette != nullptr && m_vignette->IsLeverRevealed();
  const bool opened = m_vignette != nullptr && m_vignette->IsDoorsOpened();
  m_tab->m_IsExecutingMouseEvents = enabled && !revealed;
  m_lever->m_IsExecutingMouseEvents = enabled && !opened;
}

// If the swirl was selected the tab is revealed again without sparkles, and OnTabRevealStop
// carries on from there when the lever had been found. Otherwise the tab stays hidden.
void TLBPopupLeftBookCase::ApplySaveState() {
  m_lever->m_IsExecutingMouseEvents = false;
  if (m_vignette != nullptr && m_vignette->IsSwirlSelected()) EnableTab(true, false);
}

// The base stops and rewinds the drag and the panel's move; the glow, the tab's own move and the
// lever's animations are known only here.
void TLBPopupLeftBookCase::Reset() {
  TLBPopupPullTabNode::Reset();
  m_tabGlow->Transform()->m_Alpha = -1.0f;
  m_tabGlow->Transform()->SetVisible(false);
  m_tabGlowPulse->StopAnimation();
  // Stopped before the lever's reveal, because the end of this move starts that reveal. In the
  // other order the lever could begin to rise again after being put back.
  m_tabMove->StopAnimation();
  m_leverReveal->StopAnimation();
  m_leverPullPath->StopAllAnimation();
  // Written after the animations have been stopped, so that none of them moves the lever away
  // again; the rotation is cleared in case the swing was cut short.
  m_lever->Transform()->m_Position = kLeverIn;
  m_lever->Transform()->SetRotation(0.0f);
  m_rightPanel->Transform()->m_Position = kLeftMostPanelStart;
}
