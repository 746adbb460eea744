#pragma once
// The library pop-up book's record: 33 bytes, the 11 base bytes and 22 of its own. The
// stored order is not the order of the fields below: the stairs flag sits between the two
// four-byte blocks and the symbol flag comes after the book flag. Flag bytes other than 0
// and 1 read as set; nothing checks that the stages are consistent.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

// The four floor buttons and their decals, each named after a season book. Stored as one
// byte; "not a button" is -1, stored as 255.
enum TLBPopupMastermindButtonType : int8_t {
  TNotAButtonType = -1,
  TFlower = 0,
  TButterfly = 1,
  TLeaf = 2,
  TFlake = 3,
  NUM_BUTTONS = 4
};

class TLBPopupSaveState : public TVignetteBaseSaveState {
 public:
  TLBPopupSaveState() { Init(); }
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Every flag off but the right ring, which glows first; a fresh random code.
  void Init();
  // A random order of the four button types, each once, from the program's generator.
  // The code is stored for the format's sake; nothing in the game reads it back.
  void RandomizeSolution();
  bool HasInSolutionAlready(int32_t value) const;
  TLBPopupMastermindButtonType GetMastermindSolution(int32_t i) const;
  // Indices outside 0..3 read false and change nothing.
  bool GetDecalsPlaced(int32_t i) const;
  void SetDecalsPlaced(int32_t i, bool placed);
  // All four decals are on their buttons.
  bool IsDecalsPlaced() const;

  bool LeverRevealed() const { return m_leverRevealed; }
  bool DoorsOpened() const { return m_doorsOpened; }
  bool LibrarianRaised() const { return m_librarianRaised; }
  bool CloudSelected() const { return m_cloudSelected; }
  bool SwirlSelected() const { return m_swirlSelected; }
  bool DropSelected() const { return m_dropSelected; }
  bool RingLeftActive() const { return m_ringLeftActive; }
  bool RingMidActive() const { return m_ringMidActive; }
  bool RingRightActive() const { return m_ringRightActive; }
  bool StairsRevealed() const { return m_stairsRevealed; }
  bool MastermindSolved() const { return m_mastermindSolved; }
  bool BookOpened() const { return m_bookOpened; }
  bool SymbolTaken() const { return m_SymbolTaken; }
  bool BeaconTaken() const { return m_beaconTaken; }

  bool m_leverRevealed = false;
  bool m_doorsOpened = false;
  bool m_librarianRaised = false;
  bool m_cloudSelected = false;
  bool m_swirlSelected = false;
  bool m_dropSelected = false;
  bool m_ringLeftActive = false;
  bool m_ringMidActive = false;
  bool m_ringRightActive = true;
  std::array<TLBPopupMastermindButtonType, 4> m_mastermindSolution{TNotAButtonType, TNotAButtonType, TNotAButtonType,
                                                                    TNotAButtonType};
  bool m_stairsRevealed = false;
  std::array<bool, 4> m_decalsPlaced{};
  bool m_mastermindSolved = false;
  bool m_bookOpened = false;
  bool m_SymbolTaken = false;
  bool m_beaconTaken = false;  // kept for the format; the book never sets it
};
