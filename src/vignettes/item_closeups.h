#pragma once
// The first chapter's item close-ups: an object seen close up from which the player takes
// inventory items, on which one item is used, or which carries a note to read. Each is a
// frame shape with a background picture (a click outside the frame closes it), its object
// nodes above it, and a record of what has been taken or placed, which the constructor
// applies so that an emptied close-up shows empty when its screen set loads again.
//
// Taking an object: the item flies from the node's centre to the toolbar, the node stops
// taking clicks and hides, the record's flag and the task step are set, and the record's
// sparkle goes once every object of the close-up is gone. Using an item on a spot (a press
// on it): the spot's tool or "debug" succeeds; an empty hand gets the tip "PUZZLE_" + the
// close-up's name; another item flies back with the tip "PUZZLE_" + name + "_WrongItem".
//
// A close-up built without a record (never by the factory, which hands over the profile's)
// keeps a private one, so it still works and remembers for as long as it lives.
#include <memory>

#include "core/deferred_effects.h"
#include "core/records/chapter1_closeup_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TInventoryItemSceneNode;
class TSceneNode;
class TTextSceneNode;

// Kind 6, "U1ScarfVignette": a scarf with a note written on it and a music note to take.
class TScarfVignette : public TCustomCollisionVignette {
 public:
  explicit TScarfVignette(TScarfSaveState* saveState);
  ~TScarfVignette() override;

  void TakeNote();
  void OnNoteMouseOver();

  TScarfSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_note = nullptr;
  TTextSceneNode* m_text = nullptr;

 private:
  TScarfVignette(TScarfSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ApplySaveState();
  std::unique_ptr<TScarfSaveState> m_ownRecord;
};

// Kind 7, "LionMouth": a note in a lion's mouth with a paper phoenix and a music note.
class TLionMouthVignette : public TRectangleVignette {
 public:
  explicit TLionMouthVignette(TLionMouthSaveState* saveState);
  ~TLionMouthVignette() override;

  void TakePhoenix();
  void TakeNote();

  TLionMouthSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TTextSceneNode* m_noteText = nullptr;
  TSceneNode* m_phoenix = nullptr;
  TSceneNode* m_note = nullptr;

 private:
  TLionMouthVignette(TLionMouthSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ApplySaveState();
  void ClearSparkleWhenEmpty();
  std::unique_ptr<TLionMouthSaveState> m_ownRecord;
};

// Kind 9, "AlcoveNote": a note to read; no record.
class TAlcoveNoteVignette : public TRectangleVignette {
 public:
  TAlcoveNoteVignette();

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TTextSceneNode* m_text = nullptr;

 private:
  explicit TAlcoveNoteVignette(TSceneNode* background);
};

// Kind 13, "U2DragonCarving": a chisel frees a flame-shaped pie piece from a carving. The
// only one of the family that completes its record, so it is not built again.
class TU2DragonCarvingVignette : public TCircleVignette {
 public:
  explicit TU2DragonCarvingVignette(TU2DragonCarvingSaveState* saveState);
  ~TU2DragonCarvingVignette() override;
  // The flame of a carving rebuilt as taken goes out here, on the main thread, once its
  // screen set is current (or at the first open).
  void OnLoadToVRAM() override;
  void OnVignetteOpened() override;

  void OnPiecePressed();
  // The piece leaves the carving: the glint, the node, the flame of the scene behind.
  void TakePiece(bool restoring);

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TU2DragonCarvingSaveState* m_saveState;
  TSceneNode* m_dragonPie = nullptr;

 private:
  TU2DragonCarvingVignette(TU2DragonCarvingSaveState* saveState, TSceneNode* background);
  std::unique_ptr<TU2DragonCarvingSaveState> m_ownRecord;
  TDeferredEffects m_Deferred;
};

// Kind 14, "TFFoyerNote": a letter in the player's language; no record.
class TTFFoyerNoteVignette : public TRectangleVignette {
 public:
  TTFFoyerNoteVignette();

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;

 private:
  explicit TTFFoyerNoteVignette(TSceneNode* background);
};

// Kind 15, "FanSchematic": the combo piece completes a schematic, whose drawn belt then
// turns into a belt to take (500 ms, then a 0.9 s cross-fade).
class TFanSchematicVignette : public TCircleVignette {
 public:
  explicit TFanSchematicVignette(TFanSchematicSaveState* saveState);
  ~TFanSchematicVignette() override;

  void OnPiecePressed();
  void TakeBelt();
  void OnBeltFadedIn();

  TFanSchematicSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_beltUpper = nullptr;
  TSceneNode* m_beltLower = nullptr;
  TSceneNode* m_belt = nullptr;
  TSceneNode* m_piece = nullptr;
  std::unique_ptr<TAnimationPath> m_beltFadePath;
  // The path's; kept to read and wire them.
  TDelayAnim* m_initDelay = nullptr;
  TAlphaAnim* m_beltFadeIn = nullptr;
  TAlphaAnim* m_beltUpperFadeOut = nullptr;
  TAlphaAnim* m_beltLowerFadeOut = nullptr;

 private:
  TFanSchematicVignette(TFanSchematicSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  std::unique_ptr<TFanSchematicSaveState> m_ownRecord;
};

// Kind 16, "TFRabbinet": a cabinet with a paper, a music note, an orange sketch and a lever.
class TTFRabbinetVignette : public TCircleVignette {
 public:
  explicit TTFRabbinetVignette(TTFRabbinetSaveState* saveState);
  ~TTFRabbinetVignette() override;

  void TakeNote();
  void OnOrangeSketchTaken();
  void OnLeverTaken();

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TTFRabbinetSaveState* m_saveState;
  TBaseSceneNode* m_Paper = nullptr;
  TSceneNode* m_Note = nullptr;
  TInventoryItemSceneNode* m_Lever = nullptr;
  TInventoryItemSceneNode* m_OrangeSketch = nullptr;

 private:
  TTFRabbinetVignette(TTFRabbinetSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ClearSparkleWhenEmpty();
  std::unique_ptr<TTFRabbinetSaveState> m_ownRecord;
};
