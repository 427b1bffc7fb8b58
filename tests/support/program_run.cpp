#include "tests/support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace test_support {
namespace {

constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;
constexpr int kChildFailed = 120;

// Ends the child when it cannot get as far as running the program, saying which step failed
// and why on the test's own standard error.
[[noreturn]] void StopChild(int test_errors, const char* step) {
    dprintf(test_errors, "program run: %s: %s\n", step, std::strerror(errno));
    _exit(kChildFailed);
}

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
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("program run: pipe");
        std::abort();
    }
    return {ends[0], ends[1]};
}

void PrepareChild(const ProgramSetup& setup, const Pipe& output, const Pipe& errors) {
    const int test_errors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    MoveOnto(test_errors, nothing, STDIN_FILENO);
    MoveOnto(test_errors, output.Write, STDOUT_FILENO);
    MoveOnto(test_errors, setup.ErrorsIntoOutput ? output.Write : errors.Write, STDERR_FILENO);
    if (setup.AsNobody &&
        (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobodyUser) != 0)) {
        StopChild(test_errors, "switching to nobody");
    }
    if (!setup.Folder.empty() && chdir(setup.Folder.c_str()) != 0) {
        StopChild(test_errors, setup.Folder.c_str());
    }
    if (setup.FileSizeLimit) {
        const rlimit limit{*setup.FileSizeLimit, *setup.FileSizeLimit};
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            StopChild(test_errors, "limiting the file size");
        }
    }
    for (const auto& [name, value] : setup.Added) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (!setup.Preload.empty()) {
        const char* inherited = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(inherited != nullptr ? inherited : "") + ":verify_asan_link_order=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        setenv("LD_PRELOAD", setup.Preload.c_str(), 1);
    }
    std::vector<char*> arguments;
    for (const std::string& argument : setup.Arguments) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    StopChild(test_errors, arguments[0]);
}

// Reads both pipes until the program and every process it started have closed them.
void ReadUntilClosed(int output_fd, int errors_fd, std::string& output, std::string& errors) {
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
            if (open_ends[i].fd < 0 || open_ends[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = read(open_ends[i].fd, buffer, sizeof buffer);
            if (count > 0) {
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
    const Pipe output = OpenPipe();
    const Pipe errors = OpenPipe();
    process_ = fork();
    if (process_ == 0) {
        PrepareChild(setup, output, errors);
    }
    close(output.Write);
    close(errors.Write);
    reader_ = std::thread(ReadUntilClosed, output.Read, errors.Read, std::ref(output_),
                          std::ref(errors_));
}

StartedProgram::~StartedProgram() {
    if (process_ > 0) {
        FinishProgram(*this, SIGKILL);
    }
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
    started.process_ = -1;
    ProgramRun run;
    run.Took = std::chrono::steady_clock::now() - started.started_;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    started.reader_.join();
    run.Output = std::move(started.output_);
    run.Errors = std::move(started.errors_);
    return run;
}

ProgramRun RunProgram(const ProgramSetup& setup) {
    StartedProgram started(setup);
    return FinishProgram(started);
}

}  // namespace test_support
