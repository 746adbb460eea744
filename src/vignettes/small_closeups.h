#pragma once
// The small close-ups without a puzzle of their own: the shipwreck chest (two items to
// take), the candle solution sketch (look only), and the two kinds that no screen set
// hosts, the empty fish room and the rail test bench.
#include <array>
#include <memory>

#include "core/records/closeups_four_records.h"
#include "vignettes/vignette_frames.h"

class TBaseSceneNode;
class TInventoryItemSceneNode;
class TRailSegmentAnim;
class TSceneNode;

// Kind 27, "SIChest": a chest holding a small cannon and the first sundial piece. Its
// inside is the chest picture's own shape. Taking both completes the record; it does not
// close by itself.
class TSIChest : public TCustomCollisionVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TSIChest(TSIChestSaveState* saveState);
  ~TSIChest() override;

  void OnCannonPressed();
  void OnSundialPiecePressed();

  TSIChestSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_background = nullptr;
  TInventoryItemSceneNode* m_SundialPiece1 = nullptr;
  TInventoryItemSceneNode* m_Cannon = nullptr;

 private:
  TSIChest(TSIChestSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ApplySaveState();
  std::unique_ptr<TSIChestSaveState> m_ownRecord;
};

// Kind 37, "LCandleSolution": the sketch of the candle puzzle's answer on the librarian's
// desk, partly under a book's red cover. A press on the sketch shows a tip; opening it
// clears its sparkle. It never completes.
class TLCandleSolutionVignette : public TCircleVignette {
 public:
  explicit TLCandleSolutionVignette(TLCandleSolutionSaveState* saveState);
  ~TLCandleSolutionVignette() override;

  void OnPaperPressed();
  void OnVignetteOpened() override;

  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_background = nullptr;
  TLCandleSolutionSaveState* m_saveState;
  TSceneNode* m_Paper = nullptr;
  TSceneNode* m_Cover = nullptr;

 private:
  TLCandleSolutionVignette(TLCandleSolutionSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  std::unique_ptr<TLCandleSolutionSaveState> m_ownRecord;
};

// Kind 28, "DozidaziRoomFish": an empty full-screen close-up without a record.
class TDozidaziRoomFishVignette : public TPersistentVignette {
 public:
  TDozidaziRoomFishVignette();

  TBaseSceneNode* m_Root = nullptr;  // the tree's
};

// Kind 29, "RailTest": a bench for the rail drag: two dots that run their rail animation
// while held, and a bar with two arrows. No record.
class TRailTest : public TCircleVignette {
 public:
  TRailTest();
  ~TRailTest() override;

  // Does nothing: this bench does not step the close-up's glints.
  bool Update(float frameTime) override;
  void OnDotPress(TBaseSceneNode* node);
  void OnDotRelease(TBaseSceneNode* node);

  TSceneNode* m_background = nullptr;  // the tree's, from here down
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_axle = nullptr;
  std::array<TSceneNode*, 2> m_dots{};
  std::array<std::unique_ptr<TRailSegmentAnim>, 2> m_rails;
  std::array<TSceneNode*, 2> m_arrows{};
  bool m_oldReverseState = false;
  float m_prevPathT = 0.0f;

 private:
  explicit TRailTest(TSceneNode* background);
  void CreateObjects();
  void CreateAnimation();
};
