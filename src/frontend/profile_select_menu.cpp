/*
 * Runs the profile selection screen: it lists the stored profiles as rows, loads the one clicked,
 * and sends OK and Back to whichever page is open over the list. StartProfileName ties the steps
 * together: a click or a deletion sets it, and PopulateProfileList marks the row that bears it. A
 * page switches OK and Back off when it opens or closes, and its fade's end sets them again
 * through OnSubMenuFadeIn and OnSubMenuFadeOut. Closing only starts a fade; its end has the menu
 * engine unload the screen. Names are UTF-16 on screen and UTF-8 towards the profile engine.
 */
#include "frontend/profile_select_menu.h"

#include <algorithm>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile_engine.h"
#include "frontend/main_menu.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_widgets.h"
#include "frontend/profile_create_menu.h"
#include "frontend/profile_delete_menu.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/sound_manager.h"

namespace {

const char* const kSource = "Menus";
constexpr float kFadePerSecond = 2.0f;
constexpr float kRowX = 188.0f;
constexpr float kRowY = 109.0f;
constexpr float kRowStep = 43.0f;
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

TProfileEngine* Profiles() { return GameEngine != nullptr ? GameEngine->ProfileEngine() : nullptr; }

TMainMenu* Title() { return ActiveMenuEngine != nullptr ? ActiveMenuEngine->MainMenu() : nullptr; }

TSceneNode* Image(TBaseSceneNode* parent, const std::string& name, const std::string& file, float x, float y) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

// The new and delete buttons: no picture of their own (the page shows them), a rollover.
TMenuButton* PageButton(TBaseSceneNode* parent, float x, float y, std::function<void()> onPress) {
  auto* over = new TSceneNode("New Profile Over", "data\\Art\\UI\\profile\\Profile_Rollover.png", true, true);
  over->SetName("New Profile Over");
  over->Transform()->m_Position.SetVec(-17, 0, 0);
  over->Transform()->m_Alpha = -0.5f;
  auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(88, 32, 0), "");
  auto* button = new TMenuButton(nullptr, over, box, [onPress](TObject*) { onPress(); });
  button->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(button, true);
  return button;
}

// Makes one letter comparable without regard to case: b (0x62) becomes 0x62 - 0x61 + 0x41 = 0x42,
// B. A letter outside the two sets comes back unchanged and so matches only itself.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  // The Latin-1 letters the entry takes, small to capital (å ä ö æ ø).
  switch (c) {
    case 0xE5: return 0xC5;
    case 0xE4: return 0xC4;
    case 0xF6: return 0xD6;
    case 0xE6: return 0xC6;
    case 0xF8: return 0xD8;
    default: return c;
  }
}

bool IsTrimmed(char16_t c) { return c <= u' '; }

}  // namespace

std::string ProfileNameToStored(const std::u16string& name) { return WideToUtf8(name); }

std::u16string StoredProfileName(const std::string& name) { return Utf8ToWide(name); }

// The test for a name already taken. Folding is unit by unit and never changes the length, so
// names of unequal length differ at once; Åsa and åSA are the same name.
bool SameProfileName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// Narrows a window from both ends: for two spaces, Ann and one space, first stops at 2 and last at
// 5, which leaves 3 characters. An all-blank name brings first up to last and gives an empty
// string.
std::u16string TrimProfileName(const std::u16string& name) {
  size_t first = 0;
  size_t last = name.size();
  while (first < last && IsTrimmed(name[first])) ++first;
  while (last > first && IsTrimmed(name[last - 1])) --last;
  return name.substr(first, last - first);
}

// --- a name row -----------------------------------------------------------------------------

TProfileMenuName::TProfileMenuName(const std::u16string& name, TProfileSelectMenu* owner)
    : m_CreateNewProfileMenu(owner) {
  m_NameNode = new TTextSceneNode(name, getFont("Profile"), -1.0f, TCenterJustify, TVeritcleCenterJustify, 1.0f, true,
                                  false);
  m_NameNode->SetUseRenderToTexture(false, false);
  AddChild(m_NameNode, true);
  m_HighlightNode = new TSceneNode("Highlight", "data\\Art\\UI\\rollover.png", true, true);
  m_HighlightNode->SetName("Highlight");
  m_HighlightNode->Transform()->SetVisible(false);
  m_HighlightNode->Transform()->m_Alpha = -0.5f;
  m_HighlightNode->SetAnchorToImageCenter();
  AddChild(m_HighlightNode, true);
  // Centred on the name: 184 wide and 40 high. With rows 43 apart the boxes leave a gap of 3, so
  // one click cannot hit two rows.
  auto* box = new TBoundingBox(TVec3(-92, -20, 0), TVec3(92, 20, 0), "");
  // Without a volume the row is still shown but takes no clicks; the refused box has no owner and
  // is freed.
  if (AddBoundingVolume(box, 0)) {
    m_IsExecutingMouseEvents = true;
  } else {
    delete box;
  }
  LoadImageIntoVRAM();  // rows are built after the screen's own upload
}

TProfileMenuName::~TProfileMenuName() = default;

const std::u16string& TProfileMenuName::GetName() const { return m_NameNode->m_Text; }

void TProfileMenuName::OnMouseOver(TObject*) { m_HighlightNode->Transform()->SetVisible(true); }

void TProfileMenuName::OnMouseOut(TObject*) { m_HighlightNode->Transform()->SetVisible(false); }

void TProfileMenuName::OnMouseLeftButtonPress(TObject*) { m_CreateNewProfileMenu->OnProfileSelected(this); }

// --- the screen -------------------------------------------------------------------------------

TProfileSelectMenu::TProfileSelectMenu() : TBaseSceneNode(true) {
  m_BlackArea = Image(this, "Black", "data\\Art\\black.jpg", 0, 0);
  // At least 1, so a picture without a size cannot bring a division by zero. An 8 by 8 picture
  // would be scaled by 128 and 96 to fill 1024 by 768.
  const auto blackW = static_cast<float>(std::max(1, m_BlackArea->GetCurrentVisualWidth()));
  const auto blackH = static_cast<float>(std::max(1, m_BlackArea->GetCurrentVisualHeight()));
  m_BlackArea->Transform()->m_Scale.SetVec(kDesignWidth / blackW, kDesignHeight / blackH, 1.0f);
  m_BlackArea->Transform()->m_Alpha = 1.0f;
  auto* blackBox = new TBoundingBox(TVec3(0, 0, 0), TVec3(8, 8, 0), "");
  if (!m_BlackArea->AddBoundingVolume(blackBox, 0)) delete blackBox;
  m_BlackArea->m_IsExecutingMouseEvents = true;  // clicks stop here, not on the title

  m_Root = new TBaseSceneNode(TVec3(329, 158, 0), this);
  m_Board = Image(m_Root, "Board", "DATA\\Art\\UI\\Board.png", 0, 0);
  m_Background = Image(m_Root, "Background", GetLocalizationFolder() + "Art\\UI\\profile\\Profile_BG.png", 80, 27);
  m_Background->Transform()->m_Alpha = 1.0f;
  m_Background->m_IsExecutingMouseEvents = true;
  // At the root's own origin, so a row's position can be used for the circle, which is a child of
  // m_Root.
  m_ProfileNameRoot = new TBaseSceneNode(TVec3(0, 0, 0), m_Root);
  m_SelectionCircle = Image(m_Root, "Selection Circle", "data\\Art\\UI\\profile\\Profile_Circle.png", 0, 0);
  m_SelectionCircle->SetAnchorToImageCenter();
  m_SelectionCircle->Transform()->m_Alpha = 0.5f;
  m_SelectionCircle->Transform()->SetVisible(false);
  m_NewGrayedOut = Image(m_Root, "New Profile Grayed", GetLocalizationFolder() + "Art\\UI\\options\\new_dim.png", 109, 347);
  m_NewGrayedOut->Transform()->SetVisible(false);
  m_NewProfileButton = PageButton(m_Root, 93, 347, [this] { OnNewProfileButtonPressed(); });
  m_DeleteProfileButton = PageButton(m_Root, 186, 347, [this] { OnDeleteProfileButtonPressed(); });

  m_CreateNewProfileMenu = new TCreateNewProfileMenu(this);
  m_Root->AddChild(m_CreateNewProfileMenu, true);
  // The deletion page and the notice only keep the pointer here; their Show uses the OK and Back
  // buttons made further down, so neither may be shown before this constructor is done.
  m_DeleteProfileMenu = new TDeleteProfileMenu(this);
  m_Root->AddChild(m_DeleteProfileMenu, true);
  m_DuplicateNameError = new TProfileDuplicateNameError(this);
  m_Root->AddChild(m_DuplicateNameError, true);

  m_BackButton = new TMenuBackButton([this](TObject*) { OnBackButtonPressed(); });
  m_BackButton->Transform()->m_Position.SetVec(102, 344, 0);
  m_Root->AddChild(m_BackButton, true);
  m_OkButton = new TMenuOkButton([this](TObject*) { OnOkButtonPressed(); });
  // Counted from m_Root at 329, 158, so the button stands at 603, 0 on the screen.
  m_OkButton->Transform()->m_Position.SetVec(274, -158, 0);  // at the top edge of the screen
  m_Root->AddChild(m_OkButton, true);

  Transform()->SetVisible(false);
  // The children take no clicks until OnShowFinished, so nothing can be pressed during the
  // fade-in.
  m_ChildrenMouseEventsDisabled = true;
  m_FadeIn = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadePerSecond, true);
  m_FadeIn->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOut = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, kFadePerSecond, false);
  m_FadeOut->AddOnStopAnimationListener([this] { OnHideFinished(); });
}

TProfileSelectMenu::~TProfileSelectMenu() {
  DropProfilePageFades(m_FadeIn, m_FadeOut);
  // The panels' own fades go with them; the node tree frees the rest.
}

void TProfileSelectMenu::ShowSelectionCircleAt(const TProfileMenuName* row) {
  const TVec3& at = row->Transform()->m_Position;
  // The circle sits 3 units left of the row's anchor: for the first row at 188, 109 it goes to
  // 185, 109.
  m_SelectionCircle->Transform()->m_Position.SetVec(at.X() - 3, at.Y(), 0);
  m_SelectionCircle->Transform()->SetVisible(true);
}

// Rebuilds the rows from the profile engine's list, then sets the circle and the New and Delete
// buttons to match. It deletes each old row, so it must not be called from a row's own click
// handler.
void TProfileSelectMenu::PopulateProfileList() {
  m_SelectionCircle->Transform()->SetVisible(false);
  for (TProfileMenuName*& row : m_ProfileNames) {
    if (row == nullptr) continue;
    // Taken out of the tree before the delete, so the tree never holds a freed child.
    m_ProfileNameRoot->RemoveChild(row, true);
    delete row;
    row = nullptr;
  }
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  profiles->GetProfilesList();
  const std::u16string start = StoredProfileName(StartProfileName);
  // Bounded by the slots as well as the list: profiles beyond the last slot get no row, though
  // they count below.
  for (size_t i = 0; i < profiles->profileList.size() && i < m_ProfileNames.size(); ++i) {
    auto* row = new TProfileMenuName(StoredProfileName(profiles->profileList[i]), this);
    m_ProfileNames[i] = row;
    // Rows go down in steps of 43: y is 109, 152, 195 and so on.
    row->Transform()->m_Position.SetVec(kRowX, kRowY + kRowStep * static_cast<float>(i), 0);
    m_ProfileNameRoot->AddChild(row, true);
    // Matches exactly, not by folded case; with no start profile, or one not in the list, the
    // circle stays hidden.
    if (!StartProfileName.empty() && row->GetName() == start) ShowSelectionCircleAt(row);
  }
  const size_t count = profiles->profileList.size();
  m_DeleteProfileButton->SetActive(count > 0);
  m_NewProfileButton->SetActive(count < static_cast<size_t>(kMaxProfiles));
  m_NewGrayedOut->Transform()->SetVisible(count >= static_cast<size_t>(kMaxProfiles));
}

void TProfileSelectMenu::Show(bool fade) {
  PopulateProfileList();
  m_FadeOut->StopAnimation();
  if (ActiveMenuEngine != nullptr) ActiveMenuEngine->ShowStars();
  m_BackButton->SetActive(true);
  m_OkButton->SetActive(true);
  Transform()->SetVisible(true);
  if (fade) {
    Transform()->m_Alpha = 0.0f;
    m_FadeIn->StartAnimation();
  } else {
    Transform()->m_Alpha = 1.0f;
  }
}

void TProfileSelectMenu::ShowCreateNewProfileMenu() { m_CreateNewProfileMenu->Show(true); }

void TProfileSelectMenu::UpdateMenu(int32_t deltaTime) {
  // Only the creation panel works per frame. It rests while the notice lies over it, so typing
  // cannot change the name the notice is about.
  if (m_CreateNewProfileMenu->IsVisible() && !m_DuplicateNameError->IsVisible())
    m_CreateNewProfileMenu->UpdateMenu(deltaTime);
}

void TProfileSelectMenu::Close() {
  // The fade-in is stopped first: its end hides the title, which must show again behind
  // the closing screen.
  m_FadeIn->StopAnimation();
  if (TMainMenu* title = Title()) {
    title->CheckPlayCollectorsEdition();
    title->Transform()->SetVisible(true);
  }
  if (ActiveMenuEngine != nullptr) ActiveMenuEngine->HideStars();
  // The screen lives on until this fade ends, so a caller may still use it after Close.
  m_FadeOut->StartAnimation();
}

// The title is hidden only now that the black area fully covers it; during the fade it still shows
// through.
void TProfileSelectMenu::OnShowFinished() {
  if (TMainMenu* title = Title()) title->Transform()->SetVisible(false);
  m_ChildrenMouseEventsDisabled = false;
}

void TProfileSelectMenu::OnHideFinished() {
  Transform()->SetVisible(false);
  // Without a menu engine the screen is only hidden. The engine and title are held in locals, as
  // no member may be read after the unload.
  TMenuEngine* menus = ActiveMenuEngine;
  if (menus == nullptr) return;
  menus->UnloadProfileSelectMenu();  // the screen is gone after this
  if (TMainMenu* title = menus->MainMenu()) title->m_ChildrenMouseEventsDisabled = false;
}

void TProfileSelectMenu::SetOkButtonActive(bool active) { m_OkButton->SetActive(active); }

void TProfileSelectMenu::SetBackButtonActive(bool active) { m_BackButton->SetActive(active); }

void TProfileSelectMenu::OnSubMenuFadeIn() {
  // OK stays off only for the creation panel on its own; the deletion question and the notice can
  // be confirmed as soon as they are up.
  m_OkButton->SetActive(!(m_CreateNewProfileMenu->IsVisible() && !m_DuplicateNameError->IsVisible()));
  m_BackButton->SetActive(true);
  m_NewProfileButton->SetActive(false);
  m_DeleteProfileButton->SetActive(false);
}

void TProfileSelectMenu::OnSubMenuFadeOut() {
  m_OkButton->SetActive(true);
  m_BackButton->SetActive(true);
  TProfileEngine* profiles = Profiles();
  // Zero without an engine, so the count test below also guards the read of currProfile.
  const size_t count = profiles != nullptr ? profiles->profileList.size() : 0;
  if (count != static_cast<size_t>(kMaxProfiles)) m_NewProfileButton->SetActive(true);
  if (count > 0 && profiles->currProfile != nullptr) m_DeleteProfileButton->SetActive(true);
}

void TProfileSelectMenu::OnProfileSelected(TProfileMenuName* row) {
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  const std::string name = ProfileNameToStored(row->GetName());
  profiles->SaveCurrentProfile();
  profiles->LoadProfile(name, true);
  // A folder without its saved game is not loaded: the player is told why, and that New
  // or Delete is the way on (the row stays chosen, so Delete acts on it).
  profiles->ExplainUnplayable(name);
  StartProfileName = name;
  if (TMainMenu* title = Title()) {
    title->setPlayerName(row->GetName());
    title->CheckPlayCollectorsEdition();
  }
  ShowSelectionCircleAt(row);
}

void TProfileSelectMenu::OnNewProfileButtonPressed() {
  m_CreateNewProfileMenu->Show(true);
  // Switched off at once; OnSubMenuFadeIn would do it only at the end of the fade.
  m_NewProfileButton->SetActive(false);
  m_DeleteProfileButton->SetActive(false);
}

void TProfileSelectMenu::OnDeleteProfileButtonPressed() {
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  if (profiles->currProfile == nullptr && StartProfileName.empty()) return;
  // The start profile comes from the settings file: only a listed profile of a valid
  // name is asked about; anything else leaves the screen as it is.
  if (!IsValidProfileName(StartProfileName) || !profiles->IsListed(StartProfileName)) return;
  m_DeleteProfileMenu->Show(StoredProfileName(StartProfileName));
  m_NewProfileButton->SetActive(false);
  m_DeleteProfileButton->SetActive(false);
}

void TProfileSelectMenu::OnBackButtonPressed() {
  // The notice is tested first, since the creation panel below it is visible at the same time;
  // only the upper page is closed.
  if (m_DuplicateNameError->IsVisible()) {
    m_DuplicateNameError->Hide();
  } else if (m_CreateNewProfileMenu->IsVisible()) {
    m_CreateNewProfileMenu->Hide();
  } else if (m_DeleteProfileMenu->IsVisible()) {
    m_DeleteProfileMenu->Hide();
  } else {
    m_BackButton->SetActive(false);
    m_OkButton->SetActive(false);
    Close();
  }
  // Every Back press drops a pending launch, so a profile created later does not start the game.
  m_LaunchGameOnProfileCreation = false;
}

void TProfileSelectMenu::OnOkButtonPressed() {
  // OK is off while a page fades, so a call that comes then is dropped and cannot confirm twice.
  if (!m_OkButton->IsActive()) return;
  LogStatus("Profile Select: Ok Button Pressed", kSource);
  if (m_DuplicateNameError->IsVisible()) {
    m_DuplicateNameError->Hide();
  } else if (m_CreateNewProfileMenu->IsVisible()) {
    CreateProfileFromPanel();
  } else if (m_DeleteProfileMenu->IsVisible()) {
    DeleteMarkedProfile();
  } else {
    m_BackButton->SetActive(false);
    m_OkButton->SetActive(false);
    Close();
  }
}

// Checks the typed name, has the profile engine make it, and then brings list, title and buttons
// in line. Each early return leaves the panel open.
void TProfileSelectMenu::CreateProfileFromPanel() {
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  const std::u16string name = TrimProfileName(m_CreateNewProfileMenu->TextEntered());
  // Written back, so the panel holds the name as it will be stored.
  m_CreateNewProfileMenu->SetTextEntered(name);
  for (const std::string& listed : profiles->profileList) {
    // Compares by folded case: with Anna listed, anna is refused.
    if (SameProfileName(StoredProfileName(listed), name)) {
      m_DuplicateNameError->Show();
      return;
    }
  }
  if (name.empty()) return;
  const std::string stored = ProfileNameToStored(name);
  // The name is said where the game's data has a sound of it; most names have none.
  if (SoundEventDefined(UpperCaseAscii(stored))) PlaySoundEvent(UpperCaseAscii(stored));
  LogStatus("Profile Select: Save current profile", kSource);
  profiles->SaveCurrentProfile();
  LogStatus("Profile Select: Create new profile for " + stored, kSource);
  profiles->CreateProfile(stored, false);
  // The outcome of CreateProfile is read from the current profile: one that is still the earlier
  // player, or none at all, means failure.
  if (profiles->currProfile == nullptr || profiles->currProfile->name != stored) {
    // Not made (its folder cannot be written): the profile engine's message is up, and
    // the panel stays open for another name; nothing is played.
    LogStatus("Profile Select: the profile " + stored + " was not made", kSource);
    if (profiles->currProfile == nullptr && profiles->IsListed(StartProfileName))
      profiles->LoadProfile(StartProfileName, true);  // the player chosen before stays current
    PopulateProfileList();
    return;
  }
  profiles->currProfile->SetDifficultyMode(m_CreateNewProfileMenu->DifficultyMode());
  LogStatus("Profile Select: Populate profile list", kSource);
  PopulateProfileList();
  LogStatus("Profile Select: Set Player name", kSource);
  if (TMainMenu* title = Title()) title->setPlayerName(name);
  LogStatus("Profile Select: Hide create Profile menu", kSource);
  m_CreateNewProfileMenu->Hide();
  m_DeleteProfileButton->SetActive(true);
  if (profiles->profileList.size() == static_cast<size_t>(kMaxProfiles)) {
    m_NewProfileButton->SetActive(false);
    m_NewGrayedOut->Transform()->SetVisible(true);
  }
  if (m_LaunchGameOnProfileCreation) {
    LogStatus("Profile Select: Launch game", kSource);
    m_LaunchGameOnProfileCreation = false;
    if (TMainMenu* title = Title()) title->launchPlay();
    Close();
  }
}

void TProfileSelectMenu::DeleteMarkedProfile() {
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  // Checked again: the question may have been asked about a name that has gone since.
  if (IsValidProfileName(StartProfileName) && profiles->IsListed(StartProfileName))
    profiles->DeleteProfile(StartProfileName);
  TMainMenu* title = Title();
  // Goes by the list as DeleteProfile leaves it, so the list has to be up to date by then.
  if (!profiles->profileList.empty()) {
    // A copy, so the name outlasts any change LoadProfile makes to the list.
    const std::string first = profiles->profileList.front();
    profiles->LoadProfile(first, true);
    // A first folder that cannot be loaded (no saved game) is still the one marked and
    // named: the deleted player's name must not stay on the title.
    StartProfileName = profiles->currProfile != nullptr ? profiles->currProfile->name : first;
    const std::u16string loaded = StoredProfileName(StartProfileName);
    if (title != nullptr) {
      title->setPlayerName(loaded);
      title->CheckPlayCollectorsEdition();
    }
    for (const TProfileMenuName* row : m_ProfileNames) {
      if (row != nullptr && row->GetName() == loaded) {
        ShowSelectionCircleAt(row);
        break;
      }
    }
  } else {
    // No profile is left, so none may stay current: a later save would bring the
    // deleted folder back.
    profiles->SetCurrentProfile(nullptr);
    if (title != nullptr) title->setPlayerName(u"");
    m_SelectionCircle->Transform()->SetVisible(false);
    m_DeleteProfileButton->SetActive(false);
    m_NewProfileButton->SetActive(true);
    m_NewGrayedOut->Transform()->SetVisible(false);
  }
  // Comes after StartProfileName is set, because the rebuild puts the circle on the row of that
  // name.
  PopulateProfileList();
  m_DeleteProfileMenu->Hide();
}
