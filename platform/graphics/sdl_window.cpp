// The desktop window that shows the kernel's screen and feeds its keys to the key queue.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/console/control_codes.h"
#include "platform/graphics/display.h"
#include "platform/graphics/sdl_keys.h"
#include "platform/input/key_input.h"

namespace platform::graphics {
namespace {

// The period monitors showed every mode on a 4:3 tube, so EGA's and CGA's pixels were taller
// than wide; the picture is drawn 4:3 whatever the mode.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr int kWindowHeight = 720;
constexpr const char* kWindowTitle = "Station Clock";

struct WindowCloser {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererCloser {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureCloser {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

bool FullScreenWanted() {
    const char* setting = std::getenv("STN_FULLSCREEN");
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// The largest 4:3 area centred in `width` by `height`.
SDL_Rect PictureArea(int width, int height) {
    int picture_width = width;
    int picture_height = width * kAspectHeight / kAspectWidth;
    if (picture_height > height) {
        picture_height = height;
        picture_width = height * kAspectWidth / kAspectHeight;
    }
    return {(width - picture_width) / 2, (height - picture_height) / 2, picture_width,
            picture_height};
}

// A 4:3 window of the usual height, smaller when the desktop has no room for it.
void WindowSize(int& width, int& height) {
    height = kWindowHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        height = std::min(height, usable.h * 9 / 10);
        height = std::min(height, usable.w * 9 / 10 * kAspectHeight / kAspectWidth);
    }
    width = height * kAspectWidth / kAspectHeight;
}

class SdlWindow final : public Display, public platform::WindowKeySource {
  public:
    SdlWindow(std::unique_ptr<SDL_Window, WindowCloser> window,
              std::unique_ptr<SDL_Renderer, RendererCloser> renderer)
        : window_(std::move(window)), renderer_(std::move(renderer)) {
        SDL_StartTextInput();
        platform::SetWindowKeySource(this);
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    ~SdlWindow() override {
        platform::SetWindowKeySource(nullptr);
        texture_.reset();
        renderer_.reset();
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Show(const ScreenImage& screen) override {
        const int width = screen.Pixels->Width();
        const int height = screen.Pixels->Height();
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, width, height));
        if (!texture_) {
            return false;
        }
        screen_ = screen;
        colours_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        dirty_ = true;
        return true;
    }

    void Invalidate() override { dirty_ = true; }

    // The picture was shown before any wait (Flush); what the events changed is shown after.
    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        SDL_Event event;
        bool arrived = false;
        if (timeout <= std::chrono::nanoseconds::zero()) {
            arrived = SDL_PollEvent(&event) == 1;
        } else {
            // Rounded up, so a short wait still sleeps rather than polls.
            const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
            arrived = SDL_WaitEventTimeout(
                          &event, static_cast<int>(std::min<long long>(wait_ms, INT_MAX))) == 1;
        }
        while (arrived) {
            Handle(event);
            arrived = SDL_PollEvent(&event) == 1;
        }
        Present();
    }

    void Flush() override { Present(); }

    // An event of no meaning to the window ends its wait; SDL's queue takes events from any
    // thread.
    void Wake() override {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }

  private:
    void Present() {
        if (!dirty_ || !texture_) {
            return;
        }
        dirty_ = false;
        if (!shown_) {
            // The window stays hidden until the first picture, so the detecting opening and the
            // profile's opening show one window at the profile's mode.
            SDL_ShowWindow(window_.get());
            shown_ = true;
        }
        const std::uint8_t* pixels = screen_.Pixels->Pixels();
        const RgbColour* palette = screen_.Mode->Palette;
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            const RgbColour& colour = palette[pixels[i]];
            colours_[i] = 0xFF000000u | (std::uint32_t{colour.Red} << 16) |
                          (std::uint32_t{colour.Green} << 8) | colour.Blue;
        }
        SDL_UpdateTexture(texture_.get(), nullptr, colours_.data(),
                          screen_.Pixels->Width() * static_cast<int>(sizeof(std::uint32_t)));
        int output_width = 0;
        int output_height = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &output_width, &output_height);
        const SDL_Rect area = PictureArea(output_width, output_height);
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &area);
        SDL_RenderPresent(renderer_.get());
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                // Closing the window ends the display as a key does: Esc.
                platform::PushKey(platform::control_code::kEscape);
                break;
            case SDL_WINDOWEVENT:
                // Only a window that lost its picture or changed size needs it drawn again; focus
                // and pointer events change nothing on the screen.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    dirty_ = true;
                }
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
            default:
                break;
        }
    }

    std::unique_ptr<SDL_Window, WindowCloser> window_;
    std::unique_ptr<SDL_Renderer, RendererCloser> renderer_;
    std::unique_ptr<SDL_Texture, TextureCloser> texture_;
    ScreenImage screen_;
    std::vector<std::uint32_t> colours_;
    bool dirty_ = false;
    bool shown_ = false;
};

}  // namespace

std::unique_ptr<Display> OpenWindow() {
    // The console owns the program's signals; SDL must not turn them into window events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Video alone: the speaker starts and ends SDL's audio on its own.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    WindowSize(width, height);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (FullScreenWanted()) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    std::unique_ptr<SDL_Window, WindowCloser> window(SDL_CreateWindow(
        kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags));
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<SDL_Renderer, RendererCloser> renderer(
        SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_PRESENTVSYNC));
    if (!renderer) {
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer) {
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlWindow>(std::move(window), std::move(renderer));
}

}  // namespace platform::graphics
