#include "script/compiler/literals.h"

#include <cstdlib>

#include "script/compiler/tokenizer.h"
#include "script/support/sc_lists.h"

bool ScParseIntegerLiteral(std::string_view Text, uint64_t& Value) {
  size_t p = 0;
  unsigned base = 10;
  if (!Text.empty() && Text[0] == '$') {
    base = 16;
    p = 1;
  }
  if (p >= Text.size()) return false;
  uint64_t v = 0;
  for (; p < Text.size(); ++p) {
    char c = Text[p];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  Value = v;
  return true;
}

bool ScParseRealLiteral(std::string_view Text, long double& Value) {
  // The tokenizer only lets digits and one '.' through; the conversion below
  // relies on that, so check it again.
  if (Text.empty()) return false;
  bool point = false;
  for (char c : Text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // Build "mantissa e-fraction digits": strtold reads an exponent form without a
  // decimal point the same under every locale, so the process-wide decimal
  // separator cannot change how a literal reads.
  size_t dot = Text.find('.');
  std::string whole(Text.substr(0, dot));
  std::string frac(dot == std::string_view::npos ? std::string_view() : Text.substr(dot + 1));
  std::string mantissa = whole + frac;
  if (mantissa.empty()) return false;
  std::string form = mantissa + "e-" + std::to_string(frac.size());
  char* end = nullptr;
  long double v = std::strtold(form.c_str(), &end);
  if (end == nullptr || *end != '\0') return false;
  Value = v;
  return true;
}

uint8_t ScCharCodeByte(std::string_view Text) {
  std::string_view digits = !Text.empty() && Text[0] == '#' ? Text.substr(1) : Text;
  // StrToInt answers -1 for a code that does not convert, which is byte 255.
  return static_cast<uint8_t>(static_cast<uint32_t>(StrToInt(digits)) & 0xFFu);
}

std::string ScReadStringLiteral(TScPascalParser& Parser) {
  std::string out;
  for (;;) {
    TScPasToken kind = Parser.CurrTokenID();
    if (kind == TK_String) {
      std::string_view data = Parser.GetToken();
      if (data.size() >= 2) out += data.substr(1, data.size() - 2);
      Parser.Next();
      if (Parser.CurrTokenID() == TK_String) out += '\'';
    } else if (kind == TK_Char) {
      out += static_cast<char>(ScCharCodeByte(Parser.GetToken()));
      Parser.Next();
    } else {
      return out;
    }
  }
}
