#include "platform/libraries/sdl_calls.h"

#include <optional>
#include <string>

#include "platform/libraries/library_calls.h"

namespace platform {
namespace {

// SDL and what it links (the X and Wayland clients, the sound servers' clients) were most of the
// memory of a clock drawn in a terminal, which needs none of them.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

struct LoadedSdl {
    std::optional<SdlCalls> Calls;  // none when SDL is not there
    std::string Refusal;            // and why not
};

bool FindCalls(void* library, SdlCalls& calls) {
    return FindCall(library, "SDL_SetHint", calls.SetHint) &&
           FindCall(library, "SDL_GetError", calls.GetError) &&
           FindCall(library, "SDL_InitSubSystem", calls.InitSubSystem) &&
           FindCall(library, "SDL_QuitSubSystem", calls.QuitSubSystem) &&
           FindCall(library, "SDL_TLSCleanup", calls.TLSCleanup) &&
           FindCall(library, "SDL_PollEvent", calls.PollEvent) &&
           FindCall(library, "SDL_WaitEventTimeout", calls.WaitEventTimeout) &&
           FindCall(library, "SDL_PushEvent", calls.PushEvent) &&
           FindCall(library, "SDL_EventState", calls.EventState) &&
           FindCall(library, "SDL_StartTextInput", calls.StartTextInput) &&
           FindCall(library, "SDL_GetDisplayBounds", calls.GetDisplayBounds) &&
           FindCall(library, "SDL_GetDisplayUsableBounds", calls.GetDisplayUsableBounds) &&
           FindCall(library, "SDL_CreateWindow", calls.CreateWindow) &&
           FindCall(library, "SDL_DestroyWindow", calls.DestroyWindow) &&
           FindCall(library, "SDL_ShowWindow", calls.ShowWindow) &&
           FindCall(library, "SDL_SetWindowMinimumSize", calls.SetWindowMinimumSize) &&
           FindCall(library, "SDL_GetWindowWMInfo", calls.GetWindowWMInfo) &&
           FindCall(library, "SDL_GetWindowSurface", calls.GetWindowSurface) &&
           FindCall(library, "SDL_UpdateWindowSurfaceRects", calls.UpdateWindowSurfaceRects) &&
           FindCall(library, "SDL_CreateRGBSurfaceWithFormat", calls.CreateRGBSurfaceWithFormat) &&
           FindCall(library, "SDL_FreeSurface", calls.FreeSurface) &&
           FindCall(library, "SDL_LockSurface", calls.LockSurface) &&
           FindCall(library, "SDL_UnlockSurface", calls.UnlockSurface) &&
           FindCall(library, "SDL_MapRGB", calls.MapRGB) &&
           FindCall(library, "SDL_FillRect", calls.FillRect) &&
           FindCall(library, "SDL_UpperBlit", calls.UpperBlit) &&
           FindCall(library, "SDL_OpenAudioDevice", calls.OpenAudioDevice) &&
           FindCall(library, "SDL_PauseAudioDevice", calls.PauseAudioDevice) &&
           FindCall(library, "SDL_GetAudioDeviceStatus", calls.GetAudioDeviceStatus) &&
           FindCall(library, "SDL_GetCurrentAudioDriver", calls.GetCurrentAudioDriver) &&
           FindCall(library, "SDL_CloseAudioDevice", calls.CloseAudioDevice);
}

LoadedSdl LoadSdl() {
    LoadedSdl loaded;
    loaded.Calls = OpenLibrary(kSdlLibrary, FindCalls, &loaded.Refusal);
    return loaded;
}

// Loaded once, by whichever thread asks first (the program's for the window, the sound thread
// for a tone); the others wait for it.
const LoadedSdl& Loaded() {
    static const LoadedSdl loaded = LoadSdl();
    return loaded;
}

}  // namespace

bool OpenSdl(std::string& refusal) {
    refusal = Loaded().Refusal;
    return Loaded().Calls.has_value();
}

const SdlCalls& Sdl() {
    return *Loaded().Calls;
}

}  // namespace platform
