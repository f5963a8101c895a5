// What an animation state is made of: a length, a loop flag and the local pose it gives to named
// bones (descendant objects) over time, as keyframes and/or a function of time.
#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PositionKey {
    float time = 0; // seconds into the state
    Vec3 value{};
};

struct RotationKey {
    float time = 0;
    Quat value{};
};

// One bone's keys; keys are sorted by time, values between keys are interpolated and held
// before the first and after the last.
struct BoneTrack {
    std::string bone{}; // name of the animator's object or of one of its descendants
    std::vector<PositionKey> positions{};
    std::vector<RotationKey> rotations{};
};

// A bone's local pose; a part left unset keeps the bone's rest value.
struct BonePose {
    std::string bone{};
    std::optional<Vec3> position{};
    std::optional<Quat> rotation{};
};

using Pose = std::vector<BonePose>;

struct AnimState {
    std::string name{};
    float length = 1; // seconds
    bool loop = false;
    std::vector<BoneTrack> tracks{};
    // Optional: adds to the pose at `seconds` into the state (after the tracks, so it wins).
    std::function<void(float seconds, Pose& pose)> sample{};
};

// The pose of `state` at `seconds` into it: looping states wrap, others hold their last pose.
Pose SampleState(const AnimState& state, float seconds);

// The same in parts, for a caller that keeps its own bones: the state's time at `seconds`
// into it, and one track's keyed values at that time (unset where it keys none).
float StateTime(const AnimState& state, float seconds);
std::optional<Vec3> SamplePosition(const BoneTrack& track, float time);
std::optional<Quat> SampleRotation(const BoneTrack& track, float time);
// The arc between two neighbouring keys of a track, kept by a caller that samples the same
// track frame after frame; `after` is the later key's index (-1: none yet).
struct KeyArc {
    int after = -1;
    SlerpArc arc{};
};
// SampleRotation, the same values, with the arc of the keys around `time` kept in `arc`.
std::optional<Quat> SampleRotation(const BoneTrack& track, float time, KeyArc& arc);
