#pragma once

// A private sound server for the sound tests, PulseAudio or PipeWire (with its session manager
// and its PulseAudio service, on a session bus of its own): its own runtime folder, a null sink
// at the clock's sample format, and the sink's monitor recorded to a raw file. Works for root and
// for an ordinary user alike, since it never touches the account's own sound server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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

enum class ServerKind { PulseAudio, PipeWire };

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
        if (kind_ == ServerKind::PipeWire) {
            environment.push_back({"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus_.string()});
        }
        return environment;
    }

    // Starts the server and waits until it answers, with the null sink as its default.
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
            StartDaemon({"wireplumber"});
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

    // Records the null sink's monitor, 48 kHz mono float, into `file` until StopRecording.
    void StartRecording(const fs::path& file) {
        recorder_.emplace(dir_ / "parec.log",
                          Setup({"parec", "--device=capture.monitor", "--raw", "--format=float32le",
                                 "--rate=48000", "--channels=1", file.string()}));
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
