#pragma once
// The profile selection screen: the board with up to six profile names, a ring around the
// profile the game starts with, the new and delete buttons, OK and Back. Picking a row
// loads that profile at once. Three panels lie over the board: the creation panel, the
// deletion question and the duplicate-name notice; Back closes the topmost one first.
//
// The screen is not counted among the open menus. It fades in and out through two alpha
// fades on its own node and asks the manager to unload it at the end of its fade-out;
// nothing of it is touched after that.
//
// Names typed on the creation panel are wide text; the profile engine keeps names as
// UTF-8, which is also what the profile folders are called.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TAlphaAnim;
class TCreateNewProfileMenu;
class TDeleteProfileMenu;
class TMenuBackButton;
class TMenuButton;
class TMenuOkButton;
class TProfileDuplicateNameError;
class TProfileSelectMenu;
class TSceneNode;
class TTextSceneNode;

// One name row: the name, centred, and a rollover highlight; a press picks the profile.
class TProfileMenuName : public TBaseSceneNode {
 public:
  TProfileMenuName(const std::u16string& name, TProfileSelectMenu* owner);
  ~TProfileMenuName() override;

  const std::u16string& GetName() const;
  void OnMouseOver(TObject* sender) override;
  void OnMouseOut(TObject* sender) override;
  void OnMouseLeftButtonPress(TObject* sender) override;

  TProfileSelectMenu* m_CreateNewProfileMenu = nullptr;  // the owning screen
  TTextSceneNode* m_NameNode = nullptr;
  TSceneNode* m_HighlightNode = nullptr;
};

class TProfileSelectMenu : public TBaseSceneNode {
 public:
  static constexpr int32_t kMaxProfiles = 6;

  // Builds the screen hidden, its children without mouse events until the fade-in ends.
  TProfileSelectMenu();
  ~TProfileSelectMenu() override;

  void Show(bool fade);
  void ShowCreateNewProfileMenu();
  // Passes the frame on to the creation panel's keyboard while the panel is open and the
  // duplicate-name notice is not.
  void UpdateMenu(int32_t deltaTime);
  void Close();
  void PopulateProfileList();

  void SetOkButtonActive(bool active);
  void SetBackButtonActive(bool active);
  void OnSubMenuFadeIn();
  void OnSubMenuFadeOut();
  void OnShowFinished();
  void OnHideFinished();
  void OnProfileSelected(TProfileMenuName* row);

  void OnNewProfileButtonPressed();
  void OnDeleteProfileButtonPressed();
  void OnBackButtonPressed();
  void OnOkButtonPressed();

  TMenuBackButton* BackButton() const { return m_BackButton; }
  bool LaunchGameOnProfileCreation() const { return m_LaunchGameOnProfileCreation; }
  void SetLaunchGameOnProfileCreation(bool value) { m_LaunchGameOnProfileCreation = value; }

  // Fields in their order; the nodes belong to the screen's tree.
  TBaseSceneNode* m_Root = nullptr;
  TSceneNode* m_BlackArea = nullptr;
  TSceneNode* m_Board = nullptr;
  TSceneNode* m_Background = nullptr;
  TMenuBackButton* m_BackButton = nullptr;
  TMenuOkButton* m_OkButton = nullptr;
  TBaseSceneNode* m_ProfileNameRoot = nullptr;
  TSceneNode* m_SelectionCircle = nullptr;
  std::array<TProfileMenuName*, kMaxProfiles> m_ProfileNames{};
  TSceneNode* m_NewGrayedOut = nullptr;
  TMenuButton* m_NewProfileButton = nullptr;
  TMenuButton* m_DeleteProfileButton = nullptr;
  TCreateNewProfileMenu* m_CreateNewProfileMenu = nullptr;
  TDeleteProfileMenu* m_DeleteProfileMenu = nullptr;
  TProfileDuplicateNameError* m_DuplicateNameError = nullptr;
  bool m_LaunchGameOnProfileCreation = false;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TAlphaAnim> m_FadeIn;

 private:
  void ShowSelectionCircleAt(const TProfileMenuName* row);
  void CreateProfileFromPanel();
  void DeleteMarkedProfile();
};

// Profile names as the profile engine and the folders keep them (UTF-8), and back.
std::string ProfileNameToStored(const std::u16string& name);
std::u16string StoredProfileName(const std::string& name);
// Equal names without regard to the case of the ASCII letters and of the Latin-1 letters
// the name entry accepts (Å Ä Ö Æ Ø).
bool SameProfileName(const std::u16string& a, const std::u16string& b);
// Leading and trailing blanks and control characters removed.
std::u16string TrimProfileName(const std::u16string& name);
