#pragma once

// The graphics kernel as an object over the display it shows its screen on. The plain calls of
// graph.h are a facade over the active kernel; tests build kernels over displays of their own.

#include <array>
#include <cstdint>
#include <vector>

#include "lib/stnutil/bounded_text.h"
#include "platform/graphics/display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/graph_driver.h"
#include "platform/graphics/stroke_font.h"
#include "platform/graphics/stroke_fonts.h"
#include "platform/graphics/stroke_text.h"

namespace platform::graphics {

// A display mode as the kernel records it at InitGraph and sets again at RestoreCrtMode.
struct DisplayModeRecord {
    bool Graphics = false;  // false: the text mode the program started in
    int Driver = 0;
    int Mode = 0;
};

inline constexpr int kHighestFontNumber = 10;

class GraphicsKernel {
  public:
    explicit GraphicsKernel(Display& display) : display_(display) {}

    std::int16_t RegisterDriver(const GraphDriver& driver);
    std::int16_t RegisterFont(const StrokeFont& font);
    void InitGraph(std::int16_t& driver, std::int16_t& mode, const Text& path);
    std::int16_t GraphResult();
    Text GraphErrorMsg(std::int16_t error_code) const;
    void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip);
    void ClearViewPort();
    void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);
    void SetTextJustify(std::int16_t horizontal, std::int16_t vertical);
    void SetColor(std::uint16_t color);
    void OutTextXY(std::int16_t x, std::int16_t y, const Text& text);
    void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
    void RestoreCrtMode();

    // The program is ending: the picture is kept as a screenshot when asked for, and the display
    // is left for the process's end to close (it may be ending because the desktop went away,
    // and closing then would wait forever on a display that is no longer there).
    void EndAtExit();

    const Framebuffer& Screen() const { return screen_; }
    DisplayModeRecord LastRestoredMode() const { return restored_; }

  private:
    struct Viewport {
        PixelRect Area;
        bool Clip = true;
    };

    std::int16_t Fail(std::int16_t status);
    bool RequireGraphics();
    bool IsRegistered(const GraphDriver& driver) const;
    std::int16_t SeekDriverFile(const GraphDriver& driver, const Text& path);
    std::int16_t OpenGraphics(std::int16_t driver_number, std::int16_t mode_number,
                              const Text& path);
    void OpenMode(const GraphMode& mode);
    void ScreenChanged();
    std::uint8_t DrawingColour() const;
    PixelRect DrawingClip() const;
    void TakeScreenshot() const;

    Display& display_;
    std::vector<const GraphDriver*> drivers_;
    std::array<const StrokeFont*, kHighestFontNumber + 1> fonts_{};
    std::int16_t status_ = 0;
    Text driver_file_name_;
    Text font_file_name_;

    bool open_ = false;
    const GraphMode* mode_ = nullptr;
    Framebuffer screen_;
    Viewport view_;
    std::uint16_t colour_ = 0;
    TextStyle style_{&BuiltinFont, 1};
    TextJustification justification_;

    DisplayModeRecord recorded_;
    DisplayModeRecord restored_;
};

// The kernel the plain calls use: the process's own, over its own display, unless another was
// made active.
GraphicsKernel& ActiveKernel();
// Makes `kernel` the one the plain calls use; nullptr gives the process's own back.
void MakeKernelActive(GraphicsKernel* kernel);

}  // namespace platform::graphics
