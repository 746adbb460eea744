#include "script/api/debug_api.h"

void SetUserDebugValue(const std::string& value) { UserDebugValue = value; }
