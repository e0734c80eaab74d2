// One frame of a busy scene: 200 objects each with an updating component, and 50 overlap areas
// (40 static cells and the 10 areas of a dragged piece body). Budget: 2.5 µs (bench/run).
#include <benchmark/benchmark.h>

#include "backend/headless/headless_runtime.h"
#include "engine/collider.h"

namespace {

class Spinner : public engine::Component {
    ENGINE_COMPONENT(Spinner)
public:
    static void bindMethods(engine::MethodTable&) {}
    void update() override { gameObject().rotateZ(90.0f * world().time().delta); }
};

class Toucher : public engine::Component {
    ENGINE_COMPONENT(Toucher)
public:
    static void bindMethods(engine::MethodTable&) {}
    int stays = 0;
    void onOverlapStay(const engine::Overlap&) override { ++stays; }
};

void BM_FrameOf200ObjectsAnd50Areas(benchmark::State& state) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    for (int i = 0; i < 200; ++i) {
        engine::Object& o = w.createObject("obj" + std::to_string(i));
        o.setLocalPosition({float(i % 20) * 0.3f - 3, float(i / 20) * 0.5f - 2.5f, 0});
        o.addComponent<Spinner>();
        if (i < 40) {
            o.addComponent<engine::BoxArea>(1.0f, 1.0f);
        } else if (i < 50) {
            o.addComponent<engine::BoxArea>(0.5f, 0.5f).body = 1;
            o.addComponent<Toucher>();
        }
    }
    rt.frames(2);
    for (auto _ : state) rt.step();
    state.counters["objects"] = double(w.objectCount());
    state.counters["areas"] = double(w.colliders().size());
}
BENCHMARK(BM_FrameOf200ObjectsAnd50Areas)->Unit(benchmark::kMicrosecond);

}  // namespace
