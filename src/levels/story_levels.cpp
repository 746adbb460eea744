/*
 * Sets up the room level and leaves its updating to the base class; the private record must stay
 * declared before m_SaveState, whose initialiser reads it when no record is passed.
 */
#include "levels/story_levels.h"

#include "levels/level_factory.h"

// ---------------------------------------------------------------------------------------
// The room

TDozidazisRoomLevel::TDozidazisRoomLevel(TDozidazisRoomLevelSaveState* record)
    : TBaseLevelSceneGraph("MAP_ROOM", EDozidaziRoom),
      m_PrivateSaveState(PrivateLevelRecordIfNone(record, "TDozidazisRoomLevel")),
      m_SaveState(record != nullptr ? record : m_PrivateSaveState.get()) {}

TDozidazisRoomLevel::~TDozidazisRoomLevel() = default;

void TDozidazisRoomLevel::Update(TMatrixStack& matrixStack, float dt) { TBaseLevelSceneGraph::Update(matrixStack, dt); }
