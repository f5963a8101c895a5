// Drives the rendering camera between three framings authored as hidden template cameras: a cut
// to the title view, or a real-time chase of the thrower or of the thrown weapon that eases the
// camera toward the target plus the template's offset, its orientation and field of view.
#pragma once

#include "engine/core/Camera.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "game/foundation/SingletonBehaviour.h"

class TargetFollowCamera : public SingletonBehaviour<TargetFollowCamera> {
public:
    // Share of the remaining gap closed per real second (times the frame's real duration).
    inline static constexpr float EASE_RATE = 3;

    // Set by the scene.
    Ref<Camera> _mainCamera;
    Ref<Camera> _titleCamera;  // its world pose and field of view are the title framing
    Ref<Camera> _humanCamera;  // local position: offset from the thrower; world rotation, fov
    Ref<Camera> _weaponCamera; // the same for the thrown weapon

    // Cuts to the title framing at once and stops chasing.
    void FollowTitleImmidiate();
    // Chase `target`; nothing moves until the next frame.
    void FollowHuman(SceneObject& target);
    void FollowWeapon(SceneObject& target);

    bool IsFollowing() const { return _isFollowing; }
    Camera* TargetCamera() const { return _targetCamera.Get(); }
    SceneObject* Target() const { return _target.Get(); }

protected:
    void Start() override;
    void Update() override;

private:
    bool _isFollowing = false;
    Ref<Camera> _targetCamera;
    Ref<SceneObject> _target;
};
