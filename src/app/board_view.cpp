/*
 * Answers questions about the board scene from handles gathered when a view is built, mostly
 * looking up positions, children and liveness again on each call. The constructor finds the
 * controller and copies its cell list; current() later tells whether that copy still matches.
 * Piece queries start from piece(), and fingerFor() combines the resulting die offset with a cell
 * position to aim a drag. cellAt() goes the other way, from a point to a cell index. Objects
 * marked for destruction are passed over in these look-ups, and touchTargetAt() works on the world
 * alone, without a view.
 */
#include "app/board_view.h"

#include <cmath>
#include <limits>

#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "board/grid_cells.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/game_manager.h"

namespace app {

namespace {
bool alive(const engine::Object* o) { return o && !o->destroying(); }

engine::Object* firstLiveChild(const engine::Object& o) {
    for (engine::Object* c : o.children())
        if (alive(c)) return c;
    return nullptr;
}
}  // namespace

// The registered instance is tried first; when it is absent or being destroyed, a search of the
// world decides instead.
GameManager* liveGameManager(engine::World& w) {
    if (GameManager* gm = GameManager::instance(w).get(); gm && !gm->destroying() && alive(&gm->gameObject()))
        return gm;
    GameManager* gm = w.findComponent<GameManager>();
    return gm && alive(&gm->gameObject()) ? gm : nullptr;
}

std::vector<engine::Object*> liveChildren(const engine::Object& o) {
    std::vector<engine::Object*> out;
    for (engine::Object* c : o.children())
        if (alive(c)) out.push_back(c);
    return out;
}

BoardView::BoardView(engine::World& w) : w_(w), gm_(liveGameManager(w)) {
    if (!gm_) return;
    // An entry is stored even when its handle is empty, so index k means the same cell in cells_,
    // cellParts_ and the controller's list.
    for (const auto& h : gm_->GridAll_CellsObjList) {
        engine::Object* o = h.get();
        cells_.push_back(h);
        cellParts_.emplace_back(o ? o->getComponent<GridCells>() : nullptr);
    }
}

bool BoardView::current() const {
    GameManager* gm = liveGameManager(w_);
    if (gm != gm_.get()) return false;
    // A view built without a controller stays current for as long as there still is none.
    if (!gm) return true;
    const auto& now = gm->GridAll_CellsObjList;
    if (now.size() != cells_.size()) return false;
    // Handles are compared position by position, so a rebuilt or reordered board of equal size
    // also counts as a change.
    for (size_t k = 0; k < now.size(); ++k)
        if (!(now[k] == cells_[k])) return false;
    return true;
}

GameManager* BoardView::manager() const { return gm_.get(); }

int BoardView::rows() const { return gm_ ? gm_->gridRowsValue : 0; }
int BoardView::columns() const { return gm_ ? gm_->gridColumnsValue : 0; }

engine::Object* BoardView::cellObject(int k) const {
    if (k < 0 || k >= int(cells_.size())) return nullptr;
    engine::Object* o = cells_[size_t(k)].get();
    return alive(o) ? o : nullptr;
}

GridCells* BoardView::cell(int k) const {
    // This call also bounds k; cellParts_ is as long as cells_, so the index below needs no check
    // of its own.
    if (!cellObject(k)) return nullptr;
    GridCells* c = cellParts_[size_t(k)].get();
    return c && !c->destroying() ? c : nullptr;
}

DiceCells* BoardView::dieOn(int k) const {
    engine::Object* o = cellObject(k);
    engine::Object* first = o ? firstLiveChild(*o) : nullptr;
    return first ? first->getComponent<DiceCells>() : nullptr;
}

bool BoardView::dropTarget(int k) const {
    GridCells* c = cell(k);
    // Both tests must pass: a cell marked free still refuses a drop while any live child, die or
    // not, remains on it.
    return c && !c->occupied() && !firstLiveChild(c->gameObject());
}

engine::Object* BoardView::piece() const {
    if (!gm_) return nullptr;
    engine::Object* holder = gm_->TilePlaceHolder.get();
    if (!alive(holder)) return nullptr;
    for (engine::Object* p : liveChildren(*holder)) {
        if (!p->getComponent<DiceCellsParent>()) continue;
        // A piece whose dice have all left is skipped, so a later child of the holder can be the
        // one on offer.
        for (engine::Object* d : liveChildren(*p))
            if (d->getComponent<DiceCells>()) return p;
    }
    return nullptr;
}

DiceCellsParent* BoardView::pieceComponent() const {
    engine::Object* p = piece();
    return p ? p->getComponent<DiceCellsParent>() : nullptr;
}

std::vector<DiceCells*> BoardView::pieceDice() const {
    std::vector<DiceCells*> out;
    if (engine::Object* p = piece())
        for (engine::Object* d : liveChildren(*p))
            if (auto* dc = d->getComponent<DiceCells>()) out.push_back(dc);
    return out;
}

engine::Vec3 BoardView::pieceTouchPoint() const {
    engine::Object* p = piece();
    if (!p) return {};
    if (auto* area = p->getComponent<engine::Collider>()) {
        engine::Vec3 centre;
        float hw = 0, hh = 0;
        area->worldBounds(centre, hw, hh);
        return {centre.x, centre.y, 0};
    }
    const engine::Vec3 at = p->position();
    return {at.x, at.y, 0};
}

engine::Vec3 BoardView::dieOffset(size_t i) const {
    engine::Object* p = piece();
    const auto dice = pieceDice();
    if (!p || i >= dice.size()) return {};
    // StartLerpPos is local to the piece. Subtracting the piece's position leaves only turn and
    // scale in the result, so the offset can be applied at another place on the board.
    return p->transformPoint(dice[i]->StartLerpPos) - p->position();
}

engine::Vec3 BoardView::fingerFor(int k) const {
    engine::Object* c = cellObject(k);
    DiceCellsParent* pc = pieceComponent();
    if (!c || !pc) return {};
    // Works backwards from the cell to the piece, then to the finger. With the cell at (2, 3), a
    // die offset of (-0.5, 0) and OffsetY 1.5, the piece must be at (2.5, 3) and the finger at
    // (2.5, 1.5).
    const engine::Vec3 target = c->position() - dieOffset(0);
    return {target.x, target.y - pc->OffsetY, 0};
}

int BoardView::cellAt(const engine::Vec3& p) const { return cellAt(p, cellCentres()); }

BoardView::Centres BoardView::cellCentres() const {
    Centres out{std::vector<engine::Vec3>(cells_.size()), std::vector<char>(cells_.size(), 0)};
    for (int k = 0; k < int(cells_.size()); ++k)
        if (const engine::Object* c = cellObject(k)) {
            out.at[size_t(k)] = c->position();
            out.live[size_t(k)] = 1;
        }
    return out;
}

int BoardView::cellAt(const engine::Vec3& p, const Centres& cells) const {
    // A lone cell has no neighbour to measure the spacing from, so every point maps to cell 0.
    if (cells_.size() < 2) return cells_.empty() ? -1 : 0;
    // The cells as they were when the centres were taken, in this frame: the plan asks this for every cell
    // and every turn, and looking each cell up again made it a walk over the board per question.
    const std::vector<engine::Vec3>& centres = cells.at;
    const std::vector<char>& live = cells.live;
    // Cells of one board are laid out on a regular grid: neighbours in a row are one spacing apart.
    if (!live[0] || !live[1]) return -1;
    const engine::Vec3 d = centres[1] - centres[0];
    const float half = 0.5f * std::sqrt(d.x * d.x + d.y * d.y);
    // The nearest cell by std::hypot, the first of equals. The squares of the distances (exact enough in
    // double) rule out every cell that cannot come near the closest one, so hypot runs only for the few left.
    const auto square = [&](int k) {
        const double dx = centres[size_t(k)].x - p.x, dy = centres[size_t(k)].y - p.y;
        return dx * dx + dy * dy;
    };
    double least = std::numeric_limits<double>::infinity();
    for (int k = 0; k < int(cells_.size()); ++k)
        if (const double s = square(k); s < least && live[size_t(k)]) least = s;
    int best = -1;
    float bestDist = std::numeric_limits<float>::max();
    for (int k = 0; k < int(cells_.size()); ++k) {
        // The small slack keeps cells whose float distance could round to a tie or swap order with
        // the closest. The negated comparison also drops NaN distances, so a NaN point ends at -1.
        if (!(square(k) <= least * (1 + 1e-5)) || !live[size_t(k)]) continue;
        const engine::Vec3 q = centres[size_t(k)];
        const float dist = std::hypot(q.x - p.x, q.y - p.y);
        if (dist < bestDist) {
            bestDist = dist;
            best = k;
        }
    }
    // The reach is a circle and its edge is excluded. With a spacing of 1, a point 0.5 from the
    // centre gives -1, and so does one offset by (0.4, 0.4), at about 0.57.
    return bestDist < half ? best : -1;
}

engine::Object* touchTargetAt(engine::World& w, const engine::Vec3& p) {
    // Mirrors the engine's picking: the topmost widget that takes touches, else the nearest touch area.
    engine::Widget* top = nullptr;
    for (engine::Widget* wd : w.widgets()) {
        if (wd->destroying() || !alive(&wd->gameObject()) || !wd->isActiveAndEnabled() || !wd->takesTouches() ||
            !wd->contains(p))
            continue;
        // On equal layers the later widget in the list wins.
        if (!top || wd->layer >= top->layer) top = wd;
    }
    if (top) return &top->gameObject();
    engine::Collider* hit = nullptr;
    float hitZ = 0;
    for (engine::Collider* c : w.colliders()) {
        if (c->destroying() || !alive(&c->gameObject()) || !c->isActiveAndEnabled() || !c->touchable ||
            !c->containsPoint(p))
            continue;
        const float z = c->gameObject().position().z;
        // The smallest z wins, and a tie goes to the later collider. The test on hit lets the
        // first candidate in whatever its z, since hitZ starts at 0.
        if (!hit || z <= hitZ) {
            hit = c;
            hitZ = z;
        }
    }
    return hit ? &hit->gameObject() : nullptr;
}

}  // namespace app
