/*
 * Thin bridge from the script functions to the running engine's glint manager. Each function looks
 * the manager up again, checks it for null and forwards the call, so nothing is remembered here
 * between calls. Which glint a name pair means, and what becomes of unknown names, is left to the
 * manager.
 */
#include "script/api/glint_api.h"

#include "core/game_engine.h"
#include "services/glints.h"

namespace {

// Covers two gaps with one null result: no engine published yet, and an engine without a manager.
// Callers test only this result, so keep both checks here. Don't store the pointer across calls,
// since the published engine may differ next time.
TGlintManager* Glints() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->GlintManager() : nullptr;
}

}  // namespace

void AddGlint(const std::string& vItemID, const std::string& vGroupID) {
  if (TGlintManager* glints = Glints()) glints->AddLevelGlint(vItemID, vGroupID);
}
void RemoveGlint(const std::string& vItemID, const std::string& vGroupID) {
  if (TGlintManager* glints = Glints()) glints->RemoveGlint(vItemID, vGroupID);
}
void SetGlintActive(const std::string& vItemID, const std::string& vGroupID, bool vActive) {
  if (TGlintManager* glints = Glints()) glints->SetGlintActive(vItemID, vGroupID, vActive);
}
bool IsGlintActive(const std::string& vItemID, const std::string& vGroupID) {
  TGlintManager* glints = Glints();
  // The null test must stay on the left: `&&` then skips the call when there is no manager. A
  // false answer therefore doesn't prove that the glint exists and is inactive.
  return glints != nullptr && glints->IsGlintActive(vItemID, vGroupID);
}
void AddGlintGroup(const std::string& vGroupID) {
  if (TGlintManager* glints = Glints()) glints->AddGlintGroup(vGroupID);
}
void RemoveGlintGroup(const std::string& vGroupID) {
  if (TGlintManager* glints = Glints()) glints->RemoveGlintGroup(vGroupID);
}
void SetGlintGroupActive(const std::string& vGroupID, bool vActive) {
  if (TGlintManager* glints = Glints()) glints->SetGlintGroupActive(vGroupID, vActive);
}
bool IsGlintGroupActive(const std::string& vGroupID) {
  TGlintManager* glints = Glints();
  return glints != nullptr && glints->IsGlintGroupActive(vGroupID);
}
void AddPositionGlint(const std::string& vItemID, const std::string& vGroupID, float vX, float vY) {
  if (TGlintManager* glints = Glints()) glints->AddPositionGlint(vItemID, vGroupID, vX, vY, true);
}
