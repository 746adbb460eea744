/*
 * Describes one sample screen set twice, by hand: MakeSampleScreenSet fills the record and
 * SampleLevelBytes spells out the file, so a test can write the first or read the second and
 * compare. Nothing but the matching values ties the two together, so a value changed in one has to
 * be changed at its place in the other. A few differ on purpose, where the stored form is not the
 * record's own: the format number, the script size, the glow factor and the entry past the emitter
 * count. The builder's marks let a test damage a single field, and the reader's globals are
 * cleared through the two helpers first.
 */
#pragma once
// A small screen set for the core tests, in two independent forms: the model record,
// and the exact bytes of its .level file built field by field from the file layout
// (not through the writer), so the writer and the reader are checked against it.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"

// The reader's state back to the start: no current screen set, nothing read last, no
// pending location or load.
inline void ResetScreenSetReader() {
  // These are globals, so a test that skips the reset starts from whatever an earlier one in the
  // same process left in them.
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
  nextLocationName.clear();
  ScreenSetLoadPending = false;
  ScenePrecacheRequested = false;
}

// Reads the file afresh (not skipped as the file read last).
inline bool ReadScreenSetAfresh(const std::string& name) {
  // Only the name is cleared: CurrentScreenSet and the pending flags go into the load as they are,
  // unlike after ResetScreenSetReader.
  loadedScreenSetFile.clear();
  return LoadScreenSetFromFile(name);
}

// Little-endian bytes, with named offsets for patching fields.
class TByteBuilder {
 public:
  void U8(uint8_t v) { bytes += static_cast<char>(v); }
  // Low byte first, so 40 is appended as 0x28 0x00.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Copies the bit pattern, not the value: 2.5f is 0x40200000 and goes out as 00 00 20 40. Relies
  // on a 4-byte IEEE float.
  void F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  // string[n]: length byte, characters, zeros to n + 1 bytes.
  void Str(const std::string& text, size_t n) {
    // The text may have at most n characters, since n - text.size() is unsigned and would wrap for
    // a longer one. "Key" with n = 32 gives the byte 3, three characters and 29 zeros, 33 bytes in
    // all.
    U8(static_cast<uint8_t>(text.size()));
    bytes += text;
    bytes.append(n - text.size(), '\0');
  }
  // Takes 37 bytes: 33 for the string and 4 for the id, with no padding between them.
  void Key(const std::string& key, int32_t id) {
    Str(key, 32);
    I32(id);
  }
  // Records where the next appended byte will land, so it has to be called before the field it
  // names.
  void Mark(const std::string& name) { marks[name] = bytes.size(); }
  // Overwrites in place, so the length and all other marks stay valid. An unknown name throws from
  // at() instead of adding a mark at 0.
  void PatchI32(const std::string& name, int32_t v) {
    const size_t at = marks.at(name);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  }
  void PatchU8(const std::string& name, uint8_t v) { bytes[marks.at(name)] = static_cast<char>(v); }

  std::string bytes;
  std::map<std::string, size_t> marks;
};

inline TKeyWord KW(const std::string& key, int32_t id) { return TKeyWord{key, id}; }

// The sample screen set as a model record.
inline void MakeSampleScreenSet(TLevelCoreStuff& l) {
  // Starts from a fresh record, so that what the caller's one held before cannot show up in a
  // comparison.
  l = TLevelCoreStuff();
  l.format = 3;  // the writer stores 40
  l.labelsFile = "levels\\sample_labels.txt";
  l.nbVisuals = 2;
  l.visual[0] = TVisualEntry{KW("Door", 0), "data\\Art\\door.png", false};
  l.visual[1] = TVisualEntry{KW("Sky", 1), "data\\Art\\sky.jpg", true};
  for (int c = 0; c < 3; ++c) {
    // The id follows the loop order, column first: [1][2] is "bg12" with id 5. The byte form runs
    // the same two loops.
    for (int r = 0; r < 3; ++r) l.backgroundLayer[c][r] = KW("bg" + std::to_string(c) + std::to_string(r), c * 3 + r);
  }
  l.defaultLocation = KW("Hall", 0);
  l.nbLocations = 1;
  TLocationEntry& loc = l.location[0];
  loc.key = KW("Hall", 0);
  loc.mainLayer = KW("Door", 0);
  loc.frontLayer = KW("Sky", 1);
  loc.BgX = 12;
  loc.BgY = -7;
  loc.nbAdjacentLevel = 2;
  loc.adjacentLevelId[0] = 3;
  loc.adjacentLevelId[1] = 5;
  loc.adjacentLevelId[99] = -1;  // past the count, stored all the same
  loc.nbHints = 1;
  TLocationHint& h = loc.hints[0];
  h.order_id = 1;
  h.item_id = 0;
  h.item_path_id = 2;
  h.item_to_highlight_id = 0;
  h.count = 4;
  h.valueID = 6;
  h.valueQuant = itemVar{2.5f, "open"};
  h.valueUseString = true;
  h.itemOnScreen = true;
  h.value = true;
  h.required_tool = "Key";
  h.required_lens = "LENS_X";
  h.showFlash = true;
  h.showLens = true;
  l.currentLocation = 0;
  l.lastGameMusicPlayed = "Theme";
  l.HintItem = -1;
  l.HintItemCoef = 0.25f;

  l.nbItems = 1;
  // Setting the count does not make the entry: the item, its moves and their steps each need the
  // resize before they are indexed.
  l.item.resize(1);
  TItemCoreStuff& it = l.item[0];
  it.filename = "data\\Art\\key.png";
  it.key = KW("Key", 0);
  it.location = KW("Hall", 0);
  it.icon = KW("KeyIcon", -1);
  it.glowImage = KW("Glow", -1);
  it.specificRole = 3;
  it.specificCursor = 5;
  const std::string script = "begin end.";
  it.source.script.assign(script.begin(), script.end());
  it.source.size = 0;  // the writer stores the byte count
  // An uneven choice of flags, so that one read a place too early or too late shows.
  it.handleEvent[0] = it.handleEvent[4] = it.handleEvent[5] = it.handleEvent[6] = true;
  it.defaultMove = KW("Swing", 0);
  it.XStart = 0.5f;
  it.YStart = 0.25f;
  it.ANStart = 10.0f;
  it.ZoomStartX = 100.0f;
  it.ZoomStartY = 90.0f;
  it.layer = 1;
  it.slowMotionFactor = 7;
  it.displayMask = 0x0F;
  it.zOrder = 12;
  it.visible = true;
  it.active = true;
  it.glowFactor = 99;  // the writer stores 0
  it.glowCenterX = 0.125f;
  it.glowCenterY = 0.375f;
  it.glowZOrder = 4;
  it.hintName = "KeyHint";
  // The first and the last slot are filled, to catch a table that is cut short or shifted at
  // either end.
  it.variable[0] = itemVar{1.5f, "a"};
  it.variable[63] = itemVar{-2.0f, "zz"};
  it.nbFriendlyVariables = 1;
  it.friendlyVariable[0] = itemFriendlyVar{"SCORE", 3.0f, "x"};
  it.friendlyVariable[5] = itemFriendlyVar{"UNUSED", 1.0f, "past the count"};
  it.nbAnimations = 1;
  TItemAnimation& a = it.animation[0];
  a.key = KW("Idle", 0);
  a.FrameVisual = KW("Door", 0);
  a.FrameStart = 1;
  a.FrameEnd = 4;
  a.FrameDuration = 80;
  a.FrameLoop = true;
  a.FrameSwapY = true;
  a.CellWidth = 64;
  a.CellHeight = 32;
  a.m_CenterX = 0.5f;
  a.m_CenterY = 0.5f;
  a.m_HintOffsetX = 1.0f;
  a.m_HintOffsetY = 2.0f;
  a.m_BoundingHierarchyName = "KeyHit";
  it.nbMoves = 1;
  it.move.resize(1);
  TItemMove& m = it.move[0];
  m.key = KW("Swing", 0);
  m.MoveLoop = true;
  m.nbSteps = 2;
  m.step.resize(2);
  // The values stand in the order of the file: six floats, a 32-bit integer, a byte, the key, a
  // flag byte and three more bytes.
  m.step[0] = TMoveStep{0, 0, 0, 100, 100, 100, 500, 255, KW("Idle", 0), false, 255, 255, 255};
  m.step[1] = TMoveStep{10, 20, 45, 50, 60, 70, 250, 128, KW("Idle", 0), true, 1, 2, 3};
  it.X = 0.5f;
  it.Y = 0.25f;
  it.Angle = 0.5f;
  it.SizeX = 1.0f;
  it.SizeY = 0.75f;
  it.Alpha = 0.625f;
  it.Red = 10;
  it.Green = 20;
  it.Blue = 30;
  it.Darkness = 200;
  it.DisableCoef = 2;
  it.IdleCoef = 3;
  it.currentPopupID = "pop";
  it.currentPopupState = 1;
  it.currentPopupCoef = 0.5f;
  it.currentPopupDX = -4;
  it.currentPopupDY = 8;
  it.currentAnimation = 0;
  it.currentFrameChrono = 12.5f;
  it.currentFrame = 2;
  it.currentMove = 0;
  it.isMouseOver = true;
  it.currentStep = 1;
  it.StepChrono = 33.0f;
  it.MustPlayStartPathEvent = true;
  it.MustApplyClipping = true;
  it.ClipX = 0.125f;
  it.ClipY = 0.25f;
  it.ClipWidth = 0.5f;
  it.ClipHeight = 0.75f;
  it.m_NumEmitters = 1;
  it.m_Emitters[0] = "Sparks";
  it.m_Emitters[1] = "stale";  // past the count: not stored
  it.m_RenderEmitterAboveItem[0] = true;
}

// The sample's .level file, field by field from the layout.
inline TByteBuilder SampleLevelBytes(bool previousFormat) {
  TByteBuilder b;
  b.U32(0);  // total size, patched at the end
  b.U16(40);
  b.Str("levels\\sample_labels.txt", 255);
  b.Mark("nbVisuals");
  b.I32(2);
  b.Key("Door", 0);
  b.Str("data\\Art\\door.png", 255);
  b.U8(0);
  b.Mark("visual1");
  b.Key("Sky", 1);
  b.Str("data\\Art\\sky.jpg", 255);
  b.U8(1);
  // The item count stands here, ahead of the background layer and the locations, far from the item
  // block it counts.
  b.Mark("nbItems");
  b.I32(1);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) b.Key("bg" + std::to_string(c) + std::to_string(r), c * 3 + r);
  }
  b.Key("Hall", 0);
  b.Mark("nbLocations");
  b.I32(1);
  // location block
  b.Mark("location0");
  b.Key("Hall", 0);
  b.Key("Door", 0);
  b.Key("Sky", 1);
  b.I32(12);
  b.I32(-7);
  b.Mark("nbAdjacentLevel");
  b.I32(2);
  // All 100 slots are stored whatever the count says: 3, 5, then zeros, and -1 in the last.
  for (int i = 0; i < 100; ++i) b.I32(i == 0 ? 3 : i == 1 ? 5 : i == 99 ? -1 : 0);
  b.Mark("nbHints");
  b.I32(1);
  b.Mark("hint0");
  for (int32_t v : {1, 0, 2, 0, 4, 6}) b.I32(v);
  b.F32(2.5f);
  b.Str("open", 64);
  // Ones and zeros alternate, so two neighbouring flags read in the wrong order would show.
  for (int v : {1, 0, 1, 0, 1}) b.U8(static_cast<uint8_t>(v));
  b.Str("Key", 32);
  b.Str("LENS_X", 32);
  for (int v : {1, 0, 1, 0}) b.U8(static_cast<uint8_t>(v));
  b.Mark("currentLocation");
  b.I32(0);
  b.Str("Theme", 255);
  b.I32(-1);
  b.F32(0.25f);
  // item block
  b.Mark("item0");
  b.Str("data\\Art\\key.png", 255);
  b.Mark("itemKey");
  b.Key("Key", 0);
  b.Key("Hall", 0);
  b.Key("KeyIcon", -1);
  b.Key("Glow", -1);
  b.U8(3);
  b.U8(5);
  b.Mark("scriptSize");
  // Has to equal the length of the text appended next, which goes in raw, with neither a length
  // byte nor padding.
  b.I32(10);
  b.bytes += "begin end.";
  for (int i = 0; i < 20; ++i) b.U8(i == 0 || i == 4 || i == 5 || i == 6 ? 1 : 0);
  b.Key("Swing", 0);
  for (float f : {0.5f, 0.25f, 10.0f, 100.0f, 90.0f}) b.F32(f);
  b.U8(1);  // layer
  b.I32(0x0F);
  b.I32(12);
  b.U8(1);
  b.U8(1);
  b.U8(0);
  b.I32(0);  // glowFactor
  b.F32(0.125f);
  b.F32(0.375f);
  b.I32(4);
  b.Str("KeyHint", 32);
  // No count precedes this table: 64 slots of 69 bytes, a float and a 65-byte string.
  for (int i = 0; i < 64; ++i) {
    b.F32(i == 0 ? 1.5f : i == 63 ? -2.0f : 0.0f);
    b.Str(i == 0 ? "a" : i == 63 ? "zz" : "", 64);
  }
  b.Mark("nbFriendlyVariables");
  b.I32(1);
  // Slot 5 is written although the count is 1, because the whole table is stored, 134 bytes a
  // slot.
  for (int i = 0; i < 64; ++i) {
    b.Str(i == 0 ? "SCORE" : i == 5 ? "UNUSED" : "", 64);
    b.F32(i == 0 ? 3.0f : i == 5 ? 1.0f : 0.0f);
    b.Str(i == 0 ? "x" : i == 5 ? "past the count" : "", 64);
  }
  b.U8(7);  // slowMotionFactor, after the named variables
  b.Mark("nbAnimations");
  b.I32(1);
  b.Key("Idle", 0);
  b.Key("Door", 0);
  b.I32(1);
  b.I32(4);
  b.I32(80);
  b.U8(1);
  b.U8(0);
  b.U8(1);
  b.I32(64);
  b.I32(32);
  for (float f : {0.5f, 0.5f, 1.0f, 2.0f}) b.F32(f);
  b.Str("KeyHit", 255);
  b.Mark("nbMoves");
  b.I32(1);
  b.Key("Swing", 0);
  b.U8(1);
  b.U8(0);
  b.Mark("nbSteps");
  b.I32(2);
  // Each step takes 70 bytes, and the second follows the first directly.
  for (float f : {0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 100.0f}) b.F32(f);
  b.I32(500);
  b.U8(255);
  b.Key("Idle", 0);
  b.U8(0);
  b.U8(255);
  b.U8(255);
  b.U8(255);
  for (float f : {10.0f, 20.0f, 45.0f, 50.0f, 60.0f, 70.0f}) b.F32(f);
  b.I32(250);
  b.U8(128);
  b.Key("Idle", 0);
  b.U8(1);
  b.U8(1);
  b.U8(2);
  b.U8(3);
  for (float f : {0.5f, 0.25f, 0.5f, 1.0f, 0.75f, 0.625f}) b.F32(f);
  // Leaving these out moves everything after them three bytes forward, the later marks and the
  // total size included.
  if (!previousFormat) {
    b.U8(10);
    b.U8(20);
    b.U8(30);
  }
  b.U8(200);
  b.I32(2);
  b.I32(3);
  b.Str("pop", 64);
  b.U8(1);
  b.F32(0.5f);
  b.I32(-4);
  b.I32(8);
  b.I32(0);
  b.F32(12.5f);
  b.I32(2);
  b.I32(0);
  b.U8(1);
  b.I32(1);
  b.F32(33.0f);
  b.U8(0);
  b.U8(1);
  b.U8(1);
  for (float f : {0.125f, 0.25f, 0.5f, 0.75f}) b.F32(f);
  b.Mark("numEmitters");
  // Unlike the variable tables, only the counted emitters are stored, so "stale" does not appear.
  b.I32(1);
  b.Str("Sparks", 255);
  b.U8(1);
  b.U8(0);
  b.Mark("hierarchies");
  b.I32(0);
  // Taken after the last append, and it counts the four size bytes themselves. Anything appended
  // later would make the stored size wrong.
  const uint32_t total = static_cast<uint32_t>(b.bytes.size());
  for (int i = 0; i < 4; ++i) b.bytes[static_cast<size_t>(i)] = static_cast<char>(total >> (8 * i));
  return b;
}
