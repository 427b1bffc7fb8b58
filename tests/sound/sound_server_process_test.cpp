// Plays the tune, and runs the built clock, through a private sound server into a null sink, and
// listens to the sink's monitor: on an idle and on a fully loaded machine, across a server that
// dies, and with no stream of the program left between tunes. PulseAudio, and PipeWire reached
// both through its PulseAudio service (as SDL chooses when both are there) and natively. And the
// clock through an alarm on servers that never answer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/sound/sound_capture.h"
#include "tests/sound/sound_server.h"
#include "tests/support/program_run.h"
#include "tests/support/recording_watch.h"
#include "tests/support/row_name.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sound_server::BusyMachine;
using sound_server::PrivateSoundServer;
using sound_server::ServerKind;
using sound_server::SilentSoundServer;
using test_support::Environment;
using test_support::PrintTo;
using test_support::ProgramRun;

// Every element within a millisecond of its length.
constexpr std::int64_t kTolerance = sound_measure::kSamplesPerMs;
constexpr const char* kMessage = "IT IS TIME NOW. <SK>";
constexpr int kEndedBySigterm = 128 + SIGTERM;

// A sound server and the way SDL reaches it.
struct ServerCase {
    const char* Name;
    ServerKind Kind;
    const char* AudioDriver;  // empty: SDL's own choice
};

constexpr ServerCase kPulseAudio{"PulseAudio", ServerKind::PulseAudio, ""};
constexpr ServerCase kPipeWireThroughPulse{"PipeWireThroughPulse", ServerKind::PipeWire, ""};
constexpr ServerCase kPipeWireNative{"PipeWireNative", ServerKind::PipeWire, "pipewire"};
const auto kServers = ::testing::Values(kPulseAudio, kPipeWireThroughPulse, kPipeWireNative);

// What the tune driver prints: nothing, as the clock, or when the tune returned.
enum class Printed { Nothing, ReturnTime };

class SoundServerTest : public sound_capture::CaptureTest {
  protected:
    void StartServer(const ServerCase& server) {
        server_case_ = server;
        server_.emplace(server.Kind, dir_);
        ASSERT_TRUE(server_->Start())
            << "install pulseaudio, pulseaudio-utils, pipewire-pulse and wireplumber";
    }
    void TearDown() override {
        server_.reset();
        CaptureTest::TearDown();
    }

    // A program's environment: this server only, reached as the case says.
    Environment ProgramEnvironment() const {
        Environment environment = server_->ClientEnvironment();
        environment.push_back({"SDL_AUDIODRIVER", server_case_.AudioDriver});
        return environment;
    }

    test_support::ProgramSetup TuneDriver(Printed printed = Printed::Nothing) const {
        std::vector<std::string> arguments{(bin_dir_ / "sound_tune_driver").string()};
        if (printed == Printed::ReturnTime) {
            arguments.emplace_back("--print-return");
        }
        return InTestFolder(std::move(arguments), ProgramEnvironment());
    }

    // The tune driver's run, recorded from before it started: once what the server still holds
    // has reached the monitor, every element is heard at its length and the message decodes.
    void ExpectTheTuneRecorded(const ProgramRun& run) {
        std::this_thread::sleep_for(2s);
        server_->StopRecording();
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        sound_capture::ExpectTheAlarmTune(sound_measure::ReadSamples(SoundFile()), kTolerance);
        EXPECT_EQ(sound_capture::DecodedMorse(SoundFile()), kMessage);
    }

    ServerCase server_case_{};
    std::optional<PrivateSoundServer> server_;
};

struct LoadCase {
    const char* Name;
    bool Busy;
};

class SoundServerTuneTest : public SoundServerTest,
                            public ::testing::WithParamInterface<std::tuple<ServerCase, LoadCase>> {
};

TEST_P(SoundServerTuneTest, EveryElementIsHeardWithinAMillisecondAndDecodes) {
    StartServer(std::get<ServerCase>(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    std::optional<BusyMachine> load;
    if (std::get<LoadCase>(GetParam()).Busy) {
        load.emplace(dir_);
    }
    server_->StartRecording(SoundFile());
    const ProgramRun run = test_support::RunProgram(TuneDriver());
    load.reset();
    ExpectTheTuneRecorded(run);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerTuneTest,
                         ::testing::Combine(kServers,
                                            ::testing::Values(LoadCase{"Idle", false},
                                                              LoadCase{"EveryCpuBusy", true})),
                         [](const auto& row) {
                             return std::string(std::get<ServerCase>(row.param).Name) +
                                    std::get<LoadCase>(row.param).Name;
                         });

class SoundServerCaseTest : public SoundServerTest,
                            public ::testing::WithParamInterface<ServerCase> {
  protected:
    void SetUp() override {
        SoundServerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        StartServer(GetParam());
    }
};

// A busy machine holds the program up for a moment, here stopped for 150 ms in the middle of the
// tune: the server plays on from what it holds of the stream, and nothing of the tune is lost.
// PipeWire's own interface is left out: its stream is processed in the client's own process at
// every server cycle (43 ms), so a stopped program loses cycles however much it has rendered.
using HeldUpProgramTest = SoundServerCaseTest;

TEST_P(HeldUpProgramTest, InTheTuneIsNotHeard) {
    server_->StartRecording(SoundFile());
    test_support::StartedProgram tune(TuneDriver());
    std::this_thread::sleep_for(8s);
    kill(tune.Process(), SIGSTOP);
    std::this_thread::sleep_for(150ms);
    kill(tune.Process(), SIGCONT);
    ExpectTheTuneRecorded(test_support::FinishProgram(tune));
}

INSTANTIATE_TEST_SUITE_P(Servers, HeldUpProgramTest,
                         ::testing::Values(kPulseAudio, kPipeWireThroughPulse), RowName());

// The tune returns once its last tone has been heard: set against the moment the monitor's prompt
// recording had the tune's last sample, which it has a few milliseconds after the sink played it,
// it is neither before that (as when it returned on handing the tone to the server, whose queue
// still held most of a second) nor long after. The prompt recorder makes PipeWire run its cycles
// at 5 ms, too short for every element to stay whole natively; the lengths are the tune test's.
using TuneHeardTest = SoundServerCaseTest;

TEST_P(TuneHeardTest, ReturnsJustAfterItsLastSampleIsRecorded) {
    constexpr auto kRecorderLatency = 10ms;
    constexpr auto kLongestAfter = 150ms;
    server_->StartRecording(SoundFile(), sound_server::Recording::Prompt);
    test_support::RecordingWatch watch(SoundFile());
    test_support::StartedProgram tune(TuneDriver(Printed::ReturnTime));
    watch.WatchWhileRunning(tune.Process(), 1s);
    const ProgramRun run = test_support::FinishProgram(tune);
    server_->StopRecording();
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const auto returned = test_support::PrintedTime(run.Output);
    ASSERT_TRUE(returned.has_value()) << run.Output;
    const std::vector<float> samples = sound_measure::ReadSamples(SoundFile());
    const auto last = test_support::LastToneSample(samples);
    ASSERT_TRUE(last.has_value()) << "no sound recorded";
    const auto recorded = watch.ReachedAt(*last);
    ASSERT_TRUE(recorded.has_value());
    const std::chrono::duration<double, std::milli> after = *returned - *recorded;
    EXPECT_GE(after, -kRecorderLatency) << "returned before the last tone was heard";
    EXPECT_LE(after, kLongestAfter) << "returned long after the last tone was heard";
}

INSTANTIATE_TEST_SUITE_P(Servers, TuneHeardTest, kServers, RowName());

using ServerLostTest = SoundServerCaseTest;

// The server dies in the middle of the tune: the tune keeps its time, silently, and the program
// says nothing.
TEST_P(ServerLostTest, DuringTheTuneLeavesItsTimingAlone) {
    test_support::StartedProgram tune(TuneDriver());
    std::this_thread::sleep_for(5s);
    server_->Kill(SIGKILL);
    const ProgramRun run = test_support::FinishProgram(tune);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "");
    EXPECT_GE(run.Took.count(), 20.825);
    EXPECT_LT(run.Took.count(), 30.0) << "the tune hung on the lost server";
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerLostTest, kServers, RowName());

// The built clock on a faked wall clock, which the test moves from one day's 07:29:57 to the
// next's through libfaketime's timestamp file.
class ClockThroughServerTest : public SoundServerCaseTest {
  protected:
    void SetUp() override {
        SoundServerCaseTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        sound_capture::PrepareClockFolder(dir_, STN_FAKETIME_LIBRARY);
    }

    // From now on the clock reads 07:29:57 UTC of 22 December 2026 plus `day` days.
    void SetWallClock(int day) const {
        std::tm start{};
        start.tm_year = 2026 - 1900;
        start.tm_mon = 11;
        start.tm_mday = 22 + day;
        start.tm_hour = 7;
        start.tm_min = 29;
        start.tm_sec = 57;
        const long long offset =
            static_cast<long long>(timegm(&start)) - static_cast<long long>(std::time(nullptr));
        std::ofstream(TimeFile()) << (offset >= 0 ? "+" : "") << offset << "\n";
    }

    test_support::ProgramSetup Clock() const {
        Environment environment = ProgramEnvironment();
        environment.insert(environment.end(), {{"FAKETIME_TIMESTAMP_FILE", TimeFile().string()},
                                               {"FAKETIME_NO_CACHE", "1"}});
        return FakedTimeClock("0730", std::move(environment), STN_FAKETIME_LIBRARY);
    }

    // One day's alarm as the monitor hears it; the stream must be gone a few seconds after.
    void ExpectOneAlarm(const fs::path& recording) {
        server_->StartRecording(recording);
        std::this_thread::sleep_for(3s + 4s);  // to the minute change, and into the tune
        EXPECT_EQ(server_->SinkInputs().size(), 1U) << "the tune's stream";
        const std::string streams = server_->Pactl("list sink-inputs").Output;
        // PipeWire shows its native role, Notification, under PulseAudio's name for it.
        for (const char* property : {"application.name = \"Station Clock\"",
                                     "media.name = \"Morse alarm\"", "media.role = \"event\""}) {
            EXPECT_NE(streams.find(property), std::string::npos) << property << " in\n" << streams;
        }
        // The tune's end, its silence before the stream closes, and a margin.
        std::this_thread::sleep_for(17s + 4s + 2s);
        EXPECT_EQ(server_->SinkInputs(), std::vector<std::string>{})
            << "a stream is held after the tune";
        server_->StopRecording();
        sound_capture::ExpectTheAlarmTune(sound_measure::ReadSamples(recording), kTolerance);
        EXPECT_EQ(sound_capture::DecodedMorse(recording), kMessage);
    }

    fs::path TimeFile() const { return dir_ / "faketime.txt"; }
};

TEST_P(ClockThroughServerTest, AlarmsOfTwoDaysAreHeardAcrossAServerRestart) {
    SetWallClock(0);
    test_support::StartedProgram clock(Clock());
    ExpectOneAlarm(dir_ / "first-day.raw");

    server_->Kill(SIGKILL);
    ASSERT_TRUE(server_->Start());
    SetWallClock(1);
    ExpectOneAlarm(dir_ / "second-day.raw");

    const ProgramRun run = test_support::FinishProgram(clock, SIGTERM);
    EXPECT_EQ(run.ExitCode, kEndedBySigterm) << run.Output;
}

INSTANTIATE_TEST_SUITE_P(Servers, ClockThroughServerTest, kServers, RowName());

// Servers that take the clock's connection and then stop playing: the test's own socket that
// never answers, as a hung server; PipeWire without its session manager, which answers but never
// starts a stream, reached through its PulseAudio service and natively; and PulseAudio, stopped
// while the tune plays.
enum class Hang { SilentSocket, PipeWireAlone, PulseAudioStoppedInTheTune };

struct HungServerCase {
    const char* Name;
    Hang How;
    const char* AudioDriver;  // empty: SDL's own choice
};

// How the clock is ended once the alarm has passed: a key (no signal), or a signal.
struct EndingCase {
    const char* Name;
    int Signal;
    int ExitCode;
};

class HungServerTest
    : public sound_capture::CaptureTest,
      public ::testing::WithParamInterface<std::tuple<HungServerCase, EndingCase>> {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        sound_capture::PrepareClockFolder(dir_, STN_FAKETIME_LIBRARY);
        ASSERT_FALSE(HasFatalFailure());
        if (Server().How == Hang::SilentSocket) {
            silent_.emplace(dir_);
            ASSERT_TRUE(silent_->Listening());
        } else {
            server_.emplace(Server().How == Hang::PipeWireAlone ? ServerKind::PipeWireAlone
                                                                : ServerKind::PulseAudio,
                            dir_);
            ASSERT_TRUE(server_->Start()) << "install pulseaudio and pipewire-pulse";
        }
        ASSERT_EQ(mkfifo(Keys().c_str(), 0600), 0);
        // Held open for writing, so that the clock's open of its input does not wait for a writer.
        keys_ = open(Keys().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(keys_, 0);
    }
    void TearDown() override {
        if (keys_ >= 0) {
            close(keys_);
        }
        if (server_) {
            server_->SignalAll(SIGCONT);
        }
        server_.reset();
        silent_.reset();
        CaptureTest::TearDown();
    }

    const HungServerCase& Server() const { return std::get<HungServerCase>(GetParam()); }
    fs::path Keys() const { return dir_ / "keys"; }
    fs::path Trace() const { return dir_ / "frames.txt"; }
    fs::path Screenshot() const { return dir_ / "no-such-folder" / "face.png"; }

    // The clock three seconds before its alarm, showing its faces in the trace, its keys from
    // the named pipe, and asked to keep a picture where it cannot, which it says at its end.
    test_support::ProgramSetup Clock() const {
        Environment environment =
            server_ ? server_->ClientEnvironment() : silent_->ClientEnvironment();
        environment.insert(environment.end(), {{"SDL_AUDIODRIVER", Server().AudioDriver},
                                               {"STN_TRACE_FRAMES", Trace().string()},
                                               {"STN_SCREENSHOT", Screenshot().string()},
                                               {"FAKETIME", "@2026-12-22 07:29:57"}});
        test_support::ProgramSetup setup =
            FakedTimeClock("0730", std::move(environment), STN_FAKETIME_LIBRARY);
        setup.Input = Keys();
        return setup;
    }

    // The clock's connections to the server that are still open.
    int ClockConnections() {
        return server_ ? server_->ClientsNamed("Station Clock") : silent_->OpenConnections();
    }

    // When each face of the alarm minute was shown, in seconds.
    std::vector<double> AlarmMinuteFaces() const {
        std::vector<double> times;
        std::istringstream trace(test_support::FileBytesIfThere(Trace()).value_or(""));
        for (std::string line; std::getline(trace, line);) {
            const auto blank = line.find(' ');
            if (blank != std::string::npos && line.compare(blank + 1, 5, "7:30 ") == 0) {
                times.push_back(std::stod(line.substr(0, blank)));
            }
        }
        return times;
    }

    int keys_ = -1;
    std::optional<PrivateSoundServer> server_;
    std::optional<SilentSoundServer> silent_;
};

// The tune waits for its stream a few seconds at most and then goes on silently, or goes on
// silently on a stream that stopped; after it the face shows every second, and the end of the
// clock does not wait for the sound thread, stuck for good in the open or the close. The sound
// libraries say nothing, and the clock's own complaint at its end is not lost with them.
TEST_P(HungServerTest, FaceGoesOnAfterTheAlarmAndTheClockEndsAtOnce) {
    test_support::StartedProgram clock(Clock());
    if (Server().How == Hang::PulseAudioStoppedInTheTune) {
        ASSERT_TRUE(test_support::WaitUntil([&] { return !AlarmMinuteFaces().empty(); }));
        std::this_thread::sleep_for(2s);
        EXPECT_EQ(server_->SinkInputs().size(), 1U) << "the tune's stream";
        server_->SignalAll(SIGSTOP);
    } else {
        ASSERT_TRUE(test_support::WaitUntil([&] { return ClockConnections() > 0; }))
            << "the clock never asked the server";
    }
    // The alarm minute's first face, the tune (20.8 s), and five faces after it.
    constexpr std::size_t kFacesAfterTheTune = 5;
    const bool faces_shown = test_support::WaitUntil(
        [&] { return AlarmMinuteFaces().size() > kFacesAfterTheTune; }, 45s);
    const std::vector<double> faces = AlarmMinuteFaces();
    ASSERT_TRUE(faces_shown) << faces.size() << " faces of the alarm minute\n"
                             << test_support::FileBytesIfThere(Trace()).value_or("");
    for (std::size_t i = 2; i < faces.size(); ++i) {
        EXPECT_LT(faces[i] - faces[i - 1], 5.0) << "a second's face came late";
    }

    const EndingCase& ending = std::get<EndingCase>(GetParam());
    const auto ended_at = std::chrono::steady_clock::now();
    if (ending.Signal == 0) {
        ASSERT_EQ(write(keys_, "x", 1), 1);
    }
    if (ending.Signal != 0) {
        kill(clock.Process(), ending.Signal);
    }
    // A clock whose end waits on the stuck thread waits for ever; it is killed as the test ends.
    ASSERT_TRUE(test_support::WaitUntil(
        [&] { return test_support::ProgramHasEnded(clock.Process()); }, 10s))
        << "the end waits on the sound thread";
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - ended_at;
    const ProgramRun run = test_support::FinishProgram(clock);
    EXPECT_EQ(run.ExitCode, ending.ExitCode);
    EXPECT_EQ(run.Output, "Cannot write the screenshot " + Screenshot().string() + "\n");
    EXPECT_LT(took.count(), 3.0) << "the end waited on the sound thread";
    // Nothing of the clock is left behind holding its connection.
    if (server_) {
        server_->SignalAll(SIGCONT);
    }
    EXPECT_TRUE(test_support::WaitUntil([&] { return ClockConnections() == 0; }, 10s));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HungServerTest,
    ::testing::Combine(
        ::testing::Values(
            HungServerCase{"SocketThatNeverAnswers", Hang::SilentSocket, ""},
            HungServerCase{"PipeWireAloneThroughPulse", Hang::PipeWireAlone, "pulseaudio"},
            HungServerCase{"PipeWireAloneNative", Hang::PipeWireAlone, "pipewire"},
            HungServerCase{"PulseAudioStoppedInTheTune", Hang::PulseAudioStoppedInTheTune, ""}),
        ::testing::Values(EndingCase{"Key", 0, 0},
                          EndingCase{"Sigterm", SIGTERM, kEndedBySigterm})),
    [](const auto& row) {
        return std::string(std::get<HungServerCase>(row.param).Name) +
               std::get<EndingCase>(row.param).Name;
    });

}  // namespace
