#pragma once
// Pieces the full-screen menu screens share: the black cover that swallows clicks below a
// screen, placed pictures and labels, the rollover buttons of the in-game boards, the
// screens' two fades, and the level animations that pause while a screen is up.
#include <functional>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"

class TAlphaAnim;
class TSceneNode;

// An image node of that name from the file, at (x, y), appended to the parent.
TSceneNode* MenuImage(TBaseSceneNode* parent, const std::string& name, const std::string& file, float x, float y);
// "Black" from "data\Art\black.jpg" stretched over the 1024 x 768 design screen, opaque,
// with the box "bg" from (0, 0) to (8, 8) in image units and mouse events on, so that no
// click reaches what lies below the screen.
TSceneNode* MenuBlackCover(TBaseSceneNode* parent);
// A label in the font at scale 1, top-aligned, not cached; wrap < 0 lays it out on one line.
TTextSceneNode* MenuLabel(TBaseSceneNode* parent, const std::string& key, const char* font, float wrap,
                          TTextSceneNodeJustification justification, float x, float y);

// The two fades of a screen node: 0 to 1 and back at 2 per second.
void MakeScreenFades(TBaseSceneNode* screen, std::unique_ptr<TAlphaAnim>& fadeIn, std::unique_ptr<TAlphaAnim>& fadeOut);
// Stops both without their listeners and frees them: a fade must not report to a screen
// that is being freed.
void DropScreenFades(std::unique_ptr<TAlphaAnim>& fadeIn, std::unique_ptr<TAlphaAnim>& fadeOut);

// Visible with alpha exactly 1: fully faded in.
bool ScreenActiveVisible(const TBaseSceneNode* screen);
bool ScreenVisible(const TBaseSceneNode* screen);

// The current level's animations paused or running again; nothing without an engine, a
// level manager or a current level.
void PauseLevelAnimations();
void UnpauseLevelAnimations();

// A button of two pictures from one file: the normal picture (usually invisible at alpha
// 0, only there to be hit) and the rollover, shown while the mouse is over the button.
// The hit volume is the normal picture's box, or its opaque pixels; a left-button release
// on the button calls CallBack.
class TRolloverButton : public TBaseSceneNode {
 public:
  enum THit { BoxHit, PixelHit };
  TRolloverButton(float x, float y, const std::string& normalName, const std::string& overName, const std::string& file,
                  float overAlpha, THit hit);

  virtual void CallBack() {}
  void OnOver();
  void OnOut();

  TSceneNode* m_Normal = nullptr;
  TSceneNode* m_Over = nullptr;
};

// The Back button of the boards: the back highlight at (22, 317) with its label.
class TBoardCloseButton : public TRolloverButton {
 public:
  TBoardCloseButton(TBaseSceneNode* background, const std::string& label);

  TTextSceneNode* m_BackText = nullptr;
};
