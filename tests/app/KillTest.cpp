// The bot's runs SIGKILLed at random moments, over and over on one data directory: after every
// kill the store opens, passes SQLite's integrity check, and keeps the ledger with the play lines
// printed so far (nothing reported goes backwards, no coins spent without their level).
// SAWFLING_KILL_SEED=<n> replays a sequence; the seeds are printed.
#include "tests/app/SaveLedger.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitized builds run several times slower; fewer kills keep the suite's time in bounds.
constexpr int KILLS = 25;
#else
constexpr int KILLS = 100;
#endif

uint64_t BaseSeed() {
    if (const char* env = std::getenv("SAWFLING_KILL_SEED")) return std::strtoull(env, nullptr, 10);
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}
} // namespace

TEST(KillTest, RandomKillsNeverLoseOrCorruptProgress) {
    TempDir dir;
    const std::string store = dir.File("prefs.sqlite3");
    const uint64_t base = BaseSeed();
    std::mt19937_64 random(base);
    // Start-up and the first plays take about a second of a debug build; kills land all over it.
    std::uniform_int_distribution<int> delayMs(20, 1200);
    std::printf("kill test: base seed %llu (SAWFLING_KILL_SEED=%llu replays it)\n",
                static_cast<unsigned long long>(base), static_cast<unsigned long long>(base));

    SaveLedger ledger;
    int kills = 0, checked = 0, lines = 0;
    for (int run = 0; run < KILLS; ++run) {
        const uint64_t botSeed = random() % 1000000;
        const auto delay = std::chrono::milliseconds(delayMs(random));
        ChildProcess game(SAWFLING_EXE, {"--headless", "--autoplay", "100000", "--seed",
                                         std::to_string(botSeed), "--data-dir", dir.Path()});
        const auto until = std::chrono::steady_clock::now() + delay;
        while (std::chrono::steady_clock::now() < until)
            if (!game.Pump(1ms)) break;
        game.Signal(SIGKILL);
        std::optional<int> end = game.Wait(10s);
        ASSERT_TRUE(end) << "run " << run << " did not end";
        ASSERT_EQ(*end, -SIGKILL) << "run " << run << " (bot seed " << botSeed
                                  << ") ended by itself: " << game.Err();
        ++kills;

        std::vector<nlohmann::json> printed = PlayLines(game.Out());
        lines += static_cast<int>(printed.size());
        std::string wrong = ledger.TakeLines(printed);
        ASSERT_EQ(wrong, "") << "run " << run << ", bot seed " << botSeed << ", killed after "
                             << delay.count() << " ms";
        if (!std::filesystem::exists(store)) continue; // killed before the store was made
        wrong = ledger.CheckStore(ReadStore(store));
        ++checked;
        ASSERT_EQ(wrong, "") << "run " << run << ", bot seed " << botSeed << ", killed after "
                             << delay.count() << " ms";
    }
    std::printf("kill test: %d kills, %d stores checked, %d play lines, %d stores ahead of the "
                "last line, %d holding an unbanked result, values gone backwards: %d, coins "
                "lost: %d\n",
                kills, checked, lines, ledger.unreported, ledger.unbanked, ledger.wentBackwards,
                ledger.coinsLost);
    EXPECT_GE(kills, KILLS);
    EXPECT_GT(lines, 0) << "no run lived long enough to print a play";
}
