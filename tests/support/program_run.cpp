/*
 * Starts a program with fork and exec, its output and errors on pipes that a reader thread
 * empties. The StartedProgram constructor prepares a ChildPlan, forks and starts the reader;
 * FinishProgram sends the signal, reaps the process, joins the reader and moves the texts out. A
 * positive process_ marks a program still to be reaped; it becomes -1 afterwards, so a second
 * FinishProgram returns an empty result and the destructor does nothing.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

namespace test_support {
namespace {

constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;
// Reaches the test as the ExitCode when a step before the program, or starting it, fails.
constexpr int kChildFailed = 120;

// Ends the child when it cannot get as far as running the program, saying which step failed
// and why on the test's own standard error.
[[noreturn]] void StopChild(int test_errors, const char* step) {
    dprintf(test_errors, "program run: %s: %s\n", step, std::strerror(errno));
    // Unlike exit, this runs no atexit handlers and flushes no stdio buffers copied from the test,
    // which would write their text twice.
    _exit(kChildFailed);
}

// The copy that dup2 makes has no close-on-exec flag, so it lives on in the program while the
// original closes at the exec.
void MoveOnto(int test_errors, int from, int fd) {
    if (dup2(from, fd) < 0) {
        StopChild(test_errors, "redirecting");
    }
}

struct Pipe {
    int Read = -1;
    int Write = -1;
};

Pipe OpenPipe() {
    int ends[2] = {-1, -1};
    // The flag is set as the pipe is made, so a program forked by another thread at that moment
    // cannot keep a write end open and hold off the reader's end of file.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("program run: pipe");
        std::abort();
    }
    return {ends[0], ends[1]};
}

// Everything the child needs, made before the fork: the child of a process with threads (the
// readers of programs still running) may only make system calls, since a lock that another
// thread held at the fork, the allocator's say, stays taken in the child.
class ChildPlan {
  public:
    explicit ChildPlan(const ProgramSetup& setup) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment_.emplace_back(*entry);
        }
        for (const auto& [name, value] : setup.Added) {
            Set(name, value);
        }
        if (!setup.Preload.empty()) {
            // Comes after the caller's settings, so an ASAN_OPTIONS given there is extended rather
            // than lost, while an LD_PRELOAD given there is replaced.
            Set("ASAN_OPTIONS", Get("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            Set("LD_PRELOAD", setup.Preload);
        }
        // Only once the environment is complete: adding a string may move the others and leave
        // earlier pointers dangling.
        for (std::string& entry : environment_) {
            environment_pointers_.push_back(entry.data());
        }
        environment_pointers_.push_back(nullptr);
        for (const std::string& argument : setup.Arguments) {
            // Points into the setup's own strings, which must therefore live until the exec.
            arguments_.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments_.push_back(nullptr);
    }

    char** Environment() { return environment_pointers_.data(); }
    char** Arguments() { return arguments_.data(); }

  private:
    std::vector<std::string>::iterator Find(const std::string& name) {
        return std::find_if(
            environment_.begin(), environment_.end(), [&](const std::string& entry) {
                // The '=' must follow the name directly, so looking for PATH does not find
                // PATHEXT=x.
                return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
                       entry[name.size()] == '=';
            });
    }
    std::string Get(const std::string& name) {
        const auto found = Find(name);
        return found == environment_.end() ? "" : found->substr(name.size() + 1);
    }
    // Replaces an existing entry, since with two of the same name getenv would typically find the
    // older one.
    void Set(const std::string& name, const std::string& value) {
        const auto found = Find(name);
        if (found == environment_.end()) {
            environment_.push_back(name + "=" + value);
        } else {
            *found = name + "=" + value;
        }
    }

    std::vector<std::string> environment_;  // NAME=VALUE
    std::vector<char*> environment_pointers_;
    std::vector<char*> arguments_;
};

[[noreturn]] void RunChild(const ProgramSetup& setup, ChildPlan& plan, const Pipe& output,
                           const Pipe& errors) {
    // Kept at 3 or above, out of reach of the redirections of 0 to 2, so StopChild can still
    // report on the test's standard error; it closes at the exec.
    const int test_errors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // Opened before the change of user and folder: a relative path starts from the caller's
    // folder, and the caller's rights apply.
    const int input =
        open(setup.Input.empty() ? "/dev/null" : setup.Input.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        StopChild(test_errors, "opening the input");
    }
    MoveOnto(test_errors, input, STDIN_FILENO);
    MoveOnto(test_errors, output.Write, STDOUT_FILENO);
    MoveOnto(test_errors, setup.ErrorsIntoOutput ? output.Write : errors.Write, STDERR_FILENO);
    // The user goes last, because after setuid the process may no longer change its groups.
    if (setup.AsNobody &&
        (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobodyUser) != 0)) {
        StopChild(test_errors, "switching to nobody");
    }
    if (!setup.Folder.empty() && chdir(setup.Folder.c_str()) != 0) {
        StopChild(test_errors, setup.Folder.c_str());
    }
    if (setup.FileSizeLimit) {
        const rlimit limit{*setup.FileSizeLimit, *setup.FileSizeLimit};
        // An ignored signal stays ignored across the exec, so the program sees a failed write
        // (EFBIG) instead of being killed.
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            StopChild(test_errors, "limiting the file size");
        }
    }
    // Set here rather than passed to execvpe, so that the program is looked up on the PATH the
    // program gets, as the shell does.
    environ = plan.Environment();
    execvp(plan.Arguments()[0], plan.Arguments());
    // Reached only when execvp has failed, as it does not return otherwise.
    StopChild(test_errors, plan.Arguments()[0]);
}

// Reads both pipes until the program and every process it started have closed them.
void ReadUntilClosed(int output_fd, int errors_fd, std::mutex& collected, std::string& output,
                     std::string& errors) {
    std::array<pollfd, 2> open_ends{pollfd{output_fd, POLLIN, 0}, pollfd{errors_fd, POLLIN, 0}};
    const std::array<std::string*, 2> texts{&output, &errors};
    while (open_ends[0].fd >= 0 || open_ends[1].fd >= 0) {
        if (poll(open_ends.data(), open_ends.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t i = 0; i < open_ends.size(); ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data shows up as a
            // count of 0, which closes the end. poll skips entries whose fd is -1.
            if (open_ends[i].fd < 0 || open_ends[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(open_ends[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                // Held only to append, not during poll or read, so OutputSoFar does not wait for a
                // silent program.
                const std::lock_guard<std::mutex> lock(collected);
                texts[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                close(open_ends[i].fd);
                open_ends[i].fd = -1;
            }
        }
    }
}

}  // namespace

StartedProgram::StartedProgram(const ProgramSetup& setup)
    : started_(std::chrono::steady_clock::now()) {
    ChildPlan plan(setup);
    const Pipe output = OpenPipe();
    const Pipe errors = OpenPipe();
    process_ = fork();
    if (process_ < 0) {
        std::perror("program run: fork");
        std::abort();
    }
    if (process_ == 0) {
        RunChild(setup, plan, output, errors);
    }
    // The reader would never see the end of file while the test itself held a write end.
    close(output.Write);
    close(errors.Write);
    reader_ = std::thread(ReadUntilClosed, output.Read, errors.Read, std::ref(collected_),
                          std::ref(output_), std::ref(errors_));
}

StartedProgram::~StartedProgram() {
    if (process_ > 0) {
        // Also joins the reader, since destroying a thread that is still joinable ends the whole
        // process.
        FinishProgram(*this, SIGKILL);
    }
}

std::string StartedProgram::OutputSoFar() const {
    const std::lock_guard<std::mutex> lock(collected_);
    return output_;
}

ProgramRun FinishProgram(StartedProgram& started, int signal) {
    if (started.process_ < 0) {
        return {};
    }
    if (signal != 0) {
        kill(started.process_, signal);
    }
    int status = 0;
    while (waitpid(started.process_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the id may be given to another process, which a later kill must not hit.
    started.process_ = -1;
    ProgramRun run;
    // Taken before the join, so the time spent on the last output is not counted.
    run.Took = std::chrono::steady_clock::now() - started.started_;
    // An exit with 3 gives ExitCode 3 and Signal 0; an end by SIGKILL gives -1 and 9.
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // After the join nothing else touches the texts, so they can be moved without the lock.
    started.reader_.join();
    run.Output = std::move(started.output_);
    run.Errors = std::move(started.errors_);
    return run;
}

ProgramRun RunProgram(const ProgramSetup& setup) {
    StartedProgram started(setup);
    return FinishProgram(started);
}

std::string FakedClockPreload(const std::string& faketime_library) {
    const char* bin = std::getenv("STN_BIN_DIR");
    // The loader searches preloaded libraries in list order, so the first one's sem_open is found
    // ahead of any later one.
    return std::string(bin != nullptr ? bin : "") + "/faketime_unshared.so:" + faketime_library;
}

}  // namespace test_support
