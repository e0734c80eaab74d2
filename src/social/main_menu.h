#pragma once
// The login screen's controller (scene "01_MainMenu"). At creation it restores the login state: a player
// who was logged in before ("IsLoggedIn" 1) and is not logged in now is logged in again without a tap, with
// the loading indicator shown; the main menu "MainMenue" opens as soon as the leaderboard service login
// completes. Entered again while logged in (from the main menu's account button, or back from the
// leaderboard) it logs in no more, shows no loading line and stays, and its way on is the main-menu button
// that takes the login button's place once the service login is done.
//
// Every state of the screen has a way on: the login button (which also tries a refused service login
// again), the post-login controls (shown as soon as the social-network login succeeds, so logout is there),
// the main-menu button, play as guest, and the back key (to the main menu once the player has been there in
// this run; the first screen of the run quits, as the main menu does). Every other operation is shared with
// CheckFb (social_login_screen.h).
#include "social/social_login_screen.h"

class MainMenu : public SocialLoginScreen {
    ENGINE_COMPONENT(MainMenu)
public:
    static void bindMethods(engine::MethodTable& t) { bindLoginOperations<MainMenu>(t); }

    /// A loading indicator.
    engine::Handle<engine::Object> loading;
    /// The login button, and the button to the main menu shown in its place once the player is logged in
    /// to the leaderboard service.
    engine::Handle<engine::Object> loginButton;
    engine::Handle<engine::Object> mainMenuButton;

    void awake() override;
    void update() override;

private:
    /// The login or the main-menu button by the service login, the post-login controls once logged in.
    void showWaysOn();
};
