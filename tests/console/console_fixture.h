#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "platform/time/time_source.h"

// A screen row's text: `text` and blanks to the full width.
inline std::string Padded(std::string text) {
    text.resize(kScreenColumns, ' ');
    return text;
}

// Every console test runs on the in-memory screen with a fake clock at a known moment.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::testing::UseTestConsole(clock_); }
    void TearDown() override { platform::testing::StopTestConsole(); }

    platform::FakeTimeSource clock_{platform::LocalReading{2024, 3, 9, 6, 12, 0, 0, 30}};
};
