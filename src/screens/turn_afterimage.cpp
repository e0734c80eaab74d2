/*
 * Leaves fading copies of a piece's dice behind while it turns. Each update ages and fades the
 * copies in ghosts_, drops the finished ones, then compares the object's z angle with the last
 * frame's; a change while IsRotateFound is set makes leaveCopies add another set.
 */
#include "screens/turn_afterimage.h"

#include <algorithm>

#include "board/dice_cells_parent.h"
#include "engine/sprite.h"
#include "engine/world.h"

void TurnAfterimage::leaveCopies() {
    for (engine::Object* die : gameObject().children()) {
        const auto* face = die->getComponent<engine::SpriteRenderer>();
        if (!face || !face->enabled()) continue;
        engine::Object& copy = world().createObject("TurnAfterimage");
        copy.setPosition(die->position());
        copy.setLocalScale(die->lossyScale());
        // One sorting order below the die's face, so the copy is drawn behind it.
        auto& s = copy.addComponent<engine::SpriteRenderer>(face->sprite, face->sortingOrder - 1);
        s.size = face->size;
        s.color = face->color;
        s.color.a *= kStartAlpha;
        // The world removes the copy when its time is up; ghosts_ only drives the fade.
        world().destroy(&copy, kSeconds);
        ghosts_.push_back({&copy, 0});
    }
}

void TurnAfterimage::update() {
    const float dt = world().time().delta;
    for (Ghost& g : ghosts_) {
        g.age += dt;
        if (engine::Object* o = g.obj.get())
            if (auto* s = o->getComponent<engine::SpriteRenderer>())
                s->color.a = kStartAlpha * std::max(0.0f, 1 - g.age / kSeconds);
    }
    std::erase_if(ghosts_, [](const Ghost& g) { return !g.obj || g.age >= kSeconds; });

    // A step of a turn since the last frame: the piece's angle moved while its turn runs.
    const auto* piece = getComponent<DiceCellsParent>();
    const float angle = gameObject().euler().z;
    if (piece && piece->IsRotateFound && angle != lastAngle_) leaveCopies();
    // Stored even when no turn runs, so a turn's first frame is compared with the angle just
    // before it.
    lastAngle_ = angle;
}
