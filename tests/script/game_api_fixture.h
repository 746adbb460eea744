#pragma once
// A small world for the screen-flow, dialog and vignette functions: three scene items
// (Lamp, Door, Chest) whose scripts are compiled with the game's unit "SYSTEM" and run by
// the script host, a published engine with a profile, a dialog manager, a top banner and
// a vignette manager that notes what it is asked, label files in a content folder of the
// test's own, and a user-interface layer. Scripts report through Seen1(text).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_test_support.h"
#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "platform/localisation.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "script/compiler/compiler.h"
#include "services/dialogs.h"
#include "services/top_bar.h"
#include "vignettes/vignette_manager.h"

// The real manager, noting each request before it acts on it.
class NotingVignettes : public TVignetteManager {
 public:
  void OpenVignette(int32_t kind, int32_t opener) override {
    opened.emplace_back(kind, opener);
    TVignetteManager::OpenVignette(kind, opener);
  }
  void CloseVignette(int32_t kind, bool force) override {
    closed.emplace_back(kind, force);
    TVignetteManager::CloseVignette(kind, force);
  }
  void UnloadVignettes() override { ++unloads; }
  std::vector<std::pair<int32_t, int32_t>> opened;
  std::vector<std::pair<int32_t, bool>> closed;
  int unloads = 0;
};

class GameApiTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    DispatchToGameRecordingSeen1();
    SetContentRoot(dir.path());
    WriteWholeFile(dir / "data_i18n/LabelFiles.ini", "[Label File 0]\r\nFilePath=labels.txt\r\n");
    WriteWholeFile(dir / "data_i18n/EN/labels.txt",
                   Utf16Bytes(u"Hello=Hello there\r\nHello_INFO=X:300|Y:200\r\nBye=See you\r\n"
                              u"TIP_Look=Look around\r\nANN=Ann, you again!\r\nCaf\u00e9=Un caf\u00e9\r\n",
                              false, true));
    CurrentLanguageCode = "EN";
    InitializeLocalizationEngine();
    ActiveAnimationEngine = &animations;

    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine.m_DialogManager = std::make_unique<TDialogManager>(&dialogLayer);
    engine.m_TopBar = std::make_unique<TTopBar>(&bannerLayer);
    auto vignettes = std::make_unique<NotingVignettes>();
    this->vignettes = vignettes.get();
    engine.m_VignetteManager = std::move(vignettes);
    GameEngine = &engine;
    GameEnginePublished = true;

    CurrentScreenSet.item.clear();
    SetItems({{"Lamp", ""}, {"Door", ""}, {"Chest", ""}});
    CurrentItem = 0;
  }
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    engine.m_DialogManager.reset();
    engine.m_TopBar.reset();
    animations.Update(0);
    ActiveAnimationEngine = nullptr;
    UnInitializeLocalizationEngine();
    SetContentRoot("");
    ScriptHostFixture::TearDown();
  }

  TProfile& Profile() { return *engine.m_ProfileEngine->currProfile; }
  TDialogManager& Dialogs() { return *engine.m_DialogManager; }

  // Compiles Source as the script of item Index (kept in the level display, so its
  // events can run later) and runs its main block with Index as the current item; the
  // texts handed to Seen1.
  std::vector<std::string> Run(int32_t Index, const std::string& Source) {
    seen.clear();
    Compile(Index, Source);
    CurrentItem = Index;
    ExecuteScript(Script(static_cast<size_t>(Index)));
    EXPECT_TRUE(LogLines("[item=").empty()) << Log();
    return Seen();
  }
  void Compile(int32_t Index, const std::string& Source) {
    CompileScript(Source, Script(static_cast<size_t>(Index)));
    EXPECT_EQ(CompileErrorText, "") << Source;
  }
  // A main block of the statements.
  std::vector<std::string> RunBlock(int32_t Index, const std::string& Statements) {
    return Run(Index, "begin\r\n" + Statements + "\r\nend.\r\n");
  }
  std::vector<std::string> Seen() const {
    std::vector<std::string> out;
    for (const TSeenCall& s : seen) out.push_back(s.Params.empty() ? "" : s.Params[0]);
    return out;
  }
  // Steps the animations (the dialog box's fades and click delay) by ms.
  void Step(float ms) {
    for (float t = 0; t < ms; t += 10.0f) animations.Update(10.0f);
  }

  TGameEngine engine;
  TAnimationEngine animations;
  TBaseSceneNode dialogLayer;
  TBaseSceneNode bannerLayer;
  NotingVignettes* vignettes = nullptr;
};
