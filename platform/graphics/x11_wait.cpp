#include "platform/graphics/x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

namespace platform::graphics {
namespace {

int XConnectionFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return -1;
    }
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace

XConnectionWait::XConnectionWait(SDL_Window* window) {
    const int fd = XConnectionFd(window);
    int ends[2] = {-1, -1};
    if (fd < 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    connection_fd_ = fd;
    wake_read_fd_ = ends[0];
    wake_write_fd_ = ends[1];
}

XConnectionWait::~XConnectionWait() {
    for (const int fd : {wake_read_fd_, wake_write_fd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void XConnectionWait::Sleep(std::chrono::milliseconds timeout) {
    std::array<pollfd, 2> watched{pollfd{connection_fd_, POLLIN, 0},
                                  pollfd{wake_read_fd_, POLLIN, 0}};
    const auto timeout_ms = std::clamp<long long>(timeout.count(), 0, INT_MAX);
    // A signal ends the sleep early; the caller's wait looks again.
    if (poll(watched.data(), watched.size(), static_cast<int>(timeout_ms)) > 0 &&
        watched[1].revents != 0) {
        std::array<char, 16> bytes{};
        while (read(wake_read_fd_, bytes.data(), bytes.size()) > 0) {
        }
    }
}

void XConnectionWait::Wake() {
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = write(wake_write_fd_, &byte, 1);
}

}  // namespace platform::graphics
