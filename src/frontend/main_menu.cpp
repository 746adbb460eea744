/*
 * Builds the title screen and drives it through a small state machine: fade in, wait, fade out,
 * done. Show starts the fade in, and Update moves the stages on and works the alpha of m_Root,
 * under which the whole screen hangs. The buttons open other menus after blocking the title's own
 * mouse events, while Play first makes sure that a usable profile is loaded and then starts the
 * fade out. When that fade ends, Update has the menu engine unload the screen, so nothing may
 * touch the object afterwards.
 */
#include "frontend/main_menu.h"

#include <algorithm>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/level_file.h"
#include "core/profile_engine.h"
#include "core/screen_codes.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "frontend/extras_menu.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_widgets.h"
#include "frontend/options_menu.h"
#include "frontend/quit_menu.h"
#include "frontend/profile_select_menu.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/render/frame_draw.h"
#include "platform/sound.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "script/api/game_flow_api.h"
#include "script/api/profile_api.h"
#include "script/api/visuals_api.h"
#include "services/check_list.h"
#include "services/music_manager.h"
#include "services/ui_bar.h"

namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr float kStarGap = 20.0f;  // between a text or title and the star beside it
constexpr float kFlagAlpha = 0.3f;
constexpr float kFlagOverAlpha = 0.8f;
// SDL key symbols of the snapshot shortcut.
constexpr int32_t kRightCtrl = 305;
constexpr int32_t kLeftCtrl = 306;
constexpr int32_t kKeyZ = 122;
constexpr int32_t kKeyDigit0 = 48;
const char* const kVersion = "1.1";

TGameEngine* Engine() { return PublishedGameEngine(); }

TMenuEngine* Menus() { return ActiveMenuEngine; }

// Null without an engine. A result that is not null therefore proves that Engine() is not null
// either, which OnPlayButtonPressed relies on.
TProfileEngine* Profiles() { return Engine() != nullptr ? Engine()->ProfileEngine() : nullptr; }

// Widens character by character without decoding, so plain ASCII text such as the version comes
// through unchanged.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TTextSceneNode* Text(TBaseSceneNode* parent, const std::u16string& text, TFont* font,
                     TTextSceneNodeJustification justification, TTextSceneNodeVerticleJustification vertical,
                     float x, float y) {
  auto* node = new TTextSceneNode(text, font, -1.0f, justification, vertical, 1.0f, true, false);
  node->SetUseRenderToTexture(false, false);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

TTextControl* Button(TBaseSceneNode* parent, const char* label, const char* font,
                     TTextSceneNodeJustification justification, float x, float y, std::function<void()> onPress) {
  auto* button = new TTextControl(GetLabel(label), getFont(font), justification, TVeritcleCenterJustify);
  button->SetUseRenderToTexture(false, false);
  button->Transform()->m_Position.SetVec(x, y, 0);
  button->SetOnMouseLeftButtonPressCallBackFunction(std::move(onPress));
  parent->AddChild(button, true);
  return button;
}

TSceneNode* CentredImage(TBaseSceneNode* parent, const char* name, const std::string& file, float x, float y) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->SetAnchorToImageCenter();
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

// The emitters have no place of their own here: the carrier node positions them. They are only
// added at this point; the constructor starts the three groups together at its end.
TBaseSceneNode* EmitterCarrier(TBaseSceneNode* parent, float x, float y, const char* liveName, const char* baseName) {
  auto* node = new TBaseSceneNode(TVec3(x, y, 0), parent);
  node->AddParticleEmitter(baseName, liveName, nullptr, true, true, false);
  return node;
}

// The code "en" gives enFlag.png, a different picture from the en.png that the language screen
// shows.
std::string FlagFile(const std::string& language) { return "DATA\\ART\\UI\\Languages\\" + language + "Flag.png"; }

// Asks for the localisation folder on each call, so OnLanguageChanged gets the new language's
// title from the same function.
std::string CollectorsTitleFile() { return GetLocalizationFolder() + "Art\\UI\\CETitle.png"; }

void StartTitleMusic() {
  if (Engine() != nullptr && Engine()->MusicManager() != nullptr)
    Engine()->MusicManager()->StartSequence("MAIN_MENU", -1, -1, true);
}

// Alpha must be exactly 1, so a screen that is still fading in or out does not count, unlike in
// IsVisible below.
bool IsActiveVisible(const TBaseSceneNode* screen) {
  return screen != nullptr && screen->Transform()->Visible() && screen->Transform()->Alpha() == 1.0f;
}

bool IsVisible(const TBaseSceneNode* screen) { return screen != nullptr && screen->Transform()->Visible(); }

}  // namespace

TMainMenu::TMainMenu() {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  // Stays hidden until Show, which also sets the alpha to 0 for the fade in.
  m_Root->Transform()->SetVisible(false);

  m_Background = new TSceneNode("Background", "DATA\\Art\\UI\\title\\Background.png", true, true);
  m_Background->SetName("Background");
  m_Background->Transform()->m_Alpha = 1.0f;
  m_Background->m_IsExecutingMouseEvents = true;  // clicks stop at the title picture
  m_Root->AddChild(m_Background, true);

  m_FlagAnim = new TSceneNode("FlagAnim", "DATA\\ART\\UI\\title\\Flag", "flag-", 10, ".png", 60, 1, 2, true, true);
  m_FlagAnim->SetName("FlagAnim");
  // The visual may be missing, in which case the flag node stays without a running animation.
  if (TVisual* flag = m_FlagAnim->GetCurrentVisual()) {
    flag->m_IsLoopingAnimation = true;
    flag->StartVisual();
  }
  m_FlagAnim->Transform()->m_Position.SetVec(178, 132, 0);
  m_Background->AddChild(m_FlagAnim, true);

  m_Fog = EmitterCarrier(m_Background, 0, 650, "TitleFog", "Fog_teal");

  m_Subtitle = Text(m_Background, GetLabel("Game_Subtitle"), getFont("TITLE_Subtitle"), TCenterJustify,
                    TVeritcleTopJustify, 528, 422);

  // The four nodes made here stay null in the standard edition, so later code has to test the
  // title picture before it touches them.
  if (IsCollectorsEdition()) {
    m_CollectorsEditionTitle = CentredImage(m_Background, "Title", CollectorsTitleFile(), 512, 37);
    m_CollRedLine = CentredImage(m_Background, "RedLine", "DATA\\ART\\UI\\title\\CERedLine.png", 497, 65);
    // The x of 0 is only a placeholder: PlaceCollectorsStars works it out from the width of the
    // title picture.
    m_CollLeftStar = CentredImage(m_Background, "LeftStar", "DATA\\ART\\UI\\title\\CEStar.png", 0, 35);
    m_CollRightStar = CentredImage(m_Background, "RightStar", "DATA\\ART\\UI\\title\\CEStar.png", 0, 35);
    PlaceCollectorsStars();
  }

  m_OptionsButton = Button(m_Root, "UI_MAIN_MENU_OPTIONS", "MainMenuOption", TLeftJustify, 36, 35,
                           [this] { OnOptionsButtonPressed(); });
  m_ExtrasButton = Button(m_Root, "UI_MAIN_MENU_EXTRAS", "MainMenuOption", TLeftJustify, 36, 65,
                          [this] { OnExtraButtonPressed(); });
  m_QuitButton = Button(m_Root, "UI_MAIN_MENU_QUIT", "MainMenuOption", TLeftJustify, 36, 95,
                        [this] { OnQuitButtonPressed(); });

  StartTitleMusic();

  m_PlayButton = Button(m_Root, "UI_MAIN_MENU_PLAY", "MainMenuPlay", TCenterJustify, 512, 629,
                        [this] { OnPlayButtonPressed(); });
  m_LeftPlayStar = CentredImage(m_Background, "LeftStar", "DATA\\ART\\UI\\title\\CEStar.png", 0, 625);
  m_RightPlayStar = CentredImage(m_Background, "RightStar", "DATA\\ART\\UI\\title\\CEStar.png", 0, 625);
  PlacePlayStars();
  // Has to come after both stars are made, because changing the Play label moves them.
  CheckPlayCollectorsEdition();

  m_PlayerName = Text(m_Root, u"", getFont("Profile"), TCenterJustify, TVeritcleCenterJustify, 512, 670);
  m_PlayerName->Transform()->SetRGB(kMenuTextOver[0], kMenuTextOver[1], kMenuTextOver[2]);

  m_ChangePlayerButton = Button(m_Root, "UI_MAIN_MENU_CHANGE_PLAYER", "MainMenuOption", TCenterJustify, 512, 726,
                                [this] { OnChangePlayerButtonPressed(); });

  const int32_t languages = GetNumLanguages();
  // With a single language there is nothing to choose, so the flag and its label are not made and
  // both pointers stay null.
  if (languages > 1) {
    m_LanguageButton = new TSceneNode(CurrentLanguageCode, FlagFile(CurrentLanguageCode), true, true);
    m_LanguageButton->SetName(CurrentLanguageCode);
    // The node carries one picture per language, each named by its code, so a switch only has to
    // select a name. The current language is skipped because the constructor call above has
    // already added it.
    for (int32_t i = 0; i < languages; ++i) {
      const std::string language = GetLanguage(i);
      if (language != CurrentLanguageCode) m_LanguageButton->AddVisual(language, FlagFile(language));
    }
    m_LanguageButton->Transform()->m_Alpha = kFlagAlpha;
    m_LanguageButton->Transform()->m_Position.SetVec(16, 712, 0);
    m_LanguageButton->AddFrameBoundingFrame(0, true);
    m_LanguageButton->m_IsExecutingMouseEvents = true;
    m_LanguageButton->SetOnMouseLeftButtonPressCallBackFunction([this] { OnLanguageButtonPressed(); });
    m_LanguageButton->SetOnMouseOverCallBackFunction([this] { OnLanguageButtonMouseOver(); });
    m_LanguageButton->SetOnMouseOutCallBackFunction([this] { OnLanguageButtonMouseOut(); });
    m_Root->AddChild(m_LanguageButton, true);

    m_ChangeLanguage = Button(m_Root, "UI_MAIN_MENU_SET_LANGUAGE", "MainMenuOption", TLeftJustify, 58, 721,
                              [this] { OnLanguageButtonPressed(); });
    m_ChangeLanguage->Transform()->m_Scale.SetVec(0.8f, 0.8f, 1.0f);
    // The flag and the label share their mouse handlers, so pointing at either one lights up both.
    m_ChangeLanguage->SetOnMouseOverCallBackFunction([this] { OnLanguageButtonMouseOver(); });
    m_ChangeLanguage->SetOnMouseOutCallBackFunction([this] { OnLanguageButtonMouseOut(); });
  }

  m_Version = Text(m_Root, Wide(kVersion), &StartupFont, TLeftJustify, TVeritcleCenterJustify, 16,
                   languages == 1 ? 726 : 700);
  m_Version->Transform()->m_Alpha = 0.5f;
  m_CopyRight = Text(m_Root, GetLabel("TWK_CPRGHT"), getFont("UI_MainMenuCopyRight"), TLeftJustify,
                     TVeritcleTopJustify, 16, 736);
  m_CopyRight->Transform()->m_Alpha = 0.8f;

  m_Motes = EmitterCarrier(m_Background, 1024, 0, "TitleMotes", "Title_motes");
  m_Birds = EmitterCarrier(m_Background, 825, 0, "TitleBirds", "Beacon_Birdsflock2");
  for (TBaseSceneNode* carrier : {m_Fog, m_Motes, m_Birds}) carrier->StartParticleEmitterGroup();
  LogStatus("Main Menu Create5", "Menus");
}

TMainMenu::~TMainMenu() = default;  // the base frees m_Root with the screen's nodes

// Keeps the stars 20 units clear of the centred Play text, so it must run again whenever that text
// or its font changes. A text 200 wide has a half of 100, which puts the stars at 392 and 632.
void TMainMenu::PlacePlayStars() {
  const float half = m_PlayButton->GetTextWidth() / 2;
  m_LeftPlayStar->Transform()->m_Position.SetVec(512 - half - kStarGap, 625, 0);
  m_RightPlayStar->Transform()->m_Position.SetVec(512 + half + kStarGap, 625, 0);
}

// The same rule with the picture's width: a title 300 wide puts the stars at 342 and 682. It must
// run again when the picture is replaced, and it needs the title and both stars to exist.
void TMainMenu::PlaceCollectorsStars() {
  const float half = static_cast<float>(m_CollectorsEditionTitle->GetCurrentVisualWidth()) / 2;
  m_CollLeftStar->Transform()->m_Position.SetVec(512 - half - kStarGap, 35, 0);
  m_CollRightStar->Transform()->m_Position.SetVec(512 + half + kStarGap, 35, 0);
}

// Sets the timer and the stage together, because Update uses the timer in both fade stages without
// testing it. A new timer also makes each fade start from the beginning, whatever ran before.
void TMainMenu::StartFade(TDialogStage next) {
  timer = std::make_unique<TTimer>(kFadeSeconds);
  stage = next;
}

void TMainMenu::Show() {
  StartTitleMusic();
  // Cleared before the early return below, so a quit asked for earlier does not survive a new
  // Show.
  mustQuit = false;
  // Back from the credits that the extras board started: the board comes back over the
  // title with its rows active.
  TMenuEngine* menus = Menus();
  if (menus != nullptr && menus->ExtrasMenu() != nullptr && menus->ExtrasMenu()->CreditsPlayed()) {
    menus->ShowStars();
    menus->ExtrasMenu()->Transform()->SetVisible(true);
    menus->ExtrasMenu()->m_ChildrenMouseEventsDisabled = false;
  }
  // The title is already up or on its way, so its fade is not restarted.
  if (stage == TFadeIn || stage == TWait) return;
  if (stage == TFadeOut) timer.reset();
  // The alpha drops to 0 in the same step that makes the root visible; otherwise the title could
  // flash at full strength before the first Update.
  m_Root->Transform()->SetVisible(true);
  m_Root->Transform()->m_Alpha = 0.0f;
  StartFade(TFadeIn);
  TProfileEngine* profiles = Profiles();
  if (profiles != nullptr && !profiles->profileList.empty() && !StartProfileName.empty() &&
      profiles->IsListed(StartProfileName))
    setPlayerName(Wide(StartProfileName));
}

// Called repeatedly to advance the title. A running cutscene hides the root, but the stages still
// move on, so a fade can run out unseen. Only the wait stage makes the root visible again: a fade
// in that outlasts the cutscene stays hidden until it is over.
void TMainMenu::Update() {
  if (CutsceneRunning) {
    m_Root->Transform()->SetVisible(false);
  } else if (stage == TWait) {
    m_Root->Transform()->SetVisible(true);
  }
  switch (stage) {
    case TFadeIn:
      // The end is tested before the timer is advanced, so the call that finishes the timer still
      // sets an alpha from its progress, and the next call settles on exactly 1 and enters the
      // wait stage.
      if (timer->IsFinished()) {
        m_Root->Transform()->m_Alpha = 1.0f;
        stage = TWait;
      } else {
        EnableButtons(false);
        timer->Update();
        m_Root->Transform()->m_Alpha = std::min(1.0f, timer->getProgress());
      }
      break;
    case TWait:
      // Repeated on each call while waiting, so switching single buttons off from elsewhere would
      // not last. That is why the button handlers block the mouse through
      // m_ChildrenMouseEventsDisabled on the whole screen instead.
      EnableButtons(true);
      PollLoadSnapshots();
      break;
    case TFadeOut:
      if (timer->IsFinished()) {
        timer.reset();
        m_Root->Transform()->SetVisible(false);
        // The stage and mustQuit are dealt with before the unload, since the members are gone
        // after it.
        stage = TDone;
        if (mustQuit) GameRunning = false;
        if (TMenuEngine* menus = Menus()) menus->UnloadMainMenu();
        return;  // the screen is gone
      }
      EnableButtons(false);
      timer->Update();
      // Alpha is the part still to go: at progress 0.25 it is 0.75. The clamp keeps it from
      // dropping below 0 if the last step overshoots.
      m_Root->Transform()->m_Alpha = std::max(0.0f, 1.0f - timer->getProgress());
      break;
    case TDone:
      break;
  }
}

void TMainMenu::EnableButtons(bool value) {
  // The casts give the different control types one common base, so that a single list can hold
  // them. The two language controls may be null, hence the test in the loop.
  for (TBaseSceneNode* control : {static_cast<TBaseSceneNode*>(m_PlayButton), static_cast<TBaseSceneNode*>(m_OptionsButton),
                                  static_cast<TBaseSceneNode*>(m_ChangePlayerButton), static_cast<TBaseSceneNode*>(m_QuitButton),
                                  static_cast<TBaseSceneNode*>(m_ExtrasButton), static_cast<TBaseSceneNode*>(m_LanguageButton),
                                  static_cast<TBaseSceneNode*>(m_ChangeLanguage)})
    if (control != nullptr) control->m_IsExecutingMouseEvents = value;
}

void TMainMenu::setPlayerName(const std::u16string& name) { m_PlayerName->SetText(name, true, -1.0f); }

// Chooses the Play label in the collector's edition: the special one once the current profile has
// finished the main quest, the plain one otherwise or with no profile. The stars follow because
// the two labels can differ in width.
void TMainMenu::CheckPlayCollectorsEdition() {
  if (!IsCollectorsEdition()) return;
  TProfileEngine* profiles = Profiles();
  const bool finished = profiles != nullptr && profiles->currProfile != nullptr && profiles->currProfile->m_MainQuestFinished;
  m_PlayButton->SetText(GetLabel(finished ? "UI_MAIN_MENU_PLAY_COLLECTORS_EDITION" : "UI_MAIN_MENU_PLAY"), true, -1.0f);
  PlacePlayStars();
}

// Only starts the fade; the game loop is told to stop when Update reaches the end of it. Show
// withdraws the request.
void TMainMenu::QuitGame() {
  StartFade(TFadeOut);
  mustQuit = true;
}

// Relabels the open title in place. Fonts are replaced before texts, so that each new text is laid
// out and measured in its new font, and the stars are placed only after the text or picture
// between them has changed.
void TMainMenu::OnLanguageChanged() {
  m_PlayerName->SetFont(getFont("Profile"));
  m_PlayButton->SetFont(getFont("MainMenuPlay"));
  for (TTextSceneNode* option : {static_cast<TTextSceneNode*>(m_OptionsButton), static_cast<TTextSceneNode*>(m_ChangePlayerButton),
                                 static_cast<TTextSceneNode*>(m_QuitButton), static_cast<TTextSceneNode*>(m_ExtrasButton),
                                 static_cast<TTextSceneNode*>(m_ChangeLanguage)})
    if (option != nullptr) option->SetFont(getFont("MainMenuOption"));
  m_CopyRight->SetFont(getFont("UI_MainMenuCopyRight"));
  m_Subtitle->SetFont(getFont("TITLE_Subtitle"));
  if (m_CollectorsEditionTitle != nullptr) m_CollectorsEditionTitle->ReplaceCurrentVisualAsset(CollectorsTitleFile(), true);
  m_PlayButton->SetText(GetLabel("UI_MAIN_MENU_PLAY"), true, -1.0f);
  PlacePlayStars();
  // The visuals are named by language code, so the flag changes without loading a file here.
  if (m_LanguageButton != nullptr) m_LanguageButton->SetCurrentVisualName(CurrentLanguageCode);
  m_OptionsButton->SetText(GetLabel("UI_MAIN_MENU_OPTIONS"), true, -1.0f);
  m_ChangePlayerButton->SetText(GetLabel("UI_MAIN_MENU_CHANGE_PLAYER"), true, -1.0f);
  m_QuitButton->SetText(GetLabel("UI_MAIN_MENU_QUIT"), true, -1.0f);
  m_ExtrasButton->SetText(GetLabel("UI_MAIN_MENU_EXTRAS"), true, -1.0f);
  if (m_ChangeLanguage != nullptr) m_ChangeLanguage->SetText(GetLabel("UI_MAIN_MENU_SET_LANGUAGE"), true, -1.0f);
  m_CopyRight->SetText(GetLabel("TWK_CPRGHT"), true, -1.0f);
  m_Version->SetText(Wide(kVersion), true, -1.0f);
  m_Subtitle->SetText(GetLabel("Game_Subtitle"), true, -1.0f);
  if (m_CollectorsEditionTitle != nullptr) {
    // The new title picture may have another size, so its anchor is centred again and the stars
    // are moved to fit its width.
    m_CollectorsEditionTitle->SetAnchorToImageCenter();
    PlaceCollectorsStars();
  }
  // The player's name is not a label to look up; the same text is set again so that it is laid out
  // in the new font.
  m_PlayerName->SetText(m_PlayerName->m_Text, true, -1.0f);
}

// --- buttons ------------------------------------------------------------------------------

void TMainMenu::OnOptionsButtonPressed() {
  m_ChildrenMouseEventsDisabled = true;
  if (TMenuEngine* menus = Menus()) menus->ShowOptionsMenu();
}

void TMainMenu::OnExtraButtonPressed() {
  m_ChildrenMouseEventsDisabled = true;
  if (TMenuEngine* menus = Menus()) menus->ShowExtrasMenu();
}

void TMainMenu::OnQuitButtonPressed() {
  m_ChildrenMouseEventsDisabled = true;
  if (TMenuEngine* menus = Menus()) menus->ShowQuitMenu();
}

void TMainMenu::OnChangePlayerButtonPressed() {
  m_ChildrenMouseEventsDisabled = true;
  TMenuEngine* menus = Menus();
  if (menus == nullptr) return;
  menus->ShowProfileSelectMenu();
  TProfileEngine* profiles = Profiles();
  // With no profiles there is nothing to select, so the player is taken straight on to the screen
  // that creates one, except during the tutorial level.
  if (profiles != nullptr && profiles->profileList.empty() && menus->m_ProfileSelectMenu != nullptr &&
      !isPlayingTutorialLevel())
    menus->m_ProfileSelectMenu->ShowCreateNewProfileMenu();
}

void TMainMenu::OnLanguageButtonPressed() {
  if (GetNumLanguages() <= 1) return;
  m_ChildrenMouseEventsDisabled = true;
  if (TMenuEngine* menus = Menus()) menus->ShowLanguageMenu();
  // The language screen may have handed the title back already (and it may be gone).
  if (m_LanguageButton != nullptr) m_LanguageButton->Transform()->m_Alpha = kFlagAlpha;
  if (m_ChangeLanguage != nullptr) m_ChangeLanguage->SetFontColorNormal();
}

void TMainMenu::OnLanguageButtonMouseOver() {
  // The constructor makes the flag and the label under this same condition, so the test stands in
  // for a null check on both.
  if (GetNumLanguages() <= 1) return;
  m_LanguageButton->Transform()->m_Alpha = kFlagOverAlpha;
  m_ChangeLanguage->SetFontColorOver();
}

void TMainMenu::OnLanguageButtonMouseOut() {
  if (GetNumLanguages() <= 1) return;
  m_LanguageButton->Transform()->m_Alpha = kFlagAlpha;
  m_ChangeLanguage->SetFontColorNormal();
}

// --- play ---------------------------------------------------------------------------------

void TMainMenu::launchPlay() { OnPlayButtonPressed(); }

// Goes through the cases that stop a game from starting, each of which returns early: no profiles
// at all, a current profile that needs repair, or no current profile and none that can be loaded.
// Only past all of them does the title fade out and the game begin. Some of these detours lead
// back here through launchPlay, so the method must bear being run more than once.
void TMainMenu::OnPlayButtonPressed() {
  LogStatus("Play Button Pressed", "Menus");
  m_ChildrenMouseEventsDisabled = true;
  TMenuEngine* menus = Menus();
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr || menus == nullptr) return;

  if (profiles->profileList.empty() && !isPlayingTutorialLevel()) {
    LogStatus("Launch Profile select menu from play button", "Menus");
    menus->ShowProfileSelectMenu();
    if (TProfileSelectMenu* selection = menus->m_ProfileSelectMenu) {
      // Lets the game start as soon as the new profile is made, so the player need not press Play
      // again.
      selection->SetLaunchGameOnProfileCreation(true);
      selection->ShowCreateNewProfileMenu();
    }
    return;
  }
  LogStatus("Profile Select: List is bigger then 0", "Menus");
  // The current profile's saved data could not be used (read at start-up): it is not
  // played until the "LOAD_SNAPSHOT" question has repaired it, and its answer runs Play
  // again.
  if (profiles->currProfile != nullptr && profiles->currProfile->m_BadVersion) {
    LogStatus("Profile Select: the profile waits for its repair", "Menus");
    profiles->LoadProfile(profiles->currProfile->name, true);  // asks again unless it is asked already
    // Remembers that Play was asked for, so that the answer to the question can resume it.
    PlayAfterSnapshot = true;
    return;
  }
  if (profiles->currProfile == nullptr) {
    LogStatus("Profile Select: curr profile is nil", "Menus");
    // A start profile that the list does not hold is not looked for: the player picks
    // one, as for a profile whose folder has gone.
    if (profiles->IsListed(StartProfileName) && !profiles->LoadProfile(StartProfileName, true)) {
      PlayAfterSnapshot = true;  // the "LOAD_SNAPSHOT" answer comes back through launchPlay
      return;
    }
    if (profiles->currProfile == nullptr) {
      // A start profile whose folder holds no saved game: the player is told why it
      // is not played, over the profile screen where New and Delete are.
      profiles->ExplainUnplayable(StartProfileName);
      menus->ShowProfileSelectMenu();
      if (menus->m_ProfileSelectMenu != nullptr) menus->m_ProfileSelectMenu->SetLaunchGameOnProfileCreation(true);
      return;
    }
  }

  LogStatus("Profile Select: Show UI", "Menus");
  ShowUI();
  SetShowLoadingScreen(true);
  // The engine needs no test here, because the profile engine checked above was obtained through
  // it. The bar and its check list may each be missing.
  TUIBar* toolbar = Engine()->UIBar();
  TCheckList* checkList = toolbar != nullptr ? toolbar->Checklist() : nullptr;
  LogStatus("Profile Select: Reset Check list", "Menus");
  // The list is emptied before it is filled again, so that entries from an earlier game do not
  // remain.
  if (checkList != nullptr) checkList->Reset();
  LogStatus("Profile Select: Update Check list", "Menus");
  if (checkList != nullptr) checkList->UpdateList();
  if (toolbar != nullptr) {
    if (toolbar->GetLock()) {
      toolbar->Show(false);
    } else {
      toolbar->Hide();
    }
  }
  StartFade(TFadeOut);  // mustQuit stays false: the game goes on after the fade
  if (!CutsceneRunning) StopMusicFadeOut();
  LogStatus("Profile Select: Launch start game thread", "Menus");
  TutorialNudgeCountdown = TutorialNudgeDelay;
  launchCloseTransition(kLeaveTitleStep, 0, 0, 0, 500.0f, 0.0f);
}

// Runs from Update while the title waits. Ctrl, Z and a digit from 1 to 7 held together load that
// snapshot into the profile and start play. An options menu that is still fading does not block
// the shortcut; the other three menus do as soon as they are visible.
void TMainMenu::PollLoadSnapshots() {
  TMenuEngine* menus = Menus();
  if (menus == nullptr) return;
  if (IsActiveVisible(menus->m_OptionsMenu) || IsVisible(menus->m_ProfileSelectMenu) || IsVisible(menus->m_ExtrasMenu) ||
      IsVisible(menus->m_QuitMenu))
    return;
  // -1 means no snapshot was chosen; it is set on each call so that an old choice cannot fire
  // again.
  m_SnapShotToLoad = -1;
  const bool ctrl = GetSystemKeyState(kLeftCtrl) || GetSystemKeyState(kRightCtrl);
  // The key symbols of the digits follow one another, so digit 3 is 48 + 3 = 51. If several are
  // held, the highest wins, because the loop does not stop at the first.
  for (int32_t digit = 1; digit <= 7; ++digit) {
    if (ctrl && GetSystemKeyState(kKeyDigit0 + digit) && GetSystemKeyState(kKeyZ) && CurrentScreen == kTitleScreen) {
      // The digit is marked as released, so that the same press is not taken again on the next
      // call.
      ClearKeyState(kKeyDigit0 + digit);
      m_SnapShotToLoad = digit;
    }
  }
  // The shortcut overwrites the start profile's saves without asking: a developer's key.
  if (m_SnapShotToLoad == -1 || !DebugMode) return;
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  LogStatus("Load snapshot " + std::to_string(m_SnapShotToLoad), "Menus");
  // Clears the picture to black before the profile is created or loaded.
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  EndRendering();
  // The snapshot needs a current profile to go into. Without a start name one called Player is
  // created; with a name that profile is loaded, and created if loading leaves none current.
  if (profiles->currProfile == nullptr) {
    if (StartProfileName.empty()) {
      profiles->CreateProfile("Player", false);
    } else {
      profiles->LoadProfile(StartProfileName, true);
    }
    if (profiles->currProfile == nullptr) profiles->CreateProfile(StartProfileName, false);
  }
  if (profiles->currProfile == nullptr) return;  // a name no folder may take
  profiles->currProfile->LoadSnapshot(m_SnapShotToLoad);
  loadedScreenSetFile.clear();
  // The profile is loaded again after the snapshot went in, and Play then continues as if its
  // button had been pressed.
  profiles->LoadProfile(StartProfileName, true);
  launchPlay();
}
