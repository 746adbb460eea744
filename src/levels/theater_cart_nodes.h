#pragma once
// Small node makers shared by the theater cart's stages and actors: a named picture (or
// warble) node placed under its parent, and the stage conventions every stage shares (the
// two turning gears with their mask, and the finish timer that ends a finale by lowering
// the curtain).
#include <memory>
#include <string>

#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"

class TDelayAnim;
class TRotationAnim;
class TSceneNode;
class TTheaterCartLevel;
class TTheaterCartLevelSaveState;
class TWarbleSceneNode;

// A one-image node, smoothing on, its upload deferred to the screen set's upload (a stage
// built later uploads itself), named and placed, appended to the parent.
TSceneNode* TheaterCartPicture(TBaseSceneNode* parent, const std::string& name, const std::string& file,
                               const TVec3& position);
// A warble node on a 4 x 5 grid.
TWarbleSceneNode* TheaterCartWarble(TBaseSceneNode* parent, const std::string& name, const std::string& file,
                                    const TVec3& position, float xAmplitude = 0.1f, float yAmplitude = 0.1f);
// Puts the node's anchor at the centre of its picture.
void AnchorAtCentre(TSceneNode* node);

// The base of the five stages of the cart's play: it holds the level and its record, the
// gears in the stage's top right corner and the finish timer. The level calls its
// OnScreenEnter and OnScreenExit; ApplySaveState restores what the stage keeps.
class TTheaterCartStage : public TBaseSceneNode {
 public:
  TTheaterCartStage(TTheaterCartLevel* cartLevel, const std::string& name);
  ~TTheaterCartStage() override;

  // Starts the gears (the slow big one first).
  virtual void OnScreenEnter();
  // Stops a running finish timer (which ends the finale at once), then the gears.
  virtual void OnScreenExit();
  virtual void ApplySaveState() {}
  // The end of the finale: the exit shows again and the curtain goes down unless it is
  // already on its way; returns true when the curtain was sent down here.
  virtual bool OnDelayDone();

  TTheaterCartLevel* CartLevel() const { return m_CartLevel; }
  TTheaterCartLevelSaveState* SaveState() const { return m_SaveState; }
  TDelayAnim* FinishDelay() const { return m_FinishDelay.get(); }
  TRotationAnim* GearAnim() const { return m_GearAnim.get(); }
  TRotationAnim* GearAnim2() const { return m_GearAnim2.get(); }

 protected:
  // The two gears from the one picture, then the mask over them, under the parent.
  void BuildGears(TBaseSceneNode* parent, const std::string& gearFile, const std::string& maskFile,
                  const TVec3& maskPosition);
  // The finish timer of the stage (not looping) with OnDelayDone as its stop listener.
  void BuildFinishDelay(float durationMs);
  // Hides the exit so the player stays for the finale, and starts the finish timer.
  void StartFinale();

  TTheaterCartLevel* m_CartLevel;
  TTheaterCartLevelSaveState* m_SaveState;
  TBaseSceneNode* m_Root = nullptr;  // first child
  TSceneNode* m_Gear = nullptr;
  TSceneNode* m_Gear2 = nullptr;
  TSceneNode* m_GearMask = nullptr;
  std::unique_ptr<TRotationAnim> m_GearAnim;
  std::unique_ptr<TRotationAnim> m_GearAnim2;
  std::unique_ptr<TDelayAnim> m_FinishDelay;
};
