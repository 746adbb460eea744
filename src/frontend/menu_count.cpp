/*
 * Keeps the number of open menus through a flag owned by the caller; CountIn raises that number
 * but leaves MenuOpen as it is.
 */
#include "frontend/menu_count.h"

#include "core/world.h"
#include "platform/logger.h"

void CountIn(bool& counted) {
  if (counted) return;
  counted = true;
  ++NumMenusOpen;
}

void CountOut(bool& counted) {
  if (!counted) return;
  counted = false;
  if (NumMenusOpen <= 0) {
    LogWarning("Menu System: open menu count below 0", "Menus");
    NumMenusOpen = 0;
  } else {
    --NumMenusOpen;
  }
  if (NumMenusOpen == 0) MenuOpen = false;
}
