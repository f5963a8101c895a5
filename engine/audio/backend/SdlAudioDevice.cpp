#include "engine/audio/backend/SdlAudioDevice.h"

#include "engine/audio/Mixer.h"

#include <SDL.h>

#include <cstring>

namespace {
// About 10 ms a buffer: a cue sent in a game frame is heard within the next one or two.
constexpr int BUFFER_FRAMES = 512;

void Callback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * Mixer::CHANNELS);
    mixer->Render(reinterpret_cast<float*>(stream), frames);
}
} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Mixer& mixer, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_AudioSpec want{};
    want.freq = AUDIO_SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::CHANNELS;
    want.samples = BUFFER_FRAMES;
    want.callback = Callback;
    want.userdata = &mixer;
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(device, driver ? driver : "sdl"));
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a callback in progress, so the mixer is not used after this.
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
