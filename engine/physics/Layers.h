// Named physics layers and the project's collision matrix. A scene object's layer is an index
// (SceneObject::Layer); each collider takes the layer of its own object.
#pragma once

#include <string_view>

namespace Layers {
inline constexpr int Count = 32;
inline constexpr int Default = 0;

// Index of the layer called `name`; -1 (and an error in the log) for a name the project lacks.
int NameToLayer(std::string_view name);
// The layer's name; empty for an unnamed or out-of-range index.
std::string_view LayerToName(int layer);
// Whether colliders on these two layers touch; symmetric, false for out-of-range indices.
bool Collide(int a, int b);
} // namespace Layers
