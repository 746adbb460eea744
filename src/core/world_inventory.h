#pragma once
// The small operations through which the world, scripts, dialogs, levels and vignettes
// put items into the current profile's inventory or ask about it. Every one acts on the
// inventory of the current profile; without one they do nothing (and answer false).
// Main thread only.
#include <memory>
#include <string>
#include <vector>

class TBaseSceneNode;
class TInventoryItem;
class TInventoryManager;

// The current profile's inventory; none without a current profile.
TInventoryManager* CurrentPlayerInventory();
// A fresh copy of the catalogue's item of that name, with its picture nodes; none when
// the catalogue does not know the name or no engine is published.
std::unique_ptr<TInventoryItem> CatalogueItem(const std::string& name);

// Whether the current inventory holds an item of exactly that name.
bool IsInInventory(const std::string& name);
bool HasItem(const std::string& name);
// Uses up one use of the named item; with dropFromCursor a held item of exactly that name
// is then sent back to the toolbar.
void RemoveFromInventory(const std::string& name, bool dropFromCursor);
// Gives the item: plays "SFX_ItemFound", adds it (stacking on a held item of its name)
// and, withFlight, flies its picture to the toolbar from (x, y), fractions of the design
// screen. A copy that stacked is handed to its flight, or freed here without one. The frame timing restarts in every case, so
// that this frame's work does not count as game time; a null item changes nothing else.
void AddToInventory(std::unique_ptr<TInventoryItem> item, float x, float y, bool withFlight);
// The same with a fresh copy from the catalogue; a scene item of that key in the current
// screen set becomes inactive and invisible.
void AddToInventory(const std::string& name, float x, float y, bool withFlight);
// The same from the point (x, y) of the node, as the node shows it on screen.
void AddItemToPlayerInventoryFromNode(const std::string& name, TBaseSceneNode* node, float x, float y);

// The item files the catalogue reads, in order: the tutorial's one file while the
// tutorial is played, else one per screen set of the world definition.
std::vector<std::string> InventoryItemFiles();
