#pragma once
// The concept-art gallery that the extras board opens: the drawings numbered from 0 up
// to the first missing number, nine thumbnails a page; the page arrows appear only under
// the mouse and turn the page with a quick fade, and only the page shown keeps its
// pictures in video memory. A thumbnail opens the drawing in the picture viewer, which
// steps through the whole gallery without captions or sizes. Not a counted screen: it
// hides the extras board while it is up.
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu_gallery.h"
#include "frontend/menu_thumbnail.h"

class TAlphaAnim;
class TImageViewer;
class TScaleAnim;
class TSceneNode;
class TTextSceneNode;

constexpr int32_t kConceptArtPerPage = 9;

std::string ConceptArtFile(int32_t n);
std::string ConceptArtThumbFile(int32_t n);

class TConceptArtThumbnail : public TMenuThumbnail {
 public:
  explicit TConceptArtThumbnail(int32_t id);
  void OnThumbnailPressed() override;
};

class TConceptArtMenu : public TMenuGallery {
 public:
  TConceptArtMenu();
  ~TConceptArtMenu() override;

  void RefreshPageView();
  void OnThumbnailPressed(TConceptArtThumbnail* thumbnail);
  void OnLeftArrowMouseOver();
  void OnLeftArrowMouseOut();
  void OnLeftArrowPressed();
  void OnRightArrowMouseOver();
  void OnRightArrowMouseOut();
  void OnRightArrowPressed();
  void OnBackButtonMouseOver();
  void OnBackButtonMouseOut();
  void OnBackButtonPressed();
  void OnPageThumbnail();
  void OnThumbnailsFadeOut();
  void OnThumbnailsFadeIn();

  int32_t ThumbnailCount() const { return static_cast<int32_t>(m_Thumbnails.size()); }

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_LeftArrow = nullptr;
  TSceneNode* m_RightArrow = nullptr;
  TTextSceneNode* m_BackButton = nullptr;
  TBaseSceneNode* m_ThumbnailRoot = nullptr;
  TSceneNode* m_Background = nullptr;
  TImageViewer* m_ImageViewer = nullptr;
  // The screen owns every thumbnail; those of the page shown hang in a slot meanwhile.
  std::vector<std::unique_ptr<TConceptArtThumbnail>> m_Thumbnails;
  TBaseSceneNode* m_ThumbnailRoots[kConceptArtPerPage] = {};
  std::unique_ptr<TAlphaAnim> m_ThumbnailFadeInAnim;
  std::unique_ptr<TAlphaAnim> m_ThumbnailFadeOutAnim;
  int32_t m_CurrentPage = 0;
  int32_t m_MaxPageCount = 0;

 protected:
  int32_t GalleryCount() const override { return ThumbnailCount(); }
  void GalleryItem(int32_t n, std::string& imageFile, std::string& captionKey) const override;
  void Unload() override;

 private:
  bool OnFirstPage() const { return m_CurrentPage == 0; }
  bool BeforeLastPage() const { return m_CurrentPage < m_MaxPageCount - 1; }
  void SetArrowsActive(bool active);
};
