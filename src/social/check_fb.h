#pragma once
// The login-screen controller that never logs in by itself: when first enabled it shows or hides the name,
// the post-login controls and the leaderboard control by the stored login state, and 2 s later shows the
// player's name and picture if the player is signed in to the social network. Its operations are
// MainMenu's (social_login_screen.h).
#include "social/social_login_screen.h"

class CheckFb : public SocialLoginScreen {
    ENGINE_COMPONENT(CheckFb)
public:
    static void bindMethods(engine::MethodTable& t) { bindLoginOperations<CheckFb>(t); }

    void start() override;
    engine::Routine checklogin();
};
