#include "platform/os/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

std::string FromEnvOrHome(const char* variable, const char* belowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value == '/') return value;
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/" + belowHome;
}

}  // namespace

std::string UserAppDataFolder() { return FromEnvOrHome("XDG_DATA_HOME", ".local/share"); }

std::string UserDesktopFolder() { return FromEnvOrHome("XDG_DESKTOP_DIR", "Desktop"); }

std::string SystemTempFolder() {
  const char* value = std::getenv("TMPDIR");
  if (value != nullptr && *value == '/') return value;
  return "/tmp";
}

bool ForceFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}
