// A nudge of the drawn view only: put on a camera's object, it moves the eye the window draws
// from by `offset` along the camera's own axes (right, up, forward), while the camera's pose,
// and all that reads it, stays as it is. Screen shake is made of it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ViewOffset : public Component {
public:
    // World units along the camera's right, up and forward axes.
    Vec3 Offset() const { return _offset; }
    void SetOffset(Vec3 offset) { _offset = offset; }

private:
    Vec3 _offset{};
};
