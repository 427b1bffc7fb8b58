#pragma once

// Runs built programs with SDL's disk audio driver, which writes the produced sound to a file,
// and listens to that file: the tune's lengths, its pitch, and what a Morse decoder reads. Shared
// by the process tests of the tune driver and of the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/support/sound_measure.h"

namespace sound_measure {

// So that a failed comparison of whole tunes shows which stretch differs.
inline void PrintTo(const Stretch& stretch, std::ostream* out) {
    *out << (stretch.Tone ? "tone " : "silence ") << stretch.Samples;
}

}  // namespace sound_measure

namespace sound_capture {

namespace fs = std::filesystem;

using test_support::Environment;

// What a Morse decoder hears in the sound: converted to the 16-bit 22050 Hz raw input it reads,
// with three seconds of silence after, so that it finishes the last character.
inline std::string DecodedMorse(const fs::path& sound) {
    const fs::path converted = sound.parent_path() / "decoder-input.raw";
    const std::string text =
        test_support::RunShell(
            "sox -t raw -r 48000 -e floating-point -b 32 -c 1 '" + sound.string() +
            "' -t raw -r 22050 -e signed-integer -b 16 -c 1 '" + converted.string() +
            "' pad 0 3 && multimon-ng -q -c -a MORSE_CW -d 75 -g 200 -y -t raw '" +
            converted.string() + "'")
            .Output;
    std::istringstream words(text);
    std::string decoded;
    for (std::string word; words >> word;) {
        decoded += (decoded.empty() ? "" : " ") + word;
    }
    return decoded;
}

// Checks the sound from its first tone on against `expected`: each tone and silence within
// `tolerance` samples of its length (exact for 0), every tone at 1700 Hz. A dropout inside a
// tone, or any further sound after the message, fails it too.
inline void ExpectTheMorse(const std::vector<float>& samples,
                           const std::vector<sound_measure::Stretch>& expected,
                           std::int64_t tolerance = 0) {
    const auto tune = sound_measure::FromFirstToLastTone(samples);
    ASSERT_FALSE(tune.empty()) << "no sound at all";
    const auto heard = sound_measure::SoundStretches(tune);
    if (tolerance == 0) {
        EXPECT_EQ(heard, expected);
    }
    ASSERT_EQ(heard.size(), expected.size()) << "stretches of tone and silence";
    std::size_t from = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_LE(std::abs(heard[i].Samples - expected[i].Samples), tolerance)
            << (heard[i].Tone ? "tone" : "silence") << " at sample " << from;
        if (heard[i].Tone) {
            const auto tone = tune.subspan(from, static_cast<std::size_t>(heard[i].Samples));
            EXPECT_NEAR(sound_measure::MeasuredFrequencyHz(tone, 48'000.0), 1700.0, 1.0)
                << "tone at sample " << from;
        }
        from += static_cast<std::size_t>(heard[i].Samples);
    }
}

inline void ExpectTheAlarmTune(const std::vector<float>& samples, std::int64_t tolerance = 0) {
    ExpectTheMorse(samples, sound_measure::ExpectedAlarmStretches(), tolerance);
}

// For every run on libfaketime: its stat wrappers lock its semaphore, which its own destructor has
// already closed when a sanitized program's leak check reads files at exit. No test needs faked
// file times.
inline std::pair<std::string, std::string> NoFakedFileTimes() {
    return {"NO_FAKE_STAT", "1"};
}

// Readies `dir` for the built clock on a faked wall clock: the time library is there, and the
// example station file is in place.
inline void PrepareClockFolder(const fs::path& dir, const fs::path& faketime_library) {
    ASSERT_TRUE(fs::exists(faketime_library))
        << "libfaketime not found (" << faketime_library << "): install faketime";
    const char* source = std::getenv("STN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::copy_file(fs::path(source) / "docs/example/CALLSIGN.CFG", dir / "CALLSIGN.CFG");
}

// A fresh temporary folder for one test's files, removed when the test ends. A failed test's
// files (the recording, the programs' logs) are kept in the build folder, so that they can be
// looked at; the place is named in its output, and the test's next run replaces them.
class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        bin_dir_ = bin;
        // The test's working folder is its folder of the build.
        kept_ = fs::current_path() / "failed" / KeptName();
        std::error_code ignored;
        fs::remove_all(kept_, ignored);
        std::string pattern = (fs::temp_directory_path() / "stn-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (HasFailure()) {
            KeepFiles();
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path SoundFile() const { return dir_ / "sound.raw"; }

    // `arguments` run in the test's folder with `added` in their environment; what they write to
    // standard error joins their output.
    test_support::ProgramSetup InTestFolder(std::vector<std::string> arguments,
                                            Environment added) const {
        test_support::ProgramSetup setup;
        setup.Arguments = std::move(arguments);
        setup.Folder = dir_;
        setup.Added = std::move(added);
        setup.ErrorsIntoOutput = true;
        return setup;
    }

    // The built clock with `alarm` on its command line, headless in UTC on a faked wall clock:
    // `added` holds libfaketime's setting of it and whatever else the run needs. Only the wall
    // clock is faked: the speaker's waits and SDL's audio pacing run on the monotonic clock.
    test_support::ProgramSetup FakedTimeClock(const std::string& alarm, Environment added,
                                              const fs::path& faketime_library) const {
        added.insert(added.end(), {{"TZ", "UTC"},
                                   {"SDL_VIDEODRIVER", "dummy"},
                                   {"DONT_FAKE_MONOTONIC", "1"},
                                   NoFakedFileTimes()});
        test_support::ProgramSetup setup =
            InTestFolder({(bin_dir_ / "stnclock-vga").string(), alarm}, std::move(added));
        setup.Preload = test_support::FakedClockPreload(faketime_library.string());
        return setup;
    }

    Environment DiskAudio() const {
        return {{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", SoundFile().string()},
                {"SDL_VIDEODRIVER", "dummy"}};
    }

    fs::path bin_dir_;
    fs::path dir_;

  private:
    // Suite.Test, with a parameter's slash in the name made a dash.
    static std::string KeptName() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }

    // The folder's files, without its sockets and other special files.
    void KeepFiles() const {
        std::error_code walk;
        std::error_code copy;
        for (auto entry = fs::recursive_directory_iterator(dir_, walk);
             !walk && entry != fs::recursive_directory_iterator(); entry.increment(walk)) {
            if (entry->is_regular_file()) {
                const fs::path kept = kept_ / fs::relative(entry->path(), dir_);
                std::error_code failed;
                fs::create_directories(kept.parent_path(), failed);
                fs::copy_file(entry->path(), kept, fs::copy_options::overwrite_existing, failed);
                copy = copy ? copy : failed;
            }
        }
        const std::error_code first = walk ? walk : copy;
        std::cout << "Files kept in " << kept_
                  << (first ? " (not all of them: " + first.message() + ")" : "") << "\n";
    }

    fs::path kept_;
};

}  // namespace sound_capture
