#pragma once
// Script API: the variables scripts keep between their runs. Each item has 64
// numbered variables (indexes 0 to 63) and up to 64 named ones; the current profile
// has 256 numbered (0 to 255) and up to 256 named ones. Every variable holds a
// single and a string, set independently. Names are matched without regard to
// case and kept upper-cased, at most 64 characters; item strings and named strings
// keep 64 characters, the profile's numbered strings 255.
//
// A missing item, index or name reads 0.0 or the empty string and a write to it
// changes nothing; a write to a new name in a full store is dropped. Without a
// current profile the profile-wide functions behave the same way.
#include <cstdint>
#include <string>

std::string GetString(int32_t varID);
void SetString(int32_t varID, const std::string& value);
std::string GetItemString(const std::string& itemId, int32_t varID);
void SetItemString(const std::string& itemId, int32_t varID, const std::string& value);
float GetValue(int32_t varID);
void SetValue(int32_t varID, float value);
float GetItemValue(const std::string& itemId, int32_t varID);
void SetItemValue(const std::string& itemId, int32_t varID, float value);
std::string GetFriendlyString(const std::string& varName);
void SetFriendlyString(const std::string& varName, const std::string& value);
std::string GetItemFriendlyString(const std::string& itemID, const std::string& varName);
void SetItemFriendlyString(const std::string& itemID, const std::string& varName, const std::string& value);
float GetFriendlyValue(const std::string& varName);
void SetFriendlyValue(const std::string& varName, float value);
float GetItemFriendlyValue(const std::string& itemID, const std::string& varName);
void SetItemFriendlyValue(const std::string& itemID, const std::string& varName, float value);
void SetGlobalVariableValue(int32_t varID, float value);
float GetGlobalVariableValue(int32_t varID);
void SetGlobalVariableString(int32_t varID, const std::string& value);
std::string GetGlobalVariableString(int32_t varID);
float GetGlobalFriendlyValue(const std::string& varName);
void SetGlobalFriendlyValue(const std::string& varName, float value);
std::string GetGlobalFriendlyString(const std::string& varName);
void SetGlobalFriendlyString(const std::string& varName, const std::string& value);
