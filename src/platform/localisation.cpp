/*
 * Loads translated label texts for the current language and answers lookups by file name and key,
 * alongside a list of the languages on offer. InitializeLanguages resets the current code, and the
 * label folder is built from that code, so it has to be settled before the engine is created,
 * because the engine's constructor already reads the label files. Each label file becomes one
 * table stored under its bare file name, and lookups search those tables with fallbacks. A
 * language change reaches the labels only when they are loaded again.
 */
#include "platform/localisation.h"

#include <memory>
#include <unordered_map>

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "platform/os/string_list.h"
#include "platform/os/utf16_reader.h"

std::string CurrentLanguageCode = "EN";
std::string DefaultLanguageCode = "EN";

TLocalizationEngine* LocalizationEngine = nullptr;

namespace {

std::unique_ptr<TStringList> Languages;
std::string DynamicLabelFile;

// The file-name part of a Windows or host path.
std::string FileNamePart(const std::string& path) {
  // The last separator of either kind counts, so "text\menu/labels.txt" gives "labels.txt". A path
  // that ends in a separator gives an empty name.
  const size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::u16string UpperWide(std::u16string text) {
  for (char16_t& c : text) {
    // Only ASCII letters are folded; accented letters keep their case, so names differing there
    // stay different.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

// Looks key up in the table stored for file; empty when there is none.
std::u16string Lookup(const tStringHash& labels, const std::string& file, const std::string& key) {
  // dynamic_cast passes null through, so an absent file and an object of another class both end in
  // the empty result.
  const auto* table = dynamic_cast<const TLabelTable*>(labels.getValue(file));
  if (table == nullptr) return std::u16string();
  const auto* entry = dynamic_cast<const TLabelFileEntry*>(table->m_Entries.getValue(key));
  return entry != nullptr ? entry->m_Value : std::u16string();
}

}  // namespace

std::vector<TLabelLine> ParseLabelLines(const std::vector<std::u16string>& lines) {
  // The text of a key is that of the first line whose name (before "=", untrimmed)
  // equals it apart from case; map those names once instead of searching per line.
  std::unordered_map<std::u16string, size_t> firstByName;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t eq = lines[i].find(u'=');
    // try_emplace keeps the index already stored, which is what makes the first of several equal
    // names win.
    if (eq != std::u16string::npos) firstByName.try_emplace(UpperWide(lines[i].substr(0, eq)), i);
  }
  std::vector<TLabelLine> out;
  for (const std::u16string& line : lines) {
    // Without "=" find gives npos and substr takes the whole line, so such a line still yields a
    // key.
    const std::u16string key = TrimWide(line.substr(0, line.find(u'=')));
    if (key.empty() || key[0] == u'#') continue;
    TLabelLine entry;
    entry.Key = UpperCaseAscii(WideToAnsi(key));
    const auto found = firstByName.find(UpperWide(key));
    if (found != firstByName.end()) {
      const std::u16string& source = lines[found->second];
      // The map holds only lines that contain "=", so this find succeeds. The cut is at the first
      // one: "A=b=c" gives the text "b=c".
      entry.Text = TrimWide(source.substr(source.find(u'=') + 1));
    }
    out.push_back(std::move(entry));
  }
  return out;
}

TLocalizationEngine::TLocalizationEngine() : m_Labels(false, 10) { LoadLabelsFile(); }

TLocalizationEngine::~TLocalizationEngine() { ClearLabels(); }

void TLocalizationEngine::ClearLabels() { m_Labels.deleteAll(); }

void TLocalizationEngine::LoadLabelsFile() {
  LogStatus("Clear Labels");
  ClearLabels();
  const std::string iniPath = pck_LoadFile("data_i18n\\LabelFiles.ini", true);
  {
    const TIniFile ini(iniPath);
    LogStatus("label ini loaded");
    // Sections are numbered from 0 without gaps: the first missing number ends the loop, while a
    // section with an empty path is merely skipped.
    for (int32_t n = 0; ini.SectionExists("Label File " + std::to_string(n)); ++n) {
      const std::string path = ini.ReadString("Label File " + std::to_string(n), "FilePath", "");
      if (path.empty()) continue;
      LogStatus("create hash table for " + path);
      auto table = std::make_unique<TLabelTable>();
      LoadLabelFile(GetLocalizationFolder() + path, *table);
      const std::string name = FileNamePart(path);
      delete m_Labels.remove(name);  // a later file of the same name replaces the earlier
      // The map takes the raw pointer, and ClearLabels deletes it through deleteAll; until here
      // the unique_ptr frees the table if loading throws.
      m_Labels.setValue(name, table.release());
    }
  }
  // The inner scope has ended, so the ini object is destroyed before its file is given up.
  pck_EndFile(iniPath);
  LogStatus("Lable files loaded");
}

void TLocalizationEngine::LoadLabelFile(const std::string& path, TLabelTable& table) {
  LogStatus("Loading Label file " + path);
  const std::string resolved = pck_LoadFile(path, false);
  LogStatus("Loading file " + resolved);
  std::vector<std::u16string> lines;
  // An unresolved path leaves no lines, so the table stays empty and is still registered; lookups
  // in it then fall through to "labels.txt".
  if (!resolved.empty()) ReadWideTextLines(resolved, lines, TTextEncoding::Utf16LE);
  for (TLabelLine& line : ParseLabelLines(lines)) {
    TObject* old = table.m_Entries.getValue(line.Key);
    if (old != nullptr) {
      LogWarning("Label File Entry: " + line.Key + " already exists in File: " + path);
      delete old;
    }
    // For a repeated key this overwrites the pointer just deleted, so nothing may read the table
    // between the two steps.
    table.m_Entries.setValue(line.Key, new TLabelFileEntry(std::move(line.Text)));
  }
  LogStatus("File loaded " + path);
}

// Tries the named file, or the dynamic one when no name is given, then "labels.txt", then shows
// the key itself. An empty text counts as missing at each step, so a blank label in the first file
// is replaced by the fallback. Only the exact key "SIZZLE_7" may come back empty.
void TLocalizationEngine::GetLabel(const std::string& fileName, const std::string& key,
                                   std::u16string& text) const {
  const std::string file = fileName.empty() ? DynamicLabelFile : fileName;
  const std::string upper = UpperCaseAscii(key);
  text.clear();
  if (!file.empty()) text = Lookup(m_Labels, file, upper);
  if (text.empty()) text = Lookup(m_Labels, "labels.txt", upper);
  if (text.empty() && key != "SIZZLE_7") text = AnsiToWide(key);
}

// "EN" passes; "E" is too short and "pt-BR" fails on the hyphen.
bool IsPlainLanguageCode(const std::string& code) {
  if (code.size() < 2 || code.size() > 8) return false;
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

void InitializeLanguages() {
  LogStatus("Create string list");
  Languages = std::make_unique<TStringList>();
  LogStatus("Load localization ini file");
  const std::string path = pck_LoadFile("data_i18n\\Languages.ini", true);
  LogStatus("Language File Path:" + path);
  const TIniFile ini(path);
  CurrentLanguageCode = DefaultLanguageCode;
  for (int32_t n = 0; ini.SectionExists("Language " + std::to_string(n)); ++n) {
    const std::string code = ini.ReadString("Language " + std::to_string(n), "Language", "");
    // A code names folders and pictures: only plain codes of letters are taken.
    if (!IsPlainLanguageCode(code)) {
      LogError("skipping language \"" + code + "\": a code is 2 to 8 letters");
      continue;
    }
    LogStatus("adding language " + code);
    Languages->Add(code);
  }
}

void UninitializeLanguages() { Languages.reset(); }

int32_t GetNumLanguages() { return Languages ? Languages->Count() : 0; }

std::string GetLanguage(int32_t index) {
  // Without a list every index is out of range, matching the count of 0 that GetNumLanguages
  // reports then.
  if (!Languages) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return Languages->Strings(index);
}

bool IsGameLanguageSupported(const std::string& code) {
  return Languages && Languages->IndexOf(code) >= 0;
}

std::string GetLocalizationFolder() { return "data_i18n\\" + CurrentLanguageCode + "\\"; }

void InitializeLocalizationEngine() {
  delete LocalizationEngine;
  LocalizationEngine = new TLocalizationEngine();
  DynamicLabelFile.clear();
}

void UnInitializeLocalizationEngine() {
  delete LocalizationEngine;
  LocalizationEngine = nullptr;
}

// Rereads the label files from the folder of the language now current. Unlike a fresh
// initialization it keeps the dynamic file name.
void ReInitializeLocalizationEngine() {
  if (LocalizationEngine != nullptr) LocalizationEngine->LoadLabelsFile();
}

// Loads nothing: it only selects which of the tables already loaded is searched first when a
// caller names no file.
void LoadDynamicLabels(const std::string& path) { DynamicLabelFile = FileNamePart(path); }

const std::string& GetDynamicLabelFile() { return DynamicLabelFile; }

std::u16string GetLabel(const std::string& key, const std::string& fileName) {
  std::u16string text;
  if (LocalizationEngine != nullptr) {
    LocalizationEngine->GetLabel(fileName, key, text);
  } else if (key != "SIZZLE_7") {
    text = AnsiToWide(key);
  }
  return text;
}
