// The local ads network's screen: the full-screen house ad with its countdown and close button,
// the black banner strip at the bottom, drawn in the window, and the touches an ad takes, in
// every run. A touch that begins while a full-screen ad is up belongs to the ad until it lifts,
// so the play field never sees it; one begun on the close button closes the ad. (No button under
// the ad takes a tap either: the session sets the UI's cover.)
#pragma once

class Engine;
class Input;
class LocalAdNetwork;
class RenderSystem;
struct Rect;

namespace AdOverlayView {
// Draws the network's screen over the canvas at every drawing.
void Attach(RenderSystem& render, LocalAdNetwork& network);
// Adds the ad's hold on touches as a system polled after the ones already added (the network's
// clock and the input system come first), so a tap on the close button closes the ad in the
// frame it lands in: an interstitial once its countdown is over, a rewarded one at any time
// (before its reward, without it). Sets the input's pointer-over-UI hook.
void InstallTouches(Engine& engine, Input& input, LocalAdNetwork& network);
// The banner's strip along the bottom for a banner `heightUnits` tall in 1080 x 1920 units
// (scaled by the screen's narrower ratio).
Rect BannerStrip(int screenWidth, int screenHeight, float heightUnits);
// The close button's place on a screen of this size, bottom-left origin.
Rect CloseButton(int screenWidth, int screenHeight);
} // namespace AdOverlayView
