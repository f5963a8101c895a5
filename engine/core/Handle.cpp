#include "engine/core/Handle.h"

// A slot's generation moves on when it is released, so old handles stop matching at once.
HandleId HandleTable::Acquire() {
    if (_free.empty()) {
        _generations.push_back(1);
        return {static_cast<uint32_t>(_generations.size() - 1), 1};
    }
    uint32_t index = _free.back();
    _free.pop_back();
    return {index, _generations[index]};
}

void HandleTable::Release(HandleId id) {
    SF_ASSERT(IsLive(id), "releasing a handle twice");
    uint32_t& gen = _generations[id.index];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    _free.push_back(id.index);
}
