#pragma once
// The single-instance check: a named lock held for the life of the process. The name
// becomes a lock file in $XDG_RUNTIME_DIR (else the temporary folder) held with an
// exclusive flock, which the system releases when the process ends, however it ends.
#include <string>

// Takes the lock of that name. False when another process holds it (or the lock file
// cannot be opened at all, which is treated the same way only when it is held).
bool AcquireSingleInstance(const std::string& name);
// Releases the lock taken by this process (for tests; the process end releases it too).
void ReleaseSingleInstance();
// The lock file's path for a name.
std::string SingleInstanceLockPath(const std::string& name);
