#pragma once
// Memory figures of the process and the machine, for the developer overlay.
#include <cstdint>

// The process's resident set (its working set) in bytes, from /proc/self/statm; false
// when it cannot be read.
bool ReadWorkingSetBytes(uint64_t& bytes);
// Physical memory of the machine in bytes (0 when unknown).
uint64_t PhysicalMemoryBytes();
