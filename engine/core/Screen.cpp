/*
 * Clamps each side separately: 0 by 960 becomes 1 by 960.
 */
#include "engine/core/Screen.h"

void Screen::SetSize(int width, int height) {
    _width = width < 1 ? 1 : width;
    _height = height < 1 ? 1 : height;
}
