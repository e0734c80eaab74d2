#pragma once
// The social-network widgets that talk to the network's SDK directly: at creation it initialises the SDK
// (the game stands still while the network's own screens cover it); its buttons log in with profile and
// friends permissions and show the first name and picture, list the friends, share a fixed link, and log
// out. Nothing is kept in the store.
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "platform/social_network.h"

class InitFb : public engine::Component {
    ENGINE_COMPONENT(InitFb)
public:
    static void bindMethods(engine::MethodTable& t);

    engine::Handle<engine::Text> FB_userName;
    engine::Handle<engine::Image> FB_useerDp;
    /// One row of the friends list: its root or a child carries the text widget.
    engine::Template friendstxtprefab;
    engine::Handle<engine::Object> GetFriendsPos;

    /// The shared link: fixed texts of this build.
    static constexpr const char* kShareUrl = "https://dicefuse.example/play";
    static constexpr const char* kShareTitle = "Dice Fuse";
    static constexpr const char* kShareDescription = "Merge the dice, chase the 7. Can you beat my score?";

    void awake() override;
    void FBLogin();
    void CallLogout();
    engine::Routine FBLogout();
    void GetFriendsPlayingThisGame();
    void FacebookSharefeed();
    static void SpentCoins(platform::SocialNetwork& network, int coins, const std::string& item);
    /// The "name" of each entry of the "data" list of a friends answer (empty for an entry without a text
    /// name); nothing when the answer is not a JSON object with a "data" list.
    static std::optional<std::vector<std::string>> friendNames(const std::string& rawResult);

private:
    void AuthCallBack(const platform::LoginResult& result);
    void DealWithFbMenus();
    static void ShareCallback(platform::SocialNetwork& network, engine::Log& log, const platform::ShareResult& result);
};
