/*
 * Holds the tables of the linked-in drivers and the two searches over them. Each driver points to
 * its modes, and each mode to the palette that colours its pixels. A driver number is first turned
 * into a driver by DriverFor, then FindMode picks the mode within it. All of it is constant and
 * lives as long as the program, so the pointers handed out stay valid.
 */
#include <iterator>

#include "platform/graphics/graph.h"
#include "platform/graphics/graph_driver.h"

namespace {

// The colours of the 16-colour adapters, as their monitors showed them.
constexpr RgbColour kSixteenColours[] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The four-colour modes' palettes 0 to 3, each on a black background.
constexpr RgbColour kCgaPalette0[] = {
    {0x00, 0x00, 0x00}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}};
constexpr RgbColour kCgaPalette1[] = {
    {0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
constexpr RgbColour kCgaPalette2[] = {
    {0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}};
constexpr RgbColour kCgaPalette3[] = {
    {0x00, 0x00, 0x00}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xAA, 0xAA, 0xAA}};
// Shared by the 640 by 200 CGA mode and the Hercules one.
constexpr RgbColour kMonochrome[] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}};

constexpr std::int16_t kCgaNumber = 1;
constexpr std::int16_t kEgaNumber = 3;
constexpr std::int16_t kHercNumber = 7;
constexpr std::int16_t kVgaNumber = 9;

// The last figure of a row must equal the length of its palette: the kernel limits drawing colours
// by it, so a larger one would let pixels index past the palette's end.
constexpr GraphMode kCgaModes[] = {
    {kCgaNumber, 0, 320, 200, kCgaPalette0, 4}, {kCgaNumber, 1, 320, 200, kCgaPalette1, 4},
    {kCgaNumber, 2, 320, 200, kCgaPalette2, 4}, {kCgaNumber, 3, 320, 200, kCgaPalette3, 4},
    {kCgaNumber, 4, 640, 200, kMonochrome, 2},
};

// Two driver numbers share this table, and their mode numbers overlap: mode 1 exists under both 3
// and 9. That is why FindMode compares both numbers.
constexpr GraphMode kEgaVgaModes[] = {
    {kEgaNumber, 0, 640, 200, kSixteenColours, 16}, {kEgaNumber, 1, 640, 350, kSixteenColours, 16},
    {kVgaNumber, 0, 640, 200, kSixteenColours, 16}, {kVgaNumber, 1, 640, 350, kSixteenColours, 16},
    {kVgaNumber, 2, 640, 480, kSixteenColours, 16},
};

constexpr GraphMode kHercModes[] = {{kHercNumber, 0, 720, 348, kMonochrome, 2}};

}  // namespace

// These constants are visible to other files only because graph.h declares them extern; a const at
// namespace scope is otherwise local to its file. The kernel knows a driver by its address, so a
// copy would not count as the same one.
const GraphDriver CgaDriver{kGraphDriverSignature,
                            "CGA",
                            "cga.drv",
                            kCgaNumber,
                            kCgaModes,
                            static_cast<int>(std::size(kCgaModes))};
const GraphDriver EgaVgaDriver{kGraphDriverSignature, "EGA/VGA",
                               "egavga.drv",          kVgaNumber,
                               kEgaVgaModes,          static_cast<int>(std::size(kEgaVgaModes))};
const GraphDriver HercDriver{
    kGraphDriverSignature, "Herc",     "herc.drv",
    kHercNumber,           kHercModes, static_cast<int>(std::size(kHercModes))};

namespace platform::graphics {

// Looks through the modes and not at the driver's own Number, which names just one of the numbers
// served. So 3 finds EgaVgaDriver although its Number is 9, while 4 finds nothing.
const GraphDriver* DriverFor(std::int16_t driver_number) {
    for (const GraphDriver* driver : {&CgaDriver, &EgaVgaDriver, &HercDriver}) {
        for (int i = 0; i < driver->ModeCount; ++i) {
            if (driver->Modes[i].DriverNumber == driver_number) {
                return driver;
            }
        }
    }
    return nullptr;
}

const GraphMode* FindMode(const GraphDriver& driver, std::int16_t driver_number,
                          std::int16_t mode_number) {
    for (int i = 0; i < driver.ModeCount; ++i) {
        const GraphMode& mode = driver.Modes[i];
        if (mode.DriverNumber == driver_number && mode.ModeNumber == mode_number) {
            return &mode;
        }
    }
    return nullptr;
}

}  // namespace platform::graphics
