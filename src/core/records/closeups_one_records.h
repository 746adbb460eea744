#pragma once
// The records of the eleven text notes and the four child statues.
//
// A note keeps nothing of its own: the 11 base bytes only (its sparkle goes at the first
// reading; it is never completed). A statue writes, after the base, one byte per step in
// the order the player does them: the clef, the object in the hand (not the orange one,
// whose hand holds nothing), the plane.
#include "core/save_state_registries.h"

class TLBPopupNoteSaveState : public TVignetteBaseSaveState {};
class TLBPopupNote2SaveState : public TVignetteBaseSaveState {};
class TLDeskNoteSaveState : public TVignetteBaseSaveState {};
class TUndertakerNoteSaveState : public TVignetteBaseSaveState {};
class TToadPosterNoteSaveState : public TVignetteBaseSaveState {};
class TCryptGateNoteSaveState : public TVignetteBaseSaveState {};
class TU1NoteSaveState : public TVignetteBaseSaveState {};
class TBeacon2NoteSaveState : public TVignetteBaseSaveState {};
class TLBookBridgeNoteSaveState : public TVignetteBaseSaveState {};
class TLBookcaseNoteSaveState : public TVignetteBaseSaveState {};
class TLBookcaseNote2SaveState : public TVignetteBaseSaveState {};

// Blue, green and red: 14 bytes.
class TChildStatueSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_ClefPlaced = false;
  bool m_ToolTaken = false;
  bool m_PlanePlaced = false;
};

class TBlueChildSaveState : public TChildStatueSaveState {};
class TGreenChildSaveState : public TChildStatueSaveState {};
class TRedChildSaveState : public TChildStatueSaveState {};

// The orange statue: 13 bytes, no tool flag.
class TOrangeChildSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_ClefPlaced = false;
  bool m_PlanePlaced = false;
};
