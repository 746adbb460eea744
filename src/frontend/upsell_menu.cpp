/*
 * Reads a list of games for the current language, deals them four to a page into picture frames,
 * and opens a game's link when its picture is pressed. The menu's constructor sets the order:
 * games first, then the last page, then the frames, then UpdatePaintings, which moves the current
 * page's games out of m_Root and into the frames. A tassel press changes m_CurrentPage, deals
 * again and starts a pull; tassels and pictures ignore the mouse until the pull's stop listener
 * runs. Closing runs from Hide through the fade-out to OnHideFinished, which unloads the screen.
 */
#include "frontend/upsell_menu.h"

#include <map>

#include "frontend/extras_menu.h"
#include "frontend/menu_engine.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_widgets.h"
#include "platform/archive.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/string_list.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

const char* const kSource = "Upsell";
constexpr float kCaptionWrap = 175.0f;
constexpr float kPullDistance = 100.0f;
constexpr float kPullMoveMs = 500.0f;
constexpr int32_t kHandCursor = 14;
constexpr float kPixelThreshold = 1.0f / 255.0f;

TMenuEngine* Menus() { return ActiveMenuEngine; }

// Strips every code unit up to and including the space from both ends, so tabs and carriage
// returns go as well. Text that is all blank ends with first equal to last and gives an empty
// string.
std::u16string Trim(const std::u16string& text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

// Widens char by char without decoding anything, which is enough for the decimal digits it is
// given here.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Addresses are plain ASCII; anything else cannot be a valid address and is kept as '?'
// so that the browser layer refuses it.
std::string Narrow(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A menu image that can take the mouse. The box is sized from the picture, so the image has to be
// made first; a box the node refuses still belongs to this function and is deleted here.
TSceneNode* HitImage(TBaseSceneNode* parent, const char* name, const char* file, float x, float y) {
  TSceneNode* node = MenuImage(parent, name, file, x, y);
  auto* box = new TBoundingBox(TVec3(0, 0, 0),
                               TVec3(static_cast<float>(node->GetCurrentVisualWidth()),
                                     static_cast<float>(node->GetCurrentVisualHeight()), 0),
                               "");
  if (!node->AddBoundingVolume(box, 0)) delete box;
  node->m_IsExecutingMouseEvents = true;
  return node;
}

// Where each frame holds its games and shows its caption.
struct TFramePlace {
  // The item place is measured from the top-left corner of the frame's picture, the caption place
  // from the origin of the menu's root. The TUpsellFrame constructor turns both into offsets from
  // the frame's centre.
  float itemX, itemY, captionX, captionY, captionRotation;
};
constexpr TFramePlace kFramePlaces[kUpsellFrames] = {
    {113, 158, 140, 501, 5}, {117, 166, 360, 398, 5}, {115, 151, 611, 459, -1}, {118, 168, 836, 544, 5}};
// Centres, not corners: each frame picture is anchored to its middle.
constexpr float kFramePositions[kUpsellFrames][2] = {{149, 351.5f}, {371, 249.5f}, {611.5f, 309.5f}, {845.5f, 394}};

}  // namespace

// Works in two passes: the first collects the names in file order and the value of each name's
// first line, the second walks the names and builds the games.
std::vector<TUpsellEntry> ParseUpsellList(const std::vector<std::u16string>& lines) {
  std::vector<TUpsellEntry> entries;
  std::map<std::u16string, std::u16string> firstValues;
  std::vector<std::u16string> names;
  for (const std::u16string& line : lines) {
    const size_t equals = line.find(u'=');
    if (equals == std::u16string::npos) {
      // An empty name stands in for a line without "=", and the second pass skips it.
      names.emplace_back();
      continue;
    }
    const std::u16string name = Trim(line.substr(0, equals));
    names.push_back(name);
    firstValues.emplace(name, Trim(line.substr(equals + 1)));  // the first line keeps its value
  }
  std::u16string link;
  for (const std::u16string& name : names) {
    if (name.empty() || name[0] == u'#' || name[0] == u';') continue;
    // The number looked for is that of the next game, so it moves on only when a label is found.
    // With Label0 and Label2 in the file, k stays at 1 after the first game, Label2 never matches
    // and the list holds one game.
    const std::u16string k = Wide(std::to_string(entries.size()));
    if (name == u"Link" + k) {
      // A link counts only when it stands before its own label: once Label0 has been read, k is 1
      // and a later Link0 no longer matches.
      link = firstValues[name];
    } else if (name == u"Label" + k) {
      // The link is not cleared after use. Link0=a, Label0=A, Label1=B gives {A, a} and {B, a}.
      entries.push_back({firstValues[name], link});
    }
  }
  return entries;
}

std::string UpsellListFile(const std::string& languageCode) { return "Upsell\\Upsell" + languageCode + ".txt"; }

// Pages count from 0, so this is an index and not a number of pages: 4 games give 3 / 4 = 0, 5
// games give 4 / 4 = 1.
int32_t UpsellMaxPage(int32_t items) { return items > 0 ? (items - 1) / kUpsellFrames : 0; }

// --- one game -------------------------------------------------------------------------------

TUpsellItem::TUpsellItem(int32_t id, const std::u16string& labelText, const std::u16string& link)
    : m_ID(id), m_Link(link), m_Label(labelText) {
  // The id is the game's number in the list, which ties Label2 to Upsell_2.png and
  // Upsell_2_Over.png. Reordering the list means renaming the pictures.
  const std::string stem = "Upsell\\Upsell_" + std::to_string(id);
  m_Normal = MenuImage(this, "Normal", stem + ".png", 0, 0);
  m_Over = MenuImage(this, "Over", stem + "_Over.png", 0, 0);
  m_Over->Transform()->SetVisible(false);
  // The hit area follows the pixels of the unlit picture instead of its rectangle. A refused
  // volume is deleted here, as in HitImage.
  auto* volume = new TPixelPerfectCollision(m_Normal, kPixelThreshold, "");
  if (!AddBoundingVolume(volume, 0)) delete volume;
  // Puts the middle of the picture on the parent's origin: a 200 x 150 picture goes to (-100,
  // -75). SetUpsellItem changes only the parent, so this offset also centres the game on the
  // frame's item root.
  Transform()->m_Position.SetVec(-static_cast<float>(m_Normal->GetCurrentVisualWidth()) / 2,
                                 -static_cast<float>(m_Normal->GetCurrentVisualHeight()) / 2, 0);
  m_IsExecutingMouseEvents = true;
  SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnMousedOver(); }));
  SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnMousedOut(); }));
  SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnPressed(); }));
}

void TUpsellItem::OnMousedOver() {
  m_Normal->Transform()->SetVisible(false);
  m_Over->Transform()->SetVisible(true);
}

void TUpsellItem::OnMousedOut() {
  m_Normal->Transform()->SetVisible(true);
  m_Over->Transform()->SetVisible(false);
}

void TUpsellItem::OnPressed() {
  OnMousedOver();
  OpenURL(Narrow(m_Link));
}

// --- one frame ------------------------------------------------------------------------------

TUpsellFrame::TUpsellFrame(int32_t id, const TVec3& position) : m_ID(id) {
  Transform()->m_Position = position;
  m_ItemRoot = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Frame = MenuImage(this, "Frame", "DATA\\ART\\UI\\Upsell\\FRAME_" + std::to_string(id) + ".png", 0, 0);
  m_Frame->SetAnchorToImageCenter();
  m_Text = new TTextSceneNode(u"", getFont("UI_UpsellText"), kCaptionWrap, TCenterJustify, TVeritcleTopJustify, 1.0f,
                              true, false);
  AddChild(m_Text, true);
  const float w = static_cast<float>(m_Frame->GetCurrentVisualWidth());
  const float h = static_cast<float>(m_Frame->GetCurrentVisualHeight());
  const TFramePlace& place = kFramePlaces[id];
  // The table counts from the picture's corner but the frame's origin is the picture's centre,
  // hence the half width and half height taken off.
  m_ItemRoot->Transform()->m_Position.SetVec(place.itemX - w / 2, place.itemY - h / 2, 0);
  // Root coordinates become frame coordinates: for frame 0 the caption at (140, 501) less the
  // frame at (149, 351.5) gives (-9, 149.5).
  m_Text->Transform()->m_Position.SetVec(place.captionX - position.m_X, place.captionY - position.m_Y, 0);
  m_Text->Transform()->SetRotation(place.captionRotation);

  // Both fades take the same range and speed; the last argument alone sets the direction, true for
  // in and false for out.
  m_FadeInAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, true);
  m_FadeOutAnim = std::make_unique<TAlphaAnim>(this, 0.0f, 1.0f, 2.0f, false);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });
  // Made without a node: SetUpsellItem gives it the game to fade before each start.
  m_UpsellItemFadeInAnim = std::make_unique<TAlphaAnim>(nullptr, 0.0f, 1.0f, 2.0f, true);
}

TUpsellFrame::~TUpsellFrame() {
  // The fades act on this node and on the game it holds, so they are ended here, before the base
  // part of the node is destroyed.
  DropScreenFades(m_FadeInAnim, m_FadeOutAnim);
  if (m_UpsellItemFadeInAnim != nullptr) m_UpsellItemFadeInAnim->StopAnimation();
  m_UpsellItemFadeInAnim.reset();
}

// The item must not be null. The running fade is stopped before it is given another node, and the
// alpha is set to 0 before the item turns visible so that it does not flash up at full strength.
// Games given earlier stay under m_ItemRoot, beneath the new one, until another frame takes them.
void TUpsellFrame::SetUpsellItem(TUpsellItem* item) {
  m_UpsellItem = item;
  m_UpsellItemFadeInAnim->StopAnimation();
  m_UpsellItemFadeInAnim->SetSceneNode(item);
  item->Transform()->m_Alpha = 0.0f;
  item->Transform()->SetVisible(true);
  item->ChangeParent(m_ItemRoot);
  item->MoveToTopLayer();
  m_Text->SetText(item->LabelText(), false, kCaptionWrap);
  m_UpsellItemFadeInAnim->StartAnimation();
}

void TUpsellFrame::Show(bool animate) {
  m_Visible = true;
  // Visible in both cases: a frame hidden at once on an earlier page must come back.
  Transform()->SetVisible(true);
  // Both fades drive the alpha of the same node, so the opposite one is stopped before this one
  // starts; Hide does the same the other way round.
  if (animate) {
    m_FadeOutAnim->StopAnimation();
    m_FadeInAnim->StartAnimation();
  } else {
    Transform()->m_Alpha = 1.0f;
  }
}

void TUpsellFrame::Hide(bool animate) {
  if (animate) {
    m_FadeInAnim->StopAnimation();
    m_FadeOutAnim->StartAnimation();
  } else {
    // The instant form does at once what the fade-out and OnHideFinished do together. In the
    // animated form m_Visible stays true until the fade has ended.
    m_Visible = false;
    Transform()->SetVisible(false);
    Transform()->m_Alpha = 0.0f;
  }
}

void TUpsellFrame::OnHideFinished() {
  m_Visible = false;
  // Faded out is hidden too, so the game it still holds cannot be pressed.
  Transform()->SetVisible(false);
}

bool TUpsellFrame::GetIsAnimating() const {
  return m_FadeInAnim->IsRunning() || m_FadeOutAnim->IsRunning() || m_UpsellItemFadeInAnim->IsRunning();
}

// --- the screen -----------------------------------------------------------------------------

TUpsellMenu::TUpsellMenu() {
  // Built hidden and fully transparent; Show makes it visible and fades it in.
  Transform()->SetVisible(false);
  Transform()->m_Alpha = 0.0f;
  m_Root = new TBaseSceneNode(TVec3(0, 0, 0), this);
  m_Background = HitImage(m_Root, "Background", "DATA\\ART\\UI\\Upsell\\BKG.jpg", 0, 0);

  // The games have to exist before the last page can be worked out, and before UpdatePaintings
  // below deals them into the frames.
  InitUpsellItems();
  m_MaxPage = UpsellMaxPage(ItemCount());

  for (int32_t i = 0; i < kUpsellFrames; ++i) {
    m_UpsellFrames[i] = new TUpsellFrame(i, TVec3(kFramePositions[i][0], kFramePositions[i][1], 0));
    m_Root->AddChild(m_UpsellFrames[i], true);
  }

  m_LeftTassel = HitImage(m_Root, "LeftTassel", "DATA\\ART\\UI\\Upsell\\tassel.png", 19, -236);
  m_RightTassel = HitImage(m_Root, "RightTassel", "DATA\\ART\\UI\\Upsell\\tassel.png", 964, 56);
  m_LeftTassel->m_CursorID = kHandCursor;
  m_RightTassel->m_CursorID = kHandCursor;
  m_LeftTassel->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnLeftTasselPressed(); }));
  m_RightTassel->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnRightTasselPressed(); }));
  m_RightTasselMask = MenuImage(m_Root, "RightTasselMask", "DATA\\ART\\UI\\Upsell\\MASK_tassel.png", 916, 0);

  m_BackButton = new TMenuButton("DATA\\ART\\UI\\exit_off.png", "DATA\\ART\\UI\\exit_on.png",
                                 new TBoundingBox(TVec3(0, 0, 0), TVec3(120, 73, 0), ""),
                                 [this](TObject*) { OnBackPressed(); });
  m_BackButton->Transform()->m_Position.SetVec(908, 701, 0);
  m_Root->AddChild(m_BackButton, true);
  m_Exit = new TTextSceneNode(GetLabel("UI_Exit"), getFont("MainMenuOption"), -1.0f, TCenterJustify,
                              TVeritcleCenterJustify, 1.0f, true, false);
  m_Exit->Transform()->m_Position.SetVec(974, 741, 0);
  m_Exit->Transform()->m_Scale.SetVec(0.65f, 0.65f, 1.0f);
  m_Root->AddChild(m_Exit, true);

  m_Motes = new TBaseSceneNode(TVec3(22, 77, 0), m_Root);
  m_Motes->AddParticleEmitter("Upsell_motes", "UpsellMotes", nullptr, true, true, false);
  m_Motes->StartParticleEmitterGroup();

  MakeScreenFades(this, m_FadeInAnim, m_FadeOutAnim);
  m_FadeInAnim->AddOnStopAnimationListener([this] { OnShowFinished(); });
  m_FadeOutAnim->AddOnStopAnimationListener([this] { OnHideFinished(); });

  // The first page goes up without frame fades, since the whole screen fades in later; each game
  // still starts its own fade in SetUpsellItem.
  UpdatePaintings(false);

  m_LeftTasselPullAnim = MakePull(m_LeftTassel, m_LeftTasselDownAnim, m_LeftTasselUpAnim);
  m_LeftTasselPullAnim->AddOnStopAnimationListener([this] { OnLeftTasselAnimFinished(); });
  m_RightTasselPullAnim = MakePull(m_RightTassel, m_RightTasselDownAnim, m_RightTasselUpAnim);
  m_RightTasselPullAnim->AddOnStopAnimationListener([this] { OnRightTasselAnimFinished(); });
}

TUpsellMenu::~TUpsellMenu() {
  // The stop listeners call back into this menu to wake the tassels and frames, so they are
  // cleared before the paths are freed. The null check covers a pull that does not exist.
  for (std::unique_ptr<TAnimationPath>* pull : {&m_LeftTasselPullAnim, &m_RightTasselPullAnim}) {
    if (*pull == nullptr) continue;
    (*pull)->ClearOnStopAnimationListeners(true);
    pull->reset();
  }
  DropScreenFades(m_FadeInAnim, m_FadeOutAnim);
}

// The two moves are equal and opposite, 100 down and 100 up at 500 ms each, so a pull lasts about
// a second and leaves the tassel where it hung. The path takes both moves; down and up only hand
// their pointers back to the caller's members.
std::unique_ptr<TAnimationPath> TUpsellMenu::MakePull(TSceneNode* tassel, TVectorTimePathAnim*& down,
                                                      TVectorTimePathAnim*& up) {
  auto path = std::make_unique<TAnimationPath>(false);
  down = new TVectorTimePathAnim(tassel, TVec3(0, kPullDistance, 0), kPullMoveMs, false, false);
  down->SetEaseType(EEaseInAndOut);
  up = new TVectorTimePathAnim(tassel, TVec3(0, -kPullDistance, 0), kPullMoveMs, false, false);
  up->SetEaseType(EEaseInAndOut);
  path->AddPathNode(down);
  path->AddPathNode(up);
  return path;
}

void TUpsellMenu::InitUpsellItems() {
  const std::string file = UpsellListFile(CurrentLanguageCode);
  TWideStringList lines;
  try {
    const std::string path = pck_LoadFile(file, false);
    // Thrown so that a list that is not found ends in the same handler as one that fails to load:
    // one log entry and no games.
    if (path.empty()) throw EFOpenError("Cannot open file \"" + file + "\"");
    lines.LoadFromFile(path);
  } catch (const std::exception& error) {
    LogError(std::string("No other games: ") + error.what(), kSource);
    return;
  }
  std::vector<std::u16string> text;
  for (int32_t i = 0; i < lines.Count(); ++i) text.push_back(lines.Strings(i));
  const std::vector<TUpsellEntry> entries = ParseUpsellList(text);
  if (entries.empty()) LogError("No other games listed in " + file, kSource);
  for (size_t k = 0; k < entries.size(); ++k) {
    auto* item = new TUpsellItem(static_cast<int32_t>(k), entries[k].label, entries[k].link);
    // Hidden and parked under m_Root until a frame takes it, so games of other pages are not seen.
    item->Transform()->SetVisible(false);
    m_Root->AddChild(item, true);
    // Inserting at the front reverses the order: games 0, 1, 2 end up as 2, 1, 0, and Item(0), the
    // first one on page 0, is the last of the file.
    m_UpsellItems.insert(m_UpsellItems.begin(), item);
  }
}

void TUpsellMenu::UpdatePaintings(bool animate) {
  const int32_t count = ItemCount();
  // With no games the frames are left as they were built, standing empty; going on would find
  // nothing for any of them and hide all four.
  if (count == 0) return;
  const int32_t first = m_CurrentPage * kUpsellFrames;
  // At least 1 here, because the tassel handlers keep m_CurrentPage between 0 and m_MaxPage. With
  // 6 games, page 0 fills the four frames with items 0 to 3; on page 1 first is 4 and rest is 2,
  // so frames 1 and 2 show items 4 and 5 while frames 0 and 3 are hidden.
  const int32_t rest = count - first;
  // Which frame shows which game of the page (-1: hidden).
  int32_t shown[kUpsellFrames] = {-1, -1, -1, -1};
  if (rest >= 4) {
    for (int32_t f = 0; f < kUpsellFrames; ++f) shown[f] = first + f;
  } else if (rest == 1) {
    shown[1] = first;
  } else if (rest == 2) {
    shown[1] = first;
    shown[2] = first + 1;
  } else if (rest == 3) {
    for (int32_t f = 0; f < 3; ++f) shown[f] = first + f;
  }
  for (int32_t f = 0; f < kUpsellFrames; ++f) {
    if (shown[f] >= 0) {
      m_UpsellFrames[f]->SetUpsellItem(Item(shown[f]));
      m_UpsellFrames[f]->Show(animate);
    } else {
      m_UpsellFrames[f]->Hide(animate);
    }
  }
}

// A tassel takes the mouse itself, so its own flag is switched; in a frame it is the game below
// that takes it, so the frame's children are switched off. The exit button is left alone and still
// works during a pull.
void TUpsellMenu::SetPullDeaf(bool deaf) {
  m_LeftTassel->m_IsExecutingMouseEvents = !deaf;
  m_RightTassel->m_IsExecutingMouseEvents = !deaf;
  for (TUpsellFrame* frame : m_UpsellFrames) frame->m_ChildrenMouseEventsDisabled = deaf;
}

void TUpsellMenu::Pull(TAnimationPath& path) {
  path.StartPath(0);  // a pull still running goes on
  // Undone by the path's stop listener. Until then no second page turn can start while the
  // pictures are changing.
  SetPullDeaf(true);
}

// The page turns before the pull starts, so the pictures change while the tassel swings. On the
// first page the tassel still swings but nothing is dealt again; the right tassel does the same on
// the last page.
void TUpsellMenu::OnLeftTasselPressed() {
  if (m_CurrentPage > 0) {
    --m_CurrentPage;
    UpdatePaintings(true);
  }
  Pull(*m_LeftTasselPullAnim);
}

void TUpsellMenu::OnRightTasselPressed() {
  if (m_CurrentPage < m_MaxPage) {
    ++m_CurrentPage;
    UpdatePaintings(true);
  }
  Pull(*m_RightTasselPullAnim);
}

void TUpsellMenu::OnLeftTasselAnimFinished() { SetPullDeaf(false); }

void TUpsellMenu::OnRightTasselAnimFinished() { SetPullDeaf(false); }

void TUpsellMenu::Show() {
  m_FadeOutAnim->StopAnimation();
  Transform()->SetVisible(true);
  m_FadeInAnim->StartAnimation();
}

void TUpsellMenu::OnBackPressed() {
  // The alpha is exactly 1 only when no screen fade is under way, so a press during the fade-out
  // cannot start Hide again.
  if (Transform()->m_Alpha == 1.0f) Hide();
}

void TUpsellMenu::Hide() {
  // Switches off everything below the menu for the length of the fade. It is not switched on
  // again, since the screen is unloaded at the end.
  m_ChildrenMouseEventsDisabled = true;
  m_FadeInAnim->StopAnimation();
  m_FadeOutAnim->StartAnimation();
  if (TMenuEngine* menus = Menus()) menus->ShowStars();
}

void TUpsellMenu::OnHideFinished() {
  // Held in a local because the unload below ends this menu's life: after it, no member may be
  // used, only this pointer.
  TMenuEngine* menus = Menus();
  if (menus == nullptr) return;
  menus->UnloadUpsellMenu();
  if (TExtrasMenu* board = menus->ExtrasMenu()) board->m_ChildrenMouseEventsDisabled = false;
}
