/*
 * Builds a template whose component holds a handle to that same template, from which Generate
 * makes visible copies. A copy gathers its animators in Start; Update then polls them each frame
 * and, once none is still playing, schedules DelayDestroy by its registered name.
 */
#include "game/world/OneshotAnimatedObject.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"

#include <utility>

OneshotAnimatedObject::OneshotAnimatedObject() {
    // Invoke finds the method by this string, so it must match the one passed in Update.
    RegisterMethod("DelayDestroy", [this] { DelayDestroy(); });
}

Template OneshotAnimatedObject::MakeTemplate(Scene& scene, std::string name, Recipe recipe,
                                             Transform* parent) {
    Template made = scene.MakeTemplate(std::move(name), std::move(recipe), parent, false);
    auto* self = made.object->GetComponent<OneshotAnimatedObject>();
    SF_ASSERT(self, "a one-shot template's recipe must add OneshotAnimatedObject");
    self->_template = made;
    return made;
}

OneshotAnimatedObject* OneshotAnimatedObject::Generate() {
    SF_ASSERT(_template, "Generate needs a template made by OneshotAnimatedObject::MakeTemplate");
    SceneObject& copy = GetObject().GetScene().Instantiate(_template, GetTransform().Parent());
    auto* spawned = copy.GetComponent<OneshotAnimatedObject>();
    // The copy gets the handle too, so Generate can also be called on a copy.
    spawned->_template = _template;
    copy.SetActive(true);
    return spawned;
}

void OneshotAnimatedObject::DelayDestroy() { GetObject().GetScene().Destroy(GetObject()); }

void OneshotAnimatedObject::Start() {
    _animators.clear();
    for (Animator* a : GetObject().GetComponentsInChildren<Animator>()) {
        a->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
        _animators.emplace_back(a);
    }
}

void OneshotAnimatedObject::Update() {
    // One animator still in its first pass (0.99, say) ends the check for this frame; destroyed
    // ones are skipped, and an empty list holds nothing up.
    for (const Ref<Animator>& ref : _animators) {
        const Animator* a = ref.Get();
        if (!a) continue;
        AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
        // A controller that never entered a state has nothing to play; it does not hold the
        // overlay on screen for ever.
        if (!state.name.empty() && state.normalizedTime < 1) return;
    }
    Invoke("DelayDestroy", DESTROY_DELAY);
}
