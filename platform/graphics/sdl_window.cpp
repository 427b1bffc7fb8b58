#include "platform/graphics/display.h"

namespace platform::graphics {

// The desktop window comes with the SDL backend; until then only headless graphics opens.
std::unique_ptr<Display> OpenWindow() {
    return nullptr;
}

}  // namespace platform::graphics
