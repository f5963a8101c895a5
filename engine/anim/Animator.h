// The animation controller component: named states, one current state on layer 0, play from the
// start or cross-fade over a fraction of the target state's length. The animation system
// advances every active animator after the per-frame steps and writes the blended local pose to
// its bones; a state entered in a frame (or between frames) starts advancing in the next one.
#pragma once

#include "engine/anim/AnimState.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name{};
    // 0 at the state's start, 1 at its end, and on past 1: loops count up, a finished
    // non-looping state keeps growing while it holds its last pose.
    float normalizedTime = 0;
    float length = 0; // seconds
    bool loop = false;
    bool IsName(std::string_view stateName) const { return name == stateName; }
};

struct AnimatorDef {
    std::vector<AnimState> states{};
    // Entered on creation; empty: the first state; a name not among the states: none.
    std::string defaultState{};
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
};

class Animator final : public Component {
public:
    explicit Animator(AnimatorDef def = {});
    ~Animator() override;

    // Enters `name` at its start, ending any cross-fade. An unknown name logs an error and
    // changes nothing. Layer 0 is the only layer.
    void Play(std::string_view name, int layer = 0);
    // Blends from the current pose into `name` (started from its beginning) over
    // normalizedDuration x the target's length. While blending the current state is still the
    // old one and the target is the next state, as IsInTransition tells.
    void CrossFade(std::string_view name, float normalizedDuration, int layer = 0);

    // The current state of layer 0; an empty name when no state was ever entered.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // The target of a running cross-fade; an empty name when there is none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }

    // Advances by `deltaSeconds` (already in this animator's clock) and poses the bones. The
    // animation system calls it once per frame.
    void Advance(float deltaSeconds);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Playing {
        int state = -1;            // index into _states; -1: none
        float time = 0;            // seconds
        uint64_t enteredFrame = 0; // holds its start through the frame it was entered in
    };
    struct Bone {
        std::string name;
        Ref<SceneObject> object;
        Vec3 restPosition;
        Quat restRotation;
        // Once any state has keyed a part, the animator keeps writing it (the rest value where
        // the playing states do not key it), so nothing is left half way after a fade.
        bool drivesPosition = false;
        bool drivesRotation = false;
        uint32_t writtenPass = 0;
    };

    // One source's values for a bone (by index in _bones); its first entry for the bone wins.
    struct Sampled {
        bool seen = false;
        std::optional<Vec3> position;
        std::optional<Quat> rotation;
    };

    int FindState(std::string_view name) const;
    // As FindState; a missing name logs an error.
    int StateOrError(std::string_view name) const;
    AnimatorStateInfo Info(const Playing& p) const;
    Bone* FindBone(const std::string& name);
    // FindBone as an index into _bones; -1 when there is no such bone.
    int BoneIndex(const std::string& name);
    // A bone the source names: marks what it drives and keeps its first values.
    void Take(int bone, const std::optional<Vec3>& position, const std::optional<Quat>& rotation,
              std::vector<Sampled>& out);
    void Collect(const Pose& pose, std::vector<Sampled>& out);
    void CollectState(const Playing& playing, std::vector<Sampled>& out);
    void ApplyPose();
    // ApplyPose for one state alone, without a fade: the same writes.
    void ApplyState(const Playing& playing);

    std::vector<AnimState> _states;
    std::string _defaultState;
    Playing _current;
    Playing _next;
    float _fadeDuration = 0; // seconds
    float _fadeTime = 0;
    Pose _fadeFrom; // the blended pose when a cross-fade was interrupted by another
    bool _fadeFromSnapshot = false;
    std::vector<Bone> _bones;
    // Per frame, without names: each state's tracks resolved to bones once (-1: not yet) with
    // the arc between the keys last sampled, and
    // the two blended sources by bone, kept between frames for their storage.
    struct TrackSlot {
        int bone = -1;
        KeyArc arc{};
    };
    std::vector<std::vector<TrackSlot>> _trackBones;
    std::vector<Sampled> _fromSampled, _toSampled;
    uint32_t _pass = 0; // ApplyState's count, to tell the bones it wrote this time
    AnimatorUpdateMode _updateMode;
    bool _registered = false;
};

// Advances every live animator once per frame, after the per-frame steps, on its own clock.
// Added to the engine by the first animator that wakes.
class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(const Engine& engine) : _engine(&engine) {}
    static AnimationSystem& Install(Engine& engine);
    void Register(Animator& animator);
    void Unregister(Animator& animator);
    void AfterFrameSteps() override;
    SystemSlot Slot() const override { return SystemSlot::Animation; }

private:
    const Engine* _engine;
    std::vector<Ref<Animator>> _animators;
};
