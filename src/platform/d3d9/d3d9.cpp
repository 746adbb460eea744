/*
 * Implements the Direct3D 9 interfaces in plain memory: surfaces are arrays, clears fill them, and
 * draws are recorded with a copy of their vertices instead of being rasterised. One shared
 * configuration describes the adapter, names the calls that must fail, and tracks live objects and
 * created devices. Direct3DCreate9 yields the root object, CreateDevice a device, and the device
 * creates textures and vertex buffers. Draws are accepted between BeginScene and EndScene, and
 * Present is refused while a scene is open. Objects are reference counted, and the device holds
 * references to the surfaces, textures and stream bound to it.
 */
#include "platform/d3d9/d3d9.h"

#include <algorithm>
#include <cstring>

namespace {

TD3D9StandInConfig MakeDefaultAdapter() {
  TD3D9StandInConfig c;
  c.Caps.MaxTextureWidth = 4096;
  c.Caps.MaxTextureHeight = 4096;
  c.Caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA;
  c.Caps.SrcBlendCaps = D3DPBLENDCAPS_SRCALPHA;
  c.Caps.DestBlendCaps = D3DPBLENDCAPS_INVSRCALPHA;
  // The shift gives 268,435,456 bytes, or 256 MiB. The count is 64-bit, and GetAvailableTextureMem
  // clamps it when it does not fit its 32-bit result.
  c.AvailableTextureMem = 256ull << 20;
  c.Identifier.Description = "Stand-in Display Adapter";
  c.Identifier.DeviceName = "\\\\.\\DISPLAY1";
  c.Identifier.Driver = "standin.dll";
  c.Identifier.DriverVersion = 0x0006000E000B0001ll;
  c.DisplayMode = {1280, 1024, 60, D3DFMT_X8R8G8B8};
  c.Modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
             {800, 600, 60, D3DFMT_X8R8G8B8},
             {1024, 768, 60, D3DFMT_X8R8G8B8},
             {1280, 1024, 60, D3DFMT_X8R8G8B8}};
  c.DepthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
  return c;
}

// The static local is built on first use, so the configuration exists even if the first object is
// created during static initialisation. Callers share the one returned reference, and changes
// through it take effect on the next call that reads it.
TD3D9StandInConfig& Config() {
  static TD3D9StandInConfig config = MakeDefaultAdapter();
  return config;
}

// This list decides how a surface stores its data: depth and stencil arrays for these formats,
// bytes for others. It is wider than the adapter's DepthFormats, which decides what CreateDevice
// and CheckDeviceFormat accept.
bool IsDepth(D3DFORMAT f) {
  return f == D3DFMT_D15S1 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D24X4S4 ||
         f == D3DFMT_D16 || f == D3DFMT_D24FS8;
}

bool IsColour(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A4R4G4B4;
}

// Strips and fans reuse earlier vertices: 10 triangles take 30 vertices as a list but 12 as a
// strip or fan. An unlisted type falls through to 0.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
  }
  return 0;
}

// Adds up the bytes of the vertex parts named by the flags. Position, diffuse colour and one
// texture coordinate pair give 12 + 4 + 8 = 24. DrawPrimitiveUP compares the caller's stride with
// this sum.
uint32_t FVFStride(uint32_t fvf) {
  uint32_t stride = 0;
  if (fvf & D3DFVF_XYZ) stride += 12;
  if (fvf & D3DFVF_NORMAL) stride += 12;
  if (fvf & D3DFVF_DIFFUSE) stride += 4;
  if (fvf & D3DFVF_SPECULAR) stride += 4;
  if (fvf & D3DFVF_TEX1) stride += 8;
  return stride;
}

// The new value gains its reference before the old one loses its own. If both are the same surface
// and the slot holds the last reference, the reverse order would delete it and leave the slot
// dangling. A null value just empties the slot.
void SetRef(IDirect3DSurface9*& slot, IDirect3DSurface9* value) {
  if (value != nullptr) value->AddRef();
  if (slot != nullptr) slot->Release();
  slot = value;
}

}  // namespace

TD3D9StandInConfig& D3D9StandIn() { return Config(); }

void ResetD3D9StandIn() {
  // Objects made before the reset may still be alive, and their destructors will each subtract
  // one. Carrying the count over keeps it from dropping below zero. Everything else, including the
  // injected failures and the device list, returns to its default.
  const int live = Config().LiveObjects;
  Config() = MakeDefaultAdapter();
  Config().LiveObjects = live;
}

bool IsDirect3D9Available() { return Config().Available; }

// Returns null if the library is configured as absent, creation is set to fail, or the version
// does not match. The caller owns the returned object and ends that ownership with Release.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
  if (!Config().Available || Config().FailCreate) return nullptr;
  if ((sdkVersion & 0x7FFFFFFFu) != D3D_SDK_VERSION) return nullptr;  // the top bit asks for debug output
  return new IDirect3D9();
}

// ---------------------------------------------------------------------------------------

TD3D9Unknown::TD3D9Unknown() { ++Config().LiveObjects; }
TD3D9Unknown::~TD3D9Unknown() { --Config().LiveObjects; }

uint32_t TD3D9Unknown::Release() {
  // The count is copied to a local because the object, and FRefs with it, may be gone by the time
  // the value is returned.
  const uint32_t left = --FRefs;
  if (left == 0) delete this;
  return left;
}

// ---------------------------------------------------------------------------------------

IDirect3DSurface9::IDirect3DSurface9(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t usage,
                                     D3DPOOL pool) {
  FDesc.Format = format;
  FDesc.Type = D3DRTYPE_SURFACE;
  FDesc.Usage = usage;
  FDesc.Pool = pool;
  FDesc.Width = width;
  FDesc.Height = height;
  const size_t pixels = static_cast<size_t>(width) * height;
  // A surface has either depth and stencil arrays or colour bytes, never both, and the accessors
  // check the format before touching either. Depth starts at 1.0, the far end of the range, and
  // colour starts with all bytes zero.
  if (IsDepthFormat()) {
    FDepth.assign(pixels, 1.0f);
    FStencil.assign(pixels, 0);
  } else {
    FBits.assign(pixels * BytesPerPixel(), 0);
  }
}

bool IDirect3DSurface9::IsDepthFormat() const { return IsDepth(FDesc.Format); }

// Depth formats report 0 because they have no byte array; their values live in FDepth and
// FStencil.
uint32_t IDirect3DSurface9::BytesPerPixel() const {
  if (FDesc.Format == D3DFMT_A4R4G4B4) return 2;
  return IsDepthFormat() ? 0 : 4;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = FDesc;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t) {
  // Only one lock may be open at a time, and depth surfaces cannot be locked since they have no
  // bytes to hand out.
  if (locked == nullptr || FLocked || IsDepthFormat()) return D3DERR_INVALIDCALL;
  const int32_t pitch = static_cast<int32_t>(FDesc.Width * BytesPerPixel());
  size_t offset = 0;
  if (rect != nullptr) {
    // Right and bottom are exclusive, so they may equal the surface size, while an empty or
    // inverted rectangle is refused.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<int32_t>(FDesc.Width) ||
        rect->bottom > static_cast<int32_t>(FDesc.Height) || rect->left >= rect->right ||
        rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    // The pointer moves to the rectangle's top-left pixel, but the pitch stays that of a full row.
    // On a 64-pixel-wide, 4-byte surface, left 10 and top 2 give 2 * 256 + 40 = 552.
    offset = static_cast<size_t>(rect->top) * pitch + static_cast<size_t>(rect->left) * BytesPerPixel();
  }
  locked->Pitch = pitch;
  locked->pBits = FBits.data() + offset;
  FLocked = true;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
  if (!FLocked) return D3DERR_INVALIDCALL;
  FLocked = false;
  return D3D_OK;
}

// Reads one pixel as 32-bit ARGB whatever the colour format. Coordinates outside the surface and
// depth surfaces give 0, which cannot be told apart from a transparent black pixel.
uint32_t IDirect3DSurface9::Pixel(uint32_t x, uint32_t y) const {
  if (x >= FDesc.Width || y >= FDesc.Height || IsDepthFormat()) return 0;
  const size_t i = (static_cast<size_t>(y) * FDesc.Width + x) * BytesPerPixel();
  if (FDesc.Format == D3DFMT_A4R4G4B4) {
    const uint32_t v = FBits[i] | (FBits[i + 1] << 8);
    const uint32_t a = (v >> 12) & 15, r = (v >> 8) & 15, g = (v >> 4) & 15, b = v & 15;
    // Multiplying by 17 repeats the four bits in both halves of the byte, so 0 stays 0, 8 becomes
    // 136 and 15 becomes 255. The full range is reached without rounding.
    return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
  }
  uint32_t v = FBits[i] | (FBits[i + 1] << 8) | (FBits[i + 2] << 16) | (static_cast<uint32_t>(FBits[i + 3]) << 24);
  // The top byte carries no alpha in this format, so the pixel is reported as opaque whatever was
  // stored there.
  if (FDesc.Format == D3DFMT_X8R8G8B8) v |= 0xFF000000u;
  return v;
}

float IDirect3DSurface9::Depth(uint32_t x, uint32_t y) const {
  if (!IsDepthFormat() || x >= FDesc.Width || y >= FDesc.Height) return 0.0f;
  return FDepth[static_cast<size_t>(y) * FDesc.Width + x];
}

uint8_t IDirect3DSurface9::Stencil(uint32_t x, uint32_t y) const {
  if (!IsDepthFormat() || x >= FDesc.Width || y >= FDesc.Height) return 0;
  return FStencil[static_cast<size_t>(y) * FDesc.Width + x];
}

void IDirect3DSurface9::Fill(const RECT& area, uint32_t flags, D3DCOLOR color, float z, uint8_t stencil) {
  // The area is clipped to the surface, with right and bottom exclusive. A rectangle wholly
  // outside leaves left >= right or top >= bottom, so the loops do not run.
  const int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int32_t right = std::min(area.right, static_cast<int32_t>(FDesc.Width));
  const int32_t bottom = std::min(area.bottom, static_cast<int32_t>(FDesc.Height));
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const size_t p = static_cast<size_t>(y) * FDesc.Width + static_cast<size_t>(x);
      // Each kind of surface obeys only its own flags. Clear can therefore pass the same flag set
      // to the colour target and to the depth surface, and depth and stencil can be cleared
      // separately.
      if (IsDepthFormat()) {
        if (flags & D3DCLEAR_ZBUFFER) FDepth[p] = z;
        if (flags & D3DCLEAR_STENCIL) FStencil[p] = stencil;
      } else if (flags & D3DCLEAR_TARGET) {
        uint8_t* d = FBits.data() + p * BytesPerPixel();
        if (FDesc.Format == D3DFMT_A4R4G4B4) {
          // Keeps the upper four bits of each channel: colour 0xFF804020 becomes 0xF842. The two
          // bytes are stored low byte first, the order in which Pixel reads them back.
          const uint32_t v = ((color >> 28) & 15) << 12 | ((color >> 20) & 15) << 8 | ((color >> 12) & 15) << 4 |
                             ((color >> 4) & 15);
          d[0] = static_cast<uint8_t>(v);
          d[1] = static_cast<uint8_t>(v >> 8);
        } else {
          // Stores the lowest byte first, so memory holds blue, green, red, alpha.
          for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(color >> (8 * k));
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------

IDirect3DTexture9::IDirect3DTexture9(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t usage,
                                     D3DPOOL pool)
    : FLevel0(new IDirect3DSurface9(width, height, format, usage, pool)) {}

// Gives up only the texture's own reference. A surface obtained through GetSurfaceLevel and still
// held elsewhere outlives the texture.
IDirect3DTexture9::~IDirect3DTexture9() { FLevel0->Release(); }

HRESULT IDirect3DTexture9::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const {
  if (level != 0) return D3DERR_INVALIDCALL;
  return FLevel0->GetDesc(desc);
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) {
  // The output is cleared before the remaining checks, so a caller that ignores the result finds
  // null rather than a stale pointer.
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  HRESULT injected;
  // FailingCalls maps a method name to the error it must return. The entry is looked up, not
  // removed, so the call goes on failing while the entry is there.
  auto it = Config().FailingCalls.find("GetSurfaceLevel");
  if (it != Config().FailingCalls.end()) {
    injected = it->second;
    return injected;
  }
  if (level != 0) return D3DERR_INVALIDCALL;
  // This reference belongs to the caller, who must release it.
  FLevel0->AddRef();
  *surface = FLevel0;
  return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
  // The injected failure applies to locks made through the texture. Locking the level 0 surface
  // directly does not consult the table.
  auto it = Config().FailingCalls.find("LockRect");
  if (it != Config().FailingCalls.end()) return it->second;
  if (level != 0) return D3DERR_INVALIDCALL;
  return FLevel0->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture9::UnlockRect(uint32_t level) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return FLevel0->UnlockRect();
}

// ---------------------------------------------------------------------------------------

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool)
    : FData(length, 0), FUsage(usage), FFVF(fvf), FPool(pool) {}

HRESULT IDirect3DVertexBuffer9::Lock(uint32_t offset, uint32_t size, void** data, uint32_t) {
  if (data == nullptr || FLocked || offset > FData.size()) return D3DERR_INVALIDCALL;
  // A size of 0 skips this test and exposes everything from the offset to the end. The sum is
  // taken in 64 bits so that a large offset and size cannot wrap: length 100, offset 80 and size
  // 30 give 110 and are refused.
  if (size != 0 && offset + static_cast<uint64_t>(size) > FData.size()) return D3DERR_INVALIDCALL;
  *data = FData.data() + offset;
  FLocked = true;
  return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::Unlock() {
  if (!FLocked) return D3DERR_INVALIDCALL;
  FLocked = false;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------

HRESULT IDirect3D9::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const {
  if (caps == nullptr || adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  // Argument errors come first; a configured failure is then returned as it stands, leaving the
  // caller's structure unwritten.
  if (FAILED(Config().GetDeviceCapsResult)) return Config().GetDeviceCapsResult;
  *caps = Config().Caps;
  return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const {
  if (mode == nullptr || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  *mode = Config().DisplayMode;
  return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const {
  // The adapter format must equal that of the current desktop mode, so changing DisplayMode in the
  // configuration also changes which queries are valid.
  if (adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL || adapterFormat != Config().DisplayMode.Format)
    return D3DERR_INVALIDCALL;
  // Depth-stencil queries are answered from the configured list and must name a plain surface.
  // Other queries are checked against the fixed colour formats, without regard to the resource
  // type.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    if (resourceType != D3DRTYPE_SURFACE) return D3DERR_INVALIDCALL;
    const auto& formats = Config().DepthFormats;
    return std::find(formats.begin(), formats.end(), checkFormat) != formats.end() ? D3D_OK
                                                                                  : D3DERR_NOTAVAILABLE;
  }
  return IsColour(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* identifier) const {
  if (identifier == nullptr || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  *identifier = Config().Identifier;
  return D3D_OK;
}

uint32_t IDirect3D9::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const {
  // Modes are listed under this one format. Any other format, or another adapter, has a count of
  // 0.
  if (adapter != D3DADAPTER_DEFAULT || format != D3DFMT_X8R8G8B8) return 0;
  return static_cast<uint32_t>(Config().Modes.size());
}

HRESULT IDirect3D9::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode,
                                     D3DDISPLAYMODE* result) const {
  // The count is 0 for a wrong adapter or format, so this one comparison rejects those as well as
  // an index past the end.
  if (result == nullptr || mode >= GetAdapterModeCount(adapter, format)) return D3DERR_INVALIDCALL;
  *result = Config().Modes[mode];
  return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  // The attempt is logged before the other arguments are checked, so refused attempts appear too,
  // and the list shows the order in which a caller tried its processing modes.
  Config().CreateDeviceTries.push_back(behaviorFlags);
  if (params == nullptr || adapter != D3DADAPTER_DEFAULT || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  int kind = -1;
  // The kind is the index into CreateDeviceResult: 0 for hardware, 1 for mixed, 2 for software.
  // With several flags set, the first match in this order wins; with none, the call is refused.
  if (behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) kind = 0;
  else if (behaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) kind = 1;
  else if (behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) kind = 2;
  if (kind < 0) return D3DERR_INVALIDCALL;
  if (FAILED(Config().CreateDeviceResult[kind])) return Config().CreateDeviceResult[kind];
  if (params->EnableAutoDepthStencil) {
    const auto& formats = Config().DepthFormats;
    if (std::find(formats.begin(), formats.end(), params->AutoDepthStencilFormat) == formats.end())
      return D3DERR_INVALIDCALL;
  }
  // A windowed device with a zero size takes the size of its window; the stand-in has no
  // window, so it takes the desktop's.
  if (params->BackBufferWidth == 0) params->BackBufferWidth = Config().DisplayMode.Width;
  // The sizes and format are filled in within the caller's own structure before the device copies
  // it, so the caller can read back what was actually chosen.
  if (params->BackBufferHeight == 0) params->BackBufferHeight = Config().DisplayMode.Height;
  if (params->BackBufferFormat == D3DFMT_UNKNOWN) params->BackBufferFormat = Config().DisplayMode.Format;
  *device = new IDirect3DDevice9(this, focusWindow, behaviorFlags, *params);
  // The list takes no reference. The device removes itself from it on destruction, which keeps the
  // list free of dangling pointers.
  Config().CreatedDevices.push_back(*device);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------

IDirect3DDevice9::IDirect3DDevice9(IDirect3D9* owner, HWND focusWindow, uint32_t behaviorFlags,
                                   const D3DPRESENT_PARAMETERS& params)
    : FOwner(owner), FFocusWindow(focusWindow), FBehaviorFlags(behaviorFlags), FParams(params) {
  // The device keeps its creator alive, so the caller may release the IDirect3D9 object first.
  FOwner->AddRef();
  FBackBuffer = new IDirect3DSurface9(params.BackBufferWidth, params.BackBufferHeight, params.BackBufferFormat,
                                      D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  // The back buffer now has two references: one from its creation, kept in FBackBuffer, and one
  // for being bound. Binding another target drops the second, and the buffer survives for
  // GetBackBuffer. The automatic depth surface below is held the same way.
  SetRef(FRenderTarget, FBackBuffer);
  if (params.EnableAutoDepthStencil) {
    FAutoDepth = new IDirect3DSurface9(params.BackBufferWidth, params.BackBufferHeight,
                                       params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    SetRef(FDepthStencil, FAutoDepth);
  }
  FViewport.Width = params.BackBufferWidth;
  FViewport.Height = params.BackBufferHeight;
  // The documented defaults of the states the renderer sets.
  FRenderStates = {{D3DRS_ZENABLE, params.EnableAutoDepthStencil ? 1u : 0u},
                   {D3DRS_ZWRITEENABLE, 1},
                   {D3DRS_ALPHATESTENABLE, 0},
                   {D3DRS_SRCBLEND, D3DBLEND_ONE},
                   {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                   {D3DRS_CULLMODE, D3DCULL_CCW},
                   {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                   {D3DRS_ALPHAREF, 0},
                   {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                   {D3DRS_ALPHABLENDENABLE, 0},
                   {D3DRS_FOGENABLE, 0},
                   {D3DRS_SPECULARENABLE, 0},
                   {D3DRS_STENCILENABLE, 0},
                   {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
                   {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
                   {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
                   {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                   {D3DRS_STENCILREF, 0},
                   {D3DRS_STENCILMASK, 0xFFFFFFFFu},
                   {D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu},
                   {D3DRS_CLIPPING, 1},
                   {D3DRS_LIGHTING, 1},
                   {D3DRS_COLORVERTEX, 1},
                   {D3DRS_NORMALIZENORMALS, 0},
                   {D3DRS_COLORWRITEENABLE, 0xF}};
}

IDirect3DDevice9::~IDirect3DDevice9() {
  auto& created = Config().CreatedDevices;
  // If the configuration was reset after this device was created, the list no longer contains it
  // and the erase removes nothing.
  created.erase(std::remove(created.begin(), created.end(), this), created.end());
  for (auto*& t : FTextures) {
    if (t != nullptr) t->Release();
    t = nullptr;
  }
  if (FStream != nullptr) FStream->Release();
  // Unbinding drops the binding references; the creation references of the back buffer and depth
  // surface follow. A surface that the caller still holds stays alive after the device.
  SetRef(FRenderTarget, nullptr);
  SetRef(FDepthStencil, nullptr);
  FBackBuffer->Release();
  if (FAutoDepth != nullptr) FAutoDepth->Release();
  // The owner goes last, since this may be its final reference.
  FOwner->Release();
}

// Looks up an injected failure by method name. The result is written only when true is returned,
// so callers may leave their variable uninitialised. Despite the name, the entry stays in the
// table.
bool IDirect3DDevice9::TakeFailure(const char* call, HRESULT* result) const {
  auto it = Config().FailingCalls.find(call);
  if (it == Config().FailingCalls.end()) return false;
  *result = it->second;
  return true;
}

uint32_t IDirect3DDevice9::GetAvailableTextureMem() const {
  const uint64_t mem = Config().AvailableTextureMem;
  // Sizes that do not fit in 32 bits are reported as the largest value rather than truncated; 4
  // GiB would otherwise come out as 0.
  return mem > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(mem);
}

HRESULT IDirect3DDevice9::TestCooperativeLevel() const {
  // A lost device has two stages: while FResettable is false the caller can only wait, and once it
  // is true the answer changes to say that a reset is possible.
  if (!FLost) return D3D_OK;
  return FResettable ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
}

HRESULT IDirect3DDevice9::BeginScene() {
  HRESULT injected;
  // An injected failure leaves FInScene as it was, so draws that follow a failed BeginScene are
  // refused.
  if (TakeFailure("BeginScene", &injected)) return injected;
  if (FInScene) return D3DERR_INVALIDCALL;
  FInScene = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
  HRESULT injected;
  if (TakeFailure("EndScene", &injected)) {
    // Even a failing EndScene closes the scene, so the next BeginScene or Present is not refused
    // on account of a scene left open.
    FInScene = false;
    return injected;
  }
  if (!FInScene) return D3DERR_INVALIDCALL;
  FInScene = false;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
  // Loss is reported ahead of the open-scene check. The counter below rises only for presents that
  // succeed.
  if (FLost) return D3DERR_DEVICELOST;
  if (FInScene) return D3DERR_INVALIDCALL;
  ++FPresentCount;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                                uint32_t stencil) {
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && FDepthStencil == nullptr) return D3DERR_INVALIDCALL;
  // Either both a count and a rectangle array are given or neither is; one without the other is
  // refused.
  if ((count == 0) != (rects == nullptr)) return D3DERR_INVALIDCALL;
  // One record is kept for each accepted call, however many rectangles it has. Calls refused above
  // leave no trace.
  ClearCalls.push_back({flags, color, z, stencil});
  std::vector<RECT> areas;
  // Without rectangles the area is the viewport. A viewport at (10, 20) of size 100 by 50 gives
  // left 10, top 20, right 110, bottom 70.
  if (count == 0) {
    areas.push_back({static_cast<int32_t>(FViewport.X), static_cast<int32_t>(FViewport.Y),
                     static_cast<int32_t>(FViewport.X + FViewport.Width),
                     static_cast<int32_t>(FViewport.Y + FViewport.Height)});
  } else {
    areas.assign(rects, rects + count);
  }
  for (const RECT& r : areas) {
    // The stencil argument is 0 here because a colour surface does not use it. The depth surface
    // gets the real value, cut to its low 8 bits.
    if ((flags & D3DCLEAR_TARGET) && FRenderTarget != nullptr) FRenderTarget->Fill(r, flags, color, z, 0);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && FDepthStencil != nullptr)
      FDepthStencil->Fill(r, flags, color, z, static_cast<uint8_t>(stencil));
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  FViewport = *viewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = FViewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  HRESULT injected;
  if (TakeFailure("SetRenderState", &injected)) return injected;
  FRenderStates[state] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) const {
  if (value == nullptr) return D3DERR_INVALIDCALL;
  // A state that was neither set nor given a default in the constructor reads as 0, and the call
  // still succeeds.
  auto it = FRenderStates.find(state);
  *value = it == FRenderStates.end() ? 0 : it->second;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  // The key holds the sampler in the upper 32 bits and the state type in the lower 32, so sampler
  // 1 with type 5 is 0x100000005 and no two pairs collide. Texture stage states use the same
  // packing in a map of their own.
  FSamplerStates[(static_cast<uint64_t>(sampler) << 32) | type] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  FStageStates[(static_cast<uint64_t>(stage) << 32) | type] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const {
  if (value == nullptr) return D3DERR_INVALIDCALL;
  auto it = FSamplerStates.find((static_cast<uint64_t>(sampler) << 32) | type);
  // The documented defaults: wrap addressing, point filtering without mip-maps.
  const uint32_t fallback = type <= D3DSAMP_ADDRESSW ? D3DTADDRESS_WRAP
                            : type == D3DSAMP_MIPFILTER ? D3DTEXF_NONE
                                                        : D3DTEXF_POINT;
  *value = it == FSamplerStates.end() ? fallback : it->second;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
  if (value == nullptr) return D3DERR_INVALIDCALL;
  auto it = FStageStates.find((static_cast<uint64_t>(stage) << 32) | type);
  // A stored value wins; the defaults below are computed on each read and are not written into the
  // map.
  if (it != FStageStates.end()) {
    *value = it->second;
    return D3D_OK;
  }
  // The documented defaults of stage 0: modulate the texture with the diffuse colour,
  // alpha from the texture; the later stages are disabled.
  switch (type) {
    case D3DTSS_COLOROP: *value = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE; break;
    case D3DTSS_ALPHAOP: *value = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE; break;
    case D3DTSS_COLORARG1:
    case D3DTSS_ALPHAARG1: *value = D3DTA_TEXTURE; break;
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG2: *value = D3DTA_CURRENT; break;
    default: *value = 0; break;
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(uint32_t fvf) {
  FFVF = fvf;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(uint32_t stage, IDirect3DTexture9* texture) {
  HRESULT injected;
  if (TakeFailure("SetTexture", &injected)) return injected;
  if (stage >= 8) return D3DERR_INVALIDCALL;
  // As in SetRef, the new reference is taken before the old one is dropped, so binding the texture
  // that is already bound cannot destroy it. Null unbinds the stage.
  if (texture != nullptr) texture->AddRef();
  if (FTextures[stage] != nullptr) FTextures[stage]->Release();
  FTextures[stage] = texture;
  return D3D_OK;
}

// The pointer is returned without an added reference, unlike the Get methods for surfaces, so the
// caller must not release it. A stage of 8 or more gives null.
IDirect3DTexture9* IDirect3DDevice9::CurrentTexture(uint32_t stage) const {
  return stage < 8 ? FTextures[stage] : nullptr;
}

HRESULT IDirect3DDevice9::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                          uint32_t stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  // The stream reference follows the same order as SetTexture. Offset and stride are stored
  // unchecked, and DrawPrimitive tests them against the buffer's length.
  if (buffer != nullptr) buffer->AddRef();
  if (FStream != nullptr) FStream->Release();
  FStream = buffer;
  FStreamOffset = offset;
  FStreamStride = stride;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
  // The buffer must be unlocked before drawing, so filling it means Lock, write, Unlock, then
  // draw.
  if (!FInScene || FStream == nullptr || FStream->IsLocked()) return D3DERR_INVALIDCALL;
  // With stream offset 48, stride 24 and start vertex 4, the first byte is 48 + 96 = 144. Two
  // listed triangles take 6 * 24 = 144 bytes, so the buffer needs at least 288. The arithmetic is
  // 64-bit to avoid wrapping.
  const uint64_t first = FStreamOffset + static_cast<uint64_t>(startVertex) * FStreamStride;
  const uint64_t bytes = static_cast<uint64_t>(VertexCount(type, primitiveCount)) * FStreamStride;
  if (first + bytes > FStream->Length()) return D3DERR_INVALIDCALL;
  TD3D9DrawCall call;
  call.UserPointer = false;
  call.PrimitiveType = type;
  call.StartVertex = startVertex;
  call.PrimitiveCount = primitiveCount;
  call.FVF = FFVF;
  call.Texture = FTextures[0];
  call.RenderTarget = FRenderTarget;
  // The bytes are copied, so refilling or releasing the buffer later does not change what this
  // call recorded.
  call.Vertices.assign(FStream->Data().begin() + static_cast<std::ptrdiff_t>(first),
                       FStream->Data().begin() + static_cast<std::ptrdiff_t>(first + bytes));
  DrawCalls.push_back(std::move(call));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                          uint32_t stride) {
  HRESULT injected;
  if (TakeFailure("DrawPrimitiveUP", &injected)) return injected;
  if (!FInScene || vertices == nullptr || stride == 0) return D3DERR_INVALIDCALL;
  // The stride must match the vertex format exactly, with no padding. When no format is set the
  // check is skipped and any non-zero stride is accepted.
  if (FFVF != 0 && stride != FVFStride(FFVF)) return D3DERR_INVALIDCALL;
  TD3D9DrawCall call;
  call.UserPointer = true;
  call.PrimitiveType = type;
  call.PrimitiveCount = primitiveCount;
  call.FVF = FFVF;
  call.Texture = FTextures[0];
  call.RenderTarget = FRenderTarget;
  const auto* p = static_cast<const uint8_t*>(vertices);
  // The caller's memory need only last for this call, because the vertices are copied. It must
  // hold the full vertex count times the stride, as its length cannot be checked here.
  call.Vertices.assign(p, p + static_cast<size_t>(VertexCount(type, primitiveCount)) * stride);
  DrawCalls.push_back(std::move(call));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  FTransforms[state] = *matrix;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  // A transform that was never set reads as a default-constructed matrix, and the call succeeds.
  auto it = FTransforms.find(state);
  *matrix = it == FTransforms.end() ? D3DMATRIX() : it->second;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material) {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  FMaterial = *material;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) const {
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = FMaterial;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetLight(uint32_t index, const D3DLIGHT9* light) {
  if (light == nullptr) return D3DERR_INVALIDCALL;
  FLights[index] = *light;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight(uint32_t index, D3DLIGHT9* light) const {
  auto it = FLights.find(index);
  // Unlike render states and transforms, a light that was never set is an error and not a default.
  if (light == nullptr || it == FLights.end()) return D3DERR_INVALIDCALL;
  *light = it->second;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(uint32_t index, bool enable) {
  // The switch is stored apart from the light's data, so enabling an index does not make GetLight
  // succeed for it.
  FLightEnabled[index] = enable;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable(uint32_t index, bool* enable) const {
  auto it = FLightEnabled.find(index);
  if (enable == nullptr || it == FLightEnabled.end()) return D3DERR_INVALIDCALL;
  *enable = it->second;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  HRESULT injected;
  // The output is already null at this point, so both an injected failure and a bad index leave
  // the caller with null. On success the caller owns one reference.
  if (TakeFailure("GetRenderTarget", &injected)) return injected;
  if (index != 0) return D3DERR_INVALIDCALL;
  if (FRenderTarget == nullptr) return D3DERR_NOTFOUND;
  FRenderTarget->AddRef();
  *surface = FRenderTarget;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
  HRESULT injected;
  if (TakeFailure("SetRenderTarget", &injected)) return injected;
  if (index != 0 || surface == nullptr) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  // Only surfaces created with render-target usage can be bound. The check precedes any change, so
  // a refused call keeps the old target and viewport.
  if ((desc.Usage & D3DUSAGE_RENDERTARGET) == 0) return D3DERR_INVALIDCALL;
  SetRef(FRenderTarget, surface);
  // Setting a render target resets the viewport to the whole target.
  FViewport = D3DVIEWPORT9();
  FViewport.Width = desc.Width;
  // A caller that wants a smaller viewport must set it after binding the target, since any earlier
  // setting is lost here.
  FViewport.Height = desc.Height;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  HRESULT injected;
  if (TakeFailure("GetDepthStencilSurface", &injected)) return injected;
  // Having no depth surface is reported as not found, distinct from an invalid call, so a caller
  // can tell the two apart.
  if (FDepthStencil == nullptr) return D3DERR_NOTFOUND;
  FDepthStencil->AddRef();
  *surface = FDepthStencil;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  HRESULT injected;
  if (TakeFailure("SetDepthStencilSurface", &injected)) return injected;
  // Null is allowed and unbinds the depth surface. From then on Clear refuses depth or stencil
  // flags.
  if (surface != nullptr && !surface->IsDepthFormat()) return D3DERR_INVALIDCALL;
  SetRef(FDepthStencil, surface);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t, IDirect3DSurface9** surface) {
  if (surface == nullptr || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
  // This is the device's own buffer even while another render target is bound. The caller must
  // release the added reference. A refused call leaves the output untouched.
  FBackBuffer->AddRef();
  *surface = FBackBuffer;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  // Device loss takes precedence over null arguments, so a lost device reports loss in either
  // case.
  if (renderTarget == nullptr || destination == nullptr || FLost) return FLost ? D3DERR_DEVICELOST : D3DERR_INVALIDCALL;
  D3DSURFACE_DESC from, to;
  renderTarget->GetDesc(&from);
  destination->GetDesc(&to);
  // Equal size and format guarantee byte arrays of equal length, which is what lets the next step
  // copy them whole. The destination must be in system memory and unlocked.
  if ((from.Usage & D3DUSAGE_RENDERTARGET) == 0 || to.Pool != D3DPOOL_SYSTEMMEM || from.Width != to.Width ||
      from.Height != to.Height || from.Format != to.Format || destination->IsLocked())
    return D3DERR_INVALIDCALL;
  destination->Bits() = renderTarget->Bits();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void*) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Level counts of 0 and 1 both yield a texture with the single level 0, the only level its
  // methods accept.
  if (width == 0 || height == 0 || levels > 1) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_A4R4G4B4) return D3DERR_INVALIDCALL;
  if (width > Config().Caps.MaxTextureWidth || height > Config().Caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Loss blocks only textures in the default pool; those in other pools can still be created.
  if (FLost && pool == D3DPOOL_DEFAULT) return D3DERR_DEVICELOST;
  *texture = new IDirect3DTexture9(width, height, format, usage, pool);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  HRESULT injected;
  // An injected failure is returned before the length is examined, with the output already null.
  if (TakeFailure("CreateVertexBuffer", &injected)) return injected;
  if (length == 0) return D3DERR_INVALIDCALL;
  *buffer = new IDirect3DVertexBuffer9(length, usage, fvf, pool);
  return D3D_OK;
}
