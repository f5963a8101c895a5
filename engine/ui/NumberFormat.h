// Numbers as the labels show them, the same in every locale (a point as the decimal
// separator, no group separators).
#pragma once

#include <string>

// Fixed point with exactly two decimals: 2.5 -> "2.50", 0 -> "0.00", rounded to nearest.
std::string FormatF2(float value);
// The same for a double, for distances beyond where a float keeps its centimetres.
std::string FormatF2(double value);
// The general form: the shortest text that reads back as the same float, at most 7
// significant digits, switching to an exponent only for very large or small values:
// 3 -> "3", 1.2 -> "1.2".
std::string FormatGeneral(float value);
// Whole coins as every coin label shows them: plain decimal, no group separators:
// 1234 -> "1234".
std::string FormatCoins(int coins);
