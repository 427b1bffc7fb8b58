#pragma once

// The screen shown full screen on the graphics device itself (DRM/KMS, no GL), for a virtual
// console without a window system: one buffer of 32-bit pixels on the connected output's
// preferred mode, the picture laid out and scaled as the window's, sent when a pixel changes. The
// device and the console are behind interfaces of ours, so that the tests give it fakes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/terminal_canvas.h"
#include "platform/graphics/display.h"
#include "platform/graphics/picture_scaling.h"

namespace platform::graphics {

struct ModeFacts {
    int Width = 0;
    int Height = 0;
    bool Preferred = false;
};

struct ConnectorFacts {
    bool Connected = false;
    std::vector<ModeFacts> Modes;
};

struct OutputChoice {
    std::size_t Connector = 0;
    std::size_t Mode = 0;
};

// The first connected connector with a mode, on its preferred mode (else its first, which the
// kernel lists as the best); none when no connector has both.
std::optional<OutputChoice> ChooseOutput(const std::vector<ConnectorFacts>& connectors);

// A buffer the output scans out, mapped into the program.
struct ScanoutBuffer {
    std::uint32_t* Pixels = nullptr;  // 0x00RRGGBB
    int Width = 0;
    int Height = 0;
    int Pitch = 0;  // pixels from one row to the next
};

class DrmDevice {
  public:
    virtual ~DrmDevice() = default;
    // The connected output's buffer at its preferred mode, made once; none, and why, otherwise.
    virtual std::optional<ScanoutBuffer> MakeBuffer(std::string& refusal) = 0;
    // Puts the buffer on the output; false when the device refuses (another program has it).
    virtual bool ShowBuffer() = 0;
    // The pixels in `area` changed: devices that copy the buffer to the screen copy them.
    virtual void MarkChanged(const PixelRect& area) = 0;
    // The output shows what it showed before (the console's own framebuffer).
    virtual void RestoreOutput() = 0;
    // While another console is on the screen the device is another program's: called from a
    // signal handler, async-signal-safe.
    virtual void LetGo() = 0;
    virtual void TakeAgain() = 0;
};

// The virtual console the picture stands on.
class ConsoleGraphics {
  public:
    virtual ~ConsoleGraphics() = default;
    // Graphics mode (nothing the kernel prints draws over the picture) and the console's
    // switching, which lets go of `device` while another console shows.
    virtual bool Take(DrmDevice& device) = 0;
    virtual void GiveBack() = 0;
    virtual bool Shown() = 0;
    // Whether the user came back to the console since the last look.
    virtual bool TakeReturn() = 0;
};

class KmsDisplay final : public Display, public TerminalPainter {
  public:
    KmsDisplay(std::unique_ptr<DrmDevice> device, std::unique_ptr<ConsoleGraphics> console);
    KmsDisplay(const KmsDisplay&) = delete;
    KmsDisplay& operator=(const KmsDisplay&) = delete;
    ~KmsDisplay() override;

    // Makes the buffer and takes the console; false, and why, when either cannot be had.
    bool Open(std::string& refusal);

    bool Available() override { return true; }
    bool Show(const ScreenImage& screen) override;
    void Invalidate(const PixelRect& changed) override;
    void Close() override;
    // Called at each flush: sends what changed to the screen. Writes nothing to the terminal.
    std::string Paint(const TerminalCanvas& canvas, bool whole) override;

    // The console's terminal is lent to this display (so its cells are not drawn, and each flush
    // presents the picture) until Close.
    void NoteTerminalLent() { terminal_lent_ = true; }

  private:
    void Present(bool whole);

    std::unique_ptr<DrmDevice> device_;
    std::unique_ptr<ConsoleGraphics> console_;
    ScanoutBuffer buffer_;
    ScreenImage screen_;
    std::optional<PictureScaler> scaler_;
    std::vector<std::uint32_t> colours_;
    PixelRect changed_;
    bool whole_ = false;
    bool console_taken_ = false;
    bool on_screen_ = false;  // the buffer is on the output
    bool terminal_lent_ = false;
};

// The display on this machine's first graphics device with a connected output, over the console
// on standard output; nullptr, and why, when there is none to be had.
std::unique_ptr<Display> OpenKmsDisplay(std::string& refusal);

// The graphics device itself, through libdrm (opened at first need).
std::unique_ptr<DrmDevice> OpenDrmDevice(std::string& refusal);

}  // namespace platform::graphics
