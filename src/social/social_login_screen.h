#pragma once
// What the two login-screen controllers share (MainMenu logs in by itself when the player was logged in
// before; CheckFb never does): their scene fields and the login, logout, score-posting and navigation
// operations, all through the run's leaderboard client. Each controller binds these operations by name.
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/widgets.h"

class SocialLoginScreen : public engine::Component {
public:
    engine::Handle<engine::Text> _nameText;
    engine::Handle<engine::Image> _profileImage;
    /// The picture shown after logout.
    std::string _noProfileSprite;

    /// What the account part shows while nobody is logged in: the player plays as a guest.
    static constexpr const char* kGuestName = "Guest";
    static constexpr const char* kGuestPicture = "avatar:59607E:G";
    /// The controls that logout hides.
    engine::Handle<engine::Object> _postLoginActions;
    /// The score to post, as decimal text.
    engine::Handle<engine::Text> _scoreText;
    /// The control that leads to the leaderboard (CheckFb shows it by the stored login state).
    engine::Handle<engine::Object> leaderboard;

    /// The login button. Not configured ("PlayFabTitleId is null." is logged) or logged in to both the social
    /// network and the leaderboard service: nothing. Otherwise the client logs on (logged in to the social
    /// network alone, as after a refused service login, it logs onto the service again from the kept
    /// session, without asking); on success the name, picture and service-login routines start, once.
    void LoginWithFacebook();
    engine::Routine GetUserNameRoutine();
    engine::Routine GetUserPictureRoutine();
    /// Opens "MainMenue" once the leaderboard service login is complete.
    engine::Routine WaitForPlayFabLogin();
    /// Logs out and shows the guest's name and picture, and hides the post-login controls.
    void Logout();
    /// Posts the decimal number in _scoreText to "Default"; empty or not a number posts nothing.
    void PostScoreOnPlayFab();
    void SeeLeaderboard();
    /// Stores 0 under "IsLoggedIn", then loads "MainMenue".
    void PlayAsGuest();
    /// Loads "MainMenue" and leaves the login as it is (a logged-in player goes on logged in).
    void OpenMainMenu();

protected:
    template <class C>
    static void bindLoginOperations(engine::MethodTable& t) {
        t.add("LoginWithFacebook", &C::LoginWithFacebook);
        t.add("Logout", &C::Logout);
        t.add("PostScoreOnPlayFab", &C::PostScoreOnPlayFab);
        t.add("SeeLeaderboard", &C::SeeLeaderboard);
        t.add("PlayAsGuest", &C::PlayAsGuest);
        t.add("OpenMainMenu", &C::OpenMainMenu);
    }
    /// Name and picture from the client, when it is signed in to the social network.
    void showPlayerWhenSignedIn();

private:
    void showNoGuest();
    /// The login routines run (they wait on the client, so a second login of the same visit needs none).
    bool routinesStarted_ = false;
};
