#pragma once
// The menu manager: one field per menu screen class, a screen built on its first Show and
// appended under the manager's root, freed again when the screen reports the end of its
// fade-out through its Unload operation. Several screens may be up at once; the later
// built is drawn in front. The manager also owns the hanging stars.
//
// The manager is built on the loading thread with the engine; everything else runs on
// the main thread, which is also where a screen's images are uploaded (in Show).
#include <string>

#include "core/engine_interfaces.h"

class TAchievementMenu;
class TBaseSceneNode;
class TConceptArtMenu;
class TWallpaperMenu;
class TExtrasMenu;
class THelpMenu;
class TLanguageMenu;
class TMainMenu;
class TMenuStars;
class TOptionsMenu;
class TPauseMenu;
class TProfileSelectMenu;
class TQuitMenu;
class TSmartGuide;
class TSoundMenu;
class TUpsellMenu;

class TMenuEngine : public IMenuEngine {
 public:
  // Builds the root under the menu layer and the stars after it.
  explicit TMenuEngine(TBaseSceneNode* menuLayer);
  // Frees the screens, the stars and the root.
  ~TMenuEngine() override;
  TMenuEngine(const TMenuEngine&) = delete;
  TMenuEngine& operator=(const TMenuEngine&) = delete;

  // The title screen, then the profile selection screen while it is visible.
  void Update(float frameTime) override;
  void ShowStars();
  void HideStars();
  void OnTitleScreenShow() override {}
  void OnTitleScreenExit() override {}
  // Relabels the language screen and the title after a language switch; a screen that
  // does not exist is skipped.
  void OnLanguageChanged() override;
  // The pause, options or help screen is visible with alpha exactly 1.
  bool IsPauseOptionsOrHelpActiveVisible() const override;
  // The title's play label follows the profile (after the bonus ending it offers the
  // collector's content); nothing when the title is not built.
  void CheckPlayCollectorsEdition() override;
  TBaseSceneNode* TitleScreenNode() const override;

  void ShowMainMenu() override;
  void UnloadMainMenu();
  void ShowPauseMenu() override;
  void UnloadPauseMenu();
  void ShowOptionsMenu();
  void UnloadOptionsMenu();
  void ShowQuitMenu();
  void UnloadQuitMenu();
  void ShowProfileSelectMenu();
  void UnloadProfileSelectMenu();
  void ShowHelpMenu() override;
  void UnloadHelpMenu();
  void ShowExtrasMenu();
  void UnloadExtrasMenu();
  void ShowConceptArtMenu();
  void UnloadConceptArtMenu();
  void ShowWallPaperMenu();
  void UnloadWallPaperMenu();
  void ShowLanguageMenu();
  void UnloadLanguageMenu();
  // Nothing at all while a guide is open, whatever the name.
  void ShowSmartGuide(const std::string& name) override;
  void UnloadSmartGuide();
  void ShowSoundMenu();
  void UnloadSoundMenu();
  void ShowAchievementMenu();
  void UnloadAchievementMenu();
  void ShowUpsellMenu();
  void UnloadUpsellMenu();

  TOptionsMenu* OptionsMenu() const { return m_OptionsMenu; }
  TQuitMenu* QuitMenu() const { return m_QuitMenu; }
  TPauseMenu* PauseMenu() const { return m_PauseMenu; }
  THelpMenu* HelpMenu() const { return m_HelpMenu; }
  TMainMenu* MainMenu() const { return m_MainMenu; }
  TExtrasMenu* ExtrasMenu() const { return m_ExtrasMenu; }
  TProfileSelectMenu* ProfileSelectMenu() const { return m_ProfileSelectMenu; }
  TConceptArtMenu* ConceptArtMenu() const { return m_ConceptArt; }
  TWallpaperMenu* WallPaperMenu() const { return m_WallPaper; }
  TLanguageMenu* LanguageMenu() const { return m_LanguageMenu; }
  TSmartGuide* SmartGuide() const { return m_SmartGuide; }
  TSoundMenu* SoundMenu() const { return m_SoundMenu; }
  TAchievementMenu* AchievmentMenu() const { return m_AchievementMenu; }
  TUpsellMenu* UpsellMenu() const { return m_UpsellMenu; }
  TBaseSceneNode* Root() const { return m_MenuRoot; }
  TMenuStars* MenuStars() const { return m_MenuStars; }

  // Fields in their order; every existing screen is a child of m_MenuRoot.
  TBaseSceneNode* m_MenuRoot = nullptr;  // a child of the menu layer, which frees it
  TOptionsMenu* m_OptionsMenu = nullptr;
  TQuitMenu* m_QuitMenu = nullptr;
  TPauseMenu* m_PauseMenu = nullptr;
  THelpMenu* m_HelpMenu = nullptr;
  TMainMenu* m_MainMenu = nullptr;
  TExtrasMenu* m_ExtrasMenu = nullptr;
  TProfileSelectMenu* m_ProfileSelectMenu = nullptr;
  TMenuStars* m_MenuStars = nullptr;  // a child of the menu layer after the root
  TConceptArtMenu* m_ConceptArt = nullptr;
  TWallpaperMenu* m_WallPaper = nullptr;
  TLanguageMenu* m_LanguageMenu = nullptr;
  TSmartGuide* m_SmartGuide = nullptr;
  TSoundMenu* m_SoundMenu = nullptr;
  TAchievementMenu* m_AchievementMenu = nullptr;
  TUpsellMenu* m_UpsellMenu = nullptr;

 private:
  // Takes a screen off the root at once and leaves it to the clean-up manager, since the
  // screen's own listener or update is what asks for it.
  static void Release(TBaseSceneNode*& field);
  // The same for a field of a screen class.
  template <typename T>
  static void ReleaseScreen(T*& field) {
    TBaseSceneNode* screen = field;
    field = nullptr;
    Release(screen);
  }
  // Builds the screen on the first request, appended last under the root with its images
  // uploaded; then the frame timing is reset.
  template <typename T>
  T* Build(T*& field);
};

// The manager while it exists (the screens reach it here); null otherwise.
extern TMenuEngine* ActiveMenuEngine;
