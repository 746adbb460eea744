#pragma once
// The real engine as the start-up job leaves it, for tests that drive whole screens: built
// on the main thread, initialised and published; freed again with the shared pictures the
// engine leaves behind (cursor frames, the plain sprites and the scene's render target).
// The menu tests, the screen-flow tests and the content harness share it.
#include <memory>
#include <string>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "platform/render/draw_line.h"
#include "platform/render/sprite_store.h"
#include "platform/sound.h"
#include "platform/text/font_bank.h"
#include "platform/text/fonts.h"

namespace engine_fixture {

// GameEngine built, initialised with the global and game data, and published.
inline void BuildEngine() {
  GameEngine = new TGameEngine();
  GameEngine->Initialize();
  InitGlobalData();
  InitGameData();
  GameEnginePublished = true;
}

// Unpublishes and frees the engine (when one is built) and the shared pictures.
inline void FreeEngine() {
  GameEnginePublished = false;
  delete GameEngine;
  GameEngine = nullptr;
  for (TCursorSet& set : CursorSets)
    for (TSprite& frame : set.frame) DisposeSprite(frame);
  for (TSprite* sprite : {&BlackSprite, &WhiteSprite, &LineSprite, &SceneRenderTarget}) DisposeSprite(*sprite);
}

// After a test that drove whole screens: the sound, fonts and languages ended, and the
// screen, menu and transition values back to those of a fresh start. A test that leaves
// a screen change behind (its fade time, a hold, a menu count) must not shape the next.
inline void EndScreensAndServices() {
  EndSound();
  DisposeFontBank();
  FontBank.clear();
  UninitializeLanguages();
  EndTTFEngine();
  SetContentRoot("");
  StorageFolder.clear();
  StartProfileName.clear();
  InitMainThreadStartValues();
  CurrentScreen = 0;
  GameRunning = false;
  DebugMode = false;
  NumMenusOpen = 0;
  MenuOpen = false;
  VignetteOpen = false;
  NonInteractive = false;
  TransitionNextScreen = -1;
}

// A fresh profile of that name, current, the only one listed and the one the game starts.
inline TProfile& GiveProfile(const std::string& name) {
  // Through the engine, so the script API's profile-wide values reach this profile too.
  GameEngine->ProfileEngine()->SetCurrentProfile(std::make_unique<TProfile>(name));
  GameEngine->ProfileEngine()->profileList = {name};
  StartProfileName = name;
  return *GameEngine->ProfileEngine()->currProfile;
}

}  // namespace engine_fixture
