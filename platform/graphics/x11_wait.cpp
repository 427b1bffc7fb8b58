/*
 * Looks up the socket of the window's X connection once, at construction, then sleeps in poll on
 * it together with the caller's files. Which of them became ready is not reported, so the caller
 * has to look at its sources again after each sleep.
 */
#include "platform/graphics/x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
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

XConnectionWait::XConnectionWait(SDL_Window* window) : connection_fd_(XConnectionFd(window)) {}

void XConnectionWait::Sleep(std::chrono::milliseconds timeout, const std::vector<int>& also) const {
    std::vector<pollfd> watched{pollfd{connection_fd_, POLLIN, 0}};
    for (const int fd : also) {
        watched.push_back(pollfd{fd, POLLIN, 0});
    }
    // poll takes a negative timeout as no limit, so a negative count becomes 0, which returns at
    // once.
    const auto timeout_ms = std::clamp<long long>(timeout.count(), 0, INT_MAX);
    // A signal ends the sleep early too; the caller's wait looks again.
    poll(watched.data(), watched.size(), static_cast<int>(timeout_ms));
}

}  // namespace platform::graphics
