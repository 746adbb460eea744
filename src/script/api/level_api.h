#pragma once
// Script API: the current profile's task list, requests to the current level's own
// code, and the nodes and animations the current level registered under names.
//
// Without a current profile the task functions change nothing and read -1 or false;
// without a current level the level functions do nothing and read false, 0.0 or the
// empty string.
#include <cstdint>
#include <string>

// Restarts the tutorial nudge countdown (even for a task that does not exist), then
// completes the step in the profile's task list.
void SetTaskStepComplete(const std::string& vTaskLabel, const std::string& vStepLabel);
// -1 when there is no such task.
int32_t GetNumTaskStepsLeft(const std::string& vTaskLabel);
bool IsTaskComplete(const std::string& vTaskLabel);
bool IsTaskStepComplete(const std::string& vTaskLabel, const std::string& vStepLabel);

// Hands the request to the current level: the parameter text is split at commas into
// the level's parameter list and the level runs the upper-cased name; the level's
// answer, empty when there is no level or it does not know the name.
std::string CallFunction(const std::string& vFunctionName, const std::string& vFunctionParam);

void SetNodeVisible(const std::string& vNodeName, bool vVisible);
bool GetNodeVisible(const std::string& vNodeName);
void SetNodePosition(const std::string& vNodeName, float vX, float vY);
float GetNodeXPosition(const std::string& vNodeName);
float GetNodeYPosition(const std::string& vNodeName);
void SetNodeRotation(const std::string& vNodeName, float vRotation);
float GetNodeRotation(const std::string& vNodeName);
void SetNodeScale(const std::string& vNodeName, float vXScale, float vYScale);
float GetNodeXScale(const std::string& vNodeName);
float GetNodeYScale(const std::string& vNodeName);
void SetNodeCurrentVisual(const std::string& vNodeName, const std::string& vVisual);
std::string GetNodeCurrentVisual(const std::string& vNodeName);
void StartAnimation(const std::string& vAnimationName);
void StopAnimation(const std::string& vAnimationName);
bool IsAnimationRunning(const std::string& vAnimationName);
