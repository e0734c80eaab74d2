#include "app/invariants.h"

#include <algorithm>

#include "app/board_view.h"
#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "board/grid_cells.h"
#include "board/rotation_script.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/store_codec.h"

namespace app {

namespace {

/// The final die's end step runs in the frame its timer, stepped as the spin steps it, reaches this.
constexpr float kSpinEnd = 2.2f;
constexpr float kSpinStep = 0.02f;
constexpr int kBlastPoints = 10;

std::string cellText(int k) { return "cell " + std::to_string(k); }

}  // namespace

std::vector<std::string> InvariantChecker::check(engine::World& w) {
    std::vector<std::string> out;
    const BoardView b(w);
    checkCells(b, out);
    checkScore(b, out);
    checkStore(w, out);
    return out;
}

void InvariantChecker::checkCells(const BoardView& b, std::vector<std::string>& out) {
    // Game over clears the board by sending the dice away while the cells keep their states: from then on
    // the cells are not a board any more.
    const int cells = b.manager() && b.manager()->gameEnding ? 0 : b.cellCount();
    for (int k = 0; k < cells; ++k) {
        engine::Object* o = b.cellObject(k);
        const GridCells* c = b.cell(k);
        if (!o || !c) continue;
        const auto* area = o->getComponent<engine::Collider>();
        const bool areaOn = area && area->enabled();
        const auto kids = liveChildren(*o);
        if (c->occupied()) {
            if (kids.empty() || !kids[0]->getComponent<DiceCells>())
                out.push_back(cellText(k) + " is occupied but its first child is no die");
            if (areaOn) out.push_back(cellText(k) + " is occupied but its overlap area is on");
        } else if (!areaOn) {
            out.push_back(cellText(k) + " is free but its overlap area is off");
        }
        for (const engine::Object* kid : kids) {
            const DiceCells* d = kid->getComponent<DiceCells>();
            if (!d || kid->getComponent<RotationScript>()) continue;
            if (d->DiceNumber < 1 || d->DiceNumber > kHighestDieValue)
                out.push_back(cellText(k) + " holds a die of value " + std::to_string(d->DiceNumber));
        }
    }
    if (const GameManager* gm = b.manager(); gm && gm->TilePlaceHolder) {
        const auto inHolder = liveChildren(*gm->TilePlaceHolder);
        const auto pieces = std::count_if(inHolder.begin(), inHolder.end(), [](const engine::Object* o) {
            return o->getComponent<DiceCellsParent>() != nullptr;
        });
        if (pieces > 1) out.push_back("the holder holds " + std::to_string(pieces) + " pieces");
    }
}

void InvariantChecker::checkScore(const BoardView& b, std::vector<std::string>& out) {
    GameManager* gm = b.manager();
    if (!gm) {
        game_ = {};
        return;
    }
    const int n = b.cellCount();
    auto mergedId = [&b](int k) {
        const GridCells* c = b.cell(k);
        return c ? c->AfterMergedNewDice.id() : 0;
    };
    if (!(game_ == engine::Handle<GameManager>(gm)) || int(lastMerged_.size()) != n) {
        // A new board: whatever it starts with (a restored score, collapses made before) is its baseline.
        game_ = gm;
        expected_ = gm->scoreToSave();
        lastMerged_.assign(size_t(n), 0);
        for (int k = 0; k < n; ++k) lastMerged_[size_t(k)] = mergedId(k);
        spinners_.clear();
    }

    // Collapses since the last call: a cell whose newest collapse die changed. Its group is still listed.
    for (int k = 0; k < n; ++k) {
        const uint64_t id = mergedId(k);
        if (id == lastMerged_[size_t(k)]) continue;
        lastMerged_[size_t(k)] = id;
        const GridCells* c = b.cell(k);
        if (!c->AfterMergedNewDice) continue;
        const auto group = std::count_if(c->MergedDiceSaveInList.begin(), c->MergedDiceSaveInList.end(),
                                         [](const auto& h) { return bool(h); });
        expected_ += 2 * group;
    }

    // Final blasts: a final die whose timer reached the end while it stood on a cell. The blast removes the
    // die in that very frame, so a die that vanished just as its next step would have reached the end counts.
    for (Spinner& s : spinners_) {
        const RotationScript* r = s.die.get();
        const bool gone = !r || r->destroying() || r->gameObject().destroying();
        const bool reached = gone ? s.spinning && s.timer + kSpinStep >= kSpinEnd : r->timerz >= kSpinEnd;
        if (reached && !s.blasted) {
            s.blasted = true;
            expected_ += kBlastPoints;
        }
        if (gone) s.die = {};
    }
    std::erase_if(spinners_, [](const Spinner& s) { return !s.die; });
    for (int k = 0; k < n; ++k) {
        if (engine::Object* o = b.cellObject(k))
            for (engine::Object* kid : liveChildren(*o))
                if (auto* r = kid->getComponent<RotationScript>()) {
                    auto it = std::find_if(spinners_.begin(), spinners_.end(),
                                           [r](const Spinner& s) { return s.die.get() == r; });
                    if (it == spinners_.end()) it = spinners_.insert(spinners_.end(), Spinner{r});
                    it->spinning = r->ImRoted;
                    it->timer = r->timerz;
                }
    }

    const long long score = gm->scoreToSave();
    if (score != expected_) {
        out.push_back("score " + std::to_string(score) + " (counted up and still to count) but the collapses and "
                      "blasts pay " + std::to_string(expected_));
        expected_ = score;  // said once; followed from here on
    }
}

void InvariantChecker::checkStore(engine::World& w, std::vector<std::string>& out) {
    const engine::KeyValueStore& store = w.store();
    auto inRange = [&](const std::string& key, int highest) {
        if (key.empty() || !store.hasKey(key)) return;
        if (!store.holdsInt(key)) {
            out.push_back("stored " + key + " is not a number");
            return;
        }
        const int v = store.getInt(key);
        if (v < 0 || v > highest)
            out.push_back("stored " + key + " is " + std::to_string(v) + ", outside 0 to " + std::to_string(highest));
    };
    inRange(kUndoChargesKey, kMostCharges);
    inRange(kPowerUpChargesKey, kMostCharges);
    for (int mode = 1; mode <= 3; ++mode) {
        inRange(savedScoreKey(mode), kHighestScore);
        inRange(bestScoreKey(mode), kHighestScore);
    }
}

}  // namespace app
