// The longest throw so far, in metres, kept in the save store under "BEST_DISTANCE" (a float).
// The key is missing until the first play ends; that play's distance becomes the best without
// a badge, as it beat nothing. A later play is a new best only by going further. The result
// offers each play's distance while the result's transaction is open (GamePlayer), so the best
// reaches the disk together with the play count: a kill never leaves it ahead of the count.
#pragma once

#include "engine/core/Component.h"

#include <optional>
#include <string>

class BestDistance : public Component {
public:
    inline static const std::string BEST_DISTANCE_KEY = "BEST_DISTANCE";

    // None before the first play has ended.
    std::optional<double> Best() const;
    // A finished play's distance: it becomes the best when there is none or it goes further.
    // True when it beat an earlier best. Written before returning, in the open transaction if
    // there is one.
    bool Offer(double distance);
    // The last play offered beat an earlier best.
    bool IsNewBest() const { return _newBest; }

protected:
    void Awake() override;

private:
    std::optional<float> _best; // as stored
    bool _newBest = false;
};
