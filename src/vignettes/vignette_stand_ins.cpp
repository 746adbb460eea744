#include "vignettes/vignette_stand_ins.h"

#include "core/game_engine.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/vignette_manager.h"

TVignetteStandIn::TVignetteStandIn(int32_t kind, TVignetteBaseSaveState* record) : TVignette(kind), m_Record(record) {
  m_Picture = new TSceneNode("StandIn", PicturePath(m_Name), true, true);
  m_Picture->SetName("StandIn");
  m_Picture->Transform()->m_Position.SetVec(312.0f, 165.0f, 0.0f);
  m_Picture->AddBoundingVolume(new TBoundingBox(TVec3(0, 0, 0), TVec3(400, 300, 0), ""), 0);
  m_Picture->m_IsExecutingMouseEvents = true;
  m_Picture->SetOnMouseLeftButtonReleaseCallBackFunction([this] {
    TGameEngine* engine = PublishedGameEngine();
    if (engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->CloseVignette(m_VignetteType, false);
  });
  m_VignetteRoot->AddChild(m_Picture, true);
}

std::string TVignetteStandIn::PicturePath(const std::string& name) { return "data\\Art\\Vignettes\\StandIns\\" + name + ".png"; }

void TVignetteStandIn::OnVignetteOpened() {
  if (m_Record == nullptr) return;
  EnableSkip(m_Record);
  SetSkipActive(true);
}

bool TVignetteStandIn::GetStopWorld() const { return VignetteFactoryRow(m_VignetteType).frame != TVignetteFrame::Persistent; }
