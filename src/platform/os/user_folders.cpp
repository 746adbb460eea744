/*
 * Looks up per-user folders in the environment first and then below the home folder, and creates
 * folders on request. Apart from HOME, a variable counts only when its value starts with "/";
 * otherwise the next source is tried. The desktop lookup has one more step, a read of the
 * user-dirs file between its variable and the default. Nothing is cached, so each call sees the
 * current environment.
 */
#include "platform/os/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  // The password database answers when HOME is unset or empty.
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

// The desktop line of the XDG user-dirs file: XDG_DESKTOP_DIR="$HOME/Desktop". Lines
// starting with "#" are comments; "$HOME" is the only expansion the file format allows.
std::string DesktopFromUserDirs() {
  std::string config = FromEnvOrHome("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      const std::string home = HomeFolder();
      if (home.empty()) return {};
      // Position 5 is just past "$HOME", so "$HOME/Desk" with home "/h" becomes "/h/Desk".
      value = home + value.substr(5);
    }
    // The first matching line decides; a value that is not absolute gives an empty result, and the
    // caller falls back to its default.
    return !value.empty() && value[0] == '/' ? value : std::string();
  }
  return {};
}

}  // namespace

std::string UserAppDataFolder() { return FromEnvOrHome("XDG_DATA_HOME", ".local/share"); }

std::string UserDesktopFolder() {
  const char* value = std::getenv("XDG_DESKTOP_DIR");
  if (value != nullptr && *value == '/') return value;
  std::string fromFile = DesktopFromUserDirs();
  if (!fromFile.empty()) return fromFile;
  return FromEnvOrHome("XDG_DESKTOP_DIR", "Desktop");
}

std::string SystemTempFolder() {
  const char* value = std::getenv("TMPDIR");
  if (value != nullptr && *value == '/') return value;
  return "/tmp";
}

bool ForceFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories also returns false when the folder already exists, so this check gives the
  // answer; a plain file at path yields false.
  return std::filesystem::is_directory(path, ec);
}
