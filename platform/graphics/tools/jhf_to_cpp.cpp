// Converts Hershey fonts in the .jhf text format into C++ glyph tables, at build time, so the
// programs never read a font file when they run.
//
// Usage: jhf_to_cpp OUTPUT.cpp NAME FONT.jhf [NAME FONT.jhf ...]
// Each NAME becomes `const StrokeGlyphSet NAME` in namespace platform::graphics, holding the
// glyphs of the characters 32..126 (the file's first 95 glyphs, one a line, in code order).
//
// A .jhf glyph is: a 5-column number, a 3-column count of coordinate pairs, then the pairs, each
// two characters whose codes less 'R' give x and y. The first pair is the left and right edge
// of the advance; " R" lifts the pen. A glyph too long for one line continues on the next.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphsWanted = 95;
constexpr int kPenUpCode = -128;

struct Vertex {
    int X = 0;
    int Y = 0;
};

struct Glyph {
    int Left = 0;
    int Right = 0;
    int InkTop = 0;
    int InkBottom = 0;
    std::vector<Vertex> Vertices;  // X == kPenUpCode lifts the pen
};

struct FontFile {
    std::string Name;
    std::vector<Glyph> Glyphs;
};

int Coordinate(char code) {
    return static_cast<int>(code) - static_cast<int>('R');
}

// The pair count sits in columns 6..8, right-aligned.
bool ParsePairCount(const std::string& record, int& pairs) {
    std::size_t begin = 5;
    while (begin < 8 && record[begin] == ' ') {
        ++begin;
    }
    auto [end, error] = std::from_chars(record.data() + begin, record.data() + 8, pairs);
    return error == std::errc() && end == record.data() + 8;
}

bool ParseGlyph(const std::string& record, Glyph& glyph, std::string& error) {
    int pairs = 0;
    if (!ParsePairCount(record, pairs)) {
        error = "bad pair count";
        return false;
    }
    if (pairs < 1 || record.size() != 8 + 2 * static_cast<std::size_t>(pairs)) {
        error = "pair count does not match the data";
        return false;
    }
    glyph.Left = Coordinate(record[8]);
    glyph.Right = Coordinate(record[9]);
    bool inked = false;
    for (int i = 1; i < pairs; ++i) {
        char x = record[8 + 2 * static_cast<std::size_t>(i)];
        char y = record[9 + 2 * static_cast<std::size_t>(i)];
        if (x == ' ' && y == 'R') {
            glyph.Vertices.push_back({kPenUpCode, 0});
            continue;
        }
        Vertex vertex{Coordinate(x), Coordinate(y)};
        if (vertex.X < -64 || vertex.X > 63 || vertex.Y < -64 || vertex.Y > 63) {
            error = "coordinate out of range";
            return false;
        }
        glyph.InkTop = inked ? std::min(glyph.InkTop, vertex.Y) : vertex.Y;
        glyph.InkBottom = inked ? std::max(glyph.InkBottom, vertex.Y) : vertex.Y;
        inked = true;
        glyph.Vertices.push_back(vertex);
    }
    return true;
}

bool ReadFont(const std::string& path, FontFile& font) {
    std::ifstream input(path);
    if (!input) {
        std::cerr << "jhf_to_cpp: cannot open " << path << "\n";
        return false;
    }
    std::string line;
    std::string record;
    int line_number = 0;
    while (static_cast<int>(font.Glyphs.size()) < kGlyphsWanted && std::getline(input, line)) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        record += line;
        if (record.size() < 8) {
            continue;
        }
        int pairs = 0;
        if (!ParsePairCount(record, pairs) || pairs < 1) {
            std::cerr << path << ":" << line_number << ": bad pair count\n";
            return false;
        }
        if (record.size() < 8 + 2 * static_cast<std::size_t>(pairs)) {
            continue;
        }
        Glyph glyph;
        std::string error;
        if (!ParseGlyph(record, glyph, error)) {
            std::cerr << path << ":" << line_number << ": " << error << "\n";
            return false;
        }
        font.Glyphs.push_back(std::move(glyph));
        record.clear();
    }
    if (static_cast<int>(font.Glyphs.size()) != kGlyphsWanted) {
        std::cerr << path << ": holds " << font.Glyphs.size() << " glyphs, not " << kGlyphsWanted
                  << "\n";
        return false;
    }
    return true;
}

void WriteFont(std::ostream& out, const FontFile& font) {
    out << "namespace {\n";
    out << "const StrokeVertex " << font.Name << "Vertices[] = {\n";
    std::size_t total = 0;
    for (const Glyph& glyph : font.Glyphs) {
        for (const Vertex& vertex : glyph.Vertices) {
            out << "{" << vertex.X << "," << vertex.Y << "},";
            ++total;
        }
        out << "\n";
    }
    if (total == 0) {
        out << "{kPenUp, 0},\n";
    }
    out << "};\n";
    out << "const StrokeGlyph " << font.Name << "Glyphs[] = {\n";
    std::size_t first = 0;
    for (const Glyph& glyph : font.Glyphs) {
        out << "{" << glyph.Left << "," << glyph.Right << "," << glyph.InkTop << ","
            << glyph.InkBottom << "," << first << "," << glyph.Vertices.size() << "},\n";
        first += glyph.Vertices.size();
    }
    out << "};\n";
    out << "}  // namespace\n";
    out << "extern const StrokeGlyphSet " << font.Name << ";\n";
    out << "const StrokeGlyphSet " << font.Name << "{" << font.Name << "Glyphs, " << kGlyphsWanted
        << ", " << font.Name << "Vertices, " << total << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: jhf_to_cpp OUTPUT.cpp NAME FONT.jhf [NAME FONT.jhf ...]\n";
        return 2;
    }
    std::vector<FontFile> fonts;
    for (int i = 2; i < argc; i += 2) {
        FontFile font;
        font.Name = argv[i];
        if (!ReadFont(argv[i + 1], font)) {
            return 1;
        }
        fonts.push_back(std::move(font));
    }
    std::ostringstream out;
    out << "// Generated by jhf_to_cpp from the Hershey font data; do not edit.\n";
    out << "#include \"platform/graphics/stroke_font.h\"\n\n";
    out << "namespace platform::graphics {\n\n";
    for (const FontFile& font : fonts) {
        WriteFont(out, font);
    }
    out << "}  // namespace platform::graphics\n";
    // Written whole or not at all, so a failed run leaves no half file for the next build.
    std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            std::cerr << "jhf_to_cpp: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::cerr << "jhf_to_cpp: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
