/*
 * Builds small interactive nodes out of images, text, hit volumes and animations. A button's
 * public constructors end up in Init, which attaches the pictures and the hit volume; mouse events
 * then show or hide the rollover, and a press runs the one stored callback, which may free the
 * button itself. A text control keeps its hit box fitted to its layout and changes tint with the
 * mouse. The image swapper stacks two pictures and exchanges their roles when a fade stops.
 */
#include "frontend/menu_widgets.h"

#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kTextMargin = 5.0f;

TSceneNode* ImageNode(const std::string& name, const std::string& file) {
  auto* node = new TSceneNode(name, file, false, true);
  node->SetName(name);
  return node;
}

// A menu label: scale 1, no wrapping, shown at once, smoothed, drawn directly.
TTextSceneNode* MenuLabel(const std::string& key, const char* font, TTextSceneNodeJustification justification,
                          TTextSceneNodeVerticleJustification vertical) {
  auto* text = new TTextSceneNode(GetLabel(key), getFont(font), -1.0f, justification, vertical, 1.0f, true, false);
  text->SetUseRenderToTexture(false, false);
  return text;
}

}  // namespace

// --- TMenuButton --------------------------------------------------------------------------

TMenuButton::TMenuButton(TBaseSceneNode* normal, TBaseSceneNode* over, TBoundingVolume* hitVolume,
                         TPressCallBack onPress) {
  Init(normal, over, hitVolume, std::move(onPress));
}

TMenuButton::TMenuButton(const std::string& normalFile, const std::string& overFile, TBoundingVolume* hitVolume,
                         TPressCallBack onPress) {
  TBaseSceneNode* normal = normalFile.empty() ? nullptr : ImageNode("Normal", normalFile);
  TBaseSceneNode* over = overFile.empty() ? nullptr : ImageNode("Over", overFile);
  Init(normal, over, hitVolume, std::move(onPress));
}

// Children are added bottom first, so the rollover is drawn over the normal picture. Call it once
// per button: a second call would add new children without removing the earlier ones.
void TMenuButton::Init(TBaseSceneNode* normal, TBaseSceneNode* over, TBoundingVolume* hitVolume,
                       TPressCallBack onPress) {
  // The qualified names make plain that the base fields are meant: derived buttons redeclare some
  // of these names, and the mouse handlers here read only the base ones.
  TMenuButton::m_Normal = normal;
  TMenuButton::m_Over = over;
  if (normal != nullptr) AddChild(normal, true);
  if (over != nullptr) {
    AddChild(over, true);
    over->Transform()->SetVisible(false);
  }
  // The button takes charge of the volume: it goes to the node, or is deleted when the node
  // refuses it, and mouse events are then not switched on.
  if (hitVolume != nullptr) {
    if (AddBoundingVolume(hitVolume, 0)) {
      m_IsExecutingMouseEvents = true;
    } else {
      delete hitVolume;
    }
  }
  m_OnPressCallback = std::move(onPress);
}

void TMenuButton::OnMouseOver(TObject*) {
  if (TMenuButton::m_Over != nullptr) TMenuButton::m_Over->Transform()->SetVisible(true);
}

void TMenuButton::OnMouseOut(TObject*) {
  if (TMenuButton::m_Over != nullptr) TMenuButton::m_Over->Transform()->SetVisible(false);
}

TMenuButton::~TMenuButton() {
  if (m_FreedDuringPress != nullptr) *m_FreedDuringPress = true;
}

void TMenuButton::OnMouseLeftButtonPress(TObject* sender) {
  // The callback sees the button as pressed under the mouse; the rollover goes after it,
  // unless the callback freed the screen and the button with it.
  bool freed = false;
  // Presses can nest if a callback leads to another press of the same button. Each press puts its
  // own flag in the field and keeps the previous pointer, so the destructor marks only the
  // innermost one.
  bool* const outerPress = m_FreedDuringPress;
  m_FreedDuringPress = &freed;
  if (m_OnPressCallback) {
    // Runs a copy, because the callback may free the button, and the stored function with it,
    // while still executing.
    TPressCallBack callBack = m_OnPressCallback;
    callBack(sender);
  }
  // Only locals may be used here, since the button is gone. The inner press passes the news to the
  // one around it, whose flag the destructor did not reach.
  if (freed) {
    if (outerPress != nullptr) *outerPress = true;
    return;
  }
  m_FreedDuringPress = outerPress;
  if (TMenuButton::m_Over != nullptr) TMenuButton::m_Over->Transform()->SetVisible(false);
}

// --- TMenuOkButton ------------------------------------------------------------------------

TMenuOkButton::TMenuOkButton(TPressCallBack onPress) {
  m_Normal = ImageNode("ok button", "DATA\\Art\\UI\\OK.png");
  m_Over = ImageNode("ok over", "DATA\\Art\\UI\\OK_rollover.png");
  m_Over->Transform()->m_Position.SetVec(4, 288, 0);
  m_OKText = MenuLabel("MenuUI_OK", "UI_MenuItem", TCenterJustify, TVeritcleTopJustify);
  m_OKText->Transform()->m_Position.SetVec(40, 384, 0);
  // The hit box is fixed at 83 by 79 units in the button's space, so it does not depend on the
  // pictures' sizes.
  auto* box = new TBoundingBox(TVec3(3, 352, 0), TVec3(86, 431, 0), "");
  Init(m_Normal, m_Over, box, std::move(onPress));
  m_OKText->ChangeParent(this);  // after the images: the text is drawn over them
}

// --- TMenuBackButton ----------------------------------------------------------------------

TMenuBackButton::TMenuBackButton(TPressCallBack onPress) {
  m_Cancel = ImageNode("Cancel", "DATA\\Art\\UI\\Cancel.png");
  m_Cancel->Transform()->SetVisible(false);
  m_Over = ImageNode("OverClose", "DATA\\Art\\UI\\Back_HL.png");
  m_Over->AddVisual("OverCancel", "DATA\\Art\\UI\\Cancel_HL.png");
  m_BackText = MenuLabel("MenuUI_Back", "UI_MenuHeading", TCenterJustify, TVeritcleTopJustify);
  m_CancelText = MenuLabel("MenuUI_Cancel", "UI_MenuHeading", TCenterJustify, TVeritcleTopJustify);
  m_BackText->Transform()->m_Position.SetVec(125, 72, 0);
  m_CancelText->Transform()->m_Position.SetVec(125, 72, 0);
  auto* volume = new TPixelPerfectCollision(m_Over, 1.0f / 255.0f, "");
  Init(m_Cancel, m_Over, volume, std::move(onPress));
  m_BackText->ChangeParent(this);
  m_CancelText->ChangeParent(this);
  // Both texts stand at the same place, so only one may be visible; the button starts in the back
  // look.
  m_CancelText->Transform()->SetVisible(false);
}

void TMenuBackButton::ShowCancel() {
  m_Cancel->Transform()->SetVisible(true);
  // Only the rollover's picture changes; whether it shows is still up to the mouse handlers.
  m_Over->SetCurrentVisualName("OverCancel");
  m_CancelText->Transform()->SetVisible(true);
  m_BackText->Transform()->SetVisible(false);
}

void TMenuBackButton::HideCancel() {
  m_Cancel->Transform()->SetVisible(false);
  m_Over->SetCurrentVisualName("OverClose");
  m_CancelText->Transform()->SetVisible(false);
  m_BackText->Transform()->SetVisible(true);
}

// --- TTextControl -------------------------------------------------------------------------

TBaseSceneNode* NewMenuEmitter(TBaseSceneNode* parent, const char* baseName, const char* liveName, float x, float y) {
  auto* node = new TBaseSceneNode(TVec3(x, y, 0), parent);
  node->AddParticleEmitter(baseName, liveName, nullptr, true, true, false);
  node->StartParticleEmitterGroup();
  return node;
}

// The sides are set first and the margin is added after: centred, top-aligned text of 100 by 20
// gives x from -50 to 50 and y from 0 to 20, then -55 to 55 and -5 to 25.
void FitTextBox(TBoundingBox& box, int32_t justification, int32_t verticalJustification, float w, float h) {
  switch (justification) {
    case TLeftJustify: box.m_Min.SetX(0); box.m_Max.SetX(w); break;
    case TCenterJustify: box.m_Min.SetX(-w / 2); box.m_Max.SetX(w / 2); break;
    case TRightJustify: box.m_Min.SetX(-w); box.m_Max.SetX(0); break;
    default: break;
  }
  switch (verticalJustification) {
    case TVeritcleTopJustify: box.m_Min.SetY(0); box.m_Max.SetY(h); break;
    case TVeritcleCenterJustify: box.m_Min.SetY(-h / 2); box.m_Max.SetY(h / 2); break;
    case TVeritcleBottomJustify: box.m_Min.SetY(-h); box.m_Max.SetY(0); break;
    default: break;
  }
  box.m_Min.Sub(TVec3(kTextMargin, kTextMargin, 0));
  box.m_Max.Add(TVec3(kTextMargin, kTextMargin, 0));
}

TTextControl::TTextControl(const std::u16string& text, TFont* font, TTextSceneNodeJustification justification,
                           TTextSceneNodeVerticleJustification verticalJustification)
    : TTextSceneNode(text, font, -1.0f, justification, verticalJustification, 1.0f, true, false) {
  // The base constructor laid the text out without the box; the box is fitted by the
  // SetText below, once this object's own SetText is the one that runs.
  m_TextBoundingBox = new TBoundingBox(TVec3(0, 0, 0), TVec3(0, 0, 0), "");
  if (!AddBoundingVolume(m_TextBoundingBox, 0)) {
    delete m_TextBoundingBox;
    m_TextBoundingBox = nullptr;
  }
  m_IsExecutingMouseEvents = true;
  SetFontColorNormal();
  SetText(text, true, -1.0f);
  SetOnMouseLeftButtonPressCallBackFunction([this](TObject* sender) { OnMousePressed(sender); });
}

void TTextControl::SetText(const std::u16string& text, bool uploadsAllowed, float wrapWidth) {
  // The layout must come first, because the box is fitted to the width and height it produces.
  TTextSceneNode::SetText(text, uploadsAllowed, wrapWidth);
  if (m_TextBoundingBox != nullptr)
    FitTextBox(*m_TextBoundingBox, m_Justification, m_VerticleJustification, GetTextWidth(), GetTextBlockHeight());
}

void TTextControl::OnMouseOver(TObject* sender) {
  SetFontColorOver();
  TTextSceneNode::OnMouseOver(sender);
}

void TTextControl::OnMouseOut(TObject* sender) {
  SetFontColorNormal();
  TTextSceneNode::OnMouseOut(sender);
}

void TTextControl::OnMousePressed(TObject*) { SetFontColorNormal(); }

void TTextControl::SetFontColorOver() { Transform()->SetRGB(kMenuTextOver[0], kMenuTextOver[1], kMenuTextOver[2]); }

void TTextControl::SetFontColorNormal() {
  Transform()->SetRGB(kMenuTextNormal[0], kMenuTextNormal[1], kMenuTextNormal[2]);
}

// --- TImageSwapSceneNode ------------------------------------------------------------------

TImageSwapSceneNode::TImageSwapSceneNode(const std::string& fileName) {
  // Both pictures start from the same file and are anchored at their centres, so later pictures of
  // different sizes stay centred on each other.
  for (TSceneNode** image : {&m_Image1, &m_Image2}) {
    *image = ImageNode("Image", fileName);
    AddChild(*image, true);
    (*image)->SetAnchorToImageCenter();
  }
  m_Image2->Transform()->SetVisible(false);
  m_Image2->Transform()->m_Alpha = 0.0f;
  m_AlphaAnim = std::make_unique<TAlphaAnim>(m_Image2, 0.0f, 1.0f, 2.0f, true);
  m_AlphaAnim->AddOnStopAnimationListener([this] { OnAlphaAnimStopped(); });
}

TImageSwapSceneNode::~TImageSwapSceneNode() {
  // Freed before the pictures, without completing a running fade on them.
  m_AlphaAnim->ClearOnStopAnimationListeners(true);
  m_AlphaAnim.reset();
}

void TImageSwapSceneNode::SwapImage(const std::string& fileName, float duration) {
  m_AlphaAnim->StopAnimation();  // completes a running swap through the listener
  // m_CurrentImage must be read after the stop above, since completing a running swap flips it.
  TSceneNode* incoming = m_CurrentImage == 0 ? m_Image2 : m_Image1;
  TSceneNode* outgoing = m_CurrentImage == 0 ? m_Image1 : m_Image2;
  // The outgoing picture stays opaque below while the incoming one fades in over it, rather than
  // both being half transparent.
  outgoing->Transform()->SetVisible(true);
  outgoing->Transform()->m_Alpha = 1.0f;
  incoming->ReplaceCurrentVisualAsset(fileName, true);
  incoming->MoveToTopLayer();
  incoming->Transform()->SetVisible(true);
  // The duration must be above zero: 500 ms gives 1000 / 500 = 2 alpha per second, half a second
  // from 0 to 1.
  m_AlphaAnim->m_AlphaDeltaPerSec = 1000.0f / duration;
  m_AlphaAnim->SetSceneNode(incoming);
  m_AlphaAnim->StartAnimation();
}

// The index changes only here, so during a fade it still names the outgoing picture. Setting both
// alphas outright gives a fade cut short the same end state as a finished one.
void TImageSwapSceneNode::OnAlphaAnimStopped() {
  TSceneNode* shown = m_CurrentImage == 0 ? m_Image2 : m_Image1;
  TSceneNode* gone = m_CurrentImage == 0 ? m_Image1 : m_Image2;
  shown->Transform()->m_Alpha = 1.0f;
  gone->Transform()->m_Alpha = 0.0f;
  gone->Transform()->SetVisible(false);
  m_CurrentImage = m_CurrentImage == 0 ? 1 : 0;
}
