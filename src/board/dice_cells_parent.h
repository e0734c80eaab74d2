#pragma once
// The piece the player drags: one die or a pair as child objects (child 0 first), a circular touch area.
// Touch down on it, move the finger out of a small slop (a finger's wobble, 0.145) and it follows, held above
// the finger, from then on; release it with every die over a free cell and it drops; tap a pair (the finger
// stays within the slop and lets go on the piece) and it turns a quarter turn clockwise; any other release
// sends it gliding back to the holder.
#include "engine/component.h"
#include "engine/math.h"

class BoardHost;
class SoundEffects;

class DiceCellsParent : public engine::Component {
    ENGINE_COMPONENT(DiceCellsParent)
public:
    static void bindMethods(engine::MethodTable& t);

    engine::Vec3 DiceStartPos{0, 0, 0};  ///< world point of the latest touch down on the piece
    float Engle = 0;
    bool IsClickFound = false;
    bool ISMouseUpFound = false;
    bool IsDrageServiceOn = false;
    engine::Handle<BoardHost> GameManagerScript;  ///< the game controller
    engine::Vec3 StartPos{0, 0, 0};
    engine::Handle<SoundEffects> uiControllerScr;  ///< the screen controller
    bool moveBack = false;  ///< gliding back to the holder
    float OffsetY = 1.2f;   ///< the dragged piece is held this far above the finger (world units)
    float OffsetX = 0;
    bool IsDrageService = false;
    bool isMouseDown = false;  ///< a touch that began on the piece is down
    bool isSwiped = false;
    float startTimer = 0;
    bool IsRotationOn = false;
    int rotationDirection = -1;  ///< -1 turns clockwise on screen
    int rotationStep = 15;       ///< degrees per frame of a turn
    engine::Vec3 currentRotation{0, 0, 0};
    engine::Vec3 targetRotation{0, 0, 0};
    bool IsRotateFound = false;  ///< a turn is running; further requests are ignored

    void awake() override;
    void start() override;
    void update() override;
    void onTouchDown() override;
    void onTouchUp() override;

    void LerpBack();
    void DrageSelfFun();
    void MouseUpCallFun();
    bool checkAll_ChildTrigerNotNull_Ref() const;
    void setOwnChildColliderValue(bool enblevalue);
    void SelfChilds_MakeChildToGridTrigerCell();
    void InVokeToMergedDiceFun();
    void rotateObject();
    engine::Routine objectRotationAnimation();
    void SelfComponetReset();

private:
    bool dragging_ = false;  ///< the finger down now has left the tap slop
};
