#pragma once
// The records of the kite close-up and the four season books. Each writes the 11 base
// bytes of every close-up record and then its own flags, one byte each: the kite's 19
// steps in the order declared here; a book's pieces as one block in piece order (the
// spring book then whether its sketch was taken).
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

class TKBKiteSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_HammerTaken = false;
  bool m_NailsTaken = false;
  bool m_BoardPlaced = false;
  bool m_NailsPlaced = false;
  bool m_NailLeftDown = false;
  bool m_NailMiddleDown = false;
  bool m_NailRightDown = false;
  bool m_FarLeftPlaced = false;
  bool m_CloseLeftPlaced = false;
  bool m_CloseRightPlaced = false;
  bool m_FarRightPlaced = false;
  bool m_BottomLeftPlaced = false;
  bool m_BottomRightPlaced = false;
  bool m_StitchBottomPlaced = false;
  bool m_StitchLeftPlaced = false;
  bool m_StitchCenterPlaced = false;
  bool m_StitchRightPlaced = false;
  bool m_StitchCompletePlaced = false;
  bool m_TailPlaced = false;
};

// A book page of N pieces; indexes outside 0..N-1 read false and write nothing.
template <int32_t N>
class TBookPiecesSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kPieces = N;
  bool GetPlaced(int32_t index) const { return index >= 0 && index < N && m_placed[static_cast<size_t>(index)]; }
  void SetPlaced(int32_t index, bool value) {
    if (index >= 0 && index < N) m_placed[static_cast<size_t>(index)] = value;
  }
  bool AllPlaced() const {
    for (bool placed : m_placed)
      if (!placed) return false;
    return true;
  }

  std::array<bool, N> m_placed{};
};

class TCRFallBookSaveState : public TBookPiecesSaveState<4> {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool GetStampPlaced(int32_t index) const { return GetPlaced(index); }
  void SetStampPlaced(int32_t index, bool value) { SetPlaced(index, value); }
  bool StampsPlaced() const { return AllPlaced(); }
};

class TCRSpringBookSaveState : public TBookPiecesSaveState<4> {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool GetFlowerPlaced(int32_t index) const { return GetPlaced(index); }
  void SetFlowerPlaced(int32_t index, bool value) { SetPlaced(index, value); }
  bool FlowersPlaced() const { return AllPlaced(); }

  bool m_SketchTaken = false;
};

class TCRWinterBookSaveState : public TBookPiecesSaveState<3> {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool GetFlakePlaced(int32_t index) const { return GetPlaced(index); }
  void SetFlakePlaced(int32_t index, bool value) { SetPlaced(index, value); }
  bool FlakesPlaced() const { return AllPlaced(); }
};

class TCRSummerBookSaveState : public TBookPiecesSaveState<4> {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool GetStampPlaced(int32_t index) const { return GetPlaced(index); }
  void SetStampPlaced(int32_t index, bool value) { SetPlaced(index, value); }
  bool StampsPlaced() const { return AllPlaced(); }
};
