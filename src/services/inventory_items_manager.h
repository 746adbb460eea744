#pragma once
// The item catalogue lives in services/inventory_catalogue.h.
#include "services/inventory_catalogue.h"
