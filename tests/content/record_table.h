#pragma once
// Save records as bytes, and the one table of every record class the profile keeps:
// {class, size, fresh bytes}. A close-up or level with a record class has its row in
// OwnRecordRows below, so the table test holds each class to its size and start bytes.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/save_state_registries.h"
#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace content_test {

// The bytes the record writes (through a file of the current content folder).
template <class Record>
std::string RecordBytes(const Record& record) {
  const std::string name = "record-bytes.bin";
  int32_t handle = -1, size = 0, position = 0;
  OpenFichier(name, handle, size);
  EXPECT_GE(handle, 0) << "a content folder is needed for the record's bytes";
  if (handle < 0) return {};
  record.Encode(handle, position);
  CloseFichier(handle);
  bool exists = false;
  const std::string bytes = ReadWholeFile(ResolveFileName(name, &exists));
  EXPECT_EQ(static_cast<int32_t>(bytes.size()), position);
  return bytes;
}

// Reads the record from the bytes; the position reached. What the reader raises (a short
// record) passes to the caller.
template <class Record>
int32_t FromBytes(Record& record, const std::string& bytes) {
  const std::string name = "record-bytes.bin";
  WriteWholeFile(ResolveFileName(name), bytes);
  int32_t handle = -1, size = 0, position = 0;
  OpenFichierRead(name, handle, size);
  EXPECT_GE(handle, 0);
  try {
    record.Decode(handle, position);
  } catch (...) {
    CloseFichier(handle);
    throw;
  }
  CloseFichier(handle);
  return position;
}

// "00 01 6A" -> the three bytes. A "??" pair (a byte the row leaves open) reads as 00.
inline std::string HexBytes(const std::string& text) {
  std::string bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) bytes += static_cast<char>(pair == "??" ? 0 : std::strtoul(pair.c_str(), nullptr, 16));
  return bytes;
}

// Whether the bytes are those of the hex pairs, where "??" matches any byte (a random
// start value).
inline bool MatchesHex(const std::string& bytes, const std::string& text) {
  std::istringstream in(text);
  std::string pair;
  size_t at = 0;
  for (; in >> pair; ++at) {
    if (at >= bytes.size()) return false;
    if (pair != "??" && static_cast<unsigned char>(bytes[at]) != std::strtoul(pair.c_str(), nullptr, 16)) return false;
  }
  return at == bytes.size();
}

// A 32-bit float as four little-endian hex pairs.
inline std::string FloatHex(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::string out;
  char pair[4];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>((bits >> (8 * i)) & 0xFF));
    out += (i == 0 ? "" : " ") + std::string(pair);
  }
  return out;
}

// The fresh 11-byte base every vignette record starts with: not completed, sparkle on,
// an empty gauge of 60 000 ms that does not charge.
inline const char* const kFreshVignetteBase = "00 01 00 00 00 00 00 60 6A 47 00";

enum class TRecordSide { Vignette, Level };

struct TRecordRow {
  std::string className;
  TRecordSide side;
  int32_t size;       // bytes written
  std::string fresh;  // the start state's bytes, as hex pairs
};

// Count copies of the hex pair, blank-separated.
inline std::string RepeatedHex(const std::string& pair, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i == 0 ? "" : " ") + pair;
  return out;
}

// The tree room's fresh 1,320 bytes: the thermometer at (133, 268), the dial at -120,
// "Spring" unfurled and the four colour flags set; everything else zero.
inline std::string TreeRoomFreshBytes() {
  std::string hex;
  auto zeros = [&hex](int n) { for (int i = 0; i < n; ++i) hex += "00 "; };
  zeros(7 + 4 * 256);
  hex += "00 00 05 43 00 00 86 43 00 00 F0 C2 ";
  zeros(8);
  hex += "06 53 70 72 69 6E 67 ";
  zeros(249 + 4);
  hex += "01 01 01 01 ";
  zeros(5);
  return hex;
}

// The griffin book's fresh 1,571 bytes when its record is the first to draw from the
// generator after RandSeed(5489): six empty names, then the answers 10 2 12 9 3 11.
inline std::string GriffinBookFreshBytes() {
  std::string hex = std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 6 * 256);
  const char* const answers[6] = {"0A", "02", "0C", "09", "03", "0B"};
  for (const char* answer : answers) hex += std::string(" ") + answer + " 00 00 00";
  return hex;
}

// The librarian desk's fresh 375 bytes: candles 0..15 on the far loop's stops, 16..27 on
// the front loop's own stops (x, y and scale as floats), all out.
inline std::string LibrarianDeskFreshBytes() {
  const float start[28][3] = {
      {242, 241, 0.7f},  {300, 273, 0.75f}, {360, 305, 0.8f},  {439, 347, 0.9f},  {527, 394, 1.0f},  {628, 446, 1.0f},
      {699, 390, 0.9f},  {772, 326, 0.8f},  {840, 263, 0.7f},  {753, 234, 0.65f}, {679, 207, 0.6f},  {603, 182, 0.6f},
      {537, 160, 0.55f}, {478, 141, 0.5f},  {417, 162, 0.55f}, {342, 193, 0.6f},  {188, 320, 0.85f}, {248, 360, 0.9f},
      {321, 411, 0.95f}, {413, 469, 1.0f},  {616, 330, 0.9f},  {686, 280, 0.8f},  {595, 133, 0.5f},  {653, 149, 0.55f},
      {723, 170, 0.55f}, {801, 195, 0.6f},  {470, 189, 0.6f},  {391, 223, 0.65f}};
  std::string hex = kFreshVignetteBase;
  for (int field = 0; field < 3; ++field)
    for (const auto& candle : start) hex += " " + FloatHex(candle[field]);
  return hex + " " + RepeatedHex("00", 28);
}

// The librarian eye's fresh 72 bytes: discs at 0, 45, ..., 315 degrees, none glowing,
// discs 2, 4, 6 and 7 placed, the shutter shut, and three random answers 1..8.
inline std::string LibrarianEyeFreshBytes() {
  std::string hex = kFreshVignetteBase;
  for (int i = 0; i < 8; ++i) hex += " " + FloatHex(45.0f * static_cast<float>(i));
  return hex + " " + RepeatedHex("00", 8) + " 00 00 01 00 01 00 01 01 00 ?? 00 00 00 ?? 00 00 00 ?? 00 00 00";
}

// 48 short strings of 255 characters, each "Empty".
inline std::string SecondBeaconReservoirsFreshHex() {
  std::string hex;
  for (int i = 0; i < 48; ++i) hex += std::string(i == 0 ? "" : " ") + "05 45 6D 70 74 79 " + RepeatedHex("00", 250);
  return hex;
}

// The record classes with fields of their own, one row each.
// The cello jigsaw's fresh 134 bytes: no flag, then each paper piece's start angle, X and
// Y together.
inline std::string CelloFreshBytes() {
  const int start[10][3] = {{-90, 347, 350}, {180, 359, 555}, {180, 216, 157}, {-90, 352, 608}, {-90, 347, 239},
                            {180, 285, 290}, {180, 300, 408}, {90, 197, 513},  {-90, 398, 439}, {180, 253, 464}};
  std::string hex = std::string(kFreshVignetteBase) + " 00 00 00";
  char word[16];
  for (const auto& piece : start) {
    hex += " " + FloatHex(static_cast<float>(piece[0]));
    for (int k = 1; k < 3; ++k) {
      const auto v = static_cast<uint32_t>(piece[k]);
      std::snprintf(word, sizeof word, " %02X %02X %02X %02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
      hex += word;
    }
  }
  return hex;
}

// The stained-glass window's fresh 840 bytes: not finished; glass 0..8 placed at angle 0
// beside the frame (X drawn at random, Y on the columns' fixed rungs), everything else
// zero.
inline std::string WindowFreshBytes() {
  std::string hex = std::string(kFreshVignetteBase) + " 00";
  for (int i = 0; i < 9; ++i) {
    const double share = i % 2 == 0 ? i / 9.0 : 1.0 - i / 9.0;
    hex += " 00 00 00 00 ?? ?? ?? ?? " + FloatHex(static_cast<float>(583.0 + (57.0 - 583.0) * share)) +
           " 00 00 00 00 01 00";
  }
  return hex + " " + RepeatedHex("00", 18 * (30 + 7));
}

inline const std::vector<TRecordRow>& OwnRecordRows() {
  static const std::vector<TRecordRow> rows = {
      {"TDozidazisRoomLevelSaveState", TRecordSide::Level, 0, ""},
      {"TKiteBoySaveState", TRecordSide::Level, 0, ""},
      {"TLBookBridgeSaveState", TRecordSide::Level, 1, "00"},
      {"TLibraryAlleyLevelSaveState", TRecordSide::Level, 2, "00 00"},
      {"TPirateCardLevelSaveState", TRecordSide::Level, 16, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"TToadPosterSaveState", TRecordSide::Level, 12, "00 00 00 00 00 00 00 00 60 6A 47 00"},
      {"TGraveyardSaveState", TRecordSide::Level, 3622, RepeatedHex("00", 3613) + " 00 00 00 00 00 60 6A 47 00"},
      {"TCellDoorSaveState", TRecordSide::Level, 9, "00 00 00 00 00 60 6A 47 00"},
      {"TWindmillCityGardenerLevelSaveState", TRecordSide::Level, 3, "00 00 00"},
      {"TWCSunMoonDoorLevelSaveState", TRecordSide::Level, 16, "00 00 00 00 00 00 00 00 00 00 00 00 60 6A 47 00"},
      {"TScarfSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TLionMouthSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      {"TU2DragonCarvingSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TFanSchematicSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      {"TTFRabbinetSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      {"TLTreeRoomSaveState", TRecordSide::Level, 1320, TreeRoomFreshBytes()},
      // Heights 4, 3, 4; sockets empty, disc 0, empty; no moss gone, nothing taken.
      {"TPedestalPanicSaveState", TRecordSide::Vignette, 31,
       std::string(kFreshVignetteBase) + " 04 00 00 00 03 00 00 00 04 00 00 00 FF 00 FF 00 00 00 00 00"},
      {"TComboLockSaveState", TRecordSide::Vignette, 27,
       std::string(kFreshVignetteBase) + " 05 00 00 00 F6 FF FF FF 03 00 00 00 FA FF FF FF"},
      {"TPieWholeSaveState", TRecordSide::Vignette, 15, std::string(kFreshVignetteBase) + " 00 00 00 00"},
      {"TUndertakerSaveState", TRecordSide::Level, 2, "00 00"},
      {"TIrisPhoenixSaveState", TRecordSide::Level, 2, "00 00"},
      {"TToadPosterCloseSaveState", TRecordSide::Level, 2, "00 00"},
      {"TTFBridgeSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TFirstBeaconSaveState", TRecordSide::Vignette, 60,
       std::string(kFreshVignetteBase) + " 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 00 00 70 C2 00 00 00 00 00 00 70 42 00 00 F0 42 00 00 34 43 00 00 F0 C2"},
      {"TMusicStaffSaveState", TRecordSide::Vignette, 191,
       std::string(kFreshVignetteBase) + " 01 00 00 00 FF FF FF FF FF FF FF FF 01 00 00 00 FF FF FF FF FF FF FF FF 03 00 00 00 FF FF FF FF 02 00 00 00 01 00 00 00 FF FF FF FF 04 00 00 00 FF FF FF FF 02 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF 01 00 00 00 01 00 00 00 01 00 00 00 04 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 02 00 00 00 04 00 00 00 02 00 00 00 03 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"TLDGriffinBookSaveState", TRecordSide::Vignette, 1571, GriffinBookFreshBytes()},
      {"TLDDragonBookSaveState", TRecordSide::Vignette, 1036, std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 4 * 256 + 1)},
      {"TLLibrarianDeskSaveState", TRecordSide::Vignette, 375, LibrarianDeskFreshBytes()},
      {"TLLibrarianEyeSaveState", TRecordSide::Vignette, 72, LibrarianEyeFreshBytes()},
      // Stage "Happy" (length 5) in its 256-byte buffer, the rest zero.
      {"TTheaterCartLevelSaveState", TRecordSide::Level, 349,
       "00 00 00 00 05 48 61 70 70 79 " + RepeatedHex("00", 250 + 5 + 81 + 3)},
      {"TU1PopupSaveState", TRecordSide::Vignette, 20, std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 9)},
      {"TFrankJournalSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TLionEyeSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      {"TTFSketchesSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      {"TBellVignetteSaveState", TRecordSide::Vignette, 15, std::string(kFreshVignetteBase) + " 00 00 00 00"},
      // The compass keeps its arrangement in memory only.
      {"TCompassVignetteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      // The hex tiles' places 0, 2, 4, 1, 6, 5, 3, then the 7 x 7 links row by row.
      {"THexAimSaveState", TRecordSide::Vignette, 67,
       std::string(kFreshVignetteBase) + " 00 02 04 01 06 05 03 "
       "00 01 00 01 00 00 01 01 00 01 00 00 00 01 00 01 00 00 00 01 01 01 00 00 00 01 00 01 "
       "00 00 00 01 00 01 01 00 00 01 00 01 00 01 01 01 01 01 01 01 00"},
      {"TWCSundialSaveState", TRecordSide::Vignette, 18, std::string(kFreshVignetteBase) + " 00 00 00 00 00 00 00"},
      {"TEFBoatSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      // Six flags, 48 reservoirs "Empty" (a length byte, the text, 250 unused bytes), the gauge.
      {"TSecondBeaconSaveState", TRecordSide::Level, 12303,
       RepeatedHex("00", 6) + " " + SecondBeaconReservoirsFreshHex() + " 00 00 00 00 00 60 6A 47 00"},
      {"TArtAlleyBeastLevelSaveState", TRecordSide::Level, 1, "00"},
      // No scene finished, no piece slot in use.
      {"TLChalkboardSaveState", TRecordSide::Vignette, 27,
       std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 11) + " FF FF FF FF FF"},
      {"TArtAlleySaveState", TRecordSide::Level, 6, "00 00 00 00 00 00"},
      {"TKBKiteSaveState", TRecordSide::Vignette, 30, std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 19)},
      {"TCRFallBookSaveState", TRecordSide::Vignette, 15, std::string(kFreshVignetteBase) + " 00 00 00 00"},
      {"TCRSpringBookSaveState", TRecordSide::Vignette, 16, std::string(kFreshVignetteBase) + " 00 00 00 00 00"},
      {"TCRWinterBookSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      {"TCRSummerBookSaveState", TRecordSide::Vignette, 15, std::string(kFreshVignetteBase) + " 00 00 00 00"},
      // The notes keep the base only; a statue a byte per step (orange has no object to take).
      {"TLBPopupNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TLBPopupNote2SaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TLDeskNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TUndertakerNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TToadPosterNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TCryptGateNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TU1NoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TBeacon2NoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TLBookBridgeNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TLBookcaseNoteSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TLBookcaseNote2SaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TBlueChildSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      {"TOrangeChildSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      {"TGreenChildSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      {"TRedChildSaveState", TRecordSide::Vignette, 14, std::string(kFreshVignetteBase) + " 00 00 00"},
      // Eight pairs (frog full, fly circling), won, the ring's turn, then yellow, blue, red.
      {"TFrogSaveState", TRecordSide::Vignette, 35,
       std::string(kFreshVignetteBase) + " " + RepeatedHex("00 01", 8) + " 00 00 00 00 00 00 00 00"},
      // No word spelt (i32), not closed after a win.
      {"TLBScrollsSaveState", TRecordSide::Vignette, 16, std::string(kFreshVignetteBase) + " 00 00 00 00 00"},
      // No instrument, no drop; the violinist, timpanist and cellist placed.
      {"TStatueBaseSaveState", TRecordSide::Level, 12, "00 00 00 00 00 00 00 00 01 01 01 00"},
      {"TViolinDoorSaveState", TRecordSide::Level, 1, "00"},
      {"TCryptExtLevelSaveState", TRecordSide::Level, 0, ""},
      {"TWindmillCityLevelSaveState", TRecordSide::Level, 0, ""},
      {"TLKeySketchSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TCelloPuzzleSaveState", TRecordSide::Vignette, 134, CelloFreshBytes()},
      {"TWindowPuzzleSaveState", TRecordSide::Vignette, 840, WindowFreshBytes()},
      // The right ring glows; the code is four random bytes; nothing else set.
      {"TLBPopupSaveState", TRecordSide::Vignette, 33,
       std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 8) + " 01 ?? ?? ?? ?? " + RepeatedHex("00", 9)},
      {"TSIChestSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      {"TLCandleSolutionSaveState", TRecordSide::Vignette, 11, kFreshVignetteBase},
      {"TTheaterCartDrawerVignetteSaveState", TRecordSide::Vignette, 16, std::string(kFreshVignetteBase) + " 00 00 00 00 00"},
      {"TCRAtticSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      {"TPirateCardNoteVignetteSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TLNetSaveState", TRecordSide::Vignette, 13, std::string(kFreshVignetteBase) + " 00 00"},
      {"TBeaconGateSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
      {"TSignSaveState", TRecordSide::Vignette, 12, std::string(kFreshVignetteBase) + " 00"},
  };
  return rows;
}

// The class name of an object, as written in the source.
inline std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return out;
}

// Every row.
inline std::vector<TRecordRow> RecordTable() { return OwnRecordRows(); }

// The row of the class; null when the table has none.
inline const TRecordRow* FindRecordRow(const std::vector<TRecordRow>& table, const std::string& className) {
  for (const TRecordRow& row : table)
    if (row.className == className) return &row;
  return nullptr;
}

}  // namespace content_test
