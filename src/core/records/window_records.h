#pragma once
// The records of the tracing and jigsaw close-ups: the key sketch (one flag), the cello
// jigsaw (three flags, then each paper piece's angle and place) and the stained-glass
// window (a flag, then each glass and star piece's angle, place and two flags). Every
// record writes the base's 11 bytes first; per-piece values stand together piece by
// piece.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"
#include "platform/vectors.h"

class TLKeySketchSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool Tried() const { return m_Tried; }
  void SetTried(bool value) { m_Tried = value; }

  bool m_Tried = false;  // offset 11: an attempt has failed (withholds the quick-sketch report)
};

class TCelloPuzzleSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kPieces = 10;

  TCelloPuzzleSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Indexes outside 0..9 read 0 and write nothing.
  float GetAngle(int32_t i) const;
  void SetAngle(int32_t i, float angle);
  int32_t GetXPos(int32_t i) const;
  void SetXPos(int32_t i, int32_t x);
  int32_t GetYPos(int32_t i) const;
  void SetYPos(int32_t i, int32_t y);

  bool m_Finished = false;     // solved or skipped
  bool m_CelloTaken = false;   // the stone cello was taken
  bool m_PiecePlaced = false;  // the billboard piece (piece 3) lies on the board
  std::array<float, kPieces> m_Angle{};
  std::array<int32_t, kPieces> m_XPos{};
  std::array<int32_t, kPieces> m_YPos{};
};

enum EWindowPieceType : int32_t { ENotWindowType = -1, EGlassPiece = 0, EStarPiece = 1 };

class TWindowPuzzleSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kGlass = 39;
  static constexpr int32_t kStars = 7;
  static constexpr int32_t kLooseGlassAtStart = 9;

  // Init, which lays the first nine glass pieces beside the frame from the program's
  // random source.
  TWindowPuzzleSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  void Init();
  void RandomPlace();

  // Indexes outside a kind's range read false / 0 / the origin and write nothing. The
  // positions are returned as copies; callers store through the setters.
  bool GetGlassPlaced(int32_t i) const;
  void SetGlassPlaced(int32_t i, bool value);
  TVec3 GetGlassPos(int32_t i) const;
  void SetGlassPos(int32_t i, const TVec3& pos);
  float GetGlassAngles(int32_t i) const;
  void SetGlassAngles(int32_t i, float angle);
  bool GetGlassComplete(int32_t i) const;
  void SetGlassComplete(int32_t i, bool value);
  bool GetStarsPlaced(int32_t i) const;
  void SetStarsPlaced(int32_t i, bool value);
  TVec3 GetStarPos(int32_t i) const;
  void SetStarPos(int32_t i, const TVec3& pos);
  float GetStarAngles(int32_t i) const;
  void SetStarAngles(int32_t i, float angle);
  bool GetStarsComplete(int32_t i) const;
  void SetStarsComplete(int32_t i, bool value);

  int32_t GetNumGlassPlaced() const;
  int32_t GetNumStarsPlaced() const;
  bool AllGlassPlaced() const { return GetNumGlassPlaced() == kGlass; }
  bool AllStarsPlaced() const { return GetNumStarsPlaced() == kStars; }
  bool AllPlaced() const { return AllGlassPlaced() && AllStarsPlaced(); }

  bool m_Finished = false;
  std::array<bool, kGlass> m_glassPlaced{};
  std::array<TVec3, kGlass> m_glassPos{};
  std::array<float, kGlass> m_glassAngles{};
  std::array<bool, kGlass> m_glassComplete{};
  std::array<bool, kStars> m_starsPlaced{};
  std::array<TVec3, kStars> m_starPos{};
  std::array<float, kStars> m_starAngles{};
  std::array<bool, kStars> m_starsComplete{};
};
