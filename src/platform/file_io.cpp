/*
 * Reads and writes binary files through integer handles, and replaces whole files by renaming a
 * finished temporary file over the target. Positioned reads and writes work at a position the
 * caller owns, and reads are checked against a bound recorded when the handle was opened. If a
 * batch is open on the thread, the renames for its folder wait for its commit, which first stores
 * a record of them. Recovery reads that record to finish a commit that was cut short, and clears
 * temporary files left behind.
 */
#include "platform/file_io.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/archive.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/held_folder.h"

// Fields are copied byte for byte between memory and the file, and the files are
// little-endian.
static_assert(std::endian::native == std::endian::little, "binary files assume a little-endian host");

namespace {

// The read bound of every open file, by handle. A leaf lock held only for the lookup.
std::mutex gBoundsLock;
// Doubles as the register of handles opened here: CloseFichier closes only what it finds in it,
// and a handle missing from it has a read bound of 0.
std::unordered_map<int32_t, int64_t> gReadBounds;

// Serialises FileCopy, so two copies never overlap.
std::recursive_mutex gFileCopyLock;

// The batch open on this thread, if any.
thread_local TFileSaveBatch* gOpenBatch = nullptr;

// Shared by the writers, IsTempOf and the sweep in RecoverFileSaves. The sweep deletes regular
// files with this mark anywhere in their name, so no lasting file may contain it.
const char* const kTempMark = ".saving-";

// "saves/a.sav" gives "saves"; a bare "a.sav" gives an empty string, which InFolder and SyncFolder
// take as the current folder.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InFolder(const std::string& folder, const std::string& leaf) {
  return folder.empty() ? leaf : folder + "/" + leaf;
}

// Makes renames and deletions in the folder durable.
void SyncFolder(const std::string& folder) {
  // Best effort: a folder that cannot be opened is left unsynced and the caller is not told.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A temporary name made by a save for that target: target + ".saving-" + six characters.
bool IsTempOf(const std::string& temp, const std::string& target) {
  // For target "a.sav" the prefix is "a.sav.saving-", 13 characters, so a matching temporary name
  // has exactly 19.
  const std::string prefix = target + kTempMark;
  return !target.empty() && temp.size() == prefix.size() + 6 && temp.compare(0, prefix.size(), prefix) == 0;
}

// Keeps a name read from the record from leading out of the folder. The NUL test matters because
// c_str() would cut the name there, so the file touched would differ from the name checked.
bool IsPlainLeaf(const std::string& leaf) {
  return !leaf.empty() && leaf != "." && leaf != ".." && leaf.find('/') == std::string::npos &&
         leaf.find('\0') == std::string::npos;
}

// The commit record: one "temporary<TAB>target" line per file, leaf names only.
std::vector<std::pair<std::string, std::string>> ParseCommitRecord(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> files;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then lands past the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Splits at the first tab: "a.sav.saving-Ab12Cd<TAB>a.sav" gives the temporary name and
    // "a.sav". Lines without a tab are skipped, not treated as an error.
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string temp = line.substr(0, tab);
    std::string target = line.substr(tab + 1);
    // Only a save's own temporary file is ever renamed, and only within the folder.
    if (!IsPlainLeaf(temp) || !IsPlainLeaf(target) || !IsTempOf(temp, target)) continue;
    files.emplace_back(std::move(temp), std::move(target));
  }
  return files;
}

// False means only that the file could not be opened. A read error or the size cap ends the loop
// and leaves what was read so far in text.
bool ReadSmallFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > (1 << 20)) break;  // a commit record is a few lines
  }
  ::close(fd);
  return true;
}

// Writes bytes to a new temporary file beside path and renames it over path.
bool WriteBytesBeside(const std::string& path, const std::string& bytes) {
  // The temporary file sits in the same folder because rename replaces a file atomically only
  // within one file system. mkostemp overwrites the six X characters with a unique ending.
  std::string temp = path + kTempMark + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ok = false;
    else done += static_cast<size_t>(put);
  }
  // mkostemp creates the file readable by its owner alone, so the usual mode is set here. Each
  // call stands before "&& ok" so that it runs even after a failure; otherwise the descriptor
  // would stay open.
  ok = ::fchmod(fd, 0644) == 0 && ok;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// An unknown handle gets 0, which makes ReadFichier throw instead of reading from a descriptor
// that was not opened here.
int64_t ReadBoundOf(int32_t handle) {
  std::lock_guard<std::mutex> lock(gBoundsLock);
  const auto it = gReadBounds.find(handle);
  return it == gReadBounds.end() ? 0 : it->second;
}

// On every failure the caller sees handle -1 and size 0; nothing is thrown or logged here.
void Open(const std::string& fileName, int flags, int32_t& handle, int32_t& size) {
  handle = -1;
  size = 0;
  const std::string path = ResolveFileName(fileName);
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat st {};
  // A read-only open also succeeds on a folder, so anything but a regular file is turned away
  // here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  // The bound is fixed at opening and later writes do not raise it, so a handle from OpenFichier
  // cannot be read back through ReadFichier.
  const int64_t bound = (flags & O_TRUNC) != 0 ? 0 : static_cast<int64_t>(st.st_size);
  {
    std::lock_guard<std::mutex> lock(gBoundsLock);
    gReadBounds[fd] = bound;
  }
  handle = fd;
  // The reported size stops at INT32_MAX while the stored bound keeps the full length: a 3 GiB
  // file reports 2147483647.
  size = static_cast<int32_t>(bound > INT32_MAX ? INT32_MAX : bound);
}

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept fewer bytes than asked, so the rest of the block is offered again before
    // the next read.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

}  // namespace

// Empties an existing file at once, in place. WriteFileBeside is the way to keep the old content
// until the new is complete.
void OpenFichier(const std::string& fileName, int32_t& handle, int32_t& size) {
  Open(fileName, O_RDWR | O_CREAT | O_TRUNC, handle, size);
}

void OpenFichierRead(const std::string& fileName, int32_t& handle, int32_t& size) {
  Open(fileName, O_RDONLY, handle, size);
}

void CloseFichier(int32_t handle) {
  if (handle < 0) return;
  {
    std::lock_guard<std::mutex> lock(gBoundsLock);
    // The entry goes before the descriptor is closed: after the close, another thread's open could
    // receive the same number, and erasing then would remove that file's bound.
    if (gReadBounds.erase(handle) == 0) return;  // not a file of ours
  }
  ::close(handle);
}

int32_t ReadFichier(void* buffer, int32_t handle, int32_t position, int32_t count) {
  const int64_t bound = ReadBoundOf(handle);
  int64_t wanted = count;
  // A read across the end is shortened: with bound 10, position 8 and count 4, 2 bytes are wanted.
  // At position 10 nothing is left and the call throws, as it also does for a count of 0.
  if (static_cast<int64_t>(position) + wanted >= bound) wanted = bound - position;
  // A negative position lies outside the file as much as one past its end.
  if (wanted <= 0 || position < 0) throw EEngineError("Error reading out of EOF");
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < wanted) {
    // pread takes its own offset and leaves the descriptor's alone, so the position passed in is
    // the only one that counts.
    const ssize_t got = ::pread(handle, out + done, static_cast<size_t>(wanted - done), position + done);
    if (got < 0 && errno == EINTR) continue;
    // The file may have shrunk since it was opened; the caller then gets a count smaller than
    // wanted, without an exception.
    if (got <= 0) break;
    done += got;
  }
  return static_cast<int32_t>(done);
}

// Failures show only in the returned count, which is then below the one asked for; unlike
// ReadFichier, this does not throw.
int32_t WriteFichier(const void* buffer, int32_t handle, int32_t position, int32_t count) {
  if (count <= 0 || position < 0) return 0;
  const char* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(handle, in + done, static_cast<size_t>(count - done), position + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += put;
  }
  return static_cast<int32_t>(done);
}

void WriteVariable(const void* value, int32_t handle, int32_t& position, int32_t width) {
  WriteFichier(value, handle, position, width);
  // The position moves by the full width even after a short write, which is what lets
  // WriteFileBeside compare it with the file's size.
  position += width;
}

// The decode type has no effect: bytes are taken as stored. If ReadFichier throws, the position
// stays where it was.
void ReadVariable(void* value, int32_t handle, int32_t& position, TDecodeType, int32_t width) {
  ReadFichier(value, handle, position, width);
  position += width;
}

// Writes a length byte and then a field padded with zeros, always capacity + 1 bytes. With
// capacity 20, "abc" becomes the byte 3, the three letters and 17 zeros, 21 bytes in all. Longer
// text is cut without notice.
void EncodeFixedString(const std::string& text, int32_t capacity, int32_t handle, int32_t& position) {
  if (capacity < 1) capacity = 1;
  // The length has to fit in one byte, and buffer holds that byte plus 255 characters.
  if (capacity > 255) capacity = 255;
  unsigned char buffer[256] = {};
  const size_t length = text.size() < static_cast<size_t>(capacity) ? text.size() : static_cast<size_t>(capacity);
  buffer[0] = static_cast<unsigned char>(length);
  std::memcpy(buffer + 1, text.data(), length);
  WriteVariable(buffer, handle, position, capacity + 1);
}

// Must be given the capacity used for writing, since that alone decides how far the position
// moves.
void DecodeFixedString(std::string& text, int32_t capacity, int32_t handle, int32_t& position) {
  if (capacity < 1) capacity = 1;
  if (capacity > 255) capacity = 255;
  unsigned char buffer[256] = {};
  ReadVariable(buffer, handle, position, DNoDecode, capacity + 1);
  size_t length = buffer[0];
  // A damaged length byte may exceed the field; without this limit the text would take in bytes
  // beyond it.
  if (length > static_cast<size_t>(capacity)) length = static_cast<size_t>(capacity);
  text.assign(reinterpret_cast<const char*>(buffer + 1), length);
}

void EncodeString(const std::string& text, int32_t handle, int32_t& position) {
  EncodeFixedString(text, 255, handle, position);
}

void DecodeString(std::string& text, int32_t handle, int32_t& position) {
  DecodeFixedString(text, 255, handle, position);
}

// The count comes first, then each entry as a full 256-byte field, however short its text.
void EncodeStringList(const std::vector<std::string>& list, int32_t handle, int32_t& position) {
  const int32_t count = static_cast<int32_t>(list.size());
  WriteVariable(count, handle, position);
  for (const std::string& entry : list) EncodeString(entry, handle, position);
}

void DecodeStringList(std::vector<std::string>& list, int32_t handle, int32_t& position) {
  int32_t count = 0;
  ReadVariable(count, handle, position, DInteger);
  // Entries are added after those already in the list, which is not cleared. A negative count
  // reads none, and a count larger than the file holds ends in ReadFichier's exception, with the
  // entries read so far kept.
  for (int32_t i = 0; i < count; ++i) {
    std::string entry;
    DecodeString(entry, handle, position);
    list.push_back(std::move(entry));
  }
}

// The source is located by pck_LoadFile and the destination by ResolveFileName; an empty path from
// either one ends the copy before anything is touched.
bool FileCopy(const std::string& source, const std::string& destination) {
  const std::string from = pck_LoadFile(source, false);
  if (from.empty()) return false;
  const std::string to = ResolveFileName(destination);
  if (to.empty()) return false;

  std::lock_guard<std::recursive_mutex> lock(gFileCopyLock);
  if (!MayWritePlayerFile(to, "FileCopy")) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Written beside the destination and renamed over it: a read-only destination is
  // replaced, and a failed copy leaves the old file whole.
  std::string temp = to + kTempMark + "XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    LogError("FileCopy: cannot write beside " + to, "FileCopy");
    return false;
  }
  bool ok = CopyBytes(in, out);
  // As in WriteBytesBeside, every step runs whatever failed before it, so both descriptors get
  // closed.
  ok = ::fchmod(out, 0644) == 0 && ok;
  ok = ::fsync(out) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  // Asked again right before the copy takes its place: the copy may have taken a while.
  if (ok && !MayWritePlayerFile(to, "FileCopy")) {
    ::unlink(temp.c_str());
    return false;
  }
  if (ok) ok = ::rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    LogError("FileCopy: copying " + source + " to " + to + " failed", "FileCopy");
  }
  return ok;
}

// The callback writes through the handle and must advance position past everything it wrote. The
// handle is not registered for reading, so ReadFichier throws on it, and CloseFichier ignores it.
bool WriteFileBeside(const std::string& fileName, const std::function<void(int32_t handle, int32_t& position)>& write,
                     const char* logSource) {
  const std::string target = ResolveFileName(fileName);
  if (target.empty()) {
    LogError("Cannot write " + fileName, logSource);
    return false;
  }
  if (!MayWritePlayerFile(target, logSource)) return false;
  std::string temp = target + kTempMark + "XXXXXX";
  const int handle = ::mkostemp(temp.data(), O_CLOEXEC);
  if (handle < 0) {
    LogError("Cannot write beside " + target + ": " + std::strerror(errno), logSource);
    return false;
  }
  int32_t position = 0;
  try {
    write(handle, position);
  } catch (...) {
    ::close(handle);
    ::unlink(temp.c_str());
    throw;
  }
  // A short write leaves the file shorter than the position reached.
  struct stat st {};
  bool ok = ::fstat(handle, &st) == 0 && st.st_size == static_cast<off_t>(position);
  ok = ::fchmod(handle, 0644) == 0 && ok;
  ok = ::fsync(handle) == 0 && ok;
  ok = ::close(handle) == 0 && ok;
  // Once the batch has taken the file, true means it is complete on disk but not yet under its
  // final name. A batch that refuses it, for another folder or after its commit, leaves it to be
  // renamed at once below.
  if (ok && gOpenBatch != nullptr && gOpenBatch->Take(temp, target)) return true;
  // Asked again right before the file takes its place (a batch asks at its commit).
  if (ok && !MayWritePlayerFile(target, logSource)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    LogError("Writing " + target + " failed", logSource);
  }
  return ok;
}

// Batches nest per thread: the newest receives the files, and its destructor makes the outer one
// current again. They must therefore end in reverse order, on the thread that began them.
TFileSaveBatch::TFileSaveBatch() : outer_(gOpenBatch) { gOpenBatch = this; }

TFileSaveBatch::~TFileSaveBatch() {
  gOpenBatch = outer_;
  // After a commit the temporary files are either renamed or still named in the record, so they
  // must not be deleted here.
  if (committed_) return;
  for (const auto& [temp, target] : files_) ::unlink(temp.c_str());
}

bool TFileSaveBatch::Take(const std::string& temp, const std::string& target) {
  if (committed_) return false;
  const std::string folder = ParentOf(target);
  // The first file fixes the batch's folder. One batch covers one folder because the record holds
  // bare names and lies beside the files it lists.
  if (files_.empty()) folder_ = folder;
  if (folder != folder_) return false;
  // A second write of the same target replaces the first.
  for (auto& [oldTemp, oldTarget] : files_) {
    if (oldTarget == target) {
      ::unlink(oldTemp.c_str());
      // Only the temporary name changes, so the record keeps a single line per target.
      oldTemp = temp;
      return true;
    }
  }
  files_.emplace_back(temp, target);
  return true;
}

bool TFileSaveBatch::Commit(const char* logSource) {
  if (committed_) return true;
  if (files_.empty()) {
    // An empty batch is closed too: Take refuses files from here on.
    committed_ = true;
    return true;
  }
  std::string record;
  for (const auto& [temp, target] : files_) record += LeafOf(temp) + "\t" + LeafOf(target) + "\n";
  const std::string recordPath = InFolder(folder_, kSaveCommitRecord);
  // Nothing of the save is put in place in a folder this copy does not hold.
  if (!MayWritePlayerFile(recordPath, logSource)) return false;  // the destructor deletes the temporary files
  if (!WriteBytesBeside(recordPath, record)) {
    LogError("Cannot write " + recordPath + ": the save is dropped, the previous files stay", logSource);
    return false;  // the destructor deletes the temporary files
  }
  // This is the turning point: with the record in place the save can be finished after a stop, so
  // the destructor must now keep the temporary files.
  committed_ = true;
  // The record has to be durable before the first rename; otherwise a crash could leave some
  // targets new, others old, and nothing to tell which were due.
  SyncFolder(folder_);
  bool renamed = true;
  for (const auto& [temp, target] : files_) {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      LogError("Cannot rename " + temp + " to " + target + ": " + std::strerror(errno), logSource);
      renamed = false;
    }
  }
  // The renames are made durable before the record goes, so the record cannot vanish from the disk
  // ahead of them.
  SyncFolder(folder_);
  // With a rename missing the record stays, so the next start finishes it.
  if (renamed) {
    ::unlink(recordPath.c_str());
    SyncFolder(folder_);
  }
  return true;
}

// A record means the commit was reached, so its renames are carried out; temporary files without
// one come from a save that stopped earlier. The result tells whether leftovers were found, not
// whether everything succeeded, and is also false when the folder may not be written.
bool RecoverFileSaves(const std::string& folderName) {
  // A host folder is taken as it is; a content name is looked up in any letter case.
  std::string folder = !folderName.empty() && folderName[0] == '/' ? folderName : ResolveFileName(folderName);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return false;
  if (!MayWritePlayerFile(folder, "FileSave")) return false;
  bool leftOver = false;
  const std::string recordPath = InFolder(folder, kSaveCommitRecord);
  std::string record;
  if (ReadSmallFile(recordPath, record)) {
    leftOver = true;
    bool renamed = true;
    for (const auto& [temp, target] : ParseCommitRecord(record)) {
      const std::string from = InFolder(folder, temp);
      if (::access(from.c_str(), F_OK) != 0) continue;  // renamed before the stop
      if (::rename(from.c_str(), InFolder(folder, target).c_str()) != 0) {
        LogError("Cannot finish the save of " + InFolder(folder, target) + ": " + std::strerror(errno), "FileSave");
        renamed = false;
      } else {
        LogWarning("Finished the interrupted save of " + InFolder(folder, target), "FileSave");
      }
    }
    if (renamed) ::unlink(recordPath.c_str());
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir != nullptr) {
    // Names are gathered first and deleted after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> temps;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string leaf = entry->d_name;
      if (leaf.find(kTempMark) != std::string::npos) temps.push_back(leaf);
    }
    ::closedir(dir);
    for (const std::string& leaf : temps) {
      const std::string path = InFolder(folder, leaf);
      struct stat st {};
      // lstat does not follow links, so a link or a folder whose name contains the mark is left
      // alone.
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      leftOver = true;
      if (::unlink(path.c_str()) == 0) LogWarning("Dropped the unfinished save file " + path, "FileSave");
    }
  }
  if (leftOver) SyncFolder(folder);
  return leftOver;
}
