// SDL's audio output: 48 kHz float stereo, the mixer rendering straight into SDL's buffer on
// SDL's audio thread. The only audio code on SDL.
#pragma once

#include "engine/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <string>

class SdlAudioDevice : public AudioDevice {
public:
    // The default output device, opened silent until Play; null with `error` set when there is
    // none (no sound server, no card, a dummy driver). Opening may take a while (a driver's
    // probing, a failed open's clean-up), so it may run on any thread while the main thread
    // makes no other SDL subsystem start or stop.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
    ~SdlAudioDevice() override;

    // From now on the device plays `mixer`, which must outlive it. Once only.
    void Play(Mixer& mixer);
    std::string Name() const override { return _driver; }

private:
    explicit SdlAudioDevice(std::string driver) : _driver(std::move(driver)) {}
    static void Callback(void* user, uint8_t* stream, int bytes);

    uint32_t _device = 0;
    std::string _driver;
    Mixer* _mixer = nullptr; // set before the device is unpaused, so the audio thread sees it
};
