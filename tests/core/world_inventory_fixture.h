#pragma once
// An engine with a current profile, a small item catalogue (TOOL_Key, TOOL_Quill) and a
// sound manager, published, for the tests of the world's inventory helpers and of the
// flights they start; the inventory's flight back to the toolbar is recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_engine.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"
#include "platform/render_test_support.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/sound_manager.h"
#include "test_support.h"

class WorldInventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir_.path());
    WriteWholeFile(dir_ / "data/levels/STUDY.ini",
                   "[ItemToFind 0]\r\nItemName=TOOL_Key\r\n[ItemToFind 1]\r\nItemName=TOOL_Quill\r\n");
    engine_.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine_.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine_.m_InventoryItemsManager =
        std::make_unique<TInventoryItemsManager>(std::vector<std::string>{"data\\levels\\STUDY.ini"});
    engine_.m_SoundManager = std::make_unique<TSoundManager>();
    GameEngine = &engine_;
    GameEnginePublished = true;
    InventoryHooks.SendToolToBar = [this](TInventoryItem* item) { flownBack_.push_back(item->m_Name); };
    CurrentScreenSet = TLevelCoreStuff();
  }
  void TearDown() override {
    InventoryHooks = TInventoryHooks();
    GameEnginePublished = false;
    GameEngine = nullptr;
    CurrentScreenSet = TLevelCoreStuff();
    SetContentRoot("");
  }
  TInventoryManager& Inventory() { return *engine_.m_ProfileEngine->currProfile->m_InventoryManager; }
  // A scene item of the key, visible and active.
  void SceneItem(const std::string& key) {
    TItemCoreStuff& item = CurrentScreenSet.item.emplace_back();
    item.key.key = key;
    item.visible = item.active = true;
    CurrentScreenSet.nbItems = static_cast<int32_t>(CurrentScreenSet.item.size());
  }
  size_t SoundsPlayed() const {
    const std::string text = log_.Text();
    size_t count = 0;
    for (size_t at = text.find("Event Not Found:SFX_ItemFound"); at != std::string::npos;
         at = text.find("Event Not Found:SFX_ItemFound", at + 1))
      ++count;
    return count;
  }

  TestLog log_;
  TempDir dir_;
  TGameEngine engine_;
  std::vector<std::string> flownBack_;
};
