#include "frontend/menu_engine.h"

#include "core/loading_thread.h"
#include "frontend/main_menu.h"
#include "frontend/menu_stars.h"
#include "frontend/profile_select_menu.h"
#include "platform/logger.h"
#include "platform/utilities.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

TMenuEngine* ActiveMenuEngine = nullptr;

namespace {

const char* const kSource = "Menus";

bool IsActiveVisible(const TBaseSceneNode* screen) {
  return screen != nullptr && screen->Transform()->Visible() && screen->Transform()->Alpha() == 1.0f;
}

}  // namespace

TMenuEngine::TMenuEngine(TBaseSceneNode* menuLayer) {
  m_MenuRoot = new TBaseSceneNode();
  LoadingPercentage = 80;
  if (menuLayer != nullptr) menuLayer->AddChild(m_MenuRoot, true);
  m_MenuStars = new TMenuStars();
  if (menuLayer != nullptr) menuLayer->AddChild(m_MenuStars, true);
  ActiveMenuEngine = this;
}

TMenuEngine::~TMenuEngine() {
  if (ActiveMenuEngine == this) ActiveMenuEngine = nullptr;
  delete m_MainMenu;
  m_MainMenu = nullptr;
  for (TBaseSceneNode** screen : {&m_PauseMenu, &m_QuitMenu, &m_OptionsMenu, &m_HelpMenu, &m_ExtrasMenu}) {
    delete *screen;
    *screen = nullptr;
  }
  delete m_ProfileSelectMenu;
  m_ProfileSelectMenu = nullptr;
  delete m_MenuStars;
  m_MenuStars = nullptr;
  for (TBaseSceneNode** screen : {&m_ConceptArt, &m_WallPaper, &m_LanguageMenu, &m_SmartGuide, &m_SoundMenu}) {
    delete *screen;
    *screen = nullptr;
  }
  // The achievements and other-games screens go with the root.
  m_AchievementMenu = nullptr;
  m_UpsellMenu = nullptr;
  delete m_MenuRoot;
  m_MenuRoot = nullptr;
}

void TMenuEngine::Update(float frameTime) {
  if (m_MainMenu != nullptr) m_MainMenu->Update();
  if (m_ProfileSelectMenu != nullptr && m_ProfileSelectMenu->Transform()->Visible())
    m_ProfileSelectMenu->UpdateMenu(static_cast<int32_t>(frameTime));
}

void TMenuEngine::ShowStars() { m_MenuStars->Show(); }

void TMenuEngine::HideStars() { m_MenuStars->Hide(); }

void TMenuEngine::OnLanguageChanged() {
  // The language screen relabels itself here once it exists.
  if (m_MainMenu != nullptr) m_MainMenu->OnLanguageChanged();
}

bool TMenuEngine::IsPauseOptionsOrHelpActiveVisible() const {
  return IsActiveVisible(m_PauseMenu) || IsActiveVisible(m_OptionsMenu) || IsActiveVisible(m_HelpMenu);
}

void TMenuEngine::Release(TBaseSceneNode*& field) {
  TBaseSceneNode* screen = field;
  field = nullptr;
  if (screen == nullptr) return;
  if (TBaseSceneNode* parent = screen->GetParent()) parent->RemoveChild(screen, true);
  if (ActiveCleanUpManager != nullptr) {
    ActiveCleanUpManager->AddItemToDelete(screen);
  } else {
    delete screen;  // no engine frame is running
  }
}

void TMenuEngine::NotBuilt(const char* field) {
  LogStatus(std::string("Menu System: ") + field + " not built", kSource);
  if (m_MainMenu != nullptr) m_MainMenu->m_ChildrenMouseEventsDisabled = false;
}

// --- the title screen ---------------------------------------------------------------------

void TMenuEngine::CheckPlayCollectorsEdition() {
  if (m_MainMenu != nullptr) m_MainMenu->CheckPlayCollectorsEdition();
}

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

// --- screens that come with later menus -----------------------------------------------------

void TMenuEngine::ShowPauseMenu() {
  // The frame in which the pause menu is asked for is not taken as one long frame.
  ResetFrameRate();
  NotBuilt("m_PauseMenu");
}
void TMenuEngine::UnloadPauseMenu() { Release(m_PauseMenu); }
void TMenuEngine::ShowOptionsMenu() { NotBuilt("m_OptionsMenu"); }
void TMenuEngine::UnloadOptionsMenu() { Release(m_OptionsMenu); }
void TMenuEngine::ShowQuitMenu() { NotBuilt("m_QuitMenu"); }
void TMenuEngine::UnloadQuitMenu() { Release(m_QuitMenu); }
void TMenuEngine::ShowHelpMenu() { NotBuilt("m_HelpMenu"); }
void TMenuEngine::UnloadHelpMenu() { Release(m_HelpMenu); }
void TMenuEngine::ShowExtrasMenu() { NotBuilt("m_ExtrasMenu"); }
void TMenuEngine::UnloadExtrasMenu() { Release(m_ExtrasMenu); }
void TMenuEngine::ShowConceptArtMenu() { NotBuilt("m_ConceptArt"); }
void TMenuEngine::UnloadConceptArtMenu() { Release(m_ConceptArt); }
void TMenuEngine::ShowWallPaperMenu() { NotBuilt("m_WallPaper"); }
void TMenuEngine::UnloadWallPaperMenu() { Release(m_WallPaper); }
void TMenuEngine::ShowLanguageMenu() { NotBuilt("m_LanguageMenu"); }
void TMenuEngine::UnloadLanguageMenu() { Release(m_LanguageMenu); }
void TMenuEngine::ShowSmartGuide(const std::string& name) {
  if (m_SmartGuide != nullptr) return;
  (void)name;
  NotBuilt("m_SmartGuide");
}
void TMenuEngine::UnloadSmartGuide() { Release(m_SmartGuide); }
void TMenuEngine::ShowSoundMenu() { NotBuilt("m_SoundMenu"); }
void TMenuEngine::UnloadSoundMenu() { Release(m_SoundMenu); }
void TMenuEngine::ShowAchievementMenu() { NotBuilt("m_AchievementMenu"); }
void TMenuEngine::UnloadAchievementMenu() { Release(m_AchievementMenu); }
void TMenuEngine::ShowUpsellMenu() { NotBuilt("m_UpsellMenu"); }
void TMenuEngine::UnloadUpsellMenu() { Release(m_UpsellMenu); }
