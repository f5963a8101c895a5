/*
 * Blocks each input phase until the network's due tasks have run.
 */
#include "platform/ads/AdNetworkClock.h"

#include "platform/ads/LocalAdNetwork.h"

void AdNetworkClock::PollInput() { _network.AdvanceTo(_engine.GetTime().RealSinceStart()); }
