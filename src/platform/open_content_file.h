#pragma once
// A content file resolved through the data archive (a loose file wins) and open for
// binary reading; closed and its extracted copy released on every way out, also when a
// read raises. handle() < 0 when the file cannot be found or opened.
#include <cstdint>
#include <string>

#include "platform/archive.h"
#include "platform/file_io.h"

class TOpenContentFile {
 public:
  TOpenContentFile(const std::string& fileName, bool persistent) : path_(pck_LoadFile(fileName, persistent)) {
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

 private:
  std::string path_;
  int32_t handle_ = -1;
  int32_t size_ = 0;
};
