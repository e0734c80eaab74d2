// Autoplay throughput: whole games played by the bot on the headless runtime, through the real touch path,
// as fast as the machine allows. One iteration is one game and the restart that follows it. Reported as
// game seconds per wall second ("game_s") and frames per wall second; the soak runs of later work rely on
// a 7 x 7 game staying far faster than real time.
#include <benchmark/benchmark.h>

#include "app/autoplay.h"
#include "backend/headless/headless_runtime.h"
#include "game/game_manager.h"
#include "scenes/scenes.h"

namespace {

void BM_AutoplayGame(benchmark::State& state) {
    const int mode = int(state.range(0));
    engine::HeadlessRuntime rt("", 1);
    registerScenes(rt.world());
    GameManager::currentMode_ID(rt.world()) = mode;
    rt.world().loadSceneNow(rt.world().sceneIndex("GamePlay"));
    app::AutoplayBot bot(rt.world(), [&rt] { rt.step(); }, 1);
    double gameSeconds = 0, frames = 0, drops = 0, stalls = 0;
    for (auto _ : state) {
        try {
            const app::GameReport r = bot.playGame();
            gameSeconds += r.gameSeconds;
            frames += double(r.frames);
            drops += r.drops;
            bot.replay();
        } catch (const app::AutoplayError&) {
            // A game the bot could not finish (the autoplay command reports it as an error line) is counted
            // and replaced by a fresh board, so the throughput figure still covers whole games.
            ++stalls;
            GameManager::currentMode_ID(rt.world()) = mode;
            rt.world().loadSceneNow(rt.world().sceneIndex("GamePlay"));
        }
    }
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["drops_per_game"] = benchmark::Counter(drops, benchmark::Counter::kAvgIterations);
    state.counters["stalls"] = stalls;
}
BENCHMARK(BM_AutoplayGame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
