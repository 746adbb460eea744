/*
 * Writes the program's log as plain lines to one file and offers free functions that forward to a
 * single global writer. InitializeLogger creates that writer, whose constructor picks the folder
 * and file name, empties the file and logs a first line; UninitializeLogger logs a last line and
 * destroys it. Messages of each severity end in WriteLine, which takes the lock, builds the
 * complete line and hands it to the operating system.
 */
#include "platform/logger.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "platform/os/user_folders.h"

// Read once by the TLogger constructor, so a change after InitializeLogger does not move a log
// that is already open.
std::string GameIdString = "ScrivelII-CE";

TLogger* Logger = nullptr;

namespace {

std::string TimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
  return buffer;
}

}  // namespace

TLogger::TLogger(const std::string& programPath) {
  const auto slash = programPath.find_last_of('/');
  FApplicationName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  FApplicationPath = slash == std::string::npos ? std::string("./") : programPath.substr(0, slash + 1);

  // The per-user data folder holds the log; without one it lies beside the program.
  const std::string appData = UserAppDataFolder();
  // The outer folder is requested first because the game's folder lies inside it. If either
  // request reports failure, the log stays in the program's own folder.
  if (!appData.empty()) {
    const std::string company = appData + "/Tarnwick Games/";
    const std::string game = company + GameIdString + "/";
    if (ForceFolder(company) && ForceFolder(game)) FApplicationPath = game;
  }

  // Named after the program file with ".log" in place of its extension; Linux
  // programs usually have none, so only a real extension is dropped.
  std::string base = FApplicationName;
  // "game.bin" becomes "game", while a leading dot is kept as part of the name, so ".game" stays
  // ".game". The base is empty when the program path is empty or ends in a slash.
  const auto dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "engine";
  FLogFileName = FApplicationPath + base + ".log";
  // Each start truncates the previous log, and programs launched from this one do not inherit the
  // descriptor. A failed open leaves FFile negative, which makes WriteLine drop its text.
  FFile = ::open(FLogFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  LogStatus("Starting Application", "Initialization");
}

TLogger::~TLogger() {
  LogStatus("Terminating Application", "Finalization");
  if (FFile >= 0) ::close(FFile);
}

void TLogger::LogStatus(const std::string& message, const std::string&) { WriteLine("", message, true); }

void TLogger::LogWarning(const std::string& message, const std::string&) {
  WriteLine("== WARNING ==:", message, false);
}

void TLogger::LogError(const std::string& message, const std::string&) {
  WriteLine("** ERROR **:", message, false);
}

void TLogger::WriteLine(const char* prefix, const std::string& message, bool skipEmpty) {
  std::lock_guard<std::recursive_mutex> lock(LoggerCS);
  try {
    std::string line = prefix;
    line += TimeOfDay();
    line += ':';
    line += message;
    line += "\r\n";
    // Counted before the two early returns, so skipped and unwritable lines are included.
    ++NumberOfLines;
    // Only LogStatus asks for empty messages to be skipped; an empty warning or error still
    // produces a line.
    if (skipEmpty && message.empty()) return;
    if (FFile < 0) return;
    // One write call per line: nothing is buffered, so a crash loses no logged line.
    const char* data = line.data();
    size_t left = line.size();
    // A write may accept fewer bytes than offered, so the loop continues from the first byte not
    // yet taken.
    while (left > 0) {
      const ssize_t written = ::write(FFile, data, left);
      if (written <= 0) break;
      data += written;
      left -= static_cast<size_t>(written);
    }
  } catch (...) {
    // The log never raises to its callers.
  }
}

void InitializeLogger(const std::string& programPath) {
  // A second call keeps the existing writer and ignores the new path.
  if (Logger == nullptr) Logger = new TLogger(programPath);
}

void UninitializeLogger() {
  delete Logger;
  // Resetting the pointer turns the free functions back into no-ops and lets InitializeLogger
  // create a new writer.
  Logger = nullptr;
}

void LogStatus(const std::string& message, const std::string& category) {
  if (Logger != nullptr) Logger->LogStatus(message, category);
}

void LogWarning(const std::string& message, const std::string& category) {
  if (Logger != nullptr) Logger->LogWarning(message, category);
}

void LogError(const std::string& message, const std::string& category) {
  if (Logger != nullptr) Logger->LogError(message, category);
}
