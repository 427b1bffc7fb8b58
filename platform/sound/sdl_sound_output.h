#pragma once

// The sound device through SDL's audio: 48 kHz mono float, rendered from a tone timeline.

#include <memory>

#include "platform/sound/sound_output.h"

namespace platform {

// Opens the default device, or gives nullptr when there is none or it fails.
std::unique_ptr<SoundOutput> OpenSdlSoundOutput();

}  // namespace platform
