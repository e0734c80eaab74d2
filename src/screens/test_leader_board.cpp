/*
 * Checks the player's sign-in shortly after the dialog is created, and runs the dialog's way back
 * to the menu. The check starts in awake and passes through a delayed call; a stored flag ends it
 * early on later creations. Closing fires two animator triggers, then deactivates the object after
 * a delay.
 */
#include "screens/test_leader_board.h"

#include "engine/object.h"
#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/services.h"

// The delayed calls below refer to methods by these strings, so a renamed entry must be changed in
// both places.
void TestLeaderBoard::bindMethods(engine::MethodTable& t) {
    t.add("CompareAndUpdateLeaderBoardScore", &TestLeaderBoard::CompareAndUpdateLeaderBoardScore);
    t.add("OpenDifficultiLevel_Db", &TestLeaderBoard::OpenDifficultiLevel_Db);
    t.add("LoadMenu", &TestLeaderBoard::LoadMenu);
    t.add("DifficultyCloseLoadMenuBack", &TestLeaderBoard::DifficultyCloseLoadMenuBack);
    t.add("CloseCanvasAnimator", &TestLeaderBoard::CloseCanvasAnimator);
}

void TestLeaderBoard::awake() { CompareAndUpdateLeaderBoardScore(); }

void TestLeaderBoard::CompareAndUpdateLeaderBoardScore() { invoke("OpenDifficultiLevel_Db", 0.7); }

void TestLeaderBoard::OpenDifficultiLevel_Db() {
    auto& store = world().store();
    if (store.getInt(kFirstTimePlayedKey) != 0) return;
    auto& service = platform::gameService(world());
    if (service.isLocalUserSignedIn(world().log())) {
        // Set only when the player is found already signed in, not when the request below
        // succeeds.
        store.setInt(kFirstTimePlayedKey, 1);
        return;
    }
    // The answer only goes to the log; "IsFirstTimePlayed" stays 0, so the next creation checks again.
    // The completion may come after this dialog (or its scene) is gone: it holds a handle, not a pointer.
    const engine::Handle<engine::Component> self(this);
    service.signInLocalUser(world().log(), [self](bool success) {
        if (engine::Component* c = self.get())
            c->world().log().info(std::string("game service sign-in finished: ") + (success ? "success" : "failure"));
    });
}

void TestLeaderBoard::LoadMenu() {
    if (auto* a = mainCanvasParentAnim.get()) a->setTrigger("LoadMenuOn");
}

// Deactivation waits one second because switching the object off at once would cut its "Close"
// animation short.
void TestLeaderBoard::DifficultyCloseLoadMenuBack() {
    if (auto* a = getComponent<engine::Animator>()) a->setTrigger("Close");
    LoadMenu();
    invoke("CloseCanvasAnimator", 1.0);
}

void TestLeaderBoard::CloseCanvasAnimator() { gameObject().setActive(false); }
