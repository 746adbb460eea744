#pragma once
// The game's named fonts, loaded from the current language's "font\FontSettings.ini"
// (one section per font, in file order). Everything that shows text asks for a font by
// name, without regard to letter case.
//
// A font handed out stays at its address for the rest of the program: a reload (language
// change) loads each named font again in place, into the record that font had, so
// whoever holds it draws with the new language's font without asking again. A font
// that the new language does not name stays too, without glyphs (it draws nothing),
// and is not found by name until a language names it again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/fonts.h"

// The font file used when a section names none.
extern const char* const DefaultFontFileName;

struct TFontBankItem {
  std::string FontName;  // the section name, upper-cased
  bool smoothed = true;
  TFont font;
};

// The fonts of the current language, in file order (the records are owned elsewhere and
// outlive this list).
extern std::vector<TFontBankItem*> FontBank;

void InitializeFontBank();
// Frees every font's glyphs and handle; the records stay where they are.
void DisposeFontBank();
// The first font whose name equals the upper-cased name; null (logged) when none.
TFont* getFont(const std::string& name);
// Its index; 0 (logged) when none.
int32_t getFontID(const std::string& name);
