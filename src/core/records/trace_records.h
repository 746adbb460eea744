#pragma once
// The records of the tracing boards: the undertaker poster, the iris phoenix and the toad
// poster close-up levels (two flag bytes each in the level block) and the paper bridge
// close-up (the 11 base bytes, then one flag byte). Fields are written in the order
// declared here and read back in the same order.
#include "core/save_state_registries.h"

class TUndertakerSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  TUndertakerSaveState() { Init(); }
  void Init() { m_tracingComplete = m_canvasPlaced = false; }
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_tracingComplete = false;  // offset 0: the undertaker has been cut out
  bool m_canvasPlaced = false;     // offset 1: the scrap has been placed in the gap
};

class TIrisPhoenixSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_DrawingDone = false;  // offset 0: the phoenix is traced
  bool m_Tried = false;        // offset 1: a failed stroke was wiped at least once
};

class TToadPosterCloseSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  TToadPosterCloseSaveState() { Init(); }
  void Init() { m_tracingComplete = m_Tried = false; }
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_tracingComplete = false;  // offset 0: the frog is traced
  bool m_Tried = false;            // offset 1: a failed stroke was wiped at least once
};

class TTFBridgeSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_Tried = false;  // offset 11: a failed attempt was finished
  bool m_TutorialShown = false;  // kept in memory only
};
