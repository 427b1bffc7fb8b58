// The display the process's environment gives it: a window, memory only, or none.

#include <memory>

#include "platform/graphics/display.h"

namespace platform::graphics {
namespace {

class EnvironmentDisplay final : public Display {
  public:
    bool Available() override {
        kind_ = DetectDisplay(ProcessDisplayEnvironment());
        return kind_ != DisplayKind::None;
    }

    // One window serves every mode opened until graphics is closed, so the detecting opening and
    // the profile's opening show a single window.
    bool Show(const ScreenImage& screen) override {
        if (kind_ != DisplayKind::Window) {
            return kind_ == DisplayKind::Headless;
        }
        if (!window_) {
            window_ = OpenWindow();
        }
        return window_ && window_->Show(screen);
    }

    void Invalidate(const PixelRect& changed) override {
        if (window_) {
            window_->Invalidate(changed);
        }
    }

    void Close() override { window_.reset(); }

  private:
    DisplayKind kind_ = DisplayKind::None;
    std::unique_ptr<Display> window_;
};

}  // namespace

Display& ProcessDisplay() {
    // Never destroyed: the program's exit path may still show its screen after static
    // destructors have run.
    static Display& display = *new EnvironmentDisplay;
    return display;
}

}  // namespace platform::graphics
