// A short animated overlay (the perfect-release text): a hidden template whose copies play
// their animations once in real time, slow motion or not, and remove themselves 0.3 s of game
// time after the last one has finished.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"

#include <string>
#include <vector>

class OneshotAnimatedObject : public Component {
public:
    inline static constexpr float DESTROY_DELAY = 0.3f; // seconds of game time

    OneshotAnimatedObject();

    // Builds the hidden template; `recipe` must add this component. Its copies come from
    // Generate, so the template remembers how it was built.
    static Template MakeTemplate(Scene& scene, std::string name, Recipe recipe,
                                 Transform* parent = nullptr);

    // A shown copy under the same parent as this object; the template itself stays hidden.
    OneshotAnimatedObject* Generate();
    // Destroys this object with its descendants; reached by Invoke("DelayDestroy", delay).
    void DelayDestroy();

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<Ref<Animator>> _animators;
    Template _template;
};
