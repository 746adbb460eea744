#pragma once
// Ordered lists of text lines with name=value access, for 8-bit and for wide text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Raised when a list file cannot be opened.
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Index errors raise std::out_of_range with the text "List index out of bounds (i)".
class TStringList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const std::string& Strings(int32_t index) const;
  const std::string& operator[](int32_t index) const { return Strings(index); }
  void SetString(int32_t index, const std::string& text);

  // Appends a line and returns its index.
  int32_t Add(const std::string& text);
  void Insert(int32_t index, const std::string& text);
  void Delete(int32_t index);
  void Clear() { FItems.clear(); }

  // Names and texts are compared without regard to ASCII letter case unless set.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value) { FCaseSensitive = value; }

  // Index of the first line equal to text, or -1.
  int32_t IndexOf(const std::string& text) const;
  // Name of line i: the text before its first "=" (empty when it has none).
  std::string Names(int32_t index) const;
  // Text after the first "=" of line i (empty when it has none).
  std::string ValueFromIndex(int32_t index) const;
  // Index of the first line whose name equals name, or -1.
  int32_t IndexOfName(const std::string& name) const;
  // Text after "=" of the first line with that name; empty when there is none.
  std::string Values(const std::string& name) const;

  // Replaces the list with the lines of an 8-bit text file (CR LF, LF or CR breaks);
  // the name is a content name or an engine path (see ResolveFileName).
  // Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(const std::string& path);

  const std::vector<std::string>& Items() const { return FItems; }

 private:
  std::vector<std::string> FItems;
  bool FCaseSensitive = false;
};

// The same for wide text. LoadFromFile reads UTF-16 (either byte order) or UTF-8 when
// the file starts with a byte-order mark and 8-bit text (code page 1252) otherwise.
class TWideStringList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const std::u16string& Strings(int32_t index) const;
  const std::u16string& operator[](int32_t index) const { return Strings(index); }

  int32_t Add(const std::u16string& text);
  void Clear() { FItems.clear(); }

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value) { FCaseSensitive = value; }

  int32_t IndexOf(const std::u16string& text) const;
  std::u16string Names(int32_t index) const;
  std::u16string ValueFromIndex(int32_t index) const;
  int32_t IndexOfName(const std::u16string& name) const;
  std::u16string Values(const std::u16string& name) const;

  // Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(const std::string& path);
  // Replaces the list with lines already read.
  void SetLines(std::vector<std::u16string> lines) { FItems = std::move(lines); }

 private:
  std::vector<std::u16string> FItems;
  bool FCaseSensitive = false;
};
