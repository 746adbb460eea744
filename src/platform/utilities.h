#pragma once
// Frame timing and the game clock, small conversions, opening web pages, countdown timers
// and the queue of objects to free at the next engine update.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Duration of the last frame in ms (at most 500).
extern int32_t FrameDuration;
// Tick count at the end of the last frame measurement.
extern uint32_t LastFrameTicks;
// Clock speed given to the last UpdateChrono: 1 while the window is active, 0 while not.
extern float ChronoFactor;
// The game clock in ms.
extern float Chrono;
// The engine's frame time in milliseconds (at most 500, 0 while the window is inactive).
extern float FrameElapsedTime;
// The game clock in milliseconds, stored once per frame by the main loop.
extern float GameClock;
// The main loop runs while this holds; closing the window clears it.
extern bool GameRunning;

float CalcFrameDuration();
int32_t getFrameDuration();
void UpdateChrono(float factor);
float GetChrono();
// A frame-rate-independent increment: x * frame time * clock speed / 10000, so that
// TimedValue(10) is the frame's length in seconds (0 while the window is inactive).
float TimedValue(float x);
int32_t GetFPS();
void LimitFrames(int32_t framesPerSecond);
void ResetFrameRate();
// The system's monotonic tick count in ms.
uint32_t GetTicks();
// Working-set size of the process in bytes; throws std::system_error when it cannot be read.
uint32_t getUsedRAM();
// Physical memory in bytes (saturated at 4 GiB - 1).
uint32_t getTotalRAM();
// Decimal text of a signed 32-bit value.
std::string ITS(int32_t value);
// Splits text into parts at the separator with the string list's rules (quotes, spaces).
void SplitString(char separator, const std::string& text, std::vector<std::string>& parts);
// Opens an http or https address in the browser and minimises the game; anything else is
// refused and logged.
void OpenURL(const std::string& address);
void DisableX87Exceptions();
void ClearX87Exceptions();

// A countdown timer advanced by the engine's frame time.
class TTimer {
 public:
  explicit TTimer(float durationSeconds);
  // Unregisters the timer from the engine's timer manager (when registered there).
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  void Update();
  float getProgress() const { return coef; }
  bool IsFinished() const { return coef >= 1.0f; }
  void Reset();
  float Duration() const { return seconds; }
  void SetDuration(float value) { seconds = value; }

  float seconds;
  float coef = 0.0f;
  float elapsedTime = 0.0f;
};

class TTimerManager {
 public:
  TTimerManager() = default;
  // Frees every registered timer.
  ~TTimerManager();
  TTimerManager(const TTimerManager&) = delete;
  TTimerManager& operator=(const TTimerManager&) = delete;

  // Creates a timer, registers it and returns it; the manager owns it until the caller
  // frees it (which unregisters it). Objects built on the loading thread (a close-up's
  // glints) register and unregister timers while the main thread updates them: every
  // access to the list holds timerLock.
  TTimer* AddTimer(float durationSeconds);
  void RemoveTimer(TTimer* timer);
  void Update();
  // A copy of the list.
  std::vector<TTimer*> Timers() const;

 private:
  mutable std::mutex timerLock;
  std::vector<TTimer*> timerList;
};

// Objects queued here are freed at the next Update, so an object can ask to be freed from
// inside its own callback. Appends may come from the mixer's thread.
class TCleanUpManager {
 public:
  TCleanUpManager() = default;
  // Frees whatever is still queued.
  ~TCleanUpManager();
  TCleanUpManager(const TCleanUpManager&) = delete;
  TCleanUpManager& operator=(const TCleanUpManager&) = delete;

  // Takes the object over; it is freed (as a T) at the next Update. Queue an object once.
  template <class T>
  void AddItemToDelete(T* object) {
    AddItem(object, [](void* p) { delete static_cast<T*>(p); });
  }
  void Update();
  size_t PendingCount();

 private:
  struct Item {
    void* Object;
    void (*Free)(void*);
  };
  void AddItem(void* object, void (*freeObject)(void*));

  std::mutex m_Lock;
  std::vector<Item> m_CleanUpList;
};

// The engine's one timer manager and one clean-up manager, for the code below the game
// core that reaches them without knowing the engine object (a freed timer unregisters
// itself; the sound services queue finished sounds for freeing). The engine's assembly
// sets them when it creates the managers; null while there are none.
extern TTimerManager* ActiveTimerManager;
extern TCleanUpManager* ActiveCleanUpManager;
