// The board scene's content and layout: the names the components look up, the boards and their wiring, the
// geometry a dragged piece relies on, and the sound effects it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/collider.h"
#include "board/board_fixture.h"
#include "scenes/templates.h"
#include "screens/ui_controller.h"

using boardtest::BoardFixture;
using engine::Vec3;

namespace {

TEST(GamePlayScene, ObjectsLookedUpByNameCarryTheirComponents) {
    BoardFixture f(1);
    auto* gmObj = f.world().find("GameManger");
    ASSERT_NE(gmObj, nullptr);
    EXPECT_NE(gmObj->getComponent<GameManager>(), nullptr);
    auto* ui = f.world().find("UIManager");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->getComponent<UI_Controller>(), nullptr);
    EXPECT_TRUE(ui->getComponent<UI_Controller>()->aduioPlaySourec);
    auto& gm = f.gm();
    EXPECT_TRUE(gm.uiControllerScr.get() == ui->getComponent<UI_Controller>());
    EXPECT_TRUE(gm.TilePlaceHolder);
    EXPECT_TRUE(gm.topCornerDumbPosObj);
    // The game over box is in the scene from the start but hidden.
    EXPECT_FALSE(gm.GameOverDB->activeSelf());
    EXPECT_GE(gm.DiceSprite.size(), 7u);
    // With at least as many circles as backgrounds, an index that is valid for a background is
    // valid for its circle too.
    EXPECT_GE(gm.RotatecircleSprlist.size(), gm.BgSpritelist.size());
    EXPECT_TRUE(gm.SingleDiceObj && gm.DoubleDicesObj && gm.NextDiceAfterMergedObj && gm.FinalDiceObj);
    EXPECT_EQ(gm.UndoBtn->childCount() >= 3, true);
    EXPECT_EQ(gm.powerUpBtn->childCount() >= 3, true);
    // Every cell is given the controller by the scene.
    for (auto& h : gm.GridAll_CellsObjList) EXPECT_TRUE(h->getComponent<GridCells>()->gameManagerScript.get() == &gm);
}

TEST(GamePlayScene, LayoutRowZeroAtTheBottomSpacingByModeCentredAndInsideTheDragBox) {
    for (int mode : {1, 2, 3}) {
        BoardFixture f(mode);
        SCOPED_TRACE("mode " + std::to_string(mode));
        // The spacing grows as the boards get smaller. Seven cells at 0.84 take 5.88 of the 6
        // units between -3 and 3; five at 1.2 take all 6.
        const float sp = mode == 1 ? 0.84f : mode == 2 ? 0.96f : 1.2f;
        EXPECT_NEAR(scenes::cellSpacing(mode), sp, 1e-6);
        float sumX = 0;
        for (int r = 0; r < f.size(); ++r)
            for (int c = 0; c < f.size(); ++c) {
                const Vec3 p = f.cellCentre(r, c);
                sumX += p.x;
                // Half a spacing past the centre is the cell's outer edge, so the whole cell has
                // to lie inside the box, not just its middle.
                EXPECT_GE(p.x - sp / 2, -3.0f);
                EXPECT_LE(p.x + sp / 2, 3.0f);
                if (c + 1 < f.size()) {
                    EXPECT_NEAR(f.cellCentre(r, c + 1).x - p.x, sp, 1e-4);
                    EXPECT_NEAR(f.cellCentre(r, c + 1).y, p.y, 1e-4);
                }
                if (r + 1 < f.size()) {
                    // The "top" neighbour (index + columns) is the cell above on screen.
                    EXPECT_NEAR(f.cellCentre(r + 1, c).y - p.y, sp, 1e-4);
                    EXPECT_NEAR(f.cellCentre(r + 1, c).x, p.x, 1e-4);
                }
            }
        // Columns placed evenly about x = 0 cancel out, so a sum away from zero means the board is
        // off centre.
        EXPECT_NEAR(sumX, 0, 1e-3);
        // The holder is below the bottom row.
        const Vec3 holder = f.gm().TilePlaceHolder->position();
        // The holder needs 0.9 units of room above its centre before the bottom row's lower edge.
        EXPECT_LT(holder.y + 0.9f, f.cellCentre(0, 0).y - sp / 2);
        EXPECT_NEAR(holder.x, 0, 1e-6);
    }
}

/// The world rectangle (centre, half extents) of what an object draws: its sprite or its widget.
struct Drawn {
    std::string name;
    float x, y, halfW, halfH;
};

// Collects what is on screen right now. Objects that are hidden, being destroyed or without a size
// are left out, so callers can treat each entry as visible.
std::vector<Drawn> drawnObjects(engine::World& w) {
    std::vector<Drawn> out;
    for (engine::Object* o : w.objects()) {
        if (o->destroying() || !o->activeInHierarchy()) continue;
        engine::Vec2 size{0, 0};
        if (auto* s = o->getComponent<engine::SpriteRenderer>(); s && s->enabled()) size = s->size;
        // An object can carry several of these at once, such as a button with an image; the
        // largest width and height are kept, so the rectangle covers them all.
        for (auto* wd : {static_cast<engine::Widget*>(o->getComponent<engine::Image>()),
                         static_cast<engine::Widget*>(o->getComponent<engine::Button>()),
                         static_cast<engine::Widget*>(o->getComponent<engine::Text>())})
            if (wd && wd->enabled()) size = {std::max(size.x, wd->size.x), std::max(size.y, wd->size.y)};
        if (size.x <= 0) continue;
        // The lossy scale includes the parents' scales. Its sign is dropped below, since a
        // mirrored object takes up the same room.
        const Vec3 p = o->position(), sc = o->lossyScale();
        out.push_back({o->name(), p.x, p.y, std::fabs(size.x * sc.x) / 2, std::fabs(size.y * sc.y) / 2});
    }
    return out;
}

TEST(GamePlayScene, OnANineBySixteenPhoneEverythingOnTheBoardScreenIsInView) {
    // 1080 x 1920 (ratio 0.56) is a screen the fitting leaves alone: the scene's own camera must show the
    // widest board, its frame included, and the top bar, the holder and the buttons, with a small margin.
    constexpr float kMargin = 0.05f;
    for (int mode : {1, 2, 3}) {
        BoardFixture f(mode);
        SCOPED_TRACE("mode " + std::to_string(mode));
        f.frames(30);  // the first piece has glided into the holder
        const engine::Camera& cam = f.world().camera();
        // The camera's size is half the height it shows; times the aspect it gives half the width.
        // At 1080 x 1920 the aspect is 0.5625.
        const float halfH = cam.size;
        const float halfW = cam.size * cam.aspect(f.world().screen());
        int checked = 0;
        for (const Drawn& d : drawnObjects(f.world())) {
            // The theme pictures fill the screen and more by design.
            if (d.name == "Background" || d.name == "RotateCircle") continue;
            SCOPED_TRACE(d.name);
            // The distance from the camera's centre plus the object's half extent is its farthest
            // edge, which must stop 0.05 units short of the view's edge.
            EXPECT_LE(std::fabs(d.x - cam.position.x) + d.halfW, halfW - kMargin);
            EXPECT_LE(std::fabs(d.y - cam.position.y) + d.halfH, halfH - kMargin);
            ++checked;
        }
        // This keeps the loop honest: if the drawn objects were not found, no comparison would run
        // and the test would pass on nothing.
        EXPECT_GT(checked, f.size() * f.size()) << "every cell's tile at least";
    }
}

TEST(GamePlayScene, TheBackgroundCoversEveryScreenTheCameraShows) {
    // The tallest and the widest screens the board is fitted for: 1440 x 3200 (camera 6.4) and 1536 x 2048.
    for (engine::Screen screen : {engine::Screen{1440, 3200, 0}, engine::Screen{1536, 2048, 0},
                                  engine::Screen{1080, 1920, 0}}) {
        BoardFixture f(1, 1, [&](engine::KeyValueStore&) {});
        f.world().screen() = screen;
        // The scene is loaded again after the screen is changed, so that whatever it fits to the
        // screen is fitted to this one and not to the fixture's.
        f.world().loadSceneNow(f.world().sceneIndex("GamePlay"));
        f.frames(1);
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        const engine::Camera& cam = f.world().camera();
        // On the tallest screen the aspect is 0.45, so a camera size of 6.4 shows 2.88 units to
        // each side of its centre.
        const float halfH = cam.size, halfW = cam.size * cam.aspect(screen);
        bool found = false;
        for (const Drawn& d : drawnObjects(f.world()))
            if (d.name == "Background") {
                found = true;
                EXPECT_GE(d.halfW, halfW);
                EXPECT_GE(d.halfH, halfH);
            }
        // The background must also exist and be visible; without this its absence would pass
        // unnoticed.
        EXPECT_TRUE(found);
    }
}

TEST(GamePlayScene, TheTopBarHasThePauseButtonAndTheBoardsHomeButtonAboveTheBoard) {
    BoardFixture f(3);
    // Mode 3 has five rows and row 0 is the lowest, so row 4 plus half a spacing is the board's
    // upper edge.
    const float boardTop = f.cellCentre(4, 0).y + scenes::cellSpacing(3) / 2;
    struct Expect {
        const char* name;
        const char* target;
        const char* operation;
    };
    for (const Expect& e : {Expect{"PauseBtn", "UI_Controller", "ActiveDB"},
                            Expect{"BoardHomeBtn", "GameManager", "GotoHomeBtn"}}) {
        SCOPED_TRACE(e.name);
        engine::Object* o = f.world().find(e.name);
        ASSERT_NE(o, nullptr);
        auto* b = o->getComponent<engine::Button>();
        ASSERT_NE(b, nullptr);
        // Exactly one binding, since a second would run another operation on the same click. The
        // reads of onClick[0] below rely on it.
        ASSERT_EQ(b->onClick.size(), 1u);
        EXPECT_EQ(std::string(b->onClick[0].target->className()), e.target);
        EXPECT_EQ(b->onClick[0].method, e.operation);
        // The button's lower edge counts, not its centre, so no part of it may hang over the
        // board.
        EXPECT_GT(o->position().y - b->size.y / 2, boardTop);
    }
    // One pause button only: the pause menu binds the scene's own.
    int pauseButtons = 0;
    // Bindings are counted, not buttons by name, so a second button that opens the same box under
    // another name is found too.
    for (engine::Object* o : f.world().objects())
        if (auto* b = o->getComponent<engine::Button>())
            for (const auto& bind : b->onClick) pauseButtons += bind.method == "ActiveDB";
    EXPECT_EQ(pauseButtons, 1);
}

TEST(GamePlayScene, CellNamesAreUniquePerBoardWithoutCommas) {
    BoardFixture f(1);
    for (auto* board : {f.gm().HardGridParentObj.get(), f.gm().MediumGridParentObj.get(), f.gm().EasyGridParentObj.get()}) {
        // The set is new for each board: names must differ within a board but may come back on
        // another.
        std::set<std::string> names;
        for (auto* cell : board->children()) {
            EXPECT_EQ(cell->name().find(','), std::string::npos);
            // The insert reports false when the name is already there, which is how a duplicate
            // shows.
            EXPECT_TRUE(names.insert(cell->name()).second) << cell->name();
            EXPECT_NE(cell->getComponent<GridCells>(), nullptr);
            EXPECT_EQ(cell->childCount(), 0u) << "a cell's children are dice only";
        }
    }
}

TEST(GamePlayScene, CellsAreStaticAreasThatTakeNoTouchesAndPiecesAreOneBody) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({1, 2});
    auto* area = f.cellObject(0, 0).getComponent<engine::Collider>();
    // Body 0 is what the cells have; a piece has a number of its own, shared by its dice.
    EXPECT_EQ(area->body, 0);
    EXPECT_FALSE(area->touchable);
    engine::Object* p = f.piece();
    const int body = p->getComponent<engine::Collider>()->body;
    EXPECT_NE(body, 0);
    EXPECT_TRUE(p->getComponent<engine::Collider>()->touchable);
    for (auto* d : p->children()) {
        EXPECT_EQ(d->getComponent<engine::Collider>()->body, body);
        // Only the piece itself can be touched, so a touch takes hold of the whole pair and never
        // of one die.
        EXPECT_FALSE(d->getComponent<engine::Collider>()->touchable);
    }
}

/// Sweeps a dragged piece in fine steps over a two-by-two block of cells (the layout repeats, so that covers
/// every place between cells): at every place each die overlaps at most one cell, and the two dice of a pair
/// never the same one, in both orientations.
TEST(GamePlayScene, ADieOverlapsAtMostOneCellAndThePairsDiceNeverTheSame) {
    for (int mode : {1, 2, 3}) {
        for (bool turned : {false, true}) {
            BoardFixture f(mode);
            f.settle();
            f.replacePiece({1, 2});
            if (turned) f.tapPiece();
            engine::Object* p = f.piece();
            // No touch picks the piece up in this test, so the dice's colliders are switched on by
            // hand.
            for (auto* d : p->children()) d->getComponent<engine::Collider>()->setEnabled(true);
            std::vector<engine::Collider*> cells;
            std::vector<Vec3> centres;
            for (auto& h : f.gm().GridAll_CellsObjList) {
                cells.push_back(h->getComponent<engine::Collider>());
                centres.push_back(h->position());
            }
            int samples = 0;
            const float sp = scenes::cellSpacing(mode);
            const Vec3 from = f.cellCentre(1, 1);
            // Two spacings in steps of 0.02 make about 84 steps each way in mode 1, some 7,000
            // places, and more in the wider modes. The count at the end shows that the sweep
            // really ran.
            for (float y = from.y; y <= from.y + 2 * sp; y += 0.02f)
                for (float x = from.x; x <= from.x + 2 * sp; x += 0.02f) {
                    // The piece is moved directly, with no frames run in between, so the result
                    // depends on the geometry alone.
                    p->setPosition({x, y, 0});
                    int hits[2] = {-1, -1};
                    for (size_t i = 0; i < 2; ++i) {
                        int count = 0;
                        auto* die = p->child(i)->getComponent<engine::Collider>();
                        const Vec3 at = p->child(i)->position();
                        // Cells more than one and a half spacings away are skipped to save overlap
                        // tests. That holds as long as a die and a cell together reach less far
                        // than that.
                        for (size_t k = 0; k < cells.size(); ++k)
                            if (std::abs(centres[k].x - at.x) < 1.5f * sp && std::abs(centres[k].y - at.y) < 1.5f * sp &&
                                die->overlaps(*cells[k])) {
                                ++count;
                                hits[i] = int(k);
                            }
                        ASSERT_LE(count, 1) << "mode " << mode << " at " << x << "," << y;
                    }
                    // When neither die touches a cell both entries are -1, and that equality is no
                    // clash.
                    if (hits[0] >= 0) {
                        ASSERT_NE(hits[0], hits[1]);
                    }
                    ++samples;
                }
            EXPECT_GT(samples, 6000);
        }
    }
}

TEST(GamePlayScene, EveryCellIsReachedByADraggedDie) {
    for (int mode : {1, 2, 3}) {
        BoardFixture f(mode);
        f.settle();
        f.replacePiece({1});
        for (int r = 0; r < f.size(); ++r)
            for (int c = 0; c < f.size(); ++c) {
                // The piece is never placed in this test, so the same one goes back to the holder
                // and serves for every cell.
                engine::Object* p = f.piece();
                // Drag over the cell, hold, then check the die's target and the highlight before letting go
                // back over the holder.
                const Vec3 start = p->position();
                const Vec3 target = f.cellCentre(r, c);
                f.rt().touchDown(start);
                f.frames(1);
                // A dragged piece rides 1.2 units above the finger, so the touch goes that far
                // below the cell for the die to lie on its centre.
                f.rt().touchMove({target.x, target.y - 1.2f, 0});
                f.frames(3);
                auto* d = p->child(0)->getComponent<DiceCells>();
                EXPECT_TRUE(d->ColidGridCell == &f.cellObject(r, c)) << "mode " << mode << " cell " << r << "," << c;
                EXPECT_TRUE(f.cell(r, c).highlightShown());
                // The same 1.2 units bring the piece back over the holder, where letting go places
                // nothing.
                f.rt().touchMove({start.x + 0.2f, start.y - 1.2f, 0});
                f.frames(2);
                f.rt().touchUp({start.x + 0.2f, start.y - 1.2f, 0});
                f.frames(40);
                // Forty frames are enough for the piece to glide home. Its place is relative to
                // the holder, so this reads the same wherever the holder stands.
                EXPECT_EQ(p->localPosition(), Vec3(0, 0, -1));
            }
    }
}

TEST(GamePlayScene, EdgeCellsAreReachedByBothDiceOfAPair) {
    for (int mode : {1, 2, 3}) {
        BoardFixture f(mode);
        f.settle();
        const int n = f.size();
        // Unturned: child 1 on the last column; turned: child 0 on the top row, child 1 on row 0.
        f.replacePiece({1, 2});
        // The drop names the cell of child 0 and child 1 lies to its right. In mode 3 that is row
        // 4, column 3 for the 1 and column 4 for the 2.
        ASSERT_TRUE(f.dropAt(n - 1, n - 2));
        f.advance(1.0);
        EXPECT_EQ(f.value(n - 1, n - 1), 2) << "mode " << mode;
        f.replacePiece({3, 4});
        f.tapPiece();
        // After the tap child 0 lies above child 1, so the 3 takes the top row and the 4 the row
        // below.
        ASSERT_TRUE(f.dropAt(n - 1, 0));
        f.advance(1.0);
        EXPECT_EQ(f.value(n - 1, 0), 3);
        EXPECT_EQ(f.value(n - 2, 0), 4);
        f.replacePiece({3, 4});
        f.tapPiece();
        // Here the second die is the one to aim with: it has to reach row 0, and the first then
        // lies in row 1. No value is on the board three times by now, so no merge changes what is
        // read.
        ASSERT_TRUE(f.dragDieTo(1, f.cellCentre(0, n - 1)));
        f.advance(1.0);
        EXPECT_EQ(f.value(0, n - 1), 4);
        EXPECT_EQ(f.value(1, n - 1), 3);
    }
}

TEST(GamePlayScene, BoardSoundsPlayThroughTheScreenControllerAndAreSilentWhileMuted) {
    for (bool muted : {false, true}) {
        BoardFixture f(3);
        // The rows are written as seen on screen, the last string being row 0, so the two 2s lie
        // at columns 0 and 1 of the bottom row.
        f.placeBoard({".....", ".....", ".....", ".....", "22..."});
        f.settle();
        // True is the silent state of this flag, whatever its name suggests.
        AppController::of(f.world()).isSound = muted;
        f.replacePiece({1, 2});
        f.tapPiece();       // swipe
        f.tapPiece();       // swipe
        f.replacePiece({2});
        // A single die has nothing to turn, so the tap gives the drag-back sound in place of the
        // swipe.
        f.tapPiece();       // dragback
        // The third 2 lands beside the other two and completes a group of three, hence one merge,
        // one new die and three destroyed.
        ASSERT_TRUE(f.dropAt(0, 2));  // placed, then merge, newdie and destroy x3
        f.advance(1.5);
        const std::vector<std::pair<std::string, int>> want = {
            {"swipe", 2}, {"dragback", 1}, {"placed", 1}, {"merge", 1}, {"newdie", 1}, {"destroy", 3}};
        // While muted each clip must count zero, though the same moves were made and the same
        // merge took place.
        for (const auto& [clip, count] : want) EXPECT_EQ(f.plays(clip), muted ? 0 : count) << clip;
    }
}

}  // namespace
