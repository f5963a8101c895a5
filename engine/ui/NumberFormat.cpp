#include "engine/ui/NumberFormat.h"

#include <charconv>
#include <string_view>

namespace {
// A value that rounds to zero reads "0.00", not "-0.00": a label never shows a signed zero.
std::string DropNegativeZero(std::string_view s) {
    if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos)
        s.remove_prefix(1);
    return std::string(s);
}
} // namespace

std::string FormatF2(float value) {
    // to_chars ignores the process locale; the largest float needs 39 digits before the point.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00"; // not reached: the longest float fits
    return DropNegativeZero({buffer, static_cast<size_t>(end - buffer)});
}

std::string FormatF2(double value) {
    char buffer[320]; // the largest double needs 309 digits before the point
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00"; // not reached: the longest double fits
    return DropNegativeZero({buffer, static_cast<size_t>(end - buffer)});
}

std::string FormatGeneral(float value) {
    // Seven significant digits in the general form: the digits a float holds, trailing zeros
    // dropped, which is the shortest round-trip text whenever that fits in seven digits.
    char buffer[32];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    if (ec != std::errc()) return "0"; // not reached: the longest form fits
    return DropNegativeZero({buffer, static_cast<size_t>(end - buffer)});
}

std::string FormatCoins(int coins) {
    char buffer[16]; // the longest int is 11 characters
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, coins);
    if (ec != std::errc()) return "0"; // not reached: every int fits
    return std::string(buffer, end);
}
