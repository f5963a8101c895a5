/*
 * Finds the animator on its own object and starts the scene's chosen animation.
 */
#include "game/world/Spectator.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"

void Spectator::Start() {
    _animator = GetComponent<Animator>();
    SF_ASSERT(_animator, "a spectator needs an animator on its own object");
    _animator->Play(_animationName, 0);
}
