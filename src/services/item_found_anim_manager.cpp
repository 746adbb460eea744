/*
 * Holds the single definition of the manager pointer, initially null.
 */
#include "services/item_found_anim_manager.h"

TItemFoundAnimManager* ActiveItemAnimationManager = nullptr;
