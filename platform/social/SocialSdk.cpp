#include "platform/social/SocialSdk.h"

#include "platform/social/LocalSocialSdk.h"

namespace {
SocialSdk* installed = nullptr;
} // namespace

namespace SocialSdks {
SocialSdk& Current() {
    if (installed) return *installed;
    static LocalSocialSdk local;
    return local;
}

void SetCurrent(SocialSdk* sdk) { installed = sdk; }

Scope::Scope(SocialSdk& sdk) : _previous(installed) { installed = &sdk; }

Scope::~Scope() { installed = _previous; }
} // namespace SocialSdks
