#pragma once

// A private sound server for the sound tests, PulseAudio or PipeWire (with its session manager
// and its PulseAudio service, on a session bus of its own): its own runtime folder, a null sink
// at the clock's sample format, and the sink's monitor recorded to a raw file. Works for root and
// for an ordinary user alike, since it never touches the account's own sound server. Beside it,
// two that never play: PipeWire without its session manager, and a socket that never answers.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/support/wait_until.h"

namespace sound_server {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Environment;

// PipeWireAlone: without its session manager, which links every stream, so no stream ever starts;
// it has no sink either.
enum class ServerKind { PulseAudio, PipeWire, PipeWireAlone };

enum class Recording { Buffered, Prompt };

class PrivateSoundServer {
  public:
    PrivateSoundServer(ServerKind kind, const fs::path& dir)
        : kind_(kind),
          dir_(dir),
          runtime_(dir / "runtime"),
          socket_(runtime_ / "pulse" / "native"),
          bus_(dir / "session-bus") {
        fs::create_directories(runtime_);
        chmod(runtime_.c_str(), 0700);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer() {
        StopRecording();
        Kill(SIGTERM);
    }

    // What a client needs to reach this server and no other.
    Environment ClientEnvironment() const {
        Environment environment{{"XDG_RUNTIME_DIR", runtime_.string()},
                                {"HOME", dir_.string()},
                                {"PULSE_SERVER", "unix:" + socket_.string()},
                                {"SDL_AUDIODRIVER", ""}};
        if (kind_ != ServerKind::PulseAudio) {
            environment.push_back({"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus_.string()});
        }
        return environment;
    }

    // Starts the server and waits until it answers, with the null sink as its default (but for
    // PipeWire alone).
    ::testing::AssertionResult Start() {
        fs::remove(socket_);
        fs::remove(runtime_ / "pipewire-0");
        ++starts_;
        if (kind_ == ServerKind::PulseAudio) {
            StartDaemon({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                         "--use-pid-file=no", "--load=module-native-protocol-unix",
                         "--load=module-null-sink " + std::string(kNullSink)});
        } else {
            fs::remove(bus_);
            StartDaemon({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                         "--address=unix:path=" + bus_.string()});
            if (!test_support::WaitUntil([&] { return fs::exists(bus_); }, kStartLimit)) {
                return Failure("the session bus did not start");
            }
            StartDaemon({"pipewire"});
            // Its session manager and its PulseAudio service give up on a server not yet there.
            if (!test_support::WaitUntil([&] { return fs::exists(runtime_ / "pipewire-0"); },
                                         kStartLimit)) {
                return Failure("PipeWire did not start");
            }
            if (kind_ == ServerKind::PipeWire) {
                StartDaemon({"wireplumber"});
            }
            StartDaemon({"pipewire-pulse"});
        }
        if (!test_support::WaitUntil([&] { return Pactl("info").ExitCode == 0; }, kStartLimit)) {
            return Failure("the private sound server did not start");
        }
        if (kind_ == ServerKind::PipeWire &&
            (Pactl("load-module module-null-sink " + std::string(kNullSink)).ExitCode != 0 ||
             Pactl("set-default-sink capture").ExitCode != 0)) {
            return Failure("no null sink");
        }
        return ::testing::AssertionSuccess();
    }

    // Ends the server with `signal`, its last daemon first: SIGKILL makes it vanish as a crashed
    // one does.
    void Kill(int signal) {
        for (auto daemon = daemons_.rbegin(); daemon != daemons_.rend(); ++daemon) {
            daemon->End(signal);
        }
        daemons_.clear();
    }

    // Sends `signal` to every daemon of the server and leaves them be: SIGSTOP makes it stop
    // answering, as a hung server does, and SIGCONT takes it up again.
    void SignalAll(int signal) const {
        for (const auto& daemon : daemons_) {
            daemon.Signal(signal);
        }
    }

    // Records the null sink's monitor, 48 kHz mono float, into `file` until StopRecording; a
    // prompt recording reaches the file within a few milliseconds of the sink playing it.
    void StartRecording(const fs::path& file, Recording recording = Recording::Buffered) {
        std::vector<std::string> arguments{"parec",        "--device=capture.monitor",
                                           "--raw",        "--format=float32le",
                                           "--rate=48000", "--channels=1"};
        if (recording == Recording::Prompt) {
            arguments.push_back("--latency-msec=5");
        }
        arguments.push_back(file.string());
        recorder_.emplace(dir_ / "parec.log", Setup(arguments));
    }
    void StopRecording() {
        if (recorder_) {
            recorder_->End(SIGTERM);
            recorder_.reset();
        }
    }

    test_support::ProgramRun Pactl(const std::string& arguments) const {
        return test_support::RunProgram(Setup({"sh", "-c", "pactl " + arguments}));
    }

    // The server's clients that call themselves `application`.
    int ClientsNamed(const std::string& application) const {
        const std::string listing = Pactl("list clients").Output;
        const std::string property = "application.name = \"" + application + "\"";
        int count = 0;
        for (auto found = listing.find(property); found != std::string::npos;
             found = listing.find(property, found + 1)) {
            ++count;
        }
        return count;
    }

    // The streams playing into the server, but for the recorder's: one line each.
    std::vector<std::string> SinkInputs() const {
        std::vector<std::string> lines;
        std::istringstream listing(Pactl("list short sink-inputs").Output);
        for (std::string line; std::getline(listing, line);) {
            lines.push_back(line);
        }
        return lines;
    }

  private:
    static constexpr const char* kNullSink =
        "sink_name=capture rate=48000 channels=1 format=float32le";
    // How long each step of a start may take.
    static constexpr std::chrono::seconds kStartLimit = 10s;

    // A program of the server's, in the background, whose output is kept in `log` once it ends,
    // so that a failed test's folder holds it.
    class LoggedProgram {
      public:
        LoggedProgram(fs::path log, const test_support::ProgramSetup& setup)
            : log_(std::move(log)), program_(setup) {}

        std::string OutputSoFar() const { return program_.OutputSoFar(); }
        void Signal(int signal) const { kill(program_.Process(), signal); }
        void End(int signal) {
            test_support::WriteFileBytes(log_,
                                         test_support::FinishProgram(program_, signal).Output);
        }

      private:
        fs::path log_;
        test_support::StartedProgram program_;
    };

    // `arguments` as a client of this server, in its folder, errors with the output.
    test_support::ProgramSetup Setup(std::vector<std::string> arguments) const {
        test_support::ProgramSetup setup;
        setup.Arguments = std::move(arguments);
        setup.Folder = dir_;
        setup.Added = ClientEnvironment();
        setup.ErrorsIntoOutput = true;
        return setup;
    }

    void StartDaemon(const std::vector<std::string>& arguments) {
        daemons_.emplace_back(dir_ / (arguments.front() + "-" + std::to_string(starts_) + ".log"),
                              Setup(arguments));
    }

    ::testing::AssertionResult Failure(const std::string& what) const {
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << what << ":";
        for (const auto& daemon : daemons_) {
            failure << "\n" << daemon.OutputSoFar();
        }
        return failure;
    }

    ServerKind kind_;
    fs::path dir_;
    fs::path runtime_;
    fs::path socket_;
    fs::path bus_;
    int starts_ = 0;
    // Not a vector: a started program stays where it was made, for the thread reading its output.
    std::deque<LoggedProgram> daemons_;
    std::optional<LoggedProgram> recorder_;
};

// A sound server that has stopped answering: its socket takes every connection into its queue,
// and nothing is ever read or written, so a client waits for the server's first answer for ever.
class SilentSoundServer {
  public:
    explicit SilentSoundServer(const fs::path& dir)
        : dir_(dir), runtime_(dir / "runtime"), socket_(runtime_ / "pulse" / "native") {
        fs::create_directories(socket_.parent_path());
        chmod(runtime_.c_str(), 0700);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        listening_ =
            listener_ >= 0 &&
            bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 64) == 0;
    }
    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;
    ~SilentSoundServer() {
        for (const int connection : connections_) {
            close(connection);
        }
        if (listener_ >= 0) {
            close(listener_);
        }
    }

    bool Listening() const { return listening_; }

    Environment ClientEnvironment() const {
        return {{"XDG_RUNTIME_DIR", runtime_.string()},
                {"HOME", dir_.string()},
                {"PULSE_SERVER", "unix:" + socket_.string()}};
    }

    // The connections whose client has not closed them yet, queued ones too.
    int OpenConnections() {
        for (int connection = 0;
             (connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            connections_.push_back(connection);
        }
        return static_cast<int>(std::count_if(connections_.begin(), connections_.end(), [](int fd) {
            pollfd closed{fd, POLLRDHUP, 0};
            return poll(&closed, 1, 0) == 0;
        }));
    }

  private:
    fs::path dir_;
    fs::path runtime_;
    fs::path socket_;
    int listener_ = -1;
    bool listening_ = false;
    std::vector<int> connections_;
};

// Busy loops on every CPU while it lives, as a desktop under full load; each loop is killed as
// its owner goes.
class BusyMachine {
  public:
    explicit BusyMachine(const fs::path& dir) {
        test_support::ProgramSetup loop;
        loop.Arguments = {"sh", "-c", "while :; do :; done"};
        loop.Folder = dir;
        for (unsigned i = 0; i < std::max(1U, std::thread::hardware_concurrency()); ++i) {
            loops_.emplace_back(loop);
        }
    }

  private:
    std::deque<test_support::StartedProgram> loops_;
};

}  // namespace sound_server
