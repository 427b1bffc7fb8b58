#pragma once

// The sound device through SDL's audio: 48 kHz mono float, rendered from a tone timeline, one
// stream per tune.

#include <memory>

#include "platform/sound/sound_output.h"

namespace platform {

// The default device, opened at each tune's first tone and closed by itself once the tune has
// played out, both on the sound thread; nothing is opened until then.
std::unique_ptr<SoundOutput> MakeSdlSoundOutput();

}  // namespace platform
