#include "screens/how_to_play.h"

#include <cmath>

#include "board/dice_cells_parent.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "screens/toast.h"
#include "seams/app_controller.h"

const char* HowToPlay::stepName(Step s) {
    switch (s) {
        case Drag: return "drag";
        case Merge: return "merge";
        case Turn: return "turn";
        case Done: break;
    }
    return "done";
}

engine::Object* HowToPlay::piece() const {
    const GameManager* gm = game.get();
    engine::Object* holder = gm ? gm->TilePlaceHolder.get() : nullptr;
    return holder ? holder->child(0) : nullptr;
}

HowToPlay::Step HowToPlay::shown() const { return visible_ ? step_ : Done; }

void HowToPlay::start() {
    lastPointer_ = world().pointer();
    wasDown_ = world().pointerDown();
    enter(world().store().hasKey(kHowToPlayDoneKey) ? Done : Drag);
}

void HowToPlay::enter(Step s) {
    step_ = s;
    if (const GameManager* gm = game.get()) {
        recordsAtStart_ = gm->DiceNoLenght.size();
        scoreAtStart_ = gm->NewSCore;
    }
    // Stored when the last hint goes (not before), so a player who leaves mid-way sees them all next time.
    if (s == Done && !world().store().hasKey(kHowToPlayDoneKey)) world().store().setInt(kHowToPlayDoneKey, 1);
    visible_ = false;
    for (auto& h : hints)
        if (engine::Object* o = h.get()) o->setActive(false);
}

bool HowToPlay::didWhatItSays() const {
    const GameManager* gm = game.get();
    if (!gm) return false;
    switch (step_) {
        case Drag: return gm->DiceNoLenght.size() > recordsAtStart_;  // every drop pushes its undo record
        case Merge: return gm->NewSCore > scoreAtStart_;              // only collapses score
        case Turn: {
            const engine::Object* p = piece();
            const auto* parent = p ? p->getComponent<DiceCellsParent>() : nullptr;
            return parent && parent->IsRotateFound;
        }
        case Done: break;
    }
    return false;
}

bool HowToPlay::tappedBeside() {
    // A touch that began since the last frame: the pointer went down, or (down and up within one frame) it
    // moved while up; the pointer moves only with touches.
    const bool down = world().pointerDown();
    const engine::Vec3 at = world().pointer();
    const bool moved = at.x != lastPointer_.x || at.y != lastPointer_.y;
    const bool began = (down && !wasDown_) || (!down && !wasDown_ && moved);
    wasDown_ = down;
    lastPointer_ = at;
    if (!began) return false;
    const engine::Object* p = piece();
    if (!p) return true;
    const engine::Vec3 c = p->position();
    return std::hypot(at.x - c.x, at.y - c.y) > kNearPiece;
}

void HowToPlay::update() {
    if (step_ == Done) return;
    const bool beside = tappedBeside();
    if (didWhatItSays() || (visible_ && beside)) {
        enter(Step(step_ + 1));
        if (step_ == Done) return;
    }
    const engine::Object* p = piece();
    const bool pairOnOffer = p && p->children().size() >= 2;
    const bool wanted = !AppController::of(world()).isDialogue && game.get() && !game->gameEnding &&
                        (step_ != Turn || pairOnOffer);
    engine::Object* hint = hints[size_t(step_)].get();
    if (hint && hint->activeSelf() != wanted) hint->setActive(wanted);
    const double now = world().time().time;
    if (wanted && hint && !visible_) shownSince_ = now;
    visible_ = wanted && hint;
    // The arrow bobs along its pointer's axis (the pointer holds its place and direction) so the eye finds it,
    // a few whole bobs from where it rests, so it settles there without a jump.
    const double bobbing = now - shownSince_;
    const double bobsEnd = kBobs * 2 * 3.14159265358979 / kBobRate;
    if (engine::Object* arrow = hint ? hint->findChild("Pointer") : nullptr)
        if (engine::Object* a = arrow->findChild("Arrow"))
            a->setLocalPosition({0, bobbing < bobsEnd ? kBobReach * float(std::sin(bobbing * kBobRate)) : 0.0f, 0});
}

void HowToPlayButton::bindMethods(engine::MethodTable& t) { t.add("ShowHintsAgain", &HowToPlayButton::ShowHintsAgain); }

void HowToPlayButton::ShowHintsAgain() {
    world().store().deleteKey(kHowToPlayDoneKey);
    Toast::show(world(), kAgainMessage);
}
