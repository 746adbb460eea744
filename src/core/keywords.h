#pragma once
// Names inside the current screen set to indexes: visuals, items, locations, and an
// item's paths, animations and named variables. Every lookup scans the whole table and
// the last match wins. Names compare without regard to case (the Windows-1252 letters
// of the user's locale); named variables are kept upper-cased and compared exactly.
#include <cstdint>
#include <string>

struct TKeyWord;

// Whether the two names are equal without regard to case (ASCII and the Windows-1252
// letters with a case partner).
bool SameKeyWord(const std::string& a, const std::string& b);

int32_t GetVisualKeyword(const std::string& name);
void ComputeVisualKeyword(TKeyWord& kw);
int32_t GetItemKeyword(const std::string& name);
int32_t GetLocationKeyword(const std::string& name);
void ComputeLocationKeyword(TKeyWord& kw);
// item is an index into the current screen set's items; -1 for an item that is not there.
int32_t GetMoveKeyword(int32_t item, const std::string& name);
void ComputeItemMoveKeyword(int32_t item, TKeyWord& kw);
void ComputeItemAnimationKeyword(int32_t item, TKeyWord& kw);
// The name is upper-cased (ASCII) and compared exactly with the stored keys.
int32_t GetFriendlyVariableID(int32_t item, const std::string& name);
// The existing index, else a new entry with the upper-cased name cut to 64 characters;
// -1 when the item has 64 named variables already (or is not there).
int32_t AddFriendlyVariableID(int32_t item, const std::string& name);
