// The save store as the tests see it, read with SQLite itself, and the ledger that the play lines
// and the store must keep together: the balance is every banked reward less the price of every
// level bought above level 1, and a level granted for a rewarded ad costs nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

struct StoreSnapshot {
    std::string integrity;                 // PRAGMA integrity_check: "ok" when sound
    std::map<std::string, long long> ints; // every int row
    long long Int(const std::string& key, long long missing) const;
};
StoreSnapshot ReadStore(const std::string& file);

// The complete JSON play lines of `out` (a line cut by a kill is left out; the summary too).
std::vector<nlohmann::json> PlayLines(const std::string& out);

class SaveLedger {
public:
    // Takes a run's play lines in order: each must agree with the ledger as it stands. Returns
    // what is wrong, empty when nothing is.
    std::string TakeLines(const std::vector<nlohmann::json>& lines);
    // After a run ended (killed or not): the store may be ahead of the last line by what the run
    // did after printing it (level-ups on the next upgrade screen, a play ended, a reward banked
    // in the frame of the kill), never behind it, and its balance must match its levels. Counts
    // what it cannot tell apart (coins banked or levels granted after the last line) into the
    // ledger. Returns what is wrong, empty when nothing is.
    std::string CheckStore(const StoreSnapshot& store);

    int wentBackwards = 0; // values below what a printed line reported
    int coinsLost = 0;     // stores whose balance is below what the ledger allows
    int unreported = 0;    // stores found ahead of the last line
    int unbanked = 0;      // stores holding a shown result's reward that no next banked yet

private:
    long long Expected(long long spin, long long fuel, long long coin) const;

    long long _banked = 0; // rewards banked, plus what stores showed beyond the lines
    long long _credit = 0; // prices of the level-ups granted for ads
    nlohmann::json _last;  // the last line taken
};
