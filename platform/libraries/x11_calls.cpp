/*
 * Looks up Xlib's error-handler call at run time and keeps the outcome in one table behind both
 * public functions.
 */
#include "platform/libraries/x11_calls.h"

#include <optional>

#include "platform/libraries/library_calls.h"

namespace platform {
namespace {

constexpr const char* kX11Library = "libX11.so.6";

bool FindCalls(void* library, X11Calls& calls) {
    return FindCall(library, "XSetErrorHandler", calls.SetErrorHandler);
}

const std::optional<X11Calls>& Loaded() {
    // Initialised once even when threads race; an empty result stays too, so X11() would then
    // dereference nothing.
    static const std::optional<X11Calls> calls = OpenLibrary(kX11Library, FindCalls);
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
