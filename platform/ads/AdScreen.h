// What the local ads network has on screen, copied out for the window to draw: a full-screen
// house ad with its countdown and close button, and the banner strip.
#pragma once

#include "platform/ads/AdNetwork.h"

#include <string>

enum class AdOverlayKind { None, Interstitial, Rewarded };

struct AdOverlay {
    AdOverlayKind kind = AdOverlayKind::None;
    std::string adUnitId;
    // Interstitial: until the close button comes up. Rewarded: until the reward is granted.
    float secondsLeft = 0;
    bool closeButtonShown = false;
    bool rewardGranted = false;
};

struct BannerStrip {
    bool visible = false; // created, loaded and asked to show
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    float height = 0; // in units of the 1080 x 1920 portrait reference screen
    AdColor background;
};

struct AdScreen {
    AdOverlay overlay;
    BannerStrip banner;
};
