#pragma once
// The back end's 3-D state (transforms, material, lights, culling, depth buffer) and the
// redirection of drawing into sprites (render targets). The software back end ignores the
// 3-D state and takes part in render targets only.
#include <cstdint>

#include "platform/vectors.h"

class TMatrix;
class clsMaterial;
struct TSprite;
class IDirect3DSurface9;

enum TCullMode : int32_t { TNone = 0, TFace = 1, TBackFace = 2 };
enum TLightType : int32_t { TPoint = 0, TSpot = 1, TDirectional = 2 };

struct TLight {
  TLightType m_LightType = TPoint;
  float m_DiffuseRed = 0, m_DiffuseGreen = 0, m_DiffuseBlue = 0, m_DiffuseAlpha = 0;
  float m_SpecularRed = 0, m_SpecularGreen = 0, m_SpecularBlue = 0, m_SpecularAlpha = 0;
  float m_AmbientRed = 0, m_AmbientGreen = 0, m_AmbientBlue = 0, m_AmbientAlpha = 0;
  TVec3 m_Position;
  TVec3 m_Direction;
  float m_Range = 0, m_Falloff = 0, m_Attenuation0 = 0, m_Attenuation1 = 0, m_Attenuation2 = 0;
  float m_Theta = 0, m_Phi = 0;  // spot cone angles in degrees
};

constexpr int32_t MaxRenderTargetDepth = 10;

// One saved level of the render-target stack.
struct TRenderTargetLevel {
  int32_t TargetWidth = 0;
  int32_t TargetHeight = 0;
  bool SoftwareTarget = false;
  IDirect3DSurface9* RenderTarget = nullptr;  // Direct3D 9: the surface drawn into before
  IDirect3DSurface9* DepthStencil = nullptr;  // Direct3D 9: its depth-stencil surface
  TSprite* Sprite = nullptr;  // OpenGL: the target sprite of this level
};

extern bool RenderTargetActive;
extern bool SoftwareTarget;
extern int32_t RenderTargetDepth;
extern TRenderTargetLevel RenderTargetLevels[MaxRenderTargetDepth];
extern IDirect3DSurface9* TargetSurface;
extern float SavedPicture[4];  // left, width, top, height

// Matrices go to the back end as their 16 entries in index order.
void SetWorldMatrix(const TMatrix& m);
void SetViewMatrix(const TMatrix& m);
void SetProjectionMatrix(const TMatrix& m);
// A model material's colours (red, green, blue, alpha each) and shininess.
void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                 float shininess);
void SetMaterial(const clsMaterial& material);
// The material a model mesh is drawn with when it names none, and that drawing returns
// to afterwards: a new model material's values (white, no shininess).
const clsMaterial& DefaultMaterial();
void ToggleLighting(bool on);
void ToggleLight(int32_t index, bool on);
void SetLight(int32_t index, const TLight& light);
void SetCullMode(int32_t mode);
void SetZBuffer(bool on);
void SetZBufferTest(bool on);
void SetZBufferWrite(bool on);
void ClearZBuffer();
void UnlockTexture(TSprite& sprite);
void SetRenderTarget(TSprite& sprite, bool softwareTarget, bool push);
void StopRenderTarget(bool pop);
// Releases the Direct3D 9 surfaces the stack holds (at the renderer's shut-down).
void ReleaseRenderTargetSurfaces();
