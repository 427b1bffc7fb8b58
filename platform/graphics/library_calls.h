#pragma once

// Calls of a library the programs open themselves (dlopen) rather than link, so that it is loaded
// only by the runs that need it.

#include <dlfcn.h>

namespace platform::graphics {

// Sets `call` to the library's function `name`; false when the library has none.
template <typename Call>
bool FindCall(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

}  // namespace platform::graphics
