// The local ads network's screen in the window: the full-screen house ad with its countdown and
// close button, the black banner strip at the bottom, and the taps that close an ad. (What the
// ad covers takes no other tap: the session sets the UI's cover.)
#pragma once

class LocalAdNetwork;
class RenderSystem;
class Input;
struct Rect;

namespace AdOverlayView {
// Draws the network's screen over the canvas every frame.
void Attach(RenderSystem& render, LocalAdNetwork& network);
// After a frame: a tap begun on the close button closes the ad (a rewarded one early, without
// its reward).
void HandleTaps(const Input& input, LocalAdNetwork& network);
// The banner's strip along the bottom for a banner `heightUnits` tall in 1080 x 1920 units
// (scaled by the screen's narrower ratio).
Rect BannerStrip(int screenWidth, int screenHeight, float heightUnits);
// The close button's place on a screen of this size, bottom-left origin.
Rect CloseButton(int screenWidth, int screenHeight);
} // namespace AdOverlayView
