#include "platform/text/font_bank.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/os/content_path.h"
#include "platform/archive.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"

const char* const DefaultFontFileName = "KozGoPro-Heavy.ttf";

std::vector<TFontBankItem*> FontBank;

namespace {

// Every record ever made, each at its own fixed address until the program ends: holders
// keep plain pointers to their fonts across language changes.
std::vector<std::unique_ptr<TFontBankItem>>& Records() {
  static std::vector<std::unique_ptr<TFontBankItem>> records;
  return records;
}

// The record for the next section of that (upper-cased) name: the first one of the name
// that this load has not taken yet (a file may name a font twice), else a new one.
TFontBankItem& RecordFor(const std::string& name) {
  for (const auto& record : Records()) {
    if (record->FontName != name) continue;
    if (std::find(FontBank.begin(), FontBank.end(), record.get()) == FontBank.end()) return *record;
  }
  Records().push_back(std::make_unique<TFontBankItem>());
  Records().back()->FontName = name;
  return *Records().back();
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The section names of an INI file, in file order (duplicates kept: each is one font).
std::vector<std::string> ReadSectionNames(const std::string& path) {
  std::vector<std::string> names;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] != '[') continue;
    const size_t end = line.find(']', start + 1);
    if (end == std::string::npos) continue;
    std::string name = line.substr(start + 1, end - start - 1);
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
  }
  return names;
}

uint8_t ReadByte(const TIniFile& ini, const std::string& section, const char* key) {
  return static_cast<uint8_t>(ini.ReadInteger(section, key, 255));
}

int32_t FindFont(const std::string& name) {
  const std::string key = UpperCase(name);
  for (size_t i = 0; i < FontBank.size(); ++i) {
    if (FontBank[i]->FontName == key) return static_cast<int32_t>(i);
  }
  LogError("Font: " + key + " Does not exist", "");
  return -1;
}

}  // namespace

void InitializeFontBank() {
  std::error_code error;
  BaseFolder = std::filesystem::current_path(error).string();
  LogStatus("Loading fonts", "InitializeFontBank");
  // Every font is loaded again in its own record; the ones this language does not name
  // keep their records, emptied.
  DisposeFontBank();
  FontBank.clear();
  std::string path = pck_LoadFile(GetLocalizationFolder() + "font\\FontSettings.ini", true);
  const std::string extracted = path;
  if (!path.empty()) {
    // A relative path is relative to the program folder.
    if (path[0] != '/') path = BaseFolder + "/" + path;
    const std::vector<std::string> sections = ReadSectionNames(path);
    TIniFile ini(path);
    for (const std::string& section : sections) {
      TFontBankItem* item = &RecordFor(UpperCase(section));
      item->smoothed = ini.ReadBool(section, "Smoothed", true);
      const std::string file = "data\\font\\" + ini.ReadString(section, "FontName", DefaultFontFileName);
      LoadTTFFont(file, ini.ReadInteger(section, "FontSize", 24), ReadByte(ini, section, "Red"),
                  ReadByte(ini, section, "Green"), ReadByte(ini, section, "Blue"), 1024, 768,
                  ini.ReadInteger(section, "XKernel", 0), ini.ReadInteger(section, "YKernel", 0),
                  ini.ReadBool(section, "Bold", false), ini.ReadBool(section, "Italic", false),
                  ini.ReadBool(section, "Underline", false), ini.ReadBool(section, "Outline", false), item->font);
      SetFontHighlightColor(ReadByte(ini, section, "HighlightRed"), ReadByte(ini, section, "HighlightGreen"),
                            ReadByte(ini, section, "HighlightBlue"), item->font);
      FontBank.push_back(item);
    }
    pck_EndFile(extracted);
  }
  LogStatus("fonts loaded", "InitializeFontBank");
}

void DisposeFontBank() {
  for (auto& record : Records()) FreeTTFFont(record->font);
}

TFont* getFont(const std::string& name) {
  const int32_t index = FindFont(name);
  return index < 0 ? nullptr : &FontBank[index]->font;
}

int32_t getFontID(const std::string& name) {
  const int32_t index = FindFont(name);
  return index < 0 ? 0 : index;
}
