#pragma once
// Script API: achievements and red stars, the window counter, a few values of the
// current player profile, the edition flags, the frame time and the tool bar.
//
// Every profile function is neutral without a current profile: a setter changes
// nothing, a getter gives false, 0 or the empty string. Achievements, stars and the
// window counter move only while the collector's-edition flag is set; the window
// sounds play whatever the edition.
#include <cstdint>
#include <string>

// Fixed at start-up; nothing in the game changes them.
extern bool CollectorsEdition;  // true
extern bool BetaBuild;          // false

// Star numbers a script may use.
constexpr int32_t kNumScriptStars = 32;

void SetAchievementComplete(const std::string& vAchievement);
// False for a number outside 0..31.
bool GetStarComplete(int32_t vID);
// A number outside 0..31 changes nothing.
void SetStarComplete(int32_t vID);
void WindowOpened();
void WindowClosed();

bool IsCollectorsEdition();
bool GetIsBetaBuild();
float GetFrameElapsedTime();

// The profile's name upper-cased, letters beyond ASCII as well.
std::string GetUserName();
void SetIsMainQuestComplete(bool vValue);
bool GetIsMainQuestComplete();
int32_t GetDifficulty();
void SetProgression(int32_t vProgression);
// How many of the item of exactly that name the player holds (letter case counts).
int32_t GetNumberItems(const std::string& vItemName);

void ShowUIBar(bool vAutoHide);
// Leaves the bar up while the "Tutorial_Dozidazi" dialog is on screen.
void HideUIBar();
