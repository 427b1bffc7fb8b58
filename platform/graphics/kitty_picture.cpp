/*
 * Turns bands of the screen into kitty escape sequences and keeps the list of the bands sent.
 * KittyBand scales a band to RGBA, compresses it, encodes it as base64 and cuts it into chunks.
 * KittyImages hands out the ids and builds the deletions. Nothing here writes to the terminal:
 * each call returns or appends text, which the caller must send in order, deletions before the new
 * band.
 */
#include "platform/graphics/kitty_picture.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/graphics/terminal_picture.h"
#include "platform/libraries/library_calls.h"

namespace platform::graphics {
namespace {

// zlib is opened when a kitty terminal first shows a picture, not linked: most terminals show
// none.
constexpr const char* kZlibLibrary = "libz.so.1";
// The protocol's largest chunk of base64.
constexpr std::size_t kChunkBytes = 4096;
// Past this many bands on the screen the whole picture comes again, so that the terminal never
// holds more than a few images of the clock's.
constexpr std::size_t kMostBands = 8;
// Ids are the protocol's 32-bit numbers; 0 is none.
constexpr std::uint32_t kLastId = 0xFFFFFFFF;

// The types come from zlib.h through decltype, which evaluates nothing, so the calls stay typed
// without linking the library.
struct ZlibCalls {
    decltype(&compressBound) Bound = nullptr;
    decltype(&compress2) Compress = nullptr;
};

bool FindCalls(void* library, ZlibCalls& calls) {
    return FindCall(library, "compressBound", calls.Bound) &&
           FindCall(library, "compress2", calls.Compress);
}

// The static keeps the outcome of the first attempt, a failure included, so later calls never try
// to open the library again.
const std::optional<ZlibCalls>& Zlib() {
    static const std::optional<ZlibCalls> calls = OpenLibrary(kZlibLibrary, FindCalls);
    return calls;
}

// Three bytes make four digits, and a short last group is padded with '='. The single byte 0x4D
// gives the group 0x4D0000, whose first two digits are 19 and 16, so the result is "TQ==".
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        group |= left > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0U;
        group |= left > 2 ? static_cast<std::uint32_t>(bytes[i + 2]) : 0U;
        for (std::size_t digit = 0; digit < 4; ++digit) {
            out += digit <= left ? kDigits[(group >> (18 - 6 * digit)) & 0x3F] : '=';
        }
    }
    return out;
}

std::string Command(std::string_view keys, std::string_view payload) {
    std::string out = "\x1b_G";
    out += keys;
    if (!payload.empty()) {
        out += ';';
        out += payload;
    }
    return out + "\x1b\\";
}

std::string DeleteImage(std::uint32_t id) {
    return Command("a=d,d=I,q=2,i=" + std::to_string(id), {});
}

}  // namespace

bool KittyPicturesAvailable() {
    return Zlib().has_value();
}

std::string KittyBand(const ScreenImage& screen, const CellArea& area, int first_row, int last_row,
                      int cell_width, int cell_height, std::uint32_t image_id) {
    const std::optional<ZlibCalls>& zlib = Zlib();
    // A last row past the area is cut off: rows 20 to 30 of a 25-row area leave 24 - 20 + 1 = 5. A
    // band that starts below the area gives zero or less and is refused next.
    const int rows = std::min(last_row, area.Rows - 1) - first_row + 1;
    if (!zlib || first_row < 0 || rows <= 0 || area.Columns <= 0) {
        return {};
    }
    const int width = area.Columns * cell_width;
    const int height = rows * cell_height;
    // The scale is taken from the whole area and only the band's pixel rows are cut out, so
    // neighbouring bands meet without a seam.
    const std::vector<std::uint8_t> rgba =
        ScaledBand(screen, {width, area.Rows * cell_height}, first_row * cell_height, height);
    // Bound gives the worst-case size for the buffer. Compress then overwrites packed_size with
    // the bytes really used, and the buffer is trimmed to that before encoding.
    uLongf packed_size = zlib->Bound(static_cast<uLong>(rgba.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (zlib->Compress(packed.data(), &packed_size, rgba.data(), static_cast<uLong>(rgba.size()),
                       Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    packed.resize(packed_size);
    const std::string payload = Base64(packed);
    // Shown on exactly the band's cells (c, r) whatever the terminal's cells measure; no answer
    // (q=2), and the cursor stays (C=1) so the picture never scrolls the terminal.
    const std::string keys = "a=T,f=32,o=z,q=2,C=1,s=" + std::to_string(width) +
                             ",v=" + std::to_string(height) + ",c=" + std::to_string(area.Columns) +
                             ",r=" + std::to_string(rows) + ",i=" + std::to_string(image_id);
    std::string out;
    // Only the first chunk carries the picture's keys, and m=1 says that more follow. A payload of
    // 10000 characters goes out as 4096, 4096 and 1808, the last with m=0. The chunk size is a
    // multiple of four, so no base64 group is split.
    for (std::size_t start = 0; start < payload.size(); start += kChunkBytes) {
        const bool more = start + kChunkBytes < payload.size();
        const std::string chunk_keys =
            std::string(start == 0 ? keys + "," : "") + "m=" + (more ? "1" : "0");
        out += Command(chunk_keys, std::string_view(payload).substr(start, kChunkBytes));
    }
    return out;
}

// The id counter is not reset, so new bands carry on from the last id.
std::string KittyImages::DeleteAll() {
    bands_.clear();
    return Command("a=d,d=A,q=2", {});
}

std::uint32_t KittyImages::Place(int first_row, int last_row, std::string& deletions) {
    // Only bands lying wholly inside the new rows go. For new rows 5 to 10, a band 6 to 10 is
    // deleted, while one of 4 to 10 stays because its row 4 still shows.
    const auto covered = std::stable_partition(bands_.begin(), bands_.end(), [&](const Band& band) {
        return band.FirstRow < first_row || band.LastRow > last_row;
    });
    for (auto band = covered; band != bands_.end(); ++band) {
        deletions += DeleteImage(band->Id);
    }
    bands_.erase(covered, bands_.end());
    const std::uint32_t id = next_id_;
    next_id_ = next_id_ == kLastId ? 1 : next_id_ + 1;
    bands_.push_back({id, first_row, last_row});
    return id;
}

bool KittyImages::Crowded() const {
    return bands_.size() >= kMostBands;
}

}  // namespace platform::graphics
