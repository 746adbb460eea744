#pragma once
// The text of one compiler message, as the script host writes it to the log:
// "[Error] ", "[Hint] " or "[Warning] ", the module name (always empty here),
// ": " and the text of the code. The position is not part of the text.
#include <string>

#include "script/compiler/data_model.h"

std::string ScMessageToString(const TScPascalCompilerMessage& Msg);
