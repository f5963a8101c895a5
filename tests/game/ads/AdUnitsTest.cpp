// Which rewarded entries count as units: inside the list and with an id.
#include "game/ads/AdUnits.h"

#include <gtest/gtest.h>

TEST(AdUnitsTest, RewardedEntriesNeedAnIdAndAPlaceInTheList) {
    // Index 1 lies inside the list but its id is empty, so it is no unit; 3 and -1 lie past either
    // end. For all three Rewarded returns an empty string.
    const AdUnits units("inter", {"r0", "", "r2"}, "");
    struct Case {
        int index;
        bool has;
        std::string id;
    };
    for (const Case& c : {Case{0, true, "r0"}, Case{1, false, ""}, Case{2, true, "r2"},
                          Case{3, false, ""}, Case{-1, false, ""}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(units.HasRewared(c.index), c.has);
        EXPECT_EQ(units.Rewarded(c.index), c.id);
    }
    EXPECT_TRUE(units.HasInterstitial());
    EXPECT_FALSE(units.HasBanner());
    EXPECT_FALSE(AdUnits().HasRewared(0)) << "the default record has an empty list";
}
