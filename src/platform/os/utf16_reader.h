#pragma once
// Reading whole text files as wide (UTF-16) text, and the few conversions between
// 8-bit and wide text that the readers need.
#include <string>
#include <vector>

// What a text file without a byte-order mark is taken to hold.
enum class TTextEncoding {
  Utf16LE,  // UTF-16, little-endian (label files)
  Utf16BE,  // UTF-16, big-endian
  Ansi,     // 8-bit text in the Windows Western code page (1252)
};

// Reads the file at path (a content name or engine path, see ResolveFileName) into text. A leading byte-order mark (UTF-16 LE, UTF-16 BE
// or UTF-8) decides the encoding and is dropped; without one, noMark decides. An odd
// trailing byte of UTF-16 text is ignored. False (text emptied) when the file cannot
// be read.
bool ReadWideTextFile(const std::string& path, std::u16string& text,
                      TTextEncoding noMark = TTextEncoding::Utf16LE);

// UTF-16 code units from bytes in the given order (an odd last byte is dropped), and back.
std::u16string DecodeUtf16Bytes(const std::string& bytes, bool bigEndian);
std::string EncodeUtf16Bytes(const std::u16string& text, bool bigEndian);

// Splits text into lines at CR LF, LF and CR. A final line break ends the last line
// and does not start an empty one; empty text gives no lines.
std::vector<std::u16string> SplitWideLines(const std::u16string& text);
std::vector<std::string> SplitLines(const std::string& text);

// Reads a text file as above and splits it into lines. False when it cannot be read.
bool ReadWideTextLines(const std::string& path, std::vector<std::u16string>& lines,
                       TTextEncoding noMark = TTextEncoding::Utf16LE);

// 8-bit text in code page 1252 to wide text, and back; a wide character that the code
// page cannot hold becomes '?'.
std::u16string AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::u16string& text);
// UTF-8 to UTF-16 (used for UTF-8 files with a mark); malformed bytes become U+FFFD.
std::u16string Utf8ToWide(const std::string& text);
// UTF-16 to UTF-8 (surrogate pairs joined), for window titles and messages.
std::string WideToUtf8(const std::u16string& text);

// Upper-cases the ASCII letters a-z only.
std::string UpperCaseAscii(std::string text);
std::string LowerCaseAscii(std::string text);
// Case-insensitive equality over ASCII letters.
bool SameTextAscii(const std::string& a, const std::string& b);
bool SameTextWide(const std::u16string& a, const std::u16string& b);

// Removes spaces and control characters (codes 0 to 32) at both ends.
std::string TrimText(const std::string& text);
std::u16string TrimWide(const std::u16string& text);
