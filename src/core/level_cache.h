#pragma once
// The level display cache: recently used screen sets with their images and compiled
// scripts.
//
// LEAST FORM: the cache holds nothing yet; creating and clearing it are the steps the
// engine and the screens call. The level display cache proper replaces this file.
void CreateLevelCache();
void clearLevelCache();
