#pragma once
// The dialogs live in services/dialogs.h; this name stays for the units that include it.
#include "services/dialogs.h"
#include "services/dialog_display.h"
