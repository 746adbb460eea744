#pragma once
// Kind 11, "TFSketches": a wall alcove with sketches pinned to it. Its objects come free
// strictly one after the other: the lamplighter sketch, the music note behind it, the
// scarecrow sketch (a click slides it aside for a second) and the shovel it uncovered.
// Everything on the wall is clipped to the wall's own picture. The close-up never
// completes; what a click takes does not depend on the item held.
#include <memory>

#include "core/records/chapter1_more_records.h"
#include "vignettes/vignette_frames.h"

class TAnimationPath;
class TLinePathTimeAnim;
class TRotateByAnim;
class TSceneNode;
class TStencilSceneNode;

class TTFSketchesVignette : public TRectangleVignette {
 public:
  explicit TTFSketchesVignette(TTFSketchesSaveState* saveState);
  ~TTFSketchesVignette() override;

  void OnLampPress();
  void OnNotePress();
  void OnScarePress();
  void OnShovelPress();
  void OnScarecrowMoveStop();
  void PickupLamp();
  void OnLampPickup();
  void TakeLamp();
  void TakeNote();
  void TakeShovel();
  void MoveScarecrow(bool animate);

  TTFSketchesSaveState* m_saveState;
  TSceneNode* m_background = nullptr;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_shadow = nullptr;
  TSceneNode* m_lamp = nullptr;
  TSceneNode* m_scarecrow = nullptr;
  TSceneNode* m_note = nullptr;
  TSceneNode* m_shovel = nullptr;
  std::unique_ptr<TAnimationPath> m_scarecrowPath;
  // The path's.
  TLinePathTimeAnim* m_scarecrowMove = nullptr;
  TRotateByAnim* m_scarecrowRotate = nullptr;
  TStencilSceneNode* m_stencil = nullptr;
  TSceneNode* m_Border = nullptr;

 private:
  TTFSketchesVignette(TTFSketchesSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  std::unique_ptr<TTFSketchesSaveState> m_ownRecord;
};
