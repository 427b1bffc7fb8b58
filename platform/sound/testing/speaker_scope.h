#pragma once

// The speaker as tests see it. Test programs link this in place of the programs' speaker: their
// Sound, NoSound and Delay never reach the sound card. Outside any scope they play on a silent
// output timed by the current time source; inside a scope, on the scope's own speaker.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sound/sound_output.h"
#include "platform/sound/speaker_core.h"

namespace platform::testing {

enum class SpeakerCallKind { Sound, NoSound, Delay, WaitUntilHeard };

struct SpeakerCall {
    SpeakerCallKind Kind = SpeakerCallKind::NoSound;
    std::uint16_t Value = 0;  // hertz for Sound, milliseconds for Delay

    bool operator==(const SpeakerCall&) const = default;
};

// While it lives, Sound, NoSound and Delay go to a fresh speaker over `device` (a silent one when
// none is given) on the time source current at its construction, and are recorded in Calls().
// Scopes nest; the end of one gives the previous speaker back.
class SpeakerScope {
  public:
    explicit SpeakerScope(SoundOutput* device = nullptr);
    SpeakerScope(const SpeakerScope&) = delete;
    SpeakerScope& operator=(const SpeakerScope&) = delete;
    ~SpeakerScope();

    const std::vector<SpeakerCall>& Calls() const { return calls_; }

    // For the test programs' Sound, NoSound and Delay.
    void Record(SpeakerCallKind kind, std::uint16_t value);
    Speaker& Used() { return speaker_; }

  private:
    SilentOutput silent_;
    Speaker speaker_;
    std::vector<SpeakerCall> calls_;
    SpeakerScope* previous_ = nullptr;
};

}  // namespace platform::testing
