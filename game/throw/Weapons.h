// The scene-wide holder of the weapon templates; the thrower takes the one in use from here.
#pragma once

#include "engine/core/Scene.h"
#include "game/foundation/SingletonBehaviour.h"

#include <vector>

class Weapons : public SingletonBehaviour<Weapons> {
public:
    // Set by the scene: templates whose object carries a ThrowedObject. A copy comes out as
    // active as its template, so keep each template active under an inactive holder.
    std::vector<Template> _weaponPrefs;
    int _weaponIndex = 0;

    // The template in use; an index outside the list throws std::out_of_range.
    const Template& Weapon() const;
};
