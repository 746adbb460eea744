#include "script/compiler/tokenizer.h"

#include <cstring>

namespace {

struct TReservedWord {
  const char* Name;
  TScPasToken Kind;
};

// Sorted by spelling (byte order).
constexpr TReservedWord kReservedWords[] = {
    {"AND", KW_and},           {"ARRAY", KW_array},         {"AS", KW_As},
    {"BEGIN", KW_begin},       {"BREAK", KW_break},         {"CASE", KW_case},
    {"CHR", KW_Chr},           {"CLASS", KW_class},         {"CONST", KW_const},
    {"CONSTRUCTOR", KW_constructor}, {"CONTINUE", KW_Continue}, {"DESTRUCTOR", KW_destructor},
    {"DIV", KW_div},           {"DO", KW_do},               {"DOWNTO", KW_downto},
    {"ELSE", KW_else},         {"END", KW_end},             {"EXCEPT", KW_Except},
    {"EXIT", KW_exit},         {"EXPORT", KW_Export},       {"EXTERNAL", KW_External},
    {"FINALLY", KW_Finally},   {"FOR", KW_for},             {"FORWARD", KW_Forward},
    {"FUNCTION", KW_function}, {"GOTO", KW_Goto},           {"IF", KW_if},
    {"IN", KW_in},             {"INHERITED", KW_inherited}, {"IS", KW_Is},
    {"LABEL", KW_Label},       {"MOD", KW_mod},             {"NOT", KW_not},
    {"OF", KW_of},             {"OR", KW_or},               {"ORD", KW_Ord},
    {"OVERRIDE", KW_override}, {"PRIVATE", KW_private},     {"PROCEDURE", KW_procedure},
    {"PROGRAM", KW_program},   {"PROPERTY", KW_property},   {"PROTECTED", KW_protected},
    {"PUBLIC", KW_public},     {"PUBLISHED", KW_published}, {"RECORD", KW_record},
    {"REPEAT", KW_repeat},     {"SET", KW_set},             {"SHL", KW_shl},
    {"SHR", KW_shr},           {"THEN", KW_then},           {"TO", KW_to},
    {"TRY", KW_Try},           {"TYPE", KW_type},           {"UNIT", KW_Unit},
    {"UNTIL", KW_until},       {"USES", KW_uses},           {"VAR", KW_var},
    {"VIRTUAL", KW_virtual},   {"WHILE", KW_while},         {"WITH", KW_with},
    {"XOR", KW_xor},
};
static_assert(sizeof(kReservedWords) / sizeof(kReservedWords[0]) == 61);

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The source seen as a zero-terminated byte string. The text is a std::string,
// whose byte at Size is always 0, and every reader stops at a 0 byte: At() is
// never asked past Size.
struct TSource {
  const unsigned char* Bytes;
  size_t Size;
  unsigned char At(size_t p) const { return Bytes[p]; }
};

// Byte classes of the tokenizer, and ASCII upper-casing, as tables.
constexpr uint8_t kIdentStart = 1;  // a letter or '_'
constexpr uint8_t kIdentPart = 2;   // a letter, '_' or a digit
struct TByteTables {
  uint8_t Class[256] = {};
  char Upper[256] = {};
  constexpr TByteTables() {
    for (int c = 0; c < 256; ++c) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
      const bool digit = c >= '0' && c <= '9';
      Class[c] = static_cast<uint8_t>((letter ? kIdentStart : 0) | (letter || digit ? kIdentPart : 0));
      Upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
};
constexpr TByteTables kBytes;

struct TParsed {
  TScPasToken Kind;
  size_t Length;
  TScParserErrorKind Error;
};

TParsed ParseToken(const TSource& s, size_t p) {
  auto ok = [](TScPasToken k, size_t len) { return TParsed{k, len, iNoError}; };
  auto fail = [](TScParserErrorKind e) { return TParsed{TK_EOF, 0, e}; };
  unsigned char c = s.At(p);
  size_t q = p + 1;
  switch (c) {
    case 0:
      return ok(TK_EOF, 0);
    case '\t': case '\n': case '\r': case ' ':
      while (s.At(q) == '\t' || s.At(q) == '\n' || s.At(q) == '\r' || s.At(q) == ' ') ++q;
      return ok(TKINT_WhiteSpace, q - p);
    case '$':
      while (IsHexDigit(s.At(q))) ++q;
      return ok(TK_HexInt, q - p);
    case '#':
      if (s.At(q) == '$') {
        ++q;
        while (IsHexDigit(s.At(q))) ++q;
        return ok(TK_Char, q - p);
      }
      while (IsDigit(s.At(q))) ++q;
      if (IsLetter(s.At(q))) return fail(iCharError);
      return ok(TK_Char, q - p);
    case '\'':
      while (s.At(q) != '\'' && s.At(q) != 0 && s.At(q) != '\r' && s.At(q) != '\n') ++q;
      if (s.At(q) != '\'') return fail(iStringError);
      return ok(TK_String, q + 1 - p);
    case '{':
      while (s.At(q) != '}' && s.At(q) != 0) ++q;
      if (s.At(q) == 0) return fail(iCommentError);
      return ok(TKINT_Comment, q + 1 - p);
    case '(':
      if (s.At(q) != '*') return ok(TK_OpenRound, 1);
      // The search starts at the opener's '*', so "(*)" is a whole comment.
      while (!(s.At(q) == '*' && s.At(q + 1) == ')')) {
        if (s.At(q) == 0) return fail(iCommentError);
        ++q;
      }
      return ok(TKINT_Comment, q + 2 - p);
    case '/':
      if (s.At(q) != '/') return ok(TK_Divide, 1);
      while (s.At(q) != '\r' && s.At(q) != '\n') {
        if (s.At(q) == 0) return fail(iCommentError);
        ++q;
      }
      ++q;  // the line end
      if (s.At(q) == '\r' || s.At(q) == '\n') ++q;
      return ok(TKINT_Comment, q - p);
    case ':':
      return s.At(q) == '=' ? ok(TK_Assignment, 2) : ok(TK_Colon, 1);
    case '<':
      if (s.At(q) == '=') return ok(TK_LessEqual, 2);
      if (s.At(q) == '>') return ok(TK_NotEqual, 2);
      return ok(TK_Less, 1);
    case '>':
      return s.At(q) == '=' ? ok(TK_GreaterEqual, 2) : ok(TK_Greater, 1);
    case ')': return ok(TK_CloseRound, 1);
    case '*': return ok(TK_Multiply, 1);
    case '+': return ok(TK_Plus, 1);
    case ',': return ok(TK_Comma, 1);
    case '-': return ok(TK_Minus, 1);
    case '.': return ok(TK_Period, 1);
    case ';': return ok(TK_SemiColon, 1);
    case '=': return ok(TK_Equal, 1);
    case '@': return ok(TK_AddressOf, 1);
    case '[': return ok(TK_OpenBlock, 1);
    case ']': return ok(TK_CloseBlock, 1);
    case '^': return ok(TK_Dereference, 1);
    default:
      break;
  }
  if (IsLetter(c)) {
    while ((kBytes.Class[s.At(q)] & kIdentPart) != 0) ++q;
    return ok(TK_Identifier, q - p);  // reserved words are sorted out by the caller
  }
  if (IsDigit(c)) {
    bool period = false;
    for (;;) {
      unsigned char d = s.At(q);
      if (IsDigit(d)) {
        ++q;
      } else if (d == '.' && !period && IsDigit(s.At(q - 1))) {
        // No exponent part: "1.5E3" is the real 1.5 and the identifier E3.
        period = true;
        ++q;
      } else {
        break;
      }
    }
    return ok(period ? TK_Real : TK_Integer, q - p);
  }
  return fail(iSyntaxError);
}

}  // namespace

namespace {
constexpr size_t kReservedCount = sizeof(kReservedWords) / sizeof(kReservedWords[0]);
constexpr size_t kLongestReserved = 11;

// The reserved words by first letter and length: a name is compared with the one
// or two words of its first letter and length at most.
struct TReservedByLetterAndLength {
  // Word indexes ordered by first letter, then length, then table order; Start
  // holds where each (letter, length) begins, the entry after the last marks the end.
  uint8_t Words[kReservedCount] = {};
  uint8_t Start[26 * (kLongestReserved + 1) + 1] = {};
  constexpr TReservedByLetterAndLength() {
    size_t n = 0;
    for (size_t key = 0; key < 26 * (kLongestReserved + 1); ++key) {
      Start[key] = static_cast<uint8_t>(n);
      for (size_t i = 0; i < kReservedCount; ++i) {
        const char* name = kReservedWords[i].Name;
        size_t len = 0;
        while (name[len] != '\0') ++len;
        if (static_cast<size_t>(name[0] - 'A') * (kLongestReserved + 1) + len == key) Words[n++] = static_cast<uint8_t>(i);
      }
    }
    Start[26 * (kLongestReserved + 1)] = static_cast<uint8_t>(n);
  }
};
constexpr TReservedByLetterAndLength kReservedIndex;
static_assert(kReservedIndex.Start[26 * (kLongestReserved + 1)] == kReservedCount);

// The reserved word spelt by the Length bytes at Word in any letter case, or
// TK_Identifier. Names with a digit or '_' never match (reserved words are letters only).
TScPasToken LookupReservedBytes(const char* Word, size_t Length) {
  // Every reserved word has 2 to 11 letters: most names are settled without a search.
  if (Length < 2 || Length > kLongestReserved) return TK_Identifier;
  const char first = kBytes.Upper[static_cast<unsigned char>(Word[0])];
  if (first < 'A' || first > 'Z') return TK_Identifier;
  const size_t key = static_cast<size_t>(first - 'A') * (kLongestReserved + 1) + Length;
  for (uint8_t w = kReservedIndex.Start[key]; w < kReservedIndex.Start[key + 1]; ++w) {
    const TReservedWord& word = kReservedWords[kReservedIndex.Words[w]];
    size_t k = 1;
    while (k < Length && word.Name[k] == kBytes.Upper[static_cast<unsigned char>(Word[k])]) ++k;
    if (k == Length) return word.Kind;
  }
  return TK_Identifier;
}
}  // namespace

TScPasToken ScLookupReservedWord(const std::string& Word) {
  // The word must be upper case already: a lower-case letter is no match.
  for (char c : Word)
    if (c < 'A' || c > 'Z') return TK_Identifier;
  return LookupReservedBytes(Word.data(), Word.size());
}

TScPascalParser::TScPascalParser() : FCurrToken(0xFFFFFFFFu) {}

TScPascalParser::~TScPascalParser() { Clear(); }

void TScPascalParser::Clear() {
  FTokens.Clear();
  FCurrToken = 0xFFFFFFFFu;
}

bool TScPascalParser::SetText(const std::string& Text, TScParserError& E) {
  Clear();
  // A token and the space or sign after it take two bytes at least in most
  // scripts (generated ones average under three): room for that many tokens
  // spares the copies of a growing list; only the part filled is touched.
  std::vector<TScToken>& items = FTokens.FItems;
  items.reserve(Text.size() / 2 + 1);
  // Data is read from the list's copy of the text, where names are upper-cased.
  std::string& copy = FTokens.FText;
  copy.assign(Text);
  TSource s{reinterpret_cast<const unsigned char*>(Text.data()), Text.size()};
  size_t p = 0;
  for (;;) {
    TParsed t = ParseToken(s, p);
    if (t.Error != iNoError) {
      Clear();
      E.Kind = t.Error;
      E.Position = static_cast<uint32_t>(p);
      return false;
    }
    if (t.Kind == TK_EOF) break;
    if (t.Kind != TKINT_Comment && t.Kind != TKINT_WhiteSpace) {
      TScToken& tok = items.emplace_back();
      tok.Pos = static_cast<uint32_t>(p);
      tok.Token = t.Kind;
      if (t.Kind == TK_Identifier) {
        char* word = copy.data() + p;
        const TScPasToken kw = LookupReservedBytes(word, t.Length);
        if (kw != TK_Identifier) {
          tok.Token = kw;
        } else {
          tok.DataLength = static_cast<uint32_t>(t.Length);
          for (size_t k = 0; k < t.Length; ++k) word[k] = kBytes.Upper[static_cast<unsigned char>(word[k])];
        }
      } else if (t.Kind == TK_Integer || t.Kind == TK_Real || t.Kind == TK_String || t.Kind == TK_Char ||
                 t.Kind == TK_HexInt) {
        tok.DataLength = static_cast<uint32_t>(t.Length);
      }
    }
    p += t.Length;
  }
  TScToken& eof = items.emplace_back();
  eof.Pos = static_cast<uint32_t>(p);
  eof.Token = TK_EOF;
  FCurrToken = 0;
  E.Kind = iNoError;
  E.Position = 0;
  return true;
}
