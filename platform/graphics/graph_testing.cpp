// The tests' hold on the graphics kernel: a fresh kernel for each test, over a display in memory
// or the process's own. Linked into tests and benchmarks only, never into the programs.

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_kernel.h"
#include "platform/graphics/graph_test_seam.h"

namespace platform::testing {
namespace {

using platform::graphics::Display;
using platform::graphics::GraphicsKernel;
using platform::graphics::PixelRect;
using platform::graphics::ScreenImage;

// Headless: the screen lives only in the kernel's framebuffer.
class MemoryDisplay final : public Display {
  public:
    bool Available() override { return true; }
    bool Show(const ScreenImage& /*screen*/) override { return true; }
    void Invalidate(const PixelRect& /*changed*/) override {}
    void Close() override {}
};

bool headless_only = false;
// Still reachable when the program's exit hook runs, so it is never destroyed behind its back.
GraphicsKernel* test_kernel = nullptr;

Display& TestDisplay() {
    static MemoryDisplay memory;
    if (headless_only) {
        return memory;
    }
    return platform::graphics::ProcessDisplay();
}

}  // namespace

void UseHeadlessGraphics() {
    headless_only = true;
    ResetGraphics();
}

void ResetGraphics() {
    platform::graphics::MakeKernelActive(nullptr);
    delete test_kernel;
    platform::graphics::ProcessDisplay().Close();
    test_kernel = new GraphicsKernel(TestDisplay());
    platform::graphics::MakeKernelActive(test_kernel);
}

FramebufferView Framebuffer() {
    const auto& screen = platform::graphics::ActiveKernel().Screen();
    return {screen.Width(), screen.Height(), screen.Pixels()};
}

RecordedDisplayMode LastRestoredMode() {
    return platform::graphics::ActiveKernel().LastRestoredMode();
}

void RegisterEverything() {
    RegisterDriver(CgaDriver);
    RegisterDriver(EgaVgaDriver);
    RegisterDriver(HercDriver);
    RegisterFont(TriplexFont);
    RegisterFont(SansSerifFont);
    RegisterFont(SmallFont);
}

}  // namespace platform::testing
