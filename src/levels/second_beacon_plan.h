#pragma once
// Where the second beacon's 48 reservoirs lie and the colour each must end with, and where
// the screen's legend is. The level builds its reservoirs from this table and the sample's
// drawing tool draws the legend's map from it, so what the legend shows cannot drift from
// what the win check asks.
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

// The legend at the top right: a click there shows the legend's tip.
struct TSecondBeaconLegendBox {
  float left, top, right, bottom;
};
inline constexpr TSecondBeaconLegendBox kSecondBeaconLegend = {836, 8, 1008, 197};
