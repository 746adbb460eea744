#pragma once
// Languages and localised labels: the list of language codes, the label tables of the
// current language and GetLabel, the lookup with its fallbacks.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hash_map.h"

// One label's text.
class TLabelFileEntry : public TObject {
 public:
  explicit TLabelFileEntry(std::u16string value) : m_Value(std::move(value)) {}
  const std::u16string& Value() const { return m_Value; }
  std::u16string m_Value;
};

// The labels of one file: upper-cased key to TLabelFileEntry. Owns its entries.
class TLabelTable : public TObject {
 public:
  TLabelTable() : m_Entries(false, 300) {}
  ~TLabelTable() override { m_Entries.deleteAll(); }
  tStringHash m_Entries;
};

class TLocalizationEngine {
 public:
  // Loads every label file of the current language.
  TLocalizationEngine();
  ~TLocalizationEngine();
  TLocalizationEngine(const TLocalizationEngine&) = delete;
  TLocalizationEngine& operator=(const TLocalizationEngine&) = delete;

  // Looks the key up in the table of the named file, then in "labels.txt" (see GetLabel).
  void GetLabel(const std::string& fileName, const std::string& key, std::u16string& text) const;
  // Clears every table and reloads the files listed in "data_i18n\LabelFiles.ini".
  void LoadLabelsFile();
  // Reads one UTF-16 label file (path relative to the content folder) into table.
  void LoadLabelFile(const std::string& path, TLabelTable& table);
  void ClearLabels();

  // File name (as "labels.txt") to its TLabelTable; case-insensitive.
  tStringHash m_Labels;
};

// The one localisation engine; null outside InitializeLocalizationEngine and
// UnInitializeLocalizationEngine.
extern TLocalizationEngine* LocalizationEngine;
// Language codes: the installation default ("EN" until properties.ini says otherwise)
// and the one in use.
extern std::string CurrentLanguageCode;
extern std::string DefaultLanguageCode;

// One usable line of a label file: the upper-cased 8-bit key and its text.
struct TLabelLine {
  std::string Key;
  std::u16string Text;
};
// Applies the label file rules to the lines of a file: a key is the trimmed text before
// the first "=", lines with an empty key or one starting with "#" are skipped, and a
// key's text comes from the first line whose untrimmed name equals the key apart from
// ASCII letter case (trimmed). Returns the lines in file order.
std::vector<TLabelLine> ParseLabelLines(const std::vector<std::u16string>& lines);

// 2 to 8 ASCII letters: a code that can name a folder and a picture.
bool IsPlainLanguageCode(const std::string& code);
// Reads the language list; codes that are not plain are skipped and logged.
void InitializeLanguages();
void UninitializeLanguages();
int32_t GetNumLanguages();
// Raises std::out_of_range outside 0 .. count - 1.
std::string GetLanguage(int32_t index);
bool IsGameLanguageSupported(const std::string& code);
// "data_i18n\" + the current language code + "\".
std::string GetLocalizationFolder();

void InitializeLocalizationEngine();
void UnInitializeLocalizationEngine();
void ReInitializeLocalizationEngine();
// Makes the file-name part of path the file that GetLabel searches first when it is
// given no file name.
void LoadDynamicLabels(const std::string& path);
const std::string& GetDynamicLabelFile();

// The text of a label: from the named file (or, with an empty name, the current screen
// set's label file), else from "labels.txt", else the key itself, except that
// "SIZZLE_7" then gives an empty text. Empty texts count as missing.
std::u16string GetLabel(const std::string& key, const std::string& fileName = "");
