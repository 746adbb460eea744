#pragma once
// The title screen: the painted title picture with its flag, fog, motes and birds, the
// text buttons Play, Options, Extras, Quit and Change player, the player's name, the
// language flag, the version and the rights notice.
//
// It fades through its own half-second timer and a four-stage machine rather than an
// alpha animation, and it is not a counted menu screen. Its controls take clicks only in
// the waiting stage. At the end of a fade-out it asks the manager to unload it, which
// takes it off the tree at once and frees it after the frame.
//
// Play: with no profile yet the profile screens take over; otherwise the start profile is
// loaded (or its out-of-date data repaired through the "LOAD_SNAPSHOT" dialog, which
// comes back through launchPlay), the game's interface is prepared and a closing
// transition leaves the title for play. In developer mode Ctrl+Z with a digit 1 to 7
// loads that snapshot into the start profile and plays.
#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TSceneNode;
class TTextControl;
class TTextSceneNode;
class TTimer;

enum TDialogStage : int32_t { TFadeIn = 0, TWait = 1, TFadeOut = 2, TDone = 3 };

class TMainMenu : public TBaseSceneNode {
 public:
  // Builds the layout; the root starts hidden and the stage is TDone.
  TMainMenu();
  ~TMainMenu() override;

  // Restarts the fade-in unless it is running or done; keeps the screen in a fade-out.
  void Show();
  // Once per frame. May unload the screen: nothing touches it after that.
  void Update();
  // Every title control, the Extras button and the language controls included.
  void EnableButtons(bool value);
  void setPlayerName(const std::u16string& name);
  // The Play label for the current profile, and the Play stars beside it.
  void CheckPlayCollectorsEdition();
  // A fade-out after which the main loop ends.
  void QuitGame();
  void OnLanguageChanged();

  void launchPlay();
  void OnPlayButtonPressed();
  void PollLoadSnapshots();

  void OnOptionsButtonPressed();
  void OnExtraButtonPressed();
  void OnQuitButtonPressed();
  void OnChangePlayerButtonPressed();
  void OnLanguageButtonPressed();
  void OnLanguageButtonMouseOver();
  void OnLanguageButtonMouseOut();

  // Fields in their order; the nodes are under m_Root, which the screen frees.
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_Background = nullptr;
  TTextSceneNode* m_Subtitle = nullptr;
  TSceneNode* m_CollectorsEditionTitle = nullptr;
  TSceneNode* m_CollRedLine = nullptr;
  TSceneNode* m_CollLeftStar = nullptr;
  TSceneNode* m_CollRightStar = nullptr;
  TBaseSceneNode* m_Fog = nullptr;
  TBaseSceneNode* m_Motes = nullptr;
  TBaseSceneNode* m_Birds = nullptr;
  TTextControl* m_PlayButton = nullptr;
  TSceneNode* m_LeftPlayStar = nullptr;
  TSceneNode* m_RightPlayStar = nullptr;
  TSceneNode* m_LanguageButton = nullptr;  // null with one language
  TTextControl* m_OptionsButton = nullptr;
  TTextControl* m_ChangePlayerButton = nullptr;
  TTextControl* m_QuitButton = nullptr;
  TTextControl* m_ExtrasButton = nullptr;
  TTextControl* m_ChangeLanguage = nullptr;  // null with one language
  TTextSceneNode* m_PlayerName = nullptr;
  TTextSceneNode* m_Version = nullptr;
  TTextSceneNode* m_CopyRight = nullptr;
  std::unique_ptr<TTimer> timer;
  TDialogStage stage = TDone;
  bool mustQuit = false;
  int32_t m_SnapShotToLoad = -1;
  TSceneNode* m_FlagAnim = nullptr;

 private:
  void StartFade(TDialogStage next);
  void PlacePlayStars();
  void PlaceCollectorsStars();
};
