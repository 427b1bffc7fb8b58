#pragma once

// Device drivers as they are linked into the programs: which driver and mode numbers each serves
// and what screen each mode gives.

#include <cstdint>

struct RgbColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

struct GraphMode {
    std::int16_t DriverNumber = 0;  // as InitGraph takes it
    std::int16_t ModeNumber = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;
    const RgbColour* Palette = nullptr;  // one entry per colour index
    std::int16_t ColourCount = 0;
};

inline constexpr std::uint32_t kGraphDriverSignature = 0x53544456;  // "STDV"

struct GraphDriver {
    std::uint32_t Signature = 0;
    const char* Name = "";
    const char* FileName = "";  // sought under InitGraph's path when the driver is not registered
    std::int16_t Number = 0;    // what RegisterDriver gives back
    const GraphMode* Modes = nullptr;
    int ModeCount = 0;
};

namespace platform::graphics {

// The linked-in driver that serves a driver number, registered or not; nullptr when none does.
const GraphDriver* DriverFor(std::int16_t driver_number);
// The mode of `driver` with that number; nullptr when it has none.
const GraphMode* FindMode(const GraphDriver& driver, std::int16_t driver_number,
                          std::int16_t mode_number);

}  // namespace platform::graphics
