/*
 * Sets up the window and one back end, and holds the global state that the drawing code shares.
 * InitializeRenderer settles the size and full-screen choice from the desktop, starts SDL, sets a
 * video mode, stores the result in the globals and then prepares OpenGL or Direct3D 9; the
 * software back end draws straight into ScreenSurface. The order matters: the globals are filled
 * before the stretch mode is re-applied, because that step already draws. UnInitializeRenderer
 * undoes the set-up, and a false result from InitializeRenderer can leave part of the state
 * already changed.
 */
#include "platform/os/utf16_reader.h"
#include "platform/render/renderer.h"

#include <SDL.h>

#include <cstdio>

#include "platform/d3d9/d3d9.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/os/window.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/gl_functions.h"
#include "platform/render/render_state.h"

int32_t ConfiguredScreenWidth = 1024;
int32_t ConfiguredScreenHeight = 768;
bool ScreenSaverWasActive = false;

TRendererType RendererType = tNone;
SDL_Surface* ScreenSurface = nullptr;
uintptr_t WindowHandle = 0;
bool IsFullScreen = false;
int32_t DesktopWidth = 0, DesktopHeight = 0;
int32_t RequestedWidth = 0, RequestedHeight = 0;
int32_t ScreenWidth = 0, ScreenHeight = 0;
// Size of the surface being drawn into; set-up makes it equal to the screen size.
int32_t TargetWidth = 0, TargetHeight = 0;
std::u16string WindowTitle;
float PictureLeft = 0, PictureWidth = 0, PictureTop = 0, PictureHeight = 0;
float LetterboxLeft = 0, LetterboxWidth = 0, LetterboxTop = 0, LetterboxHeight = 0;
bool StretchMode = true;
bool ChangingRenderer = false;
int32_t VideoMemoryMB = 0;
bool Use16BitTextures = false;
int32_t VRAMUsage = 0;
bool RenderToTextureEnabled = false;
bool DisplayModeMatched = false;
uint8_t PixelScratch[PixelScratchSize] = {};
bool SDLStarted = false;
IDirect3D9* Direct3D = nullptr;
IDirect3DDevice9* Direct3DDevice = nullptr;
IDirect3DVertexBuffer9* DynamicVertexBuffer = nullptr;
uint32_t GLVertexBuffer = 0, GLIndexBuffer = 0;
// Filled by SetUpOpenGL with 0, 1, 2 and so on, so index i names vertex i.
uint16_t BatchIndices[BatchIndexCount] = {};
// The left-handed off-centre orthographic projection with left 0, right 1, bottom 1,
// top 0, near 0.1 and far 10,000: (0, 0) is the top left of the screen, (1, 1) the
// bottom right.
TMatrix ScreenProjection = TMatrix::CreateOrthoOffCenterMatrixLH(0, 1, 1, 0, 0.1f, 10000.0f);
// The screen projection followed by a reflection across the x axis, which mirrors y.
TMatrix RenderTargetProjection = TMatrix(ScreenProjection).Reflect(1, 0);
std::u16string Win256Message;
bool ChannelRed = true, ChannelGreen = true, ChannelBlue = true;
int32_t RestoreCount = 0;
uint32_t LastRestoreTicks = 0;
float RetryTime = 0;
int32_t RetryCount = 0;

namespace {

const char* const kCategory = "InitializeRenderer";

std::u16string WidenBytes(const std::string& text) {
  // 8-bit texts are single-byte code-page text; their bytes widen to UTF-16 units.
  std::u16string wide;
  // The unsigned loop variable prevents sign extension: byte 0xE9 becomes unit 0x00E9, where a
  // signed char would give 0xFFE9.
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  return wide;
}


// The cast shows a negative result as its 32-bit pattern: -1 becomes FFFFFFFF. Eight digits and
// the terminator fit the 16-byte buffer.
std::string Hex8(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

// Needs a current OpenGL context, so it runs after the video mode is set. It puts the
// fixed-function state in place first and creates the buffer objects last, so a driver without
// them still gets the state.
void SetUpOpenGL() {
  LoadGLFunctions();
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString can return null, and building a std::string from null is undefined, hence the
  // empty text.
  LogStatus(std::string("OpenGL Version: ") + (version != nullptr ? version : ""));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_BLEND);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_NORMALIZE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_SCISSOR_TEST);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  // Saves one copy of the modelview and of the projection matrix on their stacks. GL_PROJECTION
  // stays the current matrix mode afterwards.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  // Done ahead of the early return below, so the index array is valid even without buffer objects.
  // The highest value, 2999, fits 16 bits.
  for (int32_t i = 0; i < BatchIndexCount; ++i) BatchIndices[i] = static_cast<uint16_t>(i);
  const TGLFunctions& gl = GLFunctions;
  if (gl.GenBuffers == nullptr || gl.BindBuffer == nullptr || gl.BufferData == nullptr) {
    LogError("OpenGL buffer objects are not available", kCategory);
    return;
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  GLuint name = 0;
  gl.GenBuffers(1, &name);
  GLVertexBuffer = name;
  gl.BindBuffer(GL_ARRAY_BUFFER, GLVertexBuffer);
  // A null data pointer reserves the storage without filling it; the contents are undefined until
  // something is written.
  gl.BufferData(GL_ARRAY_BUFFER, 144000, nullptr, GL_DYNAMIC_DRAW);
  gl.GenBuffers(1, &name);
  GLIndexBuffer = name;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLIndexBuffer);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, 12000, nullptr, GL_STATIC_DRAW);
}

}  // namespace

// The limit is inclusive: 768 and 800 give true, 801 gives false.
bool DesktopForcesFullScreen(int32_t desktopHeight) { return desktopHeight <= 800; }

// Compares the two aspect ratios and shrinks one axis, centring the rest. Both heights must be
// non-zero, as they are divisors. Equal ratios keep the full picture: 0, 1, 0, 1.
void ComputeFullScreenPicture(int32_t desktopWidth, int32_t desktopHeight, int32_t width, int32_t height,
                              float& left, float& pictureWidth, float& top, float& pictureHeight) {
  const float desktopAspect = static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight);
  const float wanted = static_cast<float>(width) / static_cast<float>(height);
  left = 0;
  pictureWidth = 1;
  top = 0;
  pictureHeight = 1;
  if (wanted > desktopAspect) {
    // The picture is wider than the desktop, so bars go above and below. 1024 x 768 on 1280 x
    // 1024: 1.25 / 1.333 gives a height of 0.9375 and a top of 0.03125, which is 32 pixels.
    pictureHeight = desktopAspect / wanted;
    top = (1 - pictureHeight) / 2;
  } else if (wanted < desktopAspect) {
    // The picture is narrower than the desktop, so bars go left and right. 1024 x 768 on 1920 x
    // 1080: 1.333 / 1.778 gives a width of 0.75 and a left of 0.125, which is 240 pixels.
    pictureWidth = wanted / desktopAspect;
    left = (1 - pictureWidth) / 2;
  }
}

void GetDesktopInfo() { QueryDesktopSize(DesktopWidth, DesktopHeight); }

// 8 bits per pixel are 256 colours and fail the test; 16, 24 and 32 pass.
bool areCurrentDisplaySettingsOK() { return QueryDesktopBitsPerPixel() > 8; }

bool processGlErrors(const std::string& where) {
  // glGetError returns one recorded error and clears it, so a further pending error would show up
  // at the next call, under that caller's name.
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return false;
  std::string text;
  switch (code) {
    case GL_INVALID_ENUM: text = "OPENGL: GLenum argument out of range in "; break;
    case GL_INVALID_VALUE: text = "OPENGL: Numeric argument out of range in "; break;
    case GL_INVALID_OPERATION: text = "OPENGL: Operation illegal in current state in "; break;
    case GL_STACK_OVERFLOW: text = "OPENGL: Command would cause a stack overflow in "; break;
    case GL_STACK_UNDERFLOW: text = "OPENGL: Command would cause a stack underflow in "; break;
    case GL_OUT_OF_MEMORY: text = "OPENGL: Not enough memory left to execute command in "; break;
    default: text = "OpenGL error: #" + std::to_string(code) + " in "; break;
  }
  LogError(text + where);
  return true;
}

bool isWindowsXP() { return false; }
bool isWindowsVista() { return false; }

// Returns false when SDL, the video mode or the second Direct3D pass fails. ChangeRendererSettings
// calls it again for each new attempt, so it has to cope with running more than once in a process.
bool InitializeRenderer(int32_t width, int32_t height, int32_t windowX, int32_t windowY, int32_t /*hostWindow*/,
                        bool fullScreen, const std::string& title, TRendererType renderer) {
  // The host window argument is -1 from every caller: the renderer always opens its own
  // SDL window.
  RequestedWidth = width;
  // The requested size is kept apart from the screen size, which may become the desktop's. The
  // windowed fallback below and RestoreRenderer both go back to it.
  RequestedHeight = height;
  GetDesktopInfo();
  const bool desktopUnknown = DesktopWidth <= 0 || DesktopHeight <= 0;
  if (desktopUnknown) {
    // SDL could not tell the desktop's size: a full-screen mode of that size shows nothing
    // for as long as the game runs. The design size in a window is what can be shown.
    LogWarning("Desktop size unknown: opening a window of " + std::to_string(width) + " x " + std::to_string(height) +
                   " instead of the full screen",
               kCategory);
    DesktopWidth = width;
    DesktopHeight = height;
    fullScreen = false;
  } else if (DesktopForcesFullScreen(DesktopHeight)) {
    fullScreen = true;
  }

  // Full screen turns the screen saver off; a window puts back the state found at program start.
  SetScreenSaverActive(fullScreen ? false : ScreenSaverWasActive);

  // Without a desktop reading its colour depth is unknown too, not 256 colours.
  if (!fullScreen && !desktopUnknown && !areCurrentDisplaySettingsOK()) {
    LogError("asking 256 colours in window mode, switching to fullscreen.");
    ShowMessageBox(WideToUtf8(Win256Message), "256 colors");
    fullScreen = true;
  }

  // The replacement happens before anything depends on the renderer, so the flags, RendererType
  // and the set-up switch all see OpenGL.
  if (renderer == tDirect3D9 && !IsDirect3D9Available()) renderer = tOpenGL;

  int bits = 24;

  if (fullScreen) {
    // Must come before width and height are overwritten with the desktop's size, since the bars
    // follow from the requested aspect ratio.
    ComputeFullScreenPicture(DesktopWidth, DesktopHeight, width, height, PictureLeft, PictureWidth, PictureTop,
                             PictureHeight);
    width = DesktopWidth;
    height = DesktopHeight;
  } else {
    // If either side does not fit, both are replaced: 1024 x 768 on a 1600 x 720 desktop opens at
    // 1600 x 720.
    if (DesktopWidth < width || DesktopHeight < height) {
      width = DesktopWidth;
      height = DesktopHeight;
    }
    PictureLeft = 0;
    PictureWidth = 1;
    PictureTop = 0;
    PictureHeight = 1;
  }
  LetterboxLeft = PictureLeft;
  LetterboxWidth = PictureWidth;
  LetterboxTop = PictureTop;
  LetterboxHeight = PictureHeight;

  LogStatus("RTT enabled", kCategory);
  RenderToTextureEnabled = true;

  // SDL_Init runs once per process; later set-ups rely on ChangeRendererSettings having restarted
  // the video subsystem.
  if (!SDLStarted) {
    const int result = SDL_Init(SDL_INIT_VIDEO);
    SDLStarted = true;
    if (result < 0) {
      LogError("Impossible to initialize SDL, error=" + Hex8(result), kCategory);
      return false;
    }
  }

  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  if (info == nullptr) return false;
  // SDL 1.2 reports video memory in kilobytes: 262144 becomes 256 MB.
  VideoMemoryMB = static_cast<int32_t>(info->video_mem / 1024);

  SetWindowIcon("icon.png");

  bool firstPassSucceeded = false;
  if (renderer == tDirect3D9) firstPassSucceeded = D3D9FirstPass(width, height, windowX, windowY, fullScreen, bits);

  LogStatus("Initiazing video mode : " + std::to_string(width) + " x " + std::to_string(height) +
                (fullScreen ? ", Fullscreen" : ", Window"),
            kCategory);

  // Stored ahead of the back-end calls below, since drawing functions switch on RendererType and
  // SetStretchMode clears the screen.
  RendererType = renderer;
  IsFullScreen = fullScreen;
  TargetWidth = ScreenWidth = width;
  TargetHeight = ScreenHeight = height;

  uint32_t flags = SDL_DOUBLEBUF;
  if (fullScreen) flags |= SDL_FULLSCREEN;
  if (renderer == tOpenGL) {
    flags |= SDL_OPENGL;
    // Zero bits asks SDL for the display's current depth. The attributes that follow take effect
    // only if set before SDL_SetVideoMode.
    bits = 0;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
  } else if (renderer == tSoftware) {
    bits = 24;
  }

  // A successful first Direct3D pass replaces SDL_SetVideoMode. After a failed one the SDL mode is
  // set, and D3D9SecondPass still decides whether the set-up succeeds.
  if (!firstPassSucceeded) {
    ScreenSurface = SDL_SetVideoMode(width, height, bits, flags);
    if (fullScreen && (ScreenSurface == nullptr || ScreenSurface->w <= 0 || ScreenSurface->h <= 0)) {
      // A full-screen mode that cannot be set: the design size in a window instead.
      LogWarning(std::string("Full-screen mode ") + std::to_string(width) + " x " + std::to_string(height) +
                     " cannot be set (" + SDL_GetError() + "): opening a window of " + std::to_string(RequestedWidth) +
                     " x " + std::to_string(RequestedHeight),
                 kCategory);
      fullScreen = false;
      IsFullScreen = false;
      width = RequestedWidth;
      height = RequestedHeight;
      TargetWidth = ScreenWidth = width;
      TargetHeight = ScreenHeight = height;
      // The window has the requested size itself, so the bars computed for the desktop must go:
      // the picture fills it.
      PictureLeft = LetterboxLeft = 0;
      PictureWidth = LetterboxWidth = 1;
      PictureTop = LetterboxTop = 0;
      PictureHeight = LetterboxHeight = 1;
      SetScreenSaverActive(ScreenSaverWasActive);
      ScreenSurface = SDL_SetVideoMode(width, height, bits, flags & ~static_cast<uint32_t>(SDL_FULLSCREEN));
    }
    if (ScreenSurface == nullptr) {
      LogError(std::string("SDL_SetVideoMode: ") + SDL_GetError(), kCategory);
      return false;
    }
    LogStatus("Current Window Dimensions " + std::to_string(ScreenSurface->w) + "x" +
                  std::to_string(ScreenSurface->h),
              kCategory);
    // A zero pitch would put every row at the same address. Three bytes per pixel are assumed, so
    // a width of 1024 gives 3072.
    if (ScreenSurface->pitch == 0) ScreenSurface->pitch = static_cast<uint16_t>(width * 3);
  }

  WindowTitle = WidenBytes(title);
  SetWindowCaption(WideToUtf8(WindowTitle));

  WindowHandle = NativeWindowHandle();
  LogStatus("Window created, handle = " + std::to_string(WindowHandle), kCategory);

  switch (renderer) {
    case tOpenGL: SetUpOpenGL(); break;
    case tDirect3D9:
      // The one back end whose preparation can still fail the whole set-up at this point.
      if (!D3D9SecondPass()) return false;
      D3D9SetRenderStateDefaults();
      break;
    default: break;  // the software back end draws into ScreenSurface as it is
  }

  Use16BitTextures = false;
  LogStatus("VRAM found:" + std::to_string(VideoMemoryMB) + " Mb", kCategory);
  LogStatus("Keeping 32 bit colour texture storage", kCategory);

  SetWindowIcon("icon.png");
  // Re-applying the stretch mode also clears the screen once and resets the clipping
  // rectangle.
  SetStretchMode(StretchMode);
  SetVideoFilter(true, true, true);

  LogStatus("Initiazing video mode : DONE", kCategory);
  WindowActive = true;
  return true;
}

bool UnInitializeRenderer() {
  // Drawing goes back to the screen while the back end that owns the target still exists.
  if (RenderTargetActive) StopRenderTarget(true);
  if (RendererType == tOpenGL) {
    // The buffers need the live context, so they are deleted before SDL_Quit. Names that are still
    // 0 are ignored by OpenGL.
    if (GLFunctions.DeleteBuffers != nullptr) {
      GLuint names[2] = {GLVertexBuffer, GLIndexBuffer};
      GLFunctions.DeleteBuffers(2, names);
    }
    GLVertexBuffer = 0;
    GLIndexBuffer = 0;
    // The OpenGL context goes with SDL's window below.
  }
  RendererType = tNone;
  // SDL owns the screen surface and frees it in SDL_Quit, so the pointer is just dropped.
  ScreenSurface = nullptr;
  SDL_Quit();
  return true;
}
