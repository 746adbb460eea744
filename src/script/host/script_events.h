#pragma once
// The event calls: the world runs an item script's event procedure by calling the
// caller of the event with the item's container (from the level display's script
// table) after setting the current item. Each call loads the container anew, so an
// event procedure always starts with every global variable of its script at zero;
// it runs the procedure of the event's upper-case name with its parameters, and
// logs a run-time error as the caller's prefix + item + "]:" + the error.
//
// A script without the procedure, or with no String (S32) type for a text (integer)
// parameter, runs nothing. An event raised while a script runs (a host call that
// hides a persistent dialog, or stops the scene video) is queued and runs when the
// running script has returned.
#include <cstdint>
#include <string>

void ExecuteOnPathNode(const std::string& Container, const std::string& PathName, int32_t NodeIndex);
void ExecuteOnAnimationFrame(const std::string& Container, const std::string& AnimationName, int32_t Frame);
void ExecuteOnPathEnd(const std::string& Container, const std::string& PathName);
void ExecuteOnPathStart(const std::string& Container, const std::string& PathName);
void ExecuteOnPhoto(const std::string& Container, const std::string& HeldItem, const std::string& Lens);
void ExecuteOnPhotoFlash(const std::string& Container, const std::string& HeldItem, const std::string& Lens);
void ExecuteOnMouseOver(const std::string& Container, const std::string& HeldItem, const std::string& Lens);
void ExecuteOnMouseOverLost(const std::string& Container, const std::string& HeldItem, const std::string& Lens);
void ExecuteOnDialogClick(const std::string& Container, const std::string& DialogLabel);
void ExecuteOnCutsceneCompleted(const std::string& Container);
void ExecuteOnVideoCompleted(const std::string& Container);
void ExecuteOnVignetteClosed(const std::string& Container, const std::string& VignetteName);
void ExecuteOnPlayerShowScreen(const std::string& Container);
void ExecuteOnScreenSetLoad(const std::string& Container);
void ExecuteOnScreenSetUnload(const std::string& Container);
void ExecuteOnPlayerExitScreen(const std::string& Container);
void ExecuteHintOverride(const std::string& Container, const std::string& ItemName, int32_t OrderValue,
                         int32_t CallCount);
