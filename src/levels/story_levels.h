#pragma once
// The small story levels: the room under the city, which has no behaviour of its own.
#include <memory>

#include "core/level_base.h"
#include "core/records/story_level_records.h"

class TDozidazisRoomLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TDozidazisRoomLevel(TDozidazisRoomLevelSaveState* record);
  ~TDozidazisRoomLevel() override;

  void Update(TMatrixStack& matrixStack, float dt) override;

  TDozidazisRoomLevelSaveState* SaveState() const { return m_SaveState; }

 private:
  std::unique_ptr<TDozidazisRoomLevelSaveState> m_PrivateSaveState;
  TDozidazisRoomLevelSaveState* m_SaveState;
};
