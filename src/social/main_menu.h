#pragma once
// The login screen's controller (scene "01_MainMenu"). For now it offers the two ways off the screen that
// need no online service: play as a guest, and the leaderboard. The social-network login, the player's
// name and picture, logout and score posting come with the online-scores work, on this same class.
#include "engine/component.h"

class MainMenu : public engine::Component {
    ENGINE_COMPONENT(MainMenu)
public:
    static void bindMethods(engine::MethodTable& t);

    /// Loads "02_LeaderboardMenu".
    void SeeLeaderboard();
    /// Remembers that the player is not logged in (the next start waits for the player), then opens the
    /// game's main menu "MainMenue".
    void PlayAsGuest();
};
