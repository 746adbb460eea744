#include "core/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/os/user_folders.h"

namespace {

int LockFile = -1;

}  // namespace

std::string SingleInstanceLockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr && *runtime == '/' ? std::string(runtime) : SystemTempFolder();
  return folder + "/" + name + ".lock";
}

bool AcquireSingleInstance(const std::string& name) {
  if (LockFile >= 0) return true;
  // Never follows a link planted under the name in a shared temporary folder.
  const int fd = ::open(SingleInstanceLockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no lock file can be made: nothing tells of another copy
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  LockFile = fd;
  return true;
}

void ReleaseSingleInstance() {
  if (LockFile < 0) return;
  ::flock(LockFile, LOCK_UN);
  ::close(LockFile);
  LockFile = -1;
}
