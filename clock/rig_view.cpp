/*
 * Stands between the rig monitor and the clock's screen. One half turns a rig state into a mark,
 * frequency and mode, and those into text; the other turns checked options into a source and a
 * running monitor. Receiving gives the same empty view as no rig at all.
 */
#include "clock/rig_view.h"

#include <memory>

#include "platform/console/console.h"
#include "platform/rig/flrig_port.h"
#include "platform/rig/hamlib_port.h"
#include "platform/rig/rig_answers.h"

namespace {

constexpr std::int64_t kHzPerMHz = 1'000'000;
constexpr std::int64_t kHzPerKHz = 1'000;
constexpr std::int64_t kThreeDigits = 100;

// Megahertz to the kilohertz, as rigs show it: "14.074 MHz", "7.030 MHz".
Text FrequencyText(std::int64_t hertz) {
    // Whole kilohertz within the megahertz, cut and not rounded: 14,074,999 Hz gives 74.
    const std::int64_t kilohertz = (hertz % kHzPerMHz) / kHzPerKHz;
    Text digits = IntegerToText(kilohertz);
    // Adds a zero for each missing place: 74 becomes "074" at place 100 and stops at 10; 0 becomes
    // "000".
    for (std::int64_t place = kThreeDigits; place > 1 && kilohertz < place; place /= 10) {
        digits = "0" + digits;
    }
    return IntegerToText(hertz / kHzPerMHz) + "." + digits + " MHz";
}

}  // namespace

RigView ViewRig(const platform::RigState& state) {
    switch (state.Link) {
        case platform::RigLink::Unknown:
            return {RigMark::Unknown, {}, {}};
        case platform::RigLink::Receiving:
            break;
        case platform::RigLink::Transmitting:
            // What no receiver tunes, or no mode is called, is left out: cut to its area it
            // would show another number or name.
            return {RigMark::OnTheAir,
                    platform::FrequencyTunable(state.FrequencyHz) ? FrequencyText(state.FrequencyHz)
                                                                  : "",
                    Text(platform::ModeName(state.Mode))};
    }
    return {};
}

Text RigMarkText(RigMark mark) {
    switch (mark) {
        case RigMark::None:
            break;
        case RigMark::OnTheAir:
            return "ON THE AIR";
        case RigMark::Unknown:
            return "RIG ?";
    }
    return {};
}

Text RigViewText(const RigView& view) {
    Text line = RigMarkText(view.Mark);
    // Empty parts are skipped so that no stray spaces appear; while receiving the line stays
    // empty.
    for (const Text& part : {view.Frequency, view.Mode}) {
        if (!part.Empty()) {
            line = line + " " + part;
        }
    }
    return line;
}

bool RigGiven(const RigOptions& options) {
    // A device without a model doesn't count; CheckRigOptions refuses that pair.
    return !options.RigctldAddress.empty() || !options.FlrigAddress.empty() || options.Model != 0;
}

platform::RigSource RigSourceOf(const RigOptions& options) {
    if (!options.RigctldAddress.empty()) {
        return platform::RigctldSource(options.RigctldAddress);
    }
    if (!options.FlrigAddress.empty()) {
        return platform::FlrigSource(options.FlrigAddress);
    }
    // Reached by elimination, so the caller must have checked RigGiven: empty options would end
    // here with model 0.
    return platform::HamlibRigSource(options.Model, options.Device, options.SpeedBaud);
}

std::unique_ptr<platform::RigMonitor> WatchRig(const RigOptions& options) {
    // The null pointer tells the clock that there is no rig to ask.
    if (!RigGiven(options)) {
        return nullptr;
    }
    return std::make_unique<platform::RigMonitor>(RigSourceOf(options), platform::WakeWaitForInput,
                                                  platform::WriteErrorLine);
}
