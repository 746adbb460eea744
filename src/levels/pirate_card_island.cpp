#include "levels/pirate_card_island.h"

#include "core/records/pirate_card_records.h"
#include "levels/pirate_card_level.h"
#include "scene/transform.h"

TPirateCardIsland::TPirateCardIsland(TPirateCardLevel* level, const TVec3& position)
    : TBaseSceneNode(position, nullptr), m_PirateCardLevel(level), m_SaveState(level->SaveState()) {
  m_Transform->SetVisible(false);
}

void TPirateCardIsland::ApplySaveState() {
  if (m_SaveState == nullptr || !m_SaveState->m_CloudPlaced) return;
  m_Transform->m_Position = TVec3(240, 359, 0);
  m_Transform->SetVisible(true);
  m_SaveState->m_IslandReached = true;
}
