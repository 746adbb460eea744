#pragma once
// The art alley's progress: the alcove door, the violin piece in each of the three stone
// blocks, the finished violin and whether it was taken. Stored as 6 one-byte flags, the
// door first (see the .cpp for the order).
#include <cstdint>

#include "core/save_state_registries.h"

// The three stone blocks of the alley wall.
enum EBlockPiece : int32_t { EBlockTop = 0, EBlockMid = 1, EBlockBottom = 2, ENumBlocks = 3 };

class TArtAlleySaveState : public TBaseLevelSceneGraphSaveState {
 public:
  TArtAlleySaveState() { Init(); }
  void Init();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Out-of-range blocks read as not fixed and are not written.
  bool GetBlockFixed(EBlockPiece block) const;
  void SetBlockFixed(EBlockPiece block, bool fixed);
  bool IsAllBlocksFixed() const;

  bool m_blockFixed[ENumBlocks] = {false, false, false};
  bool m_doorOpen = false;
  bool m_violinComplete = false;
  bool m_violinTaken = false;
};
