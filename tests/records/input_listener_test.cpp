// The world's input listener: what a game record is made of, heard as the world hands it over.
#include <gtest/gtest.h>

#include <vector>

#include "backend/headless/headless_runtime.h"
#include "engine/input_record.h"

namespace {

using Kind = engine::InputRecord::Kind;

TEST(InputListener, HearsEveryInputWithTheFramesCompletedAndSnapsTouchesToTheGrid) {
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    std::vector<engine::InputRecord> heard;
    rt.frames(3);
    w.setInputListener([&](const engine::InputRecord& r) { heard.push_back(r); });
    w.touchDown({0.1f, -2.3f, 0});
    w.pressBack();
    w.pressKey({engine::KeyPress::Code::Char, 'u'});
    rt.step();  // frame 4: three completed before it
    EXPECT_EQ(w.pointer().x, engine::fromInputGrid(engine::toInputGrid(0.1f)));  // the game sees the snapped point
    w.touchUp({0.1f, -2.3f, 0});
    rt.step();
    w.notifyPause(true);  // between frames: five completed
    w.notifyPause(false);
    w.setInputListener(nullptr);
    w.touchDown({0.1f, 0.1f, 0});
    rt.step();
    EXPECT_EQ(w.pointer().x, 0.1f);  // nobody listens: delivered as given

    struct Want {
        Kind kind;
        uint64_t frame;
    };
    const std::vector<Want> want = {{Kind::Back, 3},  {Kind::Key, 3},   {Kind::Down, 3},
                                    {Kind::Up, 4},    {Kind::Pause, 5}, {Kind::Resume, 5}};
    ASSERT_EQ(heard.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(heard[i].kind, want[i].kind) << i;
        EXPECT_EQ(heard[i].frame, want[i].frame) << i;
    }
    EXPECT_EQ(heard[1].keyChar, 'u');
    EXPECT_EQ(heard[2].point.y, engine::fromInputGrid(engine::toInputGrid(-2.3f)));
    EXPECT_EQ(engine::toInputGrid(heard[2].point.x) * engine::kInputGrid, heard[2].point.x);
}

}  // namespace
