/*
 * Opens the SDL window and brings up Direct3D 9 on it in two passes that share the global window
 * handle, object and device pointers. The first pass also picks the depth format and tests the
 * capabilities; when it fails it leaves both pointers null, which is what makes the second pass
 * build a device again. Both passes walk the same table of vertex processing kinds and fill their
 * parameters from the stored depth format, so the second relies on the choice of the first. The
 * render-state defaults need a live device and therefore come after the passes.
 */
#include "platform/render/d3d9_setup.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/logger.h"
#include "platform/os/window.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"

bool IntelGMAWorkaround = false;
bool EnableIntelGMAFix = true;
bool UseIntelGMAFix = false;

D3DFORMAT D3D9DepthFormat = D3DFMT_D24S8;

namespace {

const char* const kCategory = "InitializeRenderer";
constexpr uint32_t kCreateVersion = 0x80000000u | D3D_SDK_VERSION;  // with the debug bit

std::string Upper(std::string text) {
  // toupper is defined for unsigned char values and EOF, so without the inner cast a byte above
  // 127 in a driver string could arrive as an invalid negative number.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Hex8(int32_t value) {
  char text[16];
  // The cast prints a failing, negative result as its bit pattern: -1 gives FFFFFFFF, and success
  // gives 00000000.
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

template <class T>
void ReleaseInterface(T*& object) {
  // Nulling the pointer after the release makes a second call harmless and lets the null tests in
  // both passes tell whether an interface is held.
  if (object != nullptr) object->Release();
  object = nullptr;
}

bool IsIntelGMA(const std::string& description) {
  const std::string d = Upper(description);
  // The third test looks for a part of the description and so also accepts longer 945 names; the
  // others need the whole text, down to the two spaces before 946GZ.
  return d == Upper("MOBILE INTEL(R) 945 EXPRESS CHIPSET FAMILY") ||
         d == Upper("Mobile Intel(R) 945GM Express Chipset Family") ||
         d.find(Upper("Mobile Intel(R) 945")) != std::string::npos ||
         d == Upper("Mobile Intel(R) 965 Express Chipset Family") ||
         d == Upper("MOBILE INTEL(R) 915GM/GMS,910GML EXPRESS CHIPSET FAMILY") ||
         d == Upper("Intel(R)  946GZ Express Chipset Family");
}

D3DPRESENT_PARAMETERS PresentParameters(int32_t width, int32_t height) {
  D3DPRESENT_PARAMETERS p;
  p.BackBufferWidth = static_cast<uint32_t>(width);
  p.BackBufferHeight = static_cast<uint32_t>(height);
  // In windowed mode an unknown format means the current display format, and Direct3D treats a
  // back buffer count of 0 as 1.
  p.BackBufferFormat = D3DFMT_UNKNOWN;
  p.BackBufferCount = 0;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.MultiSampleQuality = 0;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // With no device window given, Direct3D presents into the focus window passed to CreateDevice.
  p.hDeviceWindow = 0;
  // SDL owns the display mode: Direct3D 9 always presents into the SDL window.
  p.Windowed = true;
  p.EnableAutoDepthStencil = true;
  // Read at the time of the call, so the depth format has to be settled before the parameters are
  // built.
  p.AutoDepthStencilFormat = D3D9DepthFormat;
  // Direct3D does not allow a lockable back buffer together with multisampling, so this flag and
  // MultiSampleType have to be changed together.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.FullScreen_RefreshRateInHz = 0;
  p.PresentationInterval = 0;
  return p;
}

const char* ErrorName(HRESULT result) {
  if (result == D3DERR_DEVICELOST) return "Device Lost";
  if (result == D3DERR_INVALIDCALL) return "Invalid Call";
  if (result == D3DERR_NOTAVAILABLE) return "Not Available";
  if (result == D3DERR_OUTOFVIDEOMEMORY) return "Out Of Video Memory";
  return nullptr;
}

struct TVertexProcessing {
  uint32_t Flag;
  const char* Name;  // as in the log lines
  const char* Kind;  // as in the error lines
};
// The order is the preference: both passes stop at the first kind that yields a device, so
// software processing is the last resort.
const TVertexProcessing kVertexProcessing[3] = {
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, "Hardware", "Hardware"},
    {D3DCREATE_MIXED_VERTEXPROCESSING, "Mixed", "Mixed"},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, "Software", "Software"},
};

bool ComputeDisplayModeMatched(int32_t width, int32_t height, bool fullScreen) {
  const uint32_t count = Direct3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
  for (uint32_t i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    if (FAILED(Direct3D->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode))) continue;
    if (mode.Format != D3DFMT_X8R8G8B8) continue;
    // A window is shown on the desktop's own mode, so its size does not matter here: 1024x768 in a
    // window on a 1920x1080 desktop looks for a 1920x1080 mode.
    const int32_t w = fullScreen ? width : DesktopWidth;
    const int32_t h = fullScreen ? height : DesktopHeight;
    if (static_cast<int32_t>(mode.Width) == w && static_cast<int32_t>(mode.Height) == h) return true;
  }
  return false;
}

}  // namespace

bool d3d9checkDepthFormat(D3DFORMAT format) {
  // The check goes through the Direct3D object, so before that exists the answer is false for any
  // format.
  if (Direct3D == nullptr) return false;
  D3DDISPLAYMODE mode;
  if (FAILED(Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
  return SUCCEEDED(Direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format,
                                               D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format));
}

bool D3D9FirstPass(int32_t width, int32_t height, int32_t windowX, int32_t windowY, bool fullScreen, int& bits) {
  LogStatus("Querying D3D9 mode, checking device capabilities", kCategory);
  uint32_t flags = SDL_DOUBLEBUF | (fullScreen ? SDL_FULLSCREEN : SDL_OPENGL);
  // SDL answers 0 when no depth fits. The value goes on to SDL_SetVideoMode, where 0 stands for
  // the current display depth.
  bits = SDL_VideoModeOK(width, height, 24, flags);

  SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_HWSURFACE);
  // SDL gives null for no modes, the pointer value -1 when any size will do, and otherwise an
  // array ended by null. The -1 has to be ruled out before the array is read.
  if (modes == nullptr) {
    LogStatus("No resolutions Available");
  } else if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
    LogStatus("All resolutions available");
  } else {
    for (int i = 0; modes[i] != nullptr; ++i)
      LogStatus("Available Resolutions: " + std::to_string(modes[i]->w) + "x" + std::to_string(modes[i]->h));
  }
  LogStatus("target Bitdepth : " + std::to_string(bits), kCategory);

  // The window's place is kept within the desktop, at least 64 pixels of it visible.
  // SDL places a window only when it opens, so the place is handed over first.
  if (windowX < 0) windowX = 0;
  // On a desktop 1920 wide, a windowX of 1900 becomes 1856.
  if (windowX > DesktopWidth - 64) windowX = DesktopWidth - 64;
  if (windowY < 0) windowY = 0;
  if (windowY > DesktopHeight - 64) windowY = DesktopHeight - 64;
  if (!fullScreen) SetNextWindowPosition(windowX, windowY);
  ScreenSurface = SDL_SetVideoMode(width, height, bits, flags);
  if (ScreenSurface != nullptr) {
    // Taken after SDL_SetVideoMode, since that call may create a new window with another handle.
    WindowHandle = NativeWindowHandle();
    LogStatus("Current Window Dimensions " + std::to_string(ScreenSurface->w) + "x" +
                  std::to_string(ScreenSurface->h),
              kCategory);
    LogStatus("Current Window Target " + std::to_string(WindowHandle), kCategory);
    if (WindowHandle == 0) LogError("Cannot Get Valid Window Handler", kCategory);
  }

  // A failure is noted rather than returned, so that the old interfaces are still released and the
  // common teardown at the end still runs.
  bool failed = false;
  if (ScreenSurface == nullptr) {
    LogStatus("Unable to set SDL video mode", kCategory);
    failed = true;
  }

  // The device goes before the object that created it.
  ReleaseInterface(Direct3DDevice);
  ReleaseInterface(Direct3D);
  Direct3D = Direct3DCreate9(kCreateVersion);
  D3D9DepthFormat = D3DFMT_D24S8;
  if (Direct3D == nullptr) {
    LogStatus("Unable to create D3D9 device", kCategory);
    failed = true;
  } else {
    LogStatus("FD3D9 Created", kCategory);
  }

  std::string report;
  bool capsOK = false;
  if (!failed) {
    D3DCAPS9 caps;
    if (FAILED(Direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
      ReleaseInterface(Direct3DDevice);
      ReleaseInterface(Direct3D);
      report = "DirectX9:Unable to get caps\r\n";
    } else {
      // In order of preference, and all with stencil bits; the loop stops at the first one the
      // adapter supports. The D16 fallback below has depth bits but no stencil.
      static const struct {
        D3DFORMAT Format;
        const char* Name;
      } kDepthFormats[] = {{D3DFMT_D24S8, "D24S8"},
                           {D3DFMT_D24FS8, "D24FS8"},
                           {D3DFMT_D24X4S4, "D24X4S4"},
                           {D3DFMT_D15S1, "D15S1"}};
      bool chosen = false;
      for (const auto& depth : kDepthFormats) {
        if (d3d9checkDepthFormat(depth.Format)) {
          D3D9DepthFormat = depth.Format;
          LogStatus(std::string("Depth format ") + depth.Name + " supported", kCategory);
          chosen = true;
          break;
        }
      }
      if (!chosen) {
        D3D9DepthFormat = D3DFMT_D16;
        LogError("No Stencil buffer supported", kCategory);
      }

      D3DADAPTER_IDENTIFIER9 id;
      Direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id);
      // EnableIntelGMAFix is the master switch. UseIntelGMAFix forces the work-around on adapters
      // whose description does not match.
      if (EnableIntelGMAFix && (UseIntelGMAFix || IsIntelGMA(id.Description))) {
        IntelGMAWorkaround = true;
        LogStatus("Using Wacking Intel GMA Rendering", kCategory);
      }
      LogStatus("Display Device Description: " + Upper(id.Description));
      LogStatus("Display Device Name: " + Upper(id.DeviceName));
      LogStatus("Display Device Driver: " + Upper(id.Driver));
      LogStatus("Display Device Driver Version: " + std::to_string(id.DriverVersion));

      for (const TVertexProcessing& vp : kVertexProcessing) {
        ReleaseInterface(Direct3DDevice);
        // Built anew for each attempt, because CreateDevice may write back into the structure.
        D3DPRESENT_PARAMETERS params = PresentParameters(width, height);
        const HRESULT result = Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, WindowHandle, vp.Flag,
                                                      &params, &Direct3DDevice);
        if (SUCCEEDED(result) && Direct3DDevice != nullptr) {
          LogStatus(std::string(vp.Name) + " Vertex Processing Used", kCategory);
          break;
        }
        // Whatever a failed call left in the pointer is dropped, so the release at the top of the
        // next round does not touch it.
        Direct3DDevice = nullptr;
        if (const char* name = ErrorName(result))
          LogError(std::string("Cannot Create ") + vp.Kind + " Device: " + name, kCategory);
      }

      report = "Checking D3D9 caps:\r\n";
      if (Direct3DDevice != nullptr) {
        DisplayModeMatched = ComputeDisplayModeMatched(width, height, fullScreen);
        // Shifting by 20 turns bytes into whole megabytes: 33554432 gives 32.
        const uint32_t freeMB = Direct3DDevice->GetAvailableTextureMem() >> 20;
        LogStatus("Free VRAM:" + std::to_string(freeMB) + " MB", kCategory);
        report += "Max Text.W:" + std::to_string(caps.MaxTextureWidth) + "\r\n";
        report += "Max Text.H:" + std::to_string(caps.MaxTextureHeight) + "\r\n";
        report += "Persp. Text:" + std::to_string(caps.TextureCaps & 1) + "\r\n";
        // The report shows the masked bit, not a yes or no: source alpha reads 16 when present,
        // the inverse source alpha below reads 32, and a missing capability reads 0.
        report += "Src Blnd:" + std::to_string(caps.SrcBlendCaps & 16) + "\r\n";
        report += "Dst Blnd:" + std::to_string(caps.DestBlendCaps & 32) + "\r\n";
        report += "T. Alpha:" + std::to_string(caps.TextureCaps & 4) + "\r\n";
        // All conditions must hold together; 23 MB of free texture memory fails however good the
        // rest is.
        capsOK = freeMB >= 24 && caps.MaxTextureWidth >= 1024 && caps.MaxTextureHeight >= 1024 &&
                 (caps.TextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) != 0 &&
                 (caps.TextureCaps & D3DPTEXTURECAPS_ALPHA) != 0 &&
                 (caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) != 0 &&
                 (caps.DestBlendCaps & D3DPBLENDCAPS_INVSRCALPHA) != 0;
      } else {
        ReleaseInterface(Direct3DDevice);
        ReleaseInterface(Direct3D);
        report += "DirectX9:Unable to create Device\r\n";
      }
    }
  }

  LogStatus(report, kCategory);
  if (capsOK) {
    LogStatus("D3D9 caps OK", kCategory);
    return true;
  }
  LogStatus("BAD D3D9 CAPS, SWITCHING TO SOFTWARE RENDERING", kCategory);
  // Some failures have released these already; the pointers are then null and the calls do
  // nothing.
  ReleaseInterface(Direct3DDevice);
  ReleaseInterface(Direct3D);
  UnInitializeRenderer();
  return false;
}

bool D3D9SecondPass() {
  // Fetched again before anything else, as the window may have been replaced since the first pass
  // and a new device is tied to this handle.
  WindowHandle = NativeWindowHandle();
  if (Direct3D != nullptr && Direct3DDevice != nullptr) return true;
  // Reached when at least one of the two is missing, so a leftover half is released before
  // starting over.
  ReleaseInterface(Direct3DDevice);
  ReleaseInterface(Direct3D);
  Direct3D = Direct3DCreate9(kCreateVersion);
  if (Direct3D == nullptr) {
    UnInitializeRenderer();
    return false;
  }
  HRESULT last = D3D_OK;
  for (const TVertexProcessing& vp : kVertexProcessing) {
    ReleaseInterface(Direct3DDevice);
    D3DPRESENT_PARAMETERS params = PresentParameters(ScreenWidth, ScreenHeight);
    // The result is overwritten on each round, so after a complete failure the error logged below
    // is that of the software attempt.
    last = Direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, WindowHandle, vp.Flag, &params,
                                  &Direct3DDevice);
    if (SUCCEEDED(last) && Direct3DDevice != nullptr) {
      LogStatus(std::string(vp.Name) + " Vertex Processing Used 2nd Pass", kCategory);
      return true;
    }
    Direct3DDevice = nullptr;
  }
  LogError("Cannot Create Device");
  if (const char* name = ErrorName(last)) LogError(std::string("Cannot Create Device: ") + name + " 2nd Pass");
  ReleaseInterface(Direct3D);
  UnInitializeRenderer();
  return false;
}

void D3D9SetRenderStateDefaults() {
  IDirect3DDevice9* d = Direct3DDevice;
  if (d == nullptr) return;
  if (FAILED(d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE))) LogError("Could not turn off culling");
  d->SetRenderState(D3DRS_LIGHTING, FALSE_D3D);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE_D3D);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE_D3D);
  d->SetRenderState(D3DRS_COLORVERTEX, TRUE_D3D);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE_D3D);
  d->SetRenderState(D3DRS_ZENABLE, FALSE_D3D);
  d->SetFVF(RendererFVF);
  d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE_D3D);
  // Releasing the old buffer first lets this function run again without leaking it.
  ReleaseInterface(DynamicVertexBuffer);
  // At 40 bytes a vertex the buffer holds 3000. It lives in the default pool, so it has to be
  // released before the device can be reset.
  const HRESULT result = d->CreateVertexBuffer(DynamicVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                               RendererFVF, D3DPOOL_DEFAULT, &DynamicVertexBuffer, nullptr);
  LogStatus("CreateVertexBuffer:" + Hex8(result), kCategory);
}

void ReleaseDirect3D9Interfaces() {
  // Surfaces and buffer belong to the device and go first, then the device, then the object.
  ReleaseRenderTargetSurfaces();
  ReleaseInterface(DynamicVertexBuffer);
  ReleaseInterface(Direct3DDevice);
  ReleaseInterface(Direct3D);
}
