#pragma once
// Script API: the display and interaction state of the scene items of the current
// screen set (z-order, role, layer, display mask, hint flag and name, visible and
// active flags, pose, darkness, cursor kind, click flag). Scripts and game code
// call them alike.
//
// Functions without an item argument act on the current item (the item of the
// running event). An item argument is resolved by name without regard to case, the
// last match winning. A missing item, or a current item index outside the current
// screen set, changes nothing and reads a neutral value: -1 for z-order, role and
// display mask, false, 0, 0.0 or the empty string.
//
// Pose setters change the item's current path step (the world derives the pose
// from it on its next update); they do nothing while the item stands on no step.
// With relative false a setter stores the value minus the reference value, and a
// getter adds the reference value as it is stored, without converting its unit.
// The current-item pose forms go through the named forms with the item's key.
#include <cstdint>
#include <string>

void SetCursor(uint8_t vCursorID);
uint8_t GetCursor();
void SetItemCursor(const std::string& vItemID, uint8_t vCursorID);
uint8_t GetItemCursor(const std::string& vItemID);
bool IsVisible();
void SetVisible(bool value);
bool IsItemVisible(const std::string& itemId);
void SetItemVisible(const std::string& itemId, bool value);
bool IsActive();
void SetActive(bool value);
void SetActiveVisible(bool vValue);
bool IsItemActive(const std::string& itemId);
int32_t GetItemRole(const std::string& itemId);
void SetItemActive(const std::string& itemId, bool value);
void SetItemActiveVisible(const std::string& itemId, bool value);
void SetAlpha(float alpha);
float GetAlpha();
void SetItemAlpha(const std::string& itemID, float alpha);
float GetItemAlpha(const std::string& itemID);
void SetXY(float x, float y, bool relative);
float GetX(bool relative);
float GetY(bool relative);
void SetItemXY(const std::string& itemID, float x, float y, bool relative);
float GetItemX(const std::string& itemID, bool relative);
float GetItemY(const std::string& itemID, bool relative);
void SetSize(float sizeX, float sizeY, bool relative);
float GetSizeX(bool relative);
float GetSizeY(bool relative);
void SetItemSize(const std::string& itemID, float sizeX, float sizeY, bool relative);
float GetItemSizeX(const std::string& itemID, bool relative);
float GetItemSizeY(const std::string& itemID, bool relative);
void SetAngle(float angle, bool relative);
float GetAngle(bool relative);
void SetItemAngle(const std::string& itemID, float angle, bool relative);
float GetItemAngle(const std::string& itemID, bool relative);
void SetDarkness(uint8_t darkness);
uint8_t GetDarkness();
void SetItemDarkness(const std::string& itemID, uint8_t darkness);
uint8_t GetItemDarkness(const std::string& itemID);
void SetShowHint(bool value);
std::string GetHintString();
void SetHintString(const std::string& value);
void SetLayer(int32_t value);
bool IsItemHintVisible(const std::string& itemId);
void SetItemShowHint(const std::string& itemId, bool value);
std::string GetItemHintString(const std::string& itemId);
void SetItemHintString(const std::string& itemId, const std::string& value);
int32_t GetDisplayMask();
void SetDisplayMask(int32_t value);
int32_t GetItemDisplayMask(const std::string& itemId);
void SetItemDisplayMask(const std::string& itemId, int32_t value);
int32_t GetZOrder();
void SetZOrder(int32_t value);
int32_t GetItemZOrder(const std::string& itemId);
void SetItemZOrder(const std::string& itemId, int32_t value);
void TogglePhotoEvent();
void ToggleItemPhotoEvent(const std::string& itemId);
void SetPhotoEvent(bool value);
void SetItemPhotoEvent(const std::string& itemId, bool value);
void SetItemRole(const std::string& itemID, int32_t value);
void SetItemLayer(const std::string& itemID, int32_t value);
