#pragma once
// The renderer's global state and its set-up: the window and one of the back ends
// (Direct3D 9, OpenGL or the software rasteriser drawing into the SDL screen surface).
// Every drawing function switches on RendererType.
#include <cstdint>
#include <string>

struct SDL_Surface;
class TMatrix;
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DVertexBuffer9;

enum TRendererType : uint8_t { tNone = 0, tOpenGL = 1, tSoftware = 2, tDirect3D7 = 3, tDirect3D9 = 4 };

extern TRendererType RendererType;
extern SDL_Surface* ScreenSurface;
extern uintptr_t WindowHandle;
extern bool IsFullScreen;
extern int32_t DesktopWidth, DesktopHeight;
extern int32_t RequestedWidth, RequestedHeight;
extern int32_t ScreenWidth, ScreenHeight;
extern int32_t TargetWidth, TargetHeight;
extern std::u16string WindowTitle;
// The visible picture inside the window as fractions of its width and height.
extern float PictureLeft, PictureWidth, PictureTop, PictureHeight;
// The bar layout that keeps the requested aspect ratio.
extern float LetterboxLeft, LetterboxWidth, LetterboxTop, LetterboxHeight;
extern bool StretchMode;
extern bool ChangingRenderer;
extern int32_t VideoMemoryMB;
extern bool Use16BitTextures;
extern int32_t VRAMUsage;
extern bool RenderToTextureEnabled;
extern bool DisplayModeMatched;
// Scratch memory of the OpenGL sprite upload and read-back: 2,048 x 2,048 texels of 4 bytes
// and a little more. Zero-filled at start-up and reused by every upload.
constexpr int32_t PixelScratchSize = 16777220;
extern uint8_t PixelScratch[PixelScratchSize];
extern bool SDLStarted;
extern IDirect3D9* Direct3D;
extern IDirect3DDevice9* Direct3DDevice;
extern IDirect3DVertexBuffer9* DynamicVertexBuffer;
extern uint32_t GLVertexBuffer, GLIndexBuffer;
constexpr int32_t BatchIndexCount = 3000;
extern uint16_t BatchIndices[BatchIndexCount];
// Projections for drawing on the screen, and into a sprite (mirrored in y).
extern TMatrix ScreenProjection;
extern TMatrix RenderTargetProjection;
// The localised 256-colour warning, stored by the main block before the set-up.
extern std::u16string Win256Message;
extern bool ChannelRed, ChannelGreen, ChannelBlue;
extern int32_t RestoreCount;
extern uint32_t LastRestoreTicks;
// Held for the game core's periodic return from the software back end.
extern float RetryTime;
extern int32_t RetryCount;
// The configured resolution in pixels, from the settings or the command line.
extern int32_t ConfiguredScreenWidth;
extern int32_t ConfiguredScreenHeight;
// Whether the screen saver was active when the program started.
extern bool ScreenSaverWasActive;

// Creates the window and the back end; false when no usable video mode or device exists.
bool InitializeRenderer(int32_t width, int32_t height, int32_t windowX, int32_t windowY, int32_t hostWindow,
                        bool fullScreen, const std::string& title, TRendererType renderer);
bool UnInitializeRenderer();
void GetDesktopInfo();
// True when the desktop has more than 256 colours.
bool areCurrentDisplaySettingsOK();
// Reads one OpenGL error; logs it and returns true when there was one.
bool processGlErrors(const std::string& where);
// Windows versions that offer cursors made from 32-bit images (XP) and use them always
// (Vista). There is no such system here, and SDL 1.2 builds no image cursors: both are
// false, so the cursor code takes its other path.
bool isWindowsXP();
bool isWindowsVista();

// Small desktops (800 pixels high or less) always run full screen.
bool DesktopForcesFullScreen(int32_t desktopHeight);
// The picture inside a full-screen window of the desktop's size that keeps the aspect
// ratio of width x height (bars above and below, or left and right).
void ComputeFullScreenPicture(int32_t desktopWidth, int32_t desktopHeight, int32_t width, int32_t height,
                              float& left, float& pictureWidth, float& top, float& pictureHeight);
