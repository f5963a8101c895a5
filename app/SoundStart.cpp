/*
 * Makes the clips and opens the audio device on a second thread, then lets Finish collect both and
 * build the engine's audio system on the calling thread.
 */
#include "app/SoundStart.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/backend/SdlAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/sound/SoundBank.h"

#include <chrono>

SoundStart::~SoundStart() {
    if (_made.valid()) _made.wait();
}

void SoundStart::Begin() {
    // A repeated call while a result is still uncollected changes nothing.
    if (_made.valid()) return;
    _made = std::async(std::launch::async, [] {
        Made made;
        made.clips = MakeSoundBank();
        made.device = SdlAudioDevice::Open(made.error);
        return made;
    });
}

bool SoundStart::Finish(Engine& engine, bool wait, bool paused) {
    // No valid future means nothing was begun or the result was already collected, so there is
    // nothing to wait for.
    if (!_made.valid()) return true;
    // A zero wait merely polls; false asks the caller to try again later.
    if (!wait && _made.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    Made made = _made.get();
    AudioSystem& audio = engine.AddSystem<AudioSystem>(engine.GetTime(), std::move(made.clips));
    // Taken before the factory below moves ownership away.
    SdlAudioDevice* device = made.device.get();
    audio.AttachDevice(
        [&](Mixer&) -> std::unique_ptr<AudioDevice> { return std::move(made.device); });
    // It missed the pause notice of a window already in the background.
    if (paused) audio.Pause(true);
    // Unpaused once the system has set its gains, so they hold from the first sample.
    if (device) device->Play(audio.GetMixer());
    if (!audio.Live()) {
        Log::Info("sound: off (no audio device: " + made.error + ")");
        return true;
    }
    Log::Info("sound: on (" + audio.Device()->Name() + ", " + std::to_string(AUDIO_SAMPLE_RATE) +
              " Hz)");
    return true;
}
