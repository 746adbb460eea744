// The text notes in a small real world, each kind built on its own: the picture centred on
// the kind's point with the frame taken from it, the texts and decorations where the kind
// puts them, the sparkle gone at the first reading (not for the pop-up book's notes), the
// light's flicker running only while the note is open, and a record that stays 11 bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_one_records.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "vignettes/text_notes.h"

namespace content_test {
namespace {

class NotesWorld : public ContentWorld {
 protected:
  explicit NotesWorld(bool withPictures = true) {
    art.Manifest("vignettes");
    if (withPictures) art.Manifest("closeups_one");
    art.Declare("data/Art/levels/shipwreck.jpg", 1024, 768);
    sounds = {"SFX_OpenVig"};
    screenSets = {{"SHIPWRECK", "data\\Shipwreck.level", "data\\Art\\levels\\shipwreck.jpg", {}, "SHIPWRECK", {"TOOL_Other"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("SHIPWRECK");
  }
  void Open(VignetteHost& host, const std::string& name) {
    host.Open(name);
    ContentClock::Step(400);
  }
};

struct TNoteText {
  const char* key;
  const char* file;
  float x, y, angle;
};

struct TNoteCase {
  int32_t kind;
  const char* name;
  bool circle;
  float centreX, centreY;
  std::vector<TNoteText> texts;  // the one text, or the two columns
  bool flicker;
  const char* decoration;  // the paper or the puddle; "" for none
};

const std::vector<TNoteCase>& Cases() {
  static const std::vector<TNoteCase> cases = {
      {ELBPopupNote, "LBPopupNote", false, 690, 380, {{"Library_pop_up2_scroll", "Library.txt", 57, 69, 0}}, false, ""},
      {ELBPopupNote2, "LBPopupNote2", false, 300, 380, {{"Library_pop_up2_scroll2", "Library.txt", 57, 69, 0}}, false,
       ""},
      {ELDeskNote, "LDeskNote", true, 662, 450, {{"Library_Desk_Note_Text", "Library.txt", 76, 227, -25}}, true, ""},
      {EUndertakerNote, "UndertakerNote", true, 662, 450, {{"Undertaker_Note_Text", "CH3Outside.txt", 96, 247, -7}},
       false, ""},
      {EToadPosterNote, "ToadPosterNote", true, 300, 350, {{"ToadPoster_Note_Text", "CH3Outside.txt", 132, 64, 7}},
       false, ""},
      {ECryptGateNote, "CryptGateNote", true, 300, 350, {{"CryptGate_Note_Text", "CH3Outside.txt", 112, 97, 2}}, false,
       ""},
      {EU1Note, "U1Note", true, 300, 450, {{"U1_Note_Text", "Underground1.txt", 56, 109, -20}}, false, ""},
      {EBeacon2Note, "Beacon2Note", true, 650, 300, {{"Beacon2_Note_Text", "CH3Outside.txt", 110, 150, 0}}, false,
       "Beacon2NotePuddle"},
      {ELBookBridgeNote, "LBookBridgeNote", true, 312, 450, {}, true, "Paper"},
      {ELBookcaseNote, "LBookcaseNote", true, 312, 250, {}, false, ""},
      {ELBookcaseNote2, "LBookcaseNote2", true, 662, 450,
       {{"NOTE_LibraryBottom_Left", "Library.txt", 68, 145, 0}, {"NOTE_LibraryBottom_Right", "Library.txt", 253, 145, 0}},
       false, ""},
  };
  return cases;
}

// The parts every note has, whichever its frame.
struct TNoteView {
  TSceneNode* background;
  TVignetteBaseSaveState* record;
  std::vector<TTextSceneNode*> texts;
  TSceneNode* flicker;
  TSceneNode* decoration;
  TAlphaRandomAnim* flickerAnim;
};

template <class Frame>
TNoteView ViewOf(TTextNoteVignette<Frame>* note) {
  std::vector<TTextSceneNode*> texts;
  for (TTextSceneNode* text : {note->m_text, note->m_leftText, note->m_rightText})
    if (text != nullptr) texts.push_back(text);
  return {note->m_background, note->m_saveState, texts, note->m_Flicker,
          note->m_Paper != nullptr ? note->m_Paper : note->m_Puddle, note->m_FlickerAnim.get()};
}

TEST_F(NotesWorld, EveryKindShowsItsPictureTextsAndDecorationsWhereItsRowPutsThem) {
  for (const TNoteCase& row : Cases()) {
    SCOPED_TRACE(row.name);
    VignetteHost host(row.kind);
    TVignette* vignette = host.Get(row.name);
    ASSERT_NE(vignette, nullptr);
    auto* circle = dynamic_cast<TTextNoteVignette<TCircleVignette>*>(vignette);
    auto* rectangle = dynamic_cast<TTextNoteVignette<TRectangleVignette>*>(vignette);
    ASSERT_EQ(circle != nullptr, row.circle);
    ASSERT_EQ(rectangle != nullptr, !row.circle);
    const TNoteView view = circle != nullptr ? ViewOf(circle) : ViewOf(rectangle);
    EXPECT_EQ(view.record, &Record(row.kind)) << "the profile's record";

    const TTransform& bg = *view.background->Transform();
    EXPECT_EQ(view.background->Name(), row.circle ? "bg" : "note");
    EXPECT_FLOAT_EQ(bg.m_Position.m_X + view.background->GetCurrentVisualWidth() / 2.0f, row.centreX);
    EXPECT_FLOAT_EQ(bg.m_Position.m_Y + view.background->GetCurrentVisualHeight() / 2.0f, row.centreY);

    ASSERT_EQ(view.texts.size(), row.texts.size());
    for (size_t i = 0; i < row.texts.size(); ++i) {
      const TNoteText& want = row.texts[i];
      TTextSceneNode* text = view.texts[i];
      SCOPED_TRACE(want.key);
      EXPECT_EQ(text->Name(), want.key);
      EXPECT_EQ(text->m_Text, GetLabel(want.key, want.file));
      EXPECT_EQ(text->GetParent(), view.background);
      EXPECT_FLOAT_EQ(text->Transform()->m_Position.m_X, want.x);
      EXPECT_FLOAT_EQ(text->Transform()->m_Position.m_Y, want.y);
      EXPECT_FLOAT_EQ(text->Transform()->Rotation(), want.angle);
      EXPECT_FALSE(text->m_IsModal) << "all shown at once";
      // The narrow columns are drawn directly; every other text through its texture.
      EXPECT_EQ(text->m_UseRenderToTexture, row.kind != ELBookcaseNote2);
    }
    EXPECT_EQ(view.flicker != nullptr, row.flicker);
    EXPECT_EQ(view.flickerAnim != nullptr, row.flicker);
    if (std::string(row.decoration).empty()) {
      EXPECT_EQ(view.decoration, nullptr);
    } else {
      ASSERT_NE(view.decoration, nullptr);
      EXPECT_EQ(view.decoration->Name(), row.decoration);
      EXPECT_EQ(view.decoration->GetParent(), view.background);
    }
  }
}

TEST_F(NotesWorld, OpeningEndsTheSparkleExceptOnThePopupBookNotesAndTheRecordStaysElevenBytes) {
  for (const TNoteCase& row : Cases()) {
    SCOPED_TRACE(row.name);
    VignetteHost host(row.kind);
    ASSERT_NE(host.Get(row.name), nullptr);
    TVignetteBaseSaveState& record = Record(row.kind);
    ASSERT_TRUE(record.m_ShowSparkle);
    const bool popupBook = row.kind == ELBPopupNote || row.kind == ELBPopupNote2;
    for (int opening = 0; opening < 2; ++opening) {
      Open(host, row.name);
      ASSERT_TRUE(host.IsOpen(row.name));
      EXPECT_EQ(record.m_ShowSparkle, popupBook);
      EXPECT_FALSE(record.m_Completed) << "a note is never done";
      EXPECT_EQ(RecordBytes(record), HexBytes(popupBook ? kFreshVignetteBase : "00 00 00 00 00 00 00 60 6A 47 00"));
      host.Close(row.name);
      ContentClock::Step(500);
    }
  }
}

TEST_F(NotesWorld, TheLightFlickersOnlyWhileItsNoteIsOpen) {
  for (const TNoteCase& row : Cases()) {
    if (!row.flicker) continue;
    SCOPED_TRACE(row.name);
    VignetteHost host(row.kind);
    auto* note = host.As<TTextNoteVignette<TCircleVignette>>(row.name);
    ASSERT_NE(note, nullptr);
    TAlphaRandomAnim* flicker = note->m_FlickerAnim.get();
    ASSERT_NE(flicker, nullptr);
    EXPECT_EQ(flicker->GetSceneNode(), note->m_Flicker);
    EXPECT_FLOAT_EQ(flicker->m_MinAlpha, 0.8f);
    EXPECT_FLOAT_EQ(flicker->m_MaxAlpha, 0.1f);
    EXPECT_FALSE(flicker->m_UseTimer);
    EXPECT_FALSE(flicker->IsRunning()) << "not before the note is open";
    for (int opening = 0; opening < 2; ++opening) {
      Open(host, row.name);
      EXPECT_TRUE(flicker->IsRunning());
      // Every 100 to 200 ms a new alpha between 0.1 and 0.8.
      std::vector<float> seen;
      for (int i = 0; i < 8; ++i) {
        ContentClock::Step(200);
        seen.push_back(note->m_Flicker->Transform()->Alpha());
      }
      bool changed = false;
      for (float alpha : seen) {
        EXPECT_GE(alpha, 0.1f - 1e-4f);
        EXPECT_LE(alpha, 0.8f + 1e-4f);
        changed = changed || alpha != seen.front();
      }
      EXPECT_TRUE(changed) << "the light flickers";
      host.Close(row.name);
      ContentClock::Step(500);
      EXPECT_FALSE(flicker->IsRunning()) << "closing stops it";
    }
  }
}

// The frame is the picture's: a circle of half its width, or its own rectangle. A release
// with an empty hand just inside keeps the note open; just outside closes it; a held item
// goes back to the toolbar either way and the note stays.
TEST_F(NotesWorld, TheFrameIsTakenFromThePicture) {
  for (const TNoteCase& row : Cases()) {
    SCOPED_TRACE(row.name);
    VignetteHost host(row.kind);
    TVignette* vignette = host.Get(row.name);
    ASSERT_NE(vignette, nullptr);
    auto* circle = dynamic_cast<TTextNoteVignette<TCircleVignette>*>(vignette);
    auto* rectangle = dynamic_cast<TTextNoteVignette<TRectangleVignette>*>(vignette);
    const TNoteView view = circle != nullptr ? ViewOf(circle) : ViewOf(rectangle);
    const float right = row.circle ? row.centreX + view.background->GetCurrentVisualWidth() / 2.0f
                                   : view.background->Transform()->m_Position.m_X + view.background->GetCurrentVisualWidth();
    const int y = static_cast<int>(row.centreY);
    const int inside = static_cast<int>(right) - 4, outside = static_cast<int>(right) + 4;

    Open(host, row.name);
    GiveItem("TOOL_Other", true);
    ContentMouse::Click(outside, y);
    EXPECT_TRUE(host.IsOpen(row.name)) << "an item held outside only goes back";
    EXPECT_EQ(CursorItem(), "");
    GiveItem("TOOL_Other", true);
    ContentMouse::Click(inside, y);
    EXPECT_TRUE(host.IsOpen(row.name));
    EXPECT_EQ(CursorItem(), "") << "an item held inside goes back";
    ContentMouse::Click(inside, y);
    EXPECT_TRUE(host.IsOpen(row.name)) << "an empty hand inside reads on";
    ContentMouse::Click(outside, y);
    EXPECT_FALSE(host.IsOpen(row.name)) << "an empty hand outside closes";
    ContentClock::Step(500);
    Profile().m_InventoryManager->ClearInventory();
  }
}

class NotesWithoutPicturesWorld : public NotesWorld {
 protected:
  NotesWithoutPicturesWorld() : NotesWorld(false) {}
};

TEST_F(NotesWithoutPicturesWorld, ANoteWithoutItsPictureSaysSoAndClosesOnAnyRelease) {
  VignetteHost host(EUndertakerNote);
  ASSERT_NE(host.Get("UndertakerNote"), nullptr);
  EXPECT_TRUE(Logged("UndertakerNote: its background DATA\\ART\\Chapter3\\Undertaker_Close\\Vignettes\\note vignette\\BKG.png could not be read"))
      << Log();
  Open(host, "UndertakerNote");
  ASSERT_TRUE(host.IsOpen("UndertakerNote"));
  ContentMouse::Click(662, 450);
  EXPECT_FALSE(host.IsOpen("UndertakerNote")) << "no circle to read inside";
  ContentClock::Step(500);
}

// The notes with the sample's own pictures, handwriting font and texts.
class SampleNotesWorld : public NotesWorld {
 protected:
  SampleNotesWorld() {
    const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample/";
    for (const char* path : {"data/font/KozGoPro-Heavy.ttf", "data_i18n/EN/font/FontSettings.ini",
                             "data_i18n/LabelFiles.ini", "data_i18n/EN/Library.txt", "data_i18n/EN/CH3Outside.txt",
                             "data_i18n/EN/Underground1.txt"})
      files[path] = ReadWholeFile(sample + path);
  }
  void SetUp() override {
    NotesWorld::SetUp();
    if (HasFatalFailure()) return;
    // The sample's own pictures over the placeholders drawn from the manifest, each found
    // as the engine finds a content name, with the sample as the content root meanwhile.
    const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/sample";
    std::vector<std::pair<std::string, std::string>> found;  // sample file, content path
    SetContentRoot(sample);
    for (const placeholder_art::TArtLine& line : art.Lines()) {
      bool exists = false;
      const std::string from = ResolveContentPath(line.path, &exists);
      if (exists) found.emplace_back(from, line.path);
    }
    SetContentRoot(content_.path());
    for (const auto& [from, path] : found)
      std::filesystem::copy_file(from, placeholder_art::PlaceUnder(content_.path(), path),
                                 std::filesystem::copy_options::overwrite_existing);
    EXPECT_GE(found.size(), 10u) << "the notes' pictures were found in the sample";
    InitializeLocalizationEngine();  // the label files above
  }
  void TearDown() override {
    UnInitializeLocalizationEngine();
    NotesWorld::TearDown();
  }
};

// Each text, as wrapped in the sample's font and placed and turned where its note puts it,
// lies inside the note's frame: the circle a click must stay in, or the page's rectangle. A
// text that runs past the paper's edge is cut off or drawn over the scene.
TEST_F(SampleNotesWorld, EveryTextStaysInsideItsNote) {
  ASSERT_NE(getFont("FrankJournal"), nullptr);
  int checked = 0;
  for (const TNoteCase& row : Cases()) {
    SCOPED_TRACE(row.name);
    VignetteHost host(row.kind);
    TVignette* vignette = host.Get(row.name);
    ASSERT_NE(vignette, nullptr);
    Open(host, row.name);
    ASSERT_TRUE(host.IsOpen(row.name));
    auto* circle = dynamic_cast<TTextNoteVignette<TCircleVignette>*>(vignette);
    auto* rectangle = dynamic_cast<TTextNoteVignette<TRectangleVignette>*>(vignette);
    const TNoteView view = circle != nullptr ? ViewOf(circle) : ViewOf(rectangle);
    // The background's corners as drawn: the frame is taken from them.
    const float width = view.background->GetCurrentVisualWidth(), height = view.background->GetCurrentVisualHeight();
    const TVec3 topLeft = view.background->WorldMatrix().Transform(0, 0, 0);
    const TVec3 bottomRight = view.background->WorldMatrix().Transform(width, height, 0);
    ASSERT_GT(width, 0.0f);
    EXPECT_NEAR((topLeft.m_X + bottomRight.m_X) / 2, row.centreX, 0.5f) << "the note is drawn where its frame is";
    EXPECT_NEAR((topLeft.m_Y + bottomRight.m_Y) / 2, row.centreY, 0.5f);
    for (TTextSceneNode* text : view.texts) {
      SCOPED_TRACE(text->Name());
      ASSERT_GT(text->LineCount(), 0);
      EXPECT_NE(text->m_Text, AnsiToWide(text->Name())) << "the sample's text, not its key";
      const float w = text->GetTextWidth(), h = text->GetTextBlockHeight();
      for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}}) {
        const TVec3 at = text->WorldMatrix().Transform(x, y, 0);
        if (circle != nullptr) {
          EXPECT_LE(std::hypot(at.m_X - circle->center->m_X, at.m_Y - circle->center->m_Y), circle->radius)
              << "the corner (" << x << ", " << y << ") of a text of " << text->LineCount() << " lines at ("
              << at.m_X << ", " << at.m_Y << ") is outside the circle of radius " << circle->radius;
        } else {
          EXPECT_TRUE(at.m_X >= topLeft.m_X && at.m_X <= bottomRight.m_X && at.m_Y >= topLeft.m_Y &&
                      at.m_Y <= bottomRight.m_Y)
              << "the corner (" << x << ", " << y << ") at (" << at.m_X << ", " << at.m_Y << ") is off the page";
        }
      }
      ++checked;
    }
    host.Close(row.name);
  }
  EXPECT_EQ(checked, 10) << "every text of the eleven notes";
}

// Every note's text is in the sample's label file its row names: a missing one would show
// the key itself on the paper.
TEST(NoteTexts, EveryNoteFindsItsTextInTheSample) {
  SampleLabels labels;
  for (const TNoteCase& row : Cases())
    for (const TNoteText& text : row.texts)
      EXPECT_TRUE(labels.HasText(text.key, text.file)) << row.name << ": " << text.key << " in " << text.file;
}

}  // namespace
}  // namespace content_test
