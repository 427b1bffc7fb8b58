#pragma once

// Waiting in a test for something another process does: a file appearing, a server answering,
// a screen showing a text.

#include <chrono>
#include <functional>

namespace test_support {

// Asks again every 50 ms until `condition` holds or `limit` has passed; gives the last answer.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::seconds limit = std::chrono::seconds(20));

}  // namespace test_support
