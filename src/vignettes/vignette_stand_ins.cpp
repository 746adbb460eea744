/*
 * Builds the placeholder close-up's picture, its click-to-close callback, its gauge binding and,
 * for the custom-collision frame, the area that counts as inside. The frame base is constructed
 * first, then the record part, and only then does AddPicture run, because it hangs the picture
 * under the frame's root.
 */
#include "vignettes/vignette_stand_ins.h"

#include "core/game_engine.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/vignette_manager.h"

namespace {
constexpr float kLeft = 312.0f, kTop = 165.0f, kWidth = 400.0f, kHeight = 300.0f;
constexpr float kMargin = 50.0f;

TBaseSceneNode* PictureArea() {
  auto* area = new TBaseSceneNode();
  area->SetName("StandInArea");
  area->AddBoundingVolume(new TBoundingBox(TVec3(kLeft - kMargin, kTop - kMargin, 0),
                                           TVec3(kLeft + kWidth + kMargin, kTop + kHeight + kMargin, 0), ""),
                          0);
  return area;
}
}  // namespace

std::string TStandInPart::PicturePath(const std::string& name) { return "data\\Art\\Vignettes\\StandIns\\" + name + ".png"; }

void TStandInPart::AddPicture(TVignette& vignette) {
  m_Picture = new TSceneNode("StandIn", PicturePath(vignette.Name()), true, true);
  m_Picture->SetName("StandIn");
  m_Picture->Transform()->m_Position.SetVec(kLeft, kTop, 0.0f);
  m_Picture->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(kWidth, kHeight, 0), ""), 0);
  m_Picture->m_IsExecutingMouseEvents = true;
  // The callback keeps the kind by value and looks the manager up at click time, so it holds no
  // pointer to this close-up.
  const int32_t kind = vignette.m_VignetteType;
  m_Picture->SetOnMouseLeftButtonReleaseCallBackFunction([kind] {
    TGameEngine* engine = PublishedGameEngine();
    if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(kind, false);
  });
  vignette.m_VignetteRoot->AddChild(m_Picture, true);
}

void TStandInPart::BindGauge(TVignette& vignette) {
  // Without a record the gauge is neither bound nor switched on.
  if (m_Record == nullptr) return;
  vignette.EnableSkip(m_Record);
  vignette.SetSkipActive(true);
}

TStandInFrame<TVignetteFrame::CustomCollision>::TStandInFrame(int32_t kind)
    : TCustomCollisionVignette(PictureArea(), kind) {
  m_VignetteRoot->AddChild(m_VignetteCollisionArea, true);
}
