#include "core/profile_engine.h"

#include "platform/logger.h"
#include "services/inventory_manager.h"

TProfile::TProfile(std::string name) : m_Name(std::move(name)), m_Inventory(std::make_unique<TInventoryManager>()) {}

TProfile::~TProfile() = default;

TProfileEngine::~TProfileEngine() = default;

bool TProfileEngine::LoadProfile(const std::string& name, bool /*makeCurrent*/) {
  LogWarning("Profile not found: " + name, "LoadProfile");
  return false;
}
