#pragma once
// The four scenery cloths of the tree room's theatre. A cloth is a picture in black and
// white and in colour, revealed from the top through a stencil mask while a roll picture
// travels down (unfurl) and hidden again while the roll travels up (roll-up). It carries
// the outlines of its season's felt pieces and animal and, hidden, the finished pictures
// that replace them once placed. Each season class holds its season's test.
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TDelayAnim;
class TLTreeRoomSaveState;
class TLTreeRoomVignette;
class TStencilSceneNode;

class TBackdrop : public TBaseSceneNode {
 public:
  // name: "SpringBackdrop" ...; prefix: the picture path without "BW.png"/"Color.png".
  TBackdrop(TLTreeRoomVignette* level, const std::string& name, const std::string& prefix, TBackdrop* next);
  ~TBackdrop() override;

  // Stores the season in the record (the season classes), then starts the unfurl.
  virtual void Unfurl();
  // The restored form of Unfurl: the cloth shown in full at once, the roll at its end,
  // without sound or timer (the level's record is applied on the loading thread).
  void ShowUnfurled();
  void RollUp();
  void SetColor();
  // True when the colour picture shows; otherwise the held item goes back, a tip shows
  // and the answer is false.
  bool IsColor();
  virtual bool IsCompleted() { return false; }
  virtual void CheckLines() {}

  void OnClick();
  void UpdateBackdrop();
  void OnBackdropDone();
  void UpdateBackdropRollUp();
  void OnBackdropRollUpDone();
  // Stops the timers without their listeners (the level is being freed).
  void ReleaseAnimations();

  TLTreeRoomVignette* TRVignette() const { return m_Vignette; }
  TSceneNode* Backdrop() const { return m_Backdrop; }
  TBaseSceneNode* LineRoot() const { return m_LineRoot; }
  TBackdrop* NextBackdrop() const { return m_NextBackdrop; }
  TSceneNode* Roll() const { return m_Roll; }
  // The mask's vertical scale (half the revealed height).
  float MaskScaleY() const;

  TSceneNode* m_Backdrop;
  TLTreeRoomVignette* m_Vignette;
  std::string m_Name;
  std::unique_ptr<TAlphaAnim> m_FadeIn;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  TBaseSceneNode* m_ColorEmitter;
  TStencilSceneNode* m_Stencil;
  std::unique_ptr<TDelayAnim> m_UnfurlDelay;
  std::unique_ptr<TDelayAnim> m_RollUpDelay;
  TBaseSceneNode* m_LineRoot;
  std::unique_ptr<TAlphaAnim> m_LinesFadeIn;
  std::unique_ptr<TAlphaAnim> m_LinesFadeOut;
  TSceneNode* m_Roll;  // added to the level's layer by the level
  TBackdrop* m_NextBackdrop;

 protected:
  TLTreeRoomSaveState& Record() const;
  // An outline under the line root or a hidden picture under the cloth, at a screen
  // position.
  TSceneNode* Line(const std::string& visual, const std::string& file, float x, float y);
  TSceneNode* Picture(const std::string& visual, const std::string& file, float x, float y, bool centred);
  // Two poof emitters under the animal picture, attached unstarted.
  TBaseSceneNode* SketchEmitter(TSceneNode* animal, const std::string& prefix);
  // One placed-piece row: the step completes, the outline goes, the picture shows and
  // the piece on the board (or the animal holder) is hidden.
  void ShowPlaced(const std::string& task, const std::string& step, TSceneNode* line, TSceneNode* picture,
                  TSceneNode* boardPiece, TBaseSceneNode* animal);
  // The common season test: the Done flag short-circuits; a pass plays the sound when
  // the season was not yet done and completes the step; a failure resets the tree.
  bool SeasonTest(bool conditions, bool& done, const std::string& sound, const std::string& task,
                  const std::string& step);
  void SetSeasonName(const std::string& season);
  float Temperature() const;

 private:
  // The frame steps at t (0 rising to 1) of the unfurl and the roll-up.
  void UnfurlStep(float t);
  void RollUpStep(float t);
  void PlaceRoll(float t, float baseScale, float scaleSign);
};

class TSpringBackdrop : public TBackdrop {
 public:
  explicit TSpringBackdrop(TLTreeRoomVignette* level);
  void Unfurl() override;
  bool IsCompleted() override;
  void CheckLines() override;
  TSceneNode* Rabbit() const { return m_Rabbit; }

  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_RabbitLine;
  TSceneNode* m_FlowerLine;
  TSceneNode* m_Rabbit;
  TSceneNode* m_Flower;
  TBaseSceneNode* m_SketchEmitter;
};

class TSummerBackdrop : public TBackdrop {
 public:
  explicit TSummerBackdrop(TLTreeRoomVignette* level);
  void Unfurl() override;
  bool IsCompleted() override;
  void CheckLines() override;

  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_SunflowerLine;
  TSceneNode* m_LadybugLine;
  TSceneNode* m_Sunflower;
  TSceneNode* m_Ladybug;
};

class TWinterBackdrop : public TBackdrop {
 public:
  explicit TWinterBackdrop(TLTreeRoomVignette* level);
  void Unfurl() override;
  bool IsCompleted() override;
  void CheckLines() override;

  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_TreeLine;
  TSceneNode* m_SnowmanLine;
  TSceneNode* m_Tree;
  TSceneNode* m_Snowman;
};

class TAutumnBackdrop : public TBackdrop {
 public:
  explicit TAutumnBackdrop(TLTreeRoomVignette* level);
  void Unfurl() override;
  bool IsCompleted() override;
  void CheckLines() override;
  TSceneNode* Squirrel() const { return m_Squirrel; }

  TSceneNode* m_SquirrelLine;
  TSceneNode* m_PumpkinLine;
  TSceneNode* m_Squirrel;
  TSceneNode* m_Pumpkin;
  TLTreeRoomVignette* m_Vignette;
  TBaseSceneNode* m_SketchEmitter;
};
