/*
 * Drives the banner's two nodes through fade in, hold and fade out. Show sets the text, sizes the
 * bar to it and starts the first phase; Update moves the alpha and starts the next phase when the
 * timer is done. Alpha and visibility are set on root, so bar and text change together. The timer
 * exists in every stage but TDone, which Update relies on when it dereferences it.
 */
#include "services/top_bar.h"

#include <algorithm>

#include "platform/localisation.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"

namespace {

constexpr float kBlackSize = 8;  // the black image is 8 pixels a side
constexpr float kWrapWidth = 900;
constexpr float kTextTop = 20;
constexpr float kBarMargin = 20;  // above and below the text

}  // namespace

TTopBar::TTopBar(TBaseSceneNode* layer) : m_Layer(layer), font(getFont("TopBar")), root(new TBaseSceneNode()) {
  bar = new TSceneNode("TopBar", "data\\Art\\black.jpg", true, true);
  bar->SetName("TopBar");
  bar->Transform()->m_Position.SetVec(0, 0, 0);
  // 1024 / 8 stretches the image 128 times, to the full screen width.
  bar->Transform()->m_Scale.m_X = 1024 / kBlackSize;
  bar->Transform()->m_Alpha = 0.75f;
  root->AddChild(bar, true);
  text = new TTextSceneNode(u"", font, kWrapWidth, TCenterJustify, TVeritcleTopJustify, 1, true, false);
  text->Transform()->m_Position.SetVec(512, kTextTop, 0);
  root->AddChild(text, true);
  root->Transform()->SetVisible(false);
  if (layer != nullptr) layer->AddChild(root, true);
  root->LoadImageIntoVRAM();
}

TTopBar::~TTopBar() {
  // Taken out of its parent before the delete, so the layer keeps no pointer to a freed node.
  if (TBaseSceneNode* parent = root->GetParent()) parent->RemoveChild(root, true);
  delete root;
}

void TTopBar::StartTimer(float seconds) { timer = std::make_unique<TTimer>(seconds); }

void TTopBar::Show(const std::string& label) {
  const std::u16string shown = GetLabel(label);
  // Texts are compared, not labels, so two labels with the same wording count as one tip.
  if (shown == text->m_Text && stage != TDone) {
    if (stage == TWait) {
      StartTimer(kHoldSeconds);
      return;
    }
    if (stage == TFadeIn) return;
    // Fading out: the same text fades in again from nothing.
  }
  text->SetText(shown, true, kWrapWidth);
  text->Transform()->m_Position.SetVec(512, kTextTop, 0);
  // Text 40 high gives (40 + 40) / 8 = 10, a bar 80 pixels high.
  bar->Transform()->m_Scale.m_Y = (text->GetTextBlockHeight() + 2 * kBarMargin) / kBlackSize;
  root->Transform()->SetVisible(true);
  root->Transform()->m_Alpha = 0;
  StartTimer(kFadeSeconds);
  stage = TFadeIn;
}

void TTopBar::Update() {
  float& alpha = root->Transform()->m_Alpha;
  switch (stage) {
    case TFadeIn:
      if (timer->IsFinished()) {
        alpha = 1;
        StartTimer(kHoldSeconds);
        stage = TWait;
      } else {
        timer->Update();
        alpha = std::min(1.0f, timer->getProgress());
      }
      break;
    case TWait:
      if (timer->IsFinished()) {
        StartTimer(kFadeSeconds);
        stage = TFadeOut;
      } else {
        timer->Update();
      }
      break;
    case TFadeOut:
      if (timer->IsFinished()) {
        timer.reset();
        root->Transform()->SetVisible(false);
        stage = TDone;
      } else {
        timer->Update();
        alpha = std::max(0.0f, 1.0f - timer->getProgress());
      }
      break;
    case TDone:
      break;
  }
}
