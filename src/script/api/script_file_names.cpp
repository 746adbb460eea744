/*
 * Judges a script's file name by its text alone, without looking at the disk: an absolute form or
 * a parent step is logged and refused, anything else passes, an empty name included.
 */
#include "script/api/script_file_names.h"

#include <cctype>

#include "platform/logger.h"

namespace {

bool HasParentComponent(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    // Only a whole component counts: "a\..\b" is cut into "a" and "..", which matches, while "..a"
    // does not.
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool ScriptContentFileAllowed(const std::string& fileName, const char* function, const char* what) {
  const bool absolute = (!fileName.empty() && fileName[0] == '/') || fileName.rfind("\\\\", 0) == 0 ||
                        (fileName.size() >= 2 && std::isalpha(static_cast<unsigned char>(fileName[0])) != 0 &&
                         fileName[1] == ':');
  if (!absolute && !HasParentComponent(fileName)) return true;
  LogError(std::string(function) + ": refused " + what + " outside the game data: " + fileName, "ScriptAPI");
  return false;
}
