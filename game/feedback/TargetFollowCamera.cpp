/*
 * The Follow calls choose a template camera and, for a chase, a target; Update then closes part of
 * the gap to that framing each frame. The title cut copies the pose and field of view at once and
 * clears the following flag, so Update leaves the camera alone until the next chase. The templates
 * serve only as data, and Start hides their objects.
 */
#include "game/feedback/TargetFollowCamera.h"

#include "engine/core/Time.h"

namespace {
void Hide(const Ref<Camera>& camera) {
    if (camera) camera->GetObject().SetActive(false);
}
} // namespace

void TargetFollowCamera::Start() {
    Hide(_titleCamera);
    Hide(_humanCamera);
    Hide(_weaponCamera);
}

void TargetFollowCamera::FollowTitleImmidiate() {
    _isFollowing = false;
    _targetCamera = _titleCamera;
    // The chase has already stopped by here, even if a camera is missing and no cut can be made.
    if (!_mainCamera || !_titleCamera) return;
    Transform& main = _mainCamera->GetTransform();
    const Transform& title = _titleCamera->GetTransform();
    main.SetPosition(title.Position());
    main.SetRotation(title.Rotation());
    _mainCamera->SetFieldOfView(_titleCamera->FieldOfView());
}

void TargetFollowCamera::FollowHuman(SceneObject& target) {
    _isFollowing = true;
    _targetCamera = _humanCamera;
    _target = target;
}

void TargetFollowCamera::FollowWeapon(SceneObject& target) {
    _isFollowing = true;
    _targetCamera = _weaponCamera;
    _target = target;
}

void TargetFollowCamera::Update() {
    SceneObject* target = _target.Get();
    Camera* framing = _targetCamera.Get();
    Camera* main = _mainCamera.Get();
    if (!_isFollowing || !target || target->IsDestroyed() || !framing || !main) return;

    // Real time, so the slow motion after the release does not slow the camera.
    const float k = Clamp01(GetTime().UnscaledDeltaTime() * EASE_RATE);
    Transform& cam = main->GetTransform();
    const Transform& tpl = framing->GetTransform();

    // The offset is added along the world's axes, so a spinning target does not swing the camera
    // round it.
    const Vec3 goal = target->GetTransform().Position() + tpl.LocalPosition();
    // At 60 frames a second k is 0.05, so a gap of 10 units shrinks by 0.5; a frame of a third of
    // a second or longer lands on the goal without overshooting.
    cam.SetPosition(Lerp(cam.Position(), goal, k));

    // Angle by angle, each the shorter way round.
    const Vec3 from = cam.EulerAngles();
    const Vec3 to = tpl.EulerAngles();
    cam.SetEulerAngles({from.x + DeltaAngle(from.x, to.x) * k,
                        from.y + DeltaAngle(from.y, to.y) * k,
                        from.z + DeltaAngle(from.z, to.z) * k});

    const float fov = main->FieldOfView();
    main->SetFieldOfView(fov + (framing->FieldOfView() - fov) * k);
}
