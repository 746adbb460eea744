#pragma once
// Where the second beacon's 48 reservoirs and 70 gates lie, the colour each reservoir must
// end with, and where the screen's legend is. The level builds its board from these tables
// and the sample's drawing tool draws the board and the legend's map from them, so what
// the sample's background shows cannot drift from what the level does and the win check asks.
#include "core/records/second_beacon_records.h"

struct TReservoirPlan {
  float x, y;  // the top-left corner of the reservoir's picture, in design units
  TColorType target;
};

// Reservoirs 1..48 (index = id - 1). The two ear drains (32, 33) and 36, 37 stay empty.
inline constexpr TReservoirPlan kSecondBeaconReservoirs[TSecondBeaconSaveState::kReservoirCount] = {
    {316, 183, TColorType::ERed}, {461, 175, TColorType::EYellow}, {632, 183, TColorType::EBlue},
    {107, 221, TColorType::EGreen}, {7, 299, TColorType::EGreen}, {0, 390, TColorType::EGreen},
    {63, 488, TColorType::EGreen}, {840, 222, TColorType::EGreen}, {911, 299, TColorType::EGreen},
    {922, 390, TColorType::EGreen}, {851, 487, TColorType::EGreen}, {87, 188, TColorType::EBlue},
    {246, 156, TColorType::EYellow}, {291, 143, TColorType::EYellow}, {417, 130, TColorType::EYellow},
    {588, 143, TColorType::EYellow}, {713, 156, TColorType::EYellow}, {376, 134, TColorType::EPurple},
    {517, 134, TColorType::EPurple}, {245, 196, TColorType::EYellow}, {378, 192, TColorType::EYellow},
    {549, 192, TColorType::EYellow}, {694, 198, TColorType::EYellow}, {230, 211, TColorType::EPurple},
    {549, 211, TColorType::EPurple}, {223, 277, TColorType::EPurple}, {705, 277, TColorType::EPurple},
    {224, 280, TColorType::EOrange}, {503, 280, TColorType::EOrange}, {225, 355, TColorType::EYellow},
    {521, 355, TColorType::EYellow}, {170, 316, TColorType::EEmpty}, {763, 316, TColorType::EEmpty},
    {114, 210, TColorType::EGreen}, {750, 203, TColorType::EGreen}, {303, 252, TColorType::EEmpty},
    {570, 252, TColorType::EEmpty}, {311, 239, TColorType::EOrange}, {579, 239, TColorType::EOrange},
    {339, 260, TColorType::EBlue}, {611, 260, TColorType::EBlue}, {390, 422, TColorType::ERed},
    {504, 422, TColorType::ERed}, {183, 461, TColorType::EPurple}, {413, 211, TColorType::EOrange},
    {466, 358, TColorType::EOrange}, {397, 462, TColorType::ERed}, {370, 498, TColorType::EOrange},
};

// Gates 0..69: the two reservoirs each joins (by id, first and second) and the gate's
// position, where its closed hit circle is centred.
struct TGatePlan {
  int32_t first, second;
  float x, y;
};
inline constexpr int32_t kSecondBeaconGateCount = 70;
inline constexpr TGatePlan kSecondBeaconGates[kSecondBeaconGateCount] = {
    {1, 20, 315, 203},   {1, 14, 348, 183},   {1, 21, 378, 200},   {1, 24, 342, 221},   {2, 21, 460, 198},
    {2, 15, 507, 176},   {2, 22, 550, 198},   {2, 45, 516, 219},   {3, 22, 631, 201},   {3, 16, 663, 183},
    {3, 23, 694, 205},   {3, 25, 663, 221},   {4, 12, 158, 247},   {5, 12, 99, 323},    {6, 12, 90, 422},
    {7, 12, 143, 508},   {8, 12, 858, 246},   {9, 12, 921, 325},   {10, 12, 930, 423},  {11, 12, 875, 508},
    {12, 44, 501, 605},  {13, 20, 269, 196},  {14, 18, 388, 165},  {15, 18, 452, 160},  {15, 19, 560, 164},
    {16, 19, 618, 168},  {17, 23, 741, 200},  {20, 24, 294, 214},  {23, 25, 721, 217},  {24, 34, 232, 242},
    {24, 26, 280, 281},  {24, 38, 340, 243},  {25, 39, 666, 244},  {25, 27, 754, 278},  {25, 35, 773, 242},
    {26, 34, 223, 291},  {26, 28, 263, 319},  {27, 29, 740, 307},  {27, 35, 781, 291},  {28, 30, 317, 380},
    {28, 42, 439, 426},  {28, 46, 481, 372},  {28, 45, 458, 296},  {29, 45, 548, 296},  {29, 46, 522, 372},
    {29, 43, 563, 426},  {29, 31, 691, 376},  {30, 32, 230, 396},  {30, 44, 293, 507},  {30, 48, 451, 516},
    {31, 48, 550, 515},  {31, 44, 708, 507},  {31, 33, 775, 396},  {32, 34, 196, 316},  {33, 35, 805, 316},
    {34, 12, 119, 414},  {34, 44, 221, 487},  {35, 12, 901, 415},  {35, 44, 792, 495},  {36, 38, 402, 255},
    {36, 40, 371, 289},  {37, 39, 602, 256},  {37, 41, 647, 290},  {42, 47, 429, 460},  {43, 47, 575, 461},
    {47, 48, 502, 497},  {21, 24, 435, 209},  {14, 21, 397, 190},  {22, 25, 588, 210},  {16, 22, 609, 192},
};
// Every gate joins two reservoirs of the board (a row left out would read as zeros).
constexpr bool EveryGateJoinsTwoReservoirs() {
  for (const TGatePlan& gate : kSecondBeaconGates)
    if (gate.first < 1 || gate.second < 1 || gate.first > TSecondBeaconSaveState::kReservoirCount ||
        gate.second > TSecondBeaconSaveState::kReservoirCount || gate.first == gate.second)
      return false;
  return true;
}
static_assert(EveryGateJoinsTwoReservoirs(), "a gate of the second beacon joins no two reservoirs");

// The legend at the top right: a click there shows the legend's tip.
struct TSecondBeaconLegendBox {
  float left, top, right, bottom;
};
inline constexpr TSecondBeaconLegendBox kSecondBeaconLegend = {836, 8, 1008, 197};
