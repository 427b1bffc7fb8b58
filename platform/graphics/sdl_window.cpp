// The desktop window that shows the kernel's screen and feeds its keys to the key queue. It draws
// through SDL's window surface, with no renderer: a 16-colour picture shown twice a minute gains
// nothing from GL, and loading it would cost the process most of its memory and start-up time.
// SDL itself is opened with the first window, so a run in a terminal never loads it.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/control_codes.h"
#include "platform/graphics/display.h"
#include "platform/graphics/picture_scaling.h"
#include "platform/graphics/sdl_keys.h"
#include "platform/graphics/x11_errors.h"
#include "platform/graphics/x11_exposes.h"
#include "platform/graphics/x11_wait.h"
#include "platform/input/key_input.h"
#include "platform/libraries/sdl_calls.h"
#include "platform/settings/environment_settings.h"

namespace platform::graphics {
namespace {

constexpr const char* kWindowTitle = "Station Clock";
constexpr std::size_t kMostColours = 256;

struct WindowCloser {
    void operator()(SDL_Window* window) const { Sdl().DestroyWindow(window); }
};
struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { Sdl().FreeSurface(surface); }
};

bool FullScreenWanted() {
    return Settings().FullScreen;
}

struct WindowPlace {
    SDL_Rect Area{};
    Uint32 Flags = 0;
};

WindowPlace CentredPlace() {
    SDL_Rect usable{};
    if (Sdl().GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {};
    }
    const OutputSize size = FirstWindowSize({usable.w, usable.h});
    return {{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
             size.Width, size.Height},
            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE};
}

// The whole screen. A window manager is asked for full screen; without one nobody would grant
// it, so the window is also made borderless at the screen's own place and size, which the X
// server then gives it as it stands.
WindowPlace FullScreenPlace() {
    SDL_Rect screen{};
    if (Sdl().GetDisplayBounds(0, &screen) != 0) {
        return CentredPlace();
    }
    return {screen, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP};
}

// Whether the environment names no session bus: then libdbus, opened by SDL's start, would fork
// dbus-launch to find or start one. SDL wants the bus only for input methods and for telling the
// desktop's screen saver, goes on without it, and the window takes printable ASCII only; the
// screen saver is still held off through the X server.
bool NoSessionBus() {
    if (!EnvironmentSetting("DBUS_SESSION_BUS_ADDRESS").empty()) {
        return false;
    }
    const std::string_view runtime = EnvironmentSetting("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
        return true;
    }
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    return stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode);
}

// Video alone: the speaker starts and ends SDL's audio on its own. SDL 2 has a window surface of
// its own on X11 but only a GL one on Wayland, so a desktop's X server comes first when it has
// one, and Wayland only after it; a driver named in SDL_VIDEODRIVER still comes before either.
// `refusal` gets SDL's reasons when neither starts.
bool TryVideo(const DisplayEnvironment& environment, std::string& refusal) {
    if (!environment.X11Display.empty()) {
        IgnoreWakeUpsOfGoneWindows();
        Sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (Sdl().InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        refusal = Sdl().GetError();
        if (environment.WaylandDisplay.empty()) {
            return false;
        }
        Sdl().SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) == 0) {
        return true;
    }
    refusal += (refusal.empty() ? "" : "; ") + std::string(Sdl().GetError());
    return false;
}

// An X server resets when its last client leaves, and a client that connects in that moment is
// accepted and then closed unanswered; one that is still starting refuses connections. Either
// passes within a moment, so a display that is named is tried again for a while. The pause is a
// wait for input like any other, in which a signal still ends the program at once.
constexpr auto kVideoPatience = std::chrono::seconds(2);
constexpr auto kVideoRetryPause = std::chrono::milliseconds(100);

bool StartVideo(std::string& refusal) {
    const DisplayEnvironment environment = ProcessDisplayEnvironment();
    const bool display_named =
        !environment.X11Display.empty() || !environment.WaylandDisplay.empty();
    const auto give_up = std::chrono::steady_clock::now() + kVideoPatience;
    for (;;) {
        refusal.clear();
        if (TryVideo(environment, refusal)) {
            return true;
        }
        if (!display_named || std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        platform::WaitForInput(kVideoRetryPause);
    }
}

SDL_Rect ToSdl(const PixelRect& area) {
    return {area.Left, area.Top, area.Width(), area.Height()};
}

class SdlWindow final : public Display, public platform::WindowKeySource {
  public:
    explicit SdlWindow(std::unique_ptr<SDL_Window, WindowCloser> window)
        : window_(std::move(window)), exposes_(window_.get()), x_wait_(window_.get()) {
        Sdl().StartTextInput();
        platform::SetWindowKeySource(this);
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    ~SdlWindow() override {
        platform::SetWindowKeySource(nullptr);
        staging_.reset();
        window_.reset();
        Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Available() override { return true; }

    bool Show(const ScreenImage& screen) override {
        screen_ = screen;
        // Below the mode's own size (made 4:3) one-pixel lines would fall between output pixels.
        const OutputSize smallest =
            SmallestWholePicture({screen.Pixels->Width(), screen.Pixels->Height()});
        // Each setting costs SDL several round trips to the X server; the detecting opening and
        // the profile's opening usually ask for the same size.
        if (smallest.Width != smallest_.Width || smallest.Height != smallest_.Height) {
            Sdl().SetWindowMinimumSize(window_.get(), smallest.Width, smallest.Height);
            smallest_ = smallest;
        }
        layout_.reset();
        whole_ = true;
        changed_ = {};
        return true;
    }

    void Invalidate(const PixelRect& changed) override { changed_ = Union(changed_, changed); }

    void Close() override {}

    // The picture is shown before any wait (Flush). Events only ask for the whole picture again
    // (an expose or a resize), which is sent here; drawing waits for the next Flush, so that a
    // poll between two drawing steps never shows half a screen. Events already there come first;
    // the window sleeps only when there are none.
    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        const std::vector<int> also_watched = std::exchange(also_watched_, {});
        if (!HandleWaitingEvents() && timeout > std::chrono::nanoseconds::zero()) {
            // Rounded up, so a short wait still sleeps rather than polls.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(timeout);
            if (x_wait_.OnX()) {
                x_wait_.Sleep(wait, also_watched);
                HandleWaitingEvents();
            } else {
                SDL_Event event;
                if (Sdl().WaitEventTimeout(&event, static_cast<int>(std::min<long long>(
                                                       wait.count(), INT_MAX))) == 1) {
                    Handle(event);
                    HandleWaitingEvents();
                }
            }
        }
        if (whole_ && shown_) {
            Present();
        }
    }

    void Flush() override { Present(); }

    // On X the window's own sleep is on files; these are watched in the next WaitForKeys.
    bool WatchAlso(const std::vector<int>& fds) override {
        also_watched_ = fds;
        return x_wait_.OnX();
    }

    // An event of no meaning to the window ends its wait; SDL's queue takes events from any
    // thread. On X nothing calls it: the window watches the console's files itself.
    void Wake() override {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        Sdl().PushEvent(&wake);
    }

  private:
    // Where the picture lies in the window's surface, and the screen's colours in its format.
    struct Layout {
        SDL_Surface* Surface = nullptr;
        SDL_Surface* Target = nullptr;  // the surface drawn into: the window's, or staging
        PictureScaler Scaler;
        std::array<std::uint32_t, kMostColours> Colours{};
    };

    // The window stays hidden until the first picture, so the detecting opening and the
    // profile's opening show one window at the profile's mode. The picture is sent as soon as the
    // window is mapped; the events of showing it are taken afterwards (FirstPictureExposes).
    void ShowFirstTime() {
        Sdl().ShowWindow(window_.get());
        shown_ = true;
    }

    // The surface is made again after a resize; the layout follows it.
    bool UpdateLayout() {
        SDL_Surface* surface = Sdl().GetWindowSurface(window_.get());
        if (surface == nullptr) {
            return false;
        }
        if (layout_ && layout_->Surface == surface && surface->w == surface_size_.Width &&
            surface->h == surface_size_.Height) {
            return true;
        }
        surface_size_ = {surface->w, surface->h};
        SDL_Surface* target = surface;
        staging_.reset();
        if (surface->format->BytesPerPixel != sizeof(std::uint32_t)) {
            // A display of fewer bits a pixel: draw in 32 bits and let SDL convert the changes.
            staging_.reset(Sdl().CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                            SDL_PIXELFORMAT_RGB888));
            if (!staging_) {
                return false;
            }
            target = staging_.get();
        }
        layout_.emplace(Layout{surface,
                               target,
                               PictureScaler({screen_.Pixels->Width(), screen_.Pixels->Height()},
                                             PictureArea(surface_size_)),
                               {}});
        for (int i = 0; i < screen_.Mode->ColourCount; ++i) {
            const RgbColour& colour = screen_.Mode->Palette[i];
            layout_->Colours[static_cast<std::size_t>(i)] =
                Sdl().MapRGB(target->format, colour.Red, colour.Green, colour.Blue);
        }
        whole_ = true;
        return true;
    }

    // Black around the 4:3 picture, where there is room beside or above it.
    void FillLetterbox(SDL_Surface* target) const {
        const PixelRect area = PictureArea(surface_size_);
        const Uint32 black = Sdl().MapRGB(target->format, 0, 0, 0);
        const SDL_Rect bars[] = {
            {0, 0, surface_size_.Width, area.Top},
            {0, area.Bottom + 1, surface_size_.Width, surface_size_.Height - area.Bottom - 1},
            {0, area.Top, area.Left, area.Height()},
            {area.Right + 1, area.Top, surface_size_.Width - area.Right - 1, area.Height()},
        };
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) {
                Sdl().FillRect(target, &bar, black);
            }
        }
    }

    void Present() {
        if (!screen_.Pixels || (!whole_ && changed_.Empty())) {
            return;
        }
        if (!shown_) {
            ShowFirstTime();
        }
        if (!UpdateLayout()) {
            return;
        }
        SDL_Surface* target = layout_->Target;
        const PixelRect source = whole_ ? screen_.Pixels->Bounds() : changed_;
        if (SDL_MUSTLOCK(target) && Sdl().LockSurface(target) != 0) {
            return;
        }
        if (whole_) {
            FillLetterbox(target);
        }
        const PixelRect drawn =
            layout_->Scaler.Draw(screen_.Pixels->Pixels(), layout_->Colours.data(), source,
                                 {static_cast<std::uint32_t*>(target->pixels),
                                  target->pitch / static_cast<int>(sizeof(std::uint32_t))});
        if (SDL_MUSTLOCK(target)) {
            Sdl().UnlockSurface(target);
        }
        SDL_Rect sent =
            whole_ ? SDL_Rect{0, 0, surface_size_.Width, surface_size_.Height} : ToSdl(drawn);
        if (staging_) {
            SDL_Rect copied = sent;
            Sdl().UpperBlit(staging_.get(), &sent, layout_->Surface, &copied);
        }
        if (!drawn.Empty() || whole_) {
            exposes_.PictureSending();
            Sdl().UpdateWindowSurfaceRects(window_.get(), &sent, 1);
        }
        whole_ = false;
        changed_ = {};
    }

    // Takes every event SDL has or can read without waiting; says whether there was one.
    bool HandleWaitingEvents() {
        SDL_Event event;
        bool any = false;
        while (Sdl().PollEvent(&event) == 1) {
            Handle(event);
            any = true;
        }
        return any;
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                // Closing the window ends the display as a key does: Esc.
                platform::PushKey(control_code::kEscape);
                break;
            case SDL_WINDOWEVENT:
                // Only a window that lost its picture or changed size needs it sent again; focus
                // and pointer events change nothing on the screen.
                if ((event.window.event == SDL_WINDOWEVENT_EXPOSED && !exposes_.LatestCovered()) ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    whole_ = true;
                }
                break;
            case SDL_SYSWMEVENT:
                exposes_.Note(*event.syswm.msg);
                break;
            case SDL_TEXTINPUT:
                for (std::uint8_t code : TranslateTextInput(event.text.text)) {
                    platform::PushKey(code);
                }
                break;
            case SDL_KEYDOWN: {
                platform::QueueDecodedKey(TranslateKeyDown(
                    event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod));
                break;
            }
            // SDL gives a touch as the left button too (SDL_HINT_TOUCH_MOUSE_EVENTS is on).
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    platform::PushClick(platform::PointerButton::Primary);
                } else if (event.button.button == SDL_BUTTON_RIGHT) {
                    platform::PushClick(platform::PointerButton::Secondary);
                }
                break;
            default:
                break;
        }
    }

    std::unique_ptr<SDL_Window, WindowCloser> window_;
    FirstPictureExposes exposes_;
    XConnectionWait x_wait_;
    std::vector<int> also_watched_;  // the console's files, for the next WaitForKeys
    std::unique_ptr<SDL_Surface, SurfaceFreer> staging_;
    ScreenImage screen_;
    std::optional<Layout> layout_;
    OutputSize surface_size_;
    OutputSize smallest_;
    PixelRect changed_;
    bool whole_ = false;
    bool shown_ = false;
};

}  // namespace

std::unique_ptr<Display> OpenWindow(std::string& refusal) {
    if (!platform::OpenSdl(refusal)) {
        return nullptr;
    }
    // The console owns the program's signals; SDL must not turn them into window events.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface is the display's own framebuffer (shared memory on X11), never a GL
    // texture: SDL would otherwise load GL just to ask whether it is faster.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Sdl().SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window takes printable ASCII only, which needs no compose sequences; reading the
    // locale's compose table at start-up would cost more than a third of the time to the first
    // picture. A table the user names is still read.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Where there is no session bus, forking to look for one was a millisecond of the time to the
    // first picture; an address that no bus has ends the search at once. The environment is put
    // back afterwards, so programs started later still look for themselves.
    const bool no_bus = NoSessionBus();
    if (no_bus) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
    const bool started = StartVideo(refusal);
    if (no_bus) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    if (!started) {
        return nullptr;
    }
    const WindowPlace place = FullScreenWanted() ? FullScreenPlace() : CentredPlace();
    std::unique_ptr<SDL_Window, WindowCloser> window(Sdl().CreateWindow(
        kWindowTitle, place.Area.x, place.Area.y, place.Area.w, place.Area.h, place.Flags));
    if (!window) {
        refusal = Sdl().GetError();
        Sdl().QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlWindow>(std::move(window));
}

}  // namespace platform::graphics
