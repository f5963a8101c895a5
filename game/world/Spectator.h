// A character of the crowd: plays one named animation from its first frame on.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

class Spectator : public Component {
public:
    // Set by the scene.
    std::string _animationName;

protected:
    void Start() override;

private:
    Ref<Animator> _animator;
};
