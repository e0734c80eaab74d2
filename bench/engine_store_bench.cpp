// Opening the store at start-up, with its full integrity check, on a store of the size a long-played game
// leaves: 300 keys (three saved boards of strings, scores, charges, flags). The raw checks are measured too,
// to show what the full check costs over the quick one. Budget for the whole open: 5 ms, well under a frame
// of the splash scene.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

/// A store file of `keys` entries, made once per benchmark and removed with it.
struct StoreFile {
    fs::path dir = fs::temp_directory_path() / ("dicefuse-store-bench-" + std::to_string(::getpid()));
    std::string path = (dir / "store.sqlite").string();

    explicit StoreFile(int keys) {
        fs::remove_all(dir);
        engine::Log log;
        engine::KeyValueStore store(log);
        store.open(path);
        for (int i = 0; i < keys; ++i) {
            if (i % 3 == 0)
                store.setInt("Counter" + std::to_string(i), i);
            else
                store.setString("GridTile" + std::to_string(i), "Cell_" + std::to_string(i % 7) + "_" +
                                                                    std::to_string(i / 7 % 7) + "," +
                                                                    std::to_string(i % 7 + 1));
        }
        store.flush();
    }
    ~StoreFile() { fs::remove_all(dir); }
};

void BM_OpenStoreOf300Keys(benchmark::State& state) {
    StoreFile file(300);
    engine::Log log;
    for (auto _ : state) {
        engine::KeyValueStore store(log);
        benchmark::DoNotOptimize(store.open(file.path));
    }
}
BENCHMARK(BM_OpenStoreOf300Keys)->Unit(benchmark::kMicrosecond);

void runCheck(benchmark::State& state, const char* pragma) {
    StoreFile file(300);
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

void BM_IntegrityCheckOf300Keys(benchmark::State& state) { runCheck(state, "PRAGMA integrity_check"); }
BENCHMARK(BM_IntegrityCheckOf300Keys)->Unit(benchmark::kMicrosecond);

void BM_QuickCheckOf300Keys(benchmark::State& state) { runCheck(state, "PRAGMA quick_check"); }
BENCHMARK(BM_QuickCheckOf300Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
