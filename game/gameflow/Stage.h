// The course of one play: its ground, obstructions and spectators live under this root, and the
// goal marker decides whether the play counts as a cleared stage.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

class Stage : public Component {
public:
    // Set by the scene.
    Ref<SceneObject> _goal;

    // World position of the goal marker as it stood on the stage's first frame.
    Vec3 GoalPosition() const { return _goalPosition; }

protected:
    void Start() override;

private:
    Vec3 _goalPosition;
};
