/*
 * Loads an INI file into a list of lines and answers look-ups through an index from upper-cased
 * section and key names to line numbers. The lines are the only copy of the data: a read takes a
 * line number from the index and splits that line again, while a write edits the lines, rebuilds
 * the index and, if so chosen at construction, replaces the file on disk. Typed values pass
 * through text, using the parsers and the formatter at the end. Text() turns the lines back into
 * bytes with the line ends and encoding noticed on loading.
 */
#include "platform/os/ini_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"

namespace {

std::string TrimBlanks(const std::string& text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

// The section name of a "[name]" line, or false when the line is no section header.
bool SectionHeader(const std::string& line, std::string& name) {
  const std::string t = TrimBlanks(line);
  if (t.empty() || t[0] != '[') return false;
  const size_t close = t.find(']');
  // The length is close - 1 because the name starts after the bracket: "[ab]" has close 3 and a
  // name of 2 characters. Without a "]" the rest of the line is the name, and text after the "]"
  // is ignored.
  name = TrimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// Splits a "key=value" line; false for comments and lines without "=".
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  const std::string t = TrimBlanks(line);
  if (t.empty() || t[0] == ';') return false;
  // Only the first "=" splits, so "a=b=c" gives the key "a" and the value "b=c".
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = TrimBlanks(t.substr(0, eq));
  value = TrimBlanks(t.substr(eq + 1));
  return true;
}

}  // namespace

TIniFile::TIniFile(const std::string& fileName, bool storeEachWrite)
    : FFileName(fileName), FHostPath(ResolveFileName(fileName)), FStoreEachWrite(storeEachWrite) {
  // With no host path the object stays empty and reads give their defaults; Store refuses to write
  // it.
  if (FHostPath.empty()) return;
  // A folder or a device where the file should be reads like a missing file: reading it
  // would fail half-way (a folder opens, then its read throws), and every caller already
  // copes with an empty file.
  struct stat info {};
  if (stat(FHostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::ifstream in(FHostPath, std::ios::binary);
  if (!in) return;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The mark is cut off before decoding and remembered in FUtf16, so that Text() can put it back.
  // From here on the lines are 8-bit text whatever the file's encoding.
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    FUtf16 = bytes[0] == '\xFF' ? 1 : 2;
    bytes = WideToAnsi(DecodeUtf16Bytes(bytes.substr(2), FUtf16 == 2));
  }
  FLines = SplitLines(bytes);
  BuildIndex();
  // Keep the file's own line ends when writing it back.
  FCrLf = bytes.find('\n') == std::string::npos || bytes.find("\r\n") != std::string::npos;
}

void TIniFile::BuildIndex() {
  FIndex.clear();
  TSectionIndex* current = nullptr;  // null before the first header and in repeated sections
  std::string name;
  std::string value;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (SectionHeader(FLines[i], name)) {
      // Only the first section of a name is ever looked in.
      const auto [it, added] = FIndex.try_emplace(UpperCaseAscii(name));
      current = added ? &it->second : nullptr;
      // When the header is the last line, body equals FLines.size(), one past the end; WriteString
      // then inserts at the end of the list.
      if (current != nullptr) current->body = static_cast<int32_t>(i + 1);
    } else if (current != nullptr && KeyLine(FLines[i], name, value)) {
      current->keys.try_emplace(UpperCaseAscii(name), static_cast<int32_t>(i));  // the first one wins
    }
  }
}

const TIniFile::TSectionIndex* TIniFile::FindSection(const std::string& section) const {
  const auto it = FIndex.find(UpperCaseAscii(section));
  return it == FIndex.end() ? nullptr : &it->second;
}

int32_t TIniFile::FindKey(const TSectionIndex& section, const std::string& key) {
  const auto it = section.keys.find(UpperCaseAscii(key));
  return it == section.keys.end() ? -1 : it->second;
}

// The index holds line numbers, not values, so it must match FLines at each look-up. A key with
// nothing after its "=" is found with an empty value, and ReadString then returns that instead of
// the default.
bool TIniFile::FindValue(const std::string& section, const std::string& key,
                         std::string& value) const {
  const TSectionIndex* found = FindSection(section);
  if (found == nullptr) return false;
  const int32_t line = FindKey(*found, key);
  if (line < 0) return false;
  std::string name;
  return KeyLine(FLines[static_cast<size_t>(line)], name, value);
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  std::string value;
  return FindValue(section, key, value) ? value : def;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t def) const {
  std::string text;
  int32_t value = 0;
  if (!FindValue(section, key, text) || !ParseIntegerText(text, value)) return def;
  return value;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  std::string text;
  double value = 0;
  if (!FindValue(section, key, text) || !ParseFloatText(text, value)) return def;
  return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Words such as "true" are not numbers, so they give the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  std::string clean = value;
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // found points into FIndex, which stays untouched until BuildIndex below; it must not be used
  // after that call.
  const TSectionIndex* found = FindSection(section);
  if (found == nullptr) {
    FLines.push_back("[" + section + "]");
    FLines.push_back(key + "=" + clean);
  } else {
    const int32_t body = found->body;
    const int32_t line = FindKey(*found, key);
    if (line >= 0) {
      std::string name;
      std::string old;
      KeyLine(FLines[static_cast<size_t>(line)], name, old);
      // The key keeps the spelling it has in the file, but blanks around it and the "=" go:
      // writing 7 to VOLUME turns "Volume = 5" into "Volume=7".
      FLines[static_cast<size_t>(line)] = name + "=" + clean;
    } else {
      // After the section's last non-blank line, so blank lines before the next
      // section stay where they are.
      size_t end = static_cast<size_t>(body);
      std::string name;
      // With the lines "[A]", "x=1", "" and "[B]", body is 1 and end becomes 2, so the new key
      // lands right below "x=1". In a section with no text, end stays at body, right below the
      // header.
      for (size_t i = static_cast<size_t>(body); i < FLines.size(); ++i) {
        if (SectionHeader(FLines[i], name)) break;
        if (!TrimBlanks(FLines[i]).empty()) end = i + 1;
      }
      FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(end), key + "=" + clean);
    }
    // The written line is now the key's first in the sections of that name; the later
    // ones were never read (the first wins) and would only make the file say two things.
    const std::string upperSection = UpperCaseAscii(section);
    const std::string upperKey = UpperCaseAscii(key);
    bool inSection = false, seen = false;
    std::string name;
    std::string old;
    // The scan covers the whole file, because a section name may be repeated further down and its
    // copies of the key have to go too.
    for (size_t i = 0; i < FLines.size();) {
      if (SectionHeader(FLines[i], name)) {
        inSection = UpperCaseAscii(name) == upperSection;
      } else if (inSection && KeyLine(FLines[i], name, old) && UpperCaseAscii(name) == upperKey) {
        if (seen) {
          FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i));
          // Erasing moved the next line to index i, so i must not advance or that line would be
          // skipped.
          continue;
        }
        seen = true;
      }
      ++i;
    }
  }
  // Inserting or erasing shifts the numbers of the lines that follow, so the old index is stale.
  // It is rebuilt before storing, and if Store throws, the new value remains readable in memory.
  BuildIndex();
  if (FStoreEachWrite) Store();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FormatFloatText(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// Each line gets a line end, including the last, even if the loaded file ended without one.
std::string TIniFile::Text() const {
  const char* eol = FCrLf ? "\r\n" : "\n";
  std::string bytes;
  for (const std::string& line : FLines) {
    bytes += line;
    bytes += eol;
  }
  if (FUtf16 != 0) {
    bytes = (FUtf16 == 1 ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) +
            EncodeUtf16Bytes(AnsiToWide(bytes), FUtf16 == 2);
  }
  return bytes;
}

void TIniFile::Store() const {
  const std::string bytes = Text();
  // Write beside the file and rename over it, so a failed write never loses the old copy.
  if (FHostPath.empty()) throw EIniFileException("Unable to write to " + FFileName);
  // The same temporary name as the game's other files, so a start after a kill can
  // recognise and clear it.
  std::string temp = FHostPath + ".saving-XXXXXX";
  // mkstemp creates the file readable and writable by its owner only, so the rights are set
  // explicitly below: those of the file being replaced, or the usual ones for a new file.
  const int fd = mkstemp(temp.data());
  if (fd < 0) throw EIniFileException("Unable to write to " + FFileName);
  struct stat st {};
  if (stat(FHostPath.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    // The process's mask can only be read by setting it, so it is set to 0 and put back at once. A
    // mask of 022 gives a new file the rights 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  size_t done = 0;
  bool ok = true;
  // write may take fewer bytes than offered, so the loop goes on from done. An interrupted call is
  // repeated; any other result of 0 or less ends the loop as a failure.
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the file's name
  // on incomplete contents.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), FHostPath.c_str()) != 0) ok = false;
  if (!ok) {
    // unlink may change errno, so the earlier value is kept and put back before the throw.
    const int err = errno;
    unlink(temp.c_str());
    errno = err;
    throw EIniFileException("Unable to write to " + FFileName);
  }
}

// On failure value is left unchanged. "$FF" gives 255, "-0x10" gives -16, and "12abc" is refused.
bool ParseIntegerText(const std::string& text, int32_t& value) {
  const std::string t = TrimText(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == '$') {
    base = 16;
    i += 1;
  }
  // Refuses empty text as well as a sign or a hexadecimal prefix with no digits after it.
  if (i >= t.size()) return false;
  uint64_t magnitude = 0;
  const char* first = t.data() + i;
  const char* last = t.data() + t.size();
  // An unsigned target makes from_chars refuse a second sign, as in "--5". A number too large for
  // 64 bits sets ec, and leftover characters leave ptr short of last.
  const auto [ptr, ec] = std::from_chars(first, last, magnitude, base);
  if (ec != std::errc() || ptr != last) return false;
  if (base == 16) {
    // Hexadecimal covers the full 32 bits; the sign applies afterwards.
    if (magnitude > 0xFFFFFFFFull) return false;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Unsigned negation wraps instead of overflowing: "-0xFFFFFFFF" gives 1.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  // The negative side reaches one further: "-2147483648" passes, "2147483648" does not. The
  // negation below runs in 64 bits because that magnitude does not fit a positive int32_t.
  if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull) return false;
  value = negative ? static_cast<int32_t>(0 - static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return true;
}

// The form is checked by hand first, since from_chars alone would also accept words such as "inf"
// and "nan". value changes only on success.
bool ParseFloatText(const std::string& text, double& value) {
  const std::string t = TrimText(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t mantissa = i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." does not.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  // from_chars takes no leading '+'; the sign is applied here.
  double parsed = 0;
  const auto [ptr, ec] = std::from_chars(t.data() + mantissa, t.data() + t.size(), parsed);
  // A number beyond the range of a double, such as "1e999", sets ec and is refused here.
  if (ec != std::errc() || ptr != t.data() + t.size()) return false;
  value = (mantissa > 0 && t[0] == '-') ? -parsed : parsed;
  return true;
}

std::string FormatFloatText(double value) {
  // ParseFloatText refuses these words, so ReadFloat gives its default for them.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0 and is written without its sign.
  if (value == 0) return "0";
  // 15 significant digits, then trailing zeros dropped.
  char buf[64];
  // Precision 14 counts the digits after the point; with the one before it that makes 15. So 12.5
  // becomes "1.25000000000000e+01", which leaves the digits "125" and the exponent 1.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  const std::string sci(buf, res.ptr);
  const size_t ePos = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
    if (sci[i] != '.') digits.push_back(sci[i]);
  }
  const int exponent = std::stoi(sci.substr(ePos + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // 0.00012 has the digits "12" and the exponent -4, so three zeros follow the point.
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // An exponent of 3 means 4 digits before the point: the digits "12" are padded to "1200". With
    // "125" and the exponent 1 the point goes after two digits, giving "12.5".
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits + std::string(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
  }
  return out;
}
