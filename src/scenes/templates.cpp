#include "scenes/templates.h"

#include "board/dice_cells.h"
#include "board/dice_cells_parent.h"
#include "board/dice_rotate_in_hand.h"
#include "board/rotation_script.h"
#include "engine/animator.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "screens/blast_flash.h"
#include "screens/turn_afterimage.h"

using engine::Object;
using engine::Vec3;
using engine::World;

namespace scenes {

std::string dieSprite(int value) {
    if (value >= 1 && value <= 7) return "die." + std::to_string(value);
    return "die.final";
}

namespace {

/// The appear animation behind the trigger "IsTriger": a short fade-in. It touches only the sprite's alpha,
/// so it never fights the per-frame movements, which own position and scale.
void addAppearAnimator(Object& die) {
    auto& anim = die.addComponent<engine::Animator>();
    engine::AnimationClip clip;
    clip.length = 0.25f;
    clip.tracks.push_back({engine::AnimationClip::Channel::SpriteColorAlpha, {{0, {0.35f, 0, 0}}, {0.25f, {1, 0, 0}}}});
    anim.clips["IsTriger"] = clip;
}

void setEffectTemplates(DiceCells& d) {
    d.SimpleNewSpwnObjPartical = makeNewDieSparks;
    d.DiceNo7MergedPart = makeBurst;
    d.blastParticles = makeBlast;
    d.endBlastPrefab = makeEndBlast;
}

/// A die inside a piece: face, appear animation, an overlap circle of the piece's body (off until dragged).
Object& makePieceDie(World& w, Object& piece, Vec3 rest) {
    Object& die = w.createObject("Dice", &piece);
    die.setLocalPosition(rest);
    die.setLocalScale({0.6f, 0.6f, 0.6f});  // grows to 0.9 while it glides into place
    die.addComponent<engine::SpriteRenderer>(dieSprite(1), kDieInPieceOrder);
    addAppearAnimator(die);
    auto& area = die.addComponent<engine::CircleArea>(kDieOverlapRadius);
    area.body = kPieceBody;
    area.touchable = false;  // the piece's own circle takes the touches
    area.setEnabled(false);
    auto& d = die.addComponent<DiceCells>();
    d.DiceNumber = 1;
    d.StartLerpPos = rest;
    d.IsNEwDiceInGrid = true;
    // DiceNo7ObjParticals is left empty on purpose: the die takes the controller's glow when first enabled.
    setEffectTemplates(d);
    return die;
}

Object& makePiece(World& w, const char* name, int dice) {
    Object& piece = w.createObject(name);
    piece.addComponent<DiceCellsParent>();
    piece.addComponent<DiceRotateInHand>();
    auto& touch = piece.addComponent<engine::CircleArea>(kPieceTouchRadius);
    touch.body = kPieceBody;
    touch.detectsOverlaps = false;  // only for grabbing: the dice's own areas find the cells
    if (dice == 1) {
        makePieceDie(w, piece, {0, 0, 0});
    } else {
        makePieceDie(w, piece, {-kPairSpacing / 2, 0, 0});
        makePieceDie(w, piece, {kPairSpacing / 2, 0, 0});
        piece.addComponent<TurnAfterimage>();
    }
    return piece;
}

Object& makeEffect(World& w, const char* name, bool playOnAwake, int burst, float rate, float duration,
                   engine::Color color, float speed, float lifetime) {
    Object& fx = w.createObject(name);
    auto& p = fx.addComponent<engine::ParticleEffect>();
    p.playOnAwake = playOnAwake;
    p.burst = burst;
    p.rate = rate;
    p.duration = duration;
    p.color = color;
    p.endColor = {color.r, color.g, color.b, 0};
    p.speed = speed;
    p.lifetime = lifetime;
    return fx;
}

}  // namespace

Object& makeSinglePiece(World& w) { return makePiece(w, "SingleDice", 1); }

Object& makePairPiece(World& w) { return makePiece(w, "DoubleDice", 2); }

Object& makeMergedDie(World& w) {
    Object& die = w.createObject("NextDice");
    die.setLocalScale({0.9f, 0.9f, 0.9f});
    die.addComponent<engine::SpriteRenderer>(dieSprite(1), 2);
    addAppearAnimator(die);
    auto& d = die.addComponent<DiceCells>();
    d.IsNEwDiceInGrid = true;
    // Set here (not left to the controller's fallback): a merge of 6s asks for the glow in the very step that
    // makes the die, before it is first enabled.
    d.DiceNo7ObjParticals = makeSeventhGlow;
    setEffectTemplates(d);
    return die;
}

Object& makeFinalDie(World& w) {
    Object& die = w.createObject("FinalDice");
    die.addComponent<engine::SpriteRenderer>(dieSprite(8), 3);
    auto& d = die.addComponent<DiceCells>();
    d.DiceNumber = 8;
    d.IsNEwDiceInGrid = false;
    d.DiceNo7ObjParticals = makeSeventhGlow;
    setEffectTemplates(d);
    // Collected by its own blast, the final die bursts with the blast's flash and a burst big enough to see.
    d.DiceNo7MergedPart = makeFinalBlast;
    die.addComponent<RotationScript>();
    return die;
}

Object& makeSeventhGlow(World& w) {
    return makeEffect(w, "DiceNo7Glow", false, 6, 12, 0, {1.0f, 0.85f, 0.3f, 1}, 0.6f, 0.7f);
}
Object& makeNewDieSparks(World& w) {
    return makeEffect(w, "NewDiceSparks", false, 16, 0, 0.2f, {1, 1, 1, 1}, 1.8f, 0.5f);
}
Object& makeFinalBlast(World& w) {
    // As many particles as the ordinary burst, so the blast draws as many random numbers as before; they are
    // bigger and faster instead.
    Object& fx = makeEffect(w, "FinalBlast", false, 24, 0, 0.2f, {1, 0.85f, 0.35f, 1}, 5.0f, 0.85f);
    auto& p = *fx.getComponent<engine::ParticleEffect>();
    p.size = 0.42f;
    p.endColor = {1, 0.35f, 0.1f, 0};
    fx.addComponent<BlastFlash>();
    return fx;
}
Object& makeBurst(World& w) { return makeEffect(w, "DiceBurst", false, 24, 0, 0.2f, {1, 0.6f, 0.2f, 1}, 2.5f, 0.6f); }
Object& makeBlast(World& w) { return makeEffect(w, "Blast", true, 30, 0, 0.2f, {1, 0.4f, 0.1f, 1}, 3, 0.7f); }
Object& makeEndBlast(World& w) { return makeEffect(w, "EndBlast", true, 40, 0, 0.2f, {1, 1, 0.6f, 1}, 4, 0.8f); }
Object& makeConfetti(World& w) {
    Object& fx = makeEffect(w, "Confetti", true, 60, 30, 0, {0.9f, 0.3f, 0.8f, 1}, 2, 1.5f);
    auto& p = *fx.getComponent<engine::ParticleEffect>();
    p.gravity = 2;
    p.sprite = "confetti";
    return fx;
}

}  // namespace scenes
