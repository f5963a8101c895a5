// Outside input quoted in a one-line message: a short prefix, with control bytes spelled out, so
// a huge token, a NUL or a newline cannot swamp, cut or split the line that reports it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most `maxBytes` bytes of `text` (never splitting a UTF-8 sequence), then "..." when there
// was more. NUL reads as \0, tab, newline and carriage return as \t \n \r, other control bytes
// and DEL as \xNN; everything else is kept as it is.
std::string EchoInput(std::string_view text, size_t maxBytes = 40);
