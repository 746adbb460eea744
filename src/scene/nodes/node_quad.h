#pragma once
// Drawing a node's quad: the one picture of an image node or of a video node, at the
// node's four world corners with its tint and UV corners, to the stencil on request.
#include <cstdint>

class TBaseSceneNode;
class TCamera;
class TMatrix;
struct TSprite;

void RenderNodeQuad(const TBaseSceneNode& node, int32_t width, int32_t height, float alpha, float lightness,
                    bool smoothed, TMatrix* extraMatrix, bool toStencil, TCamera* camera, TSprite* frame);
