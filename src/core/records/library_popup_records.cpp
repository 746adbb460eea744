/*
 * Sets up, stores and reads the progress of the library pop-up book. The constructor goes through
 * Init, which clears the stages and draws a button code; Decode then replaces all of it with the
 * stored bytes. The field template fixes the stored order, and overloads of Flag and Solution
 * chosen by the stream type do the writing or the reading.
 */
#include "core/records/library_popup_records.h"

#include "platform/binary_codec.h"
#include "platform/random.h"

namespace {

// A flag byte: 0 is false, anything else true (a damaged byte must not yield a bool that
// is neither).
void Flag(TBinaryWriter& out, const bool& v) { out.Bool(v); }
void Flag(TBinaryReader& in, bool& v) {
  uint8_t byte = 0;
  in.U8(byte);
  v = byte != 0;
}

// Each button type becomes one unsigned byte: TLeaf is written as 2 and TNotAButtonType, -1, as
// 255.
void Solution(TBinaryWriter& out, const std::array<TLBPopupMastermindButtonType, 4>& code) {
  uint8_t bytes[4];
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(code[i]);
  out.Bytes(bytes, 4);
}
void Solution(TBinaryReader& in, std::array<TLBPopupMastermindButtonType, 4>& code) {
  uint8_t bytes[4] = {};
  in.Bytes(bytes, 4);
  // The step through int8_t restores the sign, so a stored 255 comes back as -1 and equals
  // TNotAButtonType again.
  for (size_t i = 0; i < 4; ++i) code[i] = static_cast<TLBPopupMastermindButtonType>(static_cast<int8_t>(bytes[i]));
}

// The nine leading flags take offsets 11 to 19, the code 20 to 23, the stairs flag 24, the decals
// 25 to 28 and the last four flags 29 to 32. Moving a line here changes the format in both
// directions.
template <class IO, class R>
void LBPopupFields(IO& io, R& r) {
  Flag(io, r.m_leverRevealed);
  Flag(io, r.m_doorsOpened);
  Flag(io, r.m_librarianRaised);
  Flag(io, r.m_cloudSelected);
  Flag(io, r.m_swirlSelected);
  Flag(io, r.m_dropSelected);
  Flag(io, r.m_ringLeftActive);
  Flag(io, r.m_ringMidActive);
  Flag(io, r.m_ringRightActive);
  Solution(io, r.m_mastermindSolution);
  Flag(io, r.m_stairsRevealed);
  for (auto& placed : r.m_decalsPlaced) Flag(io, placed);
  Flag(io, r.m_mastermindSolved);
  Flag(io, r.m_bookOpened);
  Flag(io, r.m_SymbolTaken);
  Flag(io, r.m_beaconTaken);
}

}  // namespace

void TLBPopupSaveState::Init() {
  m_leverRevealed = m_doorsOpened = m_librarianRaised = false;
  m_cloudSelected = m_swirlSelected = m_dropSelected = false;
  m_ringLeftActive = m_ringMidActive = false;
  m_ringRightActive = true;
  m_stairsRevealed = m_mastermindSolved = m_bookOpened = m_SymbolTaken = m_beaconTaken = false;
  // The old code has to be blanked before the draw. With all four types still in the array, each
  // draw would count as taken and the loop in RandomizeSolution would never end.
  m_mastermindSolution.fill(TNotAButtonType);
  RandomizeSolution();
  m_decalsPlaced.fill(false);
}

// Draws again until the value is not yet in the code. Draws of 2, 2, 0, 3, 1 give leaf, flower,
// flake, butterfly, the second 2 being thrown away.
void TLBPopupSaveState::RandomizeSolution() {
  for (auto& entry : m_mastermindSolution) {
    int32_t v = Random(4);
    while (HasInSolutionAlready(v)) v = Random(4);
    entry = static_cast<TLBPopupMastermindButtonType>(v);
  }
}

// Both sides are compared as bytes, so a blank entry counts as 255 and does not match a draw of
// 0..3.
bool TLBPopupSaveState::HasInSolutionAlready(int32_t value) const {
  for (TLBPopupMastermindButtonType entry : m_mastermindSolution)
    if (static_cast<uint8_t>(entry) == static_cast<uint8_t>(value)) return true;
  return false;
}

TLBPopupMastermindButtonType TLBPopupSaveState::GetMastermindSolution(int32_t i) const {
  return i >= 0 && i < 4 ? m_mastermindSolution[static_cast<size_t>(i)] : TNotAButtonType;
}

bool TLBPopupSaveState::GetDecalsPlaced(int32_t i) const {
  return i >= 0 && i < 4 && m_decalsPlaced[static_cast<size_t>(i)];
}

void TLBPopupSaveState::SetDecalsPlaced(int32_t i, bool placed) {
  if (i >= 0 && i < 4) m_decalsPlaced[static_cast<size_t>(i)] = placed;
}

bool TLBPopupSaveState::IsDecalsPlaced() const {
  for (bool placed : m_decalsPlaced)
    if (!placed) return false;
  return true;
}

void TLBPopupSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "library pop-up book record");
  LBPopupFields(out, *this);
}

void TLBPopupSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  LBPopupFields(in, *this);
}
