// A picture in an extras gallery that grows to full size while the mouse is over it and
// reports a press to its page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"

class TScaleAnim;
class TSceneNode;

class TMenuThumbnail : public TBaseSceneNode {
 public:
  TMenuThumbnail(int32_t id, const std::string& picture);
  ~TMenuThumbnail() override;

  virtual void OnThumbnailPressed() = 0;
  void OnThumbnailMouseOver();
  void OnThumbnailMouseOut();
  int32_t ID() const { return m_ID; }

  int32_t m_ID = 0;
  TSceneNode* m_Thumbnail = nullptr;
  std::unique_ptr<TScaleAnim> m_ScaleUpAnim;
  std::unique_ptr<TScaleAnim> m_ScaleDownAnim;
};
