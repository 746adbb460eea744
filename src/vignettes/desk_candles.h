#pragma once
// The candle mechanism of the librarian desk: 28 candles on the stops of two closed loops
// of 16 stops each (the far loop and the front loop, which share four stops), and a lever
// per loop. Pulling a lever moves every candle on its loop one stop on, the last to the
// first; a candle on a shared stop goes with whichever loop turns. Candles grow and shrink
// with the stop's scale as they move.
//
// The shift runs as the pull starts and looks each candle up by its exact position; the
// moves change positions only in later frames, so every look-up sees the layout before
// the shift. A move lands exactly on its stop (position and scale), so the desk's check
// finds every candle again once the last one has arrived.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TLLibrarianDeskVignette;
class TLinePathTimeAnim;
class TScaleTimeAnim;
class TRotateByTimeAnim;

class TLDeskStop {
 public:
  TLDeskStop(const TVec3& position, float scale) : m_Pos(position), m_Scale(scale) {}
  const TVec3& Pos() const { return m_Pos; }
  float Scale() const { return m_Scale; }

  TVec3 m_Pos;
  float m_Scale;
};

// The stops of each loop in turning order: x, y, scale.
constexpr int32_t kDeskStopsPerLoop = 16;
struct TDeskStopPlace {
  float x, y, scale;
};
extern const TDeskStopPlace kFarLoopStops[kDeskStopsPerLoop];
extern const TDeskStopPlace kFrontLoopStops[kDeskStopsPerLoop];

// The solution: the stops whose candles must burn (the twelve of the middle diamond) and
// those whose candles must be out, each in the desk's checking order. The sample's sketch
// of the solution is drawn from these.
constexpr int32_t kDeskLitCount = 12;
constexpr int32_t kDeskDarkCount = 16;
struct TDeskSpot {
  float x, y;
};
extern const TDeskSpot kDeskMustBeLit[kDeskLitCount];
extern const TDeskSpot kDeskMustBeOut[kDeskDarkCount];

// The lever of one loop ("TrackSwitch"). left: the front loop's lever, which also slides
// the desk's metal bar.
class TDeskTrack : public TSceneNode {
 public:
  TDeskTrack(TLLibrarianDeskVignette* desk, bool left);
  ~TDeskTrack() override;

  void AddStop(std::unique_ptr<TLDeskStop> stop) { m_Stops.push_back(std::move(stop)); }
  void OnSwitchClick();
  void OnPullDone();
  // The candle shift (run as the pull starts).
  void OnSpringBackDone();

  const std::vector<std::unique_ptr<TLDeskStop>>& Stops() const { return m_Stops; }
  TRotateByTimeAnim* Pull() const { return m_Pull.get(); }
  TRotateByTimeAnim* SpringBack() const { return m_SpringBack.get(); }

  std::vector<std::unique_ptr<TLDeskStop>> m_Stops;
  TLLibrarianDeskVignette* m_Parent;
  bool m_Left;

 private:
  std::unique_ptr<TRotateByTimeAnim> m_Pull;
  std::unique_ptr<TRotateByTimeAnim> m_SpringBack;
};

// One candle: the visuals "Out" and "Lit" and a flame emitter that burns while lit.
class TDeskCandle : public TSceneNode {
 public:
  TDeskCandle(TLLibrarianDeskVignette* desk, int32_t id);
  ~TDeskCandle() override;

  void Light();
  void BlowOut();
  bool IsLit() const { return CurrentVisualName() == "Lit"; }
  void Move(const TLDeskStop& stop);
  void OnMoveFinish();

  TLinePathTimeAnim* LineAnim() const { return m_LineAnim.get(); }

  int32_t m_ID;
  TLLibrarianDeskVignette* m_Parent;
  TBaseSceneNode* m_Emitter = nullptr;  // the tree's

 private:
  std::unique_ptr<TLinePathTimeAnim> m_LineAnim;
  std::unique_ptr<TScaleTimeAnim> m_ScaleAnim;
  TVec3 m_Target{0, 0, 0};
  float m_TargetScale = 1.0f;
};
