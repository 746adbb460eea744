#pragma once
// Effects that a level or close-up owes when it is built from a record that already holds
// them (a finale to play, a win to announce). Constructors run on the loading thread and
// only restore node state; they add what is owed here, and the main thread runs it once,
// at the first OnScreenEnter, OpenVig or update. Effects the profile already holds are not
// replayed at all.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class TDeferredEffects {
 public:
  // Any thread.
  void Add(std::function<void()> effect) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Effects.push_back(std::move(effect));
  }
  bool Pending() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Effects.empty();
  }
  // Runs every effect added so far, once, in the order added, outside the lock (an effect
  // may add another, which waits for the next Run). The main thread calls it.
  void Run() {
    std::vector<std::function<void()>> due;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      due.swap(m_Effects);
    }
    for (auto& effect : due)
      if (effect) effect();
  }

 private:
  mutable std::mutex m_Lock;
  std::vector<std::function<void()>> m_Effects;
};
