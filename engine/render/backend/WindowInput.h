// From window events to engine screen pixels and finger ids. Windows report positions from the
// top-left corner in window points (y down), touch screens in 0..1 of the window; the engine's
// screen pixels start at the bottom-left corner of the play area, y up, in drawable pixels (more
// than points on a high-density display). The play area is the portrait game's part of the
// window: all of it, or on a window wider than 9:16 a centred 9:16 column with the sides filled.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

struct PixelSize {
    int width = 0;
    int height = 0;
};

// A part of the drawable, in pixels from its bottom-left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// The widest the play area gets: 9 wide for 16 high. Taller windows keep their whole height, as
// a tall phone does.
constexpr int PLAY_ASPECT_WIDTH = 9;
constexpr int PLAY_ASPECT_HEIGHT = 16;
// The play area of a drawable: the whole of it up to 9:16, else the centred 9:16 column.
PixelRect PlayArea(PixelSize drawable);

// A window point to a screen pixel; z is 0. Points off the play area land on its nearest edge,
// inside the screen.
Vec3 WindowPointToScreen(float x, float y, PixelSize window, PixelSize drawable);
// A touch position in 0..1 of the window (y down) to a screen pixel, on the screen too.
Vec3 NormalisedToScreen(float x, float y, PixelSize drawable);

// Touch-screen fingers carry large arbitrary ids; the engine's fingers are small numbers, with
// 0 kept for the mouse. A lifted finger's number is free for the next finger down.
class FingerIds {
public:
    static constexpr int MOUSE = 0;
    // The number of a finger going down (a new one, or the one it already has).
    int Press(int64_t deviceFinger);
    // The number of a finger already down; -1 for a finger never pressed.
    int Find(int64_t deviceFinger) const;
    // Frees the number; returns it, or -1 for a finger never pressed.
    int Lift(int64_t deviceFinger);

private:
    struct Entry {
        int64_t device = 0;
        int id = 0;
    };
    std::vector<Entry> _down;
};
