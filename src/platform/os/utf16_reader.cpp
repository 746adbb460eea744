/*
 * Reads text files into UTF-16 and converts between UTF-16, UTF-8 and code page 1252.
 * ReadWideTextFile loads all bytes, lets a leading mark choose the decoder, and ReadWideTextLines
 * passes the result on to the line splitter. The splitter and the trimmer are templates, so 8-bit
 * and wide text follow the same rules. The functions share no state except a constant table, used
 * in both directions of the 1252 conversion.
 */
#include "platform/os/utf16_reader.h"

#include "platform/os/content_path.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// Code page 1252 characters 0x80..0x9F; 0 marks the five unassigned places.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Requires start <= bytes.size(), since the unsigned subtraction in reserve would wrap otherwise.
// Bytes FF FE 41 00 with start 2, little-endian, give the single unit 0x0041.
std::u16string DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
  std::u16string out;
  out.reserve((bytes.size() - start) / 2);
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(bigEndian ? static_cast<char16_t>((b0 << 8) | b1)
                            : static_cast<char16_t>((b1 << 8) | b0));
  }
  return out;
}

// Each break closes the line that began at start, so "a", CR LF, LF, "b" gives "a", an empty line
// and "b".
template <typename Str>
std::vector<Str> SplitAtBreaks(const Str& text) {
  std::vector<Str> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, i - start));
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break and add
      // an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Only text after the last break is left here; when the text ends in a break, start equals its
  // size and nothing is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A negative char turns into a huge unsigned value, so bytes from 0x80 up are kept at either end
// even where char is signed. Text made up only of such blanks shrinks until b meets e and gives an
// empty string.
template <typename Str>
Str TrimControl(const Str& text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && static_cast<unsigned>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

}  // namespace

bool ReadWideTextFile(const std::string& path, std::u16string& text, TTextEncoding noMark) {
  // Cleared before anything can fail, so every false return leaves text empty.
  text.clear();
  const std::string host = ResolveFileName(path);
  if (host.empty()) return false;
  // Binary mode hands over the bytes unchanged, which the two-byte decoding depends on.
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Each test checks the size first, so a file shorter than a mark falls through to noMark.
  if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
    text = DecodeUtf16(bytes, 2, false);
  } else if (bytes.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
    text = DecodeUtf16(bytes, 2, true);
  } else if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
    text = Utf8ToWide(bytes.substr(3));
  } else if (noMark == TTextEncoding::Ansi) {
    text = AnsiToWide(bytes);
  } else {
    text = DecodeUtf16(bytes, 0, noMark == TTextEncoding::Utf16BE);
  }
  return true;
}

std::u16string DecodeUtf16Bytes(const std::string& bytes, bool bigEndian) {
  return DecodeUtf16(bytes, 0, bigEndian);
}

std::string EncodeUtf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t c : text) {
    const char hi = static_cast<char>(c >> 8);
    const char lo = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

std::vector<std::u16string> SplitWideLines(const std::u16string& text) { return SplitAtBreaks(text); }
std::vector<std::string> SplitLines(const std::string& text) { return SplitAtBreaks(text); }

bool ReadWideTextLines(const std::string& path, std::vector<std::u16string>& lines,
                       TTextEncoding noMark) {
  std::u16string text;
  const bool ok = ReadWideTextFile(path, text, noMark);
  // Runs after a failed read too: text is empty then, so lines loses its old content.
  lines = SplitWideLines(text);
  return ok;
}

std::u16string AnsiToWide(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Byte 0x80 becomes U+20AC through the table. An unassigned byte such as 0x81 has a 0 entry
    // and keeps its own value, as do the bytes outside 0x80..0x9F.
    if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] != 0) {
      out.push_back(kCp1252High[c - 0x80]);
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string WideToAnsi(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    // The order of the tests guards the table index: values below 0x80 are accepted first, so c -
    // 0x80 in the last test lies in 0..31.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) ||
        (c <= 0x9F && kCp1252High[c - 0x80] == 0)) {  // the five unassigned places map to themselves
      out.push_back(static_cast<char>(c));
      continue;
    }
    // Stays '?' unless the table holds c. U+20AC is found at index 0 and gives byte 0x80; U+0085
    // gets here because place 5 is assigned to another character, finds no match and becomes '?'.
    char mapped = '?';
    for (int i = 0; i < 32; ++i) {
      if (kCp1252High[i] != 0 && kCp1252High[i] == c) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out.push_back(mapped);
  }
  return out;
}

std::u16string Utf8ToWide(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // These defaults handle a malformed sequence: one U+FFFD is written and only one byte is
    // consumed, so decoding resumes at the very next byte. E2 82 41 gives U+FFFD twice and then
    // "A".
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
      const size_t need = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      // Keeps the payload bits of the lead byte; each continuation byte then adds six. For E2 82
      // AC, v goes from 0x2 to 0x82 to 0x20AC.
      uint32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
      // Checked before the loop so that a sequence cut off by the end of the text is never read
      // past it.
      bool ok = i + need <= text.size();
      for (size_t k = 1; ok && k < need; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (cc & 0x3F);
      }
      if (ok) {
        cp = v;
        len = need;
      }
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // Splits the 20 bits left after the subtraction into a surrogate pair: U+1F600 leaves
      // 0xF600, giving 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else if (cp > 0x10FFFF) {
      // Four-byte forms can carry values up to 0x1FFFFF, beyond the last code point UTF-16 can
      // express.
      out.push_back(0xFFFD);
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

// Works on its own copy and ignores the locale, so code page 1252 letters above 0x7F stay as they
// are.
std::string UpperCaseAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string LowerCaseAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Folding never changes a length, so texts of different sizes can be rejected at once.
bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool SameTextWide(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

std::string TrimText(const std::string& text) { return TrimControl(text); }
std::u16string TrimWide(const std::u16string& text) { return TrimControl(text); }

std::string WideToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Reverses the split in Utf8ToWide: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra ++i then skips the low half, which is already used.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // The value picks a length of one to four bytes, with six bits in each byte after the first;
    // U+20AC becomes E2 82 AC.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
