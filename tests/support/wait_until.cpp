/*
 * Polls a condition against the steady clock, so changes to the system time do not move the
 * deadline.
 */
#include "tests/support/wait_until.h"

#include <thread>

namespace test_support {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Catches a condition met during the last sleep.
    return condition();
}

}  // namespace test_support
