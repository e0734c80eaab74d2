#pragma once
// The main menu's difficulty dialog: its back button, and a one-time check that the player is signed in to
// the phone platform's game service. The check runs 0.7 s after the dialog is created (first shown); once
// it has found the player signed in it records "IsFirstTimePlayed" and never asks again.
#include "engine/animator.h"
#include "engine/component.h"

class TestLeaderBoard : public engine::Component {
    ENGINE_COMPONENT(TestLeaderBoard)
public:
    static void bindMethods(engine::MethodTable& t);

    /// The main menu's canvas parent; it takes the trigger "LoadMenuOn".
    engine::Handle<engine::Animator> mainCanvasParentAnim;

    void awake() override;
    void CompareAndUpdateLeaderBoardScore();
    void OpenDifficultiLevel_Db();
    void LoadMenu();
    /// The difficulty dialog's back button.
    void DifficultyCloseLoadMenuBack();
    void CloseCanvasAnimator();
};
