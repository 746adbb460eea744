/*
 * Shows one picture at a time in a white frame over a dimmed background, by chaining animations
 * through their stop listeners. Show puts the picture into an invisible image root and fades the
 * viewer in while the frame grows; the frame's end starts the picture's fade-in, whose end lets
 * the arrows hear the mouse. An arrow press asks the caller's functions for another file, then
 * plays a path that fades the old picture out, swaps it, resizes the frame and fades the new one
 * in. Hide fades the whole viewer out and frees the picture at the end, keeping the viewer for the
 * next Show.
 */
#include "frontend/image_viewer.h"

#include <algorithm>

#include "frontend/menu_screen.h"
#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/time_animation.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kBorder = 40.0f;  // white around the picture on each side
constexpr float kFastFade = 4.0f;  // a quarter second
constexpr float kGrowMs = 300.0f;
constexpr float kSwitchMs = 200.0f;
constexpr float kDimmed = 0.5f, kLit = 0.8f;
const char* const kCaptionFont = "PhotoViewerCaption";

// Sizes are at least 1, because they are used as divisors for the frame and the black cover; a
// picture that reports 0 counts as 1.
float Width(const TSceneNode* node) { return static_cast<float>(std::max(1, node->GetCurrentVisualWidth())); }
float Height(const TSceneNode* node) { return static_cast<float>(std::max(1, node->GetCurrentVisualHeight())); }

// A node that refuses the box does not own it, so the box is freed here.
void AddBox(TBaseSceneNode* node, TBoundingBox* box) {
  if (!node->AddBoundingVolume(box, 0)) delete box;
}

TBoundingBox* PictureBox(TSceneNode* node) {
  auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(Width(node), Height(node), 0), "");
  AddBox(node, box);
  return box;
}

// With the anchor in the middle, a position means the picture's centre, and scaling grows it
// evenly to both sides.
TSceneNode* CentredImage(TBaseSceneNode* parent, const std::string& name, const std::string& file) {
  TSceneNode* node = MenuImage(parent, name, file, 0, 0);
  node->SetAnchorToImageCenter();
  return node;
}

// Both ends are 1 for now. Show and SwitchImage write the real ones before the animation plays.
TScaleTimeAnim* Eased(TBaseSceneNode* node, float ms) {
  auto* anim = new TScaleTimeAnim(node, TVec3(1, 1, 1), TVec3(1, 1, 1), ms, false, false);
  anim->SetEaseType(EEaseInAndOut);
  return anim;
}

// The listeners are cleared first because stopping an animation runs them.
void StopQuietly(TBaseAnimation* anim) {
  if (anim == nullptr) return;
  anim->ClearOnStopAnimationListeners(true);
  anim->StopAnimation();
}

}  // namespace

// The text is widened character by character, which is right for plain digits and an x. The narrow
// string is kept as well, since that is what the wallpaper callback receives.
TSetWallpaperText::TSetWallpaperText(const std::string& dimensions, TImageViewer* viewer)
    : TTextSceneNode(std::u16string(dimensions.begin(), dimensions.end()), getFont(kCaptionFont), -1.0f,
                     TCenterJustify, TVeritcleCenterJustify, 1.0f, true, false),
      m_ImageViewer(viewer),
      m_Dimensions(dimensions) {
  AddFrameBoundingVolume();
  m_IsExecutingMouseEvents = true;
  Transform()->m_Alpha = kDimmed;
  SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnOver(); }));
  SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnOut(); }));
  SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnPress(); }));
}

void TSetWallpaperText::OnOver() { Transform()->m_Alpha = kLit; }
void TSetWallpaperText::OnOut() { Transform()->m_Alpha = kDimmed; }
void TSetWallpaperText::OnPress() { m_ImageViewer->OnSetWallpaperTextPressed(this); }

// Without a centre the viewer sits at 512, 384, the middle of a 1024 by 768 screen. The cover, the
// frame and the image root are added in that order, so that each lies above the one before.
TImageViewer::TImageViewer(const TVec3* centre) {
  const TVec3 at = centre != nullptr ? *centre : TVec3(512, 384, 0);
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);

  // The dimmed gallery: a press there closes the viewer.
  m_Black = MenuImage(m_Root, "Black", "DATA\\ART\\black.jpg", 0, 0);
  // Stretches the picture over the whole screen whatever its size: one 64 wide would get a scale
  // of 16 across.
  m_Black->Transform()->m_Scale.SetVec(1024.0f / Width(m_Black), 768.0f / Height(m_Black), 1.0f);
  m_Black->Transform()->m_Alpha = kDimmed;
  PictureBox(m_Black);
  m_Black->m_IsExecutingMouseEvents = true;
  m_Black->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { Hide(); }));

  // The frame swallows presses without doing anything.
  m_ImageFrame = CentredImage(m_Root, "Frame", "DATA\\ART\\white.jpg");
  m_ImageFrame->Transform()->m_Position = at;
  PictureBox(m_ImageFrame);
  m_ImageFrame->m_IsExecutingMouseEvents = true;

  // What appears together with the picture hangs here, placed by its offset from the picture's
  // centre. The frame stays outside, because it has to remain visible while this root is faded out
  // and the frame changes size.
  m_ImageRoot = new TBaseSceneNode(at, m_Root);
  m_Caption = new TTextSceneNode(u"", getFont(kCaptionFont), -1.0f, TLeftJustify, TVeritcleCenterJustify, 1.0f, true,
                                 false);
  m_Caption->Transform()->m_Alpha = kDimmed;
  m_ImageRoot->AddChild(m_Caption, true);

  m_LeftArrow = CentredImage(m_ImageRoot, "LeftArrowButton", "DATA\\ART\\UI\\ImageViewer\\Arrow.png");
  m_RightArrow = CentredImage(m_ImageRoot, "RightArrowButton", "DATA\\ART\\UI\\ImageViewer\\Arrow.png");
  m_RightArrow->Transform()->m_FlipX = true;
  m_ArrowWidth = Width(m_LeftArrow);
  m_ArrowHeight = Height(m_LeftArrow);
  // The arrows stay invisible until InitializeArrows supplies a gallery, and after that they have
  // alpha 0 until the mouse is over them.
  for (TSceneNode* arrow : {m_LeftArrow, m_RightArrow}) {
    arrow->Transform()->SetVisible(false);
    arrow->Transform()->m_Alpha = 0.0f;
    arrow->m_IsExecutingMouseEvents = true;
  }
  // The strip is 40 wide around the arrow's middle: for an arrow 30 wide it runs from -5 to 35. It
  // has no height yet; UpdateImageRoot stretches it to suit the picture.
  m_LeftArrowBoundingBox = new TBoundingBox(TVec3(m_ArrowWidth / 2 - 20, 0, 0), TVec3(m_ArrowWidth / 2 + 20, 0, 0), "");
  AddBox(m_LeftArrow, m_LeftArrowBoundingBox);
  m_RightArrowBoundingBox =
      new TBoundingBox(TVec3(m_ArrowWidth / 2 - 20, 0, 0), TVec3(m_ArrowWidth / 2 + 20, 0, 0), "");
  AddBox(m_RightArrow, m_RightArrowBoundingBox);
  m_LeftArrow->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnLeftButtonPressed(); }));
  m_LeftArrow->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnLeftButtonMouseOver(); }));
  m_LeftArrow->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnLeftButtonMouseOut(); }));
  m_RightArrow->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnRightButtonPressed(); }));
  m_RightArrow->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnRightButtonMouseOver(); }));
  m_RightArrow->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnRightButtonMouseOut(); }));

  // The icon has no mouse handlers of its own: the text beside it takes the mouse for both.
  m_CloseButton = CentredImage(m_ImageRoot, "CloseButton", "DATA\\ART\\UI\\ImageViewer\\Close.png");
  m_CloseButton->Transform()->m_Alpha = kDimmed;
  m_CloseText = new TTextSceneNode(GetLabel("UI_Close"), getFont(kCaptionFont), -1.0f, TRightJustify,
                                   TVeritcleCenterJustify, 1.0f, true, false);
  m_CloseText->Transform()->m_Alpha = kDimmed;
  // The box reaches over the icon 20 units right of the text's end.
  AddBox(m_CloseText, new TBoundingBox(TVec3(-m_CloseText->GetTextWidth(), -20, 0), TVec3(40, 20, 0), ""));
  m_CloseText->m_IsExecutingMouseEvents = true;
  m_CloseText->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { Hide(); }));
  m_CloseText->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnCloseMouseOver(); }));
  m_CloseText->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnCloseMouseOut(); }));
  m_ImageRoot->AddChild(m_CloseText, true);

  // The sizes stay hidden until a wallpaper callback is set. They sit 320 below the centre
  // whatever the height of the picture.
  const auto size = [this](const char* dimensions, float x) {
    auto* text = new TSetWallpaperText(dimensions, this);
    text->Transform()->SetVisible(false);
    text->Transform()->m_Position.SetVec(x, 320, 0);
    m_ImageRoot->AddChild(text, true);
    return text;
  };
  m_1680x1050 = size("1680x1050", -300);
  m_1280x720 = size("1280x720", -100);
  m_1024x768 = size("1024x768", 100);
  m_800x600 = size("800x600", 300);

  // Both fades name the range 0 to 1, and the last argument gives the direction.
  m_FadeInAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFastFade, true);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnFadeInFinished(); });
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFastFade, false);
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });

  // The path plays the two steps one after the other, width before height. The pointers are kept
  // so that Show can set their ends.
  m_FrameXScaleUpAnim = Eased(m_ImageFrame, kGrowMs);
  m_FrameYScaleUpAnim = Eased(m_ImageFrame, kGrowMs);
  m_FrameScaleUpAnim = std::make_unique<TAnimationPath>(false);
  m_FrameScaleUpAnim->AddPathNode(m_FrameXScaleUpAnim);
  m_FrameScaleUpAnim->AddPathNode(m_FrameYScaleUpAnim);
  m_FrameScaleUpAnim->AddOnStopAnimationListener([this] { OnScaleUpFinished(); });

  m_ImageAlphaAnim = std::make_unique<TAlphaAnim>(m_ImageRoot, 0.0f, 1.0f, kFastFade, true);
  m_ImageAlphaAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });

  m_LeftArrowFadeInAnim = std::make_unique<TAlphaAnim>(m_LeftArrow, 0.0f, 1.0f, kFastFade, true);
  m_LeftArrowFadeOutAnim = std::make_unique<TAlphaAnim>(m_LeftArrow, 0.0f, 1.0f, kFastFade, false);
  m_RightArrowFadeInAnim = std::make_unique<TAlphaAnim>(m_RightArrow, 0.0f, 1.0f, kFastFade, true);
  m_RightArrowFadeOutAnim = std::make_unique<TAlphaAnim>(m_RightArrow, 0.0f, 1.0f, kFastFade, false);

  m_SwitchAlphaOutAnim = new TAlphaAnim(m_ImageRoot, 0.0f, 1.0f, kFastFade, false);
  // SwitchImage runs between the first step and the second. It has to, since it needs the old
  // picture faded out and sets the ends of the two scale steps that follow.
  m_SwitchAlphaOutAnim->AddOnStopAnimationListener([this] { SwitchImage(); });
  m_SwitchScaleYAnim = Eased(m_ImageFrame, kSwitchMs);
  m_SwitchScaleXAnim = Eased(m_ImageFrame, kSwitchMs);
  m_SwitchAlphaInAnim = new TAlphaAnim(m_ImageRoot, 0.0f, 1.0f, kFastFade, true);
  m_SwitchToImageAnimation = std::make_unique<TAnimationPath>(false);
  m_SwitchToImageAnimation->AddPathNode(m_SwitchAlphaOutAnim);
  m_SwitchToImageAnimation->AddPathNode(m_SwitchScaleYAnim);
  m_SwitchToImageAnimation->AddPathNode(m_SwitchScaleXAnim);
  m_SwitchToImageAnimation->AddPathNode(m_SwitchAlphaInAnim);
  m_SwitchToImageAnimation->AddOnStopAnimationListener([this] { OnSwitchAnimFinished(); });
}

// The first step of the switch path is silenced before the path itself, because it has a listener
// of its own, SwitchImage, which would load a picture.
TImageViewer::~TImageViewer() {
  // Nothing may report to a viewer that is being freed.
  for (TBaseAnimation* anim : std::initializer_list<TBaseAnimation*>{
           m_SwitchAlphaOutAnim, m_SwitchToImageAnimation.get(), m_FrameScaleUpAnim.get(), m_ImageAlphaAnim.get(),
           m_FadeInAnim.get(), m_FadeOutAnim.get(), m_LeftArrowFadeInAnim.get(), m_LeftArrowFadeOutAnim.get(),
           m_RightArrowFadeInAnim.get(), m_RightArrowFadeOutAnim.get()})
    StopQuietly(anim);
}

// Adds the border on both sides and divides by the frame picture's size. For an 800 by 600 picture
// and a frame picture of 100 by 100 the scale is 880 / 100 = 8.8 across and 680 / 100 = 6.8 down.
TVec3 TImageViewer::FrameScale(float w, float h) const {
  // By the frame picture's real size, so that any white picture frames alike.
  return TVec3((w + 2 * kBorder) / Width(m_ImageFrame), (h + 2 * kBorder) / Height(m_ImageFrame), 1.0f);
}

// The functions are kept and asked again at each hover and press, so the viewer itself holds no
// position in the gallery. Each pair has to be given whole: a press tests the has-function and
// then calls its get-function untested.
void TImageViewer::InitializeArrows(THasItemFunction hasNext, TGetItemFunction getNext, THasItemFunction hasPrev,
                                    TGetItemFunction getPrev) {
  m_HasNextImageFunction = std::move(hasNext);
  m_GetNextImageFunction = std::move(getNext);
  m_HasPrevImageFunction = std::move(hasPrev);
  m_GetPrevImageFunction = std::move(getPrev);
  m_LeftArrow->Transform()->SetVisible(true);
  m_RightArrow->Transform()->SetVisible(true);
}

void TImageViewer::SetOnWallpaperCallBackFunction(TWallpaperFunction callBack) {
  m_OnWallpaperCallBackFunction = std::move(callBack);
  for (TSetWallpaperText* text : {m_1680x1050, m_1280x720, m_1024x768, m_800x600}) text->Transform()->SetVisible(true);
}

void TImageViewer::Show(const std::string& imageFile, const std::string& captionKey) {
  auto* image = new TSceneNode("Image", imageFile, true, false);
  image->SetName("Image");
  image->SetAnchorToImageCenter();
  Show(image, captionKey);
}

// Takes over the image, which must not be null because it is measured at once. The old picture is
// freed before UpdateImageRoot, which overwrites m_Image without freeing it. The arrows stay deaf
// until OnShowFinished.
void TImageViewer::Show(TSceneNode* image, const std::string& captionKey) {
  DisableArrows();
  FreeImage();
  UpdateImageRoot(image, captionKey);
  const float w = Width(image), h = Height(image);
  const TVec3 full = FrameScale(w, h);
  // The second step starts where the first ends, so the frame does not jump: with a full scale of
  // 8.8 by 6.8 it goes from 1, 1 to 8.8, 1 and then to 8.8, 6.8.
  m_FrameXScaleUpAnim->m_Scale1 = TVec3(1, 1, 1);
  m_FrameXScaleUpAnim->m_Scale2 = TVec3(full.X(), 1, 1);
  m_FrameYScaleUpAnim->m_Scale1 = TVec3(full.X(), 1, 1);
  m_FrameYScaleUpAnim->m_Scale2 = full;
  m_ImageFrame->Transform()->m_Scale.SetVec(1, 1, 1);
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  // The viewer's fade and the frame's growth run side by side. The picture stays unseen meanwhile,
  // because its root has alpha 0 until the frame has finished after two steps of 300 ms.
  m_FadeInAnim->StartAnimation();
  m_FrameScaleUpAnim->StartPath(0);
}

// Lays everything out around the picture's centre. For 800 by 600 the caption starts at -400,
// -320, the close icon sits at 420, -320 and the arrows at -420 and 420, so they lie in the middle
// of the 40 wide border.
void TImageViewer::UpdateImageRoot(TSceneNode* image, const std::string& captionKey) {
  m_Image = image;
  m_ImageRoot->AddChild(image, true);
  // Keeps the new picture unseen until the frame fits it; a later fade-in of the root reveals it.
  m_ImageRoot->Transform()->m_Alpha = 0.0f;
  const float w = Width(image), h = Height(image);
  m_Caption->SetText(captionKey.empty() ? std::u16string() : GetLabel(captionKey), true, -1.0f);
  m_Caption->Transform()->m_Position.SetVec(-w / 2, -h / 2 - 20, 0);
  m_CloseButton->Transform()->m_Position.SetVec(w / 2 + 20, -h / 2 - 20, 0);
  m_CloseText->Transform()->m_Position.SetVec(w / 2, -h / 2 - 20, 0);
  m_LeftArrow->Transform()->m_Position.SetVec(-w / 2 - 20, 0, 0);
  m_RightArrow->Transform()->m_Position.SetVec(w / 2 + 20, 0, 0);
  m_LeftArrow->Transform()->m_Alpha = 0.0f;
  m_RightArrow->Transform()->m_Alpha = 0.0f;
  // Only the height changes; the width stays as built. With a picture 600 high and an arrow 50
  // high the strip runs from 25 - 340 = -315 to 25 + 340 = 365, which is the picture with both
  // borders.
  for (TBoundingBox* box : {m_LeftArrowBoundingBox, m_RightArrowBoundingBox}) {
    box->m_Min.SetVec(box->m_Min.X(), m_ArrowHeight / 2 - (h / 2 + kBorder), 0);
    box->m_Max.SetVec(box->m_Max.X(), m_ArrowHeight / 2 + (h / 2 + kBorder), 0);
  }
}

// Takes the picture out of the tree first, then leaves the deletion to the clean-up manager if
// there is one. Clearing the pointer makes a second call harmless.
void TImageViewer::FreeImage() {
  if (m_Image == nullptr) return;
  m_ImageRoot->RemoveChild(m_Image, true);
  if (ActiveCleanUpManager != nullptr) {
    ActiveCleanUpManager->AddItemToDelete(m_Image);
  } else {
    delete m_Image;
  }
  m_Image = nullptr;
}

// The frame has its full size now, so the picture may appear in it.
void TImageViewer::OnScaleUpFinished() { m_ImageAlphaAnim->StartAnimation(); }

void TImageViewer::OnShowFinished() { EnableArrows(); }

void TImageViewer::EnableArrows() {
  m_LeftArrow->m_IsExecutingMouseEvents = true;
  m_RightArrow->m_IsExecutingMouseEvents = true;
}

// The arrows stop hearing the mouse but keep their visibility and alpha.
void TImageViewer::DisableArrows() {
  m_LeftArrow->m_IsExecutingMouseEvents = false;
  m_RightArrow->m_IsExecutingMouseEvents = false;
}

// Does nothing at the start of the gallery or without one, so the arrow stays at alpha 0. The
// opposite fade is stopped first because both work on the same alpha.
void TImageViewer::OnLeftButtonMouseOver() {
  if (!m_HasPrevImageFunction || !m_HasPrevImageFunction()) return;
  m_LeftArrowFadeOutAnim->StopAnimation();
  m_LeftArrowFadeInAnim->StartAnimation();
}

// After a press that led to the first picture this returns early and starts no fade-out;
// UpdateImageRoot has already set the arrow's alpha to 0.
void TImageViewer::OnLeftButtonMouseOut() {
  if (!m_HasPrevImageFunction || !m_HasPrevImageFunction()) return;
  m_LeftArrowFadeInAnim->StopAnimation();
  m_LeftArrowFadeOutAnim->StartAnimation();
}

void TImageViewer::OnRightButtonMouseOver() {
  if (!m_HasNextImageFunction || !m_HasNextImageFunction()) return;
  m_RightArrowFadeOutAnim->StopAnimation();
  m_RightArrowFadeInAnim->StartAnimation();
}

void TImageViewer::OnRightButtonMouseOut() {
  if (!m_HasNextImageFunction || !m_HasNextImageFunction()) return;
  m_RightArrowFadeInAnim->StopAnimation();
  m_RightArrowFadeOutAnim->StartAnimation();
}

// The file and caption are fetched now but wait in the two members until SwitchImage reads them at
// the end of the fade-out. The arrows are deaf meanwhile, so a second press cannot replace them
// halfway.
void TImageViewer::OnLeftButtonPressed() {
  if (!m_HasPrevImageFunction || !m_HasPrevImageFunction()) return;
  m_GetPrevImageFunction(m_NextImage, m_NextCaption);
  DisableArrows();
  m_SwitchToImageAnimation->StartPath(0);
}

// Uses the same path and the same two waiting members as the left arrow; just the gallery
// functions differ.
void TImageViewer::OnRightButtonPressed() {
  if (!m_HasNextImageFunction || !m_HasNextImageFunction()) return;
  m_GetNextImageFunction(m_NextImage, m_NextCaption);
  DisableArrows();
  m_SwitchToImageAnimation->StartPath(0);
}

// Called by the end of the path's first step, when the old picture has faded out, so the exchange
// is not seen.
void TImageViewer::SwitchImage() {
  FreeImage();
  auto* image = new TSceneNode("Image", m_NextImage, true, false);
  image->SetName("Image");
  image->SetAnchorToImageCenter();
  UpdateImageRoot(image, m_NextCaption);
  const TVec3 full = FrameScale(Width(image), Height(image));
  // The frame is resized from its present scale and does not shrink back to 1 first, height before
  // width this time. Going from 8.8, 6.8 to a picture that needs 6.8, 8.8, it passes through 8.8,
  // 8.8.
  const TVec3 now = m_ImageFrame->Transform()->m_Scale;
  m_SwitchScaleYAnim->m_Scale1 = now;
  m_SwitchScaleYAnim->m_Scale2 = TVec3(now.X(), full.Y(), 1);
  m_SwitchScaleXAnim->m_Scale1 = TVec3(now.X(), full.Y(), 1);
  m_SwitchScaleXAnim->m_Scale2 = full;
}

void TImageViewer::OnSwitchAnimFinished() { EnableArrows(); }

void TImageViewer::OnCloseMouseOver() {
  m_CloseButton->Transform()->m_Alpha = kLit;
  m_CloseText->Transform()->m_Alpha = kLit;
}

void TImageViewer::OnCloseMouseOut() {
  m_CloseButton->Transform()->m_Alpha = kDimmed;
  m_CloseText->Transform()->m_Alpha = kDimmed;
}

// Passes on the pressed text's size, such as 1280x720, as a string; without a callback the press
// does nothing.
void TImageViewer::OnSetWallpaperTextPressed(TSetWallpaperText* text) {
  if (m_OnWallpaperCallBackFunction) m_OnWallpaperCallBackFunction(text->Dimensions());
}

// A press while the viewer opens, switches or already closes is dropped. Closing in the middle of
// a switch would let the path go on and load a picture into a viewer that is fading out.
void TImageViewer::Hide() {
  if (m_SwitchToImageAnimation->IsRunning() || m_FadeInAnim->IsRunning() || m_FadeOutAnim->IsRunning() ||
      m_FrameScaleUpAnim->IsRunning())
    return;
  // The close text may still be lit by the mouse that pressed it, so it is dimmed by hand for the
  // next Show.
  OnCloseMouseOut();
  DisableArrows();
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
}

// The picture is freed here and not in Hide, because it has to stay in view through the fade-out.
void TImageViewer::OnHideFinished() {
  Transform()->SetVisible(false);
  FreeImage();
}
