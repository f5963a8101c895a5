/*
 * Pins down the text format of touch scripts: short literal scripts go through ParseTouchScript,
 * and the tests check either the events it gives back or the error. A good script becomes a list
 * of events in line order. A bad one comes back invalid, with the offending line's number as the
 * error code and a message that starts with that line. The tests share no state, so each one
 * stands alone.
 */
#include "engine/input/TouchScript.h"

#include <gtest/gtest.h>

TEST(TouchScript, ParsesEventsCommentsAndBlankLines) {
    // Seven lines make five events, as the comment and the blank line yield none. The second down
    // is accepted while the first touch is still held because it names another finger, 1. A
    // carriage return before the newline and a last line without a newline must both parse.
    auto result = ParseTouchScript("# a tap and a drag\n"
                                   "\n"
                                   "0 down 100 200\n"
                                   "  3 move 120.5 200   # to the right\n"
                                   "3 down 10 10 1\n"
                                   "9 up 120.5 200\r\n"
                                   "9 cancel 10 10 1");
    ASSERT_TRUE(result.IsValid()) << result.ErrorMessage();
    ASSERT_EQ(result->size(), 5u);
    EXPECT_EQ((*result)[1].frame, 3u);
    EXPECT_EQ((*result)[1].action, TouchAction::Move);
    EXPECT_FLOAT_EQ((*result)[1].x, 120.5f);
    EXPECT_EQ((*result)[2].fingerId, 1);
    EXPECT_EQ((*result)[3].action, TouchAction::Up);
    EXPECT_EQ((*result)[4].action, TouchAction::Cancel);
}

TEST(TouchScript, PauseAndResumeLinesAreNoticesBetweenTouches) {
    // A pause does not lift the finger, so the up in frame 10 is still valid, and a repeated pause
    // is kept as an event of its own.
    auto result = ParseTouchScript("0 down 1 2\n"
                                   "4 pause   # to the background, the finger still down\n"
                                   "4 pause\n"
                                   "9 resume\n"
                                   "10 up 1 2");
    ASSERT_TRUE(result.IsValid()) << result.ErrorMessage();
    ASSERT_EQ(result->size(), 5u);
    EXPECT_EQ((*result)[1].action, TouchAction::Pause);
    EXPECT_EQ((*result)[1].frame, 4u);
    EXPECT_EQ((*result)[2].action, TouchAction::Pause);
    EXPECT_EQ((*result)[3].action, TouchAction::Resume);
    EXPECT_EQ((*result)[3].frame, 9u);
    EXPECT_EQ((*result)[4].action, TouchAction::Up);
}

TEST(TouchScript, MalformedLinesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* mentions;
    };
    // Some rows need memory of earlier lines: frames may not go back, and a finger must be down
    // before it moves or lifts. 18446744073709551616 is 2^64, one more than 64 bits hold, and has
    // to fail instead of wrapping to frame 0.
    const Case cases[] = {
        {"0 down 1 2\n1 hop 1 2", 2, "unknown action"},
        {"\n\n0 down 1", 3, "fields"},
        {"x down 1 2", 1, "frame"},
        {"-1 down 1 2", 1, "frame"},
        {"0 down 1 nan", 1, "y"},
        {"0 down 1e 2", 1, "x"},
        {"0 down 1 2 -1", 1, "finger"},
        {"0 down 1 2 3 4", 1, "fields"},
        {"5 down 1 2\n4 up 1 2", 2, "comes after"},
        {"0 move 1 2", 1, "not down"},
        {"0 down 1 2\n1 down 1 2", 2, "already down"},
        {"0 down 1 2\n1 up 1 2\n2 up 1 2", 3, "not down"},
        // Beyond ten hours: a wait that would never end, or a sum that wraps to now.
        {"2160001 down 1 2", 1, "from 0 to 2160000"},
        {"0 down 1 2\n18446744073709551615 up 1 2", 2, "frame"},
        {"18446744073709551616 down 1 2", 1, "frame"},
        {"5 pause 1 2", 1, "takes no position"},
        {"0 down 1 2\n3 resume 1", 2, "fields"},
        {"x pause", 1, "frame"},
        {"5 pause\n4 resume", 2, "comes after"},
        {"5 down 1 2\n4 pause", 2, "comes after"},
        {"3 sleep", 1, "fields"},
    };
    for (const Case& c : cases) {
        auto result = ParseTouchScript(c.text);
        ASSERT_FALSE(result.IsValid()) << c.text;
        EXPECT_EQ(result.GetError().code, c.line) << c.text;
        EXPECT_NE(result.ErrorMessage().find(c.mentions), std::string::npos)
            << c.text << " -> " << result.ErrorMessage();
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // message's prefix.
        EXPECT_EQ(result.ErrorMessage().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
    }
}

TEST(TouchScript, PointsMustLieOnTheScreenWhenLimitsAreGiven) {
    // Zero is on the screen but the width itself is not: with 540 across, x = 539.5 passes and x =
    // 540 fails.
    TouchScriptLimits screen{.screenWidth = 540, .screenHeight = 960};
    EXPECT_TRUE(ParseTouchScript("0 down 0 0\n1 move 539.5 959", screen).IsValid());
    auto off = ParseTouchScript("0 down 0 0\n1 move 540 100", screen);
    ASSERT_FALSE(off.IsValid());
    EXPECT_EQ(off.GetError().code, 2);
    EXPECT_TRUE(ParseTouchScript("0 down -5 2000").IsValid()) << "no limits, no check";
}

TEST(TouchScript, TheLastFrameAllowedIsTenHoursIn) {
    // Ten hours at 60 frames a second is 10 * 3600 * 60 = 2160000. The table of malformed lines
    // holds the other side of this edge, 2160001.
    auto result = ParseTouchScript("2160000 down 1 2");
    ASSERT_TRUE(result.IsValid()) << result.ErrorMessage();
    EXPECT_EQ((*result)[0].frame, TOUCH_SCRIPT_MAX_FRAME);
}

TEST(TouchScript, ErrorsQuoteAShortPrefixOfTheBadToken) {
    const std::string huge(10 * 1024 * 1024, '7');
    struct Case {
        // Held as std::string because one script contains a NUL byte, where a plain C string would
        // end.
        std::string text;
        std::string quoted;
    };
    // A long token is cut to 40 characters and three dots, and a NUL is written out as \0, so the
    // message stays short and readable whatever the script holds.
    const Case cases[] = {
        {huge + " down 1 2", "'" + std::string(40, '7') + "...'"},
        {"0 do" + std::string(1, '\0') + "wn 1 2", "'do\\0wn'"},
        {"0 down 1 " + huge + "x", "'" + std::string(40, '7') + "...'"},
    };
    for (const Case& c : cases) {
        auto result = ParseTouchScript(c.text);
        ASSERT_FALSE(result.IsValid());
        const std::string line = result.ErrorMessage();
        EXPECT_LT(line.size(), 120u);
        EXPECT_NE(line.find(c.quoted), std::string::npos) << line;
    }
}
