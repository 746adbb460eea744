/*
 * Measures frames, keeps the game clock, and manages the lists of running timers and of objects
 * waiting to be freed. CalcFrameDuration stores the milliseconds since its previous call;
 * UpdateChrono, TimedValue and GetFPS work from that stored number, so they describe the last
 * measured frame. Timers advance by FrameElapsedTime instead, a separate variable. Each list has a
 * lock that is released before an object is freed, because the destructor may come back to the
 * same list.
 */
#include "platform/utilities.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <system_error>

#include <SDL.h>

#include "platform/logger.h"
#include "platform/os/memory.h"
#include "platform/os/web_browser.h"
#include "platform/os/window.h"

float FrameElapsedTime = 0.0f;
float GameClock = 0.0f;
bool GameRunning = false;

TTimerManager* ActiveTimerManager = nullptr;
TCleanUpManager* ActiveCleanUpManager = nullptr;

int32_t FrameDuration = 0;
uint32_t LastFrameTicks = 0;
float ChronoFactor = 1.0f;
float Chrono = 1.0f;

// A long stall counts as 500 ms, so a 3000 ms pause does not make animations leap. The unsigned
// subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it gives 32.
float CalcFrameDuration() {
  const uint32_t elapsed = SDL_GetTicks() - LastFrameTicks;
  FrameDuration = elapsed > 500u ? 500 : static_cast<int32_t>(elapsed);
  LastFrameTicks = SDL_GetTicks();
  ClearX87Exceptions();
  return static_cast<float>(FrameDuration);
}

int32_t getFrameDuration() { return FrameDuration; }

// Adds the last measured frame, scaled: 16 ms at factor 0.5 moves the clock by 8. The factor is
// also kept for TimedValue.
void UpdateChrono(float factor) {
  ChronoFactor = factor;
  const float step = static_cast<float>(FrameDuration) * factor;
  // A factor that is not a number would stop the clock for good; move it unscaled instead.
  Chrono += std::isfinite(step) ? step : static_cast<float>(FrameDuration);
  ClearX87Exceptions();
}

float GetChrono() { return Chrono; }

float TimedValue(float x) {
  // The clamp is written back to the shared FrameDuration, so a frame measured as 0 ms reads as 1
  // from here on.
  if (FrameDuration < 1) FrameDuration = 1;
  if (FrameDuration > 1000) FrameDuration = 1000;
  const float result = x * static_cast<float>(FrameDuration) * ChronoFactor / 10000.0f;
  ClearX87Exceptions();
  return std::isfinite(result) ? result : x;
}

int32_t GetFPS() {
  if (FrameDuration <= 0) return 1;
  // Evaluated at extended precision, as the frame-rate display always was: 1 / (1 / 1000)
  // must come out as 1000, not 999.99994.
  const long double fps = 1.0L / (static_cast<long double>(FrameDuration) / 1000.0L);
  ClearX87Exceptions();
  return std::isfinite(fps) ? static_cast<int32_t>(fps) : 1;
}

// Waits until the frame that began at LastFrameTicks is long enough, 20 ms for a limit of 50.
// CalcFrameDuration must keep moving LastFrameTicks on, or only the fixed 10 ms wait remains.
void LimitFrames(int32_t framesPerSecond) {
  SDL_Delay(10);
  const double frameLength = 1000.0 / (static_cast<double>(framesPerSecond) + 0.000001);
  while (static_cast<double>(SDL_GetTicks() - LastFrameTicks) < frameLength) SDL_Delay(5);
}

// The first pass measures whatever gap came before, the second a fresh frame of about 20 ms, so a
// long gap does not stay in FrameDuration. The game clock moves on in both passes, and the clock
// factor is left at 1.
void ResetFrameRate() {
  for (int pass = 0; pass < 2; ++pass) {
    LimitFrames(50);
    UpdateChrono(1.0f);
    CalcFrameDuration();
  }
}

uint32_t GetTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);  // wraps like a 32-bit tick counter
}

uint32_t getUsedRAM() {
  uint64_t bytes = 0;
  if (!ReadWorkingSetBytes(bytes)) throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), "getUsedRAM");
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t getTotalRAM() {
  const uint64_t bytes = PhysicalMemoryBytes();
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

std::string ITS(int32_t value) {
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int digits = 1;
  for (uint64_t power = 10; digits < 10 && magnitude >= power; power *= 10) ++digits;
  std::string text(static_cast<size_t>(digits + (value < 0 ? 1 : 0)), '0');
  if (value < 0) text[0] = '-';
  uint32_t rest = magnitude;
  // Fills from the right and writes exactly digits characters, so a minus sign in front survives:
  // -305 is written as 5, 0, 3.
  for (size_t i = text.size(); digits-- > 0; rest /= 10) text[--i] = static_cast<char>('0' + rest % 10);
  return text;
}

// Blanks end an unquoted part just as the separator does, while quotes protect both: with a comma
// as separator, a b,"c,d" gives the parts a, b and c,d.
void SplitString(char separator, const std::string& text, std::vector<std::string>& parts) {
  parts.clear();
  // The text ends at its first zero byte, as a character string would.
  const std::string s = text.substr(0, text.find('\0'));
  const size_t n = s.size();
  auto isBlank = [&](size_t i) { return i < n && static_cast<unsigned char>(s[i]) <= ' '; };
  size_t p = 0;
  while (isBlank(p)) ++p;
  while (p < n) {
    std::string part;
    if (s[p] == '"') {
      ++p;
      while (p < n) {
        if (s[p] == '"') {
          // A doubled quote inside quotes stands for one quote; a single one ends the part.
          // Without a closing quote the part runs to the end of the text.
          if (p + 1 < n && s[p + 1] == '"') {
            part += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        part += s[p++];
      }
    } else {
      const size_t start = p;
      while (p < n && static_cast<unsigned char>(s[p]) > ' ' && s[p] != separator) ++p;
      part = s.substr(start, p - start);
    }
    parts.push_back(part);
    while (isBlank(p)) ++p;
    if (p < n && s[p] == separator) {
      // A separator at the very end leaves an empty last part, so "a," gives two parts.
      if (p + 1 >= n) parts.emplace_back();
      do {
        ++p;
      } while (isBlank(p));
    }
  }
}

void OpenURL(const std::string& address) {
  LogStatus("OpenURL Called:" + address, "");
  if (address.empty()) return;
  if (!IsWebAddress(address)) {
    LogError("OpenURL refused, not an http or https address:" + address, "OpenURL");
    return;
  }
  if (!OpenWebPage(address)) {
    LogError("OpenURL could not start the browser for:" + address, "OpenURL");
    return;
  }
  IconifyWindow();
}

void DisableX87Exceptions() {}
void ClearX87Exceptions() {}

// ---------------------------------------------------------------------------------------

TTimer::TTimer(float durationSeconds) : seconds(durationSeconds) {}

// RemoveTimer takes timerLock, so a timer must not be deleted by code that holds that lock.
TTimer::~TTimer() {
  if (ActiveTimerManager != nullptr) ActiveTimerManager->RemoveTimer(this);
}

void TTimer::Update() {
  elapsedTime += FrameElapsedTime;
  // Not capped at 1: a 2 second timer reads 0.25 after 500 ms and 1.5 after 3000.
  coef = elapsedTime / (seconds * 1000.0f);
}

void TTimer::Reset() {
  coef = 0.0f;
  elapsedTime = 0.0f;
}

TTimerManager::~TTimerManager() {
  // Take each timer out before freeing it, so this ends even when this manager is not
  // the engine's one (the timer's destructor only unregisters from that).
  // The lock is not held while a timer is freed: its destructor unregisters it.
  for (;;) {
    TTimer* timer = nullptr;
    {
      std::lock_guard<std::mutex> lock(timerLock);
      if (timerList.empty()) break;
      timer = timerList.front();
      timerList.erase(timerList.begin());
    }
    delete timer;
  }
}

TTimer* TTimerManager::AddTimer(float durationSeconds) {
  auto* timer = new TTimer(durationSeconds);
  std::lock_guard<std::mutex> lock(timerLock);
  timerList.push_back(timer);
  return timer;
}

void TTimerManager::RemoveTimer(TTimer* timer) {
  std::lock_guard<std::mutex> lock(timerLock);
  for (auto it = timerList.begin(); it != timerList.end(); ++it) {
    if (*it == timer) {
      timerList.erase(it);
      return;
    }
  }
}

void TTimerManager::Update() {
  // A timer's update only counts time; it never frees or adds timers.
  std::lock_guard<std::mutex> lock(timerLock);
  for (TTimer* timer : timerList) timer->Update();
}

std::vector<TTimer*> TTimerManager::Timers() const {
  std::lock_guard<std::mutex> lock(timerLock);
  return timerList;
}

// ---------------------------------------------------------------------------------------

TCleanUpManager::~TCleanUpManager() { Update(); }

void TCleanUpManager::AddItem(void* object, void (*freeObject)(void*)) {
  if (object == nullptr) return;
  std::lock_guard<std::mutex> guard(m_Lock);
  m_CleanUpList.push_back({object, freeObject});
}

void TCleanUpManager::Update() {
  // Runs until the list is empty, oldest first, so objects queued by a destructor during this pass
  // are freed in it too.
  for (;;) {
    Item item;
    {
      std::lock_guard<std::mutex> guard(m_Lock);
      if (m_CleanUpList.empty()) return;
      item = m_CleanUpList.front();
      m_CleanUpList.erase(m_CleanUpList.begin());
    }
    // Freed outside the lock: a destructor may queue further objects.
    item.Free(item.Object);
  }
}

size_t TCleanUpManager::PendingCount() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_CleanUpList.size();
}
