/*
 * Turns touches on a piece into a drag, a drop, a quarter turn or a glide back to the holder. The
 * touch down records where the finger began, the frame update decides when the press becomes a
 * drag and moves the piece, and the release picks the outcome from the dice's drop targets and the
 * piece's position. A drop hands the dice to their cells and records it with the controller; 0.3
 * seconds later the controller is asked to merge and the emptied piece is destroyed.
 */
#include "board/dice_cells_parent.h"

#include <algorithm>
#include <cmath>

#include "board/board_host.h"
#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "board/sound_effects.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "seams/app_controller.h"

using engine::Object;
using engine::Vec3;

namespace {
const Vec3 kRestInHolder{0, 0, -1};
// How far a finger may wander before a press becomes a drag. Fingers wobble: phones call a press a tap while
// it stays within about 8 density-independent pixels (a phone screen is some 640 of them tall), which is
// 0.145 world units at the board's own camera size. It is a world distance, not a screen one, so a record
// replays the same on any screen.
constexpr float kTapSlop = 0.145f;
}  // namespace

void DiceCellsParent::bindMethods(engine::MethodTable& t) {
    t.add("LerpBack", &DiceCellsParent::LerpBack);
    t.add("DrageSelfFun", &DiceCellsParent::DrageSelfFun);
    t.add("MouseUpCallFun", &DiceCellsParent::MouseUpCallFun);
    t.add("setOwnChildColliderValue", &DiceCellsParent::setOwnChildColliderValue);
    t.add("SelfChilds_MakeChildToGridTrigerCell", &DiceCellsParent::SelfChilds_MakeChildToGridTrigerCell);
    t.add("InVokeToMergedDiceFun", &DiceCellsParent::InVokeToMergedDiceFun);
    t.add("rotateObject", &DiceCellsParent::rotateObject);
    t.add("SelfComponetReset", &DiceCellsParent::SelfComponetReset);
}

void DiceCellsParent::awake() {
    if (Object* ui = world().find("UIManager")) uiControllerScr = ui->getComponent<SoundEffects>();
    if (Object* gm = world().find("GameManger")) GameManagerScript = gm->getComponent<BoardHost>();
}

void DiceCellsParent::start() { DiceStartPos = gameObject().localPosition(); }

// The glide runs before the drag, so if both are active in one frame the finger's position is
// written last and wins.
void DiceCellsParent::update() {
    LerpBack();
    DrageSelfFun();
}

void DiceCellsParent::onTouchDown() {
    if (AppController::of(world()).isDialogue) return;
    isMouseDown = true;
    dragging_ = false;
    isSwiped = false;
    DiceStartPos = world().pointer();
    startTimer = 0;
}

void DiceCellsParent::onTouchUp() {
    if (AppController::of(world()).isDialogue) return;
    isMouseDown = false;
    MouseUpCallFun();
}

// ---------------------------------------------------------------- drag and glide back

void DiceCellsParent::DrageSelfFun() {
    // Distance is measured from the touch-down point, not from the previous frame. An offset of
    // (0.10, 0.10) is 0.141 and still a tap; (0.11, 0.10) is 0.149 and starts the drag.
    const Vec3 p = world().pointer();
    const float dx = p.x - DiceStartPos.x, dy = p.y - DiceStartPos.y;
    if (!isMouseDown) return;
    // Once the finger has left the slop the piece is dragged, and follows it even back inside.
    if (!dragging_ && std::sqrt(dx * dx + dy * dy) > kTapSlop) dragging_ = true;
    if (dragging_) {
        IsDrageServiceOn = true;
        setOwnChildColliderValue(true);
        // The clamp comes after the lift: a finger at y 4.5 asks for 5.7 and the piece stops at 5.
        gameObject().setPosition({std::clamp(p.x, -3.0f, 3.0f), std::clamp(p.y + OffsetY, -5.0f, 5.0f), 0});
    }
}

void DiceCellsParent::LerpBack() {
    if (!moveBack) return;
    Object& o = gameObject();
    // Each frame covers a share of the remaining distance: at 60 frames per second 0.2 of it, so 1
    // unit becomes 0.8, then 0.64. That never quite arrives, hence the snap at 0.05. The snap must
    // be exact, because the release compares x and y with 0 to recognise a tap.
    o.setLocalPosition(engine::lerp(o.localPosition(), kRestInHolder, 12.0f * world().time().delta));
    if (engine::distance(o.localPosition(), kRestInHolder) <= 0.05f) {
        o.setLocalPosition(kRestInHolder);
        moveBack = false;
    }
}

// ---------------------------------------------------------------- release

void DiceCellsParent::MouseUpCallFun() {
    if (checkAll_ChildTrigerNotNull_Ref()) {
        SelfChilds_MakeChildToGridTrigerCell();
        return;
    }
    const Vec3 lp = gameObject().localPosition();
    // Only a pair that was not dragged (still exactly at its rest place) turns, and only for a finger that
    // let go on it: a wobble that slid off the piece is no tap.
    const auto* area = gameObject().getComponent<engine::Collider>();
    // A piece without a touch area counts as let go on.
    const bool onPiece = !area || area->containsPoint(world().pointer());
    if (gameObject().childCount() >= 2 && lp.x == 0 && lp.y == 0 && onPiece) {
        IsRotationOn = true;
        rotateObject();
        return;
    }
    setOwnChildColliderValue(false);
    moveBack = true;
    IsClickFound = false;
    if (auto* ui = uiControllerScr.get()) ui->DiceDragSoundfun();
}

// One die without a target refuses the whole piece. A piece with no children is refused too, which
// also covers a dropped piece waiting to be destroyed.
bool DiceCellsParent::checkAll_ChildTrigerNotNull_Ref() const {
    const Object& o = gameObject();
    if (o.childCount() == 0) return false;
    for (Object* ch : o.children()) {
        auto* d = ch->getComponent<DiceCells>();
        if (!d || !d->ColidGridCell) return false;
    }
    return true;
}

void DiceCellsParent::setOwnChildColliderValue(bool enblevalue) {
    for (Object* ch : gameObject().children())
        if (auto* area = ch->getComponent<engine::Collider>()) area->setEnabled(enblevalue);
}

// ---------------------------------------------------------------- drop

void DiceCellsParent::SelfChilds_MakeChildToGridTrigerCell() {
    BoardHost* gm = GameManagerScript.get();
    // Collected before anything moves, because reparenting a die changes the child list being
    // walked.
    std::vector<engine::Handle<DiceCells>> dice;
    for (Object* ch : gameObject().children())
        if (auto* d = ch->getComponent<DiceCells>(); d && d->ColidGridCell) dice.push_back(d);
    // The list holds the dice of the latest drop in child order; the cells' chain step later tests
    // entry 1 as the second die of a pair.
    if (gm) gm->placedDice().clear();
    if (dice.empty()) return;
    if (auto* ui = uiControllerScr.get()) ui->DicePlacedInGridSoundfun();

    std::vector<int> values;
    std::vector<std::string> names;
    for (auto& h : dice) {
        DiceCells* d = h.get();
        Object* cellObj = d ? d->ColidGridCell.get() : nullptr;
        GridCells* cell = cellObj ? cellObj->getComponent<GridCells>() : nullptr;
        if (!cell) continue;
        Object& die = d->gameObject();
        cell->setHighlight(false);
        values.push_back(d->DiceNumber);
        names.push_back(cellObj->name());
        // World rotation and scale are kept, so a turned pair lands with upright faces.
        die.setParent(cellObj, true);
        die.setLocalPosition({0, 0, 0});
        d->setSortingOrder(cell->childSortignID);
        d->IsMePlaceOnParentPos = true;
        d->setAnimatorEnabled(true);
        // With its area gone, a landed die takes no further part in overlaps.
        if (auto* area = die.getComponent<engine::Collider>()) world().destroy(area);
        if (d->DiceNumber == 7) d->DiceNo7_SpawnPart();
        // The merge search sees only dice on marked cells, so every landed die is marked here,
        // before the delayed merge call.
        cell->markOccupied();
        if (gm) gm->placedDice().push_back(d);
    }
    if (gm) gm->recordDrop(values, names);
    // The call is made on this piece, so the piece has to outlive the wait.
    invoke("InVokeToMergedDiceFun", 0.3);
}

void DiceCellsParent::InVokeToMergedDiceFun() {
    if (BoardHost* gm = GameManagerScript.get()) gm->PlaceDiceCall_DiceMergedDice_Fun(0);
    world().destroy(&gameObject());
}

// ---------------------------------------------------------------- turn

void DiceCellsParent::rotateObject() {
    if (IsRotateFound) return;
    IsRotateFound = true;
    currentRotation = gameObject().euler();
    // With direction -1, a piece at 0 aims for -90.
    targetRotation.z = currentRotation.z + float(rotationDirection) * 90.0f;
    if (auto* ui = uiControllerScr.get()) ui->DiceSwipeSoundFun();
    startRoutine(objectRotationAnimation());
}

// Each run turns one step, waits a frame and starts itself again until the target is reached: at
// 15 degrees a step, 0 to -90 takes six runs.
engine::Routine DiceCellsParent::objectRotationAnimation() {
    currentRotation.z += float(rotationDirection * rotationStep);
    gameObject().setEuler(currentRotation);
    // The dice turn back by the same angle, so their faces stay upright while their places swing
    // round.
    for (Object* ch : gameObject().children()) ch->setLocalEuler(-currentRotation);
    co_await engine::NextFrame();
    const float target = std::trunc(targetRotation.z), current = std::trunc(currentRotation.z);
    if ((target < current && rotationDirection < 0) || (target > current && rotationDirection > 0)) {
        startRoutine(objectRotationAnimation());
        co_return;
    }
    // Setting the exact target removes any leftover from the steps before the next turn is
    // allowed.
    gameObject().setEuler(targetRotation);
    for (Object* ch : gameObject().children()) ch->setLocalEuler(-targetRotation);
    IsRotateFound = false;
}

// Switches the areas over from the piece to its dice, the piece's own off and each die's on.
void DiceCellsParent::SelfComponetReset() {
    if (auto* area = gameObject().getComponent<engine::Collider>()) area->setEnabled(false);
    for (Object* ch : gameObject().children()) {
        if (auto* a = ch->getComponent<engine::Collider>()) a->setEnabled(true);
        if (auto* d = ch->getComponent<DiceCells>()) d->setSortingOrder(5);
    }
}
