// Each build's screen, drawn headless by the built program at a fixed faked instant, equals its
// committed picture in docs/screenshots pixel for pixel; so do its screens with the
// identification timer counting and due, and with a rig transmitting; with the rig receiving
// again after a transmission, the screen is the plain clock's. After an intended change to what the
// clock draws, scripts/screenshots.sh remakes the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clock/display_builds.h"
#include "tests/support/folder_files.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Picture;
using test_support::ReadPng;

class GoldenScreenTest : public ::testing::TestWithParam<std::string> {
  protected:
    // One run of the script draws every build's screen.
    static void SetUpTestSuite() {
        shots_ = new test_support::ScratchFolder;
        const std::string source = std::getenv("STN_SOURCE_DIR");
        const std::string bin = std::getenv("STN_BIN_DIR");
        // The sanitized builds accept the preloaded fake clock ahead of their own runtime.
        const char* inherited = std::getenv("ASAN_OPTIONS");
        const std::string asan_options =
            std::string(inherited != nullptr ? inherited : "") + ":verify_asan_link_order=0";
        // The libfaketime of the programs' own architecture, which may not be this machine's.
        script_ = new test_support::ShellRun(test_support::RunShell(
            "ASAN_OPTIONS='" + asan_options +
            "' STN_FAKETIME_LIBRARY='" STN_FAKETIME_LIBRARY "' '" + source +
            "/scripts/screenshots.sh' '" + bin + "' '" + shots_->Path().string() + "' 2>&1"));
    }
    static void TearDownTestSuite() {
        delete shots_;
        delete script_;
    }

    static test_support::ScratchFolder* shots_;
    static test_support::ShellRun* script_;
};

test_support::ScratchFolder* GoldenScreenTest::shots_ = nullptr;
test_support::ShellRun* GoldenScreenTest::script_ = nullptr;

// The picture a screen is compared with: its own, but the plain clock's for a receiving rig.
std::string ReferenceName(std::string screen) {
    const std::string receiving = "-rig-receiving";
    if (screen.ends_with(receiving)) {
        screen.resize(screen.size() - receiving.size());
    }
    return "stnclock-" + screen + ".png";
}

// A build added to the list without its picture fails here first, saying how to make it.
TEST_P(GoldenScreenTest, TheScreenEqualsItsReferencePicture) {
    const std::string name = ReferenceName(GetParam());
    const std::string committed = "docs/screenshots/" + name;
    const fs::path reference_path = fs::path(std::getenv("STN_SOURCE_DIR")) / committed;
    ASSERT_TRUE(fs::exists(reference_path))
        << committed << " is missing: scripts/screenshots.sh makes it; commit it with the build";
    const Picture drawn = ReadPng((*shots_ / ("stnclock-" + GetParam() + ".png")).string());
    const Picture reference = ReadPng(reference_path.string());
    // Every program must end by the script's SIGTERM: an abort or a sanitizer's report at its exit
    // fails the run even when the picture was written.
    ASSERT_EQ(script_->ExitCode, 0) << "the script said:\n" << script_->Output;
    ASSERT_FALSE(drawn.Pixels.empty()) << "no screen drawn; the script said:\n" << script_->Output;
    ASSERT_FALSE(reference.Pixels.empty()) << "unreadable reference picture " << committed;
    ASSERT_EQ(drawn.Width, reference.Width);
    ASSERT_EQ(drawn.Height, reference.Height);

    int differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < drawn.Pixels.size(); ++i) {
        if (drawn.Pixels[i] != reference.Pixels[i]) {
            first = differing == 0 ? i : first;
            ++differing;
        }
    }
    const auto width = static_cast<std::size_t>(drawn.Width);
    EXPECT_EQ(differing, 0) << "first at x " << first % width << ", y " << first / width
                            << "; if the change is intended, run scripts/screenshots.sh";
}

// Each build's screens of one kind: "vga" with no ending, "vga-ident-due" with "-ident-due".
std::vector<std::string> ScreensEnding(const std::vector<std::string>& endings) {
    std::vector<std::string> screens;
    for (const char* build : kDisplayBuildNames) {
        for (const std::string& ending : endings) {
            screens.push_back(build + ending);
        }
    }
    return screens;
}

const auto kPictureName = [](const ::testing::TestParamInfo<std::string>& row) {
    std::string name = row.param;
    std::erase(name, '-');
    return name;
};

INSTANTIATE_TEST_SUITE_P(Builds, GoldenScreenTest, ::testing::ValuesIn(ScreensEnding({""})),
                         kPictureName);
INSTANTIATE_TEST_SUITE_P(IdentTimer, GoldenScreenTest,
                         ::testing::ValuesIn(ScreensEnding({"-ident-counting", "-ident-due"})),
                         kPictureName);
INSTANTIATE_TEST_SUITE_P(Rig, GoldenScreenTest,
                         ::testing::ValuesIn(ScreensEnding({"-rig-on-air", "-rig-receiving"})),
                         kPictureName);

}  // namespace
