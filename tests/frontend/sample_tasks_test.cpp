// The sample's task list as a player meets it: every step that the list can make the
// current one (its first open task's first open step) has the smart guide's picture for
// it and, in every offered language, its task's texts and its hints on the board; and
// every hint points at a thing that the screen it belongs to shows. Only the files are
// read: no program runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/image_file.h"
#include "services/tasks.h"
#include "test_support.h"
#include "frontend/offered_languages.h"

namespace sample_tasks_test {
namespace {

const std::string kSample = std::string(ENGINE_SOURCE_DIR) + "/sample";

// What each hint of the sample points at: the screen set it belongs to, and the items of
// its first room that it names, each with the word that names it (or the place where it
// lies) in each language's text and, when the text says so, the part of the screen where
// it lies. A hint whose item has gone, hides for good or cannot be clicked, or whose text
// no longer says the word, fails; so does a hint with no row here.
struct NamedThing {
  const char* item;    // the item's key in the screen set
  const char* region;  // "left", "right", "lower left" or "" (the text names no place)
  std::map<std::string, std::string> words;  // language code -> a word of the hint's text (UTF-8)
};

struct HintRow {
  const char* hint;       // the hint's label
  const char* screenSet;  // the screen set the task belongs to
  std::vector<NamedThing> things;
};

const std::vector<HintRow>& HintTable() {
  static const std::vector<HintRow> rows = {
      {"HINT_QUILL_1", "data\\Study.level", {{"Quill", "", {{"EN", "write"}, {"FR", "écrire"}}}}},
      {"HINT_QUILL_2", "data\\Study.level", {{"Quill", "lower left", {{"EN", "lower left"}, {"FR", "en bas à gauche"}}}}},
      // The lamp hides until the bell brings it.
      {"HINT_LAMP_1",
       "data\\Study.level",
       {{"Switch", "right", {{"EN", "bell"}, {"FR", "cloche"}}}, {"Lamp", "", {{"EN", "lamp"}, {"FR", "lampe"}}}}},
      {"HINT_STUDY_DONE",
       "data\\Study.level",
       {{"DoorToAlcove", "right", {{"EN", "door on the right"}, {"FR", "porte de droite"}}}}},
  };
  return rows;
}

// A step the list can make the current one, by the smart guide's name for it.
struct ReachedStep {
  std::string guide;  // task label "-" step label
  std::string task, easyTask;
  std::vector<std::string> hints;
};

// Walks the list as the developer keys' "complete the current step" would, from a new
// player's list to its end: every step becomes the current one in its turn. Scripts may
// complete steps out of order, but only ever steps that this walk reaches too.
std::vector<ReachedStep> ReachedSteps() {
  TTaskList list(false);
  list.DecodeXML("data\\Tasks.xml");
  std::vector<ReachedStep> reached;
  for (int guard = 0; guard < 1000; ++guard) {
    TTask* task = list.GetFirstActiveTask();
    if (task == nullptr) break;
    TTaskStep* step = task->GetFirstUnfinishedTask();
    if (step == nullptr) {  // a task without steps: the board shows it, the guide has nothing
      list.CompleteFirstActiveTask();
      continue;
    }
    reached.push_back({task->m_TaskLabel + "-" + step->m_StepLabel, task->m_TaskLabel, task->m_EasyTaskLabel, step->m_Hints});
    list.CompleteFirstActiveTaskStep();
  }
  return reached;
}

// A language's board texts: Hints.txt's keys (upper case) and texts, as UTF-8.
std::map<std::string, std::string> BoardTexts(const std::string& code) {
  std::vector<std::u16string> lines;
  EXPECT_TRUE(ReadWideTextLines(kSample + "/data_i18n/" + code + "/Hints.txt", lines)) << code;
  std::map<std::string, std::string> texts;
  for (const TLabelLine& line : ParseLabelLines(lines)) texts.emplace(line.Key, WideToUtf8(line.Text));
  return texts;
}

std::vector<std::string> OfferedLanguages() { return OfferedLanguageCodes(); }

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// ASCII letters lowered and the board's line breaks ("§") made spaces, so a word split
// over two lines is still found.
std::string Plain(std::string text) {
  for (size_t at; (at = text.find("§")) != std::string::npos;) text.replace(at, std::string("§").size(), " ");
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class SampleTasks : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(kSample); }
  void TearDown() override {
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    SetContentRoot("");
  }
};

TEST_F(SampleTasks, EveryReachableStepHasItsGuidePictureAndItsBoardTextsInEveryLanguage) {
  const std::vector<ReachedStep> steps = ReachedSteps();
  ASSERT_GE(steps.size(), 3u) << "the study's two steps and the board's sign that it is done";
  const std::vector<std::string> languages = OfferedLanguages();
  ASSERT_GE(languages.size(), 2u);
  for (const ReachedStep& step : steps) {
    SCOPED_TRACE(step.guide);
    // The smart guide's picture, as the guide names it.
    const std::string picture = "DATA\\ART\\SmartGuide\\" + step.guide + ".png";
    EXPECT_TRUE(ContentFileExists(picture)) << "no guide picture " << picture;
    EXPECT_FALSE(step.hints.empty()) << "the board would answer NO_HINT";
    for (const std::string& code : languages) {
      const std::map<std::string, std::string> texts = BoardTexts(code);
      for (const std::string& key : std::vector<std::string>{step.task, step.easyTask}) {
        const auto found = texts.find(Upper(key));
        EXPECT_TRUE(found != texts.end() && !found->second.empty()) << code << ": no board text for " << key;
      }
      for (const std::string& hint : step.hints) {
        const auto found = texts.find(hint);
        EXPECT_TRUE(found != texts.end() && !found->second.empty()) << code << ": no text for the hint " << hint;
      }
    }
  }
}

// The board reads its texts from Hints.txt before labels.txt, so a copy of a board text in
// labels.txt is never shown: it only goes stale beside the one the board shows (an old hint
// that sends the player to another place).
TEST_F(SampleTasks, TheBoardsTextsAreKeptInTheBoardsOwnFileOnly) {
  for (const std::string& code : OfferedLanguages()) {
    SCOPED_TRACE(code);
    const std::map<std::string, std::string> board = BoardTexts(code);
    ASSERT_FALSE(board.empty());
    std::vector<std::u16string> lines;
    ASSERT_TRUE(ReadWideTextLines(kSample + "/data_i18n/" + code + "/labels.txt", lines));
    for (const TLabelLine& line : ParseLabelLines(lines))
      EXPECT_EQ(board.count(line.Key), 0u) << line.Key << " is in labels.txt too: \"" << WideToUtf8(line.Text) << "\"";
  }
}

// A picture file's pixels as RGBA, rows from the top (empty when it cannot be read).
struct Rgba {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // r | g << 8 | b << 16 | a << 24
  explicit Rgba(const std::string& name) {
    SDL_Surface* surface = LoadImageFile(ResolveContentPath(name), name);
    if (surface == nullptr) return;
    width = surface->w, height = surface->h;
    for (int y = 0; y < height; ++y) {
      const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
      for (int x = 0; x < width; ++x) {
        uint32_t raw = 0;
        for (int i = 0; i < surface->format->BytesPerPixel; ++i)
          raw |= static_cast<uint32_t>(row[x * surface->format->BytesPerPixel + i]) << (8 * i);
        uint8_t r, g, b, a;
        SDL_GetRGBA(raw, surface->format, &r, &g, &b, &a);
        pixels.push_back(r | g << 8 | b << 16 | static_cast<uint32_t>(a) << 24);
      }
    }
    SDL_FreeSurface(surface);
  }
  uint32_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y) * width + x];
  }
};

// What the player sees of a step's guide: the guide lays its picture under the frame with
// the picture's corner 40 right of and 36 below the frame's, so the picture must fill the
// frame's whole opening (a hole shows the dimmed game through the frame), and a picture of
// one plain colour (the placeholder the picture once was) tells the player nothing. Each
// step has a picture of its own.
TEST_F(SampleTasks, EveryGuidePictureFillsTheFrameAndShowsMoreThanOneColour) {
  const Rgba frame("DATA\\ART\\UI\\SmartGuide\\Frame.png");
  ASSERT_GT(frame.width, 0) << "the guide's frame";
  std::vector<std::pair<std::string, Rgba>> seen;
  for (const ReachedStep& step : ReachedSteps()) {
    SCOPED_TRACE(step.guide);
    Rgba picture("DATA\\ART\\SmartGuide\\" + step.guide + ".png");
    if (picture.width == 0) {
      ADD_FAILURE() << "no picture (the test above names it)";
      continue;
    }
    int opening = 0, holes = 0;
    std::map<uint32_t, int> colours;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        if (frame.At(x, y) >> 24 >= 128) continue;  // the frame covers the picture here
        ++opening;
        const uint32_t pixel = picture.At(x - 40, y - 36);
        if (pixel >> 24 < 250) ++holes;
        ++colours[pixel];
      }
    ASSERT_GT(opening, 0) << "the frame has an opening";
    EXPECT_EQ(holes, 0) << "of the frame's " << opening << " open pixels, " << holes << " show no picture ("
                        << picture.width << " x " << picture.height << ")";
    int most = 0;
    for (const auto& [colour, count] : colours) most = std::max(most, count);
    EXPECT_LT(most * 2, opening) << "one colour fills " << most << " of the " << opening << " pixels: a plain placeholder";
    for (const auto& [other, earlier] : seen)
      EXPECT_TRUE(earlier.pixels != picture.pixels) << "the same picture as " << other;
    seen.emplace_back(step.guide, std::move(picture));
  }
}

const TItemCoreStuff* FindItem(const std::string& key) {
  for (const TItemCoreStuff& item : CurrentScreenSet.item)
    if (item.key.key == key) return &item;
  return nullptr;
}

bool InRegion(const TItemCoreStuff& item, const std::string& region) {
  if (region.empty()) return true;
  if (region == "left") return item.X < 0.5f;
  if (region == "right") return item.X > 0.5f;
  if (region == "lower left") return item.X < 0.5f && item.Y > 0.5f;
  ADD_FAILURE() << "the table names an unknown region " << region;
  return false;
}

TEST_F(SampleTasks, EveryHintNamesAThingThatItsScreenShows) {
  std::set<std::string> hints;
  for (const ReachedStep& step : ReachedSteps()) hints.insert(step.hints.begin(), step.hints.end());
  ASSERT_FALSE(hints.empty());
  std::set<std::string> rows;
  for (const HintRow& row : HintTable()) {
    rows.insert(row.hint);
    EXPECT_TRUE(hints.count(row.hint)) << row.hint << " is no hint of a step the list reaches: a stale row";
  }
  for (const std::string& hint : hints) EXPECT_TRUE(rows.count(hint)) << hint << " has no row in the table";

  const std::vector<std::string> languages = OfferedLanguages();
  std::map<std::string, std::map<std::string, std::string>> texts;  // language -> key -> text
  for (const std::string& code : languages) texts[code] = BoardTexts(code);
  for (const HintRow& row : HintTable()) {
    SCOPED_TRACE(row.hint);
    ASSERT_FALSE(row.things.empty());
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    ASSERT_TRUE(LoadScreenSetFromFile(row.screenSet)) << row.screenSet;
    for (const NamedThing& thing : row.things) {
      SCOPED_TRACE(thing.item);
      const TItemCoreStuff* item = FindItem(thing.item);
      if (item == nullptr) {
        ADD_FAILURE() << row.screenSet << " has no item " << thing.item;
        continue;
      }
      EXPECT_EQ(item->location.id, 0) << "the item lies in the room the screen set opens on";
      EXPECT_TRUE(item->handleEvent[EVT_ONPHOTO]) << "a click on it does nothing";
      // Shown from the start, or brought by a click on another thing the hint names.
      bool shown = item->visible;
      for (const NamedThing& other : row.things) {
        const TItemCoreStuff* bringer = FindItem(other.item);
        if (shown || bringer == nullptr || bringer == item || !bringer->visible) continue;
        const std::string script(bringer->source.script.begin(), bringer->source.script.end());
        shown = script.find("SetItemVisible('" + std::string(thing.item) + "', true)") != std::string::npos;
      }
      EXPECT_TRUE(shown) << "it stays hidden: neither shown at the start nor brought by another thing the hint names";
      EXPECT_TRUE(InRegion(*item, thing.region))
          << "it lies at (" << item->X << ", " << item->Y << "), not in the " << thing.region << " of the screen";
      for (const std::string& code : languages) {
        const auto word = thing.words.find(code);
        if (word == thing.words.end()) {
          ADD_FAILURE() << "the table has no word for " << code;
          continue;
        }
        const auto text = texts[code].find(row.hint);
        if (text == texts[code].end()) continue;  // the test above reports it
        EXPECT_NE(Plain(text->second).find(Plain(word->second)), std::string::npos)
            << code << ": \"" << text->second << "\" does not say \"" << word->second << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace sample_tasks_test
