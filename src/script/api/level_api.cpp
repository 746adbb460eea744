/*
 * Carries script calls to two objects that are looked up afresh on every call: the current
 * profile's task list and the current level. Tasks() and Level() walk down from the published
 * engine and give null at the first absent link, so each caller has a single pointer to test. The
 * level functions go through the two forms of OnLevel, one returning a value and one only acting.
 * Nothing is cached here, so a change of profile or level takes effect with the next call.
 */
#include "script/api/level_api.h"

#include "core/game_engine.h"
#include "core/level_base.h"
#include "core/level_manager.h"
#include "core/profile_engine.h"
#include "platform/os/utf16_reader.h"
#include "services/tasks.h"
#include "services/check_list.h"
#include "services/ui_bar.h"

namespace {

// The pointer is borrowed from the profile, which keeps ownership; use it within the call and
// don't store it.
TTaskList* Tasks() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  return profile != nullptr ? profile->m_TaskList.get() : nullptr;
}

TBaseLevelSceneGraph* Level() {
  TGameEngine* engine = PublishedGameEngine();
  TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
  return levels != nullptr ? levels->GetCurrentLevel() : nullptr;
}

// The neutral value alone fixes the return type R. That is why the string getter passes
// std::string() and not "", which would make R a const char*.
template <class R, class F>
R OnLevel(R neutral, F read) {
  TBaseLevelSceneGraph* level = Level();
  return level != nullptr ? read(*level) : neutral;
}

// The one-argument form for calls without a result; a void result could not share the conditional
// expression above with a neutral value.
template <class F>
void OnLevel(F act) {
  if (TBaseLevelSceneGraph* level = Level()) act(*level);
}

}  // namespace

void SetTaskStepComplete(const std::string& vTaskLabel, const std::string& vStepLabel) {
  TutorialNudgeCountdown = TutorialNudgeDelay;
  if (TTaskList* tasks = Tasks()) tasks->CompleteTaskStep(vTaskLabel, vStepLabel);
  // Runs after the step has been passed on, so that the list is refreshed from the new state, and
  // also when there was no task list to change.
  if (ActiveUIBar != nullptr) ActiveUIBar->Checklist()->UpdateList();
}
int32_t GetNumTaskStepsLeft(const std::string& vTaskLabel) {
  TTaskList* tasks = Tasks();
  // Without a list this is -1 and not 0, so a script that waits for 0 steps left does not take a
  // missing profile for a finished task.
  return tasks != nullptr ? tasks->GetNumTaskStepsLeft(vTaskLabel) : -1;
}
bool IsTaskComplete(const std::string& vTaskLabel) {
  TTaskList* tasks = Tasks();
  return tasks != nullptr && tasks->IsTaskComplete(vTaskLabel);
}
bool IsTaskStepComplete(const std::string& vTaskLabel, const std::string& vStepLabel) {
  TTaskList* tasks = Tasks();
  return tasks != nullptr && tasks->IsTaskStepComplete(vTaskLabel, vStepLabel);
}

std::string CallFunction(const std::string& vFunctionName, const std::string& vFunctionParam) {
  std::string result;
  // The lambda writes into result by reference, which is sound because OnLevel runs it before
  // returning. Without a level it never runs and result stays empty. Only the function name is
  // upper-cased, so "openDoor" arrives as "OPENDOOR" while the parameter keeps its case.
  OnLevel([&](TBaseLevelSceneGraph& l) { l.CallFunction(UpperCaseAscii(vFunctionName), vFunctionParam, result); });
  return result;
}

void SetNodeVisible(const std::string& vNodeName, bool vVisible) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.SetNodeVisible(vNodeName, vVisible); });
}
bool GetNodeVisible(const std::string& vNodeName) {
  // False stands both for a hidden node and for no current level; a script cannot tell them apart
  // here.
  return OnLevel(false, [&](TBaseLevelSceneGraph& l) { return l.GetNodeVisible(vNodeName); });
}
void SetNodePosition(const std::string& vNodeName, float vX, float vY) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.SetNodePosition(vNodeName, vX, vY); });
}
float GetNodeXPosition(const std::string& vNodeName) {
  return OnLevel(0.0f, [&](TBaseLevelSceneGraph& l) { return l.GetNodeXPosition(vNodeName); });
}
float GetNodeYPosition(const std::string& vNodeName) {
  return OnLevel(0.0f, [&](TBaseLevelSceneGraph& l) { return l.GetNodeYPosition(vNodeName); });
}
void SetNodeRotation(const std::string& vNodeName, float vRotation) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.SetNodeRotation(vNodeName, vRotation); });
}
float GetNodeRotation(const std::string& vNodeName) {
  return OnLevel(0.0f, [&](TBaseLevelSceneGraph& l) { return l.GetNodeRotation(vNodeName); });
}
void SetNodeScale(const std::string& vNodeName, float vXScale, float vYScale) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.SetNodeScale(vNodeName, vXScale, vYScale); });
}
float GetNodeXScale(const std::string& vNodeName) {
  return OnLevel(0.0f, [&](TBaseLevelSceneGraph& l) { return l.GetNodeXScale(vNodeName); });
}
float GetNodeYScale(const std::string& vNodeName) {
  return OnLevel(0.0f, [&](TBaseLevelSceneGraph& l) { return l.GetNodeYScale(vNodeName); });
}
void SetNodeCurrentVisual(const std::string& vNodeName, const std::string& vVisual) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.SetNodeCurrentVisual(vNodeName, vVisual); });
}
std::string GetNodeCurrentVisual(const std::string& vNodeName) {
  // The node name goes to the level exactly as given; unlike CallFunction, no node or animation
  // function changes its case.
  return OnLevel(std::string(), [&](TBaseLevelSceneGraph& l) { return l.GetNodeCurrentVisual(vNodeName); });
}
void StartAnimation(const std::string& vAnimationName) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.StartAnimation(vAnimationName); });
}
void StopAnimation(const std::string& vAnimationName) {
  OnLevel([&](TBaseLevelSceneGraph& l) { l.StopAnimation(vAnimationName); });
}
bool IsAnimationRunning(const std::string& vAnimationName) {
  return OnLevel(false, [&](TBaseLevelSceneGraph& l) { return l.IsAnimationRunning(vAnimationName); });
}
