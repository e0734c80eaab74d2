// The cost of verifying a posted score: replaying a ten-minute game (36,000 steps of 1/60 s) with the
// headless core, as the score server and the embedded service do for every post that carries a record. The
// game is one of the bot's, its inputs moved later by idle steps at its start so that it lasts ten minutes
// (the board waits for the first touch, so the game and its end are the same). One iteration is one
// verification: read the record, replay it, match its end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "replay/record_replay.h"
#include "scenes/scenes.h"

namespace {

constexpr uint64_t kTenMinutes = 36'000;

/// The bot's first game of `mode`, padded to ten minutes; empty when it cannot be made.
std::string tenMinuteRecord(int mode, int& score) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-replay-bench-" + std::to_string(::getpid()));
    std::ostringstream out, err;
    app::autoplayCommand({"--mode", std::to_string(mode), "--games", "1", "--seed", "7", "--records", dir.string()},
                         registerScenes, out, err);
    std::ifstream in(bestRecordPath(dir.string(), mode), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove_all(dir);
    std::string why;
    auto r = parseRecord(text.str(), why);
    if (!r || !r->end || r->end->steps > kTenMinutes) return "";
    const uint64_t idle = kTenMinutes - r->end->steps;
    for (auto& input : r->inputs) input.step += idle;
    r->end->steps = kTenMinutes;
    r->end->inputsDigest = inputsDigest(r->inputs);
    score = r->end->score;
    std::string padded = formatRecordHead(*r);
    for (const auto& input : r->inputs) padded += formatRecordInput(input);
    return padded + formatRecordEnd(*r->end);
}

void BM_VerifyTenMinuteGame(benchmark::State& state) {
    int score = 0;
    const std::string record = tenMinuteRecord(int(state.range(0)), score);
    if (record.empty()) return state.SkipWithError("the bot's game could not be recorded");
    if (const auto v = replay::verifyRecord(record, score); !v.verified)
        return state.SkipWithError(("the padded record does not verify: " + v.why).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(replay::verifyRecord(record, score).verified);
    state.counters["steps"] = benchmark::Counter(double(kTenMinutes) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    state.counters["record_bytes"] = double(record.size());
}
BENCHMARK(BM_VerifyTenMinuteGame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
