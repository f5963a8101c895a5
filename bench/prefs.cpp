// Cost of one preference write: the file store pays a durable commit (an fsync) per write, the
// memory store only the map update.
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

static void SqliteSetInt(benchmark::State& state) {
    // SAWFLING_BENCH_DIR puts the file on the disk under test; /tmp may be a RAM disk.
    const char* base = std::getenv("SAWFLING_BENCH_DIR");
    std::string pattern =
        (base ? fs::path(base) : fs::temp_directory_path()) / "sawfling-bench-XXXXXX";
    fs::path dir = ::mkdtemp(pattern.data());
    {
        auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::FILE_NAME);
        if (!opened) {
            state.SkipWithError(opened.ErrorMessage().c_str());
            return;
        }
        int i = 0;
        for (auto _ : state) benchmark::DoNotOptimize((*opened)->SetInt("TOTAL_COIN", ++i));
    }
    fs::remove_all(dir);
}
BENCHMARK(SqliteSetInt)->Unit(benchmark::kMicrosecond);

static void MemorySetInt(benchmark::State& state) {
    MemoryPrefsStore store;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("TOTAL_COIN", ++i));
}
BENCHMARK(MemorySetInt);
