#pragma once
// A content folder with the toolbar's pictures (small ones, drawn here, each hit picture
// with a band of faint and a band of fainter alpha), label files with a "Hints.txt", an
// animation engine stepped in fixed frames, and the toolbar on a layer of its own. The
// toolbar's hooks are answered by the fixture: a held-item flag, the profile's counters
// and task list (a profile exists while profile_ is set), recorded menu requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "services/check_list.h"
#include "services/dialogs.h"
#include "services/tasks.h"
#include "services/ui_bar.h"
#include "test_support.h"

class ToolbarTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 25.0f;  // ms per stepped frame: the fades step by 1/8

  // A w x h picture whose left half has alpha `left` and right half alpha `right`, in the
  // folder of the toolbar's pictures.
  static void WritePicture(const std::string& folder, const std::string& name, int w, int h, int left, int right) {
    std::string raw;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) raw += std::string{'\x80', '\x80', '\x80', static_cast<char>(x < w / 2 ? left : right)};
    WriteWholeFile(folder + "/picture.raw", raw);
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt rgba -s " +
                                std::to_string(w) + "x" + std::to_string(h) + " -i '" + folder +
                                "/picture.raw' -frames:v 1 -pix_fmt rgba '" + folder + "/" + name + "' </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
  }
  // The pictures are drawn once for every test of the executable.
  static const std::string& Pictures() {
    static TempDir pictures;
    static const bool drawn = [] {
      const std::string folder = pictures / "data/ART/UI/UIBar";
      std::filesystem::create_directories(folder);
      WritePicture(folder, "bar.png", 1024, 127, 255, 255);
      for (const char* name : {"UIBAR_Lock.png", "UIBAR_LockGlow.png", "UIBAR_Unlock.png", "UIBAR_UnLockGlow.png"})
        WritePicture(folder, name, 20, 20, 255, 255);
      WritePicture(folder, "SmartGuideRollover.png", 40, 20, 5, 20);  // 10/255 lies between
      WritePicture(folder, "Frank_rollover.png", 40, 20, 0, 1);        // 1/255 is just enough
      std::filesystem::remove(folder + "/picture.raw");
      return true;
    }();
    (void)drawn;
    return pictures.path();
  }

  void SetUp() override {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "toolbartest");
    SetContentRoot(dir_.path());
    std::filesystem::copy(Pictures(), dir_.path(), std::filesystem::copy_options::recursive);
    WriteWholeFile(dir_ / "data_i18n/LabelFiles.ini",
                   "[Label File 0]\r\nFilePath=labels.txt\r\n[Label File 1]\r\nFilePath=Hints.txt\r\n");
    WriteWholeFile(dir_ / "data_i18n/EN/labels.txt",
                   Utf16Bytes(u"UI_Hint=Hint\r\nUI_HELP=Help\r\nUI_MENU=Menu\r\nUI_Objective=Objective\r\n"
                              u"TASK_WDMISSINGTIP=TIP\r\nTASK_WDMISSINGDRAGONFLY=A\r\n"
                              u"TASK_WDMISSINGBLUEBUTTERFLY=B\r\nTASK_WDMISSINGBEE=C\r\n"
                              u"TASK_WDMISSINGHALFSUNFLOWER=D\r\nTASK_WDMISSINGYELLOWMAPLELEAF=E\r\n"
                              u"TASK_WDMISSINGBLUETHISTLE=F\r\nAND=AND\r\n"
                              u"TASK_A=Labels' own text of the task\r\n",
                              false, true));
    WriteWholeFile(dir_ / "data_i18n/EN/Hints.txt",
                   Utf16Bytes(u"TASK_A=Mend the fence\r\nTASK_A_Easy=Mend the fence (easy)\r\n"
                              u"HINT_A1=Look behind the shed.\r\nHINT_A2=The hammer is by the well.\r\n"
                              u"HINT_40=A hint of exactly forty characters .....\r\n",
                              false, true));
    CurrentLanguageCode = "EN";
    InitializeLocalizationEngine();
    ActiveAnimationEngine = &animations_;

    auto task = std::make_unique<TTask>("TASK_A");
    auto step = std::make_unique<TTaskStep>("STEP_1");
    step->AddHint("HINT_A1");
    step->AddHint("HINT_A2");
    task->AddTaskStep(std::move(step));
    tasks_.AddTask(std::move(task));

    UIBarHooks.IsSceneScreen = [this] { return sceneScreen_; };
    UIBarHooks.IsItemHeld = [this] { return itemHeld_; };
    UIBarHooks.ReturnHeldItem = [this] {
      itemHeld_ = false;
      calls_.push_back("item back");
    };
    UIBarHooks.Dialogs = [this] { return &dialogs_; };
    UIBarHooks.ShowHelpMenu = [this] { calls_.push_back("help"); };
    UIBarHooks.ShowPauseMenu = [this] { calls_.push_back("pause"); };
    UIBarHooks.ShowSmartGuide = [this](const std::string& guide) { calls_.push_back("guide " + guide); };
    UIBarHooks.SmartGuideUses = [this] { return profile_ ? &smartGuideUses_ : nullptr; };
    UIBarHooks.HintsUsed = [this] { return profile_ ? &hintsUsed_ : nullptr; };
    UIBarHooks.TaskList = [this] { return profile_ ? &tasks_ : nullptr; };
    UIBarHooks.IsEasyDifficulty = [this] { return profile_ && easy_; };
    UIBarHooks.GlobalFriendlyValue = [this](const std::string& name) { return variables_[name]; };
    bar_ = std::make_unique<TUIBar>(&layer_);
  }
  void TearDown() override {
    bar_.reset();
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    UIBarHooks = TUIBarHooks();
    UnInitializeLocalizationEngine();
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }

  // One frame: the animations, then the layer's matrices and hit volumes.
  void Step(float ms = kFrame) {
    animations_.Update(ms);
    TMatrix base;
    TMatrixStack stack{&base};
    layer_.Update(stack, nullptr, ms);
    now_ += ms;
  }
  // Steps whole frames until the time is reached.
  void RunUntil(float ms) {
    while (now_ < ms - 0.001f) Step();
  }
  float Alpha() const { return bar_->GetUIBarRootAlpha(); }
  bool RootVisible() const { return bar_->m_Root->Transform()->m_Visible; }
  TCheckList& Board() const { return *bar_->m_Checklist; }
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

  TempDir dir_;
  TAnimationEngine animations_;
  TBaseSceneNode layer_;
  TDialogManager dialogs_;
  TTaskList tasks_{false};
  std::unique_ptr<TUIBar> bar_;
  std::vector<std::string> calls_;
  std::map<std::string, float> variables_;
  bool sceneScreen_ = true;
  bool itemHeld_ = false;
  bool profile_ = true;
  bool easy_ = false;
  int32_t smartGuideUses_ = 0;
  int32_t hintsUsed_ = 0;
  float now_ = 0;
};
