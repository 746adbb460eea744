#pragma once
// The glints live in services/glints.h; this name stays for the units that include it.
#include "services/glints.h"
