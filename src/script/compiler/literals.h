#pragma once
// Readers for the literal tokens of the script language, shared by the constant
// reader and the expression compiler. They turn token text into values; the
// callers decide which type numbering the values carry.
#include <cstdint>
#include <string>
#include <string_view>

class TScPascalParser;

// Value of an integer (decimal) or '$' hexadecimal literal as written, at most
// 2^64 - 1. False when the text does not convert (no digits, a bad digit, too large).
bool ScParseIntegerLiteral(std::string_view Text, uint64_t& Value);

// Value of a real literal ("1.5", "3."). False when the text does not convert.
bool ScParseRealLiteral(std::string_view Text, long double& Value);

// The byte of a character-code token ("#65", "#$4A"): its number modulo 256;
// a code that does not convert gives 255.
uint8_t ScCharCodeByte(std::string_view Text);

// Joins the run of string and character-code tokens that starts at the parser's
// current token into one text and leaves the cursor on the first other token. A
// string token adds its text without the enclosing quotes; when the next token is
// again a string token one quote character is added first, so a doubled quote
// inside a literal reads as one quote. A character code adds its byte.
std::string ScReadStringLiteral(TScPascalParser& Parser);
