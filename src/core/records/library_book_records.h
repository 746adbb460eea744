#pragma once
// The records of the two glyph books at the library doors. The griffin book keeps the
// glyph name lying in each of its six slots and the glyph number each slot wants, picked
// at random without repetition when the record is made; the dragon book keeps the names
// of its four slots and a flag that nothing changes but that belongs to its stored form.
//
// Stored after the 11 base bytes: the griffin book 6 x 256 name bytes then 6 x int32
// answers (1,571 bytes in all); the dragon book 4 x 256 name bytes then one byte
// (1,036 bytes in all). A name is a length byte and up to 255 characters.
#include <array>
#include <cstdint>
#include <string>

#include "core/save_state_registries.h"

class TLDGriffinBookSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kSlots = 6;

  // Six distinct answers from 1..12, drawn from the process-wide generator.
  TLDGriffinBookSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  // Reads the names and replaces the picked answers with the stored ones.
  void Decode(int32_t handle, int32_t& position) override;

  // Out-of-range slots read as empty and as answer 0, and store nothing.
  std::string GetIndex(int32_t slot) const;
  void SetIndex(int32_t slot, const std::string& name);
  int32_t GetIndexAnswers(int32_t slot) const;

  const std::array<std::string, kSlots>& SlotGlyphs() const { return m_SlotGlyphs; }
  const std::array<int32_t, kSlots>& Answers() const { return m_Answers; }

  std::array<std::string, kSlots> m_SlotGlyphs;
  std::array<int32_t, kSlots> m_Answers{};
};

class TLDDragonBookSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kSlots = 4;

  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  std::string GetIndexSlots(int32_t slot) const;
  void SetIndexSlots(int32_t slot, const std::string& name);

  const std::array<std::string, kSlots>& SlotGlyphs() const { return m_SlotGlyphs; }
  bool Finished() const { return m_Finished; }

  std::array<std::string, kSlots> m_SlotGlyphs;
  bool m_Finished = false;
};
