#pragma once
// A board scene on the headless runtime, driven the way a player drives it: dice are put on cells the way a
// saved board is restored, the next piece is replaced the way undo replaces it, and pieces reach the board
// only through touches (down on the piece, several moves, a few frames over the target, up).
//
// Board pictures are written top row first, as the screen shows them: one character per cell, '.' for a
// free cell, '1'-'7' for a die, 'F' for the final die.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "board/grid_cells.h"
#include "board/rotation_script.h"
#include "engine/collider.h"
#include "engine/sprite.h"
#include "engine/object.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"
#include "seams/app_controller.h"

namespace boardtest {

class BoardFixture {
public:
    /// `prepare` runs on the store before the scene loads (stored scores, charges...).
    explicit BoardFixture(int mode = 1, uint64_t seed = 1,
                          const std::function<void(engine::KeyValueStore&)>& prepare = {},
                          const std::string& storePath = "")
        : mode_(mode), rt_(storePath, seed) {
        if (prepare) prepare(rt_.world().store());
        GameManager::currentMode_ID(rt_.world()) = mode;
        registerScenes(rt_.world());
        rt_.world().loadSceneNow(rt_.world().sceneIndex("GamePlay"));
    }
    engine::HeadlessRuntime& rt() { return rt_; }
    engine::World& world() { return rt_.world(); }
    GameManager& gm() { return *world().findComponent<GameManager>(); }
    int mode() const { return mode_; }
    int size() const { return scenes::boardSize(mode_); }

    /// Runs past the neighbour wiring (1 s after set-up) so merges can find neighbours.
    void settle() { rt_.advance(1.1); }
    void advance(double seconds) { rt_.advance(seconds); }
    void frames(int n) { rt_.frames(n); }

    /// Steps frames until the condition holds; returns how many frames it took, or -1 after `limit` frames.
    int framesUntil(const std::function<bool()>& cond, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (cond()) return i;
        }
        return -1;
    }

    int index(int row, int col) const { return row * size() + col; }
    engine::Object& cellObject(int row, int col) { return *gm().GridAll_CellsObjList.at(size_t(index(row, col))).get(); }
    GridCells& cell(int row, int col) { return *cellObject(row, col).getComponent<GridCells>(); }
    /// The die standing on a cell (its first child), or null.
    DiceCells* die(int row, int col) { return cell(row, col).dieOnCell(); }
    /// Value on a cell, 0 when no die stands there.
    int value(int row, int col) {
        DiceCells* d = die(row, col);
        return d ? d->DiceNumber : 0;
    }

    /// Puts a die on a cell as a restore does (no sound, no points, no merge test).
    void placeDie(int row, int col, int value) {
        gm().GridDiceInit_AfterSaveOnApplicationQuite(value, &cellObject(row, col));
    }
    /// Puts a whole picture on the board (top row first).
    void placeBoard(const std::vector<std::string>& rows) {
        ASSERT_EQ(int(rows.size()), size());
        for (int i = 0; i < size(); ++i) {
            ASSERT_EQ(int(rows[size_t(i)].size()), size());
            const int row = size() - 1 - i;
            for (int c = 0; c < size(); ++c) {
                const char ch = rows[size_t(i)][size_t(c)];
                if (ch >= '1' && ch <= '7') placeDie(row, c, ch - '0');
            }
        }
    }
    /// The board as a picture (top row first).
    std::vector<std::string> picture() {
        std::vector<std::string> out;
        for (int row = size() - 1; row >= 0; --row) {
            std::string line;
            for (int c = 0; c < size(); ++c) {
                const int v = value(row, c);
                line += v == 0 ? '.' : v == 8 ? 'F' : char('0' + v);
            }
            out.push_back(line);
        }
        return out;
    }
    /// Occupancy marks as a picture: 'X' occupied, '.' free.
    std::vector<std::string> marks() {
        std::vector<std::string> out;
        for (int row = size() - 1; row >= 0; --row) {
            std::string line;
            for (int c = 0; c < size(); ++c) line += cell(row, c).occupied() ? 'X' : '.';
            out.push_back(line);
        }
        return out;
    }

    engine::Object* piece() { return gm().TilePlaceHolder->child(0); }
    std::vector<int> pieceValues() {
        std::vector<int> v;
        if (engine::Object* p = piece())
            for (auto* ch : p->children()) v.push_back(ch->getComponent<DiceCells>()->DiceNumber);
        return v;
    }
    /// Replaces the next piece the way undo and the power-up do, and waits until its values have landed.
    void replacePiece(const std::vector<int>& values) {
        if (engine::Object* p = piece()) world().destroy(p);
        frames(1);
        gm().SpawnDiceNumberlist = values;
        gm().DiceInit_ToSpawnFun();
        advance(0.4);
    }

    /// World position of a cell's centre.
    engine::Vec3 cellCentre(int row, int col) { return cellObject(row, col).position(); }

    /// Drags the current piece so that its die `child` ends over the given world point, keeps it there a few
    /// frames, and releases. Returns false if there was no piece.
    bool dragDieTo(size_t child, engine::Vec3 target, int moves = 6, int hold = 3) {
        engine::Object* p = piece();
        if (!p || child >= p->childCount()) return false;
        auto* parent = p->getComponent<DiceCellsParent>();
        const engine::Vec3 start = p->position();
        const engine::Vec3 offset = p->child(child)->position() - start;
        const engine::Vec3 finger{target.x - offset.x, target.y - offset.y - parent->OffsetY, 0};
        rt_.touchDown(start);
        frames(1);
        for (int i = 1; i <= moves; ++i) {
            const float t = float(i) / float(moves);
            rt_.touchMove({start.x + (finger.x - start.x) * t, start.y + (finger.y - start.y) * t, 0});
            frames(1);
        }
        frames(hold);
        rt_.touchUp(finger);
        frames(1);
        return true;
    }
    /// Drops the current piece with its first die on (row, col); a pair's second die lands where the pair's
    /// orientation puts it (to the right when unturned).
    bool dropAt(int row, int col) { return dragDieTo(0, cellCentre(row, col)); }
    /// Drops and runs the hand-over, merges and the next piece.
    void dropAndWait(int row, int col, double seconds = 2.5) {
        ASSERT_TRUE(dropAt(row, col));
        advance(seconds);
    }
    /// Taps the piece (a pair turns) and lets the turn finish.
    void tapPiece() {
        engine::Object* p = piece();
        ASSERT_NE(p, nullptr);
        rt_.tap(p->position());
        frames(8);
    }

    /// How often a clip was played so far.
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& s : rt_.sounds())
            if (s.clip == clip) ++n;
        return n;
    }

private:
    int mode_;
    engine::HeadlessRuntime rt_;
};

}  // namespace boardtest
