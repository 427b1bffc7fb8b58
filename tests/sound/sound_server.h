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
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/sound_capture.h"
#include "tests/stnutil/folder_files.h"

namespace sound_server {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sound_capture::Environment;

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
            if (!WaitFor([&] { return fs::exists(bus_); })) {
                return Failure("the session bus did not start");
            }
            StartDaemon({"pipewire"});
            // Its session manager and its PulseAudio service give up on a server not yet there.
            if (!WaitFor([&] { return fs::exists(runtime_ / "pipewire-0"); })) {
                return Failure("PipeWire did not start");
            }
            StartDaemon({"wireplumber"});
            StartDaemon({"pipewire-pulse"});
        }
        if (!WaitFor([&] { return Pactl("info").ExitCode == 0; })) {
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
            sound_capture::FinishProgram(*daemon, signal);
        }
        daemons_.clear();
    }

    // Records the null sink's monitor, 48 kHz mono float, into `file` until StopRecording.
    void StartRecording(const fs::path& file) {
        recorder_ = sound_capture::StartProgram(
            {"parec", "--device=capture.monitor", "--raw", "--format=float32le", "--rate=48000",
             "--channels=1", file.string()},
            ClientEnvironment(), dir_, dir_ / "parec.log");
    }
    void StopRecording() {
        if (recorder_.Process > 0) {
            sound_capture::FinishProgram(recorder_, SIGTERM);
            recorder_.Process = -1;
        }
    }

    sound_capture::ProgramRun Pactl(const std::string& arguments) const {
        return sound_capture::RunProgram({"sh", "-c", "pactl " + arguments}, ClientEnvironment(),
                                         dir_);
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

    void StartDaemon(const std::vector<std::string>& argv) {
        daemons_.push_back(sound_capture::StartProgram(
            argv, ClientEnvironment(), dir_,
            dir_ / (argv.front() + "-" + std::to_string(starts_) + ".log")));
    }

    template <typename Ready>
    static bool WaitFor(Ready ready) {
        for (int tries = 0; tries < 200; ++tries) {
            if (ready()) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    ::testing::AssertionResult Failure(const std::string& what) const {
        ::testing::AssertionResult failure = ::testing::AssertionFailure() << what << ":";
        for (const auto& daemon : daemons_) {
            failure << "\n" << stnutil_testing::FileBytes(daemon.OutputFile);
        }
        return failure;
    }

    ServerKind kind_;
    fs::path dir_;
    fs::path runtime_;
    fs::path socket_;
    fs::path bus_;
    int starts_ = 0;
    std::vector<sound_capture::StartedProgram> daemons_;
    sound_capture::StartedProgram recorder_;
};

// Busy loops on every CPU while it lives, as a desktop under full load.
class BusyMachine {
  public:
    explicit BusyMachine(const fs::path& dir) {
        for (unsigned i = 0; i < std::max(1U, std::thread::hardware_concurrency()); ++i) {
            loops_.push_back(sound_capture::StartProgram({"sh", "-c", "while :; do :; done"}, {},
                                                         dir, "/dev/null"));
        }
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;
    ~BusyMachine() {
        for (const auto& loop : loops_) {
            sound_capture::FinishProgram(loop, SIGKILL);
        }
    }

  private:
    std::vector<sound_capture::StartedProgram> loops_;
};

}  // namespace sound_server
