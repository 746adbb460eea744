/*
 * Keeps the descriptor and path of the data folder and, before a player file is written, compares
 * what the two lead to. MayWritePlayerFile asks DataFolderStillHeld and reports a refusal; while
 * no folder is held, every write is allowed.
 */
#include "platform/os/held_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "platform/logger.h"

namespace {

// Set at the start; read by every writer, on whatever thread it saves.
std::mutex HeldLock;
int HeldFd = -1;
std::string HeldPath;
std::atomic<bool> RefusalSaid{false};

}  // namespace

void HoldDataFolder(int fd, const std::string& path) {
  std::lock_guard<std::mutex> lock(HeldLock);
  HeldFd = fd;
  HeldPath = path;
  RefusalSaid = false;
}

// Only forgets the descriptor; closing it stays with the caller.
void ReleaseHeldDataFolder() {
  std::lock_guard<std::mutex> lock(HeldLock);
  HeldFd = -1;
  HeldPath.clear();
}

bool DataFolderStillHeld(std::string* reason) {
  std::lock_guard<std::mutex> lock(HeldLock);
  if (HeldFd < 0) return true;
  struct stat held {}, named {};
  if (::fstat(HeldFd, &held) != 0) {
    if (reason != nullptr) *reason = "the data folder " + HeldPath + " that this copy locked cannot be looked at (" +
                                     std::strerror(errno) + ")";
    return false;
  }
  const bool found = ::stat(HeldPath.c_str(), &named) == 0;
  // Saved at once, since building the message below may change errno.
  const int error = errno;
  // Inode numbers are unique only within one file system, so the device must match too. A folder
  // renamed and recreated at the same path fails here.
  if (found && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return true;
  if (reason != nullptr) {
    const std::string now = found ? std::string("something else is at that path now")
                                  : "nothing is at that path now: " + std::string(std::strerror(error));
    *reason = "the data folder " + HeldPath + " is no longer the folder this copy locked at its start (it was moved, " +
              "removed or replaced while the game ran; " + now + "), and nothing of this copy is written there";
  }
  return false;
}

bool MayWritePlayerFile(const std::string& what, const char* logSource) {
  std::string reason;
  if (DataFolderStillHeld(&reason)) return true;
  const std::string message = "Refused to write " + what + ": " + reason;
  LogError(message, logSource != nullptr ? logSource : "");
  // exchange returns the old value, so of several threads refused together one prints; later
  // refusals reach only the log until HoldDataFolder resets the flag.
  if (!RefusalSaid.exchange(true)) {
    std::fprintf(stderr, "** ERROR **:%s\n", message.c_str());
    std::fflush(stderr);
  }
  return false;
}
