#pragma once

// Calls of a library the programs open themselves (dlopen) rather than link, so that it is loaded
// only by the runs that need it.

#include <dlfcn.h>

#include <optional>
#include <string>

namespace platform {

// Sets `call` to the library's function `name`; false when the library has none.
template <typename Call>
bool FindCall(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

// Opens the library `soname` and fills its table of calls with `find`, which says whether every
// call was there. None when the library or a call is missing; the library is closed again then,
// and `refusal`, when given, gets the loader's reason. A library that opens stays open for the
// program's life: its calls are kept in the table.
template <typename Calls>
std::optional<Calls> OpenLibrary(const char* soname, bool (*find)(void*, Calls&),
                                 std::string* refusal = nullptr) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    Calls calls;
    if (library != nullptr && find(library, calls)) {
        return calls;
    }
    if (refusal != nullptr) {
        // The failure's own reason, taken before dlclose can put its outcome in its place.
        const char* reason = dlerror();
        *refusal = reason != nullptr ? reason : "";
    }
    if (library != nullptr) {
        dlclose(library);
    }
    return std::nullopt;
}

}  // namespace platform
