/*
 * Applies one rotation step to the node's matrix per Run while a target is set, sized by the
 * milliseconds passed, and counts time down only with the timer. Starting refills the time left,
 * and a copy takes over the target as well as the settings.
 */
#include "scene/animation/rotation_3d_anim.h"

#include "platform/matrices.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

TRotation3DAnim::TRotation3DAnim(TBaseSceneNode* node, const TVec3& axis, float degreesPerSec, bool useTimer,
                                 float duration)
    : TBaseAnimation(ERotation3DAnim),
      m_RotationAxis(axis),
      m_DegreesPerSec(degreesPerSec),
      m_UseTimer(useTimer),
      m_Duration(duration),
      m_TimeLeft(duration) {
  SetSceneNode(node);
}

TRotation3DAnim::TRotation3DAnim(const TRotation3DAnim& source)
    : TBaseAnimation(source),
      m_RotationAxis(source.m_RotationAxis),
      m_DegreesPerSec(source.m_DegreesPerSec),
      m_UseTimer(source.m_UseTimer),
      m_Duration(source.m_Duration),
      m_TimeLeft(source.m_TimeLeft) {
  SetSceneNode(source.m_sceneNode);
}

std::unique_ptr<TBaseAnimation> TRotation3DAnim::Clone() const {
  return std::unique_ptr<TBaseAnimation>(new TRotation3DAnim(*this));
}

void TRotation3DAnim::OnStartAnimation() {
  if (m_UseTimer) m_TimeLeft = m_Duration;
}

bool TRotation3DAnim::Run(float dt) {
  if (TBaseSceneNode* node = GetSceneNode()) {
    node->Transform()->RotationMatrix().RotateAroundVectorRelative(m_RotationAxis, dt / 1000.0f * m_DegreesPerSec);
  }
  if (!m_UseTimer) return false;
  // The step above is applied whole before the time is counted, so the last one is not shortened
  // to fit the duration.
  m_TimeLeft -= dt;
  return m_TimeLeft <= 0;
}
