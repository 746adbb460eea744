#pragma once
// The records of the librarian's two puzzles: the candle desk and the statue's eye.
//
// Desk (375 bytes): the 11 base bytes, then per candle 0..27 its x (28 floats), its y
// (28 floats), its scale (28 floats) and its lit byte (28 bytes). A fresh record puts
// candles 0..15 on the far loop's stops and 16..27 on the front loop's own stops, all out.
//
// Eye (72 bytes): the 11 base bytes, the eight disc angles (floats), the eight glow
// flags, the eight placed flags, the shutter flag and the three answer discs (int32).
// A fresh record draws three distinct answers from 1..8; the record (at creation and on
// every read) mirrors them into the profile's script values "LibrarianEyeGlyph1..3", so
// the profile has to be current when its records are made or read.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

constexpr int32_t kDeskCandleCount = 28;
constexpr int32_t kEyeDiscCount = 8;

class TLLibrarianDeskSaveState : public TVignetteBaseSaveState {
 public:
  TLLibrarianDeskSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  float GetPositionX(int32_t i) const { return m_PositionX[Slot(i)]; }
  void SetPositionX(int32_t i, float v) { m_PositionX[Slot(i)] = v; }
  float GetPositionY(int32_t i) const { return m_PositionY[Slot(i)]; }
  void SetPositionY(int32_t i, float v) { m_PositionY[Slot(i)] = v; }
  float GetScale(int32_t i) const { return m_Scale[Slot(i)]; }
  void SetScale(int32_t i, float v) { m_Scale[Slot(i)] = v; }
  // The stored byte; only exactly 1 counts as lit when the desk restores it.
  uint8_t GetLit(int32_t i) const { return m_Lit[Slot(i)]; }
  void SetLit(int32_t i, bool v) { m_Lit[Slot(i)] = v ? 1 : 0; }

  std::array<float, kDeskCandleCount> m_PositionX{};
  std::array<float, kDeskCandleCount> m_PositionY{};
  std::array<float, kDeskCandleCount> m_Scale{};
  // Raw bytes: a stored value other than 0 and 1 is kept as read.
  std::array<uint8_t, kDeskCandleCount> m_Lit{};

 private:
  static size_t Slot(int32_t i) { return static_cast<size_t>(i < 0 ? 0 : (i >= kDeskCandleCount ? kDeskCandleCount - 1 : i)); }
};

class TLLibrarianEyeSaveState : public TVignetteBaseSaveState {
 public:
  TLLibrarianEyeSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  float GetAngle(int32_t i) const { return m_Angles[Slot(i)]; }
  void SetAngle(int32_t i, float v) { m_Angles[Slot(i)] = v; }
  bool GetFlipped(int32_t i) const { return m_Flipped[Slot(i)]; }
  void SetFlipped(int32_t i, bool v) { m_Flipped[Slot(i)] = v; }
  bool GetPlaced(int32_t i) const { return m_Placed[Slot(i)]; }
  void SetPlaced(int32_t i, bool v) { m_Placed[Slot(i)] = v; }
  // Sets "LibrarianEyeGlyph1..3" to the three answers.
  void PublishAnswers() const;

  std::array<float, kEyeDiscCount> m_Angles{};
  std::array<bool, kEyeDiscCount> m_Flipped{};
  std::array<bool, kEyeDiscCount> m_Placed{};
  bool m_ShutterClicked = false;
  int32_t m_Answer1 = 1;
  int32_t m_Answer2 = 2;
  int32_t m_Answer3 = 3;

 private:
  static size_t Slot(int32_t i) { return static_cast<size_t>(i < 0 ? 0 : (i >= kEyeDiscCount ? kEyeDiscCount - 1 : i)); }
};
