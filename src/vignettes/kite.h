#pragma once
// The kite close-up (kind 26, "Kite", hosted by the library boy's screen set): a broken
// kite frame rebuilt in a fixed chain of item uses. The hammer and the nails lie in the
// close-up to be taken; then the plank goes on the frame, the nails on the plank, three
// hammer blows drive the nails left, middle, right (only the third takes the hammer), six
// cloth pieces are laid and five seams sewn with needle and thread. The chain is kept in
// order by what is shown: the nails target with the plank, the cloth outlines with the
// third nail, a seam when both its pieces are laid, the last seam when the bottom and
// centre seams are sewn. Each step writes the record at once and switches the hint
// sparkles to the next possible steps; the last seam completes the record and closes the
// close-up through the vignette manager.
#include <memory>
#include <string>

#include "core/records/kite_book_records.h"
#include "vignettes/vignette_frames.h"

class TInventoryItemSceneNode;
class TSceneNode;

class TKBKiteVignette : public TCircleVignette {
 public:
  explicit TKBKiteVignette(TKBKiteSaveState* saveState);
  ~TKBKiteVignette() override;

  void OnVignetteOpened() override {}
  void OnVignetteClosed() override {}

  void OnHammerPickedUp();
  void OnNailsPickup();
  void OnBoardClick();
  void OnNailsClick();
  void OnClothFarLeftClick();
  void OnClothCloseLeftClick();
  void OnClothFarRightClick();
  void OnClothCloseRightClick();
  void OnClothBottomLeftClick();
  void OnClothBottomRightClick();
  void OnStitchBottomClick();
  void OnStitchLeftClick();
  void OnStitchCenterClick();
  void OnStitchRightClick();
  void OnStitchCompleteClick();
  // Which hint groups sparkle, from the record.
  void ToggleGlints();

  TKBKiteSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TInventoryItemSceneNode* m_Hammer = nullptr;
  TInventoryItemSceneNode* m_Nails = nullptr;
  TSceneNode* m_Board = nullptr;
  TBaseSceneNode* m_NailsCollision = nullptr;
  TSceneNode* m_NailLeft = nullptr;
  TSceneNode* m_NailMiddle = nullptr;
  TSceneNode* m_NailRight = nullptr;
  TSceneNode* m_ClothFarLeft = nullptr;
  TSceneNode* m_ClothCloseLeft = nullptr;
  TSceneNode* m_ClothCloseRight = nullptr;
  TSceneNode* m_ClothFarRight = nullptr;
  TSceneNode* m_ClothBottomLeft = nullptr;
  TSceneNode* m_ClothBottomRight = nullptr;
  TSceneNode* m_StitchBottom = nullptr;
  TSceneNode* m_StitchLeft = nullptr;
  TSceneNode* m_StitchCenter = nullptr;
  TSceneNode* m_StitchRight = nullptr;
  TSceneNode* m_StitchComplete = nullptr;

 private:
  TKBKiteVignette(TKBKiteSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations() {}
  void CreateGlints();
  void ApplySaveState();

  // A laid cloth piece: its flag, script value, scene item and step.
  void LayCloth(TSceneNode* piece, bool& flag, const std::string& value, const std::string& sceneItem,
                const std::string& step);
  void Sew(TSceneNode* seam, bool& flag, const std::string& step);
  // Shows the seams whose two pieces are laid, and the last seam after bottom and centre.
  void ShowReadySeams();
  bool NailsDone() const;

  std::unique_ptr<TKBKiteSaveState> m_ownRecord;
};
