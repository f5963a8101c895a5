// The local ads network's screen in the window: the full-screen house ad with its countdown and
// close button, the black banner strip at the bottom, and the taps that close an ad. While an
// ad covers the screen, touches count as over the UI, so they never reach the play field.
#pragma once

class LocalAdNetwork;
class RenderSystem;
class Input;
struct Rect;

namespace AdOverlayView {
// Draws the network's screen over the canvas every frame and blocks the play field under an ad.
void Attach(RenderSystem& render, Input& input, LocalAdNetwork& network);
// After a frame: a tap begun on the close button closes the ad (a rewarded one early, without
// its reward).
void HandleTaps(const Input& input, LocalAdNetwork& network);
// The close button's place on a screen of this size, bottom-left origin.
Rect CloseButton(int screenWidth, int screenHeight);
} // namespace AdOverlayView
