// What a hit reports about the prop it hit: which prop a collider belongs to and how big it is.
// The crash's loudness and the view's shake both scale with it.
#pragma once

class Collider;
class SceneObject;

// The prop a collider belongs to: the nearest object up the tree with an obstruction on it.
const SceneObject* PropOf(const Collider& c);
// The cube root of the prop's volume, from its colliders' bounds (a crate 4, a brick wall about
// 2.8); 1 without any.
float PropSize(const SceneObject& prop);
