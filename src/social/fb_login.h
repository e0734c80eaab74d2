#pragma once
// A small login button on the social network's SDK: logs in with "public_profile" and shows the first
// name and picture in its own widgets, or the error ("Auth " and the error text for a failed login,
// "name " and the error text for a failed name query). It works once another component (InitFb, or the
// leaderboard client) has initialised the SDK.
#include "engine/component.h"
#include "engine/widgets.h"
#include "platform/social_network.h"

class FbLogin : public engine::Component {
    ENGINE_COMPONENT(FbLogin)
public:
    static void bindMethods(engine::MethodTable& t);

    engine::Handle<engine::Text> usernametxt;
    engine::Handle<engine::Image> dp;

    void FbLoginFunction();

private:
    void AuthCallBack(const platform::LoginResult& result);
    void DealWithFbMenu();
};
