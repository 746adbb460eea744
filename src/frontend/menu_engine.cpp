/*
 * Builds, shows and frees the menu screens, where a null field means that the screen does not
 * exist. Showing a screen creates it if needed, hangs it under m_MenuRoot and uploads its images
 * before the screen's own Show runs; Build does this for screens with a plain constructor.
 * Unloading clears the field first, then Release takes the node off the tree and leaves it for
 * deletion, so the next request builds a fresh screen. The screens find the manager through
 * ActiveMenuEngine.
 */
#include "frontend/menu_engine.h"

#include "core/loading_thread.h"
#include "frontend/achievement_menu.h"
#include "frontend/concept_art_menu.h"
#include "frontend/extras_menu.h"
#include "frontend/wallpaper_menu.h"
#include "frontend/help_menu.h"
#include "frontend/language_menu.h"
#include "frontend/main_menu.h"
#include "frontend/menu_stars.h"
#include "frontend/options_menu.h"
#include "frontend/pause_menu.h"
#include "frontend/profile_select_menu.h"
#include "frontend/quit_menu.h"
#include "frontend/smart_guide.h"
#include "frontend/sound_menu.h"
#include "frontend/upsell_menu.h"
#include "platform/logger.h"
#include "platform/utilities.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

TMenuEngine* ActiveMenuEngine = nullptr;

namespace {

const char* const kSource = "Menus";

}  // namespace

TMenuEngine::TMenuEngine(TBaseSceneNode* menuLayer) {
  m_MenuRoot = new TBaseSceneNode();
  LoadingPercentage = 80;
  if (menuLayer != nullptr) menuLayer->AddChild(m_MenuRoot, true);
  m_MenuStars = new TMenuStars();
  // Appended to the layer after the root, so a screen added under the root later still comes
  // before the stars in the tree.
  if (menuLayer != nullptr) menuLayer->AddChild(m_MenuStars, true);
  ActiveMenuEngine = this;
}

TMenuEngine::~TMenuEngine() {
  // Cleared only if it still points here, so destroying an older manager does not unpublish a
  // newer one.
  if (ActiveMenuEngine == this) ActiveMenuEngine = nullptr;
  // The generic parameter keeps each field's own class, so the screen headers must stay included:
  // deleting through an incomplete type is undefined behaviour.
  const auto dispose = [](auto*& screen) {
    delete screen;
    screen = nullptr;
  };
  dispose(m_MainMenu);
  dispose(m_PauseMenu);
  dispose(m_QuitMenu);
  dispose(m_OptionsMenu);
  dispose(m_HelpMenu);
  dispose(m_ExtrasMenu);
  dispose(m_ProfileSelectMenu);
  dispose(m_MenuStars);
  dispose(m_ConceptArt);
  dispose(m_WallPaper);
  dispose(m_LanguageMenu);
  dispose(m_SmartGuide);
  dispose(m_SoundMenu);
  // The achievements and other-games screens go with the root.
  m_AchievementMenu = nullptr;
  m_UpsellMenu = nullptr;
  delete m_MenuRoot;
  m_MenuRoot = nullptr;
}

void TMenuEngine::Update(float frameTime) {
  // The title may unload itself in this call and so clear m_MainMenu; nothing below may rely on it
  // still being there.
  if (m_MainMenu != nullptr) m_MainMenu->Update();
  // The cast drops the fraction of the frame time: 16.7 is passed on as 16, and 0.9 as 0.
  if (m_ProfileSelectMenu != nullptr && m_ProfileSelectMenu->Transform()->Visible())
    m_ProfileSelectMenu->UpdateMenu(static_cast<int32_t>(frameTime));
}

// The stars are built in the constructor and kept until the destructor, unlike the screens, so
// there is no null check.
void TMenuEngine::ShowStars() { m_MenuStars->Show(); }

void TMenuEngine::HideStars() { m_MenuStars->Hide(); }

void TMenuEngine::OnLanguageChanged() {
  if (m_LanguageMenu != nullptr) m_LanguageMenu->OnLanguageChanged();
  if (m_MainMenu != nullptr) m_MainMenu->OnLanguageChanged();
}

bool TMenuEngine::IsPauseOptionsOrHelpActiveVisible() const {
  return (m_PauseMenu != nullptr && m_PauseMenu->IsActiveVisible()) ||
         (m_OptionsMenu != nullptr && m_OptionsMenu->IsActiveVisible()) ||
         (m_HelpMenu != nullptr && m_HelpMenu->IsActiveVisible());
}

// A screen that still exists is reused with its state, even if it is fading out; only a null field
// leads to a new object and an upload.
template <typename T>
T* TMenuEngine::Build(T*& field) {
  if (field == nullptr) {
    field = new T();
    m_MenuRoot->AddChild(field, true);
    field->LoadImageIntoVRAM();
  }
  // Comes after the build and the upload, so the time they take falls before the reset.
  ResetFrameRate();
  return field;
}

// Callers pass a local copy of their pointer, so the null written here reaches only that copy;
// they must clear the real field themselves.
void TMenuEngine::Release(TBaseSceneNode*& field) {
  TBaseSceneNode* screen = field;
  field = nullptr;
  // A second unload of the same screen ends here, so it is not queued for deletion twice.
  if (screen == nullptr) return;
  if (TBaseSceneNode* parent = screen->GetParent()) parent->RemoveChild(screen, true);
  if (ActiveCleanUpManager != nullptr) {
    ActiveCleanUpManager->AddItemToDelete(screen);
  } else {
    delete screen;  // no engine frame is running
  }
}

// --- the title screen ---------------------------------------------------------------------

void TMenuEngine::CheckPlayCollectorsEdition() {
  if (m_MainMenu != nullptr) m_MainMenu->CheckPlayCollectorsEdition();
}

TBaseSceneNode* TMenuEngine::TitleScreenNode() const { return m_MainMenu; }

// Follows the same steps as Build, written out so that log lines can go between them.
void TMenuEngine::ShowMainMenu() {
  LogStatus("Menu System: Start", kSource);
  if (m_MainMenu == nullptr) {
    m_MainMenu = new TMainMenu();
    m_MenuRoot->AddChild(m_MainMenu, true);
    LogStatus("Load Image into VRAM", kSource);
    m_MainMenu->LoadImageIntoVRAM();
  }
  ResetFrameRate();
  LogStatus("Menu System: Show Main Menu", kSource);
  m_MainMenu->Show();
  LogStatus("Menu System: End", kSource);
}

void TMenuEngine::UnloadMainMenu() {
  // The copy is needed because a TMainMenu* field cannot bind to the TBaseSceneNode*& that Release
  // takes. Once the field is null, TitleScreenNode returns null too.
  TBaseSceneNode* screen = m_MainMenu;
  m_MainMenu = nullptr;
  Release(screen);
}

// --- the profile selection screen ---------------------------------------------------------

void TMenuEngine::ShowProfileSelectMenu() {
  if (m_ProfileSelectMenu == nullptr) {
    m_ProfileSelectMenu = new TProfileSelectMenu();
    m_MenuRoot->AddChild(m_ProfileSelectMenu, true);
    m_ProfileSelectMenu->LoadImageIntoVRAM();
  }
  ResetFrameRate();
  m_ProfileSelectMenu->Show(true);
}

void TMenuEngine::UnloadProfileSelectMenu() {
  TBaseSceneNode* screen = m_ProfileSelectMenu;
  m_ProfileSelectMenu = nullptr;
  Release(screen);
}

// --- the counted screens ----------------------------------------------------------------------

void TMenuEngine::ShowPauseMenu() { Build(m_PauseMenu)->Show(); }
void TMenuEngine::UnloadPauseMenu() { ReleaseScreen(m_PauseMenu); }
void TMenuEngine::ShowOptionsMenu() { Build(m_OptionsMenu)->Show(); }
void TMenuEngine::UnloadOptionsMenu() { ReleaseScreen(m_OptionsMenu); }
void TMenuEngine::ShowQuitMenu() { Build(m_QuitMenu)->Show(); }
void TMenuEngine::UnloadQuitMenu() { ReleaseScreen(m_QuitMenu); }
void TMenuEngine::ShowHelpMenu() { Build(m_HelpMenu)->Show(); }
void TMenuEngine::UnloadHelpMenu() { ReleaseScreen(m_HelpMenu); }
void TMenuEngine::ShowLanguageMenu() { Build(m_LanguageMenu)->Show(); }
void TMenuEngine::UnloadLanguageMenu() { ReleaseScreen(m_LanguageMenu); }

void TMenuEngine::ShowSmartGuide(const std::string& name) {
  // A request for guide B while guide A exists is dropped, not queued, and A stays as it is until
  // UnloadSmartGuide clears the field. Build cannot be used here because the constructor needs the
  // name.
  if (m_SmartGuide != nullptr) return;
  m_SmartGuide = new TSmartGuide(name);
  m_MenuRoot->AddChild(m_SmartGuide, true);
  m_SmartGuide->LoadImageIntoVRAM();
  ResetFrameRate();
  m_SmartGuide->Show();
}
void TMenuEngine::UnloadSmartGuide() { ReleaseScreen(m_SmartGuide); }
void TMenuEngine::ShowExtrasMenu() { Build(m_ExtrasMenu)->Show(); }
void TMenuEngine::UnloadExtrasMenu() { ReleaseScreen(m_ExtrasMenu); }
void TMenuEngine::ShowAchievementMenu() { Build(m_AchievementMenu)->Show(); }
void TMenuEngine::UnloadAchievementMenu() { ReleaseScreen(m_AchievementMenu); }
void TMenuEngine::ShowWallPaperMenu() { Build(m_WallPaper)->Show(); }
void TMenuEngine::UnloadWallPaperMenu() { ReleaseScreen(m_WallPaper); }
void TMenuEngine::ShowConceptArtMenu() { Build(m_ConceptArt)->Show(); }
void TMenuEngine::UnloadConceptArtMenu() { ReleaseScreen(m_ConceptArt); }

void TMenuEngine::ShowSoundMenu() { Build(m_SoundMenu)->Show(); }
void TMenuEngine::UnloadSoundMenu() { ReleaseScreen(m_SoundMenu); }
void TMenuEngine::ShowUpsellMenu() { Build(m_UpsellMenu)->Show(); }
void TMenuEngine::UnloadUpsellMenu() { ReleaseScreen(m_UpsellMenu); }
