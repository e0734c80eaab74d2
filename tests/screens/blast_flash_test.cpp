// The final blast's flash: the cells of the three rows and three columns the blast clears light up and fade,
// with a bigger burst that draws no more random numbers than the ordinary one; the board's rules see none of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "board/board_fixture.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "screens/blast_flash.h"

using boardtest::BoardFixture;

namespace {

BlastFlash* liveFlash(engine::World& w) {
    for (engine::Object* o : w.objects())
        if (!o->destroying())
            if (auto* f = o->getComponent<BlastFlash>()) return f;
    return nullptr;
}

TEST(BlastFlash, LightsTheBlastsRowsAndColumnsAndFades) {
    struct Case {
        const char* what;
        int row, col;  // where the third 7 lands
    };
    for (const Case& c : {Case{"middle", 2, 2}, Case{"left edge", 1, 1}, Case{"corner row", 0, 3}}) {
        SCOPED_TRACE(c.what);
        BoardFixture f(3);
        f.placeDie(c.row, c.col - 1, 7);
        f.placeDie(c.row, c.col + 1, 7);
        f.frames(1);
        f.replacePiece({7});
        f.settle();
        ASSERT_TRUE(f.dropAt(c.row, c.col));
        ASSERT_GT(f.framesUntil([&] { return liveFlash(f.world()) != nullptr; }, 300), 0);
        f.frames(1);  // the flash lays its tiles out when it starts
        BlastFlash* flash = liveFlash(f.world());
        ASSERT_NE(flash, nullptr);
        // One tile on every cell within one row or one column of the blast's cell, clipped at the edges.
        int expected = 0;
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) expected += std::abs(r - c.row) <= 1 || std::abs(col - c.col) <= 1;
        ASSERT_EQ(int(flash->tiles().size()), expected);
        for (const auto& t : flash->tiles()) {
            bool onACell = false;
            for (int r = 0; r < 5; ++r)
                for (int col = 0; col < 5; ++col) {
                    const engine::Vec3 a = t->position(), b = f.cellCentre(r, col);
                    if (std::hypot(a.x - b.x, a.y - b.y) < 1e-3f) {
                        onACell = true;
                        EXPECT_TRUE(std::abs(r - c.row) <= 1 || std::abs(col - c.col) <= 1);
                    }
                }
            EXPECT_TRUE(onACell);
            EXPECT_GT(t->getComponent<engine::SpriteRenderer>()->color.a, 0.8f) << "full at once";
        }
        auto* burst = flash->gameObject().getComponent<engine::ParticleEffect>();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->emitted(), 24) << "as many particles, so as many random draws, as the ordinary burst";
        EXPECT_GE(burst->size, 0.4f) << "big enough to see at phone size";
        f.advance(flash->seconds);
        for (const auto& t : flash->tiles()) EXPECT_LT(t->getComponent<engine::SpriteRenderer>()->color.a, 0.01f);
    }
}

}  // namespace
