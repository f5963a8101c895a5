#include "engine/core/Handle.h"

#include "engine/core/Assert.h"

#include <vector>

namespace {
// A slot's generation moves on when it is released, so old handles stop matching at once.
struct Table {
    std::vector<uint32_t> generations{0}; // slot 0 stays unused so {0, 0} is null everywhere
    std::vector<uint32_t> free;
};
Table& Slots() {
    static Table table;
    return table;
}
} // namespace

namespace Handles {
HandleId Acquire() {
    Table& t = Slots();
    if (t.free.empty()) {
        t.generations.push_back(1);
        return {static_cast<uint32_t>(t.generations.size() - 1), 1};
    }
    uint32_t index = t.free.back();
    t.free.pop_back();
    return {index, t.generations[index]};
}

void Release(HandleId id) {
    Table& t = Slots();
    SF_ASSERT(IsLive(id), "releasing a handle twice");
    uint32_t& gen = t.generations[id.index];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    t.free.push_back(id.index);
}

bool IsLive(HandleId id) {
    const Table& t = Slots();
    return id.index != 0 && id.index < t.generations.size() &&
           t.generations[id.index] == id.generation;
}
} // namespace Handles
