#include "platform/os/private_temp.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/user_folders.h"

const char* const kPrivateTempMarker = ".private-temp-folder";

namespace {

std::string TempRoot() {
  std::string root = SystemTempFolder();
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name is the prefix, "-" and the six letters or digits mkdtemp puts there.
bool MadeName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '-')
    return false;
  for (size_t i = prefix.size() + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether the folder (open as fd) carries this user's mark: a file, not a link.
bool Marked(int fd) {
  struct stat mark {};
  return ::fstatat(fd, kPrivateTempMarker, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode) &&
         mark.st_uid == ::geteuid();
}

// The folder held (open as fd, locked) is emptied of its files and removed; a folder that
// holds anything but files is not of our making and is left as it is.
bool RemoveHeldFolder(const std::string& path, int fd) {
  const int listing = ::dup(fd);
  if (listing < 0) return false;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return false;
  }
  std::vector<std::string> files;
  bool onlyFiles = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) {
      onlyFiles = false;
      break;
    }
    files.push_back(name);
  }
  ::closedir(dir);
  if (!onlyFiles) return false;
  for (const std::string& name : files) ::unlinkat(fd, name.c_str(), 0);
  return ::rmdir(path.c_str()) == 0;
}

}  // namespace

TPrivateTempFolder CreatePrivateTempFolder(const std::string& prefix) {
  // A folder just made that cannot be held (no descriptor is left, or another start's
  // clean-up holds it for the moment of its look, leaving it alone since it carries no
  // mark) is removed again, and another is made: an unmarked folder would never be
  // removed by a later start.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = TempRoot() + prefix + "-XXXXXX";
    // mkdtemp picks a name nobody holds yet and creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    ::chmod(pattern.c_str(), S_IRWXU);
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      ::rmdir(pattern.c_str());  // only an empty folder goes, never a link
      continue;
    }
    struct stat held {}, named {};
    const bool same = ::fstat(fd, &held) == 0 && ::lstat(pattern.c_str(), &named) == 0 && SameFile(held, named);
    if (!same || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // The folder at the name is the one made here (and still empty: nothing is put in an
      // unmarked folder) only when it is the one opened.
      if (same) ::rmdir(pattern.c_str());
      ::close(fd);
      continue;
    }
    // Marked while held, before anything else is put in: a clean-up never sees it marked
    // and unheld while this process lives.
    const int mark = ::openat(fd, kPrivateTempMarker, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mark < 0) {
      ::rmdir(pattern.c_str());
      ::close(fd);
      return {};
    }
    ::close(mark);
    return {pattern, fd};
  }
  return {};
}

bool RemovePrivateTempFolder(TPrivateTempFolder& folder) {
  bool removed = folder.path.empty();
  if (!folder.path.empty() && folder.hold >= 0) {
    ::unlinkat(folder.hold, kPrivateTempMarker, 0);
    removed = ::rmdir(folder.path.c_str()) == 0;
    // A folder that stays (something else is left in it) keeps its mark.
    if (!removed) {
      const int mark =
          ::openat(folder.hold, kPrivateTempMarker, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (mark >= 0) ::close(mark);
    }
  }
  ReleasePrivateTempFolder(folder);
  return removed;
}

void ReleasePrivateTempFolder(TPrivateTempFolder& folder) {
  if (folder.hold >= 0) ::close(folder.hold);
  folder.hold = -1;
  folder.path.clear();
}

std::vector<std::string> RemoveLeftoverPrivateTempFolders(const std::string& prefix) {
  std::vector<std::string> removed;
  const std::string root = TempRoot();
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return removed;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    if (MadeName(entry->d_name, prefix)) candidates.push_back(root + entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& path : candidates) {
    struct stat named {};
    // Ours: a real folder of this user with the owner-only rights every such folder is made with.
    if (::lstat(path.c_str(), &named) != 0 || !S_ISDIR(named.st_mode) || named.st_uid != ::geteuid() ||
        (named.st_mode & 07777) != S_IRWXU)
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    // Held by a running copy: its folder. Taken and marked: nobody uses it any more.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && SameFile(held, named) && Marked(fd) &&
        RemoveHeldFolder(path, fd))
      removed.push_back(path);
    ::close(fd);
  }
  return removed;
}
