/*
 * Finds the current profile's inventory afresh on each call and moves catalogue copies into it. A
 * gift by name becomes a copy from CatalogueItem and goes to the overload that owns it, which adds
 * it, starts its flight and settles who frees it. The node version only turns a node point into
 * screen fractions first. Nothing is cached here, so a change of profile takes effect at the next
 * call.
 */
#include "core/world_inventory.h"

#include "core/game_engine.h"
#include "core/keywords.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/utilities.h"
#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/item_flights.h"
#include "services/sound_manager.h"

TInventoryManager* CurrentPlayerInventory() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  return profile != nullptr ? profile->m_InventoryManager.get() : nullptr;
}

std::unique_ptr<TInventoryItem> CatalogueItem(const std::string& name) {
  TGameEngine* engine = PublishedGameEngine();
  TInventoryItemsManager* catalogue = engine != nullptr ? engine->InventoryItemsManager() : nullptr;
  return catalogue != nullptr ? catalogue->GetInventoryItem(name) : nullptr;
}

bool IsInInventory(const std::string& name) {
  TInventoryManager* inventory = CurrentPlayerInventory();
  return inventory != nullptr && inventory->GetItem(name) != nullptr;
}

bool HasItem(const std::string& name) { return IsInInventory(name); }

void RemoveFromInventory(const std::string& name, bool dropFromCursor) {
  TInventoryManager* inventory = CurrentPlayerInventory();
  if (inventory == nullptr) return;
  inventory->RemoveItem(name, true);
  // The cursor is read after the removal, so that the test sees what is held now and not an item
  // the removal has taken away.
  TInventoryItem* held = inventory->GetItemOnCursor();
  if (dropFromCursor && held != nullptr && held->m_Name == name) inventory->SetItemOnCursor(nullptr, true);
}

void AddToInventory(std::unique_ptr<TInventoryItem> item, float x, float y, bool withFlight) {
  TInventoryManager* inventory = CurrentPlayerInventory();
  if (item != nullptr && inventory != nullptr) {
    TGameEngine* engine = PublishedGameEngine();
    // The engine needs no null test: the inventory was reached through it.
    if (TSoundManager* sounds = engine->SoundManager()) sounds->PlayEvent("SFX_ItemFound", 1.0f);
    // AddItem may empty the owning pointer, so the plain one is taken beforehand. It names the
    // copy in both outcomes, stored or stacked.
    TInventoryItem* given = item.get();
    const bool stackItem = inventory->AddItem(item);
    // Fractions become design-screen pixels: (0.5, 0.5) gives (512, 384). The flight has to be
    // started before TakeOverItem, which gives a stacked copy to it.
    if (withFlight) SendToolToBar(given, x * 1024.0f, y * 768.0f, stackItem);
    // A copy that stacked onto a held item (the inventory left it with us) flies with its
    // own picture: its flight takes it over and frees it at the end. Without a flight it
    // is freed here.
    if (ActiveItemAnimationManager != nullptr) ActiveItemAnimationManager->TakeOverItem(item);
    item.reset();
  }
  ResetFrameRate();
}

void AddToInventory(const std::string& name, float x, float y, bool withFlight) {
  AddToInventory(CatalogueItem(name), x, y, withFlight);
  const int32_t index = GetItemKeyword(name);
  // Many names may have no scene item in the current screen set, so the index is tested before
  // use. This part runs whether or not the inventory took the item.
  if (index >= 0 && index < static_cast<int32_t>(CurrentScreenSet.item.size())) {
    TItemCoreStuff& sceneItem = CurrentScreenSet.item[static_cast<size_t>(index)];
    sceneItem.active = false;
    sceneItem.visible = false;
  }
}

void AddItemToPlayerInventoryFromNode(const std::string& name, TBaseSceneNode* node, float x, float y) {
  if (node == nullptr) return;
  // The matrix gives design pixels, while AddToInventory expects fractions and multiplies them
  // back. A point at (512, 192) is passed as (0.5, 0.25).
  const TVec3 point = node->WorldMatrix().Transform(x, y, 0.0f);
  AddToInventory(name, point.X() / 1024.0f, point.Y() / 768.0f, true);
}

std::vector<std::string> InventoryItemFiles() {
  if (isPlayingTutorialLevel()) return {"data\\levels\\tutorial.ini"};
  std::vector<std::string> files;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i)
    files.push_back(InventoryItemFileOf(WorldDefinition.screenSet[i].name));
  return files;
}
