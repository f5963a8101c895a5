/*
 * Takes over the id strings by move and answers lookups of rewarded units by position, checking
 * the bounds first.
 */
#include "game/ads/AdUnits.h"

AdUnits::AdUnits(std::string interstitial, std::vector<std::string> rewards, std::string banner)
    : _interstitial(std::move(interstitial)), _rewards(std::move(rewards)),
      _banner(std::move(banner)) {}

bool AdUnits::HasRewared(int index) const {
    return index >= 0 && size_t(index) < _rewards.size() && !_rewards[size_t(index)].empty();
}

std::string AdUnits::Rewarded(int index) const {
    // The list is indexed only after the check passes, so -1 gives an empty id.
    return HasRewared(index) ? _rewards[size_t(index)] : std::string();
}
