#pragma once
// The game's named fonts, loaded from the current language's "font\FontSettings.ini"
// (one section per font, in file order). Everything that shows text asks for a font by
// name, without regard to letter case. Fonts handed out stay valid until the bank is
// disposed; after a reload (language change) they must be taken again.
#include <cstdint>
#include <memory>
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

// The bank, in file order.
extern std::vector<std::unique_ptr<TFontBankItem>> FontBank;

void InitializeFontBank();
// Frees every bank font; the records stay until the next InitializeFontBank.
void DisposeFontBank();
// The first font whose name equals the upper-cased name; null (logged) when none.
TFont* getFont(const std::string& name);
// Its index; 0 (logged) when none.
int32_t getFontID(const std::string& name);
