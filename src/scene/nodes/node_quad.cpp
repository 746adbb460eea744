/*
 * Turns a node's transform into one textured quad and sends it to the normal or the stencil draw
 * call. The presence of a camera decides the corner order, the depths and the target size. Alpha
 * and lightness are used as given, so the caller must already have multiplied the node's own
 * values in.
 */
#include "scene/nodes/node_quad.h"

#include "platform/render/frame_draw.h"
#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"

void RenderNodeQuad(const TBaseSceneNode& node, int32_t width, int32_t height, float alpha, float lightness,
                    bool smoothed, TMatrix* extraMatrix, bool toStencil, TCamera* camera, TSprite* frame) {
  const TTransform& t = *node.Transform();
  TMatrix matrix = node.WorldMatrix();
  if (extraMatrix != nullptr) matrix = node.WorldMatrix().GetMultiply(*extraMatrix);
  int32_t targetWidth = width;
  int32_t targetHeight = height;
  float corners[8];
  float depths[4];
  if (camera == nullptr) {
    const TVec3* points[4] = {&t.m_TopLeftPoint, &t.m_TopRightPoint, &t.m_BottomRightPoint, &t.m_BottomLeftPoint};
    for (int k = 0; k < 4; ++k) {
      corners[2 * k] = points[k]->m_X;
      corners[2 * k + 1] = points[k]->m_Y;
      depths[k] = 1;
    }
  } else {
    // Under a camera y points up: the quad is turned upside down and moved up by one.
    targetWidth = targetHeight = 1;
    // The UVs keep their order while the points start at the bottom left. With unit corners,
    // bottom left (0, 1) becomes (0, 0) and top left (0, 0) becomes (0, -1), so the image stands
    // upright and hangs down from y = 0.
    const TVec3* points[4] = {&t.m_BottomLeftPoint, &t.m_BottomRightPoint, &t.m_TopRightPoint, &t.m_TopLeftPoint};
    for (int k = 0; k < 4; ++k) {
      corners[2 * k] = points[k]->m_X;
      corners[2 * k + 1] = points[k]->m_Y - 1;
      depths[k] = 0;
    }
  }
  const float uvs[8] = {t.m_TopLeftUV.m_X,     t.m_TopLeftUV.m_Y,     t.m_TopRightUV.m_X,   t.m_TopRightUV.m_Y,
                        t.m_BottomRightUV.m_X, t.m_BottomRightUV.m_Y, t.m_BottomLeftUV.m_X, t.m_BottomLeftUV.m_Y};
  const auto red = static_cast<uint8_t>(t.m_Red * 255);
  const auto green = static_cast<uint8_t>(t.m_Green * 255);
  const auto blue = static_cast<uint8_t>(t.m_Blue * 255);
  if (toStencil) {
    const float ones[4] = {1, 1, 1, 1};
    const float zeros[12] = {};
    // The stencil call gets constant depths and zero normals, whichever branch filled the arrays
    // above.
    RenderSpriteToStencil(red, green, blue, lightness, alpha, smoothed, targetWidth, targetHeight, matrix, frame,
                          corners, &node.UVMatrix(), uvs, ones, zeros);
  } else {
    // One normal per corner, each along +z, so the quad is lit as a flat face.
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    RenderSprite(red, green, blue, lightness, alpha, smoothed, targetWidth, targetHeight, matrix, frame, corners,
                 &node.UVMatrix(), uvs, depths, normals, false, false);
  }
}
