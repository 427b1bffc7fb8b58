#pragma once

// Lets tests see the calls made to the speaker and put their own output in place of the device.
// While a fake time source is installed the device is never opened: the speaker stays silent.

#include <cstdint>
#include <vector>

#include "platform/sound/sound_output.h"

namespace platform::testing {

enum class SpeakerCallKind { Sound, NoSound, Delay };

struct SpeakerCall {
    SpeakerCallKind Kind = SpeakerCallKind::NoSound;
    std::uint16_t Value = 0;  // hertz for Sound, milliseconds for Delay

    bool operator==(const SpeakerCall&) const = default;
};

// Appends every Sound, NoSound and Delay call to `log`, which the calls then carry out as usual;
// nullptr stops the record.
void RecordSpeakerCalls(std::vector<SpeakerCall>* log);
// Sends the timeline to `output` in place of the device; nullptr goes back to the device.
void UseSoundOutput(SoundOutput* output);

}  // namespace platform::testing
