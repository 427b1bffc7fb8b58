/*
 * Reads and writes whole files in binary mode and lists the names in a folder, so that tests can
 * compare exact bytes, line ends included.
 */
#pragma once

// Small helpers for tests that look at the files in a folder.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace stnutil_testing {

// Gives an empty string both for an empty file and for one that cannot be opened.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[512];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.append(buffer, count);
        }
        std::fclose(file);
    }
    return bytes;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The order of the names is unspecified, subfolders are listed but not entered, and a folder
    // that cannot be opened throws.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace stnutil_testing
