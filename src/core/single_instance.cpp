#include "core/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/os/held_folder.h"
#include "platform/os/user_folders.h"

namespace {

int RuntimeLock = -1;
int DataLock = -1;

enum class TLock { Taken, Held, NoFile };

// Opens the runtime folder's lock file (never through a link planted under its name) and
// takes its lock. A file that exists but cannot be written is locked read-only: flock
// needs no write access.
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

bool AcquireSingleInstance(const std::string& name) {
  return RuntimeLock >= 0 || TakeLock(SingleInstanceLockPath(name), RuntimeLock) != TLock::Held;
}

TDataFolderLock AcquireDataFolderInstance(const std::string& dataFolder, std::string* reason) {
  if (DataLock >= 0 || dataFolder.empty()) return TDataFolderLock::Taken;
  // The folder itself is locked: opening it read-only needs no right to write in it, and
  // nothing put in the folder stands for it.
  const int fd = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = errno;
  if (fd >= 0) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      DataLock = fd;
      // Every write of a player's file makes sure first that the path still leads here.
      HoldDataFolder(fd, dataFolder);
      return TDataFolderLock::Taken;
    }
    error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return TDataFolderLock::Held;
  }
  if (reason != nullptr)
    *reason = "the data folder " + dataFolder + (fd >= 0 ? " cannot be locked (" : " cannot be opened (") +
              std::strerror(error) + ")";
  return TDataFolderLock::NotTaken;
}

void ReleaseSingleInstance() {
  if (DataLock >= 0) ReleaseHeldDataFolder();
  Release(DataLock);
  Release(RuntimeLock);
}
