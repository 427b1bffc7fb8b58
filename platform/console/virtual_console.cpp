#include "platform/console/virtual_console.h"

#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <csignal>

#include "platform/console/console.h"

namespace platform {
namespace {

// The kernel's numbers for its virtual consoles: major 4, minors 1 to 63 (0 is the active one,
// /dev/tty0; the minors above are serial lines).
constexpr unsigned kConsoleMajor = 4;
constexpr unsigned kLastConsoleMinor = 63;
// The kernel asks for the console with one signal and gives it back with the other.
constexpr int kReleaseSignal = SIGUSR1;
constexpr int kAcquireSignal = SIGUSR2;

volatile std::sig_atomic_t graphics_fd = -1;
volatile std::sig_atomic_t shown = 0;
volatile std::sig_atomic_t returned = 0;
void (*volatile on_release)() = nullptr;
void (*volatile on_acquire)() = nullptr;

unsigned ConsoleMinor(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) ||
        major(status.st_rdev) != kConsoleMajor) {
        return 0;
    }
    const unsigned minor_number = minor(status.st_rdev);
    return minor_number <= kLastConsoleMinor ? minor_number : 0;
}

// Only async-signal-safe calls in the handlers.
void OnRelease(int) {
    const int saved_errno = errno;
    if (on_release != nullptr) {
        on_release();
    }
    ioctl(graphics_fd, VT_RELDISP, 1);
    shown = 0;
    errno = saved_errno;
}

void OnAcquire(int) {
    const int saved_errno = errno;
    ioctl(graphics_fd, VT_RELDISP, VT_ACKACQ);
    if (on_acquire != nullptr) {
        on_acquire();
    }
    shown = 1;
    returned = 1;
    WakeWaitForInput();
    errno = saved_errno;
}

void Handle(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Neither runs inside the other: a release and an acquire come in order.
    sigaddset(&action.sa_mask, kReleaseSignal);
    sigaddset(&action.sa_mask, kAcquireSignal);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

bool ActiveConsoleIs(int fd, unsigned number) {
    vt_stat state{};
    return ioctl(fd, VT_GETSTATE, &state) == 0 && state.v_active == number;
}

}  // namespace

bool IsVirtualConsole(int fd) {
    return ConsoleMinor(fd) != 0;
}

bool TakeConsoleGraphics(int fd, void (*release)(), void (*acquire)()) {
    const unsigned number = ConsoleMinor(fd);
    if (number == 0 || graphics_fd >= 0) {
        return false;
    }
    on_release = release;
    on_acquire = acquire;
    Handle(kReleaseSignal, OnRelease);
    Handle(kAcquireSignal, OnAcquire);
    if (ioctl(fd, KDSETMODE, KD_GRAPHICS) != 0) {
        std::signal(kReleaseSignal, SIG_DFL);
        std::signal(kAcquireSignal, SIG_DFL);
        return false;
    }
    graphics_fd = fd;
    vt_mode mode{};
    mode.mode = VT_PROCESS;
    mode.relsig = kReleaseSignal;
    mode.acqsig = kAcquireSignal;
    if (ioctl(fd, VT_SETMODE, &mode) != 0) {
        GiveConsoleGraphicsBack();
        return false;
    }
    shown = ActiveConsoleIs(fd, number) ? 1 : 0;
    // Started on a console that is not on the screen: the one that is keeps the device.
    if (shown == 0 && release != nullptr) {
        release();
    }
    return true;
}

void GiveConsoleGraphicsBack() {
    if (graphics_fd < 0) {
        return;
    }
    RestoreTextConsoleFromSignal();
    graphics_fd = -1;
    on_release = nullptr;
    on_acquire = nullptr;
    std::signal(kReleaseSignal, SIG_DFL);
    std::signal(kAcquireSignal, SIG_DFL);
}

bool ConsoleGraphicsShown() {
    return shown != 0;
}

bool TakeConsoleReturn() {
    const bool came_back = returned != 0;
    returned = 0;
    return came_back;
}

void RestoreTextConsoleFromSignal() {
    const int fd = graphics_fd;
    if (fd < 0) {
        return;
    }
    vt_mode automatic{};
    automatic.mode = VT_AUTO;
    ioctl(fd, VT_SETMODE, &automatic);
    ioctl(fd, KDSETMODE, KD_TEXT);
}

void RetakeConsoleGraphicsFromSignal() {
    const int fd = graphics_fd;
    if (fd < 0) {
        return;
    }
    ioctl(fd, KDSETMODE, KD_GRAPHICS);
    vt_mode mode{};
    mode.mode = VT_PROCESS;
    mode.relsig = kReleaseSignal;
    mode.acqsig = kAcquireSignal;
    ioctl(fd, VT_SETMODE, &mode);
}

}  // namespace platform
