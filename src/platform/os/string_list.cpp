/*
 * Implements two lists of text lines, one of 8-bit and one of UTF-16 strings, whose lines can also
 * be read as "name=value" pairs. The pairs are not stored apart: each name or value is cut out of
 * its line when asked for, and searches walk the list from the start, so the first match wins.
 * Both classes share the templates below, and their FCaseSensitive setting decides how texts and
 * names are compared. Loading a file replaces the whole list.
 */
#include "platform/os/string_list.h"

#include <fstream>
#include <iterator>

#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"

namespace {

[[noreturn]] void IndexError(int32_t index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

// A line without "=" has no name and gives empty text, not the whole line; ValueOf does the same
// for the value.
template <typename Str>
Str NameOf(const Str& line) {
  const size_t p = line.find(static_cast<typename Str::value_type>('='));
  return p == Str::npos ? Str() : line.substr(0, p);
}

template <typename Str>
Str ValueOf(const Str& line) {
  const size_t p = line.find(static_cast<typename Str::value_type>('='));
  return p == Str::npos ? Str() : line.substr(p + 1);
}

// The two overloads let the search templates pick the comparison that fits their string type.
bool Same(const std::string& a, const std::string& b, bool caseSensitive) {
  return caseSensitive ? a == b : SameTextAscii(a, b);
}
bool Same(const std::u16string& a, const std::u16string& b, bool caseSensitive) {
  return caseSensitive ? a == b : SameTextWide(a, b);
}

template <typename Str>
int32_t FindName(const std::vector<Str>& items, const Str& name, bool caseSensitive) {
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t p = items[i].find(static_cast<typename Str::value_type>('='));
    // Lines without "=" are skipped, so a search for the empty name finds only a line that starts
    // with "=".
    if (p != Str::npos && Same(items[i].substr(0, p), name, caseSensitive)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

template <typename Str>
int32_t FindText(const std::vector<Str>& items, const Str& text, bool caseSensitive) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (Same(items[i], text, caseSensitive)) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

const std::string& TStringList::Strings(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return FItems[static_cast<size_t>(index)];
}

void TStringList::SetString(int32_t index, const std::string& text) {
  if (index < 0 || index >= Count()) IndexError(index);
  FItems[static_cast<size_t>(index)] = text;
}

int32_t TStringList::Add(const std::string& text) {
  FItems.push_back(text);
  return Count() - 1;
}

void TStringList::Insert(int32_t index, const std::string& text) {
  // An index equal to Count() is allowed here, unlike in the other methods, and adds the text at
  // the end.
  if (index < 0 || index > Count()) IndexError(index);
  FItems.insert(FItems.begin() + index, text);
}

void TStringList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) IndexError(index);
  FItems.erase(FItems.begin() + index);
}

int32_t TStringList::IndexOf(const std::string& text) const {
  return FindText(FItems, text, FCaseSensitive);
}

// Strings checks the index, so a bad one throws here too.
std::string TStringList::Names(int32_t index) const { return NameOf(Strings(index)); }
std::string TStringList::ValueFromIndex(int32_t index) const { return ValueOf(Strings(index)); }

int32_t TStringList::IndexOfName(const std::string& name) const {
  return FindName(FItems, name, FCaseSensitive);
}

std::string TStringList::Values(const std::string& name) const {
  const int32_t i = IndexOfName(name);
  // A missing name and a name with an empty value both give empty text; IndexOfName tells them
  // apart.
  return i < 0 ? std::string() : ValueOf(FItems[static_cast<size_t>(i)]);
}

void TStringList::LoadFromFile(const std::string& path) {
  const std::string host = ResolveFileName(path);
  std::ifstream in(host, std::ios::binary);
  // Thrown before FItems is touched, so the list keeps its lines when the file cannot be opened.
  if (!in) throw EFOpenError("Cannot open file \"" + path + "\"");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FItems = SplitLines(bytes);
}

const std::u16string& TWideStringList::Strings(int32_t index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return FItems[static_cast<size_t>(index)];
}

int32_t TWideStringList::Add(const std::u16string& text) {
  FItems.push_back(text);
  return Count() - 1;
}

int32_t TWideStringList::IndexOf(const std::u16string& text) const {
  return FindText(FItems, text, FCaseSensitive);
}

std::u16string TWideStringList::Names(int32_t index) const { return NameOf(Strings(index)); }
std::u16string TWideStringList::ValueFromIndex(int32_t index) const {
  return ValueOf(Strings(index));
}

int32_t TWideStringList::IndexOfName(const std::u16string& name) const {
  return FindName(FItems, name, FCaseSensitive);
}

std::u16string TWideStringList::Values(const std::u16string& name) const {
  const int32_t i = IndexOfName(name);
  return i < 0 ? std::u16string() : ValueOf(FItems[static_cast<size_t>(i)]);
}

void TWideStringList::LoadFromFile(const std::string& path) {
  // The text is read into a local first, so a failed read leaves the list as it was.
  std::u16string text;
  if (!ReadWideTextFile(path, text, TTextEncoding::Ansi)) {
    throw EFOpenError("Cannot open file \"" + path + "\"");
  }
  FItems = SplitWideLines(text);
}
