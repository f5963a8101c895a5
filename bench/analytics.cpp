// Cost on the frame loop of one score event: encoding it and a durable commit (an fsync) into
// the outbox, with the capacity trim that every append runs.
#include "platform/analytics/LocalAnalytics.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

static void LogScoreEvent(benchmark::State& state) {
    // SAWFLING_BENCH_DIR puts the file on the disk under test; /tmp may be a RAM disk.
    const char* base = std::getenv("SAWFLING_BENCH_DIR");
    std::string pattern =
        (base ? fs::path(base) : fs::temp_directory_path()) / "sawfling-bench-XXXXXX";
    fs::path dir = ::mkdtemp(pattern.data());
    {
        auto opened =
            Outbox::Open(dir / LocalAnalytics::FILE_NAME, LocalAnalytics::OUTBOX_CAPACITY);
        if (!opened) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        LocalAnalytics analytics(std::move(opened.outbox), {}); // no address: it only keeps
        int64_t plays = 0;
        for (auto _ : state)
            analytics.LogEvent(AnalyticsNames::EVENT_POST_SCORE,
                               {{std::string(AnalyticsNames::PARAMETER_SCORE), 27.32},
                                {"play_times", ++plays},
                                {"spin", int64_t{3}},
                                {"boost", int64_t{2}},
                                {"coin", int64_t{4}}});
        state.counters["kept"] = static_cast<double>(analytics.Queued());
    }
    fs::remove_all(dir);
}
// Past 10,000 the trim deletes a row with every append.
BENCHMARK(LogScoreEvent)->Unit(benchmark::kMicrosecond)->Iterations(12'000);
