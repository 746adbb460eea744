#pragma once
// The back end's 3-D state (transforms, material, lights, culling, depth buffer) and the
// redirection of drawing into sprites (render targets). The software back end ignores the
// 3-D state and takes part in render targets only.
//
// Matrices are passed as their 16 floats in index order (row vectors, translation in
// 12..14), the layout of the engine's matrix type; the caller's matrix is not copied.
#include <cstdint>

struct TSprite;
class IDirect3DSurface9;

enum TCullMode : int32_t { TNone = 0, TFace = 1, TBackFace = 2 };
enum TLightType : int32_t { TPoint = 0, TSpot = 1, TDirectional = 2 };

struct TLight {
  TLightType m_LightType = TPoint;
  float m_DiffuseRed = 0, m_DiffuseGreen = 0, m_DiffuseBlue = 0, m_DiffuseAlpha = 0;
  float m_SpecularRed = 0, m_SpecularGreen = 0, m_SpecularBlue = 0, m_SpecularAlpha = 0;
  float m_AmbientRed = 0, m_AmbientGreen = 0, m_AmbientBlue = 0, m_AmbientAlpha = 0;
  float m_Position[3] = {0, 0, 0};
  float m_Direction[3] = {0, 0, 1};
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

void SetWorldMatrix(const float* m);
void SetViewMatrix(const float* m);
void SetProjectionMatrix(const float* m);
// A model material's colours (red, green, blue, alpha each) and shininess.
void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                 float shininess);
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
