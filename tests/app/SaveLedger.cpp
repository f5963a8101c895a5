/*
 * Checks that coins and upgrade levels stay consistent between the play lines a run prints and the
 * SQLite store it leaves behind. ReadStore and PlayLines turn the two sources into plain data.
 * TakeLines adds each line's rewards to a running ledger and compares balances, then CheckStore
 * holds the store against that same ledger. Call them in that order for each run: CheckStore moves
 * the ledger to the store's state, which the next run's lines continue from.
 */
#include "tests/app/SaveLedger.h"

#include "game/economy/NeedCoinCalcurator.h"
#include "game/scenes/GameScene.h"

#include <sqlite3.h>

#include <sstream>

namespace {
// Index i means the same upgrade here, in LEVEL_KEYS and in CheckStore's levels array, so the
// orders must stay equal.
const char* const UPGRADES[] = {"spin", "fuel", "coin"};
const char* const LEVEL_KEYS[] = {GameSceneKeys::SPIN_LEVEL, GameSceneKeys::FUEL_LEVEL,
                                  GameSceneKeys::COIN_LEVEL};

// Coins paid for every level from 1 up to `level` at the game's prices.
long long CostUpTo(long long level) {
    // Calc(l) prices the step from l to l + 1: level 3 costs Calc(1) + Calc(2), level 1 nothing.
    NeedCoinCalcurator prices;
    long long sum = 0;
    for (long long l = 1; l < level; ++l) sum += prices.Calc(static_cast<int>(l));
    return sum;
}
} // namespace

long long StoreSnapshot::Int(const std::string& key, long long missing) const {
    auto it = ints.find(key);
    return it == ints.end() ? missing : it->second;
}

StoreSnapshot ReadStore(const std::string& file) {
    StoreSnapshot snap;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. The handle
    // needs closing even after a failed open, and the message must be read first.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        snap.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return snap;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        snap.integrity = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else
        snap.integrity = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE type = 'int'", -1, &stmt,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            snap.ints[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return snap;
}

std::vector<nlohmann::json> PlayLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (in.eof()) break; // no newline: cut by the kill
        // With exceptions off, text that is not JSON gives a discarded value, which fails
        // is_object and is skipped.
        auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_object() && json.contains("play")) lines.push_back(std::move(json));
    }
    return lines;
}

long long SaveLedger::Expected(long long spin, long long fuel, long long coin) const {
    return _banked + _credit - CostUpTo(spin) - CostUpTo(fuel) - CostUpTo(coin);
}

std::string SaveLedger::TakeLines(const std::vector<nlohmann::json>& lines) {
    NeedCoinCalcurator prices;
    for (const nlohmann::json& line : lines) {
        _banked += line["coins"].get<long long>();
        // A granted level 4 credits Calc(3), cancelling the last price that CostUpTo(4) subtracts.
        for (const char* u : UPGRADES)
            for (int level : line["rewarded"][u]) _credit += prices.Calc(level - 1);
        const auto& levels = line["levels"];
        long long expected = Expected(levels["spin"], levels["fuel"], levels["coin"]);
        if (line["balance"].get<long long>() != expected)
            return "play line " + line.dump() + " reports a balance of " + line["balance"].dump() +
                   " where its plays and levels make " + std::to_string(expected);
        _last = line;
    }
    return {};
}

std::string SaveLedger::CheckStore(const StoreSnapshot& store) {
    if (store.integrity != "ok") return "the store fails its integrity check: " + store.integrity;
    long long levels[3];
    for (int i = 0; i < 3; ++i) levels[i] = store.Int(LEVEL_KEYS[i], 1);
    // A result's reward not banked yet is the player's as much as the balance: the next start
    // banks it.
    const long long pending = store.Int("PENDING_COIN_REWARD", 0);
    const long long balance = store.Int("TOTAL_COIN", 0) + pending;
    if (pending != 0) ++unbanked;
    const long long plays = store.Int("PLAY_TIMES", 0);
    std::ostringstream why;
    if (!_last.is_null()) {
        bool backwards = plays < _last["play_times"].get<long long>();
        for (int i = 0; i < 3; ++i)
            backwards = backwards || levels[i] < _last["levels"][UPGRADES[i]].get<long long>();
        // Going backwards does not end the check: the balance is still compared, and both findings
        // can share one message.
        if (backwards) {
            ++wentBackwards;
            why << "the store (play_times " << plays << ", levels " << levels[0] << "/" << levels[1]
                << "/" << levels[2] << ") is behind the last line " << _last.dump() << "; ";
        }
    }
    // With 120 expected and 150 held, slack is 30. That passes only if plays or a level moved past
    // the last line; negative slack always fails.
    const long long slack = balance - Expected(levels[0], levels[1], levels[2]);
    // Before any line is taken, the baseline is a fresh save: no plays and three levels of 1,
    // summing to 3.
    const bool ahead = _last.is_null() ? plays > 0 || levels[0] + levels[1] + levels[2] > 3
                                       : plays > _last["play_times"].get<long long>() ||
                                             levels[0] > _last["levels"]["spin"].get<long long>() ||
                                             levels[1] > _last["levels"]["fuel"].get<long long>() ||
                                             levels[2] > _last["levels"]["coin"].get<long long>();
    if (slack < 0 || (slack > 0 && !ahead)) {
        ++coinsLost;
        why << "the store's balance " << balance << " differs from the ledger's " << balance - slack
            << " at levels " << levels[0] << "/" << levels[1] << "/" << levels[2] << " after "
            << plays << " plays";
        // Returning here leaves _banked and _last as they were.
        return why.str();
    }
    if (ahead) ++unreported;
    // A reward banked or a level granted after the last line: the next runs start from it.
    _banked += slack;
    // Only the fields that CheckStore reads back are kept.
    _last =
        nlohmann::json{{"play_times", plays},
                       {"levels", {{"spin", levels[0]}, {"fuel", levels[1]}, {"coin", levels[2]}}}};
    return why.str();
}
