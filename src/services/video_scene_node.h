#pragma once
// A scene node that owns one video and shows its current picture like an image node:
// placed, scaled, tinted and faded by its transform, with children and emitters.
#include <memory>
#include <string>

#include "scene/nodes/base_scene_node.h"
#include "services/video.h"

class TVideoSceneNode : public TBaseSceneNode {
 public:
  // A node without a parent; its video has no alpha. The caller positions it and adds it.
  TVideoSceneNode(const std::string& fileName, const std::string& audioFileName);
  // Frees the video (which stops it) before the node itself goes.
  ~TVideoSceneNode() override;

  void Play() { m_Video->Play(); }
  void Stop() { m_Video->Stop(); }
  TVideo* Video() const { return m_Video.get(); }

  // A hidden node's video does not advance.
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  // Nothing at all (children neither) while hidden or while the video does not play.
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes, bool smoothed,
              bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;

 private:
  std::unique_ptr<TVideo> m_Video;
};
