/*
 * Moves sprite pixels between the planes in main memory and the texture of the back end that
 * RendererType selects. An upload rebuilds the texture from the blue-green-red colour plane and
 * the separate alpha plane, a read-back fills those planes from the texture or render target, and
 * a frame update writes a caller's four-byte pixels into an existing texture without touching the
 * planes. The OpenGL upload and read-back stage their texels in the shared PixelScratch, so
 * nothing may be expected to survive there between calls. The Direct3D 9 paths convert straight
 * into or out of locked texture memory. Read-back and frame update rely on the texture and sizes
 * stored by an earlier upload.
 */
#include "platform/render/sprite_upload.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/render/gl_functions.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_store.h"

namespace {

constexpr const char* kCategory = "RefreshSpriteData";
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);  // E_OUTOFMEMORY

void RestoreRendererAfterFailure() { RestoreRenderer(); }

// The cast to unsigned makes a failure code print as exactly eight digits, so E_OUTOFMEMORY gives
// 8007000E.
std::string Hex8(HRESULT value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

// Whether tw x th texels of the given size fit the scratch memory; logs when they do not.
bool FitsScratch(const TSprite& s, int32_t tw, int32_t th, int32_t bytes) {
  // The first factor is widened before multiplying because the product can pass 32 bits: 32768 x
  // 32768 texels of 4 bytes are 4294967296 bytes.
  if (static_cast<int64_t>(tw) * th * bytes <= PixelScratchSize) return true;
  LogError("Image too large for the texture scratch memory: " + s.m_Name + " (" + std::to_string(s.Width) + " x " +
               std::to_string(s.Height) + ")",
           kCategory);
  return false;
}

// The upload creates its textures in one of these two formats. WriteTexels and ReadTexels know
// just the same pair, treating whatever is not A4R4G4B4 as four bytes per texel, so a new format
// here needs a branch in both.
D3DFORMAT TextureFormat() { return DisplayModeMatched ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4; }

// Keeps the high four bits of each channel, with alpha on top and blue at the bottom. For example
// b 0x12, g 0x34, r 0x56, a 0xFF become 0xF531.
uint16_t To4444(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}

// Keeps a pixel-store alignment for the length of one transfer.
class TPixelStore {
 public:
  explicit TPixelStore(GLenum name) : FName(name) {
    // The old value has to be read before it is overwritten, since the destructor puts it back.
    // With OpenGL's initial alignment of 4, a two-texel RGB row of 6 bytes would be taken as 8 and
    // the rows would shear.
    glGetIntegerv(name, &FOld);
    glPixelStorei(name, 1);  // rows of RGB texels are packed without padding
  }
  ~TPixelStore() { glPixelStorei(FName, FOld); }

 private:
  GLenum FName;
  GLint FOld = 4;
};

// Builds the padded image in PixelScratch, replaces the old texture and frame buffer names with
// new ones, and uploads. Returns false only when the image does not fit the scratch memory. That
// test comes before anything is changed, so a refused sprite keeps its former texture and sizes.
bool UploadOpenGL(TSprite& s) {
  AssertMainThread();
  const int32_t tw = GetNextPowerOf2(s.Width), th = GetNextPowerOf2(s.Height);
  const int32_t bytes = s.NoAlphaMode ? 3 : 4;
  if (!FitsScratch(s, tw, th, bytes)) return false;
  s.OpenGLTextureWidth = tw;
  s.OpenGLTextureHeight = th;
  // One repeated column and row beyond the image, where the texture has room for them, so
  // that linear filtering at the image's edge does not blend in undefined texels.
  const int32_t cols = s.Width == tw ? s.Width : s.Width + 1;
  const int32_t rows = s.Height == th ? s.Height : s.Height + 1;
  for (int32_t y = 0; y < rows; ++y) {
    // Clamping to the last row, and below to the last column, produces the repeated edge. A 100 x
    // 50 image gets a 128 x 64 texture with 101 columns and 51 rows written: row 50 copies row 49
    // and column 100 copies column 99. Texels beyond those hold whatever the scratch memory had
    // before.
    const int32_t sy = std::min(y, s.Height - 1);
    const uint8_t* colour = s.ColorData + static_cast<size_t>(sy) * s.Width * 3;
    const uint8_t* alpha = s.AlphaData + static_cast<size_t>(sy) * s.Width;
    // The output row is tw texels long, not Width, because the whole power-of-two texture is
    // uploaded from this buffer.
    uint8_t* out = PixelScratch + static_cast<size_t>(y) * tw * bytes;
    for (int32_t x = 0; x < cols; ++x) {
      const int32_t sx = std::min(x, s.Width - 1);
      const uint8_t* c = colour + static_cast<size_t>(sx) * 3;
      // The plane stores blue first while the upload format is RGB or RGBA, so red and blue change
      // places.
      out[0] = c[2];
      out[1] = c[1];
      out[2] = c[0];
      if (bytes == 4) out[3] = alpha[sx];
      out += bytes;
    }
  }

  // Names of zero or less mean that there is nothing to delete; -1 is the empty mark that
  // CreateSprite also sets.
  if (s.OpenGLTextureIndex > 0) {
    const GLuint name = static_cast<GLuint>(s.OpenGLTextureIndex);
    glDeleteTextures(1, &name);
    // Pixel-buffer render targets, and with them their rendering contexts, do not exist
    // here: render targets use frame-buffer objects.
    processGlErrors("glDeleteTextures(RefreshSpriteDataDirect)");
    s.OpenGLTextureIndex = -1;
  }
  if (s.OpenGLFrameBuffer > 0) {
    const GLuint name = static_cast<GLuint>(s.OpenGLFrameBuffer);
    if (GLFunctions.DeleteFramebuffersEXT != nullptr) GLFunctions.DeleteFramebuffersEXT(1, &name);
    s.OpenGLFrameBuffer = -1;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  s.OpenGLTextureIndex = static_cast<int32_t>(name);
  processGlErrors("glGenTextures(RefreshSpriteDataDirect)");

  GLint internal;
  // The internal format follows both the 16-bit setting and NoAlphaMode, while the source format
  // passed below depends on NoAlphaMode alone, because it has to describe the 3 or 4 bytes per
  // texel written to the scratch memory.
  if (Use16BitTextures) internal = s.NoAlphaMode ? GL_RGB5 : GL_RGBA4;
  else internal = s.NoAlphaMode ? GL_RGB8 : GL_RGBA;
  glBindTexture(GL_TEXTURE_2D, name);
  {
    TPixelStore store(GL_UNPACK_ALIGNMENT);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, tw, th, 0, s.NoAlphaMode ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                 PixelScratch);
  }
  // Only level 0 is supplied. OpenGL's default minifying filter expects mipmaps and would treat
  // the texture as incomplete, so a filter without them has to be set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  if (s.isTarget && RenderToTextureEnabled && GLFunctions.GenFramebuffersEXT != nullptr) {
    GLuint frameBuffer = 0;
    GLFunctions.GenFramebuffersEXT(1, &frameBuffer);
    s.OpenGLFrameBuffer = static_cast<int32_t>(frameBuffer);
    // Depth storage for the target; it needs a bound render buffer, without which the
    // request would only leave an OpenGL error for the next check to report elsewhere.
    GLint renderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderBuffer);
    if (renderBuffer != 0 && GLFunctions.RenderbufferStorageEXT != nullptr)
      GLFunctions.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, s.Width, s.Height);
  }
  return true;
}

// Logs a specific explanation for three known codes, then the general line with the code in
// hexadecimal for every failure, and finally restores the renderer. The restore may upload
// registered sprites again, so the caller should return without using the texture afterwards.
void ReportD3D9UploadFailure(const TSprite& s, HRESULT result) {
  if (result == D3DERR_INVALIDCALL)
    LogError(s.m_Name +
                 " (ln 3690) The method call is invalid. For example, a methods parameter may not be a valid pointer.",
             kCategory);
  else if (result == D3DERR_OUTOFVIDEOMEMORY)
    LogError(s.m_Name +
                 " (ln 3690) Direct3D does not have enough display memory to perform the operation. The device is "
                 "using more resources in a single scene than can fit simultaneously into video memory.",
             kCategory);
  else if (result == kOutOfMemory)
    LogError(s.m_Name + " (ln 3690) Direct3D could not allocate sufficient memory to complete the call.", kCategory);
  LogError(s.m_Name + " Error creating D3D9 texture : " + Hex8(result) +
               " Error Refreshing Sprite,reinitializing renderer in SOFTWARE",
           kCategory);
  RestoreRendererAfterFailure();
}

// Writes Width x Height pixels into a locked texture level; each source pixel is given by
// its blue, green, red and alpha bytes.
template <class PixelAt>
void WriteTexels(const D3DLOCKED_RECT& locked, D3DFORMAT format, int32_t width, int32_t height, PixelAt pixelAt) {
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stepped by Pitch, which the driver chooses and which may exceed the width times the
    // texel size; assuming packed rows would skew the image.
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t b, g, r, a;
      pixelAt(x, y, b, g, r, a);
      if (format == D3DFMT_A4R4G4B4) {
        const uint16_t v = To4444(b, g, r, a);
        // The 16-bit texel is stored low byte first, so 0xF531 is written as 0x31, 0xF5.
        // ReadTexels joins the bytes in the same order.
        row[2 * x] = static_cast<uint8_t>(v);
        row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      } else {
        uint8_t* t = row + 4 * static_cast<ptrdiff_t>(x);
        t[0] = b;
        t[1] = g;
        t[2] = r;
        t[3] = a;
      }
    }
  }
}

// Recreates the texture at the sprite's exact size and fills it from the planes. The power-of-two
// sizes are still recorded in the sprite, but the texture itself does not use them. A false
// result, which a render target also gives, makes RefreshSpriteDataDirect leave isLoadedInVRAM as
// it was.
bool UploadDirect3D9(TSprite& s) {
  try {
    s.OpenGLTextureWidth = GetNextPowerOf2(s.Width);
    s.OpenGLTextureHeight = GetNextPowerOf2(s.Height);
    // The sprite owns one reference to its texture, which must be given up before CreateTexture
    // overwrites the pointer. Clearing the pointer keeps a failed creation from leaving a released
    // texture behind.
    if (s.D3D9Text != nullptr) s.D3D9Text->Release();
    s.D3D9Text = nullptr;
    const D3DFORMAT format = TextureFormat();
    uint32_t usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    // Target takes precedence over system memory, because Direct3D 9 accepts render targets in the
    // default pool only. Ordinary textures use the managed pool, which can be locked and outlives
    // a device reset.
    if (s.isTarget) {
      usage = D3DUSAGE_RENDERTARGET;
      pool = D3DPOOL_DEFAULT;
    } else if (s.m_UseSystemMem) {
      pool = D3DPOOL_SYSTEMMEM;
    }
    // Starting from a failure code sends a missing device down the same reporting path as a failed
    // creation.
    HRESULT result = D3DERR_INVALIDCALL;
    if (Direct3DDevice != nullptr)
      result = Direct3DDevice->CreateTexture(static_cast<uint32_t>(s.Width), static_cast<uint32_t>(s.Height), 1, usage,
                                             format, pool, &s.D3D9Text, nullptr);
    if (s.isTarget) return false;  // rendered into, not filled from the planes
    // A texture that could not be made is reported as its lock would be.
    if (SUCCEEDED(result) && s.D3D9Text == nullptr) result = D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(result)) result = s.D3D9Text->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
      ReportD3D9UploadFailure(s, result);
      return false;
    }
    if (locked.pBits == nullptr) {
      LogStatus("Error while locking surface : res=" + std::to_string(result));
    } else {
      const uint8_t* colour = s.ColorData;
      const uint8_t* alpha = s.AlphaData;
      const int32_t w = s.Width;
      WriteTexels(locked, format, s.Width, s.Height,
                  [&](int32_t x, int32_t y, uint8_t& b, uint8_t& g, uint8_t& r, uint8_t& a) {
                    const size_t i = static_cast<size_t>(y) * w + x;
                    b = colour[3 * i];
                    g = colour[3 * i + 1];
                    r = colour[3 * i + 2];
                    a = alpha[i];
                  });
    }
    // Reached after every successful lock, including one that gave no memory, so that lock and
    // unlock stay paired.
    s.D3D9Text->UnlockRect(0);
  } catch (const std::exception& e) {
    LogError(std::string("Error Refreshing Sprite:") + e.what() + ",Reinitializing renderer in SOFTWARE", kCategory);
  }
  return true;
}

// Copies a locked Direct3D 9 level into the planes.
void ReadTexels(TSprite& s, const D3DLOCKED_RECT& locked, D3DFORMAT format) {
  for (int32_t y = 0; y < s.Height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
    uint8_t* colour = s.ColorData + static_cast<size_t>(y) * s.Width * 3;
    uint8_t* alpha = s.AlphaData + static_cast<size_t>(y) * s.Width;
    for (int32_t x = 0; x < s.Width; ++x) {
      if (format == D3DFMT_A4R4G4B4) {
        const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        // Multiplying by 17 spreads four bits over the full byte range: 0 stays 0, 1 becomes 17
        // and 15 becomes 255. The low bits dropped by To4444 do not return, so 0x12 comes back as
        // 0x11.
        colour[3 * x] = static_cast<uint8_t>((v & 15) * 17);
        colour[3 * x + 1] = static_cast<uint8_t>(((v >> 4) & 15) * 17);
        colour[3 * x + 2] = static_cast<uint8_t>(((v >> 8) & 15) * 17);
        alpha[x] = static_cast<uint8_t>(((v >> 12) & 15) * 17);
      } else {
        const uint8_t* t = row + 4 * static_cast<ptrdiff_t>(x);
        colour[3 * x] = t[0];
        colour[3 * x + 1] = t[1];
        colour[3 * x + 2] = t[2];
        alpha[x] = t[3];
      }
    }
  }
}

// Fetches the full power-of-two texture or target into PixelScratch and copies the image's part
// into the planes. The size checks come before SetRenderTarget, so an early return never leaves
// the target bound.
void ReadBackOpenGL(TSprite& s) {
  const int32_t tw = s.OpenGLTextureWidth, th = s.OpenGLTextureHeight;
  if (tw <= 0 || th <= 0) return;  // never uploaded
  const int32_t bytes = s.NoAlphaMode ? 3 : 4;
  if (!FitsScratch(s, tw, th, bytes)) return;
  const GLenum format = s.NoAlphaMode ? GL_RGB : GL_RGBA;
  {
    TPixelStore store(GL_PACK_ALIGNMENT);
    if (s.isTarget) {
      SetRenderTarget(s, true, true);
      // With the target's frame buffer bound, its colour attachment is what was drawn; the
      // window's front buffer is read only when drawing went to the window.
      GLint frameBuffer = 0;
      glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &frameBuffer);
      glReadBuffer(frameBuffer != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_FRONT);
      glReadPixels(0, 0, tw, th, format, GL_UNSIGNED_BYTE, PixelScratch);
    } else {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.OpenGLTextureIndex));
      glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, PixelScratch);
    }
  }
  // The image's own texels only: the repeated column and row hold what was uploaded, not
  // what was drawn into a target since.
  for (int32_t y = 0; y < s.Height; ++y) {
    const uint8_t* in = PixelScratch + static_cast<size_t>(y) * tw * bytes;
    uint8_t* colour = s.ColorData + static_cast<size_t>(y) * s.Width * 3;
    uint8_t* alpha = s.AlphaData + static_cast<size_t>(y) * s.Width;
    for (int32_t x = 0; x < s.Width; ++x) {
      colour[3 * x] = in[2];
      colour[3 * x + 1] = in[1];
      colour[3 * x + 2] = in[0];
      // Without an alpha channel in the transfer, the alpha plane keeps its previous values.
      if (bytes == 4) alpha[x] = in[3];
      in += bytes;
    }
  }
  // Undoes the SetRenderTarget call above, and must therefore run under the same condition.
  if (s.isTarget) StopRenderTarget(true);
}

// Locks the texture itself, or for a render target a temporary copy, and converts the level into
// the planes. When there is no texture or the lock fails, the planes keep their old contents.
void ReadBackDirect3D9(TSprite& s) {
  if (s.D3D9Text == nullptr) return;
  TSprite copy;
  IDirect3DTexture9* source = s.D3D9Text;
  IDirect3DSurface9* targetSurface = nullptr;
  IDirect3DSurface9* copySurface = nullptr;
  if (s.isTarget) {
    // A render target lives in the default pool and cannot be locked: its pixels go
    // through a system-memory texture of the same size and format.
    ReserveSprite(s.Width, s.Height, copy);
    // Must be set before the upload, which picks the pool from it. The zeroed planes from
    // ReserveSprite are needed too, since RefreshSpriteDataDirect does nothing for a sprite
    // without planes.
    copy.m_UseSystemMem = true;
    RefreshSpriteDataDirect(copy);
    source = copy.D3D9Text;
    if (source != nullptr && Direct3DDevice != nullptr) {
      s.D3D9Text->GetSurfaceLevel(0, &targetSurface);
      source->GetSurfaceLevel(0, &copySurface);
      // GetRenderTargetData needs a system-memory destination matching the target in size and
      // format, and it has to finish before the copy is locked below.
      Direct3DDevice->GetRenderTargetData(targetSurface, copySurface);
    }
  }
  if (source != nullptr) {
    D3DLOCKED_RECT locked;
    const HRESULT result = source->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result) || locked.pBits == nullptr) {
      LogStatus("Error while locking surface : res=" + std::to_string(result));
    } else {
      D3DSURFACE_DESC desc;
      // The format is asked of the texture rather than taken from TextureFormat, so the conversion
      // follows how the texture was really created.
      source->GetLevelDesc(0, &desc);
      ReadTexels(s, locked, desc.Format);
    }
    // Depends on the lock's result alone: a lock that succeeded without giving memory still has to
    // be undone.
    if (SUCCEEDED(result)) source->UnlockRect(0);
  }
  // GetSurfaceLevel adds a reference to each surface, so both are released here apart from their
  // textures.
  if (targetSurface != nullptr) targetSurface->Release();
  if (copySurface != nullptr) copySurface->Release();
  if (s.isTarget) {
    // ReserveSprite put the address of this local sprite in the global table; it has to be
    // unregistered before the function returns, or the table would point at a dead stack object.
    DisposeSprite(copy);
    if (copy.D3D9Text != nullptr) copy.D3D9Text->Release();  // kept by the thread-safe mode
  }
}

}  // namespace

// Uploads at once, without looking at the thread-safe mode; RefreshSpriteData is the call that can
// defer. Sprites without a size or either plane are ignored. With OpenGL it has to run on the main
// thread, as UploadOpenGL asserts.
void RefreshSpriteDataDirect(TSprite& s) {
  if (s.Width <= 0 || s.Height <= 0 || s.ColorData == nullptr || s.AlphaData == nullptr) return;
  switch (RendererType) {
    case tOpenGL:
      if (!UploadOpenGL(s)) return;
      break;
    case tDirect3D9:
      if (!UploadDirect3D9(s)) return;
      break;
    default: break;  // the software back end draws from the planes themselves
  }
  s.isLoadedInVRAM = true;
}

// The reverse of the upload: overwrites the planes with what the texture or target now holds. With
// the software back end there is nothing to fetch, because the planes are already the image drawn.
void RefreshSpriteColorData(TSprite& s) {
  if (s.Width <= 0 || s.Height <= 0 || s.ColorData == nullptr || s.AlphaData == nullptr) return;
  if (RendererType == tOpenGL) ReadBackOpenGL(s);
  else if (RendererType == tDirect3D9) ReadBackDirect3D9(s);
}

// Replaces the texture's contents with a frame of blue, green, red and alpha bytes. The planes are
// not updated, so a later RefreshSpriteDataDirect brings the old plane image back.
void UpdateSpriteData(TSprite& s, const uint8_t* frame) {
  if (s.ColorData == nullptr || frame == nullptr) return;
  if (RendererType == tOpenGL) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.OpenGLTextureIndex));
    // Reads OpenGLTextureWidth x OpenGLTextureHeight texels from the frame, so under OpenGL the
    // frame must cover the whole power-of-two texture: 128 x 64 x 4 = 32768 bytes for a 100 x 50
    // sprite. Four-byte texels satisfy any row alignment, so no TPixelStore is needed.
    glTexImage2D(GL_TEXTURE_2D, 0, Use16BitTextures ? GL_RGBA4 : GL_RGBA, s.OpenGLTextureWidth, s.OpenGLTextureHeight,
                 0, GL_BGRA, GL_UNSIGNED_BYTE, frame);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  } else if (RendererType == tDirect3D9) {
    try {
      D3DLOCKED_RECT locked;
      // A missing texture is turned into a failed result, which keeps both the write and the
      // unlock below from touching a null pointer.
      const HRESULT result =
          s.D3D9Text != nullptr ? s.D3D9Text->LockRect(0, &locked, nullptr, 0) : static_cast<HRESULT>(D3DERR_INVALIDCALL);
      if (FAILED(result) || locked.pBits == nullptr) {
        LogStatus("Error while locking surface : res=" + std::to_string(result));
      } else {
        D3DSURFACE_DESC desc;
        s.D3D9Text->GetLevelDesc(0, &desc);
        const int32_t w = s.Width;
        WriteTexels(locked, desc.Format, s.Width, s.Height,
                    [&](int32_t x, int32_t y, uint8_t& b, uint8_t& g, uint8_t& r, uint8_t& a) {
                      // Under Direct3D 9 the frame's rows are Width pixels long with no padding,
                      // unlike the texture-wide rows that the OpenGL branch reads.
                      const uint8_t* p = frame + (static_cast<size_t>(y) * w + x) * 4;
                      b = p[0];
                      g = p[1];
                      r = p[2];
                      a = p[3];
                    });
      }
      if (SUCCEEDED(result)) s.D3D9Text->UnlockRect(0);
    } catch (const std::exception& e) {
      LogError(std::string("Error Updating Sprite:") + e.what(), "UpdateSpriteData");
    }
  }
  s.isLoadedInVRAM = true;
}
