// Board costs: the merge check and collapse on a full 7 x 7 board of equal dice, and the busiest frame of a
// long chain (4 -> 5 -> 6 -> 7 -> final die -> blast) on an otherwise full board, played through touches.
// Budget: the busiest frame within 1 % of a 60 Hz frame (167 us).
// And the merge search of the board model alone on square boards of 8 to 64 cells a side: the same group
// of three on an otherwise mismatched board must cost the same whatever the board's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "backend/headless/headless_runtime.h"
#include "board/board_model.h"
#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"

namespace {

struct Board {
    std::unique_ptr<engine::HeadlessRuntime> rt;
    GameManager* gm = nullptr;
    explicit Board(int mode = 1) : rt(std::make_unique<engine::HeadlessRuntime>()) {
        GameManager::currentMode_ID(rt->world()) = mode;
        registerScenes(rt->world());
        rt->world().loadSceneNow(rt->world().sceneIndex("GamePlay"));
        gm = rt->world().findComponent<GameManager>();
    }
    engine::Object& cell(int r, int c) { return *gm->GridAll_CellsObjList[size_t(r * gm->gridColumnsValue + c)].get(); }
    void place(int r, int c, int v) { gm->GridDiceInit_AfterSaveOnApplicationQuite(v, &cell(r, c)); }
    void replacePiece(std::vector<int> values) {
        if (auto* p = gm->TilePlaceHolder->child(0)) rt->world().destroy(p);
        rt->step();
        gm->SpawnDiceNumberlist = std::move(values);
        gm->DiceInit_ToSpawnFun();
        rt->advance(0.4);
    }
    /// Drag the piece's first die onto the cell through touches and release.
    void drop(int r, int c) {
        engine::Object* p = gm->TilePlaceHolder->child(0);
        const engine::Vec3 start = p->position();
        const engine::Vec3 offset = p->child(0)->position() - start;
        const engine::Vec3 t = cell(r, c).position();
        const engine::Vec3 finger{t.x - offset.x, t.y - offset.y - 1.2f, 0};
        rt->touchDown(start);
        rt->step();
        for (int i = 1; i <= 6; ++i) {
            const float k = float(i) / 6;
            rt->touchMove({start.x + (finger.x - start.x) * k, start.y + (finger.y - start.y) * k, 0});
            rt->step();
        }
        rt->frames(3);
        rt->touchUp(finger);
    }
};

/// Merge check and collapse start on a full board of equal dice: from the centre the search collects its row
/// and the three columns through it and its side neighbours (25 dice: a run stops at a die already in the
/// group) and starts their collapse.
void BM_MergeCheckAndCollapseFullBoard(benchmark::State& state) {
    size_t group = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<Board>(1);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) board->place(r, c, 3);
        board->rt->advance(1.1);  // links wired
        GridCells* centre = board->cell(3, 3).getComponent<GridCells>();
        state.ResumeTiming();
        const bool collapsed = centre->CheckToDiceMerged();
        benchmark::DoNotOptimize(collapsed);
        state.PauseTiming();
        group = centre->MergedDiceSaveInList.size();
        board.reset();
        state.ResumeTiming();
    }
    state.counters["group"] = double(group);
}
// Each iteration builds a fresh board (milliseconds, untimed), so the count is fixed.
BENCHMARK(BM_MergeCheckAndCollapseFullBoard)->Unit(benchmark::kMicrosecond)->Iterations(300);

/// The same collapse followed to its end (25 dice glide in, fly off one per 0.13 s; about 5 s of game time):
/// the reported time is the busiest of those frames, `frames` how many there were.
void BM_CollapseFramesFullBoard(benchmark::State& state) {
    int frames = 0;
    double total = 0;
    for (auto _ : state) {
        auto board = std::make_unique<Board>(1);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) board->place(r, c, 3);
        board->rt->advance(1.1);
        board->cell(3, 3).getComponent<GridCells>()->CheckToDiceMerged();
        double busiest = 0;
        total = 0;
        frames = 0;
        for (int i = 0; i < 360; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            board->rt->step();
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            busiest = std::max(busiest, dt);
            total += dt;
            ++frames;
        }
        state.SetIterationTime(busiest);
    }
    state.counters["frames"] = frames;
    state.counters["mean_us"] = total / frames * 1e6;
}
BENCHMARK(BM_CollapseFramesFullBoard)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

/// A long chain through touches on a full 7 x 7 board: a 4 dropped on the centre joins two 4s on its left,
/// the 5 joins two 5s above, the 6 two 6s on the right, the 7 two 7s below, and the final die spins and
/// blasts three rows and three columns. Reported time: the busiest frame from the drop to the end of the
/// blast; `frames` is how many frames that took.
void BM_BusiestFrameOfLongChain(benchmark::State& state) {
    int frames = 0;
    double total = 0;
    int score = 0;
    int busiestAt = 0;
    for (auto _ : state) {
        auto board = std::make_unique<Board>(1);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                if (r != 3 || c != 3) board->place(r, c, (r + c) % 2 ? 2 : 1);
        auto clear = [&](int r, int c) {
            auto& obj = board->cell(r, c);
            if (auto* d = obj.child(0)) board->rt->world().destroy(d);
            obj.getComponent<GridCells>()->markFree();
        };
        // Clear and refill the chain's cells (the restore makes dice; replacing a die needs a frame).
        const int chain[][3] = {{3, 2, 4}, {3, 1, 4}, {4, 3, 5}, {5, 3, 5}, {3, 4, 6}, {3, 5, 6}, {2, 3, 7}, {1, 3, 7}};
        for (auto& c : chain) clear(c[0], c[1]);
        board->rt->step();
        for (auto& c : chain) board->place(c[0], c[1], c[2]);
        board->replacePiece({4});
        board->rt->advance(1.1);
        board->drop(3, 3);
        double busiest = 0;
        total = 0;
        frames = 0;
        busiestAt = 0;
        // Drop frame onwards: four collapses (0.79 s each), the final die's growth and spin, the blast.
        for (int i = 0; i < 420; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            board->rt->step();
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (dt > busiest) {
                busiest = dt;
                busiestAt = i;
            }
            total += dt;
            ++frames;
        }
        score = board->gm->NewSCore;
        state.SetIterationTime(busiest);
    }
    state.counters["frames"] = frames;
    state.counters["mean_us"] = total / frames * 1e6;
    state.counters["busiest_at"] = busiestAt;  // frame index after the drop
    state.counters["score"] = score;  // 4 collapses of 3 dice (24) and the blast (10): 34 when the chain ran
}
BENCHMARK(BM_BusiestFrameOfLongChain)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

/// mergeGroup from the middle die of three 2s in a row, on a side x side board whose other dice repeat 3 4 5 6
/// so that no other two neighbours are equal.
void BM_MergeSearchBoardSide(benchmark::State& state) {
    const int side = int(state.range(0));
    BoardModel b = BoardModel::empty(side, side);
    for (int k = 0; k < b.size(); ++k) {
        b.die[size_t(k)] = 3 + (k % side + 2 * (k / side)) % 4;
        b.occupied[size_t(k)] = 1;
    }
    const int centre = (side / 2) * side + side / 2;
    for (int k : {centre - 1, centre, centre + 1}) b.die[size_t(k)] = 2;
    size_t group = 0;
    for (auto _ : state) {
        const std::vector<int> g = mergeGroup(b, centre);
        group = g.size();
        benchmark::DoNotOptimize(g.data());
    }
    state.counters["group"] = double(group);
}
BENCHMARK(BM_MergeSearchBoardSide)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kNanosecond);

}  // namespace
