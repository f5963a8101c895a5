// Where the mixer's output goes. A real device pulls from the mixer on its own thread; an
// offline one renders in step with the game's frames, for tests and measurements.
#pragma once

#include <string>

class Mixer;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Called at the end of every game frame with the frame's real seconds; a device on its own
    // clock ignores it.
    virtual void FrameEnded(double /*realSeconds*/) {}
    // What the log calls it: a driver name, "offline".
    virtual std::string Name() const = 0;
};
