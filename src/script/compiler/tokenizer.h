#pragma once
// The script tokenizer: turns the whole source of one script (or of one host
// prototype string) into a token list in one pass; the compiler then walks the
// list with a cursor. Comments and white space are dropped, identifiers and
// reserved words are stored upper-cased (the language ignores case in names),
// literals keep their exact bytes. Positions are byte offsets into the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/support/sc_lists.h"

// Token kinds; the numbers are fixed and part of the compiler's interface.
enum TScPasToken : uint8_t {
  TKINT_Comment = 0,     // internal, never stored
  TKINT_WhiteSpace = 1,  // internal, never stored
  TK_EOF = 2,
  TK_Identifier = 3,
  TK_SemiColon = 4,
  TK_Comma = 5,
  TK_Period = 6,
  TK_Colon = 7,
  TK_OpenRound = 8,
  TK_CloseRound = 9,
  TK_OpenBlock = 10,
  TK_CloseBlock = 11,
  TK_Assignment = 12,
  TK_Equal = 13,
  TK_NotEqual = 14,
  TK_Greater = 15,
  TK_GreaterEqual = 16,
  TK_Less = 17,
  TK_LessEqual = 18,
  TK_Plus = 19,
  TK_Minus = 20,
  TK_Divide = 21,
  TK_Multiply = 22,
  TK_Integer = 23,
  TK_Real = 24,
  TK_String = 25,
  TK_Char = 26,
  TK_HexInt = 27,
  TK_AddressOf = 28,
  TK_Dereference = 29,
  KW_and = 30,
  KW_array,
  KW_begin,
  KW_case,
  KW_const,
  KW_div,
  KW_do,
  KW_downto,
  KW_else,
  KW_end,
  KW_for,  // 40
  KW_function,
  KW_if,
  KW_in,
  KW_mod,
  KW_not,
  KW_of,
  KW_or,
  KW_procedure,
  KW_program,
  KW_repeat,  // 50
  KW_record,
  KW_set,
  KW_shl,
  KW_shr,
  KW_then,
  KW_to,
  KW_type,
  KW_until,
  KW_uses,
  KW_var,  // 60
  KW_while,
  KW_with,
  KW_xor,
  KW_exit,
  KW_break,
  KW_class,
  KW_constructor,
  KW_destructor,
  KW_inherited,
  KW_private,  // 70
  KW_public,
  KW_published,
  KW_protected,
  KW_property,
  KW_virtual,
  KW_override,
  KW_As,
  KW_Is,
  KW_Unit,
  KW_Continue,  // 80
  KW_Try,
  KW_Except,
  KW_Finally,
  KW_External,
  KW_Forward,
  KW_Export,
  KW_Label,
  KW_Goto,
  KW_Chr,
  KW_Ord,  // 90
};

// One stored token. Its data is a view of the token list's copy of the text.
struct TScToken {
  uint32_t Pos = 0;             // byte offset of the first character, from 0
  // Length of the data at Pos: identifiers (upper-cased in the copy), TK_Integer,
  // TK_Real, TK_String (quotes included), TK_Char and TK_HexInt ('$' included).
  // 0 for every other kind, whose data is empty.
  uint32_t DataLength = 0;
  TScPasToken Token = TK_EOF;   // kind
};

// The tokens of one text, held by value, with the copy of the text their data
// is read from: identifiers are upper-cased in the copy, every other byte is kept.
// A token is 12 bytes and owns nothing, so a list of a large script is a
// fraction of the text's size in tokens and is emptied without a pass over it.
class TScTokenList {
 public:
  uint32_t Count() const { return static_cast<uint32_t>(FItems.size()); }
  // The token at I, or nullptr when I is not below Count().
  const TScToken* GetItem(uint32_t I) const { return I < FItems.size() ? &FItems[I] : nullptr; }
  // The data of a token of this list (empty for kinds without data).
  std::string_view Data(const TScToken& T) const { return {FText.data() + T.Pos, T.DataLength}; }
  void Clear() {
    FItems.clear();
    FText.clear();
  }

 private:
  friend class TScPascalParser;
  std::vector<TScToken> FItems;
  std::string FText;
};

enum TScParserErrorKind : uint8_t {
  iNoError = 0,
  iCommentError = 1,
  iStringError = 2,
  iCharError = 3,
  iSyntaxError = 4,
};

struct TScParserError {
  TScParserErrorKind Kind = iNoError;
  uint32_t Position = 0;  // offset where the offending token starts
};

// Looks a reserved word up (among the words of its first letter and length);
// Word must already be upper-case. Answers TK_Identifier when it is no reserved word.
TScPasToken ScLookupReservedWord(const std::string& Word);

class TScPascalParser {
 public:
  TScPascalParser();
  ~TScPascalParser();
  TScPascalParser(const TScPascalParser&) = delete;
  TScPascalParser& operator=(const TScPascalParser&) = delete;

  // Frees every token.
  void Clear();
  // Tokenizes Text up to its end or its first zero byte, always ending the list
  // with a TK_EOF token at the end offset; the cursor is then 0. On the first bad
  // token the list is emptied, E holds the kind and start offset, and the result is false.
  bool SetText(const std::string& Text, TScParserError& E);
  // Advances the cursor; past the last token the cursor becomes $FFFFFFFF.
  void Next() {
    if (FCurrToken != 0xFFFFFFFFu && FCurrToken + 1 < FTokens.Count()) ++FCurrToken;
    else FCurrToken = 0xFFFFFFFFu;
  }
  // Kind of the current token; TK_EOF when the cursor is not on a token.
  TScPasToken CurrTokenID() const {
    const TScToken* t = Current();
    return t != nullptr ? t->Token : TK_EOF;
  }
  // Data of the current token, or the empty string. The view stays valid until
  // the next SetText or Clear of this parser.
  std::string_view GetToken() const {
    const TScToken* t = Current();
    return t != nullptr ? FTokens.Data(*t) : std::string_view();
  }
  // Offset of the current token, or 0 when the cursor is not on a token.
  uint32_t GetCurrTokenPos() const {
    const TScToken* t = Current();
    return t != nullptr ? t->Pos : 0;
  }

  // The token list and the cursor ($FFFFFFFF: not on a token). The compiler may
  // save and restore the cursor to look ahead.
  TScTokenList FTokens;
  uint32_t FCurrToken;

 private:
  // The tokens are read at every step of the compiler: these stay inline.
  const TScToken* Current() const { return FTokens.GetItem(FCurrToken); }
};
