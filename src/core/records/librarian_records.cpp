/*
 * Fills fresh records for the candle desk and the statue's eye and moves them to and from the
 * save. One field template per record serves both the writer and the reader, so the two directions
 * share one byte order. Encode and Decode run the base class first and then handle their own
 * fields from the position it leaves. The eye record also copies its answers into the current
 * profile when they are drawn or read.
 */
#include "core/records/librarian_records.h"

#include <string>
#include <vector>

#include "core/world.h"
#include "platform/binary_codec.h"
#include "platform/random.h"

namespace {

// Where each candle stands in a fresh record: x, y, scale.
struct TStartPlace {
  float x, y, scale;
};
constexpr TStartPlace kDeskStart[kDeskCandleCount] = {
    {242, 241, 0.7f},  {300, 273, 0.75f}, {360, 305, 0.8f},  {439, 347, 0.9f},  {527, 394, 1.0f},
    {628, 446, 1.0f},  {699, 390, 0.9f},  {772, 326, 0.8f},  {840, 263, 0.7f},  {753, 234, 0.65f},
    {679, 207, 0.6f},  {603, 182, 0.6f},  {537, 160, 0.55f}, {478, 141, 0.5f},  {417, 162, 0.55f},
    {342, 193, 0.6f},  {188, 320, 0.85f}, {248, 360, 0.9f},  {321, 411, 0.95f}, {413, 469, 1.0f},
    {616, 330, 0.9f},  {686, 280, 0.8f},  {595, 133, 0.5f},  {653, 149, 0.55f}, {723, 170, 0.55f},
    {801, 195, 0.6f},  {470, 189, 0.6f},  {391, 223, 0.65f}};

// The profile's named script value, added when missing; nothing without a current profile.
void SetProfileValue(const std::string& name, float value) {
  TProfileVariables* p = CurrentProfileVariables;
  // The values are dropped here, but the record keeps its answers, so a later PublishAnswers can
  // still set them.
  if (p == nullptr) return;
  const int32_t id = AddNamedVariable(p->friendlyVariable.data(), p->nbFriendlyVariables, kMaxGlobalFriendlyVariables, name);
  // A negative id is no slot; cast to size_t it would index far outside the array.
  if (id >= 0) p->friendlyVariable[static_cast<size_t>(id)].floatValue = value;
}

// With 28 floats taking 112 bytes, the four blocks start at offsets 11, 123, 235 and 347 of the
// record.
template <class IO, class R>
void DeskFields(IO& io, R& r) {
  for (auto& v : r.m_PositionX) io.F32(v);
  for (auto& v : r.m_PositionY) io.F32(v);
  for (auto& v : r.m_Scale) io.F32(v);
  for (auto& v : r.m_Lit) io.U8(v);
}

// The angles start at offset 11, the flipped flags at 43, the placed flags at 51, the shutter flag
// at 59 and the answers at 60, 64 and 68.
template <class IO, class R>
void EyeFields(IO& io, R& r) {
  for (auto& v : r.m_Angles) io.F32(v);
  for (auto& v : r.m_Flipped) io.Bool(v);
  for (auto& v : r.m_Placed) io.Bool(v);
  io.Bool(r.m_ShutterClicked);
  io.I32(r.m_Answer1);
  io.I32(r.m_Answer2);
  io.I32(r.m_Answer3);
}

}  // namespace

TLLibrarianDeskSaveState::TLLibrarianDeskSaveState() {
  for (size_t i = 0; i < kDeskCandleCount; ++i) {
    m_PositionX[i] = kDeskStart[i].x;
    m_PositionY[i] = kDeskStart[i].y;
    m_Scale[i] = kDeskStart[i].scale;
    m_Lit[i] = 0;
  }
}

void TLLibrarianDeskSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "librarian desk record");
  DeskFields(out, *this);
}

void TLLibrarianDeskSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  TBinaryReader in(handle, position);
  DeskFields(in, *this);
}

TLLibrarianEyeSaveState::TLLibrarianEyeSaveState() {
  // Steps of 45: disc 0 starts at 0, disc 3 at 135 and disc 7 at 315.
  for (int32_t i = 0; i < kEyeDiscCount; ++i) m_Angles[static_cast<size_t>(i)] = 45.0f * static_cast<float>(i);
  m_Placed = {false, false, true, false, true, false, true, true};
  // Three distinct discs: one of the eight, one of the seven others, one of the six left.
  std::vector<int32_t> left = {1, 2, 3, 4, 5, 6, 7, 8};
  int32_t* answers[] = {&m_Answer1, &m_Answer2, &m_Answer3};
  for (int32_t k = 0; k < 3; ++k) {
    // The bound shrinks with the list: 8, 7, then 6. If the index is 2 twice running, the first
    // answer is 3, the list closes up to 1, 2, 4, 5 and so on, and the second answer is 4.
    const size_t at = static_cast<size_t>(Random(static_cast<int32_t>(left.size())));
    *answers[k] = left[at];
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    SetProfileValue("LibrarianEyeGlyph" + std::to_string(k + 1), static_cast<float>(*answers[k]));
  }
}

void TLLibrarianEyeSaveState::PublishAnswers() const {
  SetProfileValue("LibrarianEyeGlyph1", static_cast<float>(m_Answer1));
  SetProfileValue("LibrarianEyeGlyph2", static_cast<float>(m_Answer2));
  SetProfileValue("LibrarianEyeGlyph3", static_cast<float>(m_Answer3));
}

void TLLibrarianEyeSaveState::Encode(int32_t handle, int32_t& position) const {
  TVignetteBaseSaveState::Encode(handle, position);
  TBinaryWriter out(handle, position, "librarian eye record");
  EyeFields(out, *this);
}

void TLLibrarianEyeSaveState::Decode(int32_t handle, int32_t& position) {
  TVignetteBaseSaveState::Decode(handle, position);
  {
    TBinaryReader in(handle, position);
    EyeFields(in, *this);
  }
  // The constructor has already published its own draw, so the answers just read must overwrite it
  // in the profile.
  PublishAnswers();
}
