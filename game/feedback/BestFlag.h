// The flag on the course where the best throw came down, with its distance over it. Placed at
// the stage's first frame from the best so far, along the course from the start marker; a play
// with no best before it has no flag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

#include <string>

class BestDistance;
class WorldLabel;

class BestFlag : public Component {
public:
    static constexpr float SIDE = -6;     // world units left of the centre line
    static constexpr float LABEL_AT = 10; // the label's height over the flag's foot

    // Set by the scene.
    Ref<BestDistance> _best;
    Ref<WorldLabel> _label;        // on the canvas, shared by every stage's flag
    Ref<SceneObject> _startMarker; // the stage's own; the flag stands this far out from it

    // "BEST 12.34 m".
    static std::string Caption(double best);

protected:
    void Start() override;
};
