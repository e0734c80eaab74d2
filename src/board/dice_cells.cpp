/*
 * Runs a die's motion, its contact with cells and its effects. update() steps three flag-driven
 * animations: settling at the parent's origin, gliding to StartLerpPos and flying to the corner;
 * setting a flag starts the matching one. The overlap callbacks store the free cell under the die,
 * which the piece reads on release. The other movements are tweens or delayed calls whose
 * follow-up methods are named by strings listed in bindMethods.
 */
#include "board/dice_cells.h"

#include "board/board_host.h"
#include "board/grid_cells.h"
#include "board/rotation_script.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/tween.h"

using engine::Object;
using engine::Vec3;

namespace {
// The size of a die at rest. IncreaseScaleToOne and setOwnScaleOne end here too, at 0.9 and not at
// 1.
const Vec3 kRestScale{0.9f, 0.9f, 0.9f};
}

// The strings given to invoke and setOnComplete, such as "DestorySelf", are spelled as in this
// table; rename an entry together with its uses.
void DiceCells::bindMethods(engine::MethodTable& t) {
    t.add("PingPong", &DiceCells::PingPong);
    t.add("SetSortingLayerValue", &DiceCells::SetSortingLayerValue);
    t.add("IncreaseScaleToOne", &DiceCells::IncreaseScaleToOne);
    t.add("IncreaseScaleToOneAndActiveRotation", &DiceCells::IncreaseScaleToOneAndActiveRotation);
    t.add("CallRotationAAcitve", &DiceCells::CallRotationAAcitve);
    t.add("ReduceScale", &DiceCells::ReduceScale);
    t.add("DiceNo7_SpawnPart", &DiceCells::DiceNo7_SpawnPart);
    t.add("DiceNo7MergedSpawnPart", &DiceCells::DiceNo7MergedSpawnPart);
    t.add("DiceNo7MergedSpawnPartFinalMerged", &DiceCells::DiceNo7MergedSpawnPartFinalMerged);
    t.add("NewDiceSpawnAfterMergedPart", &DiceCells::NewDiceSpawnAfterMergedPart);
    t.add("Dice7TileEndBlast", &DiceCells::Dice7TileEndBlast);
    t.add("SpawnBlastParticles", &DiceCells::SpawnBlastParticles);
    t.add("SelfDestoryEffect_OnUndo", &DiceCells::SelfDestoryEffect_OnUndo);
    t.add("DestorySelf", &DiceCells::DestorySelf);
    t.add("AnimtorOFF", &DiceCells::AnimtorOFF);
    t.add("setOwnScaleOne", &DiceCells::setOwnScaleOne);
}

// ---------------------------------------------------------------- lifecycle

void DiceCells::awake() {
    Object* gmObj = world().find("GameManger");
    gameManagerScript = gmObj ? gmObj->getComponent<BoardHost>() : nullptr;
    const Vec3 own = gameObject().position();
    TopCornerDestorySelfPos = own;
    // With no controller or no corner object the flight ends where the die was created. Otherwise
    // x and y come from the corner and z stays the die's own.
    if (BoardHost* gm = gameManagerScript.get())
        if (Object* corner = gm->removedDiceCorner()) {
            const Vec3 c = corner->position();
            TopCornerDestorySelfPos = {c.x, c.y, own.z};
        }
    timer = 0;
    timerToMoveTop = 0;
    IsFoundMove = false;
    IsFound_MoveToTopCorner = false;
}

void DiceCells::start() {
    PingPong();
    if (!DiceNo7ObjParticals)
        if (BoardHost* gm = gameManagerScript.get()) DiceNo7ObjParticals = gm->sevenEffect();
}

void DiceCells::update() {
    SelfPlace_AtParentPos();
    MoveToParentPos();
    MoveToTopCornerPos();
}

// ---------------------------------------------------------------- per-frame animations

void DiceCells::SelfPlace_AtParentPos() {
    if (!IsMePlaceOnParentPos) return;
    Object& o = gameObject();
    // Grows at half the frame time, so the 0.1 threshold is passed after about 0.2 s. The
    // interpolation has not arrived by then; the snap below covers the rest.
    timeToPlaceSelf += world().time().delta * 0.5f;
    const Vec3 p = o.localPosition();
    // The start point is lifted by 0.01 in every frame, which works against the pull to the
    // origin, so the exact end position comes from the snap.
    o.setLocalPosition(engine::lerp(Vec3{p.x, p.y + 0.01f, p.z}, Vec3{0, 0, 0}, timeToPlaceSelf));
    const Vec3 s = o.localScale();
    o.setLocalScale(engine::lerp(Vec3{s.x + 0.01f, s.y + 0.01f, s.z}, kRestScale, timeToPlaceSelf));
    if (timeToPlaceSelf > 0.1f) {
        timeToPlaceSelf = 0;
        IsMePlaceOnParentPos = false;
        // A glide still running would write the same local position and pull the die from the
        // cell's centre towards StartLerpPos. Clearing its flag here stops it in this very frame,
        // because update() calls MoveToParentPos next.
        IsFoundMove = false;
        timer = 0;
        o.setLocalPosition({0, 0, 0});
        o.setLocalScale(kRestScale);
    }
}

void DiceCells::MoveToParentPos() {
    if (!IsFoundMove) return;
    Object& o = gameObject();
    // Four times the frame time: the 0.5 threshold is reached after about 0.125 s.
    timer += world().time().delta * 4.0f;
    const Vec3 p = o.localPosition();
    o.setLocalPosition(engine::lerp(Vec3{p.x, p.y, 0}, StartLerpPos, timer));
    o.setLocalScale(engine::slerp(o.localScale(), kRestScale, timer));
    if (timer >= 0.5f) {
        timer = 0;
        o.setLocalPosition(StartLerpPos);
        o.setLocalScale(kRestScale);
        IsFoundMove = false;
        // The end of a glide also clears the flight flag, so a flight has to be requested when no
        // glide is running.
        IsFound_MoveToTopCorner = false;
    }
}

void DiceCells::MoveToTopCornerPos() {
    if (!IsFound_MoveToTopCorner) return;
    Object& o = gameObject();
    // The timer grows at twice the frame time, so the flight takes about 0.4 s before the other
    // branch snaps to the corner and destroys the die.
    if (timerToMoveTop < 0.8f) {
        timerToMoveTop += 2.0f * world().time().delta;
        const Vec3 p = o.position();
        o.setPosition(engine::lerp(Vec3{p.x, p.y + 0.1f, 0}, TopCornerDestorySelfPos, timerToMoveTop));
        setSortingOrder(5);
        const Vec3 s = o.localScale();
        // Starts from a fixed 1.3 and not from the current scale, so a die that
        // SetSortingLayerValue has shrunk to nothing is visible again for its flight.
        o.setLocalScale(engine::slerp(Vec3{1.3f, 1.3f, s.z}, Vec3{0, 0, 0}, timerToMoveTop));
        o.rotateZ(15.0f);
    } else {
        IsFound_MoveToTopCorner = false;
        timerToMoveTop = 0;
        IsFoundMove = false;
        o.setPosition(TopCornerDestorySelfPos);
        o.setLocalScale({0, 0, 0});
        world().destroy(&o);
    }
}

// ---------------------------------------------------------------- overlap with cells

void DiceCells::onOverlapStay(const engine::Overlap& col) {
    Object* other = col.otherObject.get();
    if (!other) return;
    // A lit highlight, any visible sprite, or any child (a die standing there, or one still collapsing) closes
    // the area to this die.
    auto* sprite = other->getComponent<engine::SpriteRenderer>();
    if ((sprite && sprite->enabled()) || other->childCount() > 0) return;
    ColidGridCell = other;
    IsChildTrigger = true;
    // A cell lights up only when the whole piece is over free cells: with one die of a pair over a
    // taken cell, neither lights. Once lit, the cell fails the test above, so later callbacks
    // leave the stored target alone.
    if (CheckParentAllChild_ISTrigerOn() && sprite) sprite->setEnabled(true);
}

void DiceCells::onOverlapExit(const engine::Overlap& colExitobj) {
    IsChildTrigger = false;
    if (Object* other = colExitobj.otherObject.get())
        if (auto* sprite = other->getComponent<engine::SpriteRenderer>()) sprite->setEnabled(false);
    // Without a target the die makes checkAll_ChildTrigerNotNull_Ref answer false, so a release
    // now is not a drop.
    ColidGridCell = nullptr;
}

bool DiceCells::CheckParentAllChild_ISTrigerOn() const {
    Object* parent = gameObject().parent();
    if (!parent) return false;
    size_t count = 0;
    // A child without a DiceCells is not counted but is part of childCount, so it keeps the answer
    // at false.
    for (Object* ch : parent->children())
        if (auto* d = ch->getComponent<DiceCells>(); d && d->IsChildTrigger) ++count;
    return count == parent->childCount();
}

// ---------------------------------------------------------------- movements

void DiceCells::PingPong() {
    auto* anim = gameObject().getComponent<engine::Animator>();
    // Does nothing unless IsNEwDiceInGrid is set, so start() and the end of ReduceScale can call
    // it for any die.
    if (anim && IsNEwDiceInGrid) {
        anim->setEnabled(true);
        anim->setTrigger("IsTriger");
    }
}

void DiceCells::MoveToMergedPos(Vec3 Pos) {
    // Delay and move end after 0.02 + 0.1 = 0.12 s, just before GridCells::MoveMergedDiceToTopPos
    // detaches its first die at 0.13 s.
    world()
        .tweens()
        .moveXY(gameObject(), Pos, 0.1f)
        .setDelay(0.02f)
        .setEase(engine::Ease::OutExpo)
        .setOnComplete(*this, "SetSortingLayerValue");
}

void DiceCells::SetSortingLayerValue() {
    setSortingOrder(0);
    // Hidden, not destroyed: the collapse still holds the die in its list and sends it to the
    // corner later.
    gameObject().setLocalScale({0, 0, 0});
}

void DiceCells::IncreaseScaleToOne() {
    world().tweens().scale(gameObject(), kRestScale, 0.5f).setEase(engine::Ease::InSine);
}

void DiceCells::IncreaseScaleToOneAndActiveRotation() {
    IncreaseScaleToOne();
    // The 0.6 s delay outlasts the 0.5 s scale tween, so the spin starts on a die that has reached
    // its rest size.
    invoke("CallRotationAAcitve", 0.6);
}

void DiceCells::CallRotationAAcitve() {
    if (auto* spin = gameObject().getComponent<RotationScript>()) spin->ImRoted = true;
}

void DiceCells::ReduceScale() {
    // Runs the same tween as IncreaseScaleToOne, then PingPong; the die shrinks only if it was
    // larger than 0.9.
    world().tweens().scale(gameObject(), kRestScale, 0.5f).setEase(engine::Ease::InSine).setOnComplete(*this, "PingPong");
}

void DiceCells::SelfDestoryEffect_OnUndo() {
    // Switched off first so that the animator does not run alongside the two tweens.
    AnimtorOFF();
    // One full turn per second, for as long as the die lives.
    world().tweens().rotateZBy(gameObject(), 1.0f, 1.0f).setLoop().setEase(engine::Ease::Linear);
    // The turn above loops without end, so it is the completion of this tween that leads to
    // DestorySelf.
    world().tweens().scale(gameObject(), {0, 0, 0}, 0).setSpeed(5).setEase(engine::Ease::Linear).setOnComplete(
        *this, "DestorySelf");
}

void DiceCells::DestorySelf() { world().destroy(&gameObject()); }

void DiceCells::AnimtorOFF() { setAnimatorEnabled(false); }

void DiceCells::setOwnScaleOne() { gameObject().setLocalScale(kRestScale); }

// ---------------------------------------------------------------- effects

Object* DiceCells::spawnEffect(const engine::Template& tmpl, bool childOfDie, bool started, double lifetime) {
    if (!tmpl) return nullptr;  // scene data without this effect: nothing to show
    Object& fx = world().instantiate(tmpl, childOfDie ? &gameObject() : nullptr);
    // Set after parenting and in world space, so an effect starts at the die whether or not it is
    // its child.
    fx.setPosition(gameObject().position());
    if (started)
        if (auto* p = fx.getComponent<engine::ParticleEffect>()) p->play();
    // A lifetime of 0 schedules no removal, as for the lasting effect of a 7.
    if (lifetime > 0) world().destroy(&fx, lifetime);
    return &fx;
}

void DiceCells::DiceNo7_SpawnPart() { spawnEffect(DiceNo7ObjParticals, true, true, 0); }
void DiceCells::DiceNo7MergedSpawnPart() { spawnEffect(DiceNo7MergedPart, true, true, 2.0); }
// Not a child of the die, because the final blast destroys the die right after this call and the
// burst has to outlive it.
void DiceCells::DiceNo7MergedSpawnPartFinalMerged() { spawnEffect(DiceNo7MergedPart, false, true, 1.0); }
void DiceCells::NewDiceSpawnAfterMergedPart() { spawnEffect(SimpleNewSpwnObjPartical, true, true, 2.0); }
void DiceCells::Dice7TileEndBlast() { spawnEffect(endBlastPrefab, false, false, 1.0); }
void DiceCells::SpawnBlastParticles() { spawnEffect(blastParticles, false, false, 1.0); }

// ---------------------------------------------------------------- helpers

bool DiceCells::standsOnCell() const {
    // Having a cell as parent is not enough: the third die of a collapse stays its cell's child
    // for 3 x 0.13 = 0.39 s before it is detached.
    return !inCollapse && !IsFound_MoveToTopCorner && !destroying() && cellOf(&gameObject()) != nullptr;
}

void DiceCells::setSprite(const std::string& sprite) {
    if (auto* s = gameObject().getComponent<engine::SpriteRenderer>()) s->sprite = sprite;
}

void DiceCells::setSortingOrder(int order) {
    if (auto* s = gameObject().getComponent<engine::SpriteRenderer>()) s->sortingOrder = order;
}

void DiceCells::setAnimatorEnabled(bool on) {
    if (auto* a = gameObject().getComponent<engine::Animator>()) a->setEnabled(on);
}
