// SplitMix64: a tiny, well-mixed generator whose sequence for a seed is the same on every
// platform and build. Game code that must replay exactly (courses, bots) draws from it.
#pragma once

#include <cstdint>

class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : _state(seed) {}

    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t _state;
};
