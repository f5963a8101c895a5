// Outside input as one-line messages quote it: short, whole, on one line.
#include "engine/core/EchoInput.h"

#include <gtest/gtest.h>

TEST(EchoInput, QuotesAShortPrefixWithControlBytesSpelledOut) {
    struct Case {
        std::string text;
        size_t max;
        std::string echo;
    };
    const Case cases[] = {
        {"plain", 40, "plain"},
        {"", 40, ""},
        {std::string("a\0b", 3), 40, "a\\0b"},
        {"one\ntwo\r\tend", 40, "one\\ntwo\\r\\tend"},
        {"\x1b[31m\x7f", 40, "\\x1b[31m\\x7f"},
        {"abcdefgh", 5, "abcde..."},
        {"abcde", 5, "abcde"},
        // "é" is two bytes: a cut through it backs up to before it.
        {"abcd\xc3\xa9z", 5, "abcd..."},
        {"\xc3\xa9\xc3\xa9", 4, "\xc3\xa9\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EchoInput(c.text, c.max), c.echo);
    }
}

TEST(EchoInput, AHugeTokenStaysShort) {
    EXPECT_EQ(EchoInput(std::string(10 * 1024 * 1024, 'x')), std::string(40, 'x') + "...");
}
