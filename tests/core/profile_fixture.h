#pragma once
// A private storage folder (also the content root) with a small world of two screen sets,
// task and achievement definitions, and an engine that holds only a dialog manager and a
// toolbar, for the profile tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "services/dialog_manager.h"
#include "services/ui_bar.h"
#include "stored_bytes.h"
#include "test_support.h"

class ProfileFixture : public ::testing::Test {
 public:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitializeLogger(dir / "profiletest");
    SetContentRoot(dir.path());
    StorageFolder = dir.path() + "/";
    StartProfileName.clear();
    TutorialPlaying = false;
    CurrentScreen = 4;
    CurrentLens = "LENS_NORMAL";
    CurrentScreenSet = TLevelCoreStuff();
    WorldDefinition = TWorldDefinition();
    WorldDefinition.numberOfScreenSets = 2;
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    WorldDefinition.screenSet[1].filename = "data\\Attic.level";
    WriteWholeFile(dir / "data/Tasks.xml",
                   "<Tasks><Task label=\"FindKey\"><Step label=\"look\"><Hint label=\"h1\"/></Step>"
                   "<Step label=\"take\"/></Task><Task label=\"Leave\"/></Tasks>");
    WriteWholeFile(dir / "data/Achievements.xml", "<Achievements><A Name=\"Explorer\"/><A Name=\"Collector\"/></Achievements>");
    engine.m_DialogManager = std::make_unique<TDialogManager>();
    engine.m_UIBar = std::make_unique<TUIBar>(nullptr);
    GameEngine = &engine;
  }
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    CurrentProfileVariables = nullptr;
    WorldDefinition = TWorldDefinition();
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreen = 0;
    StorageFolder.clear();
    StartProfileName.clear();
    TutorialPlaying = false;
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }

  std::string Folder(const std::string& name) const { return dir.path() + "/profile/" + name + "/"; }
  std::string Log() const { return ReadWholeFile(Logger->LogFileName()); }
  // A scene copy whose first four bytes hold its own size, plus extra bytes not counted.
  void WriteSceneCopy(const std::string& path, uint32_t size, uint32_t extra = 0) {
    std::string bytes = LE32(static_cast<int32_t>(size)) + std::string(size - 4 + extra, 'x');
    WriteWholeFile(path, bytes);
  }

  TempDir dir;
  TGameEngine engine;
};
