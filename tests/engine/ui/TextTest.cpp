/*
 * Checks how label text splits into plain and sprite runs, and when a label counts as changed. T
 * and S build the expected runs, which are compared whole and in order, so a lost or merged run
 * fails. A tag is taken entirely or left entirely as text.
 */
#include "engine/ui/Text.h"
#include "engine/ui/TextMarkup.h"

#include <gtest/gtest.h>

namespace {

TextRun T(std::string text) { return {.kind = TextRun::Kind::Text, .text = std::move(text)}; }
TextRun S(std::string sheet, int index) {
    return {.kind = TextRun::Kind::Sprite, .sheet = std::move(sheet), .index = index};
}

struct MarkupCase {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(TextMarkup, SpriteTagsBecomeRunsAndAnythingElseStaysText) {
    // A missing index means 0 and a missing sheet leaves the name empty. In the case with a
    // doubled opening, the first part fails as a tag and stays text, while the complete tag inside
    // it is still found.
    const MarkupCase cases[] = {
        {"", {}},
        {"12.50 m", {T("12.50 m")}},
        {"<sprite=\"coins\" index=0>120", {S("coins", 0), T("120")}},
        {"<sprite=\"coins\" index=0>", {S("coins", 0)}},
        {"a<sprite=\"coins\" index=3>b<sprite=\"gems\" index=12>",
         {T("a"), S("coins", 3), T("b"), S("gems", 12)}},
        {"<sprite=\"coins\" index=1><sprite=\"coins\" index=2>", {S("coins", 1), S("coins", 2)}},
        {"<sprite='coins'  index=\"4\" >", {S("coins", 4)}},
        {"<sprite=\"coins\">x", {S("coins", 0), T("x")}},
        {"<sprite=7>", {S("", 7)}},
        // Malformed tags are shown as typed.
        {"<sprite=\"coins\" index=0", {T("<sprite=\"coins\" index=0")}},
        {"<sprite=\"coins\" index=-1>", {T("<sprite=\"coins\" index=-1>")}},
        {"<sprite=\"coins\" index=x>", {T("<sprite=\"coins\" index=x>")}},
        {"<sprite=\"coins\" size=3>", {T("<sprite=\"coins\" size=3>")}},
        {"<sprite=\"coins\"index=0>", {T("<sprite=\"coins\"index=0>")}},
        {"<sprite=\"coins>1", {T("<sprite=\"coins>1")}},
        {"<sprite=\"\">", {T("<sprite=\"\">")}},
        {"<sprites=\"coins\">", {T("<sprites=\"coins\">")}},
        {"<b>5</b>", {T("<b>5</b>")}},
        {"<sprite<sprite=\"coins\" index=0>", {T("<sprite"), S("coins", 0)}},
        {"<sprite=\"a\" index=1 index=2>", {T("<sprite=\"a\" index=1 index=2>")}},
    };
    for (const MarkupCase& c : cases) EXPECT_EQ(c.runs, ParseTextRuns(c.text)) << c.text;
}

TEST(TextLabel, RunsAndVersionFollowRealChanges) {
    // A font size of 0 is raised to 1.
    Text text(TextDef{.text = "0", .fontSize = 0});
    EXPECT_EQ(1, text.FontSize());
    EXPECT_FALSE(text.RaycastTarget());
    uint32_t v = text.Version();
    text.SetText("0");
    // The default colour is what the label already has, so neither this nor the equal text may
    // move the version.
    text.SetColor({});
    EXPECT_EQ(v, text.Version());
    text.SetText("<sprite=\"coins\" index=0>5");
    EXPECT_NE(v, text.Version());
    EXPECT_EQ((std::vector<TextRun>{S("coins", 0), T("5")}), text.Runs());
}

} // namespace
