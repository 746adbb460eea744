#include "script/api/debug_api.h"

#include "core/game_globals.h"
#include "platform/logger.h"

std::string DebugText;
std::string UserDebugValue;

void DebugLog(const std::string& message) {
  if (message.empty()) return;
  DebugText += message;
  DebugText += '\xA7';
}

void PlaySoundEvent(const std::string& eventName) {
  // The sound manager's event table does not exist yet, so no event name is known: every
  // request takes the unknown-event path. Once the sound services land, a known event is
  // played here through GameEngine->m_SoundManager->PlayEvent(eventName, 1.0) and its
  // play handle dropped.
  LogWarning("Event Not Found:" + eventName + ":" + CurrentScreenSetFileName, "PlaySoundEvent");
}

void SetUserDebugValue(const std::string& value) { UserDebugValue = value; }
