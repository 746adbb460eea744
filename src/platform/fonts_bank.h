#pragma once
// The font bank: the game's named fonts, loaded from the current language's
// "font\FontSettings.ini" (one section per font), looked up by name.
#include <string>

struct TFont;

void InitializeFontBank();
void DisposeFontBank();
// The font of that name (any case); null, with an error logged, when the bank has none.
TFont* getFont(const std::string& name);
// Its index in the bank, or -1 (logged).
int getFontID(const std::string& name);
