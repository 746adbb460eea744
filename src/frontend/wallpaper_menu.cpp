/*
 * Shows a page of wallpaper thumbnails, opens the pressed one in an image viewer, and saves the
 * size picked there as a file on the user's desktop. A press goes from the thumbnail through the
 * menu engine to the page, which notes the number in m_CurrentThumbnailShown and shows the larger
 * picture. The viewer's wallpaper callback then leads to SetWallpaper, which builds the source
 * name from that number and the chosen size. The copy never overwrites a file: it looks for a free
 * name, and a dialog reports the result.
 */
#include "frontend/wallpaper_menu.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "frontend/extras_menu.h"
#include "frontend/extras_page.h"
#include "frontend/image_viewer.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_widgets.h"
#include "platform/archive.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/user_folders.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "script/api/dialog_api.h"

namespace {

const char* const kLogSource = "Wallpapers";
TMenuEngine* Menus() { return ActiveMenuEngine; }

// Row n is the place of thumbnail n. The constructor reads one row per thumbnail, so a new
// thumbnail needs a new row.
const float kPlaces[kWallpaperCount][2] = {{250, 114}, {377, 295}, {140, 371}, {377, 518}, {140, 631},
                                           {661, 138}, {877, 244}, {670, 390}, {896, 466}, {789, 647}};

// Copies the open file into a new file that must not exist yet; false when the name is
// taken (errno EEXIST) or the copy failed (nothing is left behind).
bool CopyToNewFile(int in, const std::string& to) {
  // O_EXCL makes the check for an existing file and the creation one step, so a file that appears
  // in between is not overwritten. The errno of a failed open is what the caller uses to decide
  // whether to try another name.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return false;
  ::lseek(in, 0, SEEK_SET);
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the read before any data came; it is simply repeated, as is the write
      // below.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // A write may take less than it was offered: with 65536 bytes read and 40000 written, the next
    // round offers the other 25536 from offset 40000.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    // The break above leaves only the write loop; this one ends the copying.
    if (!ok) break;
  }
  // The call stands before "&& ok" so that it runs even after a failure; in the other order a
  // failed copy would skip the close and leak the descriptor. Errors that show up only at flush or
  // close count as a failed copy too.
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (!ok) {
    ::unlink(to.c_str());
    // Set last, because the calls above may have changed errno. A value of EEXIST here would make
    // the caller take the failure for a used name and go on to the next.
    errno = EIO;
  }
  return ok;
}

// The dialog's text is 8-bit, as the labels' dialog path reads it.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

std::string WallpaperThumbFile(int32_t n) { return "DATA\\ART\\Wallpaper\\Wallpaper_" + std::to_string(n) + "_Thumb.jpg"; }

std::string WallpaperViewFile(int32_t n) {
  return "DATA\\ART\\Wallpaper\\Wallpaper_" + std::to_string(n) + "_800x600.jpg";
}

// The stem is spelled "WallPaper_" here, unlike "Wallpaper_" in the two functions above.
std::string WallpaperSizeFile(int32_t n, const std::string& dimensions) {
  return "DATA\\ART\\Wallpaper\\WallPaper_" + std::to_string(n) + "_" + dimensions + ".jpg";
}

std::string WallpaperCaption(int32_t n) { return "WALLPAPER_" + std::to_string(n) + "_CAPTION"; }

// Gives the path of the file written, or an empty string for any failure, including an empty
// argument.
std::string CopyIntoFolderUnderFreeName(const std::string& source, const std::string& folder) {
  if (folder.empty() || source.empty()) return {};
  const std::string from = pck_LoadFile(source, false);
  if (from.empty()) {
    LogError("Wallpaper not found: " + source, kLogSource);
    return {};
  }
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    LogError("Wallpaper cannot be read: " + source, kLogSource);
    return {};
  }
  // The file name is the data's own fixed name; only the folder comes from the user's
  // settings.
  const std::filesystem::path name = std::filesystem::path(from).filename();
  const std::string stem = name.stem().string(), extension = name.extension().string();
  std::string written;
  // The first try uses the plain name, later ones add a number: a.jpg, then a (2).jpg, a (3).jpg
  // and so on up to 999. If all are taken, the result stays empty.
  for (int k = 1; k < 1000 && written.empty(); ++k) {
    const std::string to =
        folder + "/" + (k == 1 ? name.string() : stem + " (" + std::to_string(k) + ")" + extension);
    if (CopyToNewFile(in, to)) {
      written = to;
    } else if (errno != EEXIST) {
      // Only a used name is worth another try; any other error, such as a folder that cannot be
      // written to, would meet the next name as well.
      LogError("Wallpaper cannot be written to " + to, kLogSource);
      break;
    }
  }
  ::close(in);
  return written;
}

// --- a thumbnail ------------------------------------------------------------------------

TWallpaperThumbnail::TWallpaperThumbnail(int32_t id) : TMenuThumbnail(id, WallpaperThumbFile(id)) {}

void TWallpaperThumbnail::OnThumbnailPressed() {
  // The thumbnail holds no pointer to its page and finds it through the engine; a press with no
  // page registered there does nothing.
  TMenuEngine* menus = Menus();
  if (menus != nullptr && menus->m_WallPaper != nullptr) menus->m_WallPaper->OnThumbnailPressed(this);
}

// --- the page ----------------------------------------------------------------------------

TWallpaperMenu::TWallpaperMenu() {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Background = MenuImage(m_Root, "Background", "DATA\\ART\\UI\\Wallpaper\\BKG.jpg", 0, 0);

  m_BackButton = new TMenuButton("DATA\\ART\\UI\\exit_off.png", "DATA\\ART\\UI\\exit_on.png",
                                 new TBoundingBox(TVec3(0, 0, 0), TVec3(120, 73, 0), ""),
                                 [this](TObject*) { OnBackPressed(); });
  m_BackButton->Transform()->m_Position.SetVec(908, 701, 0);
  m_Root->AddChild(m_BackButton, true);
  m_Exit = new TTextSceneNode(GetLabel("UI_Exit"), getFont("MainMenuOption"), -1.0f, TCenterJustify,
                              TVeritcleCenterJustify, 1.0f, true, false);
  m_Exit->SetUseRenderToTexture(false, false);
  m_Exit->Transform()->m_Position.SetVec(974, 741, 0);
  m_Exit->Transform()->m_Scale.SetVec(0.65f, 0.65f, 1.0f);
  m_Root->AddChild(m_Exit, true);

  m_ThumbnailRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  for (int32_t n = 0; n < m_NumThumbnails; ++n) {
    auto* thumbnail = new TWallpaperThumbnail(n);
    thumbnail->Transform()->m_Position.SetVec(kPlaces[n][0], kPlaces[n][1], 0);
    m_ThumbnailRoot->AddChild(thumbnail, true);
    m_Thumbnails[n] = thumbnail;
  }

  m_ImageViewer = new TImageViewer(nullptr);
  ConnectViewer(m_ImageViewer);
  m_Root->AddChild(m_ImageViewer, true);
  // The viewer knows only the size that was picked; which wallpaper it belongs to comes from this
  // page.
  m_ImageViewer->SetOnWallpaperCallBackFunction([this](const std::string& size) { SetWallpaper(size); });
}

TWallpaperMenu::~TWallpaperMenu() = default;

void TWallpaperMenu::OnBackPressed() {
  if (ExtrasPageMayClose(this)) Hide();
}

void TWallpaperMenu::Unload() {
  if (TMenuEngine* menus = Menus()) menus->UnloadWallPaperMenu();
}

void TWallpaperMenu::OnThumbnailPressed(TWallpaperThumbnail* thumbnail) {
  // Noted before the viewer opens, because SetWallpaper takes the wallpaper's number from here.
  m_CurrentThumbnailShown = thumbnail->ID();
  m_ImageViewer->Show(WallpaperViewFile(m_CurrentThumbnailShown), WallpaperCaption(m_CurrentThumbnailShown));
}

// Gives the viewer the same picture and caption that a press on thumbnail n would show.
void TWallpaperMenu::GalleryItem(int32_t n, std::string& imageFile, std::string& captionKey) const {
  imageFile = WallpaperViewFile(n);
  captionKey = WallpaperCaption(n);
}

void TWallpaperMenu::SetWallpaper(const std::string& dimensions) {
  // Slashes at the end are dropped because the copy adds its own: "/home/u/Desktop//" becomes
  // "/home/u/Desktop". A lone "/" is kept, so the path does not turn empty.
  std::string desktop = UserDesktopFolder();
  while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
  if (desktop.empty() || !ForceFolder(desktop)) {
    LogError("No Desktop folder to save the wallpaper in", kLogSource);
    // An empty folder name skips the copy and leads to the same failure dialog as a copy that went
    // wrong.
    desktop.clear();
  }
  const std::string written =
      desktop.empty() ? std::string() : CopyIntoFolderUnderFreeName(WallpaperSizeFile(m_CurrentThumbnailShown, dimensions), desktop);
  if (written.empty()) {
    ShowDialogInfo("WallpaperSaveFailed", "WallpaperSaveDialog_INFO", "");
  } else {
    LogStatus("Wallpaper saved to " + written, kLogSource);
    // The text is put together here because it ends with the path really written, which may carry
    // an added number.
    ShowDialogInfo(Narrow(GetLabel("WallpaperSaveDialog")) + " " + written, "WallpaperSaveDialog_INFO", "");
  }
}
