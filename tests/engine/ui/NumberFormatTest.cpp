#include "engine/ui/NumberFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    float value;
    const char* f2;
    const char* general;
};

// Rounding works on the float actually stored: 2.005f is 2.00500011..., 1.005f is 1.00499999...,
// and 0.125f is an exact tie, which goes to the even digit.
const FormatCase CASES[] = {
    {0, "0.00", "0"},
    {2.5f, "2.50", "2.5"},
    {3, "3.00", "3"},
    {1.2f, "1.20", "1.2"},
    {12.345678f, "12.35", "12.34568"},
    {2.005f, "2.01", "2.005"},
    {1.005f, "1.00", "1.005"},
    {2.0051f, "2.01", "2.0051"},
    {0.125f, "0.12", "0.125"},
    {0.999f, "1.00", "0.999"},
    {-1.5f, "-1.50", "-1.5"},
    {-0.001f, "0.00", "-0.001"},
    {-0.0f, "0.00", "0"},
    {1234567, "1234567.00", "1234567"},
    {16777216, "16777216.00", "1.677722e+07"},
    {1e10f, "10000000000.00", "1e+10"},
    {1.0000001f, "1.00", "1"},
};

TEST(NumberFormat, FixedTwoDecimalsAndGeneralForm) {
    for (const FormatCase& c : CASES) {
        EXPECT_EQ(c.f2, FormatF2(c.value)) << c.value;
        EXPECT_EQ(c.general, FormatGeneral(c.value)) << c.value;
    }
}

// A flight's distance far out is kept in a double, and its label keeps the centimetres a float
// would lose there (1,234,567.89 m as a float is 1,234,567.875).
TEST(NumberFormat, ADoubleKeepsItsCentimetresWhereAFloatLosesThem) {
    EXPECT_EQ("1234567.89", FormatF2(1234567.89));
    EXPECT_EQ("1234567.88", FormatF2(1234567.89f));
    EXPECT_EQ("600000.01", FormatF2(600000.01));
    EXPECT_EQ("0.00", FormatF2(-0.001));
    EXPECT_EQ(FormatF2(2.005f), FormatF2(static_cast<double>(2.005f)))
        << "the same digits for a float";
}

// Coins in plain decimal: no group separators, a sign only below 0.
TEST(NumberFormat, CoinsInPlainDecimal) {
    EXPECT_EQ("0", FormatCoins(0));
    EXPECT_EQ("1234567", FormatCoins(1234567));
    EXPECT_EQ("-15", FormatCoins(-15));
    EXPECT_EQ("2147483647", FormatCoins(2147483647));
    EXPECT_EQ("-2147483648", FormatCoins(-2147483647 - 1));
}

} // namespace
