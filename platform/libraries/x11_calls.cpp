#include "platform/libraries/x11_calls.h"

#include <dlfcn.h>

#include <optional>

#include "platform/libraries/library_calls.h"

namespace platform {
namespace {

constexpr const char* kX11Library = "libX11.so.6";

std::optional<X11Calls> LoadX11() {
    void* library = dlopen(kX11Library, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    X11Calls calls;
    if (FindCall(library, "XSetErrorHandler", calls.SetErrorHandler)) {
        return calls;  // the library stays open for the program's life
    }
    dlclose(library);
    return std::nullopt;
}

const std::optional<X11Calls>& Loaded() {
    static const std::optional<X11Calls> calls = LoadX11();
    return calls;
}

}  // namespace

bool OpenX11() {
    return Loaded().has_value();
}

const X11Calls& X11() {
    return *Loaded();
}

}  // namespace platform
