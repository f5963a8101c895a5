// How an effect's particles look: a colour over each particle's life (times the particle's own
// colour), a size change, streaks along the velocity for speed lines and sparks, and glowing
// (added) or plain blending. An effect without one draws its particles as plain soft dots.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color.h"

struct ParticleLookDef {
    RenderColor startColor{1, 1, 1, 1};
    RenderColor endColor{1, 1, 1, 0};
    float endSize = 1; // times the particle's size, at the end of its life
    // Above 0: a streak along the velocity this many seconds of travel long.
    float sizeScale = 1; // times the particle's own size
    float stretch = 0;
    bool additive = false;
};

class ParticleLook : public Component {
public:
    explicit ParticleLook(ParticleLookDef def = {}) : _def(def) {}
    const ParticleLookDef& Def() const { return _def; }

private:
    ParticleLookDef _def;
};
