#include "platform/console/console_backend.h"

namespace platform {

ConsoleBackend* OpenTerminalBackend() {
    return nullptr;
}

}  // namespace platform
