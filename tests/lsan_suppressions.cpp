// Leaks the sanitiser build must not report: memory that the X11 client library, SDL 1.2
// and the OpenGL driver keep for the life of the process (visual lists, locale strings,
// driver state). Linked into every test program; add further third-party entries here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11.so\n"
         "leak:libSDL-1.2.so\n"
         "leak:libGLX\n"
         "leak:libGL.so\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libgbm\n";
}

#include "sanitizer_build.h"

#if ENGINE_TEST_ASAN
#include <dlfcn.h>
namespace {
// The OpenGL driver is unloaded when the last context closes, and the leak report
// comes at exit: by then the driver's frames have no module to name, so the entries
// above cannot match them. Kept loaded, its frames keep their name.
[[maybe_unused]] void* const kDriverKeptLoaded =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}  // namespace
#endif
