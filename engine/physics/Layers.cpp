#include "engine/physics/Layers.h"

#include "engine/core/Log.h"

#include <array>
#include <cstdint>
#include <string>

namespace {
constexpr int WEAPON = 1;
constexpr int CRASHED = 2;

struct LayerTable {
    std::array<std::string_view, Layers::Count> names{};
    std::array<uint32_t, Layers::Count> rows{}; // bit b of row a: layers a and b touch
};

// The project's collision matrix, set here once. Every pair touches except one:
// "Crashed" (the pieces of a broken obstruction) does not touch "Weapon" (the thrown weapon's
// colliders), so debris lands on the ground, tumbles against other pieces and scenery, and
// never holds back or deflects the weapon that broke it. The weapon's own parts go on "Weapon";
// they still hit the ground and enter intact obstructions, which stay on "Default".
LayerTable MakeTable() {
    LayerTable t;
    t.names[Layers::Default] = "Default";
    t.names[WEAPON] = "Weapon";
    t.names[CRASHED] = "Crashed";
    t.rows.fill(~0u);
    t.rows[WEAPON] &= ~(1u << CRASHED);
    t.rows[CRASHED] &= ~(1u << WEAPON);
    return t;
}

const LayerTable& Table() {
    static const LayerTable table = MakeTable();
    return table;
}
} // namespace

namespace Layers {
int NameToLayer(std::string_view name) {
    const LayerTable& t = Table();
    for (int i = 0; i < Count; ++i)
        if (!t.names[i].empty() && t.names[i] == name) return i;
    Log::Error("NameToLayer: no physics layer named \"" + std::string(name) + "\"");
    return -1;
}

std::string_view LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return Table().names[layer];
}

bool Collide(int a, int b) {
    if (a < 0 || a >= Count || b < 0 || b >= Count) return false;
    return (Table().rows[a] >> b) & 1u;
}
} // namespace Layers
