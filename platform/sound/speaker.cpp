/*
 * Passes the global sound calls on to one shared speaker, built at the first call, so that tones
 * and delays all move the same cursor.
 */
#include "platform/sound/speaker.h"

#include <memory>

#include "platform/sound/sdl_sound_output.h"
#include "platform/sound/speaker_core.h"

namespace {

// The programs' one speaker, over the sound card and the system's clock.
platform::Speaker& ProgramSpeaker() {
    // Declared before the speaker that refers to it, so destroyed after it at exit, when its
    // destructor gives a tune's end bounded time to play.
    static const std::unique_ptr<platform::SoundOutput> device = platform::MakeSdlSoundOutput();
    static platform::Speaker speaker(*device, platform::Time());
    return speaker;
}

}  // namespace

void Sound(std::uint16_t tone_hz) {
    ProgramSpeaker().Sound(tone_hz);
}

void NoSound() {
    ProgramSpeaker().NoSound();
}

void Delay(std::uint16_t delay_ms) {
    ProgramSpeaker().Delay(delay_ms);
}

void WaitUntilHeard() {
    ProgramSpeaker().WaitUntilHeard();
}

platform::MonotonicTime DelayAhead(std::uint16_t delay_ms) {
    return ProgramSpeaker().DelayAhead(delay_ms);
}
