// The turn of a pair leaves a fading copy of its dice at each of its six steps; the turn keeps its frames.
#include <gtest/gtest.h>

#include "board/board_fixture.h"
#include "engine/sprite.h"
#include "screens/turn_afterimage.h"

using boardtest::BoardFixture;

namespace {

int copies(engine::World& w) {
    int n = 0;
    for (engine::Object* o : w.objects()) n += !o->destroying() && o->name() == "TurnAfterimage";
    return n;
}

TEST(TurnAfterimage, EachOfTheSixStepsLeavesACopyOfEachDieThatFades) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({1, 3});
    engine::Object* piece = f.piece();
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece->getComponent<TurnAfterimage>(), nullptr);
    EXPECT_EQ(copies(f.world()), 0);
    f.rt().tap(piece->position());
    // The turn runs its steps one frame apart, as without the copies: -90 degrees after six.
    const int frames = f.framesUntil([&] { return piece->euler().z <= -90 + 1e-3f; }, 20);
    EXPECT_LE(frames, 6);
    f.frames(2);
    EXPECT_EQ(copies(f.world()), 6 * 2) << "six steps, two dice";
    EXPECT_EQ(piece->childCount(), 2u) << "the copies are no children of the piece";
    // Each copy shows its die's face, fainter.
    for (engine::Object* o : f.world().objects()) {
        if (o->destroying() || o->name() != "TurnAfterimage") continue;
        const auto* s = o->getComponent<engine::SpriteRenderer>();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->sprite == "die.1" || s->sprite == "die.3") << s->sprite;
        EXPECT_LT(s->color.a, TurnAfterimage::kStartAlpha + 1e-3f);
    }
    f.advance(TurnAfterimage::kSeconds + 0.05);
    EXPECT_EQ(copies(f.world()), 0);
}

TEST(TurnAfterimage, ADragLeavesNoCopies) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({2, 4});
    ASSERT_TRUE(f.dragDieTo(0, {0, 2, 0}));
    f.frames(3);
    EXPECT_EQ(copies(f.world()), 0);
}

}  // namespace
