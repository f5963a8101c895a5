// The ring around the thrower's feet: it fills a segment at a time with the spin speed against
// the thrower's limit and flashes once the limit is reached, so a player knows when to let go.
// It goes at the throw. The window gives it its segments (Looks::SpeedRing); headless it only
// keeps the count.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

class Thrower;

class SpeedRing : public Component {
public:
    static constexpr int SEGMENTS = 24;
    // Flashes a second at the limit, in real time (the spin is never slowed, the throw is).
    static constexpr float FLASHES_PER_SECOND = 6;

    // Set by the scene.
    Ref<Thrower> _thrower;

    // The spin speed over its limit, 0 to 1.
    float Fill() const { return _fill; }
    // Segments lit: none at rest, all at the limit.
    int LitSegments() const;
    bool IsFull() const { return _full; }
    // Within a flash at the limit: the lit segments show their bright colour.
    bool FlashOn() const;
    // Up until the throw.
    bool Shown() const { return !_thrown; }

    // The drawn segments, in order round the ring; given by the look.
    void SetSegments(std::vector<Ref<MeshRenderer>> segments);

protected:
    void Start() override;
    void Update() override;

private:
    void Paint();

    std::vector<Ref<MeshRenderer>> _segments;
    float _fill = 0;
    bool _full = false;
    bool _thrown = false;
    float _fullFor = 0; // real seconds at the limit
};
