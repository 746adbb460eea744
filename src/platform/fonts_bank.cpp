/*
 * Builds a list of named fonts from the sections of an INI file and finds them by upper-cased
 * name. InitializeFontBank closes the former fonts, then loads one per section in file order; that
 * order gives the index getFontID returns. Indexes and pointers handed out hold until the next
 * InitializeFontBank.
 */
#include "platform/fonts_bank.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "core/game_globals.h"
#include "platform/archive.h"
#include "platform/fonts.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"

namespace {

struct TFontBankItem {
  std::string FontName;
  bool smoothed = true;
  TFont font;
};

// Each item has its own allocation, so a TFont pointer stays good while the vector grows.
std::vector<std::unique_ptr<TFontBankItem>> FontBank;

// The section names of an INI file in file order.
std::vector<std::string> SectionNames(const std::string& path) {
  std::vector<std::string> names;
  std::string text;
  {
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) return names;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  size_t start = 0;
  // The <= with end + 1 also covers a last line without a newline: "[A]\n[B]" is cut at 3 and 7,
  // then start = 8 ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = TrimText(text.substr(start, end - start));
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') names.push_back(line.substr(1, line.size() - 2));
    start = end + 1;
  }
  return names;
}

}  // namespace

void InitializeFontBank() {
  std::error_code ec;
  BaseFolder = std::filesystem::current_path(ec).string();
  LogStatus("Loading fonts", "InitializeFontBank");
  // TFont has no destructor that closes its handle, so the fonts are freed before the items are
  // cleared.
  DisposeFontBank();
  FontBank.clear();
  const std::string path = pck_LoadFile(GetLocalizationFolder() + "font\\FontSettings.ini", true);
  {
    // The block ends the reader's life before pck_EndFile is called for its file.
    const TIniFile ini(path);
    for (const std::string& section : SectionNames(path)) {
      auto item = std::make_unique<TFontBankItem>();
      item->FontName = UpperCaseAscii(section);
      item->smoothed = ini.ReadBool(section, "Smoothed", true);
      const auto colour = [&](const char* key) {
        // The cast keeps the low 8 bits: 256 becomes 0 and 300 becomes 44.
        return static_cast<uint8_t>(ini.ReadInteger(section, key, 255));
      };
      LoadTTFFont("data\\font\\" + ini.ReadString(section, "FontName", "KozGoPro-Heavy.ttf"),
                  ini.ReadInteger(section, "FontSize", 24), colour("Red"), colour("Green"), colour("Blue"), 1024, 768,
                  ini.ReadInteger(section, "XKernel", 0), ini.ReadInteger(section, "YKernel", 0),
                  ini.ReadBool(section, "Bold", false), ini.ReadBool(section, "Italic", false),
                  ini.ReadBool(section, "Underline", false), ini.ReadBool(section, "Outline", false), item->font);
      // Has to follow LoadTTFFont, which sets the highlight to the text colour.
      SetFontHighlightColor(colour("HighlightRed"), colour("HighlightGreen"), colour("HighlightBlue"), item->font);
      // A font that did not open is added too: its name is found, but it draws nothing.
      FontBank.push_back(std::move(item));
    }
  }
  pck_EndFile(path);
  LogStatus("fonts loaded", "InitializeFontBank");
}

// The items stay in the bank with null handles, so lookups still succeed and DisplayText returns
// without drawing.
void DisposeFontBank() {
  for (auto& item : FontBank) FreeTTFFont(item->font);
}

// With duplicate section names the first one wins.
int getFontID(const std::string& name) {
  const std::string upper = UpperCaseAscii(name);
  for (size_t i = 0; i < FontBank.size(); ++i)
    if (FontBank[i]->FontName == upper) return static_cast<int>(i);
  LogError("Font: " + upper + " Does not exist", "");
  return -1;
}

TFont* getFont(const std::string& name) {
  const int id = getFontID(name);
  return id < 0 ? nullptr : &FontBank[id]->font;
}
