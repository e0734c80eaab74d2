#include "screens/blast_flash.h"

#include <cmath>

#include "engine/sprite.h"
#include "engine/world.h"
#include "game/game_manager.h"

void BlastFlash::start() {
    GameManager* gm = GameManager::instance(world()).get();
    if (!gm || gm->GridAll_CellsObjList.size() < 2) return;
    const engine::Object* first = gm->GridAll_CellsObjList[0].get();
    const engine::Object* second = gm->GridAll_CellsObjList[1].get();
    if (!first || !second) return;
    // Cells 0 and 1 are neighbours on a row: their distance is the board's cell pitch in world units.
    const engine::Vec3 a = first->position(), b = second->position();
    const float pitch = std::hypot(b.x - a.x, b.y - a.y);
    if (pitch <= 0) return;
    const engine::Vec3 at = gameObject().position();
    for (const auto& h : gm->GridAll_CellsObjList) {
        const engine::Object* cell = h.get();
        if (!cell) continue;
        const engine::Vec3 c = cell->position();
        // The rows and columns within one cell of the blast's own.
        if (std::fabs(c.x - at.x) > pitch * 1.5f && std::fabs(c.y - at.y) > pitch * 1.5f) continue;
        engine::Object& tile = world().createObject("FlashTile", &gameObject());
        tile.setPosition(c);
        auto& s = tile.addComponent<engine::SpriteRenderer>("flash", sortingOrder);
        s.size = {pitch * 1.08f, pitch * 1.08f};
        tiles_.push_back(&tile);
    }
}

void BlastFlash::update() {
    age_ += world().time().delta;
    const float t = seconds > 0 ? std::fmin(age_ / seconds, 1.0f) : 1.0f;
    // Full at once, then an ease-out fade while the tiles swell a little.
    const float alpha = (1 - t) * (1 - t);
    const float grow = 1 + 0.15f * t;
    for (const auto& h : tiles_)
        if (engine::Object* tile = h.get()) {
            if (auto* s = tile->getComponent<engine::SpriteRenderer>()) s->color.a = alpha;
            tile->setLocalScale({grow, grow, 1});
        }
}
