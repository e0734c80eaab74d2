#include "board/rotation_script.h"

#include "board/grid_cells.h"
#include "engine/object.h"
#include "engine/world.h"

void RotationScript::update() {
    if (!ImRoted) return;
    timerz += 0.02f;  // per frame on purpose: see the header
    if (timerz < 0.3f) {
        speedRotate = 1600;
    } else {
        speedRotate = 1900;
        if (timerz >= 2.2f) {
            if (GridCells* cell = cellOf(&gameObject())) {
                // Freed before the blast collects, so the blast's walks pass over this cell and the die itself
                // is collected as the die on it.
                cell->markFree();
                cell->CheckToDiceMergedFinal();
            }
            world().destroy(&gameObject(), 1.0);
        }
    }
    gameObject().rotateZ(speedRotate * world().time().delta);
}
