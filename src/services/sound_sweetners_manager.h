#pragma once
// Ambient sounds played at random per screen set and location.
//
// LEAST FORM: plays nothing yet; the ambient sounds proper replace this file.
class TSoundSweetnersManager {
 public:
  TSoundSweetnersManager() = default;
  virtual ~TSoundSweetnersManager() = default;
  TSoundSweetnersManager(const TSoundSweetnersManager&) = delete;
  TSoundSweetnersManager& operator=(const TSoundSweetnersManager&) = delete;

  virtual void Update(float /*frameTime*/) {}
};
