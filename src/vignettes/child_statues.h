#pragma once
// The four child statues by the violin door, one per colour (kinds 48 to 51). Each is the
// same small item-use puzzle: the colour's clef goes into the statue, which lights up and,
// half a second later, opens its hand with a puff; the player takes what lies in the hand
// (the orange statue's hand is empty) and then puts the colour's paper plane into it.
// Placing the plane completes the record; the close-up stays open until the player closes
// it. Every step writes its flag at once; a statue built again shows what was done
// (without the puff, and without telling the scripts again that the hand is open).
//
// The green statue's hand picture is the closed hand, shown from the start: its hand fades
// run the other way round.
#include <memory>
#include <string>

#include "core/records/closeups_one_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TInventoryItemSceneNode;
class TSceneNode;
struct TChildStatueColour;

class TChildStatueVignette : public TRectangleVignette {
 public:
  ~TChildStatueVignette() override;
  bool Update(float frameTime) override;
  void OnVignetteOpened() override;

  void OnNoteSpotClick();
  void OnNoteFadeIn();
  void OnToolClick();
  void OnPlaneSpotClick();

  bool HasTool() const { return m_Tool != nullptr; }

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_Background = nullptr;
  TVignetteBaseSaveState* m_SaveState;
  TBaseSceneNode* m_NoteSpot = nullptr;
  TSceneNode* m_Note = nullptr;
  TSceneNode* m_NoteGlow = nullptr;
  std::unique_ptr<TAlphaAnim> m_NoteGlowFadeIn;
  TSceneNode* m_HandOpen = nullptr;
  std::unique_ptr<TAlphaAnim> m_HandOpenFadeIn;
  std::unique_ptr<TAlphaAnim> m_HandOpenFadeOut;
  TInventoryItemSceneNode* m_Tool = nullptr;  // none for the orange statue
  std::unique_ptr<TAlphaAnim> m_ToolFadeIn;
  TBaseSceneNode* m_PlaneSpot = nullptr;
  TSceneNode* m_Plane = nullptr;
  TBaseSceneNode* m_emitterHand = nullptr;

 protected:
  // The record's flags; toolTaken is null for the statue without a tool.
  TChildStatueVignette(int32_t kind, TVignetteBaseSaveState* saveState, bool* clefPlaced, bool* toolTaken,
                       bool* planePlaced);

 private:
  TChildStatueVignette(const TChildStatueColour& colour, TVignetteBaseSaveState* saveState, bool* clefPlaced,
                       bool* toolTaken, bool* planePlaced, TSceneNode* background);
  void CreateObjects();
  void CreateAnimation();
  void ApplySaveState();
  void AddPlaneGlint(bool loadNow);

  const TChildStatueColour& m_Colour;
  bool* m_ClefPlaced;
  bool* m_ToolTaken;
  bool* m_PlanePlaced;
};

// Blue (48), green (50) and red (51) hold a tool in the hand.
template <int32_t Kind, class Record>
class TChildStatueWithTool : public TChildStatueVignette {
 public:
  explicit TChildStatueWithTool(Record* saveState) : TChildStatueWithTool(saveState, OwnRecord(saveState)) {}
  Record* State() const { return m_record; }

 private:
  TChildStatueWithTool(Record* given, Record* used)
      : TChildStatueVignette(Kind, used, &used->m_ClefPlaced, &used->m_ToolTaken, &used->m_PlanePlaced),
        m_record(used),
        m_ownRecord(given == nullptr ? used : nullptr) {}
  // A statue built without a record (never by the factory) keeps a private one.
  static Record* OwnRecord(Record* given) { return given != nullptr ? given : new Record(); }
  Record* m_record;
  std::unique_ptr<Record> m_ownRecord;
};

class TBlueChildVignette : public TChildStatueWithTool<EBlueChild, TBlueChildSaveState> {
 public:
  using TChildStatueWithTool::TChildStatueWithTool;
};
class TGreenChildVignette : public TChildStatueWithTool<EGreenChild, TGreenChildSaveState> {
 public:
  using TChildStatueWithTool::TChildStatueWithTool;
};
class TRedChildVignette : public TChildStatueWithTool<ERedChild, TRedChildSaveState> {
 public:
  using TChildStatueWithTool::TChildStatueWithTool;
};

class TOrangeChildVignette : public TChildStatueVignette {
 public:
  explicit TOrangeChildVignette(TOrangeChildSaveState* saveState)
      : TOrangeChildVignette(saveState, saveState != nullptr ? saveState : new TOrangeChildSaveState()) {}
  TOrangeChildSaveState* State() const { return m_record; }

 private:
  TOrangeChildVignette(TOrangeChildSaveState* given, TOrangeChildSaveState* used)
      : TChildStatueVignette(EOrangeChild, used, &used->m_ClefPlaced, nullptr, &used->m_PlanePlaced),
        m_record(used),
        m_ownRecord(given == nullptr ? used : nullptr) {}
  TOrangeChildSaveState* m_record;
  std::unique_ptr<TOrangeChildSaveState> m_ownRecord;
};
