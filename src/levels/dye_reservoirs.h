#pragma once
// The glass reservoirs and sluice gates of the second beacon's dye puzzle.
//
// A reservoir holds one colour (TColorType). Opening a gate mixes the colours of its two
// reservoirs by the mixing table and lets the result flow on through every other open
// gate; a gate next to a powder base lets one pulse through and shuts again; a flow that
// reaches one of the two ear drains empties everything joined to it by open gates. Every
// colour change goes into the board's record and is followed by its win check.
//
// The reservoirs and gates live on a board (TB2Board): the second beacon level, or any
// small arrangement that provides the look-up, the record, the gate switches and the two
// search lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/second_beacon_records.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/warble_scene_node.h"

class TAlphaAnim;
class TColorFadeAnim;
class TB2Gate;
class TB2Reservoir;
class TSceneNode;

// The tint of a reservoir picture or drain animation in the colour; false for EEmpty,
// which has none (the reservoir fades out, the drain animation hides).
bool ColorTint(TColorType color, float& red, float& green, float& blue);
// What a reservoir of the current colour becomes when the incoming colour flows in; the
// current colour where the table keeps it. Incoming grey always gives grey, incoming
// ENone gives ENone, incoming EEmpty changes nothing.
TColorType MixColors(TColorType current, TColorType incoming);

class TB2Board {
 public:
  virtual ~TB2Board() = default;
  virtual TB2Reservoir* GetReservoirByID(int32_t id) const = 0;
  virtual TSecondBeaconSaveState* SaveState() const = 0;
  // The node the drain animations hang under.
  virtual TBaseSceneNode* DrainParent() const = 0;
  virtual void CheckWinState() = 0;
  virtual void DisableGates() = 0;
  virtual void EnableGates() = 0;

  bool HasVisited(const TB2Gate* gate) const;
  bool HasDrainVisited(const TB2Gate* gate) const;
  // Adds a gate once.
  void AddVisited(TB2Gate* gate);
  void AddDrainVisited(TB2Gate* gate);
  std::vector<TB2Gate*>& Visited() { return m_Visited; }
  std::vector<TB2Gate*>& DrainVisited() { return m_DrainVisited; }
  bool GatesDisabled() const { return m_GatesDisabled; }

  // Gates used by the flow and drain searches, not owned.
  std::vector<TB2Gate*> m_Visited;
  std::vector<TB2Gate*> m_DrainVisited;
  bool m_GatesDisabled = true;
};

class TB2Reservoir : public TWarbleSceneNode {
 public:
  // A warbling picture "Reservoir<id>" over the reservoir's art, a grid x grid, amplitude
  // on both axes; empty and invisible (alpha 0).
  TB2Reservoir(int32_t id, TColorType winColor, TB2Board* board, float amplitude, int32_t grid);
  ~TB2Reservoir() override;

  // A powder base: grey until its powder is placed, then its powder colour for good.
  void SetBase(const std::string& itemName, TColorType color);
  // A drain: never coloured; its ear animation plays once per drained flow.
  void SetDrain(bool left);
  // Takes the colour (fading in, out or tinting over 500 ms), records it and asks for the
  // win check; bases, drains and the same colour do nothing.
  void SetColor(TColorType color);
  // Tints the drain animation (hidden for EEmpty) and records the colour, without a win
  // check.
  void SetDrainColor(TColorType color);
  bool IsCorrect() const { return m_CurrentColor == m_WinColor; }
  // The incoming colour flows in through the gate; false stops the flow (it reached a
  // drain).
  bool Combine(TColorType incoming, TB2Gate* gate);
  // Whether a path of open gates through empty reservoirs leads to a drain. The search
  // marks the gates it walks in the board's visited list and does not clear it first.
  bool IsConnectedDrain();
  void OnBaseClick();
  void OnDrainDone();
  void OnStartAnim();
  void OnStopAnim();
  // Sets or clears the base flag (a restored powder is taken with the flag cleared).
  void SetIsBase(bool value) { m_IsBase = value; }

  int32_t ID() const { return m_ID; }
  TColorType CurrentColor() const { return m_CurrentColor; }
  TColorType WinColor() const { return m_WinColor; }
  bool IsBase() const { return m_IsBase; }
  bool IsDrain() const { return m_IsDrain; }
  TColorType BaseColor() const { return m_BaseColor; }
  const std::string& ToolID() const { return m_ToolID; }
  TSceneNode* DrainAnim() const { return m_DrainAnim; }
  std::vector<TB2Gate*>& Gates() { return m_Gates; }
  TAlphaAnim* FadeIn() const { return m_FadeIn.get(); }
  TAlphaAnim* FadeOut() const { return m_FadeOut.get(); }
  TColorFadeAnim* ColorAnim() const { return m_ColorAnim.get(); }

 private:
  int32_t m_ID;
  TColorType m_WinColor;
  bool m_IsBase = false;
  bool m_IsDrain = false;
  TB2Board* m_Vignette;
  std::vector<TB2Gate*> m_Gates;  // in gate order, not owned
  TColorType m_CurrentColor = TColorType::EEmpty;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TColorFadeAnim> m_ColorAnim;
  TSceneNode* m_DrainAnim = nullptr;  // owned by the drain parent
  std::string m_ToolID;
  TColorType m_BaseColor = TColorType::ENone;
};

class TB2Gate : public TBaseSceneNode {
 public:
  // A closed gate between the two reservoirs (looked up on the board, which holds them
  // already): an invisible hit circle while closed, the open picture "GateOpen<id>"
  // while open.
  TB2Gate(int32_t id, int32_t firstReservoirID, int32_t secondReservoirID, TB2Board* board);

  void OpenGate();
  void CloseGate();
  bool IsOpen() const;
  bool ShouldCheck() const;
  void Flow();
  void FlowEmpty(TB2Reservoir* reservoir);
  void Drain();
  // The player opens the gate.
  void OnGateClosedPress();
  // The player closes the gate.
  void OnGateOpenPress();
  // The gate and its two parts take (or ignore) the mouse.
  void SetTakesMouse(bool value);

  int32_t ID() const { return m_ID; }
  TB2Reservoir* Reservoir1() const { return m_Reservoir1; }
  TB2Reservoir* Reservoir2() const { return m_Reservoir2; }
  bool IsSourceGate() const { return m_IsSourceGate; }
  bool IsDrainGate() const { return m_IsDrainGate; }

  TBaseSceneNode* m_gateClosed = nullptr;  // children
  TSceneNode* m_gateOpen = nullptr;

 private:
  int32_t m_ID;
  TB2Board* m_Vignette;
  TB2Reservoir* m_Reservoir1 = nullptr;
  TB2Reservoir* m_Reservoir2 = nullptr;
  bool m_IsSourceGate = false;
  bool m_IsDrainGate = false;
};
