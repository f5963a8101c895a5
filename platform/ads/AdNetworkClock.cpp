#include "platform/ads/AdNetworkClock.h"

#include "engine/core/Time.h"
#include "platform/ads/LocalAdNetwork.h"

void AdNetworkClock::PollInput() { _network.AdvanceTo(Time::RealSinceStart()); }
