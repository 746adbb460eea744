/*
 * Draws the kite string by posing one stretched picture anew on each update. The level creates the
 * rope and hands it to a layer; from then on the rope's OnUpdate reads the kite item's place,
 * turns the picture towards it and scales its height to the distance.
 */
#include "levels/library_entrance_level.h"

#include <cmath>

#include "platform/logger.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "script/api/path_api.h"

namespace {
const char* const kKite = "AMB_KiteFlying";
// Just beyond the right edge of the design screen.
constexpr float kAnchorX = 1028.0f;
constexpr float kAnchorY = 346.0f;
}  // namespace

TLibraryEntranceRope::TLibraryEntranceRope()
    : TSceneNode("rope", "DATA\\ART\\Chapter2\\Library_nav_scene\\AMB_KiteStringNPScale.png", true, true) {
  SetName("rope");
  // Turning and scaling work about the anchor, so the bottom middle stays on the fixed point.
  Transform()->Anchor() = TVec3(static_cast<float>(GetCurrentVisualWidth()) / 2.0f,
                                static_cast<float>(GetCurrentVisualHeight()), 0);
  m_Smoothed = true;
  Transform()->m_Alpha = 0.8f;
}

void TLibraryEntranceRope::OnUpdate(float frameTime) {
  TSceneNode::OnUpdate(frameTime);
  if (!IsItemActive(kKite)) return;
  // The item's place is a fraction of the design screen, which is what the scene draws
  // in whatever the display's size.
  const TVec3 kite(GetItemCurrentX(kKite) * 1024.0f, GetItemCurrentY(kKite) * 768.0f, 0);
  // A kite at (0.5, 0.25) is at (512, 192), so d is (-516, -154), about 538 long; a picture 400
  // high gets scale 1.35.
  const TVec3 d(kite.m_X - kAnchorX, kite.m_Y - kAnchorY, 0);
  Transform()->Position() = TVec3(kAnchorX, kAnchorY, 0);
  Transform()->Align(d);
  const int32_t height = GetCurrentVisualHeight();
  // Guards the division below; the flag limits the error to one line per rope.
  if (height <= 0) {
    if (!m_LoggedNoHeight) LogError("Library entrance: the kite string's picture has no height; the string is not drawn");
    m_LoggedNoHeight = true;
    Transform()->Scale().m_Y = 0.0f;
    return;
  }
  Transform()->Scale().m_Y = std::sqrt(d.m_X * d.m_X + d.m_Y * d.m_Y) / static_cast<float>(height);
}

TLibraryEntranceLevel::TLibraryEntranceLevel() : TBaseLevelSceneGraph("DOORS", ELibraryEntrance) { CreateObjects(); }

void TLibraryEntranceLevel::CreateObjects() {
  m_rope = new TLibraryEntranceRope();
  AddNode(0, m_rope, 1);
}
