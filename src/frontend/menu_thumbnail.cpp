/*
 * Shows a gallery picture at 70% of its size and scales it up or down as the mouse comes and goes.
 * The picture node receives the mouse events and passes them to the handlers here, which stop one
 * animation before starting the other, as both write the same scale.
 */
#include "frontend/menu_thumbnail.h"

#include "frontend/menu_screen.h"
#include "platform/vectors.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace {

// At rest a thumbnail shows at 70% of its picture's size.
constexpr float kSmall = 0.7f;

}  // namespace

TMenuThumbnail::TMenuThumbnail(int32_t id, const std::string& picture) : m_ID(id) {
  m_Thumbnail = MenuImage(this, "Thumbnail" + std::to_string(id), picture, 0, 0);
  m_Thumbnail->Transform()->m_Scale.SetVec(kSmall, kSmall, 1.0f);
  m_Thumbnail->SetAnchorToImageCenter();
  auto* box = new TBoundingBox(TVec3(0, 0, 0),
                               TVec3(static_cast<float>(m_Thumbnail->GetCurrentVisualWidth()),
                                     static_cast<float>(m_Thumbnail->GetCurrentVisualHeight()), 0),
                               "");
  // The picture owns the box only once it has accepted it; a refused one is still ours to free.
  if (!m_Thumbnail->AddBoundingVolume(box, 0)) delete box;
  m_Thumbnail->m_IsExecutingMouseEvents = true;
  m_Thumbnail->SetOnMouseLeftButtonPressCallBackFunction(TNoParamCallBack([this] { OnThumbnailPressed(); }));
  m_Thumbnail->SetOnMouseOverCallBackFunction(TNoParamCallBack([this] { OnThumbnailMouseOver(); }));
  m_Thumbnail->SetOnMouseOutCallBackFunction(TNoParamCallBack([this] { OnThumbnailMouseOut(); }));
  // Both animations cover 0.7 to 1 at 4 per second, so a full change takes 0.3 / 4 = 0.075 s.
  m_ScaleUpAnim = std::make_unique<TScaleAnim>(m_Thumbnail, TVec3(kSmall, kSmall, 1), TVec3(1, 1, 1), TVec3(4, 4, 1), true);
  m_ScaleDownAnim =
      std::make_unique<TScaleAnim>(m_Thumbnail, TVec3(kSmall, kSmall, 1), TVec3(1, 1, 1), TVec3(4, 4, 1), false);
}

TMenuThumbnail::~TMenuThumbnail() {
  m_ScaleUpAnim->StopAnimation();
  m_ScaleDownAnim->StopAnimation();
}

void TMenuThumbnail::OnThumbnailMouseOver() {
  // Raised so that the enlarged picture covers its neighbours.
  MoveToTopLayer();
  m_ScaleDownAnim->StopAnimation();
  m_ScaleUpAnim->StartAnimation();
}

void TMenuThumbnail::OnThumbnailMouseOut() {
  m_ScaleUpAnim->StopAnimation();
  m_ScaleDownAnim->StartAnimation();
}
