/*
 * Passes transforms, materials, lights, culling and depth settings to OpenGL or Direct3D 9,
 * whichever RendererType names, and redirects drawing into a sprite and back. The fixed-function
 * setters do nothing on the software back end, which takes part only in the render-target
 * functions. SetRenderTarget and StopRenderTarget work as a pair over RenderTargetLevels on the
 * hardware back ends, while the software one swaps the pixel pointers. Both switch the target size
 * and picture margins, then reset the rendering rectangle.
 */
#include "platform/render/render_state.h"

#include <SDL.h>

#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/model_loader.h"
#include "platform/render/frame_draw.h"
#include "platform/render/gl_functions.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/software_frame.h"
#include "platform/render/sprite.h"

bool RenderTargetActive = false;
bool SoftwareTarget = false;
int32_t RenderTargetDepth = 0;
TRenderTargetLevel RenderTargetLevels[MaxRenderTargetDepth];
// A counted reference, owned here, to the sprite surface that Direct3D 9 draws into.
IDirect3DSurface9* TargetSurface = nullptr;
// Picture margins put aside by SetRenderTarget, in the order left, width, top, height.
float SavedPicture[4] = {0, 0, 0, 0};

namespace {

constexpr float kPi = 3.14159265358979323846f;

template <class T>
void ReleaseInterface(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

void SetTransform(D3DTRANSFORMSTATETYPE state, const TMatrix& m) {
  if (Direct3DDevice == nullptr) return;
  D3DMATRIX matrix;
  for (int i = 0; i < 16; ++i) matrix.m[i] = m.GetIndex(i);
  Direct3DDevice->SetTransform(state, &matrix);
}

D3DCOLORVALUE Colour(const float* c) { return {c[0], c[1], c[2], c[3]}; }

void WholePicture() {
  PictureLeft = 0;
  PictureWidth = 1;
  PictureTop = 0;
  PictureHeight = 1;
}

// A failed Direct3D 9 call of the render-target functions hands over to the renderer
// restore, which re-creates the renderer; the function then goes on with its remaining
// steps, on the re-created device.
void RenderTargetFailed(IDirect3DDevice9*& device) {
  SwitchToSoftwareRenderer();
  // The restore may have replaced the device or left none, so the caller's copy is refreshed
  // through the reference; callers test it for null before going on.
  device = Direct3DDevice;
}

bool RefuseTooDeep() {
  // The depth is the index the next level would take, so it must be below the maximum: with ten
  // levels, depth 9 still fits and 10 is refused.
  if (RenderTargetDepth < MaxRenderTargetDepth) return false;
  LogError("Render targets nested deeper than " + std::to_string(MaxRenderTargetDepth) + " levels, request refused",
           "SetRenderTarget");
  return true;
}

// The clipping rectangle becomes the whole target.
void ResetClipping() { SetRenderingRectangle(0, 0, 1, 1); }

}  // namespace

void SetWorldMatrix(const TMatrix& m) {
  if (RendererType == tOpenGL) {
    // Row vectors in row order are OpenGL's column vectors in column order.
    glMatrixMode(GL_MODELVIEW);
    // For example, a translation sits in elements 12 to 14 in both layouts, so the sixteen floats
    // go over without a transpose.
    glLoadMatrixf(m.GetMatrixPointer());
  } else if (RendererType == tDirect3D9) {
    SetTransform(D3DTS_WORLD, m);
  }
}

void SetViewMatrix(const TMatrix& m) {
  // OpenGL's model-view matrix holds the world matrix alone: nothing to do there.
  if (RendererType == tDirect3D9) SetTransform(D3DTS_VIEW, m);
}

void SetProjectionMatrix(const TMatrix& m) {
  if (RendererType == tOpenGL) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m.GetMatrixPointer());
  } else if (RendererType == tDirect3D9) {
    SetTransform(D3DTS_PROJECTION, m);
  }
}

void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                 float shininess) {
  if (RendererType == tOpenGL) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    D3DMATERIAL9 material;
    material.Diffuse = Colour(diffuse);
    material.Ambient = Colour(ambient);
    material.Specular = Colour(specular);
    material.Emissive = Colour(emissive);
    material.Power = shininess;
    Direct3DDevice->SetMaterial(&material);
  }
}

void SetMaterial(const clsMaterial& material) {
  SetMaterial(material.Ambient, material.Diffuse, material.Specular, material.Emissive, material.Shininess);
}

const clsMaterial& DefaultMaterial() {
  static const clsMaterial material;
  return material;
}

void ToggleLighting(bool on) {
  if (RendererType == tOpenGL) {
    if (on) {
      glEnable(GL_LIGHTING);
      glEnable(GL_COLOR_MATERIAL);
    } else {
      glDisable(GL_LIGHTING);
      glDisable(GL_COLOR_MATERIAL);
    }
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    Direct3DDevice->SetRenderState(D3DRS_LIGHTING, on ? 1u : 0u);
    Direct3DDevice->SetRenderState(D3DRS_SPECULARENABLE, on ? 1u : 0u);
  }
}

void ToggleLight(int32_t index, bool on) {
  if (RendererType == tOpenGL) {
    if (on) glEnable(static_cast<GLenum>(GL_LIGHT0 + index));
    else glDisable(static_cast<GLenum>(GL_LIGHT0 + index));
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    Direct3DDevice->LightEnable(static_cast<uint32_t>(index), on);
  }
}

// OpenGL transforms the position and spot direction by the model-view matrix current at this call,
// so the world matrix must be set as wanted beforehand. Range, Falloff and Phi reach Direct3D 9
// only.
void SetLight(int32_t index, const TLight& light) {
  const float diffuse[4] = {light.m_DiffuseRed, light.m_DiffuseGreen, light.m_DiffuseBlue, light.m_DiffuseAlpha};
  const float specular[4] = {light.m_SpecularRed, light.m_SpecularGreen, light.m_SpecularBlue,
                             light.m_SpecularAlpha};
  const float ambient[4] = {light.m_AmbientRed, light.m_AmbientGreen, light.m_AmbientBlue, light.m_AmbientAlpha};
  if (RendererType == tOpenGL) {
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + index);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);
    glLightfv(id, GL_AMBIENT, ambient);
    const float dir[3] = {light.m_Direction.X(), light.m_Direction.Y(), light.m_Direction.Z()};
    const float pos[3] = {light.m_Position.X(), light.m_Position.Y(), light.m_Position.Z()};
    // A directional light has w 0 and a vector pointing towards the light, hence the minus:
    // direction (0, -1, 0) becomes (0, 1, 0, 0). Other kinds take w 1, an actual position.
    const float position[4] = {light.m_LightType == TDirectional ? -dir[0] : pos[0],
                               light.m_LightType == TDirectional ? -dir[1] : pos[1],
                               light.m_LightType == TDirectional ? -dir[2] : pos[2],
                               light.m_LightType == TDirectional ? 0.0f : 1.0f};
    glLightfv(id, GL_POSITION, position);
    if (light.m_LightType == TSpot) {
      const float spot[3] = {-dir[0], -dir[1], -dir[2]};
      glLightfv(id, GL_SPOT_DIRECTION, spot);
      glLightf(id, GL_SPOT_CUTOFF, light.m_Theta);
    } else {
      const float spot[3] = {0, 0, -1};
      glLightfv(id, GL_SPOT_DIRECTION, spot);
      // A cutoff of 180 degrees is OpenGL's special value for light in all directions; it also
      // clears a cone left by a spot light set earlier at the same index.
      glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    }
    glLightf(id, GL_SPOT_EXPONENT, 0.0f);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.m_Attenuation0);
    glLightf(id, GL_LINEAR_ATTENUATION, light.m_Attenuation1);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.m_Attenuation2);
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    D3DLIGHT9 l;
    l.Type = light.m_LightType == TSpot ? D3DLIGHT_SPOT
             : light.m_LightType == TDirectional ? D3DLIGHT_DIRECTIONAL
                                                 : D3DLIGHT_POINT;
    l.Diffuse = Colour(diffuse);
    l.Specular = Colour(specular);
    l.Ambient = Colour(ambient);
    l.Position = {light.m_Position.X(), light.m_Position.Y(), light.m_Position.Z()};
    l.Direction = {light.m_Direction.X(), light.m_Direction.Y(), light.m_Direction.Z()};
    l.Range = light.m_Range;
    l.Falloff = light.m_Falloff;
    l.Attenuation0 = light.m_Attenuation0;
    l.Attenuation1 = light.m_Attenuation1;
    l.Attenuation2 = light.m_Attenuation2;
    // Cone angles are held in degrees and Direct3D 9 wants radians: 90 becomes about 1.571.
    l.Theta = light.m_Theta * kPi / 180.0f;
    l.Phi = light.m_Phi * kPi / 180.0f;
    Direct3DDevice->SetLight(static_cast<uint32_t>(index), &l);
  }
}

void SetCullMode(int32_t mode) {
  if (mode < TNone || mode > TBackFace) return;
  if (RendererType == tOpenGL) {
    // Face culling is never enabled on OpenGL, so nothing is culled there.
    static const GLenum kFaces[3] = {GL_FRONT_AND_BACK, GL_BACK, GL_FRONT};
    glCullFace(kFaces[mode]);
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    static const uint32_t kModes[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    Direct3DDevice->SetRenderState(D3DRS_CULLMODE, kModes[mode]);
  }
}

// Switching on also selects the less-than comparison, and switching off also issues a depth clear.
// SetZBufferTest changes the test alone and leaves the comparison and the stored depths as they
// are.
void SetZBuffer(bool on) {
  if (RendererType == tOpenGL) {
    if (on) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
    } else {
      glDisable(GL_DEPTH_TEST);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    if (on) {
      Direct3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE_D3D);
      Direct3DDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    } else {
      Direct3DDevice->SetRenderState(D3DRS_ZENABLE, FALSE_D3D);
      Direct3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    }
  }
}

void SetZBufferTest(bool on) {
  if (RendererType == tOpenGL) {
    if (on) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    Direct3DDevice->SetRenderState(D3DRS_ZENABLE, on ? 1u : 0u);
  }
}

void SetZBufferWrite(bool on) {
  if (RendererType == tOpenGL) {
    glDepthMask(on ? GL_TRUE : GL_FALSE);
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    Direct3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, on ? 1u : 0u);
  }
}

void ClearZBuffer() {
  if (RendererType == tOpenGL) {
    // The clear obeys the depth mask, so it has no effect while SetZBufferWrite has turned writing
    // off.
    glClear(GL_DEPTH_BUFFER_BIT);
  } else if (RendererType == tDirect3D9 && Direct3DDevice != nullptr) {
    Direct3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  }
}

void UnlockTexture(TSprite& sprite) {
  if (RendererType == tDirect3D9 && sprite.ColorData != nullptr && sprite.D3D9Text != nullptr)
    sprite.D3D9Text->UnlockRect(0);
}

// With push true, OpenGL starts a new target on the stack; StopRenderTarget passes false to bind
// an enclosing one again without adding a level. Direct3D 9 adds a level whatever push says, and
// the software back end has no stack.
void SetRenderTarget(TSprite& sprite, bool softwareTarget, bool push) {
  // The stack holds ten levels; a deeper request would write past it.
  if (RendererType == tDirect3D9 && RenderToTextureEnabled && RefuseTooDeep()) return;
  if (RendererType == tOpenGL && RenderToTextureEnabled && push && RefuseTooDeep()) return;

  SavedPicture[0] = PictureLeft;
  SavedPicture[1] = PictureWidth;
  SavedPicture[2] = PictureTop;
  SavedPicture[3] = PictureHeight;
  WholePicture();

  switch (RendererType) {
    case tDirect3D9: {
      if (!RenderToTextureEnabled) return;
      IDirect3DDevice9* device = Direct3DDevice;
      const int32_t d = RenderTargetDepth;
      // On Direct3D 9 a level records what was in force before this target, and StopRenderTarget
      // restores from the level it pops. The OpenGL branch below instead stores the target itself.
      TRenderTargetLevel& level = RenderTargetLevels[d];
      level.TargetWidth = TargetWidth;
      level.TargetHeight = TargetHeight;
      level.SoftwareTarget = SoftwareTarget;
      RenderTargetActive = true;
      SoftwareTarget = softwareTarget;
      if (device == nullptr) {
        RenderTargetFailed(device);
        break;
      }
      HRESULT result = device->GetRenderTarget(0, &level.RenderTarget);
      if (FAILED(result)) {
        if (result == D3DERR_INVALIDCALL) LogError("(ln 1002) Invalid Argument", "GetRenderTarget");
        RenderTargetFailed(device);
      }
      if (device == nullptr) break;
      // Finding none is no failure: an enclosing target has had its depth surface detached, and
      // the null is put back when this one ends.
      device->GetDepthStencilSurface(&level.DepthStencil);
      RenderTargetDepth = d + 1;
      // The surface of an enclosing target is still held by the level just saved.
      ReleaseInterface(TargetSurface);
      result = sprite.D3D9Text != nullptr ? sprite.D3D9Text->GetSurfaceLevel(0, &TargetSurface) : D3DERR_INVALIDCALL;
      if (FAILED(result)) {
        LogError("(ln 1056) GetSurfaceLevel invalid call", "SetRenderTarget");
        RenderTargetFailed(device);
      }
      if (device == nullptr) break;
      result = device->SetRenderTarget(0, TargetSurface);
      if (FAILED(result)) {
        if (result == D3DERR_INVALIDCALL) LogError("(ln 1066) Invalid Argument", "SetRenderTarget");
        RenderTargetFailed(device);
      }
      if (device == nullptr) break;
      // Sprite targets get no depth surface, so depth testing has no effect in them. A sprite may
      // be larger than the screen's depth surface, which Direct3D 9 would not accept alongside it.
      result = device->SetDepthStencilSurface(nullptr);
      if (FAILED(result)) {
        if (result == D3DERR_INVALIDCALL) LogError("(ln 1024) Invalid Argument", "SetRenderTarget");
        RenderTargetFailed(device);
      }
      TargetWidth = sprite.Width;
      TargetHeight = sprite.Height;
      break;
    }
    case tSoftware:
      RenderTargetActive = true;
      // Drawing writes straight into the sprite's own memory, so its colour and alpha arrays must
      // stay allocated until StopRenderTarget.
      FramePixels = sprite.ColorData;
      FrameAlpha = sprite.AlphaData;
      TargetWidth = sprite.Width;
      TargetHeight = sprite.Height;
      // Three bytes of colour per pixel with no padding between rows: a sprite 100 wide has a
      // pitch of 300.
      FramePitch = sprite.Width * 3;
      break;
    case tOpenGL: {
      if (!RenderToTextureEnabled) return;
      if (push) {
        // Leaves the enclosing target without popping its level, so that it can be bound again
        // once the new one ends.
        if (RenderTargetDepth != 0) StopRenderTarget(false);
        TRenderTargetLevel& level = RenderTargetLevels[RenderTargetDepth];
        // Only the address is kept, so the sprite must stay alive and in place until its level is
        // popped.
        level.Sprite = &sprite;
        level.SoftwareTarget = softwareTarget;
        ++RenderTargetDepth;
      }
      RenderTargetActive = true;
      SoftwareTarget = softwareTarget;
      TargetWidth = sprite.Width;
      TargetHeight = sprite.Height;
      if (GLFunctions.BindFramebufferEXT != nullptr && GLFunctions.FramebufferTexture2DEXT != nullptr) {
        GLFunctions.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(sprite.OpenGLFrameBuffer));
        GLFunctions.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                            static_cast<GLuint>(sprite.OpenGLTextureIndex), 0);
      }
      glViewport(0, 0, sprite.Width, sprite.Height);
      SetProjectionMatrix(RenderTargetProjection);
      break;
    }
    default: break;
  }
  // Comes last because the rectangle is in fractions of the picture, and both the target size and
  // the margins have now changed.
  ResetClipping();
}

// On OpenGL, pop false suspends the target while its level stays on the stack; the other back ends
// ignore pop.
void StopRenderTarget(bool pop) {
  switch (RendererType) {
    case tDirect3D9: {
      if (!RenderToTextureEnabled || RenderTargetDepth == 0) return;
      const int32_t d = RenderTargetDepth - 1;
      RenderTargetDepth = d;
      // Ending the inner of two nested targets goes from depth 2 to 1: level 1 is restored and
      // drawing continues in the outer sprite, so the flag stays set.
      RenderTargetActive = d != 0;
      TRenderTargetLevel& level = RenderTargetLevels[d];
      SoftwareTarget = level.SoftwareTarget;
      ReleaseInterface(TargetSurface);
      IDirect3DDevice9* device = Direct3DDevice;
      if (device != nullptr) {
        HRESULT result = device->SetRenderTarget(0, level.RenderTarget);
        if (FAILED(result)) {
          if (result == D3DERR_INVALIDCALL) LogError("(ln 1198) Invalid Argument", "SetRenderTarget");
          RenderTargetFailed(device);
        }
        if (device != nullptr) result = device->SetDepthStencilSurface(level.DepthStencil);
        if (FAILED(result)) {
          if (result == D3DERR_INVALIDCALL) LogError("(ln 1024) Invalid Argument", "SetRenderTarget");
          RenderTargetFailed(device);
        }
      }
      TargetWidth = level.TargetWidth;
      TargetHeight = level.TargetHeight;
      // Drawing goes on into the enclosing target's surface, which becomes the current one.
      if (RenderTargetActive && level.RenderTarget != nullptr) {
        // TargetSurface needs a reference of its own, since the level's is released just below.
        level.RenderTarget->AddRef();
        TargetSurface = level.RenderTarget;
      }
      ReleaseInterface(level.RenderTarget);
      ReleaseInterface(level.DepthStencil);
      level.TargetWidth = 0;
      level.TargetHeight = 0;
      level.SoftwareTarget = false;
      break;
    }
    // There is no stack here: one call goes back to the screen, however many targets were set.
    case tSoftware:
      RenderTargetActive = false;
      SoftwareTarget = false;
      FramePixels = ScreenPixels;
      FrameAlpha = nullptr;
      // SDL may pad the rows of the screen surface, so the pitch is taken from the surface and not
      // worked out from the width.
      FramePitch = ScreenSurface != nullptr ? ScreenSurface->pitch : 0;
      TargetWidth = ScreenWidth;
      TargetHeight = ScreenHeight;
      break;
    case tOpenGL:
      if (!RenderToTextureEnabled) return;
      RenderTargetActive = false;
      SoftwareTarget = false;
      if (GLFunctions.BindFramebufferEXT != nullptr) GLFunctions.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
      SetProjectionMatrix(ScreenProjection);
      TargetWidth = ScreenWidth;
      TargetHeight = ScreenHeight;
      if (pop && RenderTargetDepth > 0) {
        --RenderTargetDepth;
        RenderTargetLevels[RenderTargetDepth].Sprite = nullptr;
        if (RenderTargetDepth > 0) {
          const TRenderTargetLevel& outer = RenderTargetLevels[RenderTargetDepth - 1];
          // This nested call sets RenderTargetActive and the target size again for the outer
          // sprite. With two levels, the inner one is dropped, level 0 is bound, and the depth
          // stays 1.
          SetRenderTarget(*outer.Sprite, outer.SoftwareTarget, false);
        }
      }
      break;
    default: break;
  }
  // Tested after the switch because the OpenGL branch may just have made an enclosing target
  // active again.
  if (RenderTargetActive) {
    WholePicture();
  } else {
    PictureLeft = SavedPicture[0];
    PictureWidth = SavedPicture[1];
    PictureTop = SavedPicture[2];
    PictureHeight = SavedPicture[3];
  }
  ResetClipping();
}

void ReleaseRenderTargetSurfaces() {
  // Every level is visited, whatever RenderTargetDepth says, and released before being
  // overwritten, since assigning a fresh level alone would lose the references. Direct3D 9 cannot
  // reset a device while such surfaces are held. The target size and picture margins stay as they
  // are.
  for (TRenderTargetLevel& level : RenderTargetLevels) {
    ReleaseInterface(level.RenderTarget);
    ReleaseInterface(level.DepthStencil);
    level = TRenderTargetLevel();
  }
  ReleaseInterface(TargetSurface);
  RenderTargetDepth = 0;
  RenderTargetActive = false;
  SoftwareTarget = false;
}
