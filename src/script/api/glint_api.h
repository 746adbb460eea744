#pragma once
// Script API: the scene's glints (hint sparkles) in the engine's glint manager. A glint
// is named by an item name and a group name, an empty group name standing for the item
// name; names compare exactly. Each function passes its arguments on unchanged; while
// there is no glint manager a setter does nothing and a query answers false. Level and
// puzzle code calls them as well.
#include <string>

void AddGlint(const std::string& vItemID, const std::string& vGroupID);
void RemoveGlint(const std::string& vItemID, const std::string& vGroupID);
void SetGlintActive(const std::string& vItemID, const std::string& vGroupID, bool vActive);
bool IsGlintActive(const std::string& vItemID, const std::string& vGroupID);
void AddGlintGroup(const std::string& vGroupID);
void RemoveGlintGroup(const std::string& vGroupID);
void SetGlintGroupActive(const std::string& vGroupID, bool vActive);
bool IsGlintGroupActive(const std::string& vGroupID);
// A glint standing at (vX, vY) of the design screen, its image loaded at once.
void AddPositionGlint(const std::string& vItemID, const std::string& vGroupID, float vX, float vY);
