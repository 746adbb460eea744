#pragma once
// The controls of the options screen. A slider is a chalk line revealed from its left end
// up to an eraser knob that the player drags; it applies its value on every frame of the
// drag. A check box is a cell with a mark and a highlight over its label; a press applies
// its option at once. The options screen saves the settings when it closes.
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class THorizontalMouseDragAnim;
class TOptionsMenu;
class TSliderControl;
class TStencilSceneNode;

// The knob: a press starts the drag, a release (over the knob or not) ends it.
class TSliderNode : public TSceneNode {
 public:
  TSliderNode(const std::string& name, TSceneNode* parent, TSliderControl* control);
  void OnMouseLeftButtonPress(TObject* sender) override;
  void OnMouseLeftButtonRelease(TObject* sender) override;
  void OnMouseLeftButtonReleaseOutside(TObject* sender) override;

  TSceneNode* m_parent = nullptr;
  TSliderControl* m_Control = nullptr;
};

class TSliderControl {
 public:
  // The value runs from 0 at xMin to 1 at xMax; the nodes go under parent.
  TSliderControl(TSceneNode* parent, const std::string& name, float xCursor, float yCursor, float xMin, float xMax,
                 float value);
  virtual ~TSliderControl();
  TSliderControl(const TSliderControl&) = delete;
  TSliderControl& operator=(const TSliderControl&) = delete;

  virtual void OnMouseLeftButtonPress() {}
  virtual void OnMouseLeftButtonRelease() {}
  virtual void OnMouseLeftButtonReleaseOutside() {}

  // Places the knob and the revealed line for the value; applies nothing.
  void SetValue(float value);
  // The value read from the knob's place during a drag.
  void OnDrag();
  float Value() const { return m_Value; }
  TSliderNode* Cursor() const { return m_cursor; }
  THorizontalMouseDragAnim* DragAnim() const { return m_DragAnim.get(); }

  TSliderNode* m_cursor = nullptr;
  TSceneNode* m_parent = nullptr;
  TSceneNode* m_ChalkLine = nullptr;
  TStencilSceneNode* m_stencil = nullptr;
  std::unique_ptr<THorizontalMouseDragAnim> m_DragAnim;
  float m_Value = 0;
  float m_XCursor = 0;
  float m_YCursor = 0;
  float m_XMinCursor = 0;
  float m_XMaxCursor = 0;

 protected:
  float ValueFromKnob() const;
};

// Music: the sound layer's music volume and the music manager's.
class TVolumeSlider : public TSliderControl {
 public:
  explicit TVolumeSlider(TOptionsMenu* owner);
  void UpdateCallback();
  void OnStop();

  TOptionsMenu* m_parent = nullptr;
};

// Sound effects; a sample sound plays while the knob is held.
class TSFXSlider : public TSliderControl {
 public:
  explicit TSFXSlider(TOptionsMenu* owner);
  void UpdateCallback();
  void OnMouseLeftButtonPress() override;
  void OnMouseLeftButtonRelease() override;
  void OnMouseLeftButtonReleaseOutside() override;

  TOptionsMenu* m_parent = nullptr;
};

// Brightness: the display gamma is twice the value, so the middle of the line is 1.0.
// The stored gamma keeps the whole range; the gamma applied never drops below
// MinimumAppliedGamma, where the picture would black out.
class TBrightnessSlider : public TSliderControl {
 public:
  explicit TBrightnessSlider(TOptionsMenu* owner);
  void UpdateCallback();
  void OnStop();

  TOptionsMenu* m_Parent = nullptr;
};

class TCheckBoxControl;

// The box's cell: the mouse over it lights the label.
class TCheckBoxControlNode : public TSceneNode {
 public:
  TCheckBoxControlNode(const std::string& name, TCheckBoxControl* owner);
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;

  TCheckBoxControl* parent = nullptr;
};

class TCheckBoxControl {
 public:
  TCheckBoxControl() = default;
  virtual ~TCheckBoxControl() = default;
  TCheckBoxControl(const TCheckBoxControl&) = delete;
  TCheckBoxControl& operator=(const TCheckBoxControl&) = delete;

  // Appends the label highlight, the cell and the mark to parent.
  void create(TSceneNode* parent, const std::string& name, float x, float y, bool checked);
  bool IsEnabled() const { return m_enabled; }
  // A disabled box takes no clicks and shows cell and mark faded.
  void Enable(bool value);
  // The mark only; nothing is applied.
  void SetCheck(bool value);
  virtual void OnPress() {}

  TSceneNode* LabelHighlight() const { return m_labelHighlight; }
  TSceneNode* CheckImage() const { return m_check; }
  TCheckBoxControlNode* Cell() const { return m_cell; }

  TSceneNode* m_labelHighlight = nullptr;
  TSceneNode* m_check = nullptr;
  TCheckBoxControlNode* m_cell = nullptr;
  TSceneNode* m_parent = nullptr;
  bool m_enabled = true;
  bool checked = false;

 protected:
  // The cell's left-button release presses the box.
  void WirePress();
};

// Full screen or window: the renderer is made again inside the click. When that fails,
// the previous mode is made again and the box stays as it was.
class TFullscreenCheckBox : public TCheckBoxControl {
 public:
  explicit TFullscreenCheckBox(TOptionsMenu* owner);
  void OnPress() override;

  TOptionsMenu* m_Parent = nullptr;
};

// Keep the aspect ratio (letter-box) or stretch the picture over the window.
class TStretchCheckBox : public TCheckBoxControl {
 public:
  explicit TStretchCheckBox(TOptionsMenu* owner);
  void OnPress() override;

  TOptionsMenu* m_Parent = nullptr;
};

// Checked: the game draws its own cursor (the hardware cursor is off).
class TCustomCursorCheckBox : public TCheckBoxControl {
 public:
  explicit TCustomCursorCheckBox(TOptionsMenu* owner);
  void OnPress() override;

  TOptionsMenu* m_Parent = nullptr;
};
