/*
 * Parses touch script text into a list of events in frame order, or stops at the first bad line
 * with its number and the reason. Each line loses its comment and is split into words, then takes
 * the short path for a pause or resume notice or the full path for a finger event. Both paths
 * share lastFrame, which keeps frames from running backwards, while a down state for each finger
 * makes sure that moves and lifts follow a press.
 */
#include "engine/input/TouchScript.h"

#include "engine/core/EchoInput.h"

#include <charconv>
#include <cmath>
#include <map>

namespace {
// The words are views into the line, so the script text must outlive them. A carriage return
// counts as a blank, so files with Windows line ends parse the same.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the end of a line leave start at line.size(), and no empty word is added for
        // them.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word has to be used up: "12px" fails because parsing stops at the 'p'. A value too
// large for T fails as well.
template <class T>
bool ParseNumber(std::string_view word, T& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc{} && ptr == end;
}

bool ParseAction(std::string_view word, TouchAction& out) {
    static constexpr std::pair<std::string_view, TouchAction> NAMES[] = {
        {"down", TouchAction::Down},
        {"move", TouchAction::Move},
        {"up", TouchAction::Up},
        {"cancel", TouchAction::Cancel},
    };
    for (auto [name, action] : NAMES)
        if (word == name) {
            out = action;
            return true;
        }
    return false;
}

// `pause` and `resume`: the app's pause notices, which take no position.
bool ParseNotice(std::string_view word, TouchAction& out) {
    if (word != "pause" && word != "resume") return false;
    out = word == "pause" ? TouchAction::Pause : TouchAction::Resume;
    return true;
}
} // namespace

TouchScriptResult ParseTouchScript(std::string_view text, TouchScriptLimits limits) {
    std::vector<TouchEvent> events;
    auto fail = [](int line, const std::string& message) -> TouchScriptResult {
        return Error{"line " + std::to_string(line) + ": " + message, line};
    };

    std::map<int, bool> fingerDown;
    uint64_t lastFrame = 0;
    int lineNumber = 0;
    size_t pos = 0;
    // With <= a last line without a newline is read like the others; pos then becomes size + 1 and
    // ends the loop. Text that ends in a newline gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        // The cut is made at the first '#' anywhere in the line, so a comment may follow an event.
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto words = SplitWords(line);
        if (words.empty()) continue;
        TouchAction notice = TouchAction::Down;
        // Only a line of exactly two words can be a notice; "5 pause 10 20" falls through to the
        // finger path and is refused there with its own message.
        if (words.size() == 2 && ParseNotice(words[1], notice)) {
            TouchEvent e{.action = notice};
            if (!ParseNumber(words[0], e.frame) || e.frame > limits.maxFrame)
                return fail(lineNumber, "frame '" + EchoInput(words[0]) +
                                            "' is not a whole number from 0 to " +
                                            std::to_string(limits.maxFrame));
            if (e.frame < lastFrame)
                return fail(lineNumber, "frame " + std::to_string(e.frame) + " comes after frame " +
                                            std::to_string(lastFrame));
            lastFrame = e.frame;
            events.push_back(e);
            continue;
        }
        if (words.size() != 4 && words.size() != 5)
            return fail(lineNumber,
                        "expected <frame> <down|move|up|cancel> <x> <y> [finger], got " +
                            std::to_string(words.size()) + " fields");

        TouchEvent e;
        if (!ParseNumber(words[0], e.frame) || e.frame > limits.maxFrame)
            return fail(lineNumber, "frame '" + EchoInput(words[0]) +
                                        "' is not a whole number from 0 to " +
                                        std::to_string(limits.maxFrame));
        if (ParseNotice(words[1], e.action))
            return fail(lineNumber, EchoInput(words[1]) + " takes no position or finger");
        if (!ParseAction(words[1], e.action))
            return fail(lineNumber, "unknown action '" + EchoInput(words[1]) +
                                        "' (down, move, up, cancel, pause or resume)");
        // from_chars accepts "inf" and "nan" as floats, so the finite check is what refuses them.
        if (!ParseNumber(words[2], e.x) || !std::isfinite(e.x))
            return fail(lineNumber, "x '" + EchoInput(words[2]) + "' is not a number");
        if (!ParseNumber(words[3], e.y) || !std::isfinite(e.y))
            return fail(lineNumber, "y '" + EchoInput(words[3]) + "' is not a number");
        if (words.size() == 5 && (!ParseNumber(words[4], e.fingerId) || e.fingerId < 0))
            return fail(lineNumber,
                        "finger '" + EchoInput(words[4]) + "' is not a whole number of 0 or more");

        // Points are checked only when both limits are above zero. The far edges are outside: on a
        // screen 1080 wide, x 1079.5 passes and 1080 fails.
        if (limits.screenWidth > 0 && limits.screenHeight > 0 &&
            (e.x < 0 || e.y < 0 || e.x >= static_cast<float>(limits.screenWidth) ||
             e.y >= static_cast<float>(limits.screenHeight)))
            return fail(lineNumber, "point (" + EchoInput(words[2]) + ", " + EchoInput(words[3]) +
                                        ") is off the " + std::to_string(limits.screenWidth) +
                                        " x " + std::to_string(limits.screenHeight) + " screen");
        // Equal frames pass, so one frame can hold several events, kept in their written order.
        if (e.frame < lastFrame)
            return fail(lineNumber, "frame " + std::to_string(e.frame) + " comes after frame " +
                                        std::to_string(lastFrame));
        lastFrame = e.frame;

        // A finger not seen before is added to the map as not down, so its first event has to be a
        // press.
        bool& down = fingerDown[e.fingerId];
        if (e.action == TouchAction::Down && down)
            return fail(lineNumber, "finger " + std::to_string(e.fingerId) + " is already down");
        if (e.action != TouchAction::Down && !down)
            return fail(lineNumber, "finger " + std::to_string(e.fingerId) + " is not down");
        // A move leaves the state alone; up and cancel both clear it, so the finger may be pressed
        // again later.
        if (e.action != TouchAction::Move) down = e.action == TouchAction::Down;
        events.push_back(e);
    }
    // A finger still down at the end is accepted, and text without events gives an empty list.
    return events;
}
