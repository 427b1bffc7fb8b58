#pragma once

// Opens headless graphics with every driver and font registered, as the clock does.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_test_seam.h"
#include "tests/graphics/framebuffer_measure.h"

namespace graphics_test {

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::testing::UseHeadlessGraphics();
        platform::testing::ResetGraphics();
    }
    void TearDown() override { platform::testing::ResetGraphics(); }

    // Registers everything and opens the pair; fails the test when it does not open.
    static void Open(std::int16_t driver, std::int16_t mode) {
        platform::testing::RegisterEverything();
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), kGrOk);
    }
};

}  // namespace graphics_test
