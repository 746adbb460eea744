#pragma once
// A content file resolved through the data archive (a loose file wins) and open for
// binary reading; closed and its extracted copy released on every way out, also when a
// read raises. handle() < 0 when the file cannot be found or opened; Problem() says why.
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "platform/archive.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"

class TOpenContentFile {
 public:
  TOpenContentFile(const std::string& fileName, bool persistent)
      : name_(fileName), path_(pck_LoadFile(fileName, persistent)) {
    OpenFichierRead(path_, handle_, size_);
  }
  ~TOpenContentFile() {
    if (handle_ >= 0) CloseFichier(handle_);
    if (!path_.empty()) pck_EndFile(path_);
  }
  TOpenContentFile(const TOpenContentFile&) = delete;
  TOpenContentFile& operator=(const TOpenContentFile&) = delete;
  int32_t handle() const { return handle_; }
  int32_t size() const { return size_; }
  // Why the file is not open, for a message ("" when it is): its name is refused (and
  // why), it is missing (from the disk and the archive), or it cannot be opened.
  std::string Problem() const {
    if (handle_ >= 0) return {};
    const std::string refused = RefusedNameReason(name_);
    if (!refused.empty()) return "refused: " + refused;
    // An absolute name is looked for inside the game's folders only; a file of that name
    // outside them is there but refused, not missing.
    struct stat outside {};
    if (path_.empty() && !name_.empty() && name_[0] == '/' && ::stat(name_.c_str(), &outside) == 0 &&
        S_ISREG(outside.st_mode))
      return "refused: the file lies outside the game's folders, and only files inside them are read";
    if (path_.empty()) return "the file is missing";
    return "the file " + path_ + " cannot be opened";
  }

 private:
  std::string name_;
  std::string path_;
  int32_t handle_ = -1;
  int32_t size_ = 0;
};
