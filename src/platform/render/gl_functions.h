#pragma once
// OpenGL entry points beyond OpenGL 1.1 (buffer objects and the frame-buffer extension),
// looked up from the current context when the OpenGL back end starts.
#include <GL/gl.h>
#include <GL/glext.h>

struct TGLFunctions {
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDFRAMEBUFFEREXTPROC BindFramebufferEXT = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC FramebufferTexture2DEXT = nullptr;
  PFNGLGENFRAMEBUFFERSEXTPROC GenFramebuffersEXT = nullptr;
  PFNGLDELETEFRAMEBUFFERSEXTPROC DeleteFramebuffersEXT = nullptr;
  PFNGLRENDERBUFFERSTORAGEEXTPROC RenderbufferStorageEXT = nullptr;
};

extern TGLFunctions GLFunctions;

// Looks the entry points up (the ARB names where the core ones are missing); missing
// ones stay null. Needs a current OpenGL context.
void LoadGLFunctions();
