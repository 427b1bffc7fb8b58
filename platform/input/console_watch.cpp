/*
 * Keeps one helper thread that sleeps on a condition variable while idle and in poll while
 * watching. Start hands it files and a window; Stop ends the poll through a pipe, since a
 * condition variable cannot wake a thread that is inside poll. The mutex guards the flags, the
 * files and the window pointer, and the thread lets go of it while it polls and calls Wake.
 */
#include "platform/input/console_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace platform {

ConsoleWatch::ConsoleWatch() {
    if (pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        stop_pipe_[0] = -1;
        stop_pipe_[1] = -1;
        return;
    }
    // The program's signal handlers run on its own thread, where they can stop it or note a
    // signal for the wait; the watch inherits a mask that blocks them all.
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ConsoleWatch::~ConsoleWatch() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        // With ending_ already set, the thread returns on its next turn once Stop has got it out
        // of poll, so the join ends.
        Stop();
        thread_.join();
    }
    for (int fd : stop_pipe_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void ConsoleWatch::Start(std::vector<int> fds, WindowKeySource& window) {
    if (fds.empty() || !thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        fds_ = std::move(fds);
        window_ = &window;
        watching_ = true;
    }
    changed_.notify_all();
}

void ConsoleWatch::Stop() {
    std::unique_lock lock(mutex_);
    watching_ = false;
    // polling_ is set under the lock before poll begins, so a byte written now is seen even if the
    // thread has not reached poll yet.
    if (polling_) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(stop_pipe_[1], &byte, 1);
    }
    // polling_ turns false only after Wake has returned, so the window is no longer used once Stop
    // is back.
    changed_.wait(lock, [this] { return !polling_; });
}

void ConsoleWatch::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return watching_ || ending_; });
        if (ending_) {
            return;
        }
        std::vector<pollfd> watched;
        for (int fd : fds_) {
            watched.push_back(pollfd{fd, POLLIN, 0});
        }
        watched.push_back(pollfd{stop_pipe_[0], POLLIN, 0});
        WindowKeySource* window = window_;
        polling_ = true;
        lock.unlock();
        const int ready = poll(watched.data(), watched.size(), -1);
        const bool stopped = watched.back().revents != 0;
        if (stopped) {
            std::array<char, 16> bytes{};
            // The pipe does not block, so this empties it; a byte left behind would end the next
            // watch at once.
            while (read(stop_pipe_[0], bytes.data(), bytes.size()) > 0) {
            }
        } else if (ready > 0) {
            window->Wake();
        }
        lock.lock();
        polling_ = false;
        // One wake-up a wait: what is ready stays ready until the program's thread reads it.
        watching_ = false;
        changed_.notify_all();
    }
}

}  // namespace platform
