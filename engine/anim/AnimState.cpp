#include "engine/anim/AnimState.h"

#include <algorithm>
#include <cmath>

namespace {
// Where t falls among the keys: the pair around it and how far along, or, clamped to an end,
// that end's key alone (after null).
template <class Key>
struct KeySpan {
    const Key* before;
    const Key* after;
    float f;
};

template <class Key>
KeySpan<Key> FindSpan(const std::vector<Key>& keys, float t) {
    if (t <= keys.front().time) return {&keys.front(), nullptr, 0};
    if (t >= keys.back().time) return {&keys.back(), nullptr, 0};
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float time, const Key& k) { return time < k.time; });
    auto before = after - 1;
    float span = after->time - before->time;
    return {&*before, &*after, span > 0 ? (t - before->time) / span : 1.0f};
}

template <class Key, class Mix>
auto SampleKeys(const std::vector<Key>& keys, float t, Mix mix) -> decltype(keys.front().value) {
    const KeySpan<Key> s = FindSpan(keys, t);
    return s.after ? mix(s.before->value, s.after->value, s.f) : s.before->value;
}

// fmod of a positive time by a positive length, the very value: the quotient's floor from the
// double division is off by at most one below 2^24 loops, and each difference on the way is a
// whole number of the length's units, so every double step is exact. A loop every frame, where
// fmodf costs several times as much.
float WrapPositive(float seconds, float length) {
    const double x = seconds, y = length;
    double r = x - std::floor(x / y) * y;
    if (r < 0)
        r += y;
    else if (r >= y)
        r -= y;
    return static_cast<float>(r);
}
} // namespace

float StateTime(const AnimState& state, float seconds) {
    float t = seconds;
    if (state.length > 0) {
        if (state.loop) {
            if (seconds > 0 && seconds < state.length * 16777216.0f)
                return WrapPositive(seconds, state.length);
            t = std::fmod(seconds, state.length);
            if (t < 0) t += state.length;
        } else {
            t = Clamp(seconds, 0.0f, state.length);
        }
    }
    return t;
}

std::optional<Vec3> SamplePosition(const BoneTrack& track, float time) {
    if (track.positions.empty()) return std::nullopt;
    return SampleKeys(track.positions, time, [](Vec3 a, Vec3 b, float f) { return Lerp(a, b, f); });
}

std::optional<Quat> SampleRotation(const BoneTrack& track, float time) {
    if (track.rotations.empty()) return std::nullopt;
    return SampleKeys(track.rotations, time,
                      [](Quat a, Quat b, float f) { return Slerp(a, b, f); });
}

std::optional<Quat> SampleRotation(const BoneTrack& track, float time, KeyArc& arc) {
    const std::vector<RotationKey>& keys = track.rotations;
    if (keys.empty()) return std::nullopt;
    const KeySpan<RotationKey> s = FindSpan(keys, time);
    if (!s.after) return s.before->value;
    const int index = static_cast<int>(s.after - keys.data());
    if (arc.after != index)
        arc = {.after = index, .arc = SlerpArc(s.before->value, s.after->value)};
    return Slerp(arc.arc, s.f);
}

Pose SampleState(const AnimState& state, float seconds) {
    const float t = StateTime(state, seconds);
    Pose pose;
    pose.reserve(state.tracks.size());
    for (const BoneTrack& track : state.tracks)
        pose.push_back(BonePose{.bone = track.bone,
                                .position = SamplePosition(track, t),
                                .rotation = SampleRotation(track, t)});
    if (state.sample) state.sample(t, pose);
    return pose;
}
