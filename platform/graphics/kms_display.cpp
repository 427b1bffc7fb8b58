// The screen on the graphics device itself, for a virtual console without a window system.

#include "platform/graphics/kms_display.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/console/virtual_console.h"

namespace platform::graphics {
namespace {

// Screen pixels are 8-bit colour indices, so a table of this size has an entry for every value a
// pixel can hold.
constexpr std::size_t kMostColours = 256;

// Red 0xAA, green 0x55 and blue 0 become 0x00AA5500.
std::uint32_t Xrgb(const RgbColour& colour) {
    return (std::uint32_t{colour.Red} << 16) | (std::uint32_t{colour.Green} << 8) |
           std::uint32_t{colour.Blue};
}

// The device whose master the console's switching drops and takes again from its handlers.
DrmDevice* switched_device = nullptr;

// A plain function without arguments, as the console's switching takes it, so the device is
// reached through the file's pointer. It can run inside a signal handler and must do nothing that
// is not async-signal-safe.
void LetDeviceGo() {
    if (switched_device != nullptr) {
        switched_device->LetGo();
    }
}

void TakeDeviceAgain() {
    if (switched_device != nullptr) {
        switched_device->TakeAgain();
    }
}

// The virtual console on standard output.
class StandardOutputConsole final : public ConsoleGraphics {
  public:
    bool Take(DrmDevice& device) override {
        // Set before the switching is installed, since a console switch may call the handlers from
        // that moment on.
        switched_device = &device;
        if (!TakeConsoleGraphics(STDOUT_FILENO, LetDeviceGo, TakeDeviceAgain)) {
            switched_device = nullptr;
            return false;
        }
        return true;
    }
    void GiveBack() override {
        // The pointer is cleared only after the console is given back, so a switch up to then
        // still reaches the device.
        GiveConsoleGraphicsBack();
        switched_device = nullptr;
    }
    bool Shown() override { return ConsoleGraphicsShown(); }
    bool TakeReturn() override { return TakeConsoleReturn(); }
};

}  // namespace

// The result holds indices into the given lists. With connector 0 unplugged and connector 1
// offering three modes, the third preferred, it is {1, 2}; with none preferred it is {1, 0}.
std::optional<OutputChoice> ChooseOutput(const std::vector<ConnectorFacts>& connectors) {
    for (std::size_t connector = 0; connector < connectors.size(); ++connector) {
        const ConnectorFacts& facts = connectors[connector];
        if (!facts.Connected || facts.Modes.empty()) {
            continue;
        }
        const auto preferred = std::find_if(facts.Modes.begin(), facts.Modes.end(),
                                            [](const ModeFacts& mode) { return mode.Preferred; });
        const auto mode = preferred != facts.Modes.end() ? preferred : facts.Modes.begin();
        return OutputChoice{connector, static_cast<std::size_t>(mode - facts.Modes.begin())};
    }
    return std::nullopt;
}

KmsDisplay::KmsDisplay(std::unique_ptr<DrmDevice> device, std::unique_ptr<ConsoleGraphics> console)
    : device_(std::move(device)), console_(std::move(console)) {}

KmsDisplay::~KmsDisplay() {
    Close();
}

// The buffer comes first, so a device that cannot serve leaves the console untouched. The console
// is noted as taken only on success, because Close gives back only what was taken.
bool KmsDisplay::Open(std::string& refusal) {
    std::optional<ScanoutBuffer> buffer = device_->MakeBuffer(refusal);
    if (!buffer) {
        return false;
    }
    buffer_ = *buffer;
    if (!console_->Take(*device_)) {
        refusal = "the console cannot be put in graphics mode";
        return false;
    }
    console_taken_ = true;
    return true;
}

// Draws nothing itself: it prepares the scaler and colours and marks the whole picture for the
// next Present. The pixels are read through the kept pointer at each later flush, so they must
// outlive the showing.
bool KmsDisplay::Show(const ScreenImage& screen) {
    screen_ = screen;
    const OutputSize output{buffer_.Width, buffer_.Height};
    scaler_.emplace(OutputSize{screen.Pixels->Width(), screen.Pixels->Height()},
                    PictureArea(output));
    // Entries past the mode's colour count stay black.
    colours_.assign(kMostColours, 0);
    for (int i = 0; i < screen.Mode->ColourCount; ++i) {
        colours_[static_cast<std::size_t>(i)] = Xrgb(screen.Mode->Palette[i]);
    }
    whole_ = true;
    changed_ = {};
    return true;
}

// Changes between two flushes gather into one rectangle, which Present empties once it has drawn
// it.
void KmsDisplay::Invalidate(const PixelRect& changed) {
    changed_ = Union(changed_, changed);
}

std::string KmsDisplay::Paint(const TerminalCanvas&, bool whole) {
    Present(whole);
    return {};
}

void KmsDisplay::Present(bool whole) {
    if (console_->TakeReturn()) {
        on_screen_ = false;  // another program showed its own buffer meanwhile
    }
    // Returning here keeps whole_ and changed_, so what changes while another console shows is
    // drawn after the return.
    if (screen_.Pixels == nullptr || !console_->Shown()) {
        return;
    }
    if (!on_screen_) {
        // When the device refuses, on_screen_ stays false and the next Present tries again.
        on_screen_ = device_->ShowBuffer();
        whole = true;
    }
    whole = whole || whole_;
    if (!whole && changed_.Empty()) {
        return;
    }
    const PixelTarget target{buffer_.Pixels, buffer_.Pitch};
    if (whole) {
        // Black around the 4:3 picture.
        for (int y = 0; y < buffer_.Height; ++y) {
            // Rows are stepped by the pitch, which may be larger than the width.
            std::fill_n(buffer_.Pixels + static_cast<std::ptrdiff_t>(y) * buffer_.Pitch,
                        buffer_.Width, 0U);
        }
    }
    const PixelRect source = whole ? screen_.Pixels->Bounds() : changed_;
    const PixelRect drawn =
        scaler_->Draw(screen_.Pixels->Pixels(), colours_.data(), source, target);
    // The scaler's rectangle covers only the picture, so a whole drawing must name the full buffer
    // to include the black borders. Corners are inclusive: 1920 by 1080 gives {0, 0, 1919, 1079}.
    device_->MarkChanged(whole ? PixelRect{0, 0, buffer_.Width - 1, buffer_.Height - 1} : drawn);
    whole_ = false;
    changed_ = {};
}

// Each flag is cleared before its step, so the destructor's call after an explicit Close does
// nothing more.
void KmsDisplay::Close() {
    if (console_taken_) {
        console_taken_ = false;
        // While another console shows, the output is another program's and is left alone.
        if (console_->Shown()) {
            device_->RestoreOutput();
        }
        console_->GiveBack();
        on_screen_ = false;
    }
    if (terminal_lent_) {
        terminal_lent_ = false;
        TakeBackTerminal();
    }
}

std::unique_ptr<Display> OpenKmsDisplay(std::string& refusal) {
    std::unique_ptr<DrmDevice> device = OpenDrmDevice(refusal);
    if (!device) {
        return nullptr;
    }
    auto display =
        std::make_unique<KmsDisplay>(std::move(device), std::make_unique<StandardOutputConsole>());
    // From here on a failing return destroys the display, and its destructor gives back whatever
    // had been taken.
    if (!display->Open(refusal)) {
        return nullptr;
    }
    // The console stays the one writer to the terminal and the keys' source; lent, it draws none
    // of its cells, and each of its flushes presents the picture.
    if (!LendTerminal(*display)) {
        refusal = "the console has no terminal to lend";
        return nullptr;
    }
    // Noted only once the lending has succeeded, so that Close never takes back a terminal that
    // was not lent.
    display->NoteTerminalLent();
    return display;
}

}  // namespace platform::graphics
