// Drives a stepped local ads network from the frame loop: at each frame's input phase the
// network's clock catches up with the engine's real clock, so its events are posted before the
// next frame begins and a headless run is the same for the same seed.
#pragma once

#include "engine/core/Engine.h"

class LocalAdNetwork;

class AdNetworkClock : public EngineSystem {
public:
    explicit AdNetworkClock(LocalAdNetwork& network) : _network(network) {}
    void PollInput() override;
    SystemSlot Slot() const override { return SystemSlot::AdsClock; }

private:
    LocalAdNetwork& _network;
};
