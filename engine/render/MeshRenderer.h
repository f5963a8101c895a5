// The look of a scene object: a procedural low-poly shape with a colour, drawn lit and
// flat-shaded at the object's world pose. An object may carry several, one per part of its
// model. Nothing here touches a graphics API; the window's renderer walks these.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"

enum class MeshShape { Box, Cylinder, Capsule, Sphere, Cone };

// The size is the shape's bounding box in the object's axes, before `rotation`: a box's sides;
// a cylinder's, cone's or capsule's diameter across x and z and its height along y (caps
// included); a sphere's three diameters.
struct MeshRendererDef {
    MeshShape shape = MeshShape::Box;
    Vec3 size = Vec3::One();
    Vec3 center{};   // offset in the object's axes, scaled with the object
    Vec3 rotation{}; // Euler degrees, turning the shape about its centre
    RenderColor color{};
    // Above 0: a soft dark disc of this radius on the ground under the shape's centre.
    float shadowRadius = 0;
};

class MeshRenderer : public Component {
public:
    explicit MeshRenderer(MeshRendererDef def = {});

    const MeshRendererDef& Def() const { return _def; }
    RenderColor Color() const { return _def.color; }
    void SetColor(RenderColor color) { _def.color = color; }
    bool Visible() const { return _visible; }
    // Hidden meshes stay on their object but are not drawn.
    void SetVisible(bool visible) { _visible = visible; }

    // Row-major 3 x 4 matrix from the unit shape (fitting -0.5..0.5 on each axis) to world
    // space, from the object's current world pose.
    void WorldMatrix(float out[12]) const;
    // The world point under which the blob shadow sits.
    Vec3 WorldCenter() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    MeshRendererDef _def;
    bool _visible = true;
};
