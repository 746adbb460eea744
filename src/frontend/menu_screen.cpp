/*
 * Supplies the parts that menu screens are put together from: images, labels, a black cover, a
 * pair of fades, visibility tests and hover buttons. The node helpers attach what they build to
 * the given parent and return a plain pointer for further set-up. The fades belong to the screen
 * instead, which makes them with MakeScreenFades and gives them up with DropScreenFades.
 */
#include "frontend/menu_screen.h"

#include <algorithm>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/level_base.h"
#include "core/level_manager.h"
#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/vectors.h"
#include "scene/animation/appearance_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kFadePerSecond = 2.0f;
// One step of an 8-bit channel, about 0.0039.
constexpr float kPixelThreshold = 1.0f / 255.0f;
constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

// Returns null when the engine, its level manager or the current level is missing, so pausing and
// unpausing do nothing outside a level.
TBaseLevelSceneGraph* CurrentLevel() {
  TGameEngine* engine = PublishedGameEngine();
  TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
  return levels != nullptr ? levels->GetCurrentLevel() : nullptr;
}

}  // namespace

TSceneNode* MenuImage(TBaseSceneNode* parent, const std::string& name, const std::string& file, float x, float y) {
  auto* node = new TSceneNode(name, file, true, true);
  node->SetName(name);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

TSceneNode* MenuBlackCover(TBaseSceneNode* parent) {
  TSceneNode* black = MenuImage(parent, "Black", "data\\Art\\black.jpg", 0, 0);
  // The lower limit of 1 keeps the scale below from dividing by zero when the picture reports no
  // size.
  const auto w = static_cast<float>(std::max(1, black->GetCurrentVisualWidth()));
  const auto h = static_cast<float>(std::max(1, black->GetCurrentVisualHeight()));
  // Stretches the picture to the 1024 by 768 design size: an 8 by 8 picture gets the scale 128 by
  // 96.
  black->Transform()->m_Scale.SetVec(kDesignWidth / w, kDesignHeight / h, 1.0f);
  black->Transform()->m_Alpha = 1.0f;
  // The box is a fixed 8 by 8 and does not follow w and h, so look at it again if the picture
  // changes size.
  auto* box = new TBoundingBox(TVec3(0, 0, 0), TVec3(8, 8, 0), "bg");
  // A false result means the node did not take the box, which then has to be freed here.
  if (!black->AddBoundingVolume(box, 0)) delete box;
  black->m_IsExecutingMouseEvents = true;
  return black;
}

TTextSceneNode* MenuLabel(TBaseSceneNode* parent, const std::string& key, const char* font, float wrap,
                          TTextSceneNodeJustification justification, float x, float y) {
  auto* node = new TTextSceneNode(GetLabel(key), getFont(font), wrap, justification, TVeritcleTopJustify, 1.0f, true,
                                  false);
  // The node is named by the label key, not by the translated text, so its name is the same in
  // every language.
  node->SetName(key);
  node->SetUseRenderToTexture(false, false);
  node->Transform()->m_Position.SetVec(x, y, 0);
  parent->AddChild(node, true);
  return node;
}

void MakeScreenFades(TBaseSceneNode* screen, std::unique_ptr<TAlphaAnim>& fadeIn,
                     std::unique_ptr<TAlphaAnim>& fadeOut) {
  // Both fades get the same 0 to 1 range; only the last argument sets their direction.
  fadeIn = std::make_unique<TAlphaAnim>(screen, 0.0f, 1.0f, kFadePerSecond, true);
  fadeOut = std::make_unique<TAlphaAnim>(screen, 0.0f, 1.0f, kFadePerSecond, false);
}

void DropScreenFades(std::unique_ptr<TAlphaAnim>& fadeIn, std::unique_ptr<TAlphaAnim>& fadeOut) {
  // The listeners go before the animation does, since they call into a screen that may be in its
  // destructor. Fades that are already null are skipped, so a second call does no harm.
  for (std::unique_ptr<TAlphaAnim>* fade : {&fadeIn, &fadeOut}) {
    if (*fade == nullptr) continue;
    (*fade)->ClearOnStopAnimationListeners(true);
    fade->reset();
  }
}

bool ScreenActiveVisible(const TBaseSceneNode* screen) {
  // The comparison is exact: a screen at alpha 0.99 in the middle of a fade does not count as
  // active.
  return screen != nullptr && screen->Transform()->Visible() && screen->Transform()->Alpha() == 1.0f;
}

bool ScreenVisible(const TBaseSceneNode* screen) { return screen != nullptr && screen->Transform()->Visible(); }

void PauseLevelAnimations() {
  if (TBaseLevelSceneGraph* level = CurrentLevel()) level->OnPauseAllAnimations();
}

void UnpauseLevelAnimations() {
  if (TBaseLevelSceneGraph* level = CurrentLevel()) level->OnUnpauseAllAnimations();
}

TRolloverButton::TRolloverButton(float x, float y, const std::string& normalName, const std::string& overName,
                                 const std::string& file, float overAlpha, THit hit) {
  Transform()->m_Position.SetVec(x, y, 0);
  m_Normal = MenuImage(this, normalName, file, 0, 0);
  // At alpha 0 the normal picture draws nothing; it is there to give the hit test its pixels or
  // its size. Both pictures come from the same file, so the button shows its art only under the
  // mouse.
  m_Normal->Transform()->m_Alpha = 0.0f;
  m_Over = MenuImage(this, overName, file, 0, 0);
  m_Over->Transform()->m_Alpha = overAlpha;
  m_Over->Transform()->SetVisible(false);
  if (hit == PixelHit) {
    auto* volume = new TPixelPerfectCollision(m_Normal, kPixelThreshold, "");
    if (!AddBoundingVolume(volume, 0)) delete volume;
  } else {
    // The box is measured once, here: a picture of 200 by 50 gives corners (0, 0) and (200, 50).
    auto* box = new TBoundingBox(TVec3(0, 0, 0),
                                 TVec3(static_cast<float>(m_Normal->GetCurrentVisualWidth()),
                                       static_cast<float>(m_Normal->GetCurrentVisualHeight()), 0),
                                 "");
    if (!AddBoundingVolume(box, 0)) delete box;
  }
  m_IsExecutingMouseEvents = true;
  SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnOver(); }));
  SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnOut(); }));
  SetOnMouseLeftButtonReleaseCallBackFunction(TNoParamCallBack([this] { CallBack(); }));
}

// OnOver and OnOut switch both pictures together, so after either call exactly one of them is
// visible.
void TRolloverButton::OnOver() {
  m_Normal->Transform()->SetVisible(false);
  m_Over->Transform()->SetVisible(true);
}

void TRolloverButton::OnOut() {
  m_Normal->Transform()->SetVisible(true);
  m_Over->Transform()->SetVisible(false);
}

// The button adds itself to the board, so the caller must not add it again. The label is a child
// of the button and placed relative to it: 22 + 125 and 317 + 72 put it at (147, 389) on the
// board.
TBoardCloseButton::TBoardCloseButton(TBaseSceneNode* background, const std::string& label)
    : TRolloverButton(22, 317, "NormalClose", "OverClose", "DATA\\Art\\UI\\Back_HL.png", 1.0f, PixelHit) {
  background->AddChild(this, true);
  m_BackText = MenuLabel(this, label, "UI_MenuHeading", -1.0f, TCenterJustify, 125, 72);
}
