#pragma once
// A content folder with label files, an animation engine stepped in fixed frames, and a
// dialog manager whose box hangs on a layer of its own. The box's hooks are recorded in
// the order they are called.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "scene/animation/animation_engine.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "services/dialog_display.h"
#include "services/dialogs.h"
#include "services/inventory_manager.h"
#include "test_support.h"

class DialogTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 10.0f;  // ms per stepped frame

  void SetUp() override {
    setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    InitializeLogger(dir_ / "dialogtest");
    SetContentRoot(dir_.path());
    WriteWholeFile(dir_ / "data_i18n/LabelFiles.ini", "[Label File 0]\r\nFilePath=labels.txt\r\n");
    WriteWholeFile(dir_ / "data_i18n/EN/labels.txt",
                   Utf16Bytes(u"Hello=Hello there\r\n"
                              u"Placed=A placed text\r\n"
                              u"Placed_INFO=X:300|Y:200|CX:700|CY:380|CWIDTH:250|CHEIGHT:300\r\n"
                              u"A=First words\r\nB=Second words\r\nC=Third words\r\n"
                              u"OtherLayout=X:100|Y:50\r\n",
                              false, true));
    CurrentLanguageCode = "EN";
    InitializeLocalizationEngine();
    ActiveAnimationEngine = &animations_;
    // A stand-in catalogue that knows every name: a bare item without pictures.
    DialogHooks.CatalogueItem = [](const std::string& name) { return std::make_unique<TInventoryItem>(name); };
    DialogHooks.AddToInventory = [this](std::unique_ptr<TInventoryItem> item, float x, float y) {
      calls_.push_back("item " + item->m_Name);
      given_.push_back(std::move(item));
      flightX_ = x;
      flightY_ = y;
    };
    DialogHooks.LevelDialogClicked = [this](const std::string& label) { calls_.push_back("level " + label); };
    DialogHooks.ItemDialogClicked = [this](int32_t item, const std::string& label) {
      calls_.push_back("script " + std::to_string(item) + " " + label);
    };
    DialogHooks.VignetteDialogClosed = [this](int32_t kind, const std::string& label) {
      calls_.push_back("vignette " + std::to_string(kind) + " " + label);
    };
    manager_ = std::make_unique<TDialogManager>(&layer_);
  }
  void TearDown() override {
    manager_.reset();
    animations_.Update(0);
    ActiveAnimationEngine = nullptr;
    DialogHooks = TDialogHooks();
    UnInitializeLocalizationEngine();
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
  }

  TDialogDisplay& Box() { return manager_->DialogDisplay(); }
  std::string ShownText() const {
    const std::u16string& text = manager_->DialogDisplay().m_TextNode->m_Text;
    return std::string(text.begin(), text.end());
  }
  // Steps whole frames until the time is reached.
  void RunUntil(float ms) {
    while (now_ < ms - 0.001f) {
      animations_.Update(kFrame);
      now_ += kFrame;
    }
  }
  // Clicks at the time; the dialog up afterwards (its current label), "" for none.
  void ClickAt(float ms) {
    RunUntil(ms);
    Box().OnDialogPressed();
  }

  TempDir dir_;
  TAnimationEngine animations_;
  TBaseSceneNode layer_;
  std::unique_ptr<TDialogManager> manager_;
  std::vector<std::string> calls_;
  std::vector<std::unique_ptr<TInventoryItem>> given_;
  float flightX_ = -1;
  float flightY_ = -1;
  float now_ = 0;
};
