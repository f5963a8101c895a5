// The ad unit ids of one platform: one interstitial, an ordered list of rewarded units (the
// first is the one every game feature uses) and one banner. An empty id means "none".
#pragma once

#include <string>
#include <vector>

class AdUnits {
public:
    AdUnits() = default;
    AdUnits(std::string interstitial, std::vector<std::string> rewards, std::string banner);

    const std::string& Interstitial() const { return _interstitial; }
    const std::vector<std::string>& Rewards() const { return _rewards; }
    const std::string& Banner() const { return _banner; }

    bool HasInterstitial() const { return !_interstitial.empty(); }
    bool HasBanner() const { return !_banner.empty(); }
    // False for an index outside the list and for an entry without an id.
    bool HasRewared(int index) const;
    // The entry at `index`, or an empty id when HasRewared(index) is false.
    std::string Rewarded(int index) const;

private:
    std::string _interstitial;
    std::vector<std::string> _rewards;
    std::string _banner;
};
