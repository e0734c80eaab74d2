#pragma once
// The login screen's controller (scene "01_MainMenu"). At creation it restores the login state: a player
// who was logged in before ("IsLoggedIn" 1) is logged in again without a tap, with the loading indicator
// shown; the main menu "MainMenue" opens as soon as the leaderboard service login completes. Every other
// operation is shared with CheckFb (social_login_screen.h).
#include "social/social_login_screen.h"

class MainMenu : public SocialLoginScreen {
    ENGINE_COMPONENT(MainMenu)
public:
    static void bindMethods(engine::MethodTable& t) { bindLoginOperations<MainMenu>(t); }

    /// A loading indicator.
    engine::Handle<engine::Object> loading;

    void awake() override;
};
