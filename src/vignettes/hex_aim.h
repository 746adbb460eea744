#pragma once
// Kind 3, "HexAim": seven hexagonal tiles on a centre place and a ring of six. Each tile's
// needles point at the tiles it is linked with. Two tiles selected one after the other
// swap places in the next frame and the needles turn to their new targets; the puzzle is
// solved when every linked pair lies on neighbouring places. There is no skip action. No
// screen set lists this kind, so in play it is never built; its record is kept all the
// same.
#include <array>
#include <memory>
#include <vector>

#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaPulsateAnim;
class TDelayAnim;
class TRotateByAnim;
class THexAimVignette;

// A needle pointing at its linked tile (straight up at rotation 0).
class THexAimNeedle : public TSceneNode {
 public:
  THexAimNeedle(int32_t target, const std::string& path);
  ~THexAimNeedle() override;
  // Animated: turns by the difference to the angle at 360 degrees per second, the way its
  // sign says (not wrapped, so the long way round can be taken); otherwise at once.
  void RotateTo(bool animate, float angle);

  int32_t m_target;
  std::unique_ptr<TRotateByAnim> m_rotateAnim;
  std::unique_ptr<TAlphaPulsateAnim> m_alphaAnim;
};

class THexAimHex : public TSceneNode {
 public:
  THexAimHex(THexAimVignette* vignette, int32_t id, const std::string& path);
  ~THexAimHex() override;
  void AddNeedle(int32_t target);
  void UpdateNeedles(bool animate);
  void OnPress();

  THexAimVignette* m_vignette;
  int32_t m_hexID;
  std::vector<THexAimNeedle*> m_needles;  // also its children
};

class THexAimVignette : public TCircleVignette {
 public:
  explicit THexAimVignette(THexAimSaveState* saveState);
  ~THexAimVignette() override;
  bool Update(float frameTime) override;

  void SetHexSnap(TBaseSceneNode* node, EHexLocation place);
  void SetTargets(int32_t tile);
  void PlaceHex(int32_t tile, EHexLocation place);
  void RemoveHex(int32_t tile);
  void OnHexPress(int32_t id);
  void UpdateAllNeedles(bool animate);
  void DelayedUpdateAllNeedles();
  void OnNeedleDelayStop();
  THexAimHex* GetHex(int32_t id) const;
  // Null for HEX_NULL and any value that is no place.
  TBaseSceneNode* GetHexSnap(EHexLocation place) const;

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  THexAimSaveState* m_saveState;
  std::array<THexAimHex*, NUM_HEXES> m_hexes{};
  std::array<TBaseSceneNode*, NUM_HEXES> m_hexSnaps{};
  std::array<int32_t, 2> m_hexesPressed{-1, -1};
  std::unique_ptr<TDelayAnim> m_needleDelayAnim;

 private:
  THexAimVignette(THexAimSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateHexSnaps();
  void CreateHexes();
  void CreateAnimations();
  void ApplySaveState();
  std::unique_ptr<THexAimSaveState> m_ownRecord;
};
