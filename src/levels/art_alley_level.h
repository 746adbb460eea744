#pragma once
// The art alley: a wall of three stone blocks hides, behind a sliding alcove door, the
// pieces of a stone violin. A big brush on the wall is a lever: pushed to the right it
// opens or closes the door, pushed to the left it tests the blocks. The player puts the
// three violin pieces into their blocks; with all three in and the door open the test
// slides the blocks home, a glow flashes and the finished violin shows, to be taken.
//
// The record is applied silently while the level is built (on the loading thread): what
// is done shows at once, without sound, shake, task step or glint.
#include <functional>
#include <memory>
#include <string>

#include "core/level_base.h"
#include "core/records/art_alley_records.h"
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TArtAlleyLevel;
class TDelayAnim;
class TFadeHoldFadeAnim;
class TInventoryItemSceneNode;
class TLinePathTimeAnim;
class TMouseRotationFixedPositionAnim;
class TRotateByTimeAnim;

// "EBlockTop", "EBlockMid", "EBlockBottom"; empty for any other value. The names key the
// blocks' glints and tips.
std::string BlockToString(EBlockPiece block);

// One stone block with the violin piece that goes into it.
class TAABlock : public TBaseSceneNode {
 public:
  TAABlock(TArtAlleyLevel* level, EBlockPiece block);
  ~TAABlock() override;

  void OnInitPiecePress();
  void OnCompletePress();
  // The piece shows in the block, which then takes no item; with the flag its glint goes.
  void MakeComplete(bool removeGlint);
  void MakeRecess();
  void MoveSuccess(bool animate);
  void MoveFail();
  void OnMoveSuccessStop();
  void OnHoldStart();
  void AddGlint();
  void RemoveGlint();
  void ToggleGlint(bool active);
  void SetOnSuccessStopCallback(std::function<void()> callback);
  void SetOnFailHoldStartCallback(std::function<void()> callback);
  void ReleaseAnimations();

  TVec3& PosStart() { return m_posStart; }
  TVec3& PosStop() { return m_posStop; }

  EBlockPiece m_id;
  TArtAlleyLevel* m_level;
  TSceneNode* m_initPiece;   // the block picture
  TSceneNode* m_finalPiece;  // the violin piece
  TVec3 m_posStart;
  TVec3 m_posStop;
  std::unique_ptr<TLinePathTimeAnim> m_moveSuccess;
  std::unique_ptr<TAnimationPath> m_moveFail;
  TLinePathTimeAnim* m_moveAway = nullptr;  // owned by m_moveFail
  TDelayAnim* m_moveHold = nullptr;         // owned by m_moveFail
  TLinePathTimeAnim* m_moveBack = nullptr;  // owned by m_moveFail

 private:
  std::string Name() const { return BlockToString(m_id); }
};

// The lever: dragged about its bottom-left corner between -45 and +45 degrees.
class TAABrush : public TSceneNode {
 public:
  explicit TAABrush(TArtAlleyLevel* level);
  ~TAABrush() override;

  void OnPress();
  void OnMouseRotUpdate();
  void OnRelease();
  void ReturnToStart(bool animate);
  void OnReturnToStartStop();
  void EnableMouse(bool enable);
  void ReleaseAnimations();

  TArtAlleyLevel* m_level;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_mouseRotAnim;
  std::unique_ptr<TRotateByTimeAnim> m_returnToStartAnim;
};

class TArtAlleyLevel : public TBaseLevelSceneGraph {
 public:
  // record: the profile's (not owned); null builds with a private fresh one.
  explicit TArtAlleyLevel(TArtAlleySaveState* record);
  ~TArtAlleyLevel() override;

  void OnScreenEnter() override;
  void OnScreenExit() override;

  void OpenDoor(bool animate);
  void CloseDoor(bool animate);
  void OnDoorOpenStop();
  void OnDoorCloseStop();
  void OnDoorPress();
  void OnBrushOpen();
  void OnBrushTest();
  void MoveBlocksSuccess(bool animate);
  void MoveBlocksFail(bool animate);
  void OnBlocksSuccessStop();
  void OnBlockFailHoldStart();
  void MakeViolin(bool animate);
  void OnViolinGlowFadeHoldStart();
  void OnViolinGlowFadeStop();
  void OnViolinPress();
  // stepDone: the pick-up's task step is completed (not on a restore).
  void TakeViolin(bool completeStep = true);
  void OnBlockComplete(EBlockPiece block);
  void AddBlockGlints();
  void RemoveBlockGlints();
  void ToggleBlockGlints(bool active);

  TArtAlleySaveState* SaveState() const { return m_saveState; }
  TAABlock* Block(EBlockPiece block) const { return m_blocks[block]; }
  bool IsLeaving() const { return m_Leaving; }

  std::unique_ptr<TArtAlleySaveState> m_PrivateSaveState;
  TArtAlleySaveState* m_saveState;
  TBaseSceneNode* m_doorRoot = nullptr;
  TAABrush* m_brush = nullptr;
  TAABlock* m_blocks[ENumBlocks] = {nullptr, nullptr, nullptr};
  TSceneNode* m_door = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_doorOpen;
  std::unique_ptr<TLinePathTimeAnim> m_doorClose;
  TInventoryItemSceneNode* m_violin = nullptr;
  TSceneNode* m_violinGlow = nullptr;
  std::unique_ptr<TAlphaAnim> m_violinFadeIn;
  std::unique_ptr<TFadeHoldFadeAnim> m_violinGlowFade;
  TSceneNode* m_shadow = nullptr;

 private:
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  bool m_Leaving = false;
};
