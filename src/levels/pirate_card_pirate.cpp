#include "levels/pirate_card_pirate.h"

#include "levels/pirate_card_level.h"
#include "scene/collision/bounding_volume.h"

TPirateCardPirate::TPirateCardPirate(TPirateCardLevel* level)
    : m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(196, 264, 0), "Pirate"), 0);
  m_IsExecutingMouseEvents = true;
  m_CursorID = 1;
  m_Coat = new TSceneNode("Coat", "DATA\\ART\\Chapter1\\Pirate_Card\\pirate_coat.png", TVec3(44, 92, 0), this, true);
}
