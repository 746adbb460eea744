#pragma once
// The Direct3D 9 interface the renderer talks to, as an in-memory stand-in.
//
// Linux has no Direct3D 9, so at run time "loading" it fails (IsDirect3D9Available is
// false) and the renderer takes OpenGL. Tests switch the stand-in on through
// D3D9StandIn(), set the adapter's capabilities, modes and failures, and then check
// what the renderer created, set and drew: surfaces and textures keep their pixels in
// memory, and every draw call and clear is recorded on the device.
//
// Names, constants and call shapes follow Direct3D 9 so that renderer code reads the same
// as against the real thing; only the calls and fields the renderer uses exist.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using HRESULT = int32_t;
using HWND = uintptr_t;
using D3DCOLOR = uint32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;
constexpr uint32_t TRUE_D3D = 1;
constexpr uint32_t FALSE_D3D = 0;

enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_D24FS8 = 83,
};

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
enum D3DRESOURCETYPE : uint32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VERTEXBUFFER = 6 };
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};
enum D3DTRANSFORMSTATETYPE : uint32_t { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };
enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_COLORVERTEX = 141,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_COLORWRITEENABLE = 168,
};
constexpr uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
constexpr uint32_t D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5,
                   D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8;
constexpr uint32_t D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DSTENCILOP_KEEP = 1, D3DSTENCILOP_ZERO = 2, D3DSTENCILOP_REPLACE = 3, D3DSTENCILOP_INCRSAT = 4,
                   D3DSTENCILOP_INCR = 7;
// Texture-stage states and their values.
constexpr uint32_t D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_COLORARG2 = 3, D3DTSS_ALPHAOP = 4,
                   D3DTSS_ALPHAARG1 = 5, D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2;
// Sampler states and their values.
constexpr uint32_t D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_ADDRESSW = 3, D3DSAMP_MAGFILTER = 5,
                   D3DSAMP_MINFILTER = 6, D3DSAMP_MIPFILTER = 7;
constexpr uint32_t D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2;
constexpr uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3;

constexpr uint32_t D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4;
constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 1, D3DPTEXTURECAPS_ALPHA = 4;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHA = 16, D3DPBLENDCAPS_INVSRCALPHA = 32;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;
constexpr uint32_t D3DUSAGE_RENDERTARGET = 1, D3DUSAGE_DEPTHSTENCIL = 2, D3DUSAGE_WRITEONLY = 8,
                   D3DUSAGE_DYNAMIC = 0x200;
constexpr uint32_t D3DLOCK_READONLY = 0x10, D3DLOCK_DISCARD = 0x2000;
constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 1;
constexpr uint32_t D3DFVF_XYZ = 0x002, D3DFVF_NORMAL = 0x010, D3DFVF_DIFFUSE = 0x040,
                   D3DFVF_SPECULAR = 0x080, D3DFVF_TEX1 = 0x100;

struct D3DCAPS9 {
  // Only the capabilities the renderer tests.
  uint32_t MaxTextureWidth = 0;
  uint32_t MaxTextureHeight = 0;
  uint32_t TextureCaps = 0;
  uint32_t SrcBlendCaps = 0;
  uint32_t DestBlendCaps = 0;
};

struct D3DADAPTER_IDENTIFIER9 {
  std::string Driver;
  std::string Description;
  std::string DeviceName;
  int64_t DriverVersion = 0;
};

struct D3DDISPLAYMODE {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t RefreshRate = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS {
  uint32_t BackBufferWidth = 0;
  uint32_t BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  uint32_t BackBufferCount = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  uint32_t MultiSampleQuality = 0;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  HWND hDeviceWindow = 0;
  bool Windowed = false;
  bool EnableAutoDepthStencil = false;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  uint32_t Flags = 0;
  uint32_t FullScreen_RefreshRateInHz = 0;
  uint32_t PresentationInterval = 0;
};

struct D3DVIEWPORT9 {
  uint32_t X = 0, Y = 0, Width = 0, Height = 0;
  float MinZ = 0.0f, MaxZ = 1.0f;
};
struct D3DCOLORVALUE {
  float r = 0, g = 0, b = 0, a = 0;
};
struct D3DVECTOR {
  float x = 0, y = 0, z = 0;
};
struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power = 0;
};
struct D3DLIGHT9 {
  D3DLIGHTTYPE Type = D3DLIGHT_POINT;
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position, Direction;
  float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0, Phi = 0;
};
struct D3DMATRIX {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct D3DLOCKED_RECT {
  int32_t Pitch = 0;
  void* pBits = nullptr;
};
struct D3DSURFACE_DESC {
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
  uint32_t Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  uint32_t Width = 0, Height = 0;
};
struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Reference counting as in COM: an object starts with one reference; the last Release
// frees it.
class TD3D9Unknown {
 public:
  uint32_t AddRef() { return ++FRefs; }
  uint32_t Release();
  uint32_t RefCount() const { return FRefs; }

 protected:
  TD3D9Unknown();
  virtual ~TD3D9Unknown();
  TD3D9Unknown(const TD3D9Unknown&) = delete;
  TD3D9Unknown& operator=(const TD3D9Unknown&) = delete;

 private:
  uint32_t FRefs = 1;
};

// A surface in memory. Colour formats keep their pixels as the format lays them out
// (4 or 2 bytes per pixel); depth formats keep one float depth and one stencil byte per
// pixel and cannot be locked.
class IDirect3DSurface9 : public TD3D9Unknown {
 public:
  IDirect3DSurface9(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t usage, D3DPOOL pool);

  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
  HRESULT UnlockRect();

  // Stand-in access for tests and for the device's own clears and copies.
  bool IsDepthFormat() const;
  uint32_t BytesPerPixel() const;
  bool IsLocked() const { return FLocked; }
  uint32_t Width() const { return FDesc.Width; }
  uint32_t Height() const { return FDesc.Height; }
  // The pixel as A8R8G8B8 (X8R8G8B8 reads with alpha 255, A4R4G4B4 widened).
  uint32_t Pixel(uint32_t x, uint32_t y) const;
  float Depth(uint32_t x, uint32_t y) const;
  uint8_t Stencil(uint32_t x, uint32_t y) const;
  void Fill(const RECT& area, uint32_t colorFlags, D3DCOLOR color, float z, uint8_t stencil);
  std::vector<uint8_t>& Bits() { return FBits; }

 private:
  D3DSURFACE_DESC FDesc;
  std::vector<uint8_t> FBits;
  std::vector<float> FDepth;
  std::vector<uint8_t> FStencil;
  bool FLocked = false;
};

// A texture of one level.
class IDirect3DTexture9 : public TD3D9Unknown {
 public:
  IDirect3DTexture9(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t usage, D3DPOOL pool);
  ~IDirect3DTexture9() override;

  uint32_t GetLevelCount() const { return 1; }
  HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
  HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface);
  HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
  HRESULT UnlockRect(uint32_t level);

  IDirect3DSurface9* Level0() const { return FLevel0; }

 private:
  IDirect3DSurface9* FLevel0;
};

class IDirect3DVertexBuffer9 : public TD3D9Unknown {
 public:
  IDirect3DVertexBuffer9(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool);

  HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  HRESULT Unlock();

  uint32_t Length() const { return static_cast<uint32_t>(FData.size()); }
  uint32_t Usage() const { return FUsage; }
  uint32_t FVF() const { return FFVF; }
  D3DPOOL Pool() const { return FPool; }
  bool IsLocked() const { return FLocked; }
  const std::vector<uint8_t>& Data() const { return FData; }

 private:
  std::vector<uint8_t> FData;
  uint32_t FUsage;
  uint32_t FFVF;
  D3DPOOL FPool;
  bool FLocked = false;
};

// One recorded draw call.
struct TD3D9DrawCall {
  bool UserPointer = false;  // DrawPrimitiveUP rather than DrawPrimitive
  D3DPRIMITIVETYPE PrimitiveType = D3DPT_TRIANGLELIST;
  uint32_t StartVertex = 0;
  uint32_t PrimitiveCount = 0;
  uint32_t FVF = 0;
  IDirect3DTexture9* Texture = nullptr;  // stage 0, not referenced
  IDirect3DSurface9* RenderTarget = nullptr;  // not referenced
  std::vector<uint8_t> Vertices;  // the vertices drawn, copied
};

struct TD3D9ClearCall {
  uint32_t Flags = 0;
  D3DCOLOR Color = 0;
  float Z = 0;
  uint32_t Stencil = 0;
};

class IDirect3D9;

class IDirect3DDevice9 : public TD3D9Unknown {
 public:
  IDirect3DDevice9(IDirect3D9* owner, HWND focusWindow, uint32_t behaviorFlags,
                   const D3DPRESENT_PARAMETERS& params);
  ~IDirect3DDevice9() override;

  uint32_t GetAvailableTextureMem() const;
  HRESULT TestCooperativeLevel() const;
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty);
  HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil);
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) const;
  HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  HRESULT GetSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) const;
  HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  HRESULT GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
  HRESULT SetFVF(uint32_t fvf);
  HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture);
  HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride);
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  HRESULT SetMaterial(const D3DMATERIAL9* material);
  HRESULT GetMaterial(D3DMATERIAL9* material) const;
  HRESULT SetLight(uint32_t index, const D3DLIGHT9* light);
  HRESULT GetLight(uint32_t index, D3DLIGHT9* light) const;
  HRESULT LightEnable(uint32_t index, bool enable);
  HRESULT GetLightEnable(uint32_t index, bool* enable) const;
  HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface);
  HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface);
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
  HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, IDirect3DSurface9** surface);
  HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination);
  HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle);
  HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, void* sharedHandle);

  // Stand-in access for tests.
  void LoseDevice() {
    FLost = true;
    FResettable = false;
  }
  // A lost device that could now be reset: TestCooperativeLevel answers
  // D3DERR_DEVICENOTRESET instead of D3DERR_DEVICELOST.
  void MakeResettable() { FResettable = true; }
  bool IsLost() const { return FLost; }
  uint32_t BehaviorFlags() const { return FBehaviorFlags; }
  HWND FocusWindow() const { return FFocusWindow; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return FParams; }
  uint32_t FVF() const { return FFVF; }
  IDirect3DSurface9* BackBuffer() const { return FBackBuffer; }
  IDirect3DSurface9* CurrentRenderTarget() const { return FRenderTarget; }
  IDirect3DSurface9* CurrentDepthStencil() const { return FDepthStencil; }
  IDirect3DTexture9* CurrentTexture(uint32_t stage) const;
  bool InScene() const { return FInScene; }
  uint32_t PresentCount() const { return FPresentCount; }
  std::vector<TD3D9DrawCall> DrawCalls;
  std::vector<TD3D9ClearCall> ClearCalls;

 private:
  bool TakeFailure(const char* call, HRESULT* result) const;

  IDirect3D9* FOwner;
  HWND FFocusWindow;
  uint32_t FBehaviorFlags;
  D3DPRESENT_PARAMETERS FParams;
  bool FLost = false;
  bool FResettable = false;
  bool FInScene = false;
  uint32_t FPresentCount = 0;
  uint32_t FFVF = 0;
  IDirect3DSurface9* FBackBuffer = nullptr;
  IDirect3DSurface9* FAutoDepth = nullptr;
  IDirect3DSurface9* FRenderTarget = nullptr;
  IDirect3DSurface9* FDepthStencil = nullptr;
  IDirect3DTexture9* FTextures[8] = {};
  IDirect3DVertexBuffer9* FStream = nullptr;
  uint32_t FStreamOffset = 0, FStreamStride = 0;
  D3DVIEWPORT9 FViewport;
  std::map<uint32_t, uint32_t> FRenderStates;
  std::map<uint64_t, uint32_t> FSamplerStates;
  std::map<uint64_t, uint32_t> FStageStates;
  std::map<uint32_t, D3DMATRIX> FTransforms;
  D3DMATERIAL9 FMaterial;
  std::map<uint32_t, D3DLIGHT9> FLights;
  std::map<uint32_t, bool> FLightEnabled;
};

class IDirect3D9 : public TD3D9Unknown {
 public:
  HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
  HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const;
  HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
  HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) const;
  uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const;
  HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* result) const;
  HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow, uint32_t behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);
};

// What the stand-in adapter offers; tests change it before the renderer's set-up.
struct TD3D9StandInConfig {
  // Whether "loading" Direct3D 9 succeeds. False unless a test switches it on.
  bool Available = false;
  // Direct3DCreate9 returns no object.
  bool FailCreate = false;
  D3DCAPS9 Caps;
  HRESULT GetDeviceCapsResult = D3D_OK;
  uint64_t AvailableTextureMem = 0;
  D3DADAPTER_IDENTIFIER9 Identifier;
  D3DDISPLAYMODE DisplayMode;
  // Modes listed for D3DFMT_X8R8G8B8.
  std::vector<D3DDISPLAYMODE> Modes;
  // Depth-stencil formats the adapter supports.
  std::vector<D3DFORMAT> DepthFormats;
  // Result of CreateDevice for each behaviour: hardware, mixed, software vertex processing.
  HRESULT CreateDeviceResult[3] = {D3D_OK, D3D_OK, D3D_OK};
  // Device calls made to fail, by name ("GetRenderTarget", "SetRenderTarget",
  // "SetDepthStencilSurface", "GetDepthStencilSurface", "SetRenderState", "CreateVertexBuffer",
  // "GetSurfaceLevel", "LockRect" of textures, "BeginScene", "EndScene", "SetTexture",
  // "DrawPrimitiveUP"), with the result they return.
  std::map<std::string, HRESULT> FailingCalls;
  // Every device created, in order (not referenced; valid while the device lives).
  std::vector<IDirect3DDevice9*> CreatedDevices;
  // The CreateDevice calls made, with the behaviour flags tried, in order.
  std::vector<uint32_t> CreateDeviceTries;
  int LiveObjects = 0;
};

// The stand-in's adapter; a capable 1,280 x 1,024 adapter until a test changes it.
TD3D9StandInConfig& D3D9StandIn();
// Back to the capable adapter, switched off.
void ResetD3D9StandIn();

// Whether the Direct3D 9 library could be loaded (false on this platform unless the
// stand-in is switched on).
bool IsDirect3D9Available();
// Creates the Direct3D 9 object, or none when the library is missing or fails.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
