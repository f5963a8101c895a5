#include "engine/core/Screen.h"

namespace {
int gWidth = Screen::DEFAULT_WIDTH;
int gHeight = Screen::DEFAULT_HEIGHT;
} // namespace

int Screen::Width() { return gWidth; }
int Screen::Height() { return gHeight; }

void Screen::SetSize(int width, int height) {
    gWidth = width < 1 ? 1 : width;
    gHeight = height < 1 ? 1 : height;
}
