/*
 * Sizes and rehashes the pair set; the slot count stays a power of two because probes wrap with a
 * mask.
 */
#include "engine/physics/detail/PairSet.h"

#include <algorithm>

void PairSet::Clear(size_t expected) {
    // 100 expected pairs need 200 slots, so 16 doubles up to 256.
    size_t want = 16;
    while (want < expected * 2) want *= 2;
    if (_slots.size() != want)
        _slots.assign(want, Key{});
    else
        std::fill(_slots.begin(), _slots.end(), Key{});
    _count = 0;
}

void PairSet::Swap(PairSet& other) {
    _slots.swap(other._slots);
    std::swap(_count, other._count);
}

void PairSet::Grow() {
    std::vector<Key> old;
    old.swap(_slots);
    _slots.assign(old.empty() ? 16 : old.size() * 2, Key{});
    _count = 0;
    for (const Key& k : old)
        if (k != Key{}) Insert(k);
}
