/*
 * Cuts the text at a byte limit, then copies it byte by byte, escaping control bytes.
 */
#include "engine/core/EchoInput.h"

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
} // namespace

std::string EchoInput(std::string_view text, size_t maxBytes) {
    size_t cut = text.size();
    if (cut > maxBytes) {
        // The limit counts input bytes, so escapes can make the result longer. With a limit of 2,
        // "aé" (61 C3 A9) would be cut before A9, a continuation byte; backing up to C3 leaves
        // "a".
        cut = maxBytes;
        // Back up to the start of a sequence so the prefix stays valid UTF-8.
        while (cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut]))) --cut;
    }
    std::string out;
    out.reserve(cut + 3);
    for (size_t i = 0; i < cut; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static constexpr char HEX[] = "0123456789abcdef";
                out += "\\x";
                // High digit first: byte 0x1B becomes \x1b.
                out += HEX[c >> 4];
                out += HEX[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    if (cut < text.size()) out += "...";
    return out;
}
