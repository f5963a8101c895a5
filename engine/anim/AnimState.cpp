#include "engine/anim/AnimState.h"

#include <algorithm>
#include <cmath>

namespace {
template <class Key, class Mix>
auto SampleKeys(const std::vector<Key>& keys, float t, Mix mix) -> decltype(keys.front().value) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float time, const Key& k) { return time < k.time; });
    auto before = after - 1;
    float span = after->time - before->time;
    float f = span > 0 ? (t - before->time) / span : 1.0f;
    return mix(before->value, after->value, f);
}
} // namespace

Pose SampleState(const AnimState& state, float seconds) {
    float t = seconds;
    if (state.length > 0) {
        if (state.loop) {
            t = std::fmod(seconds, state.length);
            if (t < 0) t += state.length;
        } else {
            t = Clamp(seconds, 0.0f, state.length);
        }
    }
    Pose pose;
    pose.reserve(state.tracks.size());
    for (const BoneTrack& track : state.tracks) {
        BonePose bp{.bone = track.bone};
        if (!track.positions.empty())
            bp.position = SampleKeys(track.positions, t,
                                     [](Vec3 a, Vec3 b, float f) { return Lerp(a, b, f); });
        if (!track.rotations.empty())
            bp.rotation = SampleKeys(track.rotations, t,
                                     [](Quat a, Quat b, float f) { return Slerp(a, b, f); });
        pose.push_back(std::move(bp));
    }
    if (state.sample) state.sample(t, pose);
    return pose;
}
