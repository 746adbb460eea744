#include "platform/os/private_temp.h"

#include <cstdlib>
#include <sys/stat.h>

#include "platform/os/user_folders.h"

std::string CreatePrivateTempFolder(const std::string& prefix) {
  std::string pattern = SystemTempFolder();
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += prefix + "-XXXXXX";
  // mkdtemp picks a name nobody holds yet and creates the folder with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  ::chmod(pattern.c_str(), S_IRWXU);
  return pattern;
}
