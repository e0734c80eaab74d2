#pragma once
// A die: its value and face, and the movements and effects others ask of it. It decides no game rule.
// A die lives inside a piece (child of the piece), on a cell (first child of the cell), or detached while it
// flies to the top corner before it goes.
//
// The three per-frame animations are each driven by a flag and a progress value; every frame interpolates
// from the current state towards the target (so they close in faster than linearly) and a threshold snaps to
// the target and clears the flag. They advance by frame time.
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/world.h"

class BoardHost;

class DiceCells : public engine::Component {
    ENGINE_COMPONENT(DiceCells)
public:
    static void bindMethods(engine::MethodTable& t);

    int DiceNumber = 1;  ///< 1 to 7; the final die's value comes from its template
    engine::Vec3 StartLerpPos{0, 0, 0};  ///< rest position inside its piece (piece-local)
    bool IsNEwDiceInGrid = false;  ///< play the appear animation when first enabled
    engine::Template DiceNo7ObjParticals;       ///< lasting effect of a 7; falls back to the controller's
    engine::Template SimpleNewSpwnObjPartical;  ///< effect of a die made by a merge
    engine::Template DiceNo7MergedPart;         ///< burst
    bool IsFoundMove = false;  ///< gliding to StartLerpPos inside a new piece
    float timer = 0;
    bool IsFound_MoveToTopCorner = false;  ///< flying to the top corner, then gone
    float timerToMoveTop = 0;
    engine::Handle<BoardHost> gameManagerScript;  ///< the game controller, found at creation
    engine::Vec3 TopCornerDestorySelfPos{0, 0, 0};  ///< world point where the flight ends
    engine::Template blastParticles;
    engine::Template endBlastPrefab;
    bool IsChildTrigger = false;  ///< currently over a free cell
    engine::Handle<engine::Object> ColidGridCell;  ///< the free cell under the die: its drop target
    std::string st;
    bool IsMePlaceOnParentPos = false;  ///< settling into its cell
    float timeToPlaceSelf = 0;
    /// Taken by a collapse: it glides into the collapse cell and leaves the board, whether or not it is still
    /// its old cell's child. Set by the collapse, never cleared (the die does not come back).
    bool inCollapse = false;

    void awake() override;
    void start() override;
    void update() override;
    void onOverlapStay(const engine::Overlap& col) override;
    void onOverlapExit(const engine::Overlap& colExitobj) override;

    // per-frame animations, in the order they run each frame
    void SelfPlace_AtParentPos();
    void MoveToParentPos();
    void MoveToTopCornerPos();

    void PingPong();
    void MoveToMergedPos(engine::Vec3 Pos);
    void SetSortingLayerValue();
    void IncreaseScaleToOne();
    void IncreaseScaleToOneAndActiveRotation();
    void CallRotationAAcitve();
    void ReduceScale();
    void DiceNo7_SpawnPart();
    void DiceNo7MergedSpawnPart();
    void DiceNo7MergedSpawnPartFinalMerged();
    void NewDiceSpawnAfterMergedPart();
    void Dice7TileEndBlast();
    void SpawnBlastParticles();
    void SelfDestoryEffect_OnUndo();
    void DestorySelf();
    void AnimtorOFF();
    void setOwnScaleOne();
    bool CheckParentAllChild_ISTrigerOn() const;

    // helpers for the piece, the cells and the controller
    /// The die is a cell's child and stays there: no collapse has taken it, it is not flying off and not
    /// being destroyed. The save and the undo ask their questions of a cell's children with it (see
    /// dieThatStays and dieAtRest in board_model.h).
    bool standsOnCell() const;
    void setSprite(const std::string& sprite);
    void setSortingOrder(int order);
    void setAnimatorEnabled(bool on);

private:
    /// Makes an effect from a template at the die's world position; `started` plays its particles.
    engine::Object* spawnEffect(const engine::Template& tmpl, bool childOfDie, bool started, double lifetime);
};
