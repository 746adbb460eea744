#pragma once
// The small controls that the menu screens are built from: an image button with a
// rollover picture and one press callback, the ready-made OK and back/cancel buttons, a
// clickable line of text that lights up under the mouse, and a node that cross-fades from
// one picture to the next. They are plain nodes: a screen places them in its tree, which
// frees them, and they know nothing of the menu manager.
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"

class TAlphaAnim;
class TBoundingBox;
class TBoundingVolume;
class TSceneNode;
struct TFont;

class TMenuButton : public TBaseSceneNode {
 public:
  using TPressCallBack = std::function<void(TObject* button)>;

  // A button over existing nodes (either may be null).
  TMenuButton(TBaseSceneNode* normal, TBaseSceneNode* over, TBoundingVolume* hitVolume, TPressCallBack onPress);
  // Image nodes "Normal" and "Over" read from the files; an empty name gives no node.
  TMenuButton(const std::string& normalFile, const std::string& overFile, TBoundingVolume* hitVolume,
              TPressCallBack onPress);
  ~TMenuButton() override;

  // Without a hit volume the button takes no mouse events until its screen gives it one.
  void Init(TBaseSceneNode* normal, TBaseSceneNode* over, TBoundingVolume* hitVolume, TPressCallBack onPress);
  void SetActive(bool value) { m_IsExecutingMouseEvents = value; }
  // The button's own flag together with what its ancestors allow.
  bool IsActive() const { return GetIsExecutingMouseEvents(); }

  // These three replace the node's callback lists: the press reaches the screen only
  // through the button's own callback.
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMouseLeftButtonPress(TObject* sender) override;

  TBaseSceneNode* NormalNode() const { return m_Normal; }
  TBaseSceneNode* OverNode() const { return m_Over; }

  TBaseSceneNode* m_Normal = nullptr;  // a child, or null
  TBaseSceneNode* m_Over = nullptr;  // a child, hidden but under the mouse, or null
  TPressCallBack m_OnPressCallback;

 protected:
  // For subclasses that build their nodes first and then call Init.
  TMenuButton() = default;

 private:
  // Set while a press runs its callback: the destructor marks it, so that a press whose
  // callback freed the button touches nothing of it afterwards.
  bool* m_FreedDuringPress = nullptr;
};

class TTextSceneNode;

class TMenuOkButton : public TMenuButton {
 public:
  explicit TMenuOkButton(TPressCallBack onPress);

  TSceneNode* m_Normal = nullptr;  // "ok button"
  TSceneNode* m_Over = nullptr;  // "ok over"
  TTextSceneNode* m_OKText = nullptr;
};

class TMenuBackButton : public TMenuButton {
 public:
  explicit TMenuBackButton(TPressCallBack onPress);

  // The cancel look: the cancel picture, the cancel text and the cancel highlight.
  void ShowCancel();
  // The back look after creation: only the back text, with the back highlight.
  void HideCancel();

  TSceneNode* m_Over = nullptr;  // visuals "OverClose" and "OverCancel"
  TSceneNode* m_Cancel = nullptr;  // the base button's normal node
  TTextSceneNode* m_CancelText = nullptr;
  TTextSceneNode* m_BackText = nullptr;
};

// The hit box of a text block of width w and height h in the node's own space, for the
// two justifications, widened by 5 on every side. An unknown justification leaves that
// axis as the box had it.
void FitTextBox(TBoundingBox& box, int32_t justification, int32_t verticalJustification, float w, float h);

// A node at (x, y) under the parent that runs the named emitter (its live name given) from
// the start: the drifting motes and fog of the extras pages.
TBaseSceneNode* NewMenuEmitter(TBaseSceneNode* parent, const char* baseName, const char* liveName, float x, float y);

class TTextControl : public TTextSceneNode {
 public:
  TTextControl(const std::u16string& text, TFont* font, TTextSceneNodeJustification justification,
               TTextSceneNodeVerticleJustification verticalJustification);

  // Lays the text out and refits the hit box around it.
  void SetText(const std::u16string& text, bool uploadsAllowed, float wrapWidth) override;
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMousePressed(TObject* sender);
  void SetFontColorOver();
  void SetFontColorNormal();

  TBoundingBox* m_TextBoundingBox = nullptr;  // owned by the node's hierarchy
};

class TImageSwapSceneNode : public TBaseSceneNode {
 public:
  explicit TImageSwapSceneNode(const std::string& fileName);
  ~TImageSwapSceneNode() override;

  // Cross-fades to the picture over duration ms; a swap still running is completed
  // first.
  void SwapImage(const std::string& fileName, float duration);
  void OnAlphaAnimStopped();

  int32_t m_CurrentImage = 0;  // 0 while m_Image1 shows, 1 while m_Image2 does
  TSceneNode* m_Image1 = nullptr;
  TSceneNode* m_Image2 = nullptr;
  std::unique_ptr<TAlphaAnim> m_AlphaAnim;
};

// The text controls' tints.
constexpr float kMenuTextNormal[3] = {46.0f / 255.0f, 181.0f / 255.0f, 188.0f / 255.0f};
constexpr float kMenuTextOver[3] = {213.0f / 255.0f, 238.0f / 255.0f, 230.0f / 255.0f};
