#pragma once
// What the wallpapers and concept-art pages share: a page opened from the extras board
// that hides the board once it has faded in and shows it again (with the stars) as it
// starts to close, unloads itself when faded out, and steps the picture viewer through its
// pictures. A page names its pictures (file and caption key by number), how many there
// are and how the manager unloads it.
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TImageViewer;

class TMenuGallery : public TBaseSceneNode {
 public:
  ~TMenuGallery() override;

  void Show();
  void Hide();
  void OnShowFinished();
  // Unloads the page: nothing touches it after.
  void OnHideFinished();

  // The viewer's arrows: the picture after or before the one shown, made current.
  bool HasNextItem() const;
  void GetNextItem(std::string& imageFile, std::string& captionKey);
  bool HasPrevItem() const;
  void GetPrevItem(std::string& imageFile, std::string& captionKey);

  int32_t m_CurrentThumbnailShown = -1;
  std::unique_ptr<TAlphaAnim> m_FadeInAnim;
  std::unique_ptr<TAlphaAnim> m_FadeOutAnim;

 protected:
  // Hidden at alpha 0, with the two fades.
  TMenuGallery();
  // Hands the viewer the four arrow callbacks.
  void ConnectViewer(TImageViewer* viewer);

  virtual int32_t GalleryCount() const = 0;
  virtual void GalleryItem(int32_t n, std::string& imageFile, std::string& captionKey) const = 0;
  virtual void Unload() = 0;

 private:
  void Step(int32_t by, std::string& imageFile, std::string& captionKey);
};
