/*
 * Fills the global table of OpenGL function pointers by name through SDL, so that the renderer can
 * call functions which the system's OpenGL library may not export itself.
 */
#include "platform/render/gl_functions.h"

#include <SDL.h>

TGLFunctions GLFunctions;

namespace {

template <class F>
void Load(F& target, const char* name, const char* fallback) {
  void* p = SDL_GL_GetProcAddress(name);
  // The second name is tried only when the first is not found; the frame-buffer entries pass null
  // because they have no alternative.
  if (p == nullptr && fallback != nullptr) p = SDL_GL_GetProcAddress(fallback);
  target = reinterpret_cast<F>(p);
}

}  // namespace

void LoadGLFunctions() {
  Load(GLFunctions.GenBuffers, "glGenBuffers", "glGenBuffersARB");
  Load(GLFunctions.BindBuffer, "glBindBuffer", "glBindBufferARB");
  Load(GLFunctions.BufferData, "glBufferData", "glBufferDataARB");
  Load(GLFunctions.DeleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB");
  Load(GLFunctions.BindFramebufferEXT, "glBindFramebufferEXT", nullptr);
  Load(GLFunctions.FramebufferTexture2DEXT, "glFramebufferTexture2DEXT", nullptr);
  Load(GLFunctions.GenFramebuffersEXT, "glGenFramebuffersEXT", nullptr);
  Load(GLFunctions.DeleteFramebuffersEXT, "glDeleteFramebuffersEXT", nullptr);
  Load(GLFunctions.RenderbufferStorageEXT, "glRenderbufferStorageEXT", nullptr);
}
