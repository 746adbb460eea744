/*
 * Builds read-only notes from a table whose rows give a background, its centre and the nodes laid
 * on it. The background is loaded before the frame, because the circle or rectangle is measured
 * from it; Build then hangs it in the tree, adds the row's nodes under it and prepares the
 * flicker. Opening and closing start and stop that flicker, and opening may also end the record's
 * sparkle.
 */
#include "vignettes/text_notes.h"

#include <string>
#include <vector>

#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/text/font_bank.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "vignettes/closeup_pictures.h"
#include "vignettes/vignette_manager.h"

namespace {

const char* const kFont = "FrankJournal";
constexpr float kTextWidth = 353.0f;
// The left column starts at x 68 and so ends at 198, which leaves 55 clear before the right one at
// 253.
constexpr float kColumnWidth = 130.0f;

// What a note puts on its background, in the order it is made (a later node is drawn over
// an earlier one).
enum class TNoteNodeKind { Text, LeftColumn, RightColumn, Flicker, Paper, Puddle };

// The position is relative to the background, the node's parent. Only texts use the angle; a
// picture's would be ignored. Rows that leave it out get 0.
struct TNoteNode {
  TNoteNodeKind what;
  std::string name;  // the picture's node name, or the text's label key
  std::string path;  // the picture, or the text's label file
  float x, y;
  float angle = 0.0f;
};

struct TNoteRow {
  int32_t kind;
  float centreX, centreY;
  std::string background;
  std::vector<TNoteNode> nodes;
};

// The table is built on the first call and lasts for the rest of the program, so references to its
// rows stay valid.
const std::vector<TNoteRow>& NoteRows() {
  using K = TNoteNodeKind;
  const std::string desk = "DATA\\ART\\Chapter2\\Library_Desk\\DESK\\vignettes\\note vignette\\";
  const std::string beacon = "DATA\\ART\\Chapter3\\Beacon2\\Minigame\\Vignettes\\note vignette\\";
  const std::string bridge = "data\\ART\\Chapter2\\Book_Bridge\\story vignette\\";
  static const std::vector<TNoteRow> rows = {
      {ELBPopupNote, 690, 380, "DATA\\ART\\Chapter2\\Pop_up_Book\\note1.png",
       {{K::Text, "Library_pop_up2_scroll", "Library.txt", 57, 69}}},
      {ELBPopupNote2, 300, 380, "DATA\\ART\\Chapter2\\Pop_up_Book\\note2.png",
       {{K::Text, "Library_pop_up2_scroll2", "Library.txt", 57, 69}}},
      {ELDeskNote, 662, 450, desk + "BKG.png",
       {{K::Flicker, "Flicker", desk + "AMB_Flicker_light.png", 0, 0},
        {K::Text, "Library_Desk_Note_Text", "Library.txt", 76, 227, -25}}},
      {EUndertakerNote, 662, 450, "DATA\\ART\\Chapter3\\Undertaker_Close\\Vignettes\\note vignette\\BKG.png",
       {{K::Text, "Undertaker_Note_Text", "CH3Outside.txt", 96, 247, -7}}},
      {EToadPosterNote, 300, 350, "DATA\\ART\\Chapter3\\Toad_Close_Up\\Vignette\\BKG.png",
       {{K::Text, "ToadPoster_Note_Text", "CH3Outside.txt", 132, 64, 7}}},
      {ECryptGateNote, 300, 350,
       "data\\ART\\Chapter2\\Studio_Front_door\\Studio_Whole\\Vignettes\\note vignette\\BKG.png",
       {{K::Text, "CryptGate_Note_Text", "CH3Outside.txt", 112, 97, 2}}},
      {EU1Note, 300, 450, "DATA\\ART\\Chapter1\\Bell\\Vignette\\BKG.png",
       {{K::Text, "U1_Note_Text", "Underground1.txt", 56, 109, -20}}},
      {EBeacon2Note, 650, 300, beacon + "BKG.png",
       {{K::Text, "Beacon2_Note_Text", "CH3Outside.txt", 110, 150},
        {K::Puddle, "Beacon2NotePuddle", beacon + "AMB_Puddle.png", 3, 125}}},
      {ELBookBridgeNote, 312, 450, bridge + "BKG.png",
       {{K::Paper, "Paper", bridge + "AMB_Paper.png", 137, 73},
        {K::Flicker, "Flicker", bridge + "AMB_Flicker_light.png", 170, 90}}},
      {ELBookcaseNote, 312, 250, "DATA\\ART\\Chapter2\\Library_Main_Floor\\vignette\\bookcase2\\bkg.png", {}},
      {ELBookcaseNote2, 662, 450, "DATA\\ART\\Chapter2\\Library_Main_Floor\\vignette\\bookcase\\bkg.png",
       {{K::LeftColumn, "NOTE_LibraryBottom_Left", "Library.txt", 68, 145},
        {K::RightColumn, "NOTE_LibraryBottom_Right", "Library.txt", 253, 145}}},
  };
  return rows;
}

// A kind without a row gets a stand-by one with no nodes, centred on 512, 384, so callers need no
// null check. It is static because a reference to it is returned.
const TNoteRow& Row(int32_t kind) {
  for (const TNoteRow& row : NoteRows())
    if (row.kind == kind) return row;
  static const TNoteRow none{ENoVignette, 512, 384, "", {}};
  return none;
}

// This settles the background's node name and the sparkle rule, but not the frame, which the class
// list in the header sets. The two must agree.
bool IsPopupBookNote(int32_t kind) { return kind == ELBPopupNote || kind == ELBPopupNote2; }

float Width(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualWidth()); }
float Height(const TSceneNode* node) { return static_cast<float>(node->GetCurrentVisualHeight()); }

// The background centred on the kind's point. A picture that cannot be read is logged; the
// frame then has no size, so any release closes the note.
TSceneNode* NewNoteBackground(int32_t kind) {
  const TNoteRow& row = Row(kind);
  TSceneNode* node = NewPicture(IsPopupBookNote(kind) ? "note" : "bg", row.background, nullptr, 0.0f, 0.0f);
  if (Width(node) <= 0.0f || Height(node) <= 0.0f)
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(kind) + ": its background " + row.background +
             " could not be read");
  // Needs the loaded size: a picture 400 by 300 centred on 662, 450 goes to 462, 300.
  node->Transform()->m_Position.SetVec(row.centreX - Width(node) / 2.0f, row.centreY - Height(node) / 2.0f, 0.0f);
  return node;
}

// A text in the handwriting font, all shown at once; none (logged) without the font.
TTextSceneNode* NewNoteText(int32_t kind, TBaseSceneNode* parent, const TNoteNode& node, float width, bool cached) {
  // Without the font the caller's text member stays null and the note opens with its pictures
  // alone.
  TFont* font = getFont(kFont);
  if (font == nullptr) {
    LogError("Close-up " + TVignetteManager::ConvertVignetteTypeToString(kind) + ": no font " + kFont +
             " for its text " + node.name);
    return nullptr;
  }
  auto* text = new TTextSceneNode(GetLabel(node.name, node.path), font, width, TLeftJustify, TVeritcleTopJustify, 1.0f,
                                  true, false);
  text->SetName(node.name);
  // Sized now; drawn into on the main thread.
  if (cached) text->SetUseRenderToTexture(true, false);
  text->Transform()->m_Position.SetVec(node.x, node.y, 0.0f);
  if (node.angle != 0.0f) text->Transform()->SetRotation(node.angle);
  parent->AddChild(text, true);
  return text;
}

}  // namespace

template <class Frame>
TTextNoteVignette<Frame>::TTextNoteVignette(int32_t kind, TVignetteBaseSaveState* saveState)
    : TTextNoteVignette(kind, saveState, NewNoteBackground(kind)) {}

// The two frames take different arguments, so each has its own constructor, and both must stand
// before the instantiations at the end. The circle uses the width alone: 400 gives a radius of
// 200, whatever the height.
template <>
TTextNoteVignette<TCircleVignette>::TTextNoteVignette(int32_t kind, TVignetteBaseSaveState* saveState,
                                                      TSceneNode* background)
    : TCircleVignette(kind, Row(kind).centreX, Row(kind).centreY, Width(background) / 2.0f),
      m_background(background),
      m_saveState(saveState) {
  Build();
}

// NewNoteBackground has already placed the picture, so its position is the frame's near corner:
// 300 by 200 centred on 690, 380 gives 540, 280 to 840, 480.
template <>
TTextNoteVignette<TRectangleVignette>::TTextNoteVignette(int32_t kind, TVignetteBaseSaveState* saveState,
                                                         TSceneNode* background)
    : TRectangleVignette(kind, background->Transform()->m_Position.m_X, background->Transform()->m_Position.m_Y,
                         background->Transform()->m_Position.m_X + Width(background),
                         background->Transform()->m_Position.m_Y + Height(background)),
      m_background(background),
      m_saveState(saveState) {
  Build();
}

// Defined here because the header only declares TAlphaRandomAnim, and unique_ptr needs the full
// type to delete it. The animation works on m_Flicker, so it goes before the base class is torn
// down.
template <class Frame>
TTextNoteVignette<Frame>::~TTextNoteVignette() {
  m_FlickerAnim.reset();
}

template <class Frame>
void TTextNoteVignette<Frame>::Build() {
  m_saveState = RecordOrOwn(m_saveState, m_ownRecord);
  m_root = new TBaseSceneNode();
  m_root->SetName("root");
  m_root->AddChild(m_background, true);
  // The base depends on the template parameter, so its members are found only through this->.
  this->m_VignetteRoot->AddChild(m_root, true);
  CreateObjects();
  ApplySaveState();
}

template <class Frame>
void TTextNoteVignette<Frame>::CreateObjects() {
  const int32_t kind = this->m_VignetteType;
  // Row order is drawing order: the beacon's puddle lies over its text, and the bridge note's
  // light over its paper. Each sort of node has one member, so a second of the same sort in a row
  // would replace the pointer to the first.
  for (const TNoteNode& node : Row(kind).nodes) {
    switch (node.what) {
      case TNoteNodeKind::Text:
        m_text = NewNoteText(kind, m_background, node, kTextWidth, true);
        break;
      case TNoteNodeKind::LeftColumn:
        m_leftText = NewNoteText(kind, m_background, node, kColumnWidth, false);
        break;
      case TNoteNodeKind::RightColumn:
        m_rightText = NewNoteText(kind, m_background, node, kColumnWidth, false);
        break;
      case TNoteNodeKind::Flicker:
        m_Flicker = NewPicture(node.name, node.path, m_background, node.x, node.y);
        break;
      case TNoteNodeKind::Paper:
        m_Paper = NewPicture(node.name, node.path, m_background, node.x, node.y);
        break;
      case TNoteNodeKind::Puddle:
        m_Puddle = NewPicture(node.name, node.path, m_background, node.x, node.y);
        break;
    }
  }
}

template <class Frame>
void TTextNoteVignette<Frame>::ApplySaveState() {
  // A note looks the same at every opening; only the light's flicker is set up.
  if (m_Flicker != nullptr)
    m_FlickerAnim = std::make_unique<TAlphaRandomAnim>(m_Flicker, 0.8f, 0.1f, 100.0f, 200.0f, false, 500.0f, true, 0.0f);
}

template <class Frame>
void TTextNoteVignette<Frame>::OnVignetteOpened() {
  // The pop-up book rows have no flicker node, so skipping both steps costs them only the sparkle
  // change.
  if (!IsPopupBookNote(this->m_VignetteType)) {
    if (m_FlickerAnim) m_FlickerAnim->StartAnimation();
    m_saveState->m_ShowSparkle = false;
  }
  Frame::OnVignetteOpened();
}

template <class Frame>
void TTextNoteVignette<Frame>::OnVignetteClosed() {
  // Null for a kind without a flicker. The animation is kept, so the next opening can start it
  // again.
  if (m_FlickerAnim) m_FlickerAnim->StopAnimation();
  Frame::OnVignetteClosed();
}

// The template's bodies are in this file, so the note classes elsewhere link against these two
// instantiations. A new frame type needs a line here and its own background constructor above.
template class TTextNoteVignette<TCircleVignette>;
template class TTextNoteVignette<TRectangleVignette>;
