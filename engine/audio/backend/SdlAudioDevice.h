// SDL's audio output: 48 kHz float stereo, the mixer rendering straight into SDL's buffer on
// SDL's audio thread. The only audio code on SDL.
#pragma once

#include "engine/audio/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <string>

class SdlAudioDevice : public AudioDevice {
public:
    // The default output device, playing `mixer` from now on; null with `error` set when there
    // is none (no sound server, no card, a dummy driver).
    static std::unique_ptr<SdlAudioDevice> Open(Mixer& mixer, std::string& error);
    ~SdlAudioDevice() override;

    std::string Name() const override { return _driver; }

private:
    SdlAudioDevice(uint32_t device, std::string driver) : _device(device), _driver(driver) {}

    uint32_t _device;
    std::string _driver;
};
