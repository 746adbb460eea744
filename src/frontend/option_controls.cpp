/*
 * Implements the sliders and check boxes of the options page and ties them to the game's settings.
 * A press on a slider's knob starts a drag animation; on its frames the base slider turns the
 * knob's position into a value from 0 to 1, and the concrete slider writes that value to its
 * setting. A check box reacts to the mouse release on its cell, flips its state, stores it and
 * shows or hides the mark. Changing full screen is the heavy case: it remakes the renderer and
 * returns to the previous mode if that fails.
 */
#include "frontend/option_controls.h"

#include <algorithm>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "frontend/options_menu.h"
#include "platform/logger.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/animation/mouse_anims.h"
#include "scene/nodes/stencil_scene_node.h"
#include "scene/transform.h"
#include "script/api/sound_music_api.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"

namespace {

constexpr float kKnobLeft = 10.0f;
constexpr float kKnobRight = 175.0f;
constexpr float kKnobGrip = 15.0f;  // the knob's left edge stays this far left of the pointer
constexpr float kDisabledAlpha = 0.3f;
const char* const kSliderSound = "SFX_MenuSlider";

TSceneNode* Image(TBaseSceneNode* parent, const std::string& name, const std::string& file, float x, float y) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0);
  if (parent != nullptr) parent->AddChild(node, true);
  return node;
}

TSceneNode* Page(TOptionsMenu* owner) { return owner->Background(); }

}  // namespace

// --- sliders -----------------------------------------------------------------------------

TSliderNode::TSliderNode(const std::string& name, TSceneNode* parent, TSliderControl* control)
    : TSceneNode(name, "data\\Art\\UI\\options\\Options_Eraser.png", true, true), m_parent(parent), m_Control(control) {
  SetName(name);
}

void TSliderNode::OnMouseLeftButtonPress(TObject*) {
  m_Control->OnMouseLeftButtonPress();
  m_Control->DragAnim()->StartAnimation();
}

// Both kinds of release must stop the animation that the press started, or the knob would keep
// following the pointer.
void TSliderNode::OnMouseLeftButtonRelease(TObject*) {
  m_Control->OnMouseLeftButtonRelease();
  m_Control->DragAnim()->StopAnimation();
}

void TSliderNode::OnMouseLeftButtonReleaseOutside(TObject*) {
  m_Control->OnMouseLeftButtonReleaseOutside();
  m_Control->DragAnim()->StopAnimation();
}

TSliderControl::TSliderControl(TSceneNode* parent, const std::string& name, float xCursor, float yCursor, float xMin,
                               float xMax, float value)
    : m_parent(parent),
      m_Value(value),
      m_XCursor(xCursor),
      m_YCursor(yCursor),
      m_XMinCursor(xMin),
      m_XMaxCursor(xMax) {
  // Made without a parent because it is handed to the stencil node, whose mask limits how much of
  // the line shows.
  m_ChalkLine = Image(nullptr, "ChalkLine" + name, "data\\Art\\UI\\options\\Options_ChalkLine.png", xMin + 5,
                      yCursor + 19);
  m_ChalkLine->m_StencilRenderType = 2;
  m_stencil = new TStencilSceneNode("data\\Art\\UI\\options\\ChalkLineStencil.png", m_ChalkLine);
  TBaseSceneNode* mask = m_stencil->MaskSceneNode();
  mask->Transform()->m_Position.SetVec(xMin + 5, yCursor + 19, 0);
  // The mask's scale follows the value: over a travel from 10 to 175, a value of 0.4 gives 165 *
  // 0.4 = 66, and the knob below stands at 10 + 66 = 76.
  mask->Transform()->m_Scale.SetX((xMax - xMin) * value);
  parent->AddChild(m_stencil, true);

  m_cursor = new TSliderNode(name + "-ball", parent, this);
  m_cursor->Transform()->m_Position.SetVec(xMin + (xMax - xMin) * value, yCursor, 0);
  m_cursor->Transform()->m_Alpha = 1.0f;
  m_cursor->AddFrameBoundingFrame(0, false);
  m_cursor->m_IsExecutingMouseEvents = true;
  parent->AddChild(m_cursor, true);

  // The offset takes the pointer's x into the parent's space, less the grip. The parent's position
  // is read once, here, so the parent must already be in its place.
  m_DragAnim = std::make_unique<THorizontalMouseDragAnim>(m_cursor, true, true, xMin, xMax,
                                                          -(parent->Transform()->m_Position.X() + kKnobGrip));
  // Registered before the listeners of a derived slider, which read the m_Value that OnDrag
  // refreshes.
  m_DragAnim->AddOnFrameListener([this] { OnDrag(); });
}

TSliderControl::~TSliderControl() {
  if (m_DragAnim != nullptr) m_DragAnim->StopAnimation();
}

// The inverse of the placement in SetValue: with limits 10 and 175, a knob at 92.5 gives 82.5 /
// 165 = 0.5. The limits must differ, as their distance is the divisor.
float TSliderControl::ValueFromKnob() const {
  const float span = m_XMaxCursor - m_XMinCursor;
  const float value = (m_cursor->Transform()->m_Position.X() - m_XMinCursor) / span;
  return std::clamp(value, 0.0f, 1.0f);
}

// Moves the knob and the line to match, but neither clamps the value nor writes the game setting;
// the caller passes 0 to 1.
void TSliderControl::SetValue(float value) {
  m_Value = value;
  m_cursor->Transform()->m_Position.SetX(m_XMinCursor + (m_XMaxCursor - m_XMinCursor) * value);
  m_stencil->MaskSceneNode()->Transform()->m_Scale.SetX((m_XMaxCursor - m_XMinCursor) * value);
}

void TSliderControl::OnDrag() {
  m_Value = ValueFromKnob();
  m_stencil->MaskSceneNode()->Transform()->m_Scale.SetX((m_XMaxCursor - m_XMinCursor) * m_Value);
}

TVolumeSlider::TVolumeSlider(TOptionsMenu* owner)
    : TSliderControl(Page(owner), "volume", 122, 82, kKnobLeft, kKnobRight, GetSetMusicVolume()), m_parent(owner) {
  m_DragAnim->AddOnFrameListener([this] { UpdateCallback(); });
  m_DragAnim->AddOnStopAnimationListener([this] { OnStop(); });
}

// Runs on the frames of a drag, so the setting and the music manager's volume follow the knob at
// once; the engine or its music manager may be absent.
void TVolumeSlider::UpdateCallback() {
  SetMusicVolume(m_Value);
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->MusicManager() != nullptr) engine->MusicManager()->SetVolume(m_Value);
}

// Brings value, knob and line into agreement from the knob's last position, clamped to the limits.
void TVolumeSlider::OnStop() { SetValue(ValueFromKnob()); }

TSFXSlider::TSFXSlider(TOptionsMenu* owner)
    : TSliderControl(Page(owner), "SFX", 100, 145, kKnobLeft, kKnobRight, GetSampleVolume()), m_parent(owner) {
  m_DragAnim->AddOnFrameListener([this] { UpdateCallback(); });
}

void TSFXSlider::UpdateCallback() { SetSampleVolume(m_Value); }

// The sound started here is stopped by both release handlers, on the knob or outside it.
void TSFXSlider::OnMouseLeftButtonPress() { PlaySoundEvent(kSliderSound); }

void TSFXSlider::OnMouseLeftButtonRelease() { StopSoundEvent(kSliderSound); }

void TSFXSlider::OnMouseLeftButtonReleaseOutside() { StopSoundEvent(kSliderSound); }

// The slider covers gamma 0 to 2, so it starts at half the gamma: 1.0 puts the knob in the middle.
TBrightnessSlider::TBrightnessSlider(TOptionsMenu* owner)
    : TSliderControl(Page(owner), "brightness", 50, 209, kKnobLeft, kKnobRight, GameGamma * 0.5f), m_Parent(owner) {
  m_DragAnim->AddOnFrameListener([this] { UpdateCallback(); });
  m_DragAnim->AddOnStopAnimationListener([this] { OnStop(); });
}

void TBrightnessSlider::UpdateCallback() {
  GameGamma = m_Value * 2.0f;
  ApplyGameGamma();
}

void TBrightnessSlider::OnStop() { SetValue(ValueFromKnob()); }

// --- check boxes -------------------------------------------------------------------------

TCheckBoxControlNode::TCheckBoxControlNode(const std::string& name, TCheckBoxControl* owner)
    : TSceneNode(name, "data\\Art\\UI\\options\\CheckBox.png", true, true), parent(owner) {
  SetName(name);
}

void TCheckBoxControlNode::OnMouseOver(TObject* sender) {
  parent->LabelHighlight()->Transform()->SetVisible(true);
  TSceneNode::OnMouseOver(sender);
}

void TCheckBoxControlNode::OnMouseOut(TObject* sender) {
  parent->LabelHighlight()->Transform()->SetVisible(false);
  TSceneNode::OnMouseOut(sender);
}

// Children are added from the bottom up: highlight, cell, mark. The box starts enabled and does
// not react to a click until WirePress is called.
void TCheckBoxControl::create(TSceneNode* parent, const std::string& name, float x, float y, bool isChecked) {
  m_parent = parent;
  m_labelHighlight = Image(parent, name + "-label", "data\\Art\\UI\\rollover.png", x + 4, y - 5);
  m_labelHighlight->Transform()->m_Alpha = -0.5f;
  m_labelHighlight->Transform()->SetVisible(false);
  m_cell = new TCheckBoxControlNode(name + "-cell", this);
  m_cell->Transform()->m_Position.SetVec(x, y, 0);
  m_cell->Transform()->m_Alpha = 1.0f;
  m_cell->AddFrameBoundingFrame(0, false);
  m_cell->m_IsExecutingMouseEvents = true;
  parent->AddChild(m_cell, true);
  m_check = Image(parent, name + "-check_thick", "data\\Art\\UI\\options\\CheckMark.png", x + 6, y - 13);
  m_check->Transform()->m_Alpha = 1.0f;
  m_check->Transform()->SetVisible(isChecked);
  checked = isChecked;
  m_enabled = true;
}

void TCheckBoxControl::Enable(bool value) {
  m_enabled = value;
  m_cell->m_IsExecutingMouseEvents = value;
  const float alpha = value ? 1.0f : kDisabledAlpha;
  m_check->Transform()->m_Alpha = alpha;
  m_cell->Transform()->m_Alpha = alpha;
  // With its mouse events off, the cell cannot be relied on to hide the highlight through
  // OnMouseOut.
  if (!value) m_labelHighlight->Transform()->SetVisible(false);
}

// Changes only the box's own state and mark; the caller updates the matching game setting itself.
void TCheckBoxControl::SetCheck(bool value) {
  checked = value;
  m_check->Transform()->SetVisible(value);
}

void TCheckBoxControl::WirePress() {
  m_cell->SetOnMouseLeftButtonReleaseCallBackFunction(TNoParamCallBack([this] { OnPress(); }));
}

TFullscreenCheckBox::TFullscreenCheckBox(TOptionsMenu* owner) : m_Parent(owner) {
  create(Page(owner), "fullscreen", 14, 252, IsFullScreen);
  WirePress();
}

void TFullscreenCheckBox::OnPress() {
  if (!m_enabled) return;
  LogStatus("FullScreen Check box pressed", "Options");
  TStretchCheckBox* stretch = m_Parent->StretchCheckBox();
  // What the press may change is kept first, so that a failed mode change can be undone.
  const bool wasChecked = checked;
  const bool stretchWasEnabled = stretch->IsEnabled();
  const bool stretchWasChecked = stretch->checked;
  const bool keptAspect = GetStretchMode();

  checked = !checked;
  ConfiguredFullScreen = checked;
  stretch->Enable(checked);
  // Going to a window forces the stretch setting on, and the stretch box shows it checked but
  // disabled.
  if (!checked) {
    SetStretchMode(true);
    stretch->SetCheck(true);
    stretch->Enable(false);
  }
  // The work sprites are disposed of before the renderer changes and are made again below, whether
  // or not the new mode could be set.
  DisposeWorkSprites();
  bool made = ChangeRendererSettings(ConfiguredScreenWidth, ConfiguredScreenHeight, ConfiguredWindowX,
                                     ConfiguredWindowY, -1, checked, GameWindowTitle, RendererType);
  if (!made) {
    // The new mode could not be set: the previous one is made again and the boxes and the
    // setting stay as they were.
    LogError(std::string("Impossible to initialize video mode: back to ") + (wasChecked ? "full screen" : "a window"),
             "Options");
    checked = wasChecked;
    ConfiguredFullScreen = wasChecked;
    stretch->Enable(stretchWasEnabled);
    stretch->SetCheck(stretchWasChecked);
    SetStretchMode(keptAspect);
    made = ChangeRendererSettings(ConfiguredScreenWidth, ConfiguredScreenHeight, ConfiguredWindowX, ConfiguredWindowY,
                                  -1, wasChecked, GameWindowTitle, RendererType);
    if (!made) LogError("The previous video mode could not be set again either", "Options");
  }
  CreateWorkSprites();
  // The engine's images are uploaded again after the mode change, when there is an engine.
  if (TGameEngine* engine = PublishedGameEngine()) engine->LoadIntoVRAM();
  m_check->Transform()->SetVisible(checked);
  ResetFrameRate();
}

TStretchCheckBox::TStretchCheckBox(TOptionsMenu* owner) : m_Parent(owner) {
  create(Page(owner), "stretch", 14, 276, GetStretchMode());
  WirePress();
}

// Unlike full screen, this changes the setting alone, without remaking the renderer.
void TStretchCheckBox::OnPress() {
  if (!m_enabled) return;
  checked = !checked;
  SetStretchMode(checked);
  m_check->Transform()->SetVisible(checked);
}

TCustomCursorCheckBox::TCustomCursorCheckBox(TOptionsMenu* owner) : m_Parent(owner) {
  // The box shows the opposite of the setting: checked means HardwareCursorOption is false, and
  // OnPress keeps the same inversion.
  create(Page(owner), "customCursor", 14, 300, !HardwareCursorOption);
  WirePress();
}

void TCustomCursorCheckBox::OnPress() {
  if (!m_enabled) return;
  checked = !checked;
  HardwareCursorOption = !checked;
  m_check->Transform()->SetVisible(checked);
}
