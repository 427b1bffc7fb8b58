#include "platform/sound/testing/speaker_scope.h"

#include <memory>

#include "platform/sound/speaker.h"

namespace platform::testing {
namespace {

SpeakerScope* current_scope = nullptr;

// Outside any scope: silent, on whichever time source the test has put in place, so that a wait
// never runs on a clock that another test left behind.
Speaker& UnscopedSpeaker() {
    static SilentOutput silent;
    static std::unique_ptr<Speaker> speaker;
    static const TimeSource* speaker_time = nullptr;
    // A Speaker is bound to one time source when it is built, so a change in the address of Time()
    // calls for a new one.
    if (speaker_time != &Time()) {
        speaker_time = &Time();
        speaker = std::make_unique<Speaker>(silent, Time());
    }
    return *speaker;
}

Speaker& ActiveSpeaker(SpeakerCallKind kind, std::uint16_t value) {
    if (current_scope == nullptr) {
        return UnscopedSpeaker();
    }
    current_scope->Record(kind, value);
    return current_scope->Used();
}

}  // namespace

SpeakerScope::SpeakerScope(SoundOutput* device)
    : speaker_(device != nullptr ? *device : silent_, Time()), previous_(current_scope) {
    current_scope = this;
}

SpeakerScope::~SpeakerScope() {
    // Restores the pointer saved at construction, so nested scopes must end in the reverse order
    // of their creation.
    current_scope = previous_;
}

void SpeakerScope::Record(SpeakerCallKind kind, std::uint16_t value) {
    calls_.push_back(SpeakerCall{kind, value});
}

}  // namespace platform::testing

void Sound(std::uint16_t tone_hz) {
    using platform::testing::SpeakerCallKind;
    platform::testing::ActiveSpeaker(SpeakerCallKind::Sound, tone_hz).Sound(tone_hz);
}

void NoSound() {
    using platform::testing::SpeakerCallKind;
    platform::testing::ActiveSpeaker(SpeakerCallKind::NoSound, 0).NoSound();
}

void Delay(std::uint16_t delay_ms) {
    using platform::testing::SpeakerCallKind;
    platform::testing::ActiveSpeaker(SpeakerCallKind::Delay, delay_ms).Delay(delay_ms);
}

void WaitUntilHeard() {
    using platform::testing::SpeakerCallKind;
    platform::testing::ActiveSpeaker(SpeakerCallKind::WaitUntilHeard, 0).WaitUntilHeard();
}

// Recorded as a Delay: the calls show the tune as it sounds, however the program waited.
platform::MonotonicTime DelayAhead(std::uint16_t delay_ms) {
    using platform::testing::SpeakerCallKind;
    return platform::testing::ActiveSpeaker(SpeakerCallKind::Delay, delay_ms).DelayAhead(delay_ms);
}
