/*
 * Runs the life of a picture page and keeps its place among the pictures. Show and Hide start the
 * fades, and the listeners added in the constructor carry on when a fade stops. The viewer's
 * arrows call back into the page, which moves m_CurrentThumbnailShown.
 */
#include "frontend/menu_gallery.h"

#include "frontend/extras_page.h"
#include "frontend/image_viewer.h"
#include "frontend/menu_screen.h"
#include "scene/animation/appearance_anims.h"
#include "scene/transform.h"

TMenuGallery::TMenuGallery() {
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  MakeScreenFades(this, m_FadeInAnim, m_FadeOutAnim);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

TMenuGallery::~TMenuGallery() { DropScreenFades(m_FadeInAnim, m_FadeOutAnim); }

void TMenuGallery::ConnectViewer(TImageViewer* viewer) {
  // The callbacks hold a plain pointer to the page, so the viewer must not use them once the page
  // is gone.
  viewer->InitializeArrows(
      [this] { return HasNextItem(); },
      [this](std::string& file, std::string& caption) { GetNextItem(file, caption); },
      [this] { return HasPrevItem(); },
      [this](std::string& file, std::string& caption) { GetPrevItem(file, caption); });
}

void TMenuGallery::Show() { ShowExtrasPage(this, *m_FadeInAnim, *m_FadeOutAnim); }

void TMenuGallery::OnShowFinished() { OnExtrasPageShown(); }

void TMenuGallery::Hide() { HideExtrasPage(this, *m_FadeInAnim, *m_FadeOutAnim); }

void TMenuGallery::OnHideFinished() {
  OnExtrasPageHidden();
  Unload();
}

// With 5 pictures, number 3 has a next one (3 < 4) and number 4 has none. The starting value -1
// has a next one unless the gallery is empty.
bool TMenuGallery::HasNextItem() const { return m_CurrentThumbnailShown < GalleryCount() - 1; }

bool TMenuGallery::HasPrevItem() const { return m_CurrentThumbnailShown > 0; }

void TMenuGallery::GetNextItem(std::string& imageFile, std::string& captionKey) {
  if (HasNextItem()) {
    Step(1, imageFile, captionKey);
  } else {
    imageFile.clear();
    captionKey.clear();
  }
}

void TMenuGallery::GetPrevItem(std::string& imageFile, std::string& captionKey) {
  if (HasPrevItem()) {
    Step(-1, imageFile, captionKey);
  } else {
    imageFile.clear();
    captionKey.clear();
  }
}

// Does no range check: the callers test HasNextItem or HasPrevItem first.
void TMenuGallery::Step(int32_t by, std::string& imageFile, std::string& captionKey) {
  m_CurrentThumbnailShown += by;
  imageFile.clear();
  captionKey.clear();
  GalleryItem(m_CurrentThumbnailShown, imageFile, captionKey);
}
