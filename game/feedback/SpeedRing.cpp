/*
 * Each frame until the throw, Update turns the thrower's spin speed into a fill and a time at the
 * limit, and Paint colours the segments from them. The throw callback, added in Start, sets the
 * thrown flag: the segments are hidden and the fill stays as it was at release. With no segments
 * given, Paint has nothing to do and the counts still work.
 */
#include "game/feedback/SpeedRing.h"

#include "engine/core/Time.h"
#include "game/throw/Thrower.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr RenderColor UNLIT = Rgb(0x3a4050);
constexpr RenderColor SLOW = Rgb(0x3fd26b);
constexpr RenderColor FAST = Rgb(0xff8a1a);
constexpr RenderColor FLASH = Rgb(0xffffff);

RenderColor Blend(RenderColor a, RenderColor b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
} // namespace

int SpeedRing::LitSegments() const {
    if (_full) return SEGMENTS;
    // Short of the limit the last segment stays dark, so a full ring means full speed.
    return std::min(SEGMENTS - 1, static_cast<int>(std::floor(_fill * SEGMENTS)));
}

bool SpeedRing::FlashOn() const {
    // The first half of each cycle is bright: 0.05 s at the limit gives 0.3, on; 0.1 s gives 0.6,
    // off.
    return _full && std::fmod(_fullFor * FLASHES_PER_SECOND, 1.0f) < 0.5f;
}

void SpeedRing::SetSegments(std::vector<Ref<MeshRenderer>> segments) {
    _segments = std::move(segments);
    Paint();
}

void SpeedRing::Start() {
    if (!_thrower) return;
    Ref<SpeedRing> self = this;
    _thrower->OnThrowedWeapon.push_back([self](ThrowedObject&) {
        if (!self) return;
        self->_thrown = true;
        self->Paint();
    });
}

void SpeedRing::Update() {
    if (_thrown || !_thrower) return;
    const float limit = _thrower->RotationLimitSpeed();
    const float speed = _thrower->CurrentRotationSpeed();
    _fill = limit > 0 ? std::clamp(speed / limit, 0.0f, 1.0f) : 0;
    const bool full = limit > 0 && speed >= limit;
    // Reads _full as the last frame left it, so the first full frame starts at 0; _full must be
    // updated after this.
    _fullFor = full && _full ? _fullFor + GetTime().UnscaledDeltaTime() : 0;
    _full = full;
    Paint();
}

void SpeedRing::Paint() {
    const int lit = LitSegments();
    const bool flash = FlashOn();
    for (size_t i = 0; i < _segments.size(); ++i) {
        MeshRenderer* segment = _segments[i].Get();
        if (!segment) continue;
        segment->SetVisible(!_thrown);
        // Maps the drawn segments onto the 24 steps, however many there are: with 12 drawn, index
        // 6 stands for step 12.
        const int at = static_cast<int>(i * SEGMENTS / _segments.size());
        const float t = static_cast<float>(at) / static_cast<float>(SEGMENTS - 1);
        RenderColor color = at < lit ? Blend(SLOW, FAST, t) : UNLIT;
        if (flash) color = FLASH;
        segment->SetColor(color);
    }
}
