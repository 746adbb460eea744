#include "core/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/os/user_folders.h"

namespace {

int RuntimeLock = -1;
int DataLock = -1;

enum class TLock { Taken, Held, NoFile };

// Opens the lock file (never through a link planted under its name) and takes its lock.
// A file that exists but cannot be written (read-only storage) is locked read-only:
// flock needs no write access.
TLock TakeLock(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return TLock::NoFile;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    return held ? TLock::Held : TLock::NoFile;
  }
  return TLock::Taken;
}

void Release(int& fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  fd = -1;
}

}  // namespace

std::string SingleInstanceLockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr && *runtime == '/' ? std::string(runtime) : SystemTempFolder();
  return folder + "/" + name + ".lock";
}

std::string DataFolderLockPath(const std::string& name, const std::string& dataFolder) {
  if (dataFolder.empty()) return {};
  return dataFolder + (dataFolder.back() == '/' ? "" : "/") + name + ".lock";
}

bool AcquireSingleInstance(const std::string& name) {
  return RuntimeLock >= 0 || TakeLock(SingleInstanceLockPath(name), RuntimeLock) != TLock::Held;
}

bool AcquireDataFolderInstance(const std::string& name, const std::string& dataFolder) {
  if (DataLock >= 0 || dataFolder.empty()) return true;
  return TakeLock(DataFolderLockPath(name, dataFolder), DataLock) != TLock::Held;
}

void ReleaseSingleInstance() {
  Release(DataLock);
  Release(RuntimeLock);
}
