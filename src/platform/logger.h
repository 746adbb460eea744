#pragma once
// The process-wide log writer: one plain-text file, one unbuffered write per line.
#include <cstdint>
#include <mutex>
#include <string>

class TLogger {
 public:
  // programPath is the program's own path (argument 0); the log file is named after it.
  explicit TLogger(const std::string& programPath);
  ~TLogger();
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  // The category names the calling operation or unit; it is accepted and never written.
  void LogStatus(const std::string& message, const std::string& category = "");
  void LogWarning(const std::string& message, const std::string& category = "");
  void LogError(const std::string& message, const std::string& category = "");

  const std::string& ApplicationName() const { return FApplicationName; }
  // The folder the log lies in, ending with a '/'.
  const std::string& ApplicationPath() const { return FApplicationPath; }
  // Full path of the log file.
  const std::string& LogFileName() const { return FLogFileName; }

 private:
  void WriteLine(const char* prefix, const std::string& message, bool skipEmpty);

  std::string FApplicationName;
  std::string FApplicationPath;
  std::string FLogFileName;
  std::recursive_mutex LoggerCS;
  int32_t NumberOfLines = 0;
  int FFile = -1;
};

// The one log writer; null before InitializeLogger and after UninitializeLogger.
extern TLogger* Logger;

// The game id; the log writer and the storage folders are named after it.
extern std::string GameIdString;

void InitializeLogger(const std::string& programPath);
void UninitializeLogger();

// Convenience wrappers that do nothing while no logger exists, so low-level code
// and tests can log without caring whether the program set one up.
void LogStatus(const std::string& message, const std::string& category = "");
void LogWarning(const std::string& message, const std::string& category = "");
void LogError(const std::string& message, const std::string& category = "");

// Owned by the game engine, created first among its managers: the developer overlay's
// switch and its video-memory counters.
class TDebugInfo {
 public:
  bool display = false;
  int32_t lensVRAM = 0;
  int32_t UIVRAM = 0;
  int32_t particleVRAM = 0;
};
