#pragma once
// An image node shown through a wobbling grid of texture coordinates: the quad is cut into
// a regular grid of cells, and every frame the texture coordinate of each grid column
// (u) and row (v) swings on a sine and a cosine wave of the game clock, so the picture
// ripples (flags, flames, water). An anchored edge keeps still and the swing grows
// towards the other one.
//
// Clone is the image node's: the copy is a plain image node without the grid.
#include <cstdint>
#include <string>
#include <vector>

#include "scene/nodes/scene_node.h"

enum THorizontalAnchor : int32_t { ELeft = 0, ERight = 1, ENone = 2 };
enum TVerticalAnchor : int32_t { ETop = 0, EBottom = 1, EVNone = 2 };

struct GridPoint {
  float x = 0;
  float y = 0;
};

class TWarbleSceneNode : public TSceneNode {
 public:
  // An image node from the file (not smoothed, upload deferred).
  TWarbleSceneNode(const std::string& visualName, const std::string& fileName, int32_t numXGridPoints,
                   int32_t numYGridPoints, float xAmplitude, float yAmplitude);
  // An image node over the sprite (not smoothed).
  TWarbleSceneNode(const std::string& visualName, TSprite* sprite, int32_t numXGridPoints, int32_t numYGridPoints,
                   float xAmplitude, float yAmplitude);
  ~TWarbleSceneNode() override;

  // The image node's update (the frame animation runs), then the grid from the game clock.
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;
  void Render(int32_t width, int32_t height, float alpha, float lightness, bool renderBoundingVolumes,
              bool smoothed, bool stencilPass, TMatrix* extraMatrix, bool toStencil, TCamera* camera) override;

  // The grid size (at least 2 x 2), the amplitudes; frequencies 3, wavelengths 36, no
  // anchored edge.
  void Init(int32_t numXGridPoints, int32_t numYGridPoints, float xAmplitude, float yAmplitude);
  // Sets the counts and sizes the grid, every point at zero.
  void InitGridPoints(int32_t numXGridPoints, int32_t numYGridPoints);
  // The grid from the clock t in milliseconds.
  void ComputeGridPoints(float t);
  const GridPoint& Point(int32_t i, int32_t j) const { return m_GridPoints[static_cast<size_t>(i)][static_cast<size_t>(j)]; }

  int32_t m_NumXGridPoints = 0;
  int32_t m_NumYGridPoints = 0;
  float m_XAmplitude = 0;
  float m_YAmplitude = 0;
  float m_XFrequency = 3.0f;
  float m_YFrequency = 3.0f;
  float m_XWaveLength = 36.0f;
  float m_YWaveLength = 36.0f;
  THorizontalAnchor m_HorizontalAnchor = ENone;
  TVerticalAnchor m_VerticalAnchor = EVNone;
  // m_NumXGridPoints columns of m_NumYGridPoints points.
  std::vector<std::vector<GridPoint>> m_GridPoints;
};
