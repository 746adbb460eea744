#pragma once
// A season symbol on a book's spine. At first the empty hole shows; once released, the
// glowing symbol fades in, flies to a point of the room and floats along a closed curve
// with its floating sound until the player catches it with the hoop net.
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TBezierPathAnim;
class TLinePathTimeAnim;
class TLTreeRoomVignette;

class TDecal : public TBaseSceneNode {
 public:
  // season: "Spring", "Summer", "Fall" or "Winter"; spine and symbol: picture names of
  // the room's art folder; position: the spine's place on the shelf.
  TDecal(TLTreeRoomVignette* level, const std::string& season, const std::string& spineImage,
         const std::string& symbolImage, const TVec3& position);
  ~TDecal() override;

  // Releases the decal once: true the first time, false afterwards.
  bool Activate();
  void OnHoleClick();
  void OnDecalClick();
  void OnFadeInStart();
  void OnFadeInDone();
  void OnHoleFadeOut();
  void OnTravelToPathDone();
  void ReleaseAnimations();

  bool DecalMoving() const { return m_DecalMoving; }

  TLTreeRoomVignette* m_Vignette;
  std::string m_Season;
  TSceneNode* m_Hole;
  std::unique_ptr<TAlphaAnim> m_HoleFadeOut;
  TSceneNode* m_Decal;
  TSceneNode* m_DecalGlow;
  std::unique_ptr<TAlphaAnim> m_DecalFadeIn;
  bool m_DecalMoving = false;
  std::unique_ptr<TBezierPathAnim> m_DecalPath;
  std::unique_ptr<TLinePathTimeAnim> m_DecalTravelToPath;
};
