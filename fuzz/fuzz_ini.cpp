// INI files: any bytes read as an INI file. Every look-up answers what a plain scan of the
// lines with the same rules finds (first section and first key of a name, names without
// case), and a write changes its own key only: every other key reads as before, from the
// rewritten file too.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/os/ini_file.h"
#include "platform/os/utf16_reader.h"

namespace {

std::string Blanks(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

struct TLine {
  bool header = false;
  bool key = false;
  std::string name, value;
};

TLine Parse(const std::string& line) {
  TLine out;
  const std::string t = Blanks(line);
  if (!t.empty() && t[0] == '[') {
    out.header = true;
    const size_t close = t.find(']');
    out.name = Blanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  } else if (!t.empty() && t[0] != ';' && t.find('=') != std::string::npos) {
    out.key = true;
    out.name = Blanks(t.substr(0, t.find('=')));
    out.value = Blanks(t.substr(t.find('=') + 1));
  }
  return out;
}

// The value by a scan from the top, or "\x01missing".
std::string Scan(const std::vector<TLine>& lines, const std::string& section, const std::string& key) {
  size_t i = 0;
  while (i < lines.size() && !(lines[i].header && SameTextAscii(lines[i].name, section))) ++i;
  if (i == lines.size()) return "\x01missing";
  for (++i; i < lines.size() && !lines[i].header; ++i) {
    if (lines[i].key && SameTextAscii(lines[i].name, key)) return lines[i].value;
  }
  return "\x01missing";
}

std::string Flip(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string name = fuzz::Put("fuzz.ini", bytes);
  TIniFile ini(name);
  const bool utf16 = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;

  // The probes: every section and key the file names (and the same with the letter case
  // turned), plus names it does not hold.
  std::vector<TLine> lines;
  std::vector<std::pair<std::string, std::string>> probes;
  std::string section;
  const std::string text = utf16 ? WideToAnsi(DecodeUtf16Bytes(bytes.substr(2), bytes[0] == '\xFE')) : bytes;
  for (const std::string& raw : SplitLines(text)) {
    lines.push_back(Parse(raw));
    if (lines.back().header) section = lines.back().name;
    if (lines.back().key && probes.size() < 64) {
      probes.emplace_back(section, lines.back().name);
      probes.emplace_back(Flip(section), Flip(lines.back().name));
    }
  }
  probes.emplace_back("no such section", "k");
  probes.emplace_back(section, "no such key");

  std::vector<std::string> before;
  for (const auto& [s, k] : probes) {
    const std::string value = ini.ReadString(s, k, "\x01missing");
    FUZZ_CHECK(value == Scan(lines, s, k), "[%s] %s", s.c_str(), k.c_str());
    before.push_back(value);
    ini.ReadInteger(s, k, 0);
    ini.ReadFloat(s, k, 0);
    bool exists = false;
    for (const TLine& l : lines) exists = exists || (l.header && SameTextAscii(l.name, s));
    FUZZ_CHECK(ini.SectionExists(s) == exists, "[%s]", s.c_str());
  }

  // One write of a key the file holds (a fresh key and section when it holds none).
  const size_t pick = probes.size() > 2 ? data[size / 2] % (probes.size() - 2) : probes.size() - 2;
  const auto [ws, wk] = probes[pick];
  try {
    ini.WriteString(ws, wk, "written");
  } catch (const EIniFileException&) {
    return 0;
  }
  const TIniFile again(name);
  for (const TIniFile* file : {static_cast<const TIniFile*>(&ini), &again}) {
    FUZZ_CHECK(file->ReadString(ws, wk, "") == "written", "[%s] %s", ws.c_str(), wk.c_str());
    for (size_t i = 0; i < probes.size(); ++i) {
      const auto& [s, k] = probes[i];
      if (SameTextAscii(s, ws) && SameTextAscii(k, wk)) continue;
      // A new section is written only when the file had none of that name, so the keys
      // read before stay where they were.
      FUZZ_CHECK(file->ReadString(s, k, "\x01missing") == before[i], "[%s] %s after writing [%s] %s", s.c_str(),
                 k.c_str(), ws.c_str(), wk.c_str());
    }
  }
  return 0;
}
