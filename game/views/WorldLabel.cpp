/*
 * Projects a followed object's position through the main camera and writes it into the label's own
 * rect. Follow stores the target and runs Update at once, so the label is placed or hidden before
 * it returns. Update ends either in Hide or in showing, which keeps _shown and the group's alpha
 * in step; hiding leaves the object active, so a later Update can bring the label back.
 */
#include "game/views/WorldLabel.h"

#include "engine/core/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIRect.h"

#include <algorithm>

void WorldLabel::Follow(SceneObject& target, Vec3 offset, std::string text) {
    _target = target;
    _offset = offset;
    if (_text) _text->SetText(std::move(text));
    Update();
}

void WorldLabel::Hide() {
    _shown = false;
    if (_group) _group->SetAlpha(0);
}

void WorldLabel::Update() {
    SceneObject* target = _target.Get();
    const Camera* camera = Camera::Main(GetScene());
    UIRect* rect = GetComponent<UIRect>();
    if (!target || target->IsDestroyed() || !target->ActiveInHierarchy() || !camera || !rect ||
        !_canvas)
        return Hide();
    const Vec3 at = target->GetTransform().Position() + _offset;
    const Vec3 screen = camera->WorldToScreenPoint(at);
    // At or nearer than the near plane the projection gives no usable place on screen.
    if (screen.z <= camera->NearClipPlane()) return Hide();

    const float unitsToPixels = _canvas->ScaleFactor();
    if (unitsToPixels <= 0) return Hide();
    const Rect area = _canvas->ScreenRect();
    UIRectDef def = rect->Def();
    // With both anchors on the parent's lower left corner, the anchored position is plainly the
    // distance from there in canvas units.
    def.anchorMin = def.anchorMax = {0, 0};
    def.pivot = {0.5f, 0.5f};
    def.anchoredPosition = {(screen.x - area.x) / unitsToPixels,
                            (screen.y - area.y) / unitsToPixels};
    rect->Set(def);

    if (_worldWidth > 0 && def.sizeDelta.x > 0) {
        // Measured along the camera's right, so the width does not narrow when the target is seen
        // at an angle.
        const Vec3 half = camera->GetTransform().Rotation() * Vec3::Right() * (_worldWidth * 0.5f);
        const Vec3 a = camera->WorldToScreenPoint(at - half);
        const Vec3 b = camera->WorldToScreenPoint(at + half);
        const float pixels = Vec3{b.x - a.x, b.y - a.y, 0}.Length();
        // A span of 300 pixels for a label 200 units wide at 2 pixels per unit gives 300 / 400 =
        // 0.75.
        const float s =
            std::clamp(pixels / (def.sizeDelta.x * unitsToPixels), _minScale, _maxScale);
        GetTransform().SetLocalScale({s, s, 1});
    }
    _shown = true;
    if (_group) _group->SetAlpha(1);
}
