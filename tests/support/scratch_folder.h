#pragma once

// A fresh private folder for one test, removed with everything in it when the test ends.

#include <filesystem>

namespace test_support {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

// A scratch folder that is the current folder until it is removed, as the programs keep their
// files in the current folder.
class ScratchWorkingFolder : public ScratchFolder {
  public:
    ScratchWorkingFolder();
    ~ScratchWorkingFolder();
    ScratchWorkingFolder(const ScratchWorkingFolder&) = delete;
    ScratchWorkingFolder& operator=(const ScratchWorkingFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace test_support
