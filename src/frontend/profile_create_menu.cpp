/*
 * Runs the panel where the player types a new profile's name and picks a difficulty. UpdateMenu
 * turns key presses into edits of m_TextEntered, and the two difficulty buttons set
 * m_DifficultyMode, where -1 means none chosen. A name and a mode together make the entry ready,
 * and each change of either passes that state to the owner's OK button. The owner also does the
 * confirming: Enter calls its OK handler. Show must run before each use, since it clears the old
 * name and mode.
 */
#include "frontend/profile_create_menu.h"

#include "core/game_engine.h"
#include "frontend/menu_widgets.h"
#include "frontend/profile_delete_menu.h"
#include "frontend/profile_select_menu.h"
#include "platform/debug_text.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/os/utf16_reader.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/dialogs.h"
#include "services/sound_manager.h"

namespace {

// One step of an 8-bit channel, about 0.004.
constexpr float kPixelThreshold = 1.0f / 255.0f;
constexpr float kCursorGap = 5.0f;
constexpr float kBlinkMs = 500.0f;
constexpr float kOkAreaRadius = 40.0f;
constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
// SDL key symbols of the two Ctrl keys.
constexpr int32_t kRightCtrl = 305;
constexpr int32_t kLeftCtrl = 306;
const char* const kRollover = "data\\Art\\UI\\rollover.png";

// The letters a language adds to the entry, as Latin-1 codes.
constexpr unsigned char kSwedishLetters[] = {0xC5, 0xD6, 0xC4, 0xE5, 0xE4, 0xF6};
// The element type must be unsigned: in a signed char 0xC5 would read as -59 and never equal the
// key code 197.
constexpr unsigned char kDanishLetters[] = {0xC5, 0xC6, 0xD8, 0xE5, 0xE6, 0xF8};

bool IsBasicCharacter(int32_t k) {
  return (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || k == ' ';
}

// The letters depend on the current language, so 0xD6 is accepted under "SE" but refused under
// "DK" and under every other code.
bool IsLanguageLetter(int32_t k) {
  auto holds = [k](const unsigned char(&letters)[6]) {
    for (unsigned char letter : letters)
      if (letter == k) return true;
    return false;
  };
  if (CurrentLanguageCode == "SE") return holds(kSwedishLetters);
  if (CurrentLanguageCode == "DK") return holds(kDanishLetters);
  return false;
}

TTextSceneNode* PanelText(TBaseSceneNode* parent, const std::u16string& text, const char* font, float wrap, float x,
                          float y) {
  auto* node = new TTextSceneNode(text, getFont(font), wrap, TCenterJustify, TVeritcleCenterJustify, 1.0f, true, false);
  node->SetUseRenderToTexture(false, false);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

TDialogManager* Dialogs() { return GameEngine != nullptr ? GameEngine->DialogManager() : nullptr; }

// Enter or a click can come again while the reminder is still up; the check keeps a second dialog
// from being asked for.
void ShowDialogUnlessUp(const char* label) {
  TDialogManager* dialogs = Dialogs();
  if (dialogs != nullptr && !dialogs->IsDialogUp()) dialogs->ShowDialog(label, "");
}

}  // namespace

// Presses already in the table when the panel is built count as acted on, so the keys typed before
// it existed do not end up in the name. An empty table gives 0.
TCreateNewProfileMenu::TCreateNewProfileMenu(TProfileSelectMenu* owner)
    : m_ProfileMenu(owner), m_LastPressActed(KeyPresses.empty() ? 0 : KeyPresses.back().Order) {
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);

  m_Background = new TSceneNode("Create Profile Menu", GetLocalizationFolder() + "Art\\UI\\name\\Name_BG.png", true, true);
  m_Background->SetName("Create Profile Menu");
  m_Background->Transform()->m_Position.SetVec(80, 27, 0);
  auto* page = new TPixelPerfectCollision(m_Background, kPixelThreshold, "");
  // A volume the node refuses is still owned here and has to be deleted; the OK area below follows
  // the same rule.
  if (!m_Background->AddBoundingVolume(page, 0)) delete page;
  m_Background->m_IsExecutingMouseEvents = true;  // clicks on the page stay on the page
  m_Root->AddChild(m_Background, true);

  m_MenuText = PanelText(m_Background, GetLabel("ProfileUI_EnterName"), "UI_MenuText", 180.0f, 105, 111);
  // The name hangs on m_Root and the labels on m_Background, which stands at x 80: a label at 105
  // and the name at 185 share one centre line.
  m_ProfileNameNode = PanelText(m_Root, u"", "Profile", -1.0f, 185, 185);

  m_TextCursorNode = new TSceneNode("Text Cursor", "data\\Art\\UI\\Text_Cursor.png", true, true);
  m_TextCursorNode->SetName("Text Cursor");
  m_TextCursorNode->SetAnchorToImageCenter();
  m_TextCursorNode->Transform()->m_Position.SetVec(190, 185, 0);
  m_Root->AddChild(m_TextCursorNode, true);

  m_DifficultyText = PanelText(m_Background, GetLabel("ProfileMenuDifficulty"), "UI_DifficultyText", 180.0f, 105, 212);

  m_SelectNode = new TSceneNode("Select", "DATA\\ART\\UI\\rollover.png", true, true);
  m_SelectNode->SetName("Select");
  m_SelectNode->SetAnchorToImageCenter();
  m_SelectNode->Transform()->SetVisible(false);
  m_Background->AddChild(m_SelectNode, true);

  // The size is taken from m_SelectNode, so that node must be made first. The box runs from minus
  // half to plus half of it because the rollover picture is anchored at its centre: a width of 100
  // gives -50 to 50.
  const float w = static_cast<float>(m_SelectNode->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_SelectNode->GetCurrentVisualHeight());
  auto difficultyButton = [&](float x, float y, std::function<void()> onPress) {
    auto* over = new TSceneNode("Over", kRollover, true, true);
    over->SetName("Over");
    over->SetAnchorToImageCenter();
    auto* box = new TBoundingBox(TVec3(-w / 2, -h / 2, 0), TVec3(w / 2, h / 2, 0), "");
    // onPress is captured by copy because the button keeps the callback after this lambda's call
    // has ended.
    auto* button = new TMenuButton(nullptr, over, box, [onPress](TObject*) { onPress(); });
    button->Transform()->m_Position.SetVec(x, y, 0);
    m_Background->AddChild(button, true);
    return button;
  };
  m_EasyButton = difficultyButton(105, 239, [this] { OnEasyPressed(); });
  m_MediumButton = difficultyButton(105, 290, [this] { OnMediumPressed(); });

  m_EasyText = PanelText(m_Background, GetLabel("ProfileMenuEasy"), "UI_MenuText", 180.0f, 105, 239);
  m_EasyDescription =
      PanelText(m_Background, GetLabel("ProfileMenuEasyDescription"), "UI_DifficultyDescription", 180.0f, 105, 255);
  m_MediumText = PanelText(m_Background, GetLabel("ProfileMenuMedium"), "UI_MenuText", 180.0f, 105, 290);
  m_MediumDescription =
      PanelText(m_Background, GetLabel("ProfileMenuMediumDescription"), "UI_DifficultyDescription", 180.0f, 105, 307);
  m_SelectNode->MoveToTopLayer();  // the ring is drawn over the labels

  m_OKArea = new TBaseSceneNode(TVec3(240, 210, 0), m_Background);
  auto* circle = new TBoundingCircle(TVec3(0, 0, 0), kOkAreaRadius, "");
  if (!m_OKArea->AddBoundingVolume(circle, 0)) delete circle;
  m_OKArea->m_IsExecutingMouseEvents = true;
  m_OKArea->SetOnMouseLeftButtonReleaseCallBackFunction([this] { OnOKPress(); });

  m_TextCursorBlinkAnim = std::make_unique<TBlinkAnim>(m_TextCursorNode, kBlinkMs, kBlinkMs, false, 0.0f);

  Transform()->m_Alpha = 0.0f;
  Transform()->SetVisible(false);
  MakeProfilePageFades(this, m_FadeInAnim, m_FadeOutAnim, [this] { m_ProfileMenu->OnSubMenuFadeIn(); },
                       [this] { m_ProfileMenu->OnSubMenuFadeOut(); });
}

// The fades call back into this panel and the blink holds the cursor node, so both are removed
// while the object is still whole.
TCreateNewProfileMenu::~TCreateNewProfileMenu() {
  DropProfilePageFades(m_FadeInAnim, m_FadeOutAnim);
  m_TextCursorBlinkAnim.reset();
}

bool TCreateNewProfileMenu::IsVisible() const { return Transform()->Visible(); }

// The name is centred on its x, so its right end lies half a width further on. With the name at
// 185 and 60 wide, the cursor goes to 185 + 30 + 5 = 220.
void TCreateNewProfileMenu::PlaceCursor() {
  TVec3& cursor = m_TextCursorNode->Transform()->m_Position;
  cursor.SetX(m_ProfileNameNode->GetTextWidth() / 2 + m_ProfileNameNode->Transform()->m_Position.X() + kCursorGap);
}

// Tests the name as it would be with ch added and changes nothing. Two limits apply: narrow
// letters can run into the character count first, wide ones into the pixel width.
bool TCreateNewProfileMenu::Fits(char16_t ch) const {
  if (static_cast<int32_t>(m_TextEntered.size()) >= kMaxNameLength) return false;
  // Every character the entry takes is Latin-1, which the 8-bit measure reads as such.
  const std::string measured = WideToAnsi(m_TextEntered + ch);
  return GetTextWidth(measured, getFont("Profile"), -1.0f) <= kMaxNameWidth;
}

void TCreateNewProfileMenu::UpdateOkButton() {
  m_ProfileMenu->SetOkButtonActive(!m_TextEntered.empty() && m_DifficultyMode >= 0);
}

void TCreateNewProfileMenu::UpdateMenu(int32_t) {
  // Every key-down acts once, in the order typed: the key table alone would show a letter
  // pressed twice within one frame as one press, and several letters of one frame in no
  // order. A key held on makes no new key-down, so it acts no more until pressed again.
  for (size_t i = 0; i < KeyPresses.size(); ++i) {
    const TKeyPress press = KeyPresses[i];
    // Order only has to grow from press to press. With 7 acted on last, a table holding 7, 8 and 9
    // skips 7 and acts on 8 and then 9, so a table kept over several frames repeats nothing.
    if (press.Order <= m_LastPressActed) continue;
    m_LastPressActed = press.Order;
    const int32_t k = press.Code;
    const auto c = static_cast<char16_t>(k);

    // A space is refused as the first character, so a name cannot consist of spaces alone.
    if (IsBasicCharacter(k) && Fits(c) && !(c == u' ' && m_TextEntered.empty())) AddChar(std::u16string(1, c));
    DebugLog(std::to_string(k) + " - " + WideToUtf8(std::u16string(1, c)));
    // The basic characters end at 'z' (122) and the language letters start at 0xC4 (196), so one
    // press never passes both tests and adds its letter twice.
    if (IsLanguageLetter(k) && Fits(c)) AddChar(std::u16string(1, c));

    // Backspace does nothing while either Ctrl key is held. On an empty name the sound still
    // plays, but pop_back is skipped because it is undefined on an empty string.
    if (k == kBackspace && !GetSystemKeyState(kLeftCtrl) && !GetSystemKeyState(kRightCtrl)) {
      PlaySoundEvent("SFX_NameErase");
      if (!m_TextEntered.empty()) m_TextEntered.pop_back();
      m_ProfileNameNode->SetText(m_TextEntered, true, -1.0f);
      PlaceCursor();
    }
    UpdateOkButton();
    if (k == kEnter) {
      if (!m_TextEntered.empty() && m_DifficultyMode >= 0) {
        // The same as OK on the screen (which may close it; the panel lives on until the
        // screen's fade-out ends).
        m_ProfileMenu->OnOkButtonPressed();
      } else {
        ShowDialogUnlessUp(m_TextEntered.empty() ? "DIALOG_ChooseName" : "DIALOG_ChooseDifficulty");
      }
    }
  }
}

// Makes no test of its own: the caller must have asked Fits first.
void TCreateNewProfileMenu::AddChar(const std::u16string& ch) {
  PlaySoundEvent("SFX_NameEntry");
  m_TextEntered += ch;
  m_ProfileNameNode->SetText(m_TextEntered, true, -1.0f);
  PlaceCursor();
}

void TCreateNewProfileMenu::Show(bool fade) {
  // A fade-out still running would go on changing the alpha that the lines below set or fade in.
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  m_TextEntered.clear();
  m_ProfileNameNode->SetText(m_TextEntered, true, -1.0f);
  m_TextCursorNode->Transform()->m_Position.SetX(m_ProfileNameNode->Transform()->m_Position.X());
  if (fade) {
    m_FadeInAnim->StartAnimation();
    m_ProfileMenu->SetBackButtonActive(false);  // the end of the fade-in gives it back
  } else {
    Transform()->m_Alpha = 1.0f;
  }
  m_ProfileMenu->SetOkButtonActive(false);
  m_OKArea->m_IsExecutingMouseEvents = true;
  m_TextCursorBlinkAnim->StartAnimation();
  m_SelectNode->Transform()->SetVisible(false);
  m_DifficultyMode = -1;
  // The name is empty at this point, so choosing Easy leaves the OK button off and m_OKArea on.
  OnEasyPressed();  // Easy is chosen in advance every time
}

// Only starts the fade. Both of the owner's buttons go off at once, so they cannot be used while
// the panel disappears.
void TCreateNewProfileMenu::Hide() {
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
  m_ProfileMenu->SetOkButtonActive(false);
  m_ProfileMenu->SetBackButtonActive(false);
  m_TextCursorBlinkAnim->StopAnimation();
}

void TCreateNewProfileMenu::ChooseDifficulty(int32_t mode, TTextSceneNode* label) {
  m_DifficultyMode = mode;
  // The label and the ring are both children of m_Background, so the label's position can be used
  // unchanged.
  const TVec3& at = label->Transform()->m_Position;
  m_SelectNode->Transform()->m_Position.SetVec(at.X(), at.Y(), 0);
  m_SelectNode->Transform()->SetVisible(true);
  const bool ready = !m_TextEntered.empty() && m_DifficultyMode >= 0;
  m_ProfileMenu->SetOkButtonActive(ready);
  // The area only gives reminders, so it stops taking the mouse once nothing is missing; Show
  // turns it on again.
  if (ready) m_OKArea->m_IsExecutingMouseEvents = false;
}

void TCreateNewProfileMenu::OnEasyPressed() { ChooseDifficulty(0, m_EasyText); }

void TCreateNewProfileMenu::OnMediumPressed() { ChooseDifficulty(1, m_MediumText); }

// The difficulty is asked for before the name, whereas Enter asks for the name first. With both
// present a click here does nothing, since confirming belongs to the owner.
void TCreateNewProfileMenu::OnOKPress() {
  if (m_DifficultyMode < 0) {
    ShowDialogUnlessUp("DIALOG_ChooseDifficulty");
    return;
  }
  if (m_TextEntered.empty()) ShowDialogUnlessUp("DIALOG_ChooseName");
}
