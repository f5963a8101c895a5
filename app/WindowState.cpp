/*
 * Turns a window placement into one line of JSON and back, and moves that text to and from disk.
 * Load reads the file and leaves every check to Parse, so a placement it returns has all five
 * values present and in range. Save does not check ranges, so a placement outside them is written
 * but refused at the next Load.
 */
#include "app/WindowState.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace WindowState {

namespace {
Error Bad(const std::string& what) { return Error{"the window state " + what}; }

// Only integers pass, so 540.0 is refused as well as "540".
Result<int> Whole(const nlohmann::json& doc, const char* key, int lo, int hi) {
    auto it = doc.find(key);
    if (it == doc.end()) return Bad(std::string("has no \"") + key + "\"");
    if (!it->is_number_integer()) return Bad(std::string("\"") + key + "\" is not a whole number");
    const int64_t v = it->get<int64_t>();
    // The range is checked at 64 bits, before narrowing: 4294967836 would otherwise become a
    // plausible 540.
    if (v < lo || v > hi)
        return Bad(std::string("\"") + key + "\" is out of range (" + std::to_string(lo) + " to " +
                   std::to_string(hi) + ")");
    return static_cast<int>(v);
}
} // namespace

std::filesystem::path FileBeside(const std::filesystem::path& settingsFile) {
    return settingsFile.parent_path() / FILE_NAME;
}

Result<WindowPlacement> Parse(std::string_view text) {
    // With exceptions off, malformed text comes back as a discarded value instead of throwing.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Bad("is not JSON");
    if (!doc.is_object()) return Bad("is not a JSON object");
    for (const auto& [key, value] : doc.items())
        if (key != "x" && key != "y" && key != "width" && key != "height" && key != "fullscreen")
            return Bad("has an unknown key");
    WindowPlacement p;
    const Result<int> x = Whole(doc, "x", -MAX_POSITION, MAX_POSITION);
    const Result<int> y = Whole(doc, "y", -MAX_POSITION, MAX_POSITION);
    const Result<int> width = Whole(doc, "width", MIN_SIZE, MAX_SIZE);
    const Result<int> height = Whole(doc, "height", MIN_SIZE, MAX_SIZE);
    // The first bad value in this order is the one reported, and p is filled only after all have
    // passed.
    for (const Result<int>* r : {&x, &y, &width, &height})
        if (!*r) return r->GetError();
    auto full = doc.find("fullscreen");
    if (full == doc.end() || !full->is_boolean()) return Bad("\"fullscreen\" is not true or false");
    p.x = *x;
    p.y = *y;
    p.width = *width;
    p.height = *height;
    p.fullscreen = full->get<bool>();
    return p;
}

std::string Format(const WindowPlacement& p) {
    // The ordered type keeps the keys as listed; the plain one would sort them by name.
    nlohmann::ordered_json doc = {{"x", p.x},
                                  {"y", p.y},
                                  {"width", p.width},
                                  {"height", p.height},
                                  {"fullscreen", p.fullscreen}};
    return doc.dump() + "\n";
}

std::optional<WindowPlacement> Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    // These iterators read the buffer directly, so reaching the end leaves `in` good and the test
    // below still tells whether the file opened.
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Result<WindowPlacement> parsed =
        in ? Parse(text) : Result<WindowPlacement>(Bad("cannot be read"));
    if (!parsed) {
        Log::Warning(parsed.ErrorMessage() + " (" + file.string() +
                     "); the window opens at its default place");
        return std::nullopt;
    }
    return *parsed;
}

Result<Done> Save(const std::filesystem::path& file, const WindowPlacement& placement) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return Error{"cannot make " + file.parent_path().string() + ": " + ec.message()};
    // The new text goes to a sibling in the same folder, so a failed write leaves the old file as
    // it was.
    const std::filesystem::path temp = file.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << Format(placement);
        // Flushed here so that a write error shows in the test below, not unseen in the
        // destructor.
        out.flush();
        if (!out) {
            // Taken before the removal, which may change errno.
            const std::string reason = std::strerror(errno);
            std::filesystem::remove(temp, ec);
            return Error{"cannot write " + temp.string() + ": " + reason};
        }
    }
    // The inner block has closed the stream by now, so the file is complete before it takes the
    // final name.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // A separate code keeps the rename's own error for the message.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return Error{"cannot write " + file.string() + ": " + ec.message()};
    }
    return Done{};
}

// Fields of `def` not set here keep the caller's values.
void Apply(const WindowPlacement& placement, WindowDef& def) {
    def.width = placement.width;
    def.height = placement.height;
    def.position = std::pair{placement.x, placement.y};
    def.fullscreen = placement.fullscreen;
}

} // namespace WindowState
