#pragma once
// A framed picture viewer over a dimmed gallery: the white frame grows to 40 units around
// the picture, then the picture fades in with its caption, a close control, arrows to the
// previous and next picture and, for wallpapers, four size choices under the picture. The
// viewer knows nothing of the gallery: its owner hands it callbacks that say whether a
// previous or next picture exists and step to it, and optionally one that receives the
// chosen size. Only one picture is held at a time; it is freed when the viewer closes or
// switches.
#include <functional>
#include <memory>
#include <string>

#include "platform/vectors.h"
#include "scene/nodes/text_scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TBoundingBox;
class TImageViewer;
class TScaleTimeAnim;
class TSceneNode;

// One size choice: shows its dimensions and hands them to the viewer when pressed.
class TSetWallpaperText : public TTextSceneNode {
 public:
  TSetWallpaperText(const std::string& dimensions, TImageViewer* viewer);

  void OnOver();
  void OnOut();
  void OnPress();
  const std::string& Dimensions() const { return m_Dimensions; }

  TImageViewer* m_ImageViewer = nullptr;
  std::string m_Dimensions;
};

class TImageViewer : public TBaseSceneNode {
 public:
  using THasItemFunction = std::function<bool()>;
  using TGetItemFunction = std::function<void(std::string& imageFile, std::string& captionKey)>;
  using TWallpaperFunction = std::function<void(const std::string& dimensions)>;

  // Centred on the point, or on (512, 384) without one; hidden.
  explicit TImageViewer(const TVec3* centre = nullptr);
  ~TImageViewer() override;

  void InitializeArrows(THasItemFunction hasNext, TGetItemFunction getNext, THasItemFunction hasPrev,
                        TGetItemFunction getPrev);
  // Stores the size callback and shows the size choices.
  void SetOnWallpaperCallBackFunction(TWallpaperFunction callBack);

  void Show(const std::string& imageFile, const std::string& captionKey);
  // Takes the node over.
  void Show(TSceneNode* image, const std::string& captionKey);
  // Nothing while the viewer grows, switches or fades.
  void Hide();
  void UpdateImageRoot(TSceneNode* image, const std::string& captionKey);
  void SwitchImage();
  void EnableArrows();
  void DisableArrows();

  void OnLeftButtonPressed();
  void OnLeftButtonMouseOver();
  void OnLeftButtonMouseOut();
  void OnRightButtonPressed();
  void OnRightButtonMouseOver();
  void OnRightButtonMouseOut();
  void OnCloseMouseOver();
  void OnCloseMouseOut();
  void OnSetWallpaperTextPressed(TSetWallpaperText* text);

  void OnFadeInFinished() {}
  void OnHideFinished();
  void OnScaleUpFinished();
  void OnShowFinished();
  void OnSwitchAnimFinished();

  std::string m_NextImage;
  std::string m_NextCaption;
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Black = nullptr;
  TBaseSceneNode* m_ImageRoot = nullptr;
  TSceneNode* m_ImageFrame = nullptr;
  TTextSceneNode* m_Caption = nullptr;
  TSceneNode* m_Image = nullptr;
  TTextSceneNode* m_CloseText = nullptr;
  TSceneNode* m_CloseButton = nullptr;
  TSceneNode* m_LeftArrow = nullptr;
  TSceneNode* m_RightArrow = nullptr;
  TBoundingBox* m_LeftArrowBoundingBox = nullptr;
  TBoundingBox* m_RightArrowBoundingBox = nullptr;
  TSetWallpaperText* m_1680x1050 = nullptr;
  TSetWallpaperText* m_1280x720 = nullptr;
  TSetWallpaperText* m_1024x768 = nullptr;
  TSetWallpaperText* m_800x600 = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;
  std::unique_ptr<TAlphaAnim> m_LeftArrowFadeInAnim;
  std::unique_ptr<TAlphaAnim> m_LeftArrowFadeOutAnim;
  std::unique_ptr<TAlphaAnim> m_RightArrowFadeInAnim;
  std::unique_ptr<TAlphaAnim> m_RightArrowFadeOutAnim;
  std::unique_ptr<TAnimationPath> m_FrameScaleUpAnim;
  TScaleTimeAnim* m_FrameXScaleUpAnim = nullptr;  // owned by the path
  TScaleTimeAnim* m_FrameYScaleUpAnim = nullptr;
  THasItemFunction m_HasNextImageFunction;
  THasItemFunction m_HasPrevImageFunction;
  TGetItemFunction m_GetNextImageFunction;
  TGetItemFunction m_GetPrevImageFunction;
  TWallpaperFunction m_OnWallpaperCallBackFunction;
  std::unique_ptr<TAlphaAnim> m_ImageAlphaAnim;
  std::unique_ptr<TAnimationPath> m_SwitchToImageAnimation;
  TAlphaAnim* m_SwitchAlphaOutAnim = nullptr;  // owned by the path
  TScaleTimeAnim* m_SwitchScaleXAnim = nullptr;
  TScaleTimeAnim* m_SwitchScaleYAnim = nullptr;
  TAlphaAnim* m_SwitchAlphaInAnim = nullptr;

 private:
  // The frame's scale that puts 40 units of white around a w x h picture.
  TVec3 FrameScale(float w, float h) const;
  void FreeImage();
  float m_ArrowWidth = 0, m_ArrowHeight = 0;
};
