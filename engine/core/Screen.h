// The size of an engine's screen in pixels: the window, the phone's display or, headless, a
// settable 540 x 960 portrait screen. Screen pixels start at the bottom-left corner, y up, for
// touches and camera projections alike.
#pragma once

class Screen {
public:
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Sizes below one pixel are clamped to one, so projections never divide by zero.
    void SetSize(int width, int height);

    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;

private:
    int _width = DEFAULT_WIDTH;
    int _height = DEFAULT_HEIGHT;
};
