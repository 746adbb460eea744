/*
 * Opens TrueType fonts through SDL_ttf and draws single lines of text with them. LoadTTFFont fills
 * a TFont with handle, metrics, style and colours; DisplayText then lets SDL_ttf render the line
 * to a surface and shows it as a temporary OpenGL texture or a software blit. SDL_ttf must be
 * running before a font is loaded, and fonts must be freed before it is stopped, because
 * afterwards a handle is merely dropped.
 */
#include "platform/fonts.h"

#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/archive.h"
#include "platform/render/gl_functions.h"
#include "platform/render/renderer.h"

// SDL_ttf counts its starts, so the check keeps repeated calls at one start, which a single
// EndTTFEngine undoes.
void InitTTFEngine() {
  if (TTF_WasInit() == 0) TTF_Init();
}

void EndTTFEngine() {
  if (TTF_WasInit() != 0) TTF_Quit();
}

// A font already held is closed first, so one TFont can be loaded again. When nothing opens, the
// metrics keep their former values and isTTF is still set: handle alone tells whether the font can
// draw.
void LoadTTFFont(const std::string& fileName, int32_t pointSize, uint8_t red, uint8_t green, uint8_t blue,
                 int32_t referenceWidth, int32_t referenceHeight, int32_t xKernel, int32_t yKernel, bool bold,
                 bool italic, bool underline, bool outline, TFont& font) {
  const std::string path = pck_LoadFile(fileName, true);
  FreeTTFFont(font);
  font.ReferenceWidth = referenceWidth;
  font.ReferenceHeight = referenceHeight;
  font.XKernel = xKernel;
  font.YKernel = yKernel;
  font.PointSize = pointSize;
  font.handle = path.empty() || TTF_WasInit() == 0 ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
  if (font.handle != nullptr) {
    font.m_LineSkip = TTF_FontLineSkip(font.handle);
    font.m_Ascent = TTF_FontAscent(font.handle);
    font.m_FontHeight = TTF_FontHeight(font.handle);
    TTF_SetFontStyle(font.handle, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0) |
                                      (underline ? TTF_STYLE_UNDERLINE : 0));
    font.TTFAscent = font.m_Ascent + 1;
  }
  font.isTTF = true;
  font.makeOutline = outline;
  SetFontColor(red, green, blue, font);
  // The highlight starts equal to the text colour, so a different one has to be set after loading.
  SetFontHighlightColor(red, green, blue, font);
  pck_EndFile(path);
}

// Clearing the handle lets a second call do nothing. Copies of a TFont share the handle, so only
// one of them may be freed.
void FreeTTFFont(TFont& font) {
  if (font.handle != nullptr && TTF_WasInit() != 0) TTF_CloseFont(font.handle);
  font.handle = nullptr;
}

void SetFontColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font) {
  font.Red = red, font.Green = green, font.Blue = blue;
}

void SetFontHighlightColor(uint8_t red, uint8_t green, uint8_t blue, TFont& font) {
  font.HighlightRed = red, font.HighlightGreen = green, font.HighlightBlue = blue;
}

void DisplayText(const std::u16string& text, bool /*flag*/, TFont& font, float x, float y, float /*scaleX*/,
                 float /*scaleY*/) {
  if (font.handle == nullptr || text.empty() || ScreenSurface == nullptr) return;
  // SDL_ttf takes zero-terminated Uint16 text, hence the copy with a 0 added.
  std::vector<Uint16> chars(text.begin(), text.end());
  chars.push_back(0);
  const SDL_Color colour{font.Red, font.Green, font.Blue, 0};
  SDL_Surface* line = TTF_RenderUNICODE_Blended(font.handle, chars.data(), colour);
  if (line == nullptr) return;
  // Snapped to the 800 x 600 grid, then placed in the picture.
  const float sx = static_cast<float>(static_cast<int>(x * 800.0f)) / 800.0f;
  // For example x = 0.5017 gives 401.36, cut to 401, so sx = 0.50125.
  const float sy = static_cast<float>(static_cast<int>(y * 600.0f)) / 600.0f;
  // The picture's edges are fractions of the screen: left 0.125, width 0.75, sx 0.5 and a 1280
  // pixel screen give px = 640.
  const int px = static_cast<int>((PictureLeft + sx * PictureWidth) * static_cast<float>(ScreenWidth));
  const int py = static_cast<int>((PictureTop + sy * PictureHeight) * static_cast<float>(ScreenHeight));
  if (RendererType == tOpenGL) {
    // The blended surface is 32-bit ARGB in host order: BGRA bytes on little-endian.
    // The states changed here are put back afterwards.
    const GLboolean blend = glIsEnabled(GL_BLEND), texturing = glIsEnabled(GL_TEXTURE_2D),
                    depth = glIsEnabled(GL_DEPTH_TEST);
    GLint source = GL_ONE, destination = GL_ZERO, bound = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel and y grows downwards, so px and py serve for OpenGL as they do for
    // the blit.
    glOrtho(0, ScreenWidth, ScreenHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The line goes up as one texture drawn as a quad at its pixel size.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The row length counts pixels while pitch counts bytes: a pitch of 512 is 128 pixels, even if
    // the line is only 125 wide. It is set back to 0 below, as it would skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, line->pitch / 4);
    SDL_LockSurface(line);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, line->w, line->h, 0, GL_BGRA, GL_UNSIGNED_BYTE, line->pixels);
    SDL_UnlockSurface(line);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Clockwise from the top left, matching texels; surface row 0 is the top, so t = 0 belongs to
    // py.
    const GLint corners[8] = {px, py, px + line->w, py, px + line->w, py + line->h, px, py + line->h};
    const GLfloat texels[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The arrays are the client's, not the renderer's batch buffer.
    if (GLFunctions.BindBuffer != nullptr) GLFunctions.BindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_INT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (GLFunctions.BindBuffer != nullptr) GLFunctions.BindBuffer(GL_ARRAY_BUFFER, GLVertexBuffer);
    glDeleteTextures(1, &texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Deleting a bound texture leaves texture 0 bound, so the former binding is restored after the
    // deletion.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
    if (!blend) glDisable(GL_BLEND);
    if (!texturing) glDisable(GL_TEXTURE_2D);
    if (depth) glEnable(GL_DEPTH_TEST);
  } else if (RendererType == tSoftware) {
    // Inside a frame the picture is held locked for direct pixel drawing, and SDL refuses
    // to blit onto a locked surface: let go of it for the blit and take it back after.
    const Uint32 locks = ScreenSurface->locked;
    // Locks nest and each unlock lowers the surface's count, so the number is read beforehand and
    // the same number is taken again after the blit.
    for (Uint32 i = 0; i < locks; ++i) SDL_UnlockSurface(ScreenSurface);
    SDL_Rect at{static_cast<Sint16>(px), static_cast<Sint16>(py), 0, 0};
    SDL_BlitSurface(line, nullptr, ScreenSurface, &at);
    for (Uint32 i = 0; i < locks; ++i) SDL_LockSurface(ScreenSurface);
  }
  SDL_FreeSurface(line);
}
