#pragma once

// While a window's wait sleeps, a helper thread watches the console's files (the terminal's keys,
// the signals' wake-up pipe) and wakes the window's wait when one becomes ready, so the terminal
// that started the program is a keyboard too and signals end the program promptly. The thread
// only polls; the keys are read on the program's thread once the wait is over.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/input/key_input.h"

namespace platform {

class ConsoleWatch {
  public:
    ConsoleWatch();
    ~ConsoleWatch();
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

    // Watches `fds` until Stop, waking `window` once when one is ready. Nothing to watch, or no
    // stop pipe, leaves the window's wait to its timeout alone.
    void Start(std::vector<int> fds, WindowKeySource& window);
    // Returns once the thread no longer watches.
    void Stop();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> fds_;
    WindowKeySource* window_ = nullptr;
    bool watching_ = false;  // asked to watch, until Stop
    bool polling_ = false;   // inside the poll
    bool ending_ = false;
    int stop_pipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace platform
