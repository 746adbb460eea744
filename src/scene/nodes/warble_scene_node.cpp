/*
 * Draws an image that ripples inside a fixed outline, by moving texture coordinates over a regular
 * grid of points. Update recomputes the grid from the game clock, and Render draws one quad per
 * cell, with corners at the regular places and texture coordinates from the moved points. The grid
 * is stored by column, then by row, and InitGridPoints must have sized it before either step has
 * anything to work on.
 */
#include "scene/nodes/warble_scene_node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/batch_draw.h"
#include "platform/render/sprite.h"
#include "platform/utilities.h"
#include "scene/transform.h"

TWarbleSceneNode::TWarbleSceneNode(const std::string& visualName, const std::string& fileName, int32_t numXGridPoints,
                                   int32_t numYGridPoints, float xAmplitude, float yAmplitude)
    : TSceneNode(visualName, fileName, false, true) {
  Init(numXGridPoints, numYGridPoints, xAmplitude, yAmplitude);
}

TWarbleSceneNode::TWarbleSceneNode(const std::string& visualName, TSprite* sprite, int32_t numXGridPoints,
                                   int32_t numYGridPoints, float xAmplitude, float yAmplitude)
    : TSceneNode(visualName, sprite, false) {
  Init(numXGridPoints, numYGridPoints, xAmplitude, yAmplitude);
}

TWarbleSceneNode::~TWarbleSceneNode() = default;

void TWarbleSceneNode::Init(int32_t numXGridPoints, int32_t numYGridPoints, float xAmplitude, float yAmplitude) {
  InitGridPoints(numXGridPoints, numYGridPoints);
  m_XAmplitude = xAmplitude;
  m_YAmplitude = yAmplitude;
  // The phase moves on by the frequency in radians per 1000 clock units, so at 3 a full swing
  // takes about 2094 units.
  m_XFrequency = m_YFrequency = 3.0f;
  m_XWaveLength = m_YWaveLength = 36.0f;
  m_HorizontalAnchor = ENone;
  m_VerticalAnchor = EVNone;
}

// Negative counts give an empty grid. A resize discards the computed points, and the new ones hold
// defaults until the next Update.
void TWarbleSceneNode::InitGridPoints(int32_t numXGridPoints, int32_t numYGridPoints) {
  m_NumXGridPoints = numXGridPoints;
  m_NumYGridPoints = numYGridPoints;
  m_GridPoints.assign(static_cast<size_t>(std::max(numXGridPoints, 0)),
                      std::vector<GridPoint>(static_cast<size_t>(std::max(numYGridPoints, 0))));
}

void TWarbleSceneNode::ComputeGridPoints(float t) {
  const int32_t nx = m_NumXGridPoints;
  const int32_t ny = m_NumYGridPoints;
  const double lastColumn = nx - 1;
  const double lastRow = ny - 1;
  // The wavelength is turned into a phase step as if it were radians into degrees; the
  // step between neighbouring columns or rows is that many radians.
  const double xStep = m_XWaveLength * 180.0 / std::numbers::pi;
  // At the initial 36 the step is about 2062.65 radians. Sine and cosine ignore the 328 whole
  // turns in it, which leaves about 1.76 radians between neighbours, so a larger value does not
  // simply mean a longer wave.
  const double yStep = m_YWaveLength * 180.0 / std::numbers::pi;
  // Keeps the coordinates within the image: an edge point pushed outwards stays on the edge.
  auto clamp01 = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  for (int32_t i = 0; i < nx && i < static_cast<int32_t>(m_GridPoints.size()); ++i) {
    double h = 1.0;
    // An anchored side stays still and the swing grows away from it: with five columns, ELeft
    // gives factors 0, 0.25, 0.5, 0.75, 1. ERight gives -1 to 0, so its swing is also reversed.
    // The vertical anchors work the same way on rows.
    if (m_HorizontalAnchor == ELeft) h = i / lastColumn;
    if (m_HorizontalAnchor == ERight) h = (i - lastColumn) / lastColumn;
    // The amplitude is shared out over the number of columns. With 5 columns and an amplitude of
    // 0.1 the swing is at most 0.02, so the middle column moves between 0.48 and 0.52. The value
    // depends on the column alone, so it is computed once for all its rows.
    const double u =
        std::sin(t * m_XFrequency / 1000.0 + i * xStep) * (m_XAmplitude / static_cast<double>(nx)) * h + i / lastColumn;
    std::vector<GridPoint>& column = m_GridPoints[static_cast<size_t>(i)];
    for (int32_t j = 0; j < ny && j < static_cast<int32_t>(column.size()); ++j) {
      double g = 1.0;
      if (m_VerticalAnchor == ETop) g = j / lastRow;
      if (m_VerticalAnchor == EBottom) g = (j - lastRow) / lastRow;
      const double v =
          std::cos(t * m_YFrequency / 1000.0 + j * yStep) * (m_YAmplitude / static_cast<double>(ny)) * g + j / lastRow;
      column[static_cast<size_t>(j)] = GridPoint{clamp01(u), clamp01(v)};
    }
  }
}

void TWarbleSceneNode::Update(TMatrixStack& stack, TCamera* camera, float frameTime) {
  TSceneNode::Update(stack, camera, frameTime);
  // Uses the absolute clock and not frameTime, so missed updates cause no drift, and nodes with
  // equal settings move together.
  ComputeGridPoints(GameClock);
}

void TWarbleSceneNode::Render(int32_t width, int32_t height, float alpha, float lightness,
                              bool renderBoundingVolumes, bool smoothed, bool stencilPass, TMatrix* extraMatrix,
                              bool toStencil, TCamera* camera) {
  if (!m_Transform->m_Visible) return;
  const float a = alpha * m_Transform->m_Alpha;
  const float l = lightness * m_Transform->m_Lightness;
  TVisual* visual = GetCurrentVisual();
  TSprite* frame = visual != nullptr ? visual->GetCurrentFrame() : nullptr;
  // Limits the loops to points that exist, in case the counts and the stored grid differ.
  const int32_t nx = std::min(m_NumXGridPoints, static_cast<int32_t>(m_GridPoints.size()));
  const int32_t ny = m_GridPoints.empty() ? 0 : std::min(m_NumYGridPoints, static_cast<int32_t>(m_GridPoints[0].size()));
  if (frame != nullptr) {
    TMatrix m = m_WorldMatrix;
    if (extraMatrix != nullptr) m.Multiply(*extraMatrix);
    const TTransform& t = *m_Transform;
    const auto red = static_cast<uint8_t>(t.m_Red * 255);
    const auto green = static_cast<uint8_t>(t.m_Green * 255);
    const auto blue = static_cast<uint8_t>(t.m_Blue * 255);
    const float frameWidth = static_cast<float>(frame->Width);
    const float frameHeight = static_cast<float>(frame->Height);
    const float columns = static_cast<float>(m_NumXGridPoints - 1);
    const float rows = static_cast<float>(m_NumYGridPoints - 1);
    const float ones[4] = {1, 1, 1, 1};
    const float zeros[12] = {};
    // The cells share one sprite, so they go into a single batch; it is closed before the children
    // draw.
    BeginBatchDrawing(frame, a < 0, true, false);
    // A cell needs a point on each side, so 5 by 4 points give 4 by 3 cells, and fewer than two
    // points on an axis draw nothing.
    for (int32_t j = 0; j + 1 < ny; ++j) {
      for (int32_t i = 0; i + 1 < nx; ++i) {
        const float left = i / columns, right = (i + 1) / columns;
        const float top = j / rows, bottom = (j + 1) / rows;
        const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
        const GridPoint& tl = Point(i, j);
        const GridPoint& tr = Point(i + 1, j);
        const GridPoint& br = Point(i + 1, j + 1);
        const GridPoint& bl = Point(i, j + 1);
        const float uvs[8] = {tl.x, tl.y, tr.x, tr.y, br.x, br.y, bl.x, bl.y};
        AddBatchedBlit(red, green, blue, l, a, width, height, m, frameWidth, frameHeight, corners, &m_UVMatrix, uvs,
                       ones, zeros);
      }
    }
    EndBatchDrawing();
  }
  // Children are drawn even when there is no current frame. They also take on this node's own
  // smoothing and bounding volume settings.
  for (size_t i = 0; i < m_Children.size(); ++i) {
    m_Children[i]->Render(width, height, a, l, renderBoundingVolumes || m_IsRenderingBoundingVolumes,
                          smoothed || m_Smoothed, stencilPass, extraMatrix, toStencil, camera);
  }
}
