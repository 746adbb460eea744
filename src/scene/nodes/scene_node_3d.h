#pragma once
// An image node that draws a 3-D model (MilkShape 3D text format) textured with the
// current frame of its current visual, lit by any of the renderer's lights 0..7. Its
// rotation comes from the transform's rotation matrix, so it can turn about any axis.
//
// The model is drawn only under a camera node (which hands down its camera); elsewhere
// the node draws nothing and neither do its children.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class clsModel;

class TSceneNode3D : public TSceneNode {
 public:
  // The texture comes from an image file, uploaded with the node's other visuals by
  // LoadImageIntoVRAM.
  TSceneNode3D(const std::string& modelFileName, const std::string& visualName, const std::string& textureFileName);
  // A one-frame visual over the sprite, which stays the caller's.
  TSceneNode3D(const std::string& modelFileName, const std::string& visualName, TSprite* texture);
  ~TSceneNode3D() override;

  // A 3-D node with the visuals, a copy of the model and the light switches.
  std::unique_ptr<TBaseSceneNode> Clone() const override;
  // A 3-D hit box around the whole model (an empty name).
  void AddFrameBoundingFrame(int32_t hierarchyIndex, bool allVisuals) override;
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;
  using TSceneNode::AddParticleEmitter;
  // The emitter (or every emitter of the group) works in the 3-D space, y up.
  TParticleEmitterGroup* AddParticleEmitter(TParticleEmitter* emitter, bool renderAbove, bool inheritAlpha,
                                            bool start) override;
  void AddParticleEmitterGroup(TParticleEmitterGroup* group, bool start) override;

  std::unique_ptr<clsModel> m_Model;  // empty when the file was missing or refused
  std::array<bool, 8> m_EnableLight{};  // which of the renderer's lights shine on the model

 protected:
  TSceneNode3D(const TSceneNode3D& source);

 private:
  // Stores the visual under the name (and makes it current) when both are given; loads
  // the model through the data archive.
  void Init(const std::string& modelFileName, const std::string& visualName, TVisual* visual);
  void RenderModel(TSprite* texture, float alpha, float lightness);
};
