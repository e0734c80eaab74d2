#include "social/social_login_screen.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/social_services.h"
#include "seams/toast_seam.h"
#include "social/constants.h"

void SocialLoginScreen::LoginWithFacebook() {
    auto& client = platform::leaderboardClient(world());
    if (client.titleId.empty()) {
        world().log().error("PlayFabTitleId is null.");
        return;
    }
    // Logged in to the social network but not to the service (it refused the login): the button would be
    // dead, so it tries the service again; the client reuses the network's session and asks nothing.
    if (client.isLoggedOnSocial() && client.isLoggedOnService()) return;
    // The screen may be gone when the login ends (the player left it): the callback holds a handle.
    const engine::Handle<engine::Component> self(this);
    client.logOnSocial(
        [self] {
            auto* screen = static_cast<SocialLoginScreen*>(self.get());
            if (!screen || screen->routinesStarted_) return;
            screen->routinesStarted_ = true;
            screen->startRoutine(screen->GetUserNameRoutine());
            screen->startRoutine(screen->GetUserPictureRoutine());
            screen->startRoutine(screen->WaitForPlayFabLogin());
        },
        nullptr);
}

engine::Routine SocialLoginScreen::GetUserNameRoutine() {
    auto& client = platform::leaderboardClient(world());
    co_await engine::WaitUntil{[&client] { return !client.playerName().empty(); }};
    if (auto* t = _nameText.get()) t->text = client.playerName();
    showNoGuest();
}

void SocialLoginScreen::showNoGuest() {
    // Someone is logged in now: until their picture comes the card shows the no-profile one, not a guest's.
    if (auto* i = _profileImage.get(); i && i->sprite == kGuestPicture) i->sprite = _noProfileSprite;
}

engine::Routine SocialLoginScreen::GetUserPictureRoutine() {
    auto& client = platform::leaderboardClient(world());
    co_await engine::WaitUntil{[&client] { return client.playerPicture().has_value(); }};
    if (auto* i = _profileImage.get()) i->sprite = client.playerPicture()->sprite;
}

engine::Routine SocialLoginScreen::WaitForPlayFabLogin() {
    auto& client = platform::leaderboardClient(world());
    co_await engine::WaitUntil{[&client] { return client.isLoggedOnService(); }};
    world().loadScene("MainMenue");
}

void SocialLoginScreen::Logout() {
    platform::leaderboardClient(world()).logOut();
    if (auto* i = _profileImage.get()) i->sprite = kGuestPicture;
    if (auto* t = _nameText.get()) t->text = kGuestName;
    if (auto* o = _postLoginActions.get()) o->setActive(false);
}

void SocialLoginScreen::PostScoreOnPlayFab() {
    const auto* t = _scoreText.get();
    if (!t || t->text.empty()) return;
    const auto value = parseDecimal(t->text);
    if (!value) return;
    // The button is the player's own post: say when it has landed (a refused one says why by itself).
    engine::World* w = &world();
    platform::leaderboardClient(world()).postStatistic(Constants::LeaderboardName, *value,
                                                       [w] { ToastSeam::show(*w, "Score posted"); });
}

void SocialLoginScreen::SeeLeaderboard() { world().loadScene("02_LeaderboardMenu"); }

void SocialLoginScreen::PlayAsGuest() {
    // MainMenu::awake logs in by itself only on a stored 1, so this 0 keeps the next start from
    // doing so.
    world().store().setInt(kLoggedInKey, 0);
    world().loadScene("MainMenue");
}

void SocialLoginScreen::OpenMainMenu() { world().loadScene("MainMenue"); }

void SocialLoginScreen::showPlayerWhenSignedIn() {
    auto& client = platform::leaderboardClient(world());
    if (!client.isLoggedOnSocial()) return;
    if (auto* t = _nameText.get()) t->text = client.playerName();
    showNoGuest();
    if (auto* i = _profileImage.get(); i && client.playerPicture()) i->sprite = client.playerPicture()->sprite;
}
