// Starts a program and prints the milliseconds from its start until its first window shows a
// picture: mapped, and no longer one plain colour. The same outside measure serves any X program,
// so two programs' start-ups compare fairly.
// Usage: first_frame PROGRAM [ARGUMENT...]   (DISPLAY names the X server; no window manager)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLongestWait = std::chrono::seconds(20);

bool WaitForEvent(Display* display, Clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    return true;
}

// Whether the window holds more than one colour down its columns at a quarter and a half of its
// width: both programs draw something that crosses these (a frame's top and bottom lines, a
// clock's hands and hour marks). Single columns are read, not the whole window, so that watching
// costs the X server little and does not slow the program being measured.
bool ShowsAPicture(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < 4) {
        return false;
    }
    for (const int x : {attributes.width / 4, attributes.width / 2}) {
        XImage* image = XGetImage(display, window, x, 0, 1,
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return false;
        }
        const unsigned long first = XGetPixel(image, 0, 0);
        bool varied = false;
        for (int y = 1; y < attributes.height && !varied; ++y) {
            varied = XGetPixel(image, 0, y) != first;
        }
        XDestroyImage(image);
        if (varied) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 2;
    }
    // Watching for maps starts before the program does, so no window is missed.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const auto deadline = started + kLongestWait;
    Window window = 0;
    while (window == 0 && WaitForEvent(display, deadline)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            window = event.xmap.window;
        }
    }
    bool shown = false;
    while (window != 0 && !shown && Clock::now() < deadline) {
        shown = ShowsAPicture(display, window);
        if (!shown) {
            usleep(250);
        }
    }
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!shown) {
        std::fprintf(stderr, "first_frame: %s showed no picture\n", argv[1]);
        return 1;
    }
    std::printf("%.1f\n", elapsed.count());
    return 0;
}
