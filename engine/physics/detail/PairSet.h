// Collider pairs by registration sequence (low, high): a flat open-addressing set, since the
// contact tracker rebuilds and probes it for every contact of every step. Private to
// engine/physics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class PairSet {
public:
    using Key = std::pair<uint64_t, uint64_t>;

    // Empties the set and sizes it for about `expected` pairs.
    void Clear(size_t expected);
    size_t Size() const { return _count; }
    // Probes stay inline: they run once or twice for every contact point's pair.
    bool Contains(Key k) const {
        if (_slots.empty()) return false;
        for (size_t i = Hash(k);; i = (i + 1) & (_slots.size() - 1)) {
            if (_slots[i] == k) return true;
            if (_slots[i] == Key{}) return false;
        }
    }
    void Insert(Key k) {
        if ((_count + 1) * 2 > _slots.size()) Grow();
        for (size_t i = Hash(k);; i = (i + 1) & (_slots.size() - 1)) {
            if (_slots[i] == k) return;
            if (_slots[i] == Key{}) {
                _slots[i] = k;
                ++_count;
                return;
            }
        }
    }
    void Swap(PairSet& other);

private:
    size_t Hash(Key k) const {
        uint64_t h = (k.first * 0x9E3779B97F4A7C15ull) ^ (k.second + 0x632BE59BD9B4E019ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<size_t>(h) & (_slots.size() - 1);
    }
    void Grow();

    std::vector<Key> _slots; // sequences start at 1, so {0, 0} marks an empty slot
    size_t _count = 0;
};
