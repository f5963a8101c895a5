#include "engine/anim/Animator.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace {
SceneObject* FindByName(SceneObject& root, const std::string& name) {
    if (root.Name() == name) return &root;
    for (Transform* child : root.GetTransform().Children())
        if (SceneObject* found = FindByName(child->GetObject(), name)) return found;
    return nullptr;
}
} // namespace

Animator::Animator(AnimatorDef def)
    : _states(std::move(def.states)), _defaultState(std::move(def.defaultState)),
      _updateMode(def.updateMode) {}

Animator::~Animator() {
    if (_registered)
        if (auto* system = GetEngine().GetSystem<AnimationSystem>()) system->Unregister(*this);
}

int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::Awake() {
    AnimationSystem::Install(GetEngine()).Register(*this);
    _registered = true;
    if (_current.state < 0 && !_states.empty()) {
        int initial = _defaultState.empty() ? 0 : FindState(_defaultState);
        if (initial >= 0)
            _current = {.state = initial, .time = 0, .enteredFrame = GetTime().FrameCount()};
    }
}

void Animator::OnDestroy() {
    if (_registered)
        if (auto* system = GetEngine().GetSystem<AnimationSystem>()) system->Unregister(*this);
    _registered = false;
}

int Animator::StateOrError(std::string_view name) const {
    int state = FindState(name);
    if (state < 0)
        Log::Error("Animator on " + GetObject().Name() + ": no state named \"" + std::string(name) +
                   "\"");
    return state;
}

void Animator::Play(std::string_view name, int layer) {
    (void)layer;
    int state = StateOrError(name);
    if (state < 0) return;
    _current = {.state = state, .time = 0, .enteredFrame = GetTime().FrameCount()};
    _next = {};
    _fadeFromSnapshot = false;
}

void Animator::CrossFade(std::string_view name, float normalizedDuration, int layer) {
    (void)layer;
    int state = StateOrError(name);
    if (state < 0) return;
    float duration =
        std::max(0.0f, normalizedDuration) * _states[static_cast<size_t>(state)].length;
    if (_current.state < 0 || duration <= 0) {
        Play(name);
        return;
    }
    if (_next.state >= 0) {
        // Interrupted: blend on from wherever the pose is now.
        _fadeFrom.clear();
        for (Bone& b : _bones)
            if (SceneObject* o = b.object.Get())
                _fadeFrom.push_back({.bone = b.name,
                                     .position = o->GetTransform().LocalPosition(),
                                     .rotation = o->GetTransform().LocalRotation()});
        _fadeFromSnapshot = true;
        _current = _next;
    }
    _next = {.state = state, .time = 0, .enteredFrame = GetTime().FrameCount()};
    _fadeDuration = duration;
    _fadeTime = 0;
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    if (p.state < 0) return {};
    const AnimState& s = _states[static_cast<size_t>(p.state)];
    float normalized = s.length > 0 ? p.time / s.length : 1.0f;
    return {.name = s.name, .normalizedTime = normalized, .length = s.length, .loop = s.loop};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const { return Info(_current); }
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int) const { return Info(_next); }
bool Animator::IsInTransition(int) const { return _next.state >= 0; }

void Animator::Advance(float deltaSeconds) {
    float dt = std::max(0.0f, deltaSeconds);
    const uint64_t frame = GetTime().FrameCount();
    if (_current.state >= 0 && _current.enteredFrame != frame) _current.time += dt;
    if (_next.state >= 0 && _next.enteredFrame != frame) {
        _next.time += dt;
        _fadeTime += dt;
        // A little slack, so a fade of whole frames ends on its last frame despite rounding.
        if (_fadeTime >= _fadeDuration - 1e-5f) {
            _current = _next;
            _next = {};
            _fadeFromSnapshot = false;
        }
    }
    ApplyPose();
}

Animator::Bone* Animator::FindBone(const std::string& name) {
    for (Bone& b : _bones)
        if (b.name == name) {
            if (!b.object) {
                // The bone was destroyed; a new object of the same name may stand in for it.
                if (SceneObject* o = FindByName(GetObject(), name)) {
                    b.object = o;
                    b.restPosition = o->GetTransform().LocalPosition();
                    b.restRotation = o->GetTransform().LocalRotation();
                }
            }
            return b.object ? &b : nullptr;
        }
    SceneObject* o = FindByName(GetObject(), name);
    if (!o) return nullptr;
    _bones.push_back({.name = name,
                      .object = o,
                      .restPosition = o->GetTransform().LocalPosition(),
                      .restRotation = o->GetTransform().LocalRotation()});
    return &_bones.back();
}

int Animator::BoneIndex(const std::string& name) {
    const Bone* bone = FindBone(name);
    return bone ? static_cast<int>(bone - _bones.data()) : -1;
}

void Animator::Take(int bone, const std::optional<Vec3>& position,
                    const std::optional<Quat>& rotation, std::vector<Sampled>& out) {
    Bone& b = _bones[static_cast<size_t>(bone)];
    b.drivesPosition |= position.has_value();
    b.drivesRotation |= rotation.has_value();
    if (out.size() < _bones.size()) out.resize(_bones.size());
    Sampled& s = out[static_cast<size_t>(bone)];
    if (s.seen) return;
    s = {.seen = true, .position = position, .rotation = rotation};
}

void Animator::Collect(const Pose& pose, std::vector<Sampled>& out) {
    for (const BonePose& bp : pose)
        if (const int bone = BoneIndex(bp.bone); bone >= 0)
            Take(bone, bp.position, bp.rotation, out);
}

void Animator::CollectState(const Playing& playing, std::vector<Sampled>& out) {
    const size_t index = static_cast<size_t>(playing.state);
    const AnimState& state = _states[index];
    // A state with its own function may add to the pose by name: the whole pose, as sampled.
    if (state.sample) {
        Collect(SampleState(state, playing.time), out);
        return;
    }
    if (_trackBones.size() < _states.size()) _trackBones.resize(_states.size());
    std::vector<TrackSlot>& slots = _trackBones[index];
    if (slots.size() != state.tracks.size()) slots.assign(state.tracks.size(), {});
    const float t = StateTime(state, playing.time);
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        const BoneTrack& track = state.tracks[i];
        TrackSlot& slot = slots[i];
        int& bone = slot.bone;
        // A destroyed bone may have a stand-in by now, as FindBone looks for one.
        if (bone < 0 || !_bones[static_cast<size_t>(bone)].object) bone = BoneIndex(track.bone);
        if (bone >= 0)
            Take(bone, SamplePosition(track, t), SampleRotation(track, t, slot.arc), out);
    }
}

void Animator::ApplyState(const Playing& playing) {
    const size_t index = static_cast<size_t>(playing.state);
    const AnimState& state = _states[index];
    if (_trackBones.size() < _states.size()) _trackBones.resize(_states.size());
    std::vector<TrackSlot>& slots = _trackBones[index];
    // Sizes and data read once: the writes below go through pointers the compiler cannot
    // tell from these vectors, and this runs for every animator, every frame.
    const size_t count = state.tracks.size();
    if (slots.size() != count) slots.assign(count, {});
    const BoneTrack* tracks = state.tracks.data();
    TrackSlot* slot = slots.data();
    // Every bone the state names is resolved, and what it drives marked, before any write.
    for (size_t i = 0; i < count; ++i) {
        const BoneTrack& track = tracks[i];
        int& bone = slot[i].bone;
        if (bone < 0 || !_bones[static_cast<size_t>(bone)].object) bone = BoneIndex(track.bone);
        if (bone < 0) continue;
        Bone& b = _bones[static_cast<size_t>(bone)];
        b.drivesPosition |= !track.positions.empty();
        b.drivesRotation |= !track.rotations.empty();
    }
    const uint32_t pass = ++_pass;
    const float t = StateTime(state, playing.time);
    // The blend's own expressions at weight 0 towards the rest pose, so the bits are the
    // blended path's.
    auto write = [](Bone& b, Transform& tr, const std::optional<Vec3>& position,
                    const std::optional<Quat>& rotation) {
        if (b.drivesPosition)
            tr.SetLocalPosition(Lerp(position ? *position : b.restPosition, b.restPosition, 0));
        if (b.drivesRotation)
            tr.SetLocalRotation(Slerp(rotation ? *rotation : b.restRotation, b.restRotation, 0));
    };
    Bone* bones = _bones.data(); // no more bones are added from here on
    for (size_t i = 0; i < count; ++i) {
        const int bone = slot[i].bone;
        if (bone < 0) continue;
        Bone& b = bones[bone];
        // A bone named twice takes its first track.
        if (b.writtenPass == pass) continue;
        b.writtenPass = pass;
        SceneObject* object = b.object.Get();
        if (!object) continue;
        const BoneTrack& track = tracks[i];
        write(b, object->GetTransform(), SamplePosition(track, t),
              SampleRotation(track, t, slot[i].arc));
    }
    // Bones driven by other states and not named by this one go back to rest.
    for (Bone& b : _bones) {
        if (b.writtenPass == pass || !(b.drivesPosition || b.drivesRotation)) continue;
        if (SceneObject* object = b.object.Get())
            write(b, object->GetTransform(), std::nullopt, std::nullopt);
    }
}

void Animator::ApplyPose() {
    if (_current.state < 0) return;
    // One keyed state and no fade, as most animators are most of the time: its tracks go to
    // their bones directly, without gathering both sources by bone.
    if (!_fadeFromSnapshot && _next.state < 0 &&
        !_states[static_cast<size_t>(_current.state)].sample) {
        ApplyState(_current);
        return;
    }
    for (Sampled& s : _fromSampled) s.seen = false;
    for (Sampled& s : _toSampled) s.seen = false;
    // Every bone either source names is resolved first, so its rest pose is known before any
    // write.
    if (_fadeFromSnapshot)
        Collect(_fadeFrom, _fromSampled);
    else
        CollectState(_current, _fromSampled);
    float weight = 0;
    if (_next.state >= 0) {
        CollectState(_next, _toSampled);
        weight = _fadeDuration > 0 ? Clamp01(_fadeTime / _fadeDuration) : 1.0f;
    }

    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = _bones[i];
        SceneObject* object = bone.object.Get();
        if (!object) continue;
        const Sampled* a =
            i < _fromSampled.size() && _fromSampled[i].seen ? &_fromSampled[i] : nullptr;
        const Sampled* b = i < _toSampled.size() && _toSampled[i].seen ? &_toSampled[i] : nullptr;
        Transform& t = object->GetTransform();
        if (bone.drivesPosition) {
            Vec3 pa = a && a->position ? *a->position : bone.restPosition;
            Vec3 pb = b && b->position ? *b->position : bone.restPosition;
            t.SetLocalPosition(Lerp(pa, pb, weight));
        }
        if (bone.drivesRotation) {
            Quat ra = a && a->rotation ? *a->rotation : bone.restRotation;
            Quat rb = b && b->rotation ? *b->rotation : bone.restRotation;
            t.SetLocalRotation(Slerp(ra, rb, weight));
        }
    }
}

AnimationSystem& AnimationSystem::Install(Engine& engine) {
    if (auto* existing = engine.GetSystem<AnimationSystem>()) return *existing;
    return engine.AddSystem<AnimationSystem>(engine);
}

void AnimationSystem::Register(Animator& animator) {
    _animators.push_back(Ref<Animator>(animator));
}

void AnimationSystem::Unregister(Animator& animator) {
    std::erase_if(_animators, [&](const Ref<Animator>& r) { return r.Get() == &animator; });
}

void AnimationSystem::AfterFrameSteps() {
    std::erase_if(_animators, [](const Ref<Animator>& r) { return r.Get() == nullptr; });
    float scaled = _engine->GetTime().DeltaTime();
    float real = _engine->GetTime().UnscaledDeltaTime();
    // By index: a pose write never adds animators, but a copy made by a callback might.
    for (size_t i = 0; i < _animators.size(); ++i) {
        Animator* a = _animators[i].Get();
        if (!a || a->IsDestroyed() || !a->GetObject().ActiveInHierarchy()) continue;
        a->Advance(a->UpdateMode() == AnimatorUpdateMode::UnscaledTime ? real : scaled);
    }
}
