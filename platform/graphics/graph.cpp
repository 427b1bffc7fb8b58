// The plain calls of the graphics kernel: a facade over the active kernel object.

#include "platform/graphics/graph.h"

#include "platform/console/console.h"
#include "platform/graphics/graph_kernel.h"

namespace platform::graphics {
namespace {

GraphicsKernel* active_kernel = nullptr;

// Never destroyed, so that the exit hook still finds it after static destructors have run.
GraphicsKernel& ProcessKernel() {
    static GraphicsKernel& kernel = *new GraphicsKernel(ProcessDisplay());
    return kernel;
}

// However the program ends while graphics is open, the picture is kept.
void EndGraphicsAtExit() {
    ActiveKernel().EndAtExit();
}

}  // namespace

GraphicsKernel& ActiveKernel() {
    return active_kernel != nullptr ? *active_kernel : ProcessKernel();
}

void MakeKernelActive(GraphicsKernel* kernel) {
    active_kernel = kernel;
}

}  // namespace platform::graphics

using platform::graphics::ActiveKernel;

std::int16_t RegisterDriver(const GraphDriver& driver) {
    return ActiveKernel().RegisterDriver(driver);
}

std::int16_t RegisterFont(const StrokeFont& font) {
    return ActiveKernel().RegisterFont(font);
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, const Text& path) {
    static const bool exit_hook_set = [] {
        platform::AtProgramExit(&platform::graphics::EndGraphicsAtExit);
        return true;
    }();
    static_cast<void>(exit_hook_set);
    ActiveKernel().InitGraph(driver, mode, path);
}

std::int16_t GraphResult() {
    return ActiveKernel().GraphResult();
}

Text GraphErrorMsg(std::int16_t error_code) {
    return ActiveKernel().GraphErrorMsg(error_code);
}

void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip) {
    ActiveKernel().SetViewPort(x1, y1, x2, y2, clip);
}

void ClearViewPort() {
    ActiveKernel().ClearViewPort();
}

void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size) {
    ActiveKernel().SetTextStyle(font, direction, size);
}

void SetTextJustify(std::int16_t horizontal, std::int16_t vertical) {
    ActiveKernel().SetTextJustify(horizontal, vertical);
}

void SetColor(std::uint16_t color) {
    ActiveKernel().SetColor(color);
}

void OutTextXY(std::int16_t x, std::int16_t y, const Text& text) {
    ActiveKernel().OutTextXY(x, y, text);
}

void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    ActiveKernel().Rectangle(x1, y1, x2, y2);
}

void RestoreCrtMode() {
    ActiveKernel().RestoreCrtMode();
}
