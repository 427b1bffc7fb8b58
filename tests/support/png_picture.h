#pragma once

// A PNG decoded into 8-bit RGB, to compare pictures by their pixels rather than their bytes.

#include <string>
#include <vector>

namespace test_support {

struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Pixels;  // row by row from the top left
};

// An empty picture when the file is missing or does not decode.
Picture ReadPng(const std::string& path);

}  // namespace test_support
