#pragma once
// Kind 53, "TheaterCartDrawerVignette": the theatre cart's open drawer with five pieces to
// take (a knife, a dragon head, a lance, a dragon wing and a crayon) under a flickering
// lamp. The inside is the cabinet picture's own shape. It never completes: taking the
// last piece only clears its sparkle, and it shows no help button or skip gauge.
#include <memory>

#include "core/records/closeups_four_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaRandomAnim;
class TBaseSceneNode;
class TInventoryItemSceneNode;
class TSceneNode;

class TTheaterCartDrawerVignette : public TCustomCollisionVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TTheaterCartDrawerVignette(TTheaterCartDrawerVignetteSaveState* saveState);
  ~TTheaterCartDrawerVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnKnifePressed();
  void OnDragonHeadPressed();
  void OnLancePressed();
  void OnDragonWingPressed();
  void OnCrayonPressed();
  void CheckSparkle();

  TBaseSceneNode* m_Root = nullptr;  // the tree's, from here down
  TSceneNode* m_Background = nullptr;
  TTheaterCartDrawerVignetteSaveState* m_SaveState;
  TInventoryItemSceneNode* m_Knife = nullptr;
  TInventoryItemSceneNode* m_DragonHead = nullptr;
  TInventoryItemSceneNode* m_Lance = nullptr;
  TInventoryItemSceneNode* m_DragonWing = nullptr;
  TInventoryItemSceneNode* m_Crayon = nullptr;
  TSceneNode* m_Light = nullptr;
  TSceneNode* m_SpiderWeb = nullptr;
  TBaseSceneNode* m_FlickerRoot = nullptr;
  std::unique_ptr<TAlphaRandomAnim> m_FlickerAnim;
  TSceneNode* m_KnifeFlicker = nullptr;
  TSceneNode* m_DragonWingFlicker = nullptr;
  TSceneNode* m_DiscFlicker = nullptr;
  TSceneNode* m_CrayonFlicker = nullptr;
  TSceneNode* m_Flicker = nullptr;

 private:
  TTheaterCartDrawerVignette(TTheaterCartDrawerVignetteSaveState* saveState, TSceneNode* background);
  void ApplySaveState();
  std::unique_ptr<TTheaterCartDrawerVignetteSaveState> m_ownRecord;
};
