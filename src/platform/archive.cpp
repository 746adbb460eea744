/*
 * Opens one scrambled data archive, keeps its directory in memory and copies entries out to a
 * private folder when a reader needs a real path. pck_SetDataSource fills the one shared
 * ArchiveState; pck_LoadFile then looks for a loose file first, builds a flat name inside the
 * folder and has PAK_ExtractFile unscramble the entry into it. One non-persistent copy is current
 * at a time, while persistent copies stay in a list until released. After pck_End the archive can
 * be opened again.
 */
#include "platform/archive.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/private_temp.h"

namespace {

constexpr char kMagic[7] = {'B', 'A', 'S', 'P', 'A', 'C', 'K'};
// 7 bytes of magic, then two 32-bit fields at offsets 7 and 11.
constexpr int64_t kHeaderSize = 15;
constexpr int64_t kEntrySize = 263;
constexpr size_t kNameWidth = 255;
// Longest full path, folder included, that pck_LoadFile gives an extracted copy.
constexpr size_t kMaxPath = 255;
constexpr const char* kCategory = "wrp_Packer";
constexpr const char* kTempPrefix = "gildmere";

struct ArchiveState {
  // Guards the persistent list, the current extracted file, every extraction and every
  // deletion. Re-entrant: pck_LoadFile releases the previous copy through pck_EndFile.
  std::recursive_mutex lock;
  // -1 while no archive is open.
  int file = -1;
  int64_t fileSize = 0;
  std::string fileName;
  std::string key;
  // Written only while the archive is opened at start-up, then read without the lock.
  std::vector<std::unique_ptr<TFileItem>> items;
  // Holds bare pointers into items, so it is declared after items (destroyed first) and must be
  // replaced or cleared before them.
  std::unique_ptr<tStringHash> entries;
  std::atomic<bool> open{false};
  // The private extraction folder, held by this process while it is in use.
  std::string tempFolder;
  TPrivateTempFolder tempHold;
  // Full path of the one non-persistent copy; empty when there is none.
  std::string current;
  // Full paths, each listed once however often it is requested, so a single pck_EndFile ends it
  // for all its holders.
  std::vector<std::string> persistent;
  bool keepFiles = false;

  ~ArchiveState() {
    // A process that ends without pck_End leaves no extracted copy behind.
    if (!tempFolder.empty() && !keepFiles) {
      if (DIR* dir = ::opendir(tempFolder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
          const std::string name = entry->d_name;
          if (name != "." && name != "..") ::unlink((tempFolder + "/" + name).c_str());
        }
        ::closedir(dir);
      }
      ::rmdir(tempFolder.c_str());
    }
    // Given up only after the folder is emptied, because another run's start-up sweep removes
    // folders that nobody holds.
    ReleasePrivateTempFolder(tempHold);
    if (file >= 0) ::close(file);
  }
};

// Built on first use; its destructor does the clean-up at normal process exit.
ArchiveState& State() {
  static ArchiveState state;
  return state;
}

// Changes ASCII letters only and ignores the locale, so bytes above 127 must match exactly.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

bool SameTextNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Cuts spaces and control characters at both ends. The unsigned casts matter: with a signed char,
// bytes above 127 would compare as negative and be cut too.
std::string Trim(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

// The directory key of a content name: trimmed, "\" separators, a leading "\",
// upper-cased.
std::string EntryKey(const std::string& name) {
  // For example, " data/images/x.png" becomes "\DATA\IMAGES\X.PNG".
  std::string key = Trim(name);
  for (char& c : key) {
    c = c == '/' ? '\\' : UpperAscii(c);
  }
  if (key.empty() || key[0] != '\\') key.insert(key.begin(), '\\');
  return key;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters: 2C 01
// 00 00 gives 300. Each byte is widened first, as shifting a high byte by 24 would not fit a
// signed int.
uint32_t U32At(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Reads exactly count bytes or fails. pread may return fewer than asked, hence the loop, and it
// leaves the file position alone; reaching the end early is a failure.
bool ReadAt(int file, void* buffer, int64_t count, int64_t offset) {
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(file, out + done, static_cast<size_t>(count - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += got;
  }
  return true;
}

bool WriteAll(int file, const char* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(file, data + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Deletes a file; one that is already gone counts as deleted.
bool DeleteFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  LogError("Cannot delete the extracted file " + path, kCategory);
  return false;
}

// The entry stored under exactly this key (trimmed and upper-cased), or null.
const TFileItem* FindEntryByKey(const std::string& key) {
  ArchiveState& s = State();
  if (!s.open || !s.entries) return nullptr;
  return static_cast<const TFileItem*>(s.entries->getValue(key));
}

// The entry of an entry name as the directory holds it: no separators are changed and
// no leading "\" is added (that is the content-name look-up's work).
const TFileItem* FindEntry(const std::string& entryName) {
  std::string key = Trim(entryName);
  for (char& c : key) c = UpperAscii(c);
  return FindEntryByKey(key);
}

// Caller holds the lock. The listed path that equals path without regard to case (on
// the original platform they are one file), or null.
const std::string* FindPersistent(const std::string& path) {
  for (const std::string& p : State().persistent) {
    if (SameTextNoCase(p, path)) return &p;
  }
  return nullptr;
}

// Compares exactly, so callers pass the spelling that is in the list, which FindPersistent
// returns.
void RemoveFromPersistentList(const std::string& path) {
  auto& list = State().persistent;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == path) {
      list.erase(it);
      return;
    }
  }
}

}  // namespace

// Everything is read and checked in local variables before the shared state is touched, so a
// failure leaves an already open archive in use.
bool pck_SetDataSource(const std::string& fileName, const std::string& key) {
  bool exists = false;
  const std::string path = ResolveFileName(fileName, &exists);
  if (!exists) return false;
  if (key.empty()) {
    LogWarning("No archive key is set; the data archive " + fileName + " is not opened", kCategory);
    return false;
  }
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  struct stat st {};
  unsigned char header[kHeaderSize];
  if (::fstat(file, &st) != 0 || !ReadAt(file, header, kHeaderSize, 0) ||
      !std::equal(kMagic, kMagic + 7, header) || U32At(header + 11) % 64 != 0) {
    LogError("Not a data archive: " + fileName, kCategory);
    ::close(file);
    return false;
  }
  const int64_t fileSize = st.st_size;
  const int64_t directoryOffset = U32At(header + 7);
  // The field holds the entry count times 64: 640 means 10 entries. A value that is no multiple of
  // 64 was refused above.
  const int64_t count = U32At(header + 11) / 64;
  if (directoryOffset + count * kEntrySize > fileSize) {
    LogError("The directory of the data archive " + fileName + " runs past the end of the file", kCategory);
    ::close(file);
    return false;
  }
  std::vector<unsigned char> directory(static_cast<size_t>(count * kEntrySize));
  if (!directory.empty() && !ReadAt(file, directory.data(), count * kEntrySize, directoryOffset)) {
    LogError("Cannot read the directory of the data archive " + fileName, kCategory);
    ::close(file);
    return false;
  }

  std::vector<std::unique_ptr<TFileItem>> items;
  items.reserve(static_cast<size_t>(count));
  auto entries = std::make_unique<tStringHash>(false, 20000);
  for (int64_t i = 0; i < count; ++i) {
    const unsigned char* raw = directory.data() + i * kEntrySize;
    auto item = std::make_unique<TFileItem>();
    size_t length = 0;
    while (length < kNameWidth && raw[length] != 0) ++length;
    item->name.assign(reinterpret_cast<const char*>(raw), length);
    item->offset = U32At(raw + 255);
    item->size = U32At(raw + 259);
    // Added in 64 bits, since an offset of 4294967295 plus a size of 1 would wrap to 0 in 32 bits
    // and pass.
    if (static_cast<int64_t>(item->offset) + item->size > fileSize) {
      LogError("Archive entry " + item->name + " lies outside the file; it is ignored", kCategory);
      continue;
    }
    std::string mapKey = item->name;
    for (char& c : mapKey) c = UpperAscii(c);
    // The first of several entries with the same name wins; later ones stay in items but cannot be
    // found by name.
    if (!entries->containsKey(mapKey)) entries->setValue(mapKey, item.get());
    items.push_back(std::move(item));
  }

  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  if (s.file >= 0) ::close(s.file);
  s.file = file;
  s.fileSize = fileSize;
  s.fileName = fileName;
  s.key = key.substr(0, 255);
  // The old map goes before the old items that it points to.
  s.entries = std::move(entries);
  s.items = std::move(items);
  // A second call keeps the folder that the first one made.
  if (s.tempFolder.empty()) {
    // The folders of earlier runs that were killed before they could remove theirs.
    for (const std::string& leftover : RemoveLeftoverPrivateTempFolders(kTempPrefix))
      LogStatus("Removed " + leftover + ", the extraction folder of an earlier run that no running copy holds",
                kCategory);
    s.tempHold = CreatePrivateTempFolder(kTempPrefix);
    s.tempFolder = s.tempHold.path;
    if (s.tempFolder.empty()) {
      LogError("Cannot create a temporary folder for the data archive", kCategory);
    } else {
      AddHostFolder(s.tempFolder);
    }
  }
  s.current.clear();
  // Set last, because pck_LoadFile tests it before taking the lock; on a first opening the
  // directory is then already in place.
  s.open = true;
  return true;
}

std::string pck_LoadFile(const std::string& name, bool persistent) {
  if (name.empty()) return name;
  bool exists = false;
  const std::string loose = ResolveFileName(name, &exists);
  if (exists) return loose;
  ArchiveState& s = State();
  if (name.find('.') == std::string::npos || !s.open) return {};

  const std::string entryName = EntryKey(name);
  // Flattening the separators puts every copy directly in the folder, which has no subfolders to
  // create or clear: "data/images/x.png" becomes "data_images_x.png".
  std::string flat = name;
  for (char& c : flat) {
    if (c == '/' || c == '\\') c = '_';
  }

  std::lock_guard<std::recursive_mutex> lock(s.lock);
  // The folder is checked again under the lock, as pck_End may have run since the test of open.
  // The dot names would denote directories, and an embedded NUL would cut the path short in the
  // system calls.
  if (s.tempFolder.empty() || flat == "." || flat == ".." || flat.find('\0') != std::string::npos) return {};
  if (s.tempFolder.size() + 1 >= kMaxPath) return {};
  // With a folder path of 40 characters, 255 - 40 - 1 leaves 214 for the name. A longer name loses
  // its beginning, so the extension survives.
  const size_t room = kMaxPath - s.tempFolder.size() - 1;
  if (flat.size() > room) flat = flat.substr(flat.size() - room);
  if (flat == kPrivateTempMarker) return {};  // the folder's mark is no entry's copy
  const std::string temp = s.tempFolder + "/" + flat;

  if (persistent) {
    if (const std::string* listed = FindPersistent(temp)) {
      // Copied, because RemoveFromPersistentList erases the string that listed points to.
      const std::string path = *listed;
      // A copy that vanished (purged by hand, say) is extracted again.
      if (FileExists(path) || PAK_ExtractFile(entryName, path)) return path;
      RemoveFromPersistentList(path);
      return {};
    }
    s.persistent.push_back(temp);
    if (PAK_ExtractFile(entryName, temp)) return temp;
    RemoveFromPersistentList(temp);
    return {};
  }
  // Asking again for the current file reuses its copy; if that copy was purged meanwhile, it is
  // extracted anew below.
  if (temp == s.current) {
    if (FileExists(temp)) return temp;
  } else {
    pck_EndFile(s.current);
    s.current = temp;
  }
  if (PAK_ExtractFile(entryName, temp)) return temp;
  // A failed extraction leaves no file, so no current copy is recorded.
  s.current.clear();
  return {};
}

bool pck_EndFile(const std::string& released) {
  if (released.empty()) return true;
  const std::string path = released;  // may be the current file's own string
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  if (path != s.current) {
    const std::string* listed = FindPersistent(path);
    if (listed == nullptr) return true;
    // The listed spelling may differ in case from path, and this is the one on disk. It is copied
    // since the list element is about to be erased.
    const std::string listedPath = *listed;
    RemoveFromPersistentList(listedPath);
    return s.keepFiles || DeleteFile(listedPath);
  }
  if (s.keepFiles) return true;
  s.current.clear();
  // The same copy may also have been asked for as persistent; it then stays until that
  // holder releases it (a file deleted here would vanish under it on this platform).
  if (FindPersistent(path) != nullptr) return true;
  return DeleteFile(path);
}

bool pck_FileExists(const std::string& name) {
  if (name.empty()) return false;
  ArchiveState& s = State();
  if (s.open && s.entries && s.entries->getCount() > 0) return s.entries->containsKey(EntryKey(name));
  return ContentFileExists(name);
}

int32_t pck_getFileSize(const std::string& name) {
  if (name.empty()) return 0;
  bool exists = false;
  const std::string path = ResolveFileName(name, &exists);
  if (exists) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return static_cast<int32_t>(st.st_size);
  }
  // Same rule as in pck_LoadFile, so a name that could not be extracted has size 0.
  if (name.find('.') == std::string::npos) return 0;
  const TFileItem* item = FindEntryByKey(EntryKey(name));
  return item != nullptr ? static_cast<int32_t>(item->size) : 0;
}

void pck_SetAutoDelete(bool autoDelete) {
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  s.keepFiles = !autoDelete;
}

bool pck_PurgeFiles() {
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  if (s.tempFolder.empty()) return true;
  DIR* dir = ::opendir(s.tempFolder.c_str());
  if (dir == nullptr) return false;
  // Names are gathered first, so that the folder is not changed while readdir walks it.
  std::vector<std::string> doomed;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == kPrivateTempMarker || isPersistentFile(name)) continue;
    doomed.push_back(s.tempFolder + "/" + name);
  }
  ::closedir(dir);
  bool ok = true;
  // DeleteFile stands first in the expression, so one failure does not stop the remaining
  // deletions.
  for (const std::string& path : doomed) ok = DeleteFile(path) && ok;
  return ok;
}

void pck_End() {
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  pck_EndFile(std::string(s.current));
  s.current.clear();
  for (const std::string& path : s.persistent) {
    if (!s.keepFiles) DeleteFile(path);
  }
  s.persistent.clear();
  pck_PurgeFiles();
  if (!s.tempFolder.empty()) {
    RemovePrivateTempFolder(s.tempHold);  // only when nothing but its mark is left
    RemoveHostFolder(s.tempFolder);
    s.tempFolder.clear();
  }
  s.open = false;
  if (s.file >= 0) ::close(s.file);
  s.file = -1;
  s.fileSize = 0;
  s.fileName.clear();
  // clear() alone need not touch the characters, so they are overwritten first.
  s.key.assign(s.key.size(), '\0');
  s.key.clear();
  if (s.entries) s.entries->clear();
  s.entries.reset();
  s.items.clear();
}

// Holds the lock for the whole copy, so pck_End cannot close the file or free the item midway. An
// entry of size 0 succeeds and gives an empty file.
bool PAK_ExtractFile(const std::string& entryName, const std::string& destination) {
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  // The key must not be empty: its length is the divisor in the unscrambling below.
  if (s.file < 0 || s.key.empty() || destination.empty()) return false;
  const TFileItem* item = FindEntry(entryName);
  if (item == nullptr) return false;
  if (FileExists(destination) && ::unlink(destination.c_str()) != 0 && errno != ENOENT) {
    LogError("Cannot replace " + destination + " with the archive entry " + item->name, kCategory);
    return false;
  }
  // O_EXCL makes the call fail if something took the name after the unlink, so existing contents
  // are never written over. Only the owner may read or write the copy.
  const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    LogError("Cannot create " + destination + " for the archive entry " + item->name, kCategory);
    return false;
  }
  // Unscramble in chunks: byte i of the entry is combined with key byte i mod length.
  std::vector<char> buffer(item->size < 65536u ? item->size : 65536u);
  const size_t keyLength = s.key.size();
  bool ok = true;
  // An entry of 100000 bytes goes in chunks of 65536 and 34464.
  for (uint32_t done = 0; ok && done < item->size;) {
    const uint32_t chunk = item->size - done < buffer.size() ? item->size - done : static_cast<uint32_t>(buffer.size());
    ok = ReadAt(s.file, buffer.data(), chunk, static_cast<int64_t>(item->offset) + done);
    if (!ok) break;
    // The key position counts from the start of the entry, not of the chunk: with a 10-byte key
    // the second chunk begins at key byte 65536 % 10 = 6.
    for (uint32_t i = 0; i < chunk; ++i) buffer[i] = static_cast<char>(buffer[i] ^ s.key[(done + i) % keyLength]);
    ok = WriteAll(out, buffer.data(), chunk);
    done += chunk;
  }
  // The file is closed whatever happened before, and a failed close counts too, since a write
  // error may surface only there.
  ok = ::close(out) == 0 && ok;
  // A partial copy must go, because pck_LoadFile takes an existing file as a finished one.
  if (!ok) {
    LogError("Extracting the archive entry " + item->name + " to " + destination + " failed", kCategory);
    ::unlink(destination.c_str());
  }
  return ok;
}

uint32_t PAK_ExtractFileSize(const std::string& entryName) {
  const TFileItem* item = FindEntry(entryName);
  return item != nullptr ? item->size : 0;
}

// Only the last path part is compared, so pck_PurgeFiles can pass bare directory names.
bool isPersistentFile(const std::string& fileName) {
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  const std::string name = FileNamePart(fileName);
  for (const std::string& path : s.persistent) {
    if (SameTextNoCase(FileNamePart(path), name)) return true;
  }
  return false;
}

std::string pck_TempFolder() {
  ArchiveState& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.lock);
  return s.tempFolder;
}
