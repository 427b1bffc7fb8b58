// Errors the X server reports to the program that are no fault of its own. Kept apart from the
// window because Xlib's header defines names the rest of the code uses.

#pragma once

namespace platform::graphics {

// Makes Xlib pass over a wake-up that found its window gone; every other error goes on to the
// handler that was there before. Called before SDL's video starts, so that SDL's own handler,
// which it puts in front and takes away again when video ends, passes errors on to this one.
void IgnoreWakeUpsOfGoneWindows();

}  // namespace platform::graphics
