#pragma once
// The wallpapers page that the extras board opens: ten thumbnails scattered over a
// picture; a press opens the wallpaper in the image viewer, which steps through all ten
// and offers four sizes. A size copies that wallpaper's file into the Desktop folder under
// a name that is still free, and a dialog names the file written (or says it failed). Not
// a counted screen: it hides the extras board while it is up.
#include <memory>
#include <string>

#include "frontend/menu_gallery.h"
#include "frontend/menu_thumbnail.h"

class TAlphaAnim;
class TImageViewer;
class TMenuButton;
class TScaleAnim;
class TSceneNode;
class TTextSceneNode;

constexpr int32_t kWallpaperCount = 10;

// The file names of wallpaper n.
std::string WallpaperThumbFile(int32_t n);
std::string WallpaperViewFile(int32_t n);
std::string WallpaperSizeFile(int32_t n, const std::string& dimensions);
std::string WallpaperCaption(int32_t n);

// Copies the source into the folder under its own file name, or, when that name is taken,
// under the first free "<name> (k).<ext>" (k from 2); an existing file is never replaced.
// The path written, or "" when nothing was (no folder, no source, a failed copy).
std::string CopyIntoFolderUnderFreeName(const std::string& source, const std::string& folder);

class TWallpaperThumbnail : public TMenuThumbnail {
 public:
  explicit TWallpaperThumbnail(int32_t id);
  void OnThumbnailPressed() override;
};

class TWallpaperMenu : public TMenuGallery {
 public:
  TWallpaperMenu();
  ~TWallpaperMenu() override;

  void OnBackPressed();
  void OnThumbnailPressed(TWallpaperThumbnail* thumbnail);
  // The viewer's size choice.
  void SetWallpaper(const std::string& dimensions);

  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  int32_t m_NumThumbnails = kWallpaperCount;
  TBaseSceneNode* m_ThumbnailRoot = nullptr;
  TWallpaperThumbnail* m_Thumbnails[kWallpaperCount] = {};
  TImageViewer* m_ImageViewer = nullptr;
  TMenuButton* m_BackButton = nullptr;
  TTextSceneNode* m_Exit = nullptr;
 protected:
  int32_t GalleryCount() const override { return m_NumThumbnails; }
  void GalleryItem(int32_t n, std::string& imageFile, std::string& captionKey) const override;
  void Unload() override;
};
