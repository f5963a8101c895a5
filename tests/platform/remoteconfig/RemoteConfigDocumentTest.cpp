// The fetched document: what is accepted, what is refused and how the refusal reads.
#include "platform/remoteconfig/RemoteConfigDocument.h"

#include <gtest/gtest.h>

namespace {
// The range includes both ends: the cases below accept 0 and 86400 and refuse 86400.5.
const RemoteValueRanges WAIT{{"InterstitialWaitingTime", {0, 86400}}};
} // namespace

TEST(RemoteConfigDocument, RangesRefuseValuesOutsideThemAndOtherKeysTakeAnyFiniteNumber) {
    struct Case {
        const char* body;
        bool accepted;
        const char* mentions;
    };
    // The reason depends on how far a body gets. 1e300 is a valid double and fails on the range,
    // while 1e400 overflows one and is refused as JSON. The key "Other" has no range, so -1e300
    // passes.
    const Case cases[] = {
        {R"({"InterstitialWaitingTime": 45})", true, ""},
        {R"({"InterstitialWaitingTime": 0})", true, ""},
        {R"({"InterstitialWaitingTime": 86400, "Other": -1e300})", true, ""},
        {R"({"InterstitialWaitingTime": -5})", false, "(-5) is not from 0 to 86400"},
        {R"({"InterstitialWaitingTime": 86400.5})", false, "is not from 0 to 86400"},
        {R"({"InterstitialWaitingTime": 1e300})", false, "is not from 0 to 86400"},
        {R"({"InterstitialWaitingTime": 1e400})", false, "not valid JSON"},
        {R"({"InterstitialWaitingTime": "45"})", false, "not a finite number"},
        {R"({"InterstitialWaitingTime": null})", false, "not a finite number"},
        {"[45]", false, "not a JSON object"},
        {"", false, "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RemoteConfigDocument doc = ParseRemoteConfigDocument(c.body, WAIT);
        EXPECT_EQ(doc.values.has_value(), c.accepted) << doc.error;
        EXPECT_NE(doc.error.find(c.mentions), std::string::npos) << doc.error;
    }
    // The same -5 is accepted when no ranges are given, so the refusal above came from the range
    // and not from the sign.
    EXPECT_EQ(ParseRemoteConfigDocument(R"({"InterstitialWaitingTime": -5})")
                  .values->at("InterstitialWaitingTime"),
              -5)
        << "without ranges";
}

TEST(RemoteConfigDocument, ABadKeyIsQuotedShortAndOnOneLine) {
    // The escapes are JSON's, so the body parses and the key then holds a real newline and a NUL.
    // The value true is what gets it refused.
    RemoteConfigDocument doc =
        ParseRemoteConfigDocument("{\"" + std::string(5000, 'k') + "\\n\\u0000\": true}");
    ASSERT_FALSE(doc.values);
    // The key has 5002 characters, so the message can stay under 100 bytes only by shortening it.
    EXPECT_LT(doc.error.size(), 100u);
    EXPECT_EQ(doc.error.find('\n'), std::string::npos);
}
