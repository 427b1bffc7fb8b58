#pragma once

// Opens headless graphics with every driver and font registered, as the clock does.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"

namespace graphics_test {

struct InkBox {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool Empty() const { return Right < Left; }
    double CentreX() const { return (Left + Right) / 2.0; }
    double CentreY() const { return (Top + Bottom) / 2.0; }
};

inline InkBox MeasureInk() {
    const auto screen = platform::testing::Framebuffer();
    InkBox box{screen.Width, screen.Height, -1, -1};
    for (int y = 0; y < screen.Height; ++y) {
        for (int x = 0; x < screen.Width; ++x) {
            if (screen.At(x, y) != 0) {
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x),
                       std::max(box.Bottom, y)};
            }
        }
    }
    return box.Right < 0 ? InkBox{} : box;
}

inline std::vector<std::uint8_t> Snapshot() {
    const auto screen = platform::testing::Framebuffer();
    return {screen.Pixels, screen.Pixels + screen.Size()};
}

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::testing::UseHeadlessGraphics();
        platform::testing::ResetGraphics();
    }
    void TearDown() override { platform::testing::ResetGraphics(); }

    static void RegisterAll() {
        RegisterDriver(CgaDriver);
        RegisterDriver(EgaVgaDriver);
        RegisterDriver(HercDriver);
        RegisterFont(TriplexFont);
        RegisterFont(SansSerifFont);
        RegisterFont(SmallFont);
    }

    // Registers everything and opens the pair; fails the test when it does not open.
    static void Open(std::int16_t driver, std::int16_t mode) {
        RegisterAll();
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), kGrOk);
    }
};

}  // namespace graphics_test
