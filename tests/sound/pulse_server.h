#pragma once

// A private PulseAudio for the sound tests: its own runtime folder, a null sink at the clock's
// sample format, and the sink's monitor recorded to a raw file. Works for root and for an
// ordinary user alike, since it never touches the account's own sound server.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/sound_capture.h"
#include "tests/stnutil/folder_files.h"

namespace pulse_server {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sound_capture::Environment;

class PrivatePulseServer {
  public:
    explicit PrivatePulseServer(const fs::path& dir)
        : dir_(dir), runtime_(dir / "runtime"), socket_(runtime_ / "pulse" / "native") {
        fs::create_directories(runtime_);
        chmod(runtime_.c_str(), 0700);
    }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;
    ~PrivatePulseServer() {
        StopRecording();
        Kill(SIGTERM);
    }

    // What a client needs to reach this server and no other.
    Environment ClientEnvironment() const {
        return {{"XDG_RUNTIME_DIR", runtime_.string()},
                {"HOME", dir_.string()},
                {"PULSE_SERVER", "unix:" + socket_.string()},
                {"SDL_AUDIODRIVER", ""}};
    }

    // Starts the server and waits until it answers.
    ::testing::AssertionResult Start() {
        fs::remove(socket_);
        server_ = sound_capture::StartProgram(
            {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--load=module-native-protocol-unix",
             "--load=module-null-sink sink_name=capture rate=48000 channels=1 format=float32le",
             "--log-target=stderr"},
            ClientEnvironment(), dir_, dir_ / ("pulseaudio-" + std::to_string(++starts_) + ".log"));
        for (int tries = 0; tries < 200; ++tries) {
            if (Pactl("info").ExitCode == 0) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(50ms);
        }
        return ::testing::AssertionFailure() << "the private PulseAudio did not start:\n"
                                             << stnutil_testing::FileBytes(server_.OutputFile);
    }

    // Ends the server with `signal`: SIGKILL makes it vanish as a crashed one does.
    void Kill(int signal) {
        if (server_.Process > 0) {
            sound_capture::FinishProgram(server_, signal);
            server_.Process = -1;
        }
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
    fs::path dir_;
    fs::path runtime_;
    fs::path socket_;
    int starts_ = 0;
    sound_capture::StartedProgram server_;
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

}  // namespace pulse_server
