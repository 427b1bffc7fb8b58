#pragma once

// Small helpers for tests that look at the files in a folder or run a program.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A file's bytes, or nothing when it cannot be opened (it is missing, say).
inline std::optional<std::string> FileBytesIfThere(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[512];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
    }
    std::fclose(file);
    return bytes;
}

// A file's bytes; a file that cannot be opened reads as empty.
inline std::string FileBytes(const std::filesystem::path& path) {
    return FileBytesIfThere(path).value_or("");
}

// Everything a pipe or file descriptor gives until its end, e.g. a child program's output.
inline std::string ReadToEnd(int fd) {
    std::string bytes;
    char buffer[256];
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

struct ShellRun {
    std::string Output;  // standard output
    int ExitCode = -1;   // -1 when the shell did not exit normally
};

// Runs `command` in the shell and collects its standard output.
inline ShellRun RunShell(const std::string& command) {
    ShellRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    run.Output = ReadToEnd(fileno(pipe));
    const int status = pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace test_support
