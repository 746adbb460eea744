// The sample's data for the menus: the title's and the extras pages' emitters load from its
// particle files, the menu fonts and title labels are there, and every puzzle it hosts has its help.
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "../tools/candle_sketch.h"
#include "../tools/dye_powders.h"
#include "../tools/placeholder_art.h"
#include "../tools/second_beacon_legend.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/screen_set.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/image_file.h"
#include "scene/particles/particle_emitter.h"
#include "scene/particles/particle_engine.h"
#include "test_support.h"
#include "frontend/offered_languages.h"
#include "vignettes/vignette_factory.h"
#include "vignettes/vignette_manager.h"

namespace sample_menus_test {
namespace {

const std::string kSampleData = std::string(ENGINE_SOURCE_DIR) + "/sample";

TEST(SampleMenus, TheMenusEmittersLoadFromTheParticleFiles) {
  SetContentRoot(kSampleData);
  {
    TParticleEngine engine(true);
    for (const char* name :
         {"Fog_teal", "Title_motes", "Beacon_Birdsflock2", "Sound_motes", "Upsell_motes", "Achievement_motes"}) {
      SCOPED_TRACE(name);
      TParticleEmitter* emitter = engine.GetBaseEmitter(name);
      ASSERT_NE(emitter, nullptr);
      // A live clone can be made from each, as the menus do.
      EXPECT_NE(engine.AddEmitter(std::string("Live ") + name, name, true, false), nullptr);
    }
    EXPECT_NE(engine.GetBaseEmitter("LampSparks"), nullptr) << "the earlier files still load";
  }
  SetContentRoot("");
}

TEST(SampleMenus, TheMenuFontsAreDefined) {
  SetContentRoot(kSampleData);
  {
    const TIniFile fonts("data_i18n\\EN\\font\\FontSettings.ini");
    for (const char* font : {"Default", "MainMenuOption", "MainMenuPlay", "Profile", "TITLE_Subtitle",
                             "UI_MainMenuCopyRight", "UI_MenuItem", "UI_MenuHeading", "UI_MenuText"})
      EXPECT_TRUE(fonts.SectionExists(font)) << font;
  }
  SetContentRoot("");
}

TEST(SampleMenus, TheSecondLanguageHasEveryLocalisedFileOfTheFirst) {
  SetContentRoot(kSampleData);
  {
    const TIniFile list("data_i18n\\Languages.ini");
    EXPECT_EQ(list.ReadString("Language 0", "Language", ""), "EN");
    EXPECT_EQ(list.ReadString("Language 1", "Language", ""), "FR");
  }
  const std::filesystem::path english = kSampleData + "/data_i18n/EN";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(english)) {
    if (!entry.is_regular_file()) continue;
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), english);
    EXPECT_TRUE(std::filesystem::exists(kSampleData + "/data_i18n/FR/" + relative.string())) << relative;
    ++files;
  }
  EXPECT_GT(files, 10);
  // Each language's flag on the title and on the language screen, and the guide of the
  // sample's first step.
  for (const char* picture : {"data/Art/UI/Languages/EN.png", "data/Art/UI/Languages/FR.png",
                              "data/Art/UI/Languages/ENFlag.png", "data/Art/UI/Languages/FRFlag.png",
                              "data/Art/SmartGuide/TASK_STUDY-STEP_FINDQUILL.png"})
    EXPECT_TRUE(std::filesystem::exists(kSampleData + "/" + picture)) << picture;
  SetContentRoot("");
}


// The languages that the language page offers, in its order.
std::vector<std::string> OfferedLanguages() { return OfferedLanguageCodes(); }

// A language's labels as the engine reads them, per label file: upper-cased key to text.
std::map<std::string, std::map<std::string, std::u16string>> LabelsOf(const std::string& language) {
  std::map<std::string, std::map<std::string, std::u16string>> files;
  const TIniFile list("data_i18n\\LabelFiles.ini");
  for (int i = 0; list.SectionExists("Label File " + std::to_string(i)); ++i) {
    const std::string name = list.ReadString("Label File " + std::to_string(i), "FilePath", "");
    std::vector<std::u16string> lines;
    EXPECT_TRUE(ReadWideTextLines(kSampleData + "/data_i18n/" + language + "/" + name, lines)) << language << "/" << name;
    auto& labels = files[name];
    for (TLabelLine& line : ParseLabelLines(lines)) labels.emplace(line.Key, line.Text);
  }
  return files;
}

// The sections of a language's font settings.
std::set<std::string> FontSections(const std::string& language) {
  std::istringstream text(ReadWholeFile(kSampleData + "/data_i18n/" + language + "/font/FontSettings.ini"));
  std::set<std::string> sections;
  for (std::string line; std::getline(text, line);)
    if (line.size() > 2 && line[0] == '[') sections.insert(line.substr(1, line.find(']') - 1));
  return sections;
}

// Every language the language page offers has a text for every label key that English
// has, in the same label file, and no key that English lacks; none of its texts is empty
// or a stand-in made of the language code and the key ("FR:KEY"), which a player would
// read as a raw key. Its fonts are English's too, so no text falls back to another font.
TEST(SampleMenus, EveryOfferedLanguageHasEveryEnglishLabelKeyAndFont) {
  SetContentRoot(kSampleData);
  const std::vector<std::string> languages = OfferedLanguages();
  ASSERT_GE(languages.size(), 2u) << "the language list was read";
  const auto english = LabelsOf("EN");
  ASSERT_GT(english.at("labels.txt").size(), 500u) << "English's labels were read";
  const std::set<std::string> englishFonts = FontSections("EN");
  ASSERT_GT(englishFonts.size(), 20u);
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    const auto labels = LabelsOf(language);
    for (const auto& [file, keys] : english) {
      SCOPED_TRACE(file);
      const auto& theirs = labels.at(file);
      for (const auto& [key, text] : keys) {
        const auto found = theirs.find(key);
        if (found == theirs.end()) {
          ADD_FAILURE() << key << " is missing";
          continue;
        }
        std::string upper;  // the text upper-cased, its non-ASCII letters as '?'
        for (char16_t c : found->second)
          upper += c < 128 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '?';
        EXPECT_FALSE(upper.empty()) << key << " is empty";
        EXPECT_NE(upper, language + ":" + key) << key << " is a stand-in";
      }
      for (const auto& [key, text] : theirs) EXPECT_TRUE(keys.count(key)) << key << " is not an English key";
    }
    for (const std::string& font : englishFonts)
      EXPECT_TRUE(FontSections(language).count(font)) << "font " << font << " is missing";
  }
  SetContentRoot("");
}

// The puzzles whose help button can come up: the close-up classes that switch their skip
// gauge on during play (SetSkipActive(true)) and the level classes that make a gauge of
// their own, with the dialog id each level hands its gauge. A close-up's dialog id is its
// kind's name, taken from the factory here. Kept by hand from the sources: a new puzzle
// class joins this list.
const char* const kPuzzleCloseUpClasses[] = {
    "TPedestalPanicVignette", "TComboLockVignette",   "TFirstBeaconVignette",   "TMusicStaffVignette",
    "TLDGriffinBookVignette", "TLDDragonBookVignette", "TLLibrarianEyeVignette", "TLLibrarianDeskVignette",
    "TFrogVignette",          "TWCSundialVignette",    "TCelloPuzzleVignette",   "TWindowPuzzleVignette",
    "TLBScrollsVignette"};
const std::pair<const char*, const char*> kPuzzleLevels[] = {
    {"TGraveyardLevel", "HexDoor"},           {"TCellDoorLevel", "CellDoor"},
    {"TToadPosterLevel", "ColorTubers"},      {"TSecondBeaconVignette", "SecondBeacon"},
    {"TWCSunMoonDoorLevel", "SunMoonDoor"}};

// The help dialog ids of the puzzles that the sample hosts: a close-up counts when a script
// of one of the sample's screen sets launches it, a level when the world definition lists
// a screen set of its file.
std::set<std::string> HostedPuzzleHelpIDs() {
  std::set<std::string> launched;
  for (const auto& entry : std::filesystem::directory_iterator(kSampleData + "/data")) {
    if (entry.path().extension() != ".level") continue;
    const std::string bytes = ReadWholeFile(entry.path().string());
    const std::string call = "LaunchVignette('";
    for (size_t at = bytes.find(call); at != std::string::npos; at = bytes.find(call, at + 1)) {
      const size_t start = at + call.size();
      launched.insert(bytes.substr(start, bytes.find('\'', start) - start));
    }
  }
  std::set<std::string> ids;
  for (const char* className : kPuzzleCloseUpClasses) {
    int32_t kind = -1;
    for (int32_t k = 0; k < kNumVignetteTypes && kind < 0; ++k) {
      const char* name = VignetteFactoryRow(k).className;
      if (name != nullptr && std::string(name) == className) kind = k;
    }
    EXPECT_GE(kind, 0) << className << " is not a close-up class of the factory";
    const std::string id = TVignetteManager::ConvertVignetteTypeToString(kind);
    if (kind >= 0 && launched.count(id)) ids.insert(id);
  }
  std::set<std::string> files;  // the file-name part of every screen set's file
  const TIniFile world("data\\WorldDefinition.ini");
  for (int i = 0; world.SectionExists("ScreenSet " + std::to_string(i)); ++i) {
    const std::string file = world.ReadString("ScreenSet " + std::to_string(i), "file", "");
    files.insert(file.substr(file.find_last_of('\\') + 1));
  }
  for (const auto& [className, id] : kPuzzleLevels) {
    bool known = false;
    for (const TLevelFactoryRow& row : LevelFactoryTable) {
      if (row.ClassName == nullptr || std::string(row.ClassName) != className) continue;
      known = true;
      if (files.count(row.File)) ids.insert(id);
    }
    EXPECT_TRUE(known) << className << " is not a level class of the factory";
  }
  return ids;
}

// Every puzzle that the sample hosts has its help text, and the layout that places it, in
// every language the language page offers: a missing one would show the raw label key.
TEST(SampleMenus, EveryHostedPuzzleHasItsHelpTextInEveryLanguage) {
  SetContentRoot(kSampleData);
  const std::set<std::string> ids = HostedPuzzleHelpIDs();
  EXPECT_TRUE(ids.count("Frogs") && ids.count("HexDoor") && ids.count("SunMoonDoor")) << "the hosts were found";
  EXPECT_GE(ids.size(), 15u);
  for (const std::string& language : OfferedLanguages()) {
    SCOPED_TRACE(language);
    const auto labels = LabelsOf(language).at("labels.txt");
    for (const std::string& id : ids) {
      std::string key = "PUZZLE_DIALOG_" + id;
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (const std::string& wanted : {key, key + "_INFO"}) {
        const auto found = labels.find(wanted);
        if (found == labels.end()) {
          ADD_FAILURE() << wanted << " is missing";
          continue;
        }
        EXPECT_GT(found->second.size(), 10u) << wanted << " has no real text";
        EXPECT_NE(found->second, std::u16string(wanted.begin(), wanted.end())) << wanted;
      }
    }
  }
  SetContentRoot("");
}

// Where the sample shows what solves each puzzle it hosts, so that a player can solve it
// from what the screen shows: its help text (what the help button shows), another text
// of the sample (a tip that an item of the scene shows), or a picture of a placeholder
// manifest (the dial's numbers). `wanted` is what the text or the picture must hold:
// for a text, numbers that must stand in it in this order in every language; for a
// picture, how many numbers its dial carries. A legend is the second beacon's map of its
// reservoirs in its background picture (as stored in the sample), read pixel by pixel
// against the level's own table of targets; a sketch is the librarian desk's candle
// solution sheet, read the same way against the desk's own solution.
enum class ClueKind { Label, Picture, Legend, Sketch };
struct PuzzleClue {
  const char* puzzle;  // the help dialog id
  ClueKind kind;
  const char* where;  // the label key or the manifest path
  const char* what;   // what the player reads there
  std::vector<int> wanted = {};
};
const PuzzleClue kPuzzleClues[] = {
    {"ComboLock", ClueKind::Label, "PUZZLE_DIALOG_ComboLock", "the combination", {5, 10, 3, 6}},
    {"ComboLock", ClueKind::Picture, "data/ART/Chapter1/Shipwreck_Scene_Set/Vignette/ComboLock/BKG.png",
     "the dial's sixteen numbers round it", {16}},
    {"PedestalPanic", ClueKind::Label, "PUZZLE_DIALOG_PedestalPanic", "the step each pedestal ends on"},
    {"HexDoor", ClueKind::Label, "PUZZLE_DIALOG_HexDoor", "where each ringed stone goes"},
    {"LBScrolls", ClueKind::Label, "PUZZLE_DIALOG_LBScrolls", "the three words to spell"},
    {"CellDoor", ClueKind::Label, "PUZZLE_DIALOG_CellDoor", "the switch, then the full gauge"},
    {"ColorTubers", ClueKind::Label, "PUZZLE_DIALOG_ColorTubers", "the tube of each light that comes on"},
    {"SunMoonDoor", ClueKind::Label, "TIP_Gardener_Constellation", "the three constellations the arrows point at"},
    {"LDGriffinBook", ClueKind::Label, "PUZZLE_DIALOG_LDGriffinBook", "the lightning shows the glyphs"},
    {"LDGriffinBook", ClueKind::Label, "TIP_CH2_LIBRARYBOOK_RIGHT_HINTBAR", "the symbols the lightning shows"},
    {"LDDragonBook", ClueKind::Label, "PUZZLE_DIALOG_LDDragonBook", "the griffin book's glyphs, turned"},
    {"FirstBeacon", ClueKind::Label, "PUZZLE_DIALOG_FirstBeacon", "a letter lights when its pieces are right"},
    {"MusicStaff", ClueKind::Label, "PUZZLE_DIALOG_MusicStaff", "red, orange, green as each note comes close"},
    {"Frogs", ClueKind::Label, "PUZZLE_DIALOG_Frogs", "the frogs' rules"},
    {"WCSundial", ClueKind::Label, "PUZZLE_DIALOG_WCSundial", "each ring upright"},
    {"CelloPuzzle", ClueKind::Label, "PUZZLE_DIALOG_CelloPuzzle", "the picture made whole"},
    {"StainedGlassWindow", ClueKind::Label, "PUZZLE_DIALOG_StainedGlassWindow", "each piece where its shape fits"},
    {"LLibrarianDesk", ClueKind::Label, "PUZZLE_DIALOG_LLibrarianDesk",
     "the middle diamond's candles burn, the others are dark", {12, 16}},
    {"LLibrarianDesk", ClueKind::Sketch, candle_sketch::kPicture, "which candles burn, drawn on the solution sheet"},
    {"SecondBeacon", ClueKind::Label, "Ch3_beacon2top_legend", "the legend shows each reservoir's colour"},
    {"SecondBeacon", ClueKind::Legend, second_beacon_legend::kBackground, "each reservoir's target colour on the legend"},
    // The eye's three symbols are drawn anew for each player: the plaque of its screen set
    // shows them (SampleEyeWorld in the close-ups' tests plays the eye open from it); these
    // texts lead the player there.
    {"LLibrarianEye", ClueKind::Label, "PUZZLE_DIALOG_LLibrarianEye", "light the plaque's three symbols"},
    {"LLibrarianEye", ClueKind::Label, "LIBRARY_EyePlaque", "the plaque's symbols are the eye's answer"},
};

// A stored picture of the sample, read as the engine reads it: RGBA, rows from the top.
struct StoredPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  explicit StoredPicture(const std::string& name) {
    SDL_Surface* surface = LoadImageFile(ResolveContentPath(name), name);
    if (surface == nullptr) return;
    width = surface->w, height = surface->h;
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch + x * bytes;
        uint32_t raw = 0;
        for (int i = 0; i < bytes; ++i) raw |= static_cast<uint32_t>(p[i]) << (8 * i);
        uint8_t r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(raw, surface->format, &r, &g, &b, &a);
        rgba.insert(rgba.end(), {r, g, b, a});
      }
    SDL_FreeSurface(surface);
  }
  // The pixel's channel c (0 red .. 3 alpha); 0 outside the picture.
  int At(int x, int y, int c) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
  }
  std::string Show(int x, int y) const {
    return "(" + std::to_string(At(x, y, 0)) + ", " + std::to_string(At(x, y, 1)) + ", " + std::to_string(At(x, y, 2)) + ")";
  }
};

// The librarian desk's solution sheet, read from the stored picture: at every stop of the
// desk a candle, with its flame where the desk's solution wants it lit and a cold stub
// where it wants it dark.
void ExpectSketchShowsSolution(const std::string& name) {
  namespace sketch = candle_sketch;
  const StoredPicture picture(name);
  ASSERT_EQ(picture.width, sketch::kWidth) << name;
  ASSERT_EQ(picture.height, sketch::kHeight) << name;
  const auto is = [&](int x, int y, const sketch::TRgb& c) {
    return picture.At(x, y, 0) == c.r && picture.At(x, y, 1) == c.g && picture.At(x, y, 2) == c.b;
  };
  int lit = 0, dark = 0;
  for (const auto& [spots, count, burns] : {std::tuple{&kDeskMustBeLit[0], kDeskLitCount, true},
                                            std::tuple{&kDeskMustBeOut[0], kDeskDarkCount, false}})
    for (int i = 0; i < count; ++i) {
      const int x = sketch::SheetX(spots[i].x), y = sketch::SheetY(spots[i].y);
      SCOPED_TRACE("the candle at (" + std::to_string(int(spots[i].x)) + ", " + std::to_string(int(spots[i].y)) +
                   ") of the desk, (" + std::to_string(x) + ", " + std::to_string(y) + ") of the sheet");
      EXPECT_TRUE(is(x, y + sketch::kWaxDrop, burns ? sketch::kLitWax : sketch::kDarkWax))
          << "its stub " << picture.Show(x, y + sketch::kWaxDrop);
      const bool flame = is(x, y - sketch::kFlameRise, sketch::kFlame);
      EXPECT_EQ(flame, burns) << "its flame " << picture.Show(x, y - sketch::kFlameRise);
      (burns ? lit : dark) += flame == burns;
    }
  EXPECT_EQ(lit, kDeskLitCount) << "candles drawn burning";
  EXPECT_EQ(dark, kDeskDarkCount) << "candles drawn dark";
}

// The second beacon's legend, read from the stored picture: every reservoir's mark shows
// the colour the engine tints a reservoir holding its target, or a light ring round the
// plate's colour for one that must stay empty. Where a later mark covers a mark's centre
// (as the later reservoir covers the earlier on the screen) that later mark's look is
// wanted there; none may be covered, since the player could not read that reservoir's
// target.
void ExpectLegendShowsTargets(const std::string& picture) {
  namespace legend = second_beacon_legend;
  SDL_Surface* surface = LoadImageFile(ResolveContentPath(picture), picture);
  ASSERT_NE(surface, nullptr) << picture;
  const auto at = [&](int x, int y) {
    const int bytes = surface->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch + x * bytes;
    uint32_t raw = 0;
    for (int i = 0; i < bytes; ++i) raw |= static_cast<uint32_t>(p[i]) << (8 * i);
    uint8_t r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(raw, surface->format, &r, &g, &b, &a);
    return legend::TRgb{r, g, b};
  };
  EXPECT_EQ(surface->w, 1024);
  EXPECT_EQ(surface->h, 768);
  const auto show = [](const legend::TRgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
  };
  const int count = TSecondBeaconSaveState::kReservoirCount;
  int covered = 0, empty = 0;
  std::set<std::string> colours;
  for (int index = 0; index < count && surface->w >= 1024 && surface->h >= 768; ++index) {
    int x = 0, y = 0;
    legend::MarkCentre(index, x, y);
    EXPECT_TRUE(x > kSecondBeaconLegend.left && x < kSecondBeaconLegend.right && y > kSecondBeaconLegend.top &&
                y < kSecondBeaconLegend.bottom)
        << "reservoir " << index + 1 << "'s mark lies outside the legend's box";
    // The last mark drawn over this centre: a mark to stay empty draws its ring only.
    int shown = index;
    bool shownRing = false;
    for (int later = index + 1; later < count; ++later) {
      bool ring = false;
      if (legend::MarkCovers(later, x, y, &ring) && (ring || kSecondBeaconReservoirs[later].target != TColorType::EEmpty))
        shown = later, shownRing = ring;
    }
    covered += shown != index;
    legend::TRgb wanted{};
    if (!legend::TargetColour(kSecondBeaconReservoirs[shown].target, wanted)) {
      wanted = shownRing ? legend::kEmptyRing : legend::kPlate;
      if (shown == index) {
        ++empty;
        // Its ring, on a side of the centre no later mark covers.
        bool ringShows = false;
        for (int dx : {-legend::kRadiusX, legend::kRadiusX}) {
          bool hidden = false;
          for (int later = index + 1; later < count; ++later) hidden = hidden || legend::MarkCovers(later, x + dx, y);
          ringShows = ringShows || (!hidden && at(x + dx, y) == legend::kEmptyRing);
        }
        EXPECT_TRUE(ringShows) << "reservoir " << index + 1 << " (to stay empty) has no ring on the legend";
      }
    }
    colours.insert(show(wanted));
    EXPECT_EQ(show(at(x, y)), show(wanted)) << "reservoir " << index + 1 << " at (" << x << ", " << y << ")";
  }
  // The board: every gate a dark ring round its hit circle's middle, and every reservoir's
  // outline, where no gate's ring lies over it, so the player sees what to click and where
  // an empty reservoir is.
  for (int gate = 0; gate < kSecondBeaconGateCount && surface->w >= 1024 && surface->h >= 768; ++gate) {
    const TGatePlan& plan = kSecondBeaconGates[gate];
    const float r = (legend::kGateInner + legend::kGateOuter) / 2.0f;
    for (int k = 0; k < 8; ++k) {
      const float angle = static_cast<float>(k) * std::numbers::pi_v<float> / 4.0f;
      const int x = static_cast<int>(std::floor(plan.x + r * std::cos(angle)));
      const int y = static_cast<int>(std::floor(plan.y + r * std::sin(angle)));
      EXPECT_EQ(show(at(x, y)), show(legend::kGate)) << "gate " << gate << " at (" << x << ", " << y << ")";
    }
  }
  int drains = 0;
  for (int index = 0; index < count && surface->w >= 1024 && surface->h >= 768; ++index) {
    if (legend::IsDrain(index)) {
      // A drain is a grate: its dark hole and light bars, nothing like an outline.
      ++drains;
      for (const auto& [x, y] : {std::pair{3, 3}, {6, 8}, {36, 28}, {20, 16}}) {
        const int sx = legend::PieceLeft(index) + x, sy = legend::PieceTop(index) + y;
        EXPECT_EQ(show(at(sx, sy)), show(legend::DrainAt(x, y))) << "drain " << index + 1 << " at (" << sx << ", " << sy << ")";
      }
      continue;
    }
    // The middle of the outline's top edge.
    const int x = legend::PieceLeft(index) + legend::PartOf(index).width / 2;
    const int y = legend::PieceTop(index);
    bool underGate = false;
    for (int gate = 0; gate < kSecondBeaconGateCount; ++gate) underGate = underGate || legend::GateCovers(gate, x, y);
    if (!underGate) {
      EXPECT_EQ(show(at(x, y)), show(legend::kOutline)) << "reservoir " << index + 1 << "'s outline";
    }
  }
  SDL_FreeSurface(surface);
  // The map keeps the board's proportions: the marks spread across and down as the
  // reservoirs' pictures do on the screen (a map squeezed one way reads as another shape).
  float markX0 = 1e9f, markX1 = -1e9f, markY0 = 1e9f, markY1 = -1e9f;
  float boardX0 = 1e9f, boardX1 = -1e9f, boardY0 = 1e9f, boardY1 = -1e9f;
  for (int index = 0; index < count; ++index) {
    int x = 0, y = 0;
    legend::MarkCentre(index, x, y);
    markX0 = std::min(markX0, float(x)), markX1 = std::max(markX1, float(x));
    markY0 = std::min(markY0, float(y)), markY1 = std::max(markY1, float(y));
    const TReservoirPlan& plan = kSecondBeaconReservoirs[index];
    const float bx = plan.x + legend::kPieceWidth / 2.0f, by = plan.y + legend::kPieceHeight / 2.0f;
    boardX0 = std::min(boardX0, bx), boardX1 = std::max(boardX1, bx);
    boardY0 = std::min(boardY0, by), boardY1 = std::max(boardY1, by);
  }
  const float mapShape = (markX1 - markX0) / (markY1 - markY0), boardShape = (boardX1 - boardX0) / (boardY1 - boardY0);
  EXPECT_NEAR(mapShape / boardShape, 1.0f, 0.05f)
      << "the legend's map is " << markX1 - markX0 << " x " << markY1 - markY0 << ", the board "
      << boardX1 - boardX0 << " x " << boardY1 - boardY0;
  EXPECT_EQ(drains, 2) << "the two drains, drawn as grates";
  EXPECT_EQ(covered, 0) << "marks hidden under others";
  EXPECT_EQ(empty, 4) << "the reservoirs that must stay empty";
  EXPECT_GE(colours.size(), 7u) << "six dye colours and the empty plate";
}

// The second beacon's board, from the stored picture and the screen set that hosts the
// puzzle: the board is grey (red, green and blue alike), so that a powder hanging half
// see-through on the cursor keeps its own colour over it; and each of the three givers shows
// the powder it hands out: its picture, one of its own, is whole and holds that powder's
// heap in its middle, on a plate of the colour of the giver every other screen set shows.
// That shared giver is whole too: no clear middle that shows the room behind it.
TEST(SampleMenus, TheSecondBeaconsBoardIsGreyAndEachGiverShowsItsPowder) {
  namespace legend = second_beacon_legend;
  SetContentRoot(kSampleData);
  const StoredPicture board(legend::kBackground);
  ASSERT_EQ(board.width, 1024);
  ASSERT_EQ(board.height, 768);
  // Points where no piece, pipe, gate or mark lies: the right edge, the bottom corners, the
  // way out's strip.
  for (const auto& [x, y] : {std::pair{990, 620}, {4, 700}, {1019, 760}, {512, 700}, {960, 250}}) {
    EXPECT_TRUE(board.At(x, y, 0) == board.At(x, y, 1) && board.At(x, y, 1) == board.At(x, y, 2))
        << "the board at (" << x << ", " << y << ") is " << board.Show(x, y);
  }
  // Pixels of a picture's middle (the disc's inner nine tenths) that are not opaque.
  const auto clearInMiddle = [](const StoredPicture& picture) {
    int clear = 0;
    const float half = picture.width / 2.0f;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (std::hypot(x + 0.5f - half, y + 0.5f - picture.height / 2.0f) < 0.9f * half) clear += picture.At(x, y, 3) < 255;
    return clear;
  };
  const StoredPicture shared(dye_powders::kSharedGiver);
  ASSERT_EQ(shared.width, dye_powders::kGiverSize) << dye_powders::kSharedGiver;
  EXPECT_EQ(clearInMiddle(shared), 0) << dye_powders::kSharedGiver << " lets what lies under it show";
  // The shared giver's plain colour, in its middle (its lettering keeps to the top left).
  const int plain[3] = {shared.At(32, 32, 0), shared.At(32, 32, 1), shared.At(32, 32, 2)};

  ASSERT_TRUE(LoadScreenSetFromFile("data\\SecondBeaconVignette.level"));
  std::set<std::string> files;
  for (const dye_powders::TDye& dye : dye_powders::kDyes) {
    SCOPED_TRACE(dye.tool);
    const TItemCoreStuff* giver = nullptr;
    for (const TItemCoreStuff& item : CurrentScreenSet.item) {
      const std::string script(item.source.script.begin(), item.source.script.end());
      if (script.find("AddItemToPlayerInventory") != std::string::npos &&
          script.find("'" + std::string(dye.tool) + "'") != std::string::npos)
        giver = &item;
    }
    if (giver == nullptr) {
      ADD_FAILURE() << "no giver hands it out";
      continue;
    }
    const std::string visual = giver->animation[0].FrameVisual.key;
    std::string file;
    for (int i = 0; i < CurrentScreenSet.nbVisuals; ++i)
      if (CurrentScreenSet.visual[static_cast<size_t>(i)].key.key == visual) file = CurrentScreenSet.visual[static_cast<size_t>(i)].filename;
    ASSERT_FALSE(file.empty()) << "the giver's picture " << visual;
    files.insert(placeholder_art::NormalisedPath(file));
    const StoredPicture picture(file);
    ASSERT_EQ(picture.width, dye_powders::kGiverSize) << file;
    ASSERT_EQ(picture.height, dye_powders::kGiverSize) << file;
    EXPECT_EQ(clearInMiddle(picture), 0) << file << " lets what lies under it show";
    // The heap's middle, where the dye shows plainest, is the dye's own colour (a patch of
    // 5 x 5, over the grains' lighter and darker specks).
    const int hx = dye_powders::kGiverIconLeft + dye_powders::kHeapX, hy = dye_powders::kGiverIconTop + dye_powders::kHeapY;
    float mean[3] = {0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        for (int c = 0; c < 3; ++c) mean[c] += picture.At(hx + dx, hy + dy, c) / 255.0f / 25.0f;
    EXPECT_NEAR(mean[0], dye.r, 0.15f) << file << " round (" << hx << ", " << hy << ")";
    EXPECT_NEAR(mean[1], dye.g, 0.15f) << file << " round (" << hx << ", " << hy << ")";
    EXPECT_NEAR(mean[2], dye.b, 0.15f) << file << " round (" << hx << ", " << hy << ")";
    // Round the well, the plate is the shared giver's colour: it reads as a giver.
    for (const auto& [x, y] : {std::pair{32, 3}, {32, 60}, {3, 32}, {60, 32}})
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(picture.At(x, y, c), plain[c], 8) << file << "'s plate at (" << x << ", " << y << ") is "
                                                      << picture.Show(x, y) << ", the giver's colour "
                                                      << shared.Show(32, 32);
  }
  EXPECT_EQ(files.size(), 3u) << "a picture for each powder";
  EXPECT_EQ(files.count(placeholder_art::NormalisedPath(dye_powders::kSharedGiver)), 0u);
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
  SetContentRoot("");
}

// The language page centres each language's entry and the rollover that lights it under the
// mouse on the same point: the rollover's drawn part lies inside the entry's, so the
// highlight never shows beside the entry, and the entry lets it show through, so that the
// player sees which entry the mouse is on.
TEST(SampleMenus, TheLanguageHighlightLiesWithinItsEntry) {
  SetContentRoot(kSampleData);
  struct Drawn {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;  // about the picture's centre
  };
  const auto drawn = [](const StoredPicture& picture) {
    Drawn box;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.At(x, y, 3) > 0) {
          box.left = std::min(box.left, x - picture.width / 2.0f);
          box.right = std::max(box.right, x + 1 - picture.width / 2.0f);
          box.top = std::min(box.top, y - picture.height / 2.0f);
          box.bottom = std::max(box.bottom, y + 1 - picture.height / 2.0f);
        }
    return box;
  };
  const StoredPicture rollover("DATA\\ART\\UI\\rollover.png");
  ASSERT_GT(rollover.width, 0);
  const Drawn light = drawn(rollover);
  for (const std::string& code : OfferedLanguages()) {
    SCOPED_TRACE(code);
    const StoredPicture entry("DATA\\ART\\UI\\Languages\\" + code + ".png");
    ASSERT_GT(entry.width, 0);
    const Drawn plate = drawn(entry);
    EXPECT_GE(light.left, plate.left) << "the highlight shows left of the entry";
    EXPECT_LE(light.right, plate.right) << "the highlight shows right of the entry";
    EXPECT_GE(light.top, plate.top) << "the highlight shows above the entry";
    EXPECT_LE(light.bottom, plate.bottom) << "the highlight shows below the entry";
    // How much of the highlight the entry lets through, where the highlight is drawn.
    double through = 0, lit = 0;
    for (int y = 0; y < rollover.height; ++y)
      for (int x = 0; x < rollover.width; ++x) {
        const int a = rollover.At(x, y, 3);
        if (a == 0) continue;
        const int ex = x - rollover.width / 2 + entry.width / 2, ey = y - rollover.height / 2 + entry.height / 2;
        through += a * (255 - entry.At(ex, ey, 3)) / 255.0;
        lit += a;
      }
    EXPECT_GT(through, lit * 0.3) << "the entry hides its highlight";
  }
  SetContentRoot("");
}

// The whole numbers of a text, in order.
std::vector<int> NumbersIn(const std::u16string& text) {
  std::vector<int> numbers;
  int value = -1;
  for (char16_t c : text + u" ") {
    if (c >= u'0' && c <= u'9') {
      value = (value < 0 ? 0 : value * 10) + (c - u'0');
    } else if (value >= 0) {
      numbers.push_back(value);
      value = -1;
    }
  }
  return numbers;
}

// Every puzzle that the sample hosts has a row that says where the sample shows what
// solves it, and that text or picture is there: a text in every language the language
// page offers (holding the row's numbers in order), a picture in a placeholder manifest
// (carrying the row's dial numbers).
TEST(SampleMenus, EveryHostedPuzzleShowsWhatSolvesIt) {
  SetContentRoot(kSampleData);
  const std::set<std::string> ids = HostedPuzzleHelpIDs();
  ASSERT_GE(ids.size(), 15u);
  std::set<std::string> clued;
  for (const PuzzleClue& clue : kPuzzleClues) clued.insert(clue.puzzle);
  for (const std::string& id : ids)
    EXPECT_TRUE(clued.count(id)) << id << ": where does the sample show its solution?";
  std::map<std::string, placeholder_art::TArtLine> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ENGINE_SOURCE_DIR) + "/tools/content_art")) {
    std::vector<placeholder_art::TArtLine> lines;
    std::string error;
    ASSERT_TRUE(placeholder_art::ReadManifest(ReadWholeFile(entry.path().string()), lines, error)) << error;
    for (const placeholder_art::TArtLine& line : lines) pictures.emplace(placeholder_art::NormalisedPath(line.path), line);
  }
  std::map<std::string, std::map<std::string, std::u16string>> labels;
  for (const std::string& language : OfferedLanguages()) labels[language] = LabelsOf(language).at("labels.txt");
  for (const PuzzleClue& clue : kPuzzleClues) {
    SCOPED_TRACE(std::string(clue.puzzle) + ": " + clue.what);
    EXPECT_TRUE(ids.count(clue.puzzle)) << "a hosted puzzle";
    if (clue.kind == ClueKind::Legend) {
      ExpectLegendShowsTargets(clue.where);
      // The pieces the legend marks by a part are drawn as that part, and the others whole.
      for (int index = 0; index < TSecondBeaconSaveState::kReservoirCount; ++index) {
        const second_beacon_legend::TPiecePart part = second_beacon_legend::PartOf(index);
        const std::string piece = "data/art/chapter3/beacon2/minigame/pieces/" + std::to_string(index + 1) + ".png";
        const auto found = pictures.find(piece);
        ASSERT_NE(found, pictures.end()) << piece << " is in no manifest";
        const placeholder_art::TArtLine& art = found->second;
        const bool whole = art.partWidth == 0;
        EXPECT_EQ(whole ? 0 : art.partX, part.left) << piece;
        EXPECT_EQ(whole ? 0 : art.partY, part.top) << piece;
        EXPECT_EQ(whole ? art.width : art.partWidth, part.width) << piece;
        EXPECT_EQ(whole ? art.height : art.partHeight, part.height) << piece;
      }
      continue;
    }
    if (clue.kind == ClueKind::Sketch) {
      ExpectSketchShowsSolution(clue.where);
      EXPECT_TRUE(pictures.count(placeholder_art::NormalisedPath(clue.where))) << clue.where << " is in no manifest";
      continue;
    }
    if (clue.kind == ClueKind::Picture) {
      const auto found = pictures.find(placeholder_art::NormalisedPath(clue.where));
      ASSERT_NE(found, pictures.end()) << clue.where << " is in no manifest";
      if (!clue.wanted.empty()) {
        EXPECT_EQ(found->second.numbers, clue.wanted[0]) << clue.where << "'s dial numbers";
      }
      continue;
    }
    std::string key = clue.where;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& [language, texts] : labels) {
      const auto found = texts.find(key);
      if (found == texts.end()) {
        ADD_FAILURE() << language << ": " << clue.where << " is missing";
        continue;
      }
      EXPECT_GT(found->second.size(), 20u) << language << ": " << clue.where;
      if (!clue.wanted.empty()) {
        // The wanted numbers, in order, among the text's numbers.
        const std::vector<int> numbers = NumbersIn(found->second);
        size_t next = 0;
        for (int n : numbers)
          if (next < clue.wanted.size() && n == clue.wanted[next]) ++next;
        EXPECT_EQ(next, clue.wanted.size()) << language << ": " << clue.where << " does not give " << clue.what;
      }
    }
  }
  SetContentRoot("");
}

}  // namespace
}  // namespace sample_menus_test
