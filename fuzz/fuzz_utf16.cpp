// The UTF-16 reader and the text conversions: any bytes as a text file in every encoding.
// Code units come back to the same bytes, lines hold no line breaks and join back to the
// text, and the conversions that can be undone are undone exactly.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/os/utf16_reader.h"

namespace {

bool HasLoneSurrogate(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string even = bytes.substr(0, size & ~size_t{1});
  for (bool big : {false, true}) {
    const std::u16string units = DecodeUtf16Bytes(bytes, big);
    FUZZ_CHECK(units.size() == size / 2);
    FUZZ_CHECK(EncodeUtf16Bytes(units, big) == even);
    if (!HasLoneSurrogate(units)) FUZZ_CHECK(Utf8ToWide(WideToUtf8(units)) == units);
  }
  FUZZ_CHECK(WideToAnsi(AnsiToWide(bytes)) == bytes);

  const std::string name = fuzz::Put("text.txt", bytes);
  for (TTextEncoding encoding : {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE, TTextEncoding::Ansi}) {
    std::u16string text;
    FUZZ_CHECK(ReadWideTextFile(name, text, encoding));
    std::vector<std::u16string> lines;
    FUZZ_CHECK(ReadWideTextLines(name, lines, encoding));
    FUZZ_CHECK(lines == SplitWideLines(text));
    std::u16string joined;
    for (const std::u16string& line : lines) {
      FUZZ_CHECK(line.find(u'\r') == std::u16string::npos && line.find(u'\n') == std::u16string::npos);
      joined += line;
    }
    std::u16string plain;
    for (char16_t c : text) {
      if (c != u'\r' && c != u'\n') plain += c;
    }
    FUZZ_CHECK(joined == plain);
  }
  for (const std::string& line : SplitLines(bytes)) {
    FUZZ_CHECK(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
  }
  return 0;
}
