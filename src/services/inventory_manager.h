#pragma once
// The inventory model lives in services/inventory.h.
#include "services/inventory.h"
