/*
 * Reports memory sizes in bytes by multiplying page counts from the system by its page size; no
 * state is kept between calls.
 */
#include "platform/os/memory.h"

#include <cstdio>

#include <unistd.h>

bool ReadWorkingSetBytes(uint64_t& bytes) {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return false;
  unsigned long long size = 0, resident = 0;
  // The second field is the resident page count: 1000 pages of 4096 bytes give 4096000. On failure
  // bytes stays unchanged.
  const int fields = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  if (fields != 2) return false;
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return false;
  bytes = static_cast<uint64_t>(resident) * static_cast<uint64_t>(page);
  return true;
}

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
}
