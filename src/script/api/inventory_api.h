#pragma once
// Script API: handing items to the player, taking them back, asking what the player
// holds, and the item in the player's hand. Scripts, levels and close-ups call them alike.
//
// Everything acts on the current profile's inventory through the world's inventory
// helpers (core/world_inventory.h); without a current profile an add still hides the
// scene item of that key, and nothing else happens. Inventory names compare exactly,
// letter case included; the catalogue that the add functions copy from ignores case.
// An add by name plays "SFX_ItemFound" whether or not the item flies to the toolbar;
// a name the catalogue does not know adds nothing and plays nothing. The test of whether
// the player holds an item is the world's HasItem.
//
// The keep-held flag (HeldItemChanged) tells this frame's click handling to leave the
// held item in the hand; the scene screen clears it at the end of the frame.
//
// The item "debug" is the developer's: it is never taken out of the inventory, and
// removing it only empties the hand.
#include <string>

bool IsItemInPlayerInventory(const std::string& vInventoryName);

// The current item's key, flying from the item's own position.
void AddMeToPlayerInventory();
// The current item's key, flying from (vXPos, vYPos), fractions of the design screen.
void AddMeToPlayerInventoryFromPos(float vXPos, float vYPos);
// A copy from the catalogue, flying from the mouse; the scene item of that key stays.
void AddItemToPlayerInventory(const std::string& itemID);
// Flying from (vXPos, vYPos); the scene item of that key leaves the scene.
void AddItemToPlayerInventoryFromPos(const std::string& vItemID, float vXPos, float vYPos);
// Without a flight: the item goes straight into the player's hand.
void AddItemToPlayerInventoryNoAnim(const std::string& vItemID);

// Uses up one use of the item; a held item of exactly that name leaves the hand.
void RemoveItemFromPlayerInventory(const std::string& itemID);
// The same, but the hand is left alone and kept for the rest of this frame's click. A
// held item whose last piece is used up is gone, and so leaves the hand all the same.
void RemoveItemFromPlayerInventoryNoDrop(const std::string& itemID);

// Puts the player's item of that name in the hand (an empty hand when none is held) and
// keeps it there through this frame's click.
void PickupTool(const std::string& itemName);
// Empties the hand; the item flies back to the toolbar.
void PutdownTool();
