#include "engine/audio/backend/SdlAudioDevice.h"

#include "engine/audio/Mixer.h"

#include <SDL.h>

#include <cstring>

namespace {
// About 10 ms a buffer: a cue sent in a game frame is heard within the next one or two.
constexpr int BUFFER_FRAMES = 512;
} // namespace

void SdlAudioDevice::Callback(void* user, uint8_t* stream, int bytes) {
    Mixer* mixer = static_cast<SdlAudioDevice*>(user)->_mixer;
    if (!mixer) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * Mixer::CHANNELS);
    mixer->Render(reinterpret_cast<float*>(stream), frames);
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::unique_ptr<SdlAudioDevice> out(new SdlAudioDevice(driver ? driver : "sdl"));
    SDL_AudioSpec want{};
    want.freq = AUDIO_SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::CHANNELS;
    want.samples = BUFFER_FRAMES;
    want.callback = Callback;
    want.userdata = out.get();
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the hardware takes. Opened paused.
    out->_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (out->_device == 0) {
        error = SDL_GetError();
        out.reset();
    }
    return out;
}

void SdlAudioDevice::Play(Mixer& mixer) {
    _mixer = &mixer;
    SDL_PauseAudioDevice(_device, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a callback in progress, so the mixer is not used after this.
    if (_device) SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
