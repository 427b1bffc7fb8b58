#pragma once

// A fault that ends the program in the middle of a test would otherwise pass unseen: the test
// program leaves with exit code 0, which is all the test runner looks at. The guard turns such an
// end into a failure; death tests, whose child is meant to end, allow it first.

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/console/console.h"

namespace setup_testing {

inline bool& ProgramEndExpected() {
    static bool expected = false;
    return expected;
}

inline void FailUnexpectedEnd() {
    if (!ProgramEndExpected() &&
        ::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        static constexpr char kMessage[] = "\nThe program ended in the middle of a test.\n";
        (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        _exit(1);
    }
}

inline void GuardAgainstUnexpectedEnd() {
    static const bool registered = [] {
        platform::AtProgramExit(FailUnexpectedEnd);
        return true;
    }();
    (void)registered;
}

inline void ExpectProgramEnd() {
    ProgramEndExpected() = true;
}

}  // namespace setup_testing
