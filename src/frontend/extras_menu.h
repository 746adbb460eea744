#pragma once
// The extras board that the title's Extras button opens: a column of rows (credits, other
// games and, in the collector's edition, achievements, concept art, wallpapers and the
// sound track) plus a forum row that exists only in English and opens the forum page in
// the browser. It is a counted screen. The screens its rows open are separate screens of
// the manager that hide the board while they are up and show it again as they close; the
// credits leave the menus for the cut-scene screen, and the title brings the board back
// when it is shown again afterwards.
#include <memory>

#include "frontend/menu_screen.h"

class TAlphaAnim;
class TExtrasMenu;
class TMenuButton;
class TSceneNode;

// The board's Back: closes the board and takes the stars down.
class TExtrasMenuCloseButton : public TBoardCloseButton {
 public:
  explicit TExtrasMenuCloseButton(TExtrasMenu* parent);
  void CallBack() override;

  TExtrasMenu* m_Parent = nullptr;
};

// The forum row's button: opens the edition's forum address.
class TForumButton : public TRolloverButton {
 public:
  explicit TForumButton(TExtrasMenu* parent);
  void CallBack() override;
  TSceneNode* NormalNode() const { return m_Normal; }

  TExtrasMenu* m_Parent = nullptr;
};

class TExtrasMenu : public TBaseSceneNode {
 public:
  TExtrasMenu();
  ~TExtrasMenu() override;

  // Nothing when the board is visible already.
  void Show();
  void Hide();
  void OnShowFinished();
  // Unloads the board: nothing touches it after.
  void OnHideFinished();

  void OnCreditsButtonPressed(TObject* button);
  void OnUpsellButtonPressed(TObject* button);
  void OnAchivementButtonPressed(TObject* button);
  void OnConceptArtButtonPressed(TObject* button);
  void OnWallPaperButtonPressed(TObject* button);
  void OnSoundButtonPressed(TObject* button);

  TSceneNode* Background() const { return m_background; }
  bool CreditsPlayed() const { return m_CreditsPlayed; }

  TSceneNode* m_blackArea = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_board = nullptr;
  TExtrasMenuCloseButton* m_closeButton = nullptr;
  TForumButton* m_ForumButton = nullptr;
  TMenuButton* m_CreditsButton = nullptr;
  TMenuButton* m_WODButton = nullptr;
  TMenuButton* m_AchivementButton = nullptr;
  TMenuButton* m_ConceptArtButton = nullptr;
  TMenuButton* m_WallpaperArtButton = nullptr;
  TMenuButton* m_SoundButton = nullptr;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  TBaseSceneNode* m_Root = nullptr;
  TTextSceneNode* m_ForumText = nullptr;
  TTextSceneNode* m_CreditsText = nullptr;
  TTextSceneNode* m_UpsellText = nullptr;
  TTextSceneNode* m_AchievementsText = nullptr;
  TTextSceneNode* m_ConceptArtText = nullptr;
  TTextSceneNode* m_WallpapersText = nullptr;
  TTextSceneNode* m_SoundtrackText = nullptr;
  bool m_CreditsPlayed = false;
  bool m_Counted = false;
};
