// Integer arithmetic for the economy's counters. Balances, counts, levels and prices are plain
// ints with no game limit, so arithmetic that would leave the int range stops at its edge
// instead of wrapping a rich player's balance into debt.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace counts {

inline int Clamped(int64_t value) {
    constexpr int64_t lo = std::numeric_limits<int>::min();
    constexpr int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(value < lo ? lo : (value > hi ? hi : value));
}

inline int Add(int a, int b) { return Clamped(int64_t{a} + int64_t{b}); }

// Truncation toward zero, clamped to the int range; NaN counts as 0.
inline int Truncate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace counts
