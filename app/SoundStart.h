// A window's sound, brought up behind the loading screen: the clips are synthesised and the
// default device opened on a worker after the first frame is shown, so the first frame waits
// for neither, and the sound system joins the engine between two frames once both are ready.
#pragma once

#include "engine/audio/Mixer.h"

#include <future>
#include <memory>
#include <string>

class Engine;
class SdlAudioDevice;

class SoundStart {
public:
    SoundStart() = default;
    // Waits for a worker still running; what it opened closes unused.
    ~SoundStart();
    SoundStart(const SoundStart&) = delete;
    SoundStart& operator=(const SoundStart&) = delete;

    // Starts the worker; once only.
    void Begin();
    // Between two frames: once the worker is done (now, or after waiting for it when `wait`),
    // adds the sound system to the engine, playing on the device when one opened, and logs
    // which it is; `paused` when the engine's last pause notice paused it. True when nothing
    // is left to do.
    bool Finish(Engine& engine, bool wait, bool paused);
    bool Pending() const { return _made.valid(); }

private:
    struct Made {
        std::shared_ptr<const ClipBank> clips;
        std::unique_ptr<SdlAudioDevice> device;
        std::string error;
    };
    std::future<Made> _made;
};
