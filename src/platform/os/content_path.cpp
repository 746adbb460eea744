#include "platform/os/content_path.h"

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

std::string BaseFolder;

namespace {

// A folder's entries grouped by their upper-cased name. A listing taken within a couple
// of seconds of the folder's last change may have missed a file created in the same
// clock tick, so a miss in such a listing reads the folder again.
struct Listing {
  timespec mtime{};
  bool settled = false;
  std::unordered_map<std::string, std::vector<std::string>> byUpper;
};

std::mutex gLock;  // guards the root, the host folders and the cache; a leaf lock
std::string gRoot;
std::vector<std::string> gHostFolders;
std::unordered_map<std::string, Listing> gCache;

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return s;
}

// Splits a name at "\" and "/" after dropping a drive letter; skips empty and "."
// components. False for a name that holds ".." or a NUL byte.
bool SplitName(const std::string& name, std::vector<std::string>& parts) {
  parts.clear();
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
    start = 2;
  }
  std::string part;
  for (size_t i = start; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : '/';
    if (c == '/' || c == '\\') {
      if (part == "..") return false;
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return true;
}

std::string Join(const std::string& base, const std::string& part) {
  if (base.empty()) return part;
  if (base.back() == '/') return base + part;
  return base + "/" + part;
}

enum class Kind { Missing, File, Folder, Other };

Kind KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return Kind::Missing;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return Kind::Other;
}

bool ReadListing(const std::string& folder, Listing& listing) {
  struct stat st {};
  const char* path = folder.empty() ? "." : folder.c_str();
  if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  listing.mtime = st.st_mtim;
  listing.settled = std::time(nullptr) - st.st_mtim.tv_sec > 2;
  listing.byUpper.clear();
  DIR* dir = ::opendir(path);
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    listing.byUpper[UpperAscii(entryName)].push_back(entryName);
  }
  ::closedir(dir);
  for (auto& [upper, names] : listing.byUpper) std::sort(names.begin(), names.end());
  return true;
}

std::string AbsoluteFolder(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') return folder;
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return {};
  return folder.empty() ? std::string(buffer) : Join(buffer, folder);
}

// Caller holds gLock. The entry of folder whose upper-cased name equals part's and
// whose kind is wanted, or "" when there is none.
std::string MatchInFolder(const std::string& folder, const std::string& part, Kind wanted) {
  struct stat st {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return {};
  // Keyed by absolute path, so a change of the current folder cannot mix listings up.
  const std::string key = AbsoluteFolder(folder);
  auto it = gCache.find(key);
  bool fresh = false;
  if (it == gCache.end() || it->second.mtime.tv_sec != st.st_mtim.tv_sec ||
      it->second.mtime.tv_nsec != st.st_mtim.tv_nsec) {
    Listing listing;
    if (!ReadListing(folder, listing)) return {};
    it = gCache.insert_or_assign(key, std::move(listing)).first;
    fresh = true;
  }
  const std::string upper = UpperAscii(part);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto found = it->second.byUpper.find(upper);
    if (found != it->second.byUpper.end()) {
      for (const std::string& candidate : found->second) {
        if (KindOf(Join(folder, candidate)) == wanted) return candidate;
      }
    }
    if (fresh || it->second.settled) break;
    Listing listing;
    if (!ReadListing(folder, listing)) return {};
    it->second = std::move(listing);
    fresh = true;
  }
  return {};
}

// Resolves parts below base (a host folder, "" for the current folder).
std::string ResolveBelow(const std::string& base, const std::vector<std::string>& parts, bool* exists) {
  if (exists != nullptr) *exists = false;
  if (parts.empty()) return {};
  std::string full = base;
  for (const std::string& part : parts) full = Join(full, part);
  if (KindOf(full) == Kind::File) {
    if (exists != nullptr) *exists = true;
    return full;
  }
  std::lock_guard<std::mutex> lock(gLock);
  std::string current = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Kind wanted = i + 1 == parts.size() ? Kind::File : Kind::Folder;
    std::string candidate = Join(current, parts[i]);
    if (KindOf(candidate) != wanted) {
      const std::string match = MatchInFolder(current, parts[i], wanted);
      if (match.empty()) {
        // Nothing on disk: the rest stays as given, for a file about to be created.
        for (size_t j = i + 1; j < parts.size(); ++j) candidate = Join(candidate, parts[j]);
        return candidate;
      }
      candidate = Join(current, match);
    }
    current = candidate;
  }
  if (exists != nullptr) *exists = true;
  return current;
}

// Whether parts begins with the components of the absolute folder; sets the rest.
bool StartsWithFolder(const std::vector<std::string>& parts, const std::string& folder,
                      std::vector<std::string>& rest) {
  std::vector<std::string> prefix;
  if (folder.empty() || folder[0] != '/' || !SplitName(folder, prefix)) return false;
  if (prefix.size() > parts.size()) return false;
  if (!std::equal(prefix.begin(), prefix.end(), parts.begin())) return false;
  rest.assign(parts.begin() + static_cast<std::ptrdiff_t>(prefix.size()), parts.end());
  return true;
}

}  // namespace

void SetContentRoot(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gLock);
  gRoot = folder;
  gCache.clear();
}

std::string ContentRoot() {
  std::lock_guard<std::mutex> lock(gLock);
  return gRoot;
}

std::string ResolveContentPath(const std::string& name, bool* exists) {
  if (exists != nullptr) *exists = false;
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return {};
  return ResolveBelow(ContentRoot(), parts, exists);
}

std::string ResolveFileName(const std::string& name, bool* exists) {
  if (name.empty() || name[0] != '/') return ResolveContentPath(name, exists);
  if (exists != nullptr) *exists = false;
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return {};
  std::vector<std::string> folders;
  {
    std::lock_guard<std::mutex> lock(gLock);
    folders = gHostFolders;
    folders.push_back(AbsoluteFolder(gRoot));
  }
  std::vector<std::string> rest;
  for (const std::string& folder : folders) {
    if (StartsWithFolder(parts, folder, rest)) {
      std::string base = "/";
      std::vector<std::string> prefix;
      SplitName(folder, prefix);
      for (const std::string& part : prefix) base = Join(base, part);
      return ResolveBelow(base, rest, exists);
    }
  }
  return ResolveContentPath(name, exists);
}

std::string RefusedNameReason(const std::string& name) {
  if (name.empty()) return "its name is empty";
  if (name.find('\0') != std::string::npos) return "its name holds a NUL character";
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return "its name climbs out of the game's folders with \"..\"";
  if (parts.empty()) return "its name names a folder, not a file";
  return {};
}

bool ContentFileExists(const std::string& name) {
  bool exists = false;
  ResolveFileName(name, &exists);
  return exists;
}

void AddHostFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return;
  std::lock_guard<std::mutex> lock(gLock);
  if (std::find(gHostFolders.begin(), gHostFolders.end(), folder) == gHostFolders.end()) {
    gHostFolders.push_back(folder);
  }
}

void RemoveHostFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gLock);
  gHostFolders.erase(std::remove(gHostFolders.begin(), gHostFolders.end(), folder), gHostFolders.end());
}

void ClearContentPathCache() {
  std::lock_guard<std::mutex> lock(gLock);
  gCache.clear();
}
