// The codes of the languages that the language page offers, in its order, as the content
// root's "data_i18n\Languages.ini" lists them (the tests that read the sample point the
// content root at it first).
#pragma once

#include <string>
#include <vector>

#include "platform/os/ini_file.h"

inline std::vector<std::string> OfferedLanguageCodes() {
  const TIniFile list("data_i18n\\Languages.ini");
  std::vector<std::string> codes;
  for (int i = 0; list.SectionExists("Language " + std::to_string(i)); ++i)
    codes.push_back(list.ReadString("Language " + std::to_string(i), "Language", ""));
  return codes;
}
