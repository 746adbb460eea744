#pragma once
// INI files with the Windows rules: section and key names compared without regard to
// ASCII letter case, the first matching section and key win, values are read as
// written (trimmed of blanks), and writing keeps every other line of the file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// Raised when a write cannot be stored.
class EIniFileException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniFile {
 public:
  // Reads the file when it exists; a missing file reads as empty and is created by the
  // first write. Lines may end with CR LF or LF. Files are 8-bit text, or UTF-16 (either
  // byte order) when they start with its byte-order mark; writes keep the encoding. The name is a content name or an
  // engine path (see ResolveFileName); a refused name reads as empty and cannot be
  // written.
  // With storeEachWrite false, writes change only the copy in memory, and the caller
  // stores Text() itself (all keys at once, through the file writer of its choice).
  explicit TIniFile(const std::string& fileName, bool storeEachWrite = true);

  const std::string& FileName() const { return FFileName; }

  bool SectionExists(const std::string& section) const;

  // The value of the key, or def when the section or key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Decimal, or hexadecimal with "0x" or "$"; def when missing or not a number.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  // A point is the decimal separator whatever the locale; def when missing or no number.
  double ReadFloat(const std::string& section, const std::string& key, double def) const;
  // An integer other than 0 is true; def when missing or not a number.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Each write replaces the key's line (or adds the key, and the section when needed),
  // drops the key's later lines in the sections of that name (reading never got past
  // the first, which now holds the value written), and stores the whole file at once through a temporary file in the same folder.
  // Raises EIniFileException when the file cannot be written. Line breaks in a value
  // are written as spaces, so a value can never add lines of its own.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  // Up to 15 significant digits, a point as decimal separator.
  void WriteFloat(const std::string& section, const std::string& key, double value);
  // Written as 1 or 0.
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // The file's bytes as a store writes them: its lines, its line ends, its encoding.
  std::string Text() const;

 private:
  // The first section of a name (upper-cased) and the first line of each key name in it.
  struct TSectionIndex {
    int32_t body = 0;  // index of the first line of the section's body
    std::unordered_map<std::string, int32_t> keys;
  };
  // The first section of that name, or null.
  const TSectionIndex* FindSection(const std::string& section) const;
  // Index of the key's line in the section, or -1.
  static int32_t FindKey(const TSectionIndex& section, const std::string& key);
  bool FindValue(const std::string& section, const std::string& key, std::string& value) const;
  // Indexes FLines once, so that every look-up is one probe instead of a scan of the file.
  void BuildIndex();
  void Store() const;

  std::string FFileName;
  std::string FHostPath;
  std::vector<std::string> FLines;
  std::unordered_map<std::string, TSectionIndex> FIndex;
  bool FStoreEachWrite = true;
  bool FCrLf = true;
  // 0: 8-bit text; 1: UTF-16 LE with mark; 2: UTF-16 BE with mark.
  int FUtf16 = 0;
};

// Locale-independent number text shared by the content readers.
// Integers: optional sign, then decimal digits or hexadecimal after "0x"/"$" (which may
// wrap to a negative value, as 0xFFFFFFFF gives -1); surrounding blanks are allowed.
bool ParseIntegerText(const std::string& text, int32_t& value);
// Floats: optional sign, digits with an optional point, optional exponent; no blanks
// inside, surrounding blanks allowed.
bool ParseFloatText(const std::string& text, double& value);
// The shortest form with up to 15 significant digits: fixed notation, or scientific
// ("1.5E20", "1E-6") for values of 1E15 and more or below 1E-5.
std::string FormatFloatText(double value);
