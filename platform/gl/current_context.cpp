#include "current_context.h"

#include <dlfcn.h>

namespace {

using GetProc = void* (*)(const char*);
using GetCurrent = void* (*)();

// A symbol of a library the process has loaded already: a process with a
// current context has loaded the library that made it current, and one
// without loads nothing on our account.
void* LoadedSymbol(const char* library, const char* symbol) noexcept {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    void* address = dlsym(handle, symbol);
    dlclose(handle);  // drops only the reference NOLOAD took
    return address;
}

GetProc eglLookup = nullptr;
GetProc glxLookup = nullptr;

void* ThroughEgl(const char* name) { return eglLookup(name); }
void* ThroughGlx(const char* name) { return glxLookup(name); }

}  // namespace

GlFunctions::Lookup CurrentContextLookup() noexcept {
    struct Route {
        const char* library;
        const char* current;
        const char* lookup;
        GetProc* slot;
        GlFunctions::Lookup through;
    };
    static const Route routes[] = {
        {"libEGL.so.1", "eglGetCurrentContext", "eglGetProcAddress", &eglLookup, ThroughEgl},
        {"libGL.so.1", "glXGetCurrentContext", "glXGetProcAddressARB", &glxLookup, ThroughGlx},
        {"libGLX.so.0", "glXGetCurrentContext", "glXGetProcAddressARB", &glxLookup, ThroughGlx},
    };
    for (const Route& route : routes) {
        auto current = reinterpret_cast<GetCurrent>(LoadedSymbol(route.library, route.current));
        auto lookup = reinterpret_cast<GetProc>(LoadedSymbol(route.library, route.lookup));
        if (current == nullptr || lookup == nullptr || current() == nullptr) continue;
        *route.slot = lookup;
        return route.through;
    }
    return nullptr;
}
