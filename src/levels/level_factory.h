#pragma once
// Installs the constructors of the hand-written level classes into the level manager's
// factory table (LevelFactoryTable), row by row. Called once by the engine's assembly at
// start-up, before any screen set is loaded.
#include <memory>
#include <string>

#include "platform/logger.h"

void InstallLevelFactories();

// A level built without its profile's record (no profile is loaded) keeps a fresh one of
// its own, so that its flags still work for the visit; one warning line says so. Returns
// the private record, or null when the level was given one.
template <class TRecord>
std::unique_ptr<TRecord> PrivateLevelRecordIfNone(const TRecord* given, const std::string& className) {
  if (given != nullptr) return nullptr;
  LogWarning(className + " built without a save record: it keeps a fresh one of its own");
  return std::make_unique<TRecord>();
}
